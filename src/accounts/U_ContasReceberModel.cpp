/*
 * Turns each operation into a stored procedure call on Dm's connection, with the model's fields as
 * named parameters. Both saves fill their common parameters through Valores, and an update adds
 * the record's code. The caller must set CodEmpresa and CnpjEmp first, as all four procedures
 * receive them. Consultar is the one call that brings rows back, and they go to Dm's list, not
 * into these fields.
 */
#include "U_ContasReceberModel.h"

#include "U_Dm.h"

namespace {
// The values both saves send.
void Valores(const TContasReceberModel &m, TQuery &q) {
    // Parameters are found by name, so the order of these lines is free. Each name must appear in
    // the SQL of both Inserir and Alterar, and a new field has to be added in all three places.
    q.ParamByName(QStringLiteral("Descricao")).SetAsString(m.Descricao);
    q.ParamByName(QStringLiteral("Vencimento")).SetAsDateTime(m.Vencimento);
    q.ParamByName(QStringLiteral("TipoPagamento")).SetAsString(m.TipoPagamento);
    q.ParamByName(QStringLiteral("DataTransacao")).SetAsDateTime(m.DataTransacao);
    q.ParamByName(QStringLiteral("ValorRecebido")).SetAsMoeda(m.ValorRecebido);
    q.ParamByName(QStringLiteral("Valorareceber")).SetAsMoeda(m.Valorareceber);
    q.ParamByName(QStringLiteral("Banco")).SetAsString(m.Banco);
    q.ParamByName(QStringLiteral("Emissao")).SetAsDateTime(m.Emissao);
    q.ParamByName(QStringLiteral("Fatura")).SetAsString(m.Fatura);
    q.ParamByName(QStringLiteral("NF")).SetAsString(m.NF);
    q.ParamByName(QStringLiteral("CodCli")).SetAsInteger(m.CodCli);
    q.ParamByName(QStringLiteral("Numcheque")).SetAsString(m.Numcheque);
    q.ParamByName(QStringLiteral("DataRecebimento")).SetAsDateTime(m.DataRecebimento);
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(m.CodEmpresa);
    q.ParamByName(QStringLiteral("CnpjEmp")).SetAsString(m.CnpjEmp);
}
} // namespace

bool TContasReceberModel::Inserir() {
    // CALL hands its arguments over by position, so their order in the text must be that of the
    // procedure's own parameters; the names only serve to fill them in.
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral("Call SP_InserirContasReceber (:Descricao,:Vencimento, :TipoPagamento,:DataTransacao,"
                       ":ValorRecebido,:Valorareceber,:Banco, :Emissao,:Fatura,:NF,:CodCli, :Numcheque,"
                       ":DataRecebimento,:CodEmpresa,:CnpjEmp) "),
        [this](TQuery &q) { Valores(*this, q); });
}

bool TContasReceberModel::Alterar() {
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral("Call SP_AlterarContasReceber (:Descricao,:Vencimento, :TipoPagamento,:DataTransacao,"
                       ":ValorRecebido,:Valorareceber,:Banco, :Emissao,:Fatura,:NF,:CodCli, :Numcheque,"
                       ":DataRecebimento,:Codigo,:CodEmpresa,:CnpjEmp) "),
        [this](TQuery &q) {
            Valores(*this, q);
            // Set here and not in Valores because the insert's text has no :Codigo. In this call
            // it stands between :DataRecebimento and :CodEmpresa.
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
        });
}

bool TContasReceberModel::Excluir() {
    // Only the code and the company are sent, so the other fields of the model may stay unset.
    return Gateway::TentarExecutar(
        Dm->Conn, QStringLiteral("Call SP_DeletarContasReceber (:Codigo,:CodEmpresa,:CnpjEmp) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
            q.ParamByName(QStringLiteral("CnpjEmp")).SetAsString(CnpjEmp);
        });
}

bool TContasReceberModel::Consultar() {
    // Connection and list both come from Dm, not the global DM, so a model given another data
    // module fills that one's list.
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsContasReceber,
                                  QStringLiteral("Call SP_ConsultaContasReceber (:CodEmpresa,:CnpjEmp) "),
                                  [this](TQuery &q) {
                                      q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
                                      q.ParamByName(QStringLiteral("CnpjEmp")).SetAsString(CnpjEmp);
                                  });
}
