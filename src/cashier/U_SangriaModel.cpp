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
