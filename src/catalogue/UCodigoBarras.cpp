/*
 * Asks the stored procedure SP_ConsultaProdutoVenda which packaging a barcode stands for and
 * copies the answer into a TProdutoVenda. The short overload adds the session's connection and
 * company and leaves the work to the long one.
 */
#include "UCodigoBarras.h"

#include "U_Dm.h"
#include "U_Gateway.h"

namespace CodigoBarras {

std::optional<TProdutoVenda> Resolver(TConexao &conexao, const QString &barras, int codEmpresa,
                                      const QString &cnpj) {
    TQuery q(conexao);
    q.SetSQL(QStringLiteral("Call SP_ConsultaProdutoVenda (:Codbarras, :CodEmpresa,:CodCnpj)"));
    q.ParamByName(QStringLiteral("Codbarras")).SetAsString(barras.trimmed());
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(codEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(cnpj);
    q.Open();
    // An empty result is the normal answer for an unknown code, so callers must test the optional
    // before using it.
    if (q.IsEmpty()) return std::nullopt;
    TProdutoVenda p;
    p.CodPro = static_cast<int>(q.FieldByName(QStringLiteral("Codigo")).AsInteger());
    p.PrecoVenda = q.FieldByName(QStringLiteral("Valor")).AsCurrency();
    p.CaminhoImg = q.FieldByName(QStringLiteral("caminhoImagem")).AsString();
    p.Descripro = q.FieldByName(QStringLiteral("Descricao")).AsString();
    // The factor goes out as read, even 0; callers decide what a value below 1 means.
    p.Fator = static_cast<int>(q.FieldByName(QStringLiteral("fator_conversao")).AsInteger());
    return p;
}

std::optional<TProdutoVenda> Resolver(const QString &barras) {
    return Resolver(DM->Conn, barras, DM->CodEmpresa(), DM->CodCnpj());
}

} // namespace CodigoBarras
