#pragma once
// The lines of the sale receipt (non-fiscal), in the printer's tag language, 48 columns.
#include <QString>
#include <QStringList>

class TMemTable;

struct TValoresCupom {
    int CodPedido = 0;
    double DataHora = 0; // when the receipt is printed
    QString TotalPedido; // the text of the till's total field
    double Dinheiro = 0, Debito = 0, Credito = 0, Pix = 0, Cheque = 0, Outros = 0, Troco = 0;
    QString Operador; // "Nome" of the acting user
    QString NomeCaixa;
};

namespace CupomVenda {
// `empresa` on the company's row ("RazaoSocial", "Endereco", "Numero", "CNPJ"); every row of `itens`
// ("Codigo", "Produto", "QuantTela", "Unidade", "ValorUnitario", "Total") is printed.
QStringList Linhas(const TMemTable &empresa, const TMemTable &itens, const TValoresCupom &valores);
} // namespace CupomVenda
