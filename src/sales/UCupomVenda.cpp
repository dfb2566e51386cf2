/*
 * Builds a non-fiscal sales receipt as a list of text lines with inline printer tags, leaving the
 * printing to the caller. Linhas lays out company heading, item rows, totals and footer in
 * printing order, and Pagamentos appends the payment block to the same list. Item rows come from
 * `itens`, but the order total and payments come from `v` and are not checked against those rows.
 */
#include "UCupomVenda.h"

#include "UDataHora.h"
#include "UFormatacao.h"
#include "UImpressora.h"
#include "UMemTable.h"

using TextoImpressao::Centralizar;
using TextoImpressao::Esquerda;

namespace {

const QString LinhaSimples = QStringLiteral("</linha_simples>");

QString Valor(const QString &rotulo, TMoeda valor) {
    // The amount starts right after the 40-column label, left-aligned.
    return Esquerda(rotulo, 40) + Formatacao::FormatarMoeda(valor);
}

// A text column `largura` wide whose last character is always a blank: a text cut to fit never
// touches the next column.
QString Coluna(const QString &texto, int largura) {
    // With a width of 5, "12345" is cut to "1234" and then padded to "1234 ".
    return Esquerda(Esquerda(texto, largura - 1), largura);
}

// An amount right-aligned in `largura` columns, always after at least one blank.
QString ColunaValor(TMoeda valor, int largura) {
    const QString t = Formatacao::FormatarMoeda(valor);
    // In 10 columns an 8-character amount gets two blanks; one of 10 characters comes out as 11,
    // so the row widens rather than losing digits.
    return t.size() < largura ? t.rightJustified(largura) : u' ' + t;
}

// Every means used, with its amount, in a fixed order; then the change and what was paid.
void Pagamentos(QStringList &l, const TValoresCupom &v) {
    const std::pair<TMoeda, const char *> meios[] = {{v.Dinheiro, "Dinheiro:R$"}, {v.Debito, "Debito:R$"},
                                                     {v.Credito, "Credito:R$"},   {v.Pix, "Pix:R$"},
                                                     {v.Cheque, "Cheque:R$"},     {v.Outros, "Outros:R$"}};
    TMoeda pago;
    for (const auto &[valor, rotulo] : meios) {
        // A means at zero or below gets no line and stays out of the sum.
        if (valor <= TMoeda()) continue;
        l << Valor(QString::fromLatin1(rotulo), valor);
        pago = pago + valor;
    }
    if (v.Troco > TMoeda()) {
        l << Esquerda(QStringLiteral("Troco:R$"), 40) + QStringLiteral("-") +
                 Formatacao::FormatarMoeda(v.Troco);
        // Change is given as a positive amount and taken off here: 100 in cash with 30 of change
        // prints a total paid of 70.
        pago = pago - v.Troco;
    }
    l << Valor(QStringLiteral("TotalPago:R$"), pago);
}

} // namespace

QStringList CupomVenda::Linhas(const TMemTable &empresa, const TMemTable &itens, const TValoresCupom &v) {
    auto campo = [&empresa](const char *nome) {
        return empresa.FieldByName(QString::fromLatin1(nome)).AsString();
    };
    QStringList l;
    l << QString() << QString() << QStringLiteral("</zera>");
    l << Centralizar(campo("RazaoSocial"));
    l << Centralizar(campo("Endereco") + QStringLiteral(", ") + campo("Numero"));
    l << Centralizar(QStringLiteral("CNPJ:") + campo("CNPJ"));
    l << LinhaSimples << Centralizar(QStringLiteral("CUPOM SEM VALOR FISCAL")) << LinhaSimples;
    l << Centralizar(QStringLiteral("Controle Nº: ") + QString::number(v.CodPedido)) << LinhaSimples;
    l << Centralizar(QStringLiteral(" Data/Hora: ") + DataHora::ToDateTimeText(v.DataHora)) << LinhaSimples;
    // These headings have their own widths, 48 characters without the tags, and don't follow the
    // 64 condensed columns of the rows below.
    l << QStringLiteral(" <n>") + Esquerda(QStringLiteral("CODIGO"), 10) +
             Esquerda(QStringLiteral("DESCRICAO"), 14) + Esquerda(QStringLiteral("QTD"), 4) +
             Esquerda(QStringLiteral("UN"), 4) + Esquerda(QStringLiteral("VL.UN"), 8) +
             QStringLiteral("VL ITEM") + QStringLiteral("</n>");
    l << LinhaSimples;
    int quantos = 0;
    // The condensed font has 64 columns: 15 + 20 + 5 + 4 + 10 + 10 (a 14-digit box code fits).
    for (int i = 0; i < itens.RecordCount(); ++i) {
        auto item = [&](const char *nome) { return itens.Campo(i, QString::fromLatin1(nome)); };
        l << QStringLiteral("<c>") + Coluna(item("Codigo").AsString(), 15) +
                 Coluna(item("Produto").AsString(), 20) + Coluna(item("QuantTela").AsString(), 5) +
                 Coluna(item("Unidade").AsString(), 4) + ColunaValor(item("ValorUnitario").AsCurrency(), 10) +
                 ColunaValor(item("Total").AsCurrency(), 10) + QStringLiteral("</c>");
        // Counts rows, not quantities: one row of 3 units adds 1.
        ++quantos;
    }
    l << LinhaSimples;
    l << Esquerda(QStringLiteral("Total Itens"), 40) + QString::number(quantos);
    l << Valor(QStringLiteral("Valor Total:R$"), v.TotalPedido);
    Pagamentos(l, v);
    l << QStringLiteral("Operador:") + v.Operador;
    l << QStringLiteral("Caixa: ") + v.NomeCaixa;
    l << LinhaSimples << Centralizar(QStringLiteral("Obrigado volte sempre")) << LinhaSimples;
    // Ends with five empty lines, leaving blank paper below the last text.
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}
