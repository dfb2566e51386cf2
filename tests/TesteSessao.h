#pragma once
// A logged-in session for screen and controller tests: creates the test database, the data module
// (DM) with the demo company, and logs a demo user in as the login window does (DM->Sessao holds
// the user's row, usuariologado the typed name).
//
//     TSessaoTeste sessao(QStringLiteral("vareko_t_minha_tela"));   // "gerente" by default
//     QVERIFY2(sessao.Erro.isEmpty(), qPrintable(sessao.Erro));
//     sessao.Entrar(QStringLiteral("caixa"));                          // another demo user
//
// The demo users are "gerente" (manager, register 1) and "caixa" (cashier, register 2); their
// passwords come from VAREKO_TESTE_SENHA_GERENTE and VAREKO_TESTE_SENHA_CAIXA (scripts/test.sh).
// Link vareko_people (the user controller).
#include "DbFixture.h"
#include "UUsuarioController.h"
#include "U_Dm.h"

#include <QString>
#include <memory>

class TSessaoTeste {
public:
    explicit TSessaoTeste(const QString &banco, const QString &usuario = QStringLiteral("gerente")) {
        Erro = DbFixture::Ambiente();
        if (Erro.isEmpty() && !DbFixture::CriarBanco(banco, &Erro) && Erro.isEmpty())
            Erro = QStringLiteral("falha ao criar o banco %1").arg(banco);
        if (!Erro.isEmpty()) return;
        try {
            Dm = DbFixture::CriarDM(banco);
        } catch (const std::exception &e) {
            Erro = QString::fromUtf8(e.what());
            return;
        }
        if (!Entrar(usuario)) Erro = QStringLiteral("o usuário %1 não entrou").arg(usuario);
    }

    static QString SenhaDemo(const QString &usuario) {
        if (usuario == u"gerente") return qEnvironmentVariable("VAREKO_TESTE_SENHA_GERENTE");
        if (usuario == u"caixa") return qEnvironmentVariable("VAREKO_TESTE_SENHA_CAIXA");
        return {};
    }

    // Logs `usuario` in with `senha` (the demo password when null); false when refused.
    static bool Entrar(const QString &usuario, const QString &senha = QString()) {
        const QString s = senha.isNull() ? SenhaDemo(usuario) : senha;
        TUsuarioController c;
        c.UsuarioModel->Nome = usuario;
        c.UsuarioModel->Senha = s;
        if (!c.ConsultaLogin() || !c.Autenticado(usuario, s)) return false;
        DM->Sessao.Iniciar(DM->CdsLogin);
        DM->CdsLogin.Close();
        usuariologado = usuario;
        return true;
    }

    QString Erro; // empty when the session is ready
    std::unique_ptr<DbFixture::TDmTeste> Dm;
};
