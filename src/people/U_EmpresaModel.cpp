#include "U_EmpresaModel.h"

#include "U_Dm.h"

bool TEmpresaModel::Consultar() {
    Gateway::AbrirEm(DM->Conn, DM->CdsEmpresa,
                     QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "),
                     [this](TQuery &q) {
                         q.ParamByName(QStringLiteral("CodigoEmpresa")).SetAsInteger(CodigoEmpresa);
                         q.ParamByName(QStringLiteral("Cnpj")).SetAsString(CNPJ);
                         q.ParamByName(QStringLiteral("Estatus")).SetAsString(QStringLiteral("ATIVO"));
                     });
    return DM->CdsEmpresa.RecNo() >= 0;
}
