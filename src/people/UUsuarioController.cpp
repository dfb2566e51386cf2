/*
 * Puts the session's company on the user model before each database operation and hands back the
 * model's result. Logging in takes two steps in order: ConsultaLogin asks the database, then
 * Autenticado compares the name and password with the current row of the login table.
 */
#include "UUsuarioController.h"

#include "UMensagem.h"
#include "U_Dm.h"

#include <QCryptographicHash>

TUsuarioController::TUsuarioController() : UsuarioModel(std::make_unique<TUsuarioModel>()) {}

void TUsuarioController::CarimbarEmpresa() {
    UsuarioModel->CodEmpresa = DM->CodEmpresa();
    UsuarioModel->CodCnpj = DM->CodCnpj();
}

bool TUsuarioController::Inserir() {
    CarimbarEmpresa();
    return UsuarioModel->Inserir();
}

bool TUsuarioController::Alterar() {
    CarimbarEmpresa();
    return UsuarioModel->Alterar();
}

bool TUsuarioController::Excluir() {
    CarimbarEmpresa();
    return UsuarioModel->Excluir();
}

// The names cross over: this calls the model's Consultar, and Consultar below calls the model's
// Consulta. Pairing equal names would swap the single user with the whole list.
bool TUsuarioController::Consulta() {
    CarimbarEmpresa();
    return UsuarioModel->Consultar();
}

bool TUsuarioController::Consultar() {
    CarimbarEmpresa();
    return UsuarioModel->Consulta();
}

bool TUsuarioController::ConsultaLogin() {
    CarimbarEmpresa();
    return UsuarioModel->ConsultaLogin();
}

QString TUsuarioController::HashSenha(const QString &Senha) const {
    return HashSenha(DM->Configuracao.PrefixoSenha, Senha);
}

QString TUsuarioController::HashSenha(const QString &prefixo, const QString &Senha) {
    const QByteArray digest =
        QCryptographicHash::hash((prefixo + Senha).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

bool TUsuarioController::Autenticado(const QString &nome, const QString &senha) const {
    const TMemTable &t = DM->CdsLogin;
    // No current row, or a table without these columns, counts as a failed login.
    if (t.RecNo() < 0 || !t.TemCampo(QStringLiteral("Nome")) || !t.TemCampo(QStringLiteral("Senha")))
        return false;
    const QString guardado = t.FieldByName(QStringLiteral("Senha")).AsString();
    // An empty stored hash matches no password. The comparison is exact, so a hash stored in
    // capitals would fail against the lowercase digits HashSenha gives.
    return !guardado.isEmpty() && nome == t.FieldByName(QStringLiteral("Nome")).AsString() &&
           HashSenha(senha) == guardado;
}

bool TUsuarioController::Permissao() {
    if (DM->Sessao.Gerente()) return true;
    Mensagem::Mostrar(QStringLiteral("Este login não tem permissão!"), QStringLiteral("Vareko"),
                      TIcone::Informacao);
    return false;
}
