#pragma once
// Users: stamps the session company onto the model, hashes passwords, authenticates and checks the
// manager permission of the session's user (DM->Sessao).
#include "U_UsuarioModel.h"

#include <QString>
#include <memory>

class TUsuarioController {
public:
    TUsuarioController();
    std::unique_ptr<TUsuarioModel> UsuarioModel;

    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consulta();  // one user (UsuarioModel->Codigo)
    bool Consultar(); // every user of the company
    bool ConsultaLogin();

    // SHA-256 of prefix + password (UTF-8) as 64 lowercase hexadecimal digits; the prefix is the
    // installation's (DM->Configuracao.PrefixoSenha), the same the user procedures hash with.
    QString HashSenha(const QString &Senha) const;
    static QString HashSenha(const QString &prefixo, const QString &Senha);

    // After ConsultaLogin: true when the current row of DM->CdsLogin is the user `nome` (exactly,
    // letter case included) and its stored hash is that of `senha`.
    bool Autenticado(const QString &nome, const QString &senha) const;

    // True when the session's user is a manager; otherwise shows "Este login não tem permissão!".
    bool Permissao();

private:
    void CarimbarEmpresa();
};
