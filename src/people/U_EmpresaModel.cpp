/*
 * Reads the active company by code and CNPJ into the session table, the one from which the staff
 * controller later takes the company keys it stamps on the model.
 */
#include "U_EmpresaModel.h"

#include "U_Dm.h"

bool TEmpresaModel::Consultar() {
    Gateway::AbrirEm(Dm->Conn, Dm->CdsEmpresa,
                     QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "),
                     [this](TQuery &q) {
                         q.ParamByName(QStringLiteral("CodigoEmpresa")).SetAsInteger(CodigoEmpresa);
                         q.ParamByName(QStringLiteral("Cnpj")).SetAsString(CNPJ);
                         q.ParamByName(QStringLiteral("Estatus")).SetAsString(QStringLiteral("ATIVO"));
                     });
    return Dm->CdsEmpresa.RecNo() >= 0;
}
