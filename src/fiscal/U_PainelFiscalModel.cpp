/*
 * Runs four stored procedures, each filling the table the caller passes in. All four go through
 * Abrir, which binds the company code and CNPJ held by the object, so both must be set before a
 * call. RelNotas also needs the period.
 */
#include "U_PainelFiscalModel.h"

#include "U_Dm.h"
#include "U_Gateway.h"

namespace {
bool Abrir(TDM *dm, TMemTable &destino, const QString &texto, int codEmpresa, const QString &cnpj,
           const std::function<void(TQuery &)> &mais = {}) {
    return Gateway::TentarAbrirEm(dm->Conn, destino, texto, [&](TQuery &q) {
        q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(codEmpresa);
        q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(cnpj);
        // Binds what a procedure takes beyond the common two. Most callers pass nothing, and
        // calling an empty std::function would throw.
        if (mais) mais(q);
    });
}
} // namespace

bool TPainelFiscalModel::ResumoDoDia(TMemTable &destino) {
    return Abrir(Dm, destino, QStringLiteral("Call SP_ResumoNfceDia (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                 CodCnpj);
}

bool TPainelFiscalModel::Fila(TMemTable &destino) {
    return Abrir(Dm, destino, QStringLiteral("Call SP_ConsultaFilaNfce (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                 CodCnpj);
}

bool TPainelFiscalModel::Problemas(TMemTable &destino) {
    return Abrir(Dm, destino, QStringLiteral("Call SP_ProblemasNfce (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                 CodCnpj);
}

bool TPainelFiscalModel::RelNotas(TMemTable &destino) {
    // Named, so that it lives until the return and covers the whole read; an unnamed temporary
    // would be gone before Abrir ran.
    const TLeituraLonga longa(Dm->Conn, TDM::TempoLeituraRelatorio);
    return Abrir(Dm, destino,
                 QStringLiteral("Call SP_RelNotasFiscais (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)"), CodEmpresa,
                 CodCnpj, [this](TQuery &q) {
                     q.ParamByName(QStringLiteral("Dtaini")).SetAsDateTime(Dataini);
                     q.ParamByName(QStringLiteral("Dtafim")).SetAsDateTime(Datafim);
                 });
}
