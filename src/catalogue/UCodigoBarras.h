#pragma once
// Barcode resolution: what a barcode sells at the till, the price check and the stock entry. A code
// is looked up without leading or trailing blanks, among the company's active packagings.
#include "UMoeda.h"

#include <QString>
#include <optional>

class TConexao;

// One packaging as the till sells it.
struct TProdutoVenda {
    int CodPro = 0;     // the packaging's code
    TMoeda PrecoVenda;  // the price of one stock unit
    QString CaminhoImg; // the product's picture file
    QString Descripro;
    int Fator = 0; // stock units per package
};

namespace CodigoBarras {
// Empty when no active packaging of company `codEmpresa`/`cnpj` has the code; database errors are
// thrown (EBancoDados).
std::optional<TProdutoVenda> Resolver(TConexao &conexao, const QString &barras, int codEmpresa,
                                      const QString &cnpj);
// The same for the session's company, on the data module's connection.
std::optional<TProdutoVenda> Resolver(const QString &barras);
} // namespace CodigoBarras
