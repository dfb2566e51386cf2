/*
 * Runs the user procedures through Gateway: each method supplies a call text and a lambda that
 * binds the model's current fields to the parameters. The caller sets the fields beforehand,
 * CodEmpresa and CodCnpj in every case. The two list queries share CdsUsuario, so looking up one
 * user takes the place of the full list there, while the login has CdsLogin to itself.
 */
#include "U_UsuarioModel.h"

#include "U_Dm.h"

namespace {

// Every call text here ends in these two parameters, so each lambda calls this to send the company
// along with the request.
void Empresa(TQuery &q, const TUsuarioModel &m) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(m.CodEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(m.CodCnpj);
}

} // namespace

bool TUsuarioModel::Inserir() {
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral("Call SP_InserirUsuario (:Nome,:Senha,:Caixa,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "),
        [this](TQuery &q) {
            // The case differs from :Nome in the call text, so this binding relies on ParamByName
            // ignoring case.
            q.ParamByName(QStringLiteral("nome")).SetAsString(Nome);
            q.ParamByName(QStringLiteral("senha")).SetAsString(Senha);
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(Caixa);
            q.ParamByName(QStringLiteral("Gerente")).SetAsInteger(Gerente);
            q.ParamByName(QStringLiteral("TCaixa")).SetAsInteger(TCaixa);
            Empresa(q, *this);
        });
}

bool TUsuarioModel::Alterar() {
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral(
            "Call SP_AlterarUsuario (:Nome,:Senha,:Caixa,:Codigo,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("nome")).SetAsString(Nome);
            // Without a new password the parameter goes as null and the stored one is kept.
            if (!Senha.isEmpty()) q.ParamByName(QStringLiteral("senha")).SetAsString(Senha);
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(Caixa);
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
            q.ParamByName(QStringLiteral("Gerente")).SetAsInteger(Gerente);
            q.ParamByName(QStringLiteral("TCaixa")).SetAsInteger(TCaixa);
            Empresa(q, *this);
        });
}

bool TUsuarioModel::Excluir() {
    return Gateway::TentarExecutar(Dm->Conn,
                                   QStringLiteral("Call SP_DeletarUsuario (:Codigo,:CodEmpresa,:CodCnpj) "),
                                   [this](TQuery &q) {
                                       q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
                                       Empresa(q, *this);
                                   });
}

// Mind the near-identical names: this lookup by code calls SP_ConsultaUsuario, while Consulta
// calls SP_ConsultarUsuario, which takes no code.
bool TUsuarioModel::Consultar() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsUsuario,
                                  QStringLiteral("Call SP_ConsultaUsuario (:Codigo,:CodEmpresa,:CodCnpj) "),
                                  [this](TQuery &q) {
                                      q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
                                      Empresa(q, *this);
                                  });
}

bool TUsuarioModel::Consulta() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsUsuario,
                                  QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj) "),
                                  [this](TQuery &q) { Empresa(q, *this); });
}

// True means only that the query ran. A wrong password also gives true, with no row in CdsLogin,
// so a caller deciding on a login has to look for the row.
bool TUsuarioModel::ConsultaLogin() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsLogin,
                                  QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"),
                                  [this](TQuery &q) {
                                      q.ParamByName(QStringLiteral("nome")).SetAsString(Nome);
                                      q.ParamByName(QStringLiteral("senha")).SetAsString(Senha);
                                      Empresa(q, *this);
                                  });
}
