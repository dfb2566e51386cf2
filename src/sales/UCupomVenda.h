#pragma once
// The lines of the sale receipt (non-fiscal), in the printer's tag language, 48 columns.
#include "UMoeda.h"

#include <QString>
#include <QStringList>

class TMemTable;

struct TValoresCupom {
    int CodPedido = 0;
    double DataHora = 0; // when the receipt is printed
    TMoeda TotalPedido;
    TMoeda Dinheiro, Debito, Credito, Pix, Cheque, Outros, Troco;
    QString Operador; // "Nome" of the acting user
    QString NomeCaixa;
};

namespace CupomVenda {
// `empresa` on the company's row ("RazaoSocial", "Endereco", "Numero", "CNPJ"); every row of `itens`
// ("Codigo", "Produto", "QuantTela", "Unidade", "ValorUnitario", "Total") is printed, in the condensed
// font, with at least one blank between two columns. Every means used is printed with its amount, then
// the change when there is any and the total paid (the means less the change).
QStringList Linhas(const TMemTable &empresa, const TMemTable &itens, const TValoresCupom &valores);
} // namespace CupomVenda
