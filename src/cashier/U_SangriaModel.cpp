/*
 * Books a withdrawal and reads the sum already booked on the register's shift. TSangriaController
 * uses the two together: after a lost connection it compares the sum before and after. With 50,00
 * before, 80,00 after and a Valor of 30,00, the difference matches and the withdrawal counts as
 * booked.
 */
#include "U_SangriaModel.h"

#include "U_Dm.h"
#include "U_Gateway.h"

bool TSangriaModel::Inserir() {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [this] {
        Gateway::Executar(
            Dm->Conn,
            QStringLiteral(
                "Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,:CodEmpresa,:CodCnpj) "),
            [this](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora);
                q.ParamByName(QStringLiteral("Valor")).SetAsFloat(Valor);
                q.ParamByName(QStringLiteral("Motivo")).SetAsString(Motivo);
                q.ParamByName(QStringLiteral("Operador")).SetAsInteger(Operador);
                q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(Caixa);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(CodCnpj);
            });
    });
}

bool TSangriaModel::TotalSangrias(TMoeda &total) {
    // A local table keeps this check from disturbing the shared tables that screens display.
    TMemTable resumo;
    if (!Gateway::TentarAbrirEm(Dm->Conn, resumo,
                                QStringLiteral("Call SP_ResumoFinanceiro(:IdCaixa,:CodEmpresa,:CodCnpj)"),
                                [this](TQuery &q) {
                                    q.ParamByName(QStringLiteral("IdCaixa")).SetAsInteger(Caixa);
                                    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
                                    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(CodCnpj);
                                }))
        return false;
    // No row counts as a sum of zero and still succeeds. On failure `total` is not written, so
    // callers must test the result first.
    total = resumo.IsEmpty() ? TMoeda() : resumo.FieldByName(QStringLiteral("Sangria")).AsCurrency();
    return true;
}
