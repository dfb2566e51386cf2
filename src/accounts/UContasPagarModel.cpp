/*
 * Stores, changes, deletes and lists bills to pay through stored procedures, binding the object's
 * fields to named parameters. The company code and CNPJ go with each call, so they must be set on
 * the object beforehand, as the controller does. The three writes return what the gateway reports,
 * and the listing fills a table shared through Dm instead of this object.
 */
#include "UContasPagarModel.h"

#include "U_Dm.h"

bool TContasPagarModel::Inserir() {
    // The names tie each value to its place in the text, so the order of the SetAs lines is free.
    // The order inside the parentheses is not: CALL passes arguments by position, and swapping
    // ValorPago with ValoraPagar would exchange two amounts of the same type unnoticed.
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral(
            "Call SP_InserirContasPagar( :Descricao,:Vencimento, :ValorPago,:ValoraPagar,:CodEmpresa,"
            ":CnpjEmp,:CodiFor,:Banco,:CodFunc, :Emissao,:Parcela,:Fatura,:DataPagamento,:Numcheque,"
            ":Prazo) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Descricao")).SetAsString(Descricao);
            q.ParamByName(QStringLiteral("Vencimento")).SetAsDateTime(Vencimento);
            // Amounts are bound as TMoeda, which keeps them exact instead of passing through a
            // double.
            q.ParamByName(QStringLiteral("ValorPago")).SetAsMoeda(ValorPago);
            q.ParamByName(QStringLiteral("ValoraPagar")).SetAsMoeda(ValoraPagar);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
            q.ParamByName(QStringLiteral("CnpjEmp")).SetAsString(CnpjEmp);
            q.ParamByName(QStringLiteral("CodiFor")).SetAsInteger(CodiFor);
            q.ParamByName(QStringLiteral("Banco")).SetAsString(Banco);
            q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(CodFunc);
            q.ParamByName(QStringLiteral("Emissao")).SetAsDateTime(Emissao);
            q.ParamByName(QStringLiteral("Parcela")).SetAsString(Parcela);
            q.ParamByName(QStringLiteral("Fatura")).SetAsString(Fatura);
            // A bill without a payment date carries 0 here, as LerData returns for an empty field;
            // it is bound as that date value, not as null.
            q.ParamByName(QStringLiteral("DataPagamento")).SetAsDateTime(DataPagamento);
            q.ParamByName(QStringLiteral("Numcheque")).SetAsString(Numcheque);
            q.ParamByName(QStringLiteral("Prazo")).SetAsInteger(Prazo);
        });
}

// Sends the whole bill, so a field left at its default overwrites the stored one. The argument
// order differs from Inserir: the company comes at the end, after Codigo, so the two texts can't
// be exchanged.
bool TContasPagarModel::Alterar() {
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral(
            "Call SP_AlterarContasPagar( :Descricao,:Vencimento, :ValorPago,:ValoraPagar,:CodiFor,:Banco,"
            ":CodFunc, :Emissao,:Parcela,:Fatura,:DataPagamento,:Numcheque, :Prazo,:Codigo,:CodEmpresa,"
            ":CnpjEmp) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Descricao")).SetAsString(Descricao);
            q.ParamByName(QStringLiteral("Vencimento")).SetAsDateTime(Vencimento);
            q.ParamByName(QStringLiteral("ValorPago")).SetAsMoeda(ValorPago);
            q.ParamByName(QStringLiteral("ValoraPagar")).SetAsMoeda(ValoraPagar);
            q.ParamByName(QStringLiteral("CodiFor")).SetAsInteger(CodiFor);
            q.ParamByName(QStringLiteral("Banco")).SetAsString(Banco);
            q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(CodFunc);
            q.ParamByName(QStringLiteral("Emissao")).SetAsDateTime(Emissao);
            q.ParamByName(QStringLiteral("Parcela")).SetAsString(Parcela);
            q.ParamByName(QStringLiteral("Fatura")).SetAsString(Fatura);
            q.ParamByName(QStringLiteral("DataPagamento")).SetAsDateTime(DataPagamento);
            q.ParamByName(QStringLiteral("Numcheque")).SetAsString(Numcheque);
            q.ParamByName(QStringLiteral("Prazo")).SetAsInteger(Prazo);
            // Inserir has no such parameter; here the code tells which bill to change.
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
            q.ParamByName(QStringLiteral("CnpjEmp")).SetAsString(CnpjEmp);
        });
}

// Needs only Codigo and the company fields, so a model that is otherwise empty will do, as in
// TFrmContasPagar::Excluir.
bool TContasPagarModel::Excluir() {
    return Gateway::TentarExecutar(
        Dm->Conn, QStringLiteral("Call SP_DeletarContasPagar(:Codigo,:CodEmpresa,:CnpjEmp) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
            q.ParamByName(QStringLiteral("CnpjEmp")).SetAsString(CnpjEmp);
        });
}

// The company is the only filter. The rows go into the table that TFrmContasPagar hands to its
// grid, so the object's own bill fields are neither read nor changed.
bool TContasPagarModel::Consultar() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsContasPagar,
                                  QStringLiteral("Call SP_ConsultaContasPagar( :CodEmpresa,:CnpjEmp) "),
                                  [this](TQuery &q) {
                                      q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
                                      q.ParamByName(QStringLiteral("CnpjEmp")).SetAsString(CnpjEmp);
                                  });
}
