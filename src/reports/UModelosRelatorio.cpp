/*
 * Builds every report layout in code: a function takes a memory table, starts a template over it
 * with Novo, then adds bands one after another and fills each with memos, rules and bars. Objects
 * belong to the band added last, so the order of the calls is part of the layout. Positions and
 * sizes are in millimetres, y counting from the top of the band, and 190 is the full width between
 * the margins. Texts in square brackets stand for fields, variables or sums, filled in when the
 * report is prepared. DmRelatorios, at the end, keeps three of the templates for as long as the
 * data module stays the same.
 */
#include "UModelosRelatorio.h"

#include "UFormatacao.h"
#include "U_Dm.h"

#include <memory>

namespace {
// Each of the three alignments also centres vertically, so they differ only in where a text sits
// across its memo.
constexpr auto Esq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto Dir = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto Centro = Qt::AlignCenter;
// Number format of the memos that show money; quantities and counts are placed without it.
const QString N2 = QStringLiteral("%2.2n");
const QColor CinzaEscuro(0x40, 0x40, 0x40);
const QColor CinzaClaro(0xD3, 0xD3, 0xD3);
const QColor Prata(0xC0, 0xC0, 0xC0);

// Decodes a plain literal as UTF-8, which the accented texts need; this source must therefore stay
// saved in UTF-8, or titles and labels come out garbled.
QString T(const char *texto) {
    return QString::fromUtf8(texto);
}

// The template keeps the address of the table, not a copy of its rows, so the table must outlive
// the template.
TRelatorio Novo(const QString &nome, const QString &dataset, TMemTable &tabela) {
    TRelatorio r;
    r.Nome = nome;
    r.NomeDataset = dataset;
    r.Tabela = &tabela;
    return r;
}

// Declares the two period variables with null values, so that the memos [Dtaini] and [Dtafim] have
// a variable to refer to. The dates themselves must be set on the template before it is prepared.
// Fechamento and Estoque show no period and do not call this.
void Datas(TRelatorio &r) {
    // Category " Datas": the period, as quoted string expressions.
    r.Variaveis.insert(QStringLiteral("Dtaini"), QString());
    r.Variaveis.insert(QStringLiteral("Dtafim"), QString());
}
} // namespace

namespace ModelosRelatorio {

// One group a sale: the group header carries what belongs to the whole sale and the column heads,
// the data band one line a product, and the group footer the sale's total and payment. The same
// expression [SUM(Total)] stands in the group footer and in the summary; the band it is in decides
// whether it adds one sale or all of them.
TRelatorio Vendas(TMemTable &t) {
    TRelatorio r = Novo(T("Relatório de Vendas"), QStringLiteral("frxDBDataset1"), t);
    Datas(r);
    r.Banda(TTipoBanda::TituloRelatorio, 24, QStringLiteral("ReportTitle1"));
    r.Memo(0, 0, 190, 7, T("RELATÓRIO DE VENDAS"), 12, true, Centro);
    r.Memo(0, 10, 17, 5, T("Emissão:"));
    r.Memo(17, 10, 60, 5, QStringLiteral("[DATE] [TIME]"));
    r.Memo(0, 16, 17, 5, T("Período:"));
    r.Memo(17, 16, 21, 5, QStringLiteral("[Dtaini]"));
    r.Memo(38, 16, 5, 5, T("à"), 10, false, Centro);
    r.Memo(43, 16, 25, 5, QStringLiteral("[Dtafim]"));

    // The reference is used at once, before another band is added; it should not be kept beyond
    // that, since adding to the list of bands may move the ones already there.
    TBanda &g = r.Banda(TTipoBanda::CabecalhoGrupo, 22, QStringLiteral("GroupHeader1"));
    // Operador, NomeCaixa and Data are printed once in this header, so they have to be equal in
    // all rows that share a Pedido.
    g.CampoGrupo = QStringLiteral("Pedido");
    g.ManterJunto = true;
    r.Memo(0, 1, 13, 5, QStringLiteral("Venda:"), 10, true);
    r.Memo(13, 1, 30, 5, QStringLiteral("[Pedido]"), 10, true);
    r.Memo(50, 1, 19, 5, QStringLiteral("Operador:"), 10, true);
    r.Memo(69, 1, 121, 5, QStringLiteral("[Operador]"), 10, true);
    r.Memo(0, 7, 13, 5, QStringLiteral("Caixa:"), 10, true);
    r.Memo(13, 7, 37, 5, QStringLiteral("[NomeCaixa]"), 10, true);
    r.Memo(50, 7, 28, 5, QStringLiteral("Data da Venda:"), 10, true);
    r.Memo(78, 7, 60, 5, QStringLiteral("[Data]"), 10, true);
    // The column heads sit in the group header and so come again with each sale. Their left edges
    // (0, 30, 100, 124, 146, 166) are repeated exactly by the data memos below; moving one without
    // the other would give the spreadsheet exports an extra column.
    r.Memo(0, 15, 30, 5, T("Código"), 10, true);
    r.Memo(30, 15, 70, 5, QStringLiteral("Produto"), 10, true);
    r.Memo(100, 15, 22, 5, QStringLiteral("Valor"), 10, true, Dir);
    r.Memo(124, 15, 21, 5, QStringLiteral("Quantidade"), 10, true);
    r.Memo(146, 15, 20, 5, QStringLiteral("Desconto"), 10, true);
    r.Memo(166, 15, 24, 5, QStringLiteral("Subtotal"), 10, true, Centro);

    // The band is exactly as high as its memos, 4.5 mm, so product lines follow each other without
    // a gap.
    r.Banda(TTipoBanda::Dados, 4.5, QStringLiteral("MasterData1"));
    r.Memo(0, 0, 30, 4.5, QStringLiteral("[CodBarras]"), 9);
    r.Memo(30, 0, 70, 4.5, QStringLiteral("[Produto]"), 9);
    r.Memo(100, 0, 22, 4.5, QStringLiteral("[ValorUnitario]"), 9, false, Dir, N2);
    r.Memo(124, 0, 21, 4.5, QStringLiteral("[Quantidade]"), 9, false, Centro);
    r.Memo(146, 0, 20, 4.5, QStringLiteral("[Desconto]"), 9, false, Centro);
    r.Memo(166, 0, 24, 4.5, QStringLiteral("[Total]"), 9, false, Dir, N2);

    r.Banda(TTipoBanda::RodapeGrupo, 15, QStringLiteral("GroupFooter1"));
    r.Memo(150, 1, 40, 5, QStringLiteral("Total"), 10, true, Dir);
    r.Memo(150, 6, 40, 5, QStringLiteral("[SUM(Total)]"), 10, false, Dir, N2);
    r.Memo(0, 6, 22, 5, QStringLiteral("Pagamento:"), 10, true);
    r.Memo(22, 6, 40, 5, QStringLiteral("[Pagamento]"));
    // The bar closes the sale: it runs from 12.5 to 13.7 mm, inside the 15 mm of the footer, which
    // leaves a little space before the next sale.
    r.Barra(0, 12.5, 190, 1.2, CinzaEscuro);

    r.Banda(TTipoBanda::Sumario, 14, QStringLiteral("ReportSummary1"));
    r.Memo(130, 2, 60, 5, QStringLiteral("Total das Vendas"), 10, true, Dir);
    r.Memo(130, 7, 60, 5, QStringLiteral("[SUM(Total)]"), 10, false, Dir, N2);

    r.Banda(TTipoBanda::RodapePagina, 8, QStringLiteral("PageFooter1"));
    r.Memo(0, 2, 190, 5, QStringLiteral("[PAGE#]"), 10, false, Centro);
    return r;
}

// The closing of a till, laid out as a form instead of a list. The three lambdas place the
// repeated parts, so that the columns at 90, 123 and 156 are the same in both sections, and a new
// means of payment takes one more call of linha plus its three fields in the table.
TRelatorio Fechamento(TMemTable &t) {
    TRelatorio r = Novo(T("Relatório de Fechamento de Caixa"), QStringLiteral("frxDBDataset1"), t);
    r.Banda(TTipoBanda::TituloRelatorio, 24, QStringLiteral("ReportTitle1"));
    r.Memo(0, 0, 190, 7, T("Relatório de Fechamento de Caixa"), 12, true);
    r.Memo(0, 10, 13, 5, QStringLiteral("Caixa:"), 10, true);
    r.Memo(13, 10, 80, 5, QStringLiteral("[NomeCaixa]"));
    r.Memo(115, 10, 11, 5, QStringLiteral("Data:"));
    r.Memo(126, 10, 25, 5, QStringLiteral("[DATE]"));
    r.Memo(158, 10, 11, 5, QStringLiteral("Hora:"));
    r.Memo(169, 10, 21, 5, QStringLiteral("[TIME]"));

    // One block a closing, nearly a page high: per means what was booked, what was counted and the
    // difference; the totals add the counted column, every figure they add is a labelled line, and
    // Total Fechamento (the stored ValorFinal) is Total de Entradas - Total de Saídas.
    r.Banda(TTipoBanda::Dados, 215, QStringLiteral("MasterData1"));
    // Heads a section at height y. The grey bar is added before the texts that lie on it, because
    // page items are drawn in order and a later bar would cover them.
    const auto cabecalho = [&r](double y, const char *titulo) {
        r.Barra(0, y, 190, 7, CinzaClaro);
        r.Memo(2, y, 80, 7, T(titulo), 11, true);
        r.Memo(90, y, 33, 7, T("Lançado"), 10, true, Dir);
        r.Memo(123, y, 33, 7, QStringLiteral("Contado"), 10, true, Dir);
        r.Memo(156, y, 34, 7, T("Diferença"), 10, true, Dir);
    };
    // Places one money field, wrapping the bare name in brackets: ValorInicial becomes
    // [ValorInicial]. The default width of 33 reaches exactly from one figure column to the next
    // (90 to 123 to 156).
    const auto campo = [&r](double x, double y, const QString &nome, double largura = 33) {
        r.Memo(x, y, largura, 6, QStringLiteral("[%1]").arg(nome), 10, false, Dir, N2);
    };
    // Derives three field names from one root: with Debito the line shows DebitoLancado, Debito
    // and DifDebito, and the table must have all three. The label is passed apart because it may
    // carry accents that the field name lacks. The last column is 34 wide, to end at 190.
    const auto linha = [&](double y, const char *rotulo, const char *nome) {
        const QString n = QString::fromLatin1(nome);
        r.Memo(5, y, 60, 6, T(rotulo), 10, true);
        campo(90, y, n + QStringLiteral("Lancado"));
        campo(123, y, n);
        campo(156, y, QStringLiteral("Dif") + n, 34);
    };
    cabecalho(2, "Entradas");
    // The opening amount has a counted value only, so it is placed by hand; linha would ask for a
    // booked and a difference field as well.
    r.Memo(5, 11, 60, 6, QStringLiteral("Abertura"), 10, true);
    campo(123, 11, QStringLiteral("ValorInicial"));
    linha(18, "Dinheiro", "Dinheiro");
    linha(25, "Pix", "Pix");
    linha(32, "Débito", "Debito");
    linha(39, "Crédito", "Credito");
    linha(46, "Cheque", "Cheque");
    linha(53, "Outros", "Outros");
    // The label is 118 wide, from 5 up to the counted column at 123, because the totals leave the
    // booked column empty.
    r.Memo(5, 61, 118, 6, QStringLiteral("Total de Entradas"), 10, true);
    campo(123, 61, QStringLiteral("Entradas"));
    cabecalho(72, "Saídas");
    linha(81, "Sangria", "Sangria");
    linha(88, "Troco", "Troco");
    r.Memo(5, 96, 118, 6, T("Total de Saídas"), 10, true);
    campo(123, 96, QStringLiteral("Saidas"));
    r.Memo(5, 106, 118, 6, T("Total Fechamento"), 10, true);
    campo(123, 106, QStringLiteral("Fechamento"));
    // The drawing ends here, at 117 mm of a band of 215; the blank rest keeps a second closing off
    // the page. Title 24, block 215, summary 12 and footer 8 make 259 of the 277 mm between the
    // margins of an A4 sheet, and the 18 left cannot take another block.
    r.Barra(0, 115, 190, 2, Prata);

    r.Banda(TTipoBanda::Sumario, 12, QStringLiteral("ReportSummary1"));
    r.Memo(0, 3, 20, 5, QStringLiteral("Abertura:"));
    r.Memo(20, 3, 50, 5, QStringLiteral("[DataHoraMovimento]"));
    r.Memo(80, 3, 24, 5, QStringLiteral("Fechamento:"));
    r.Memo(104, 3, 50, 5, QStringLiteral("[DataFechamento]"));

    r.Banda(TTipoBanda::RodapePagina, 8, QStringLiteral("PageFooter1"));
    r.Memo(0, 2, 190, 5, QStringLiteral("[PAGE#]"), 10, false, Centro);
    return r;
}

// A ruled table of products with a pie chart after the last row. The period and the issue time are
// in the page header, not in the title, so they are repeated on every page together with the
// column heads.
TRelatorio CurvaABC(TMemTable &t) {
    TRelatorio r = Novo(T("Relatório Curva ABC"), QStringLiteral("frxDBDataset1"), t);
    Datas(r);
    const QString times = QStringLiteral("Times New Roman");
    r.Banda(TTipoBanda::TituloRelatorio, 10, QStringLiteral("ReportTitle1"));
    r.Memo(0, 0, 190, 7, T("Relatório Curva ABC"), 12, true, Centro);

    r.Banda(TTipoBanda::CabecalhoPagina, 15, QStringLiteral("PageHeader1"));
    r.Memo(0, 0, 17, 5, T("Período:"));
    r.Memo(17, 0, 21, 5, QStringLiteral("[Dtaini]"));
    r.Memo(38, 0, 5, 5, T("à"), 10, false, Centro);
    r.Memo(43, 0, 25, 5, QStringLiteral("[Dtafim]"));
    r.Memo(110, 0, 80, 5, T("Emissão: [DATE] [TIME]"), 10, false, Dir);
    // Column heads of the ruled four-column grid.
    const double colunas[] = {0, 40, 140, 165, 190};
    // The two horizontal rules are at 8 and 15 and the vertical ones run 7 mm from 8, closing the
    // box at the bottom edge of the band, where the first data row begins.
    r.Linha(0, 8, 190);
    r.Linha(0, 15, 190);
    for (double x : colunas)
        r.Vertical(x, 8, 7);
    // Memo returns the object it has just added, which lets the font be changed on it alone; the
    // memos without such an assignment keep the default font.
    r.Memo(1, 8, 39, 7, T("Código Barras"), 10, true).Fonte = times;
    r.Memo(41, 8, 99, 7, T("Descrição"), 10, true).Fonte = times;
    r.Memo(140, 8, 25, 7, QStringLiteral("Vendas"), 10, true, Centro).Fonte = times;
    r.Memo(166, 8, 24, 7, QStringLiteral("Classe"), 10, true).Fonte = times;

    r.Banda(TTipoBanda::Dados, 5, QStringLiteral("MasterData1"));
    // The vertical rules take the whole height of the band, so they join from row to row. Each row
    // draws only its lower line: its upper one is the line of the row before, or that of the
    // column heads.
    for (double x : colunas)
        r.Vertical(x, 0, 5);
    r.Linha(0, 5, 190);
    r.Memo(1, 0, 39, 5, QStringLiteral("[CodigoBarras]"), 9);
    r.Memo(41, 0, 99, 5, QStringLiteral("[Descricao]"), 9);
    r.Memo(140, 0, 25, 5, QStringLiteral("[TotalQuantidade]"), 9, false, Centro);
    // Each value starts where its column head does (the spreadsheet exports make a column of every
    // left edge), a millimetre inside the rule as the heads.
    r.Memo(166, 0, 24, 5, QStringLiteral("[Classe]"), 9, false, Centro).Fonte = times;

    r.Banda(TTipoBanda::Sumario, 125, QStringLiteral("ReportSummary1"));
    // The chart is built by hand and copied into the band added last, so this must stay between
    // the summary and the page footer. Its rectangle is relative to the band and ends at 123 of
    // 125 mm. The label and value fields are given as bare names, without the brackets that memos
    // use.
    TObjeto grafico;
    grafico.Tipo = TObjeto::Pizza;
    grafico.Ret = QRectF(0, 5, 190, 118);
    grafico.Texto = T("Gráfico de Produtos Mais Vendidos");
    grafico.CampoRotulo = QStringLiteral("Descricao");
    grafico.CampoValor = QStringLiteral("TotalQuantidade");
    r.Bandas.back().Objetos.push_back(grafico);

    r.Banda(TTipoBanda::RodapePagina, 8, QStringLiteral("PageFooter1"));
    r.Memo(0, 2, 190, 5, QStringLiteral("[PAGE]"), 10, false, Centro);
    return r;
}

// Each record takes two printed lines, and the heads are laid out in the same two lines. In a
// spreadsheet a record therefore becomes two rows, with Descricao in the column of Item, as both
// start at 22, and the reason in a column of its own at 112.
TRelatorio Cancelados(TMemTable &t) {
    TRelatorio r = Novo(T("Relatório de Cancelados"), QStringLiteral("frxDBRelCancelados"), t);
    Datas(r);
    r.Banda(TTipoBanda::TituloRelatorio, 18, QStringLiteral("ReportTitle1"));
    r.Memo(0, 0, 190, 7, T("Relatório de Cancelados"), 12, false, Centro);
    r.Memo(0, 10, 17, 5, T("Período:"));
    r.Memo(17, 10, 21, 5, QStringLiteral("[Dtaini]"));
    r.Memo(38, 10, 5, 5, T("à"), 10, false, Centro);
    r.Memo(43, 10, 25, 5, QStringLiteral("[Dtafim]"));
    r.Memo(110, 10, 80, 5, T("Emissão: [DATE] [TIME]"), 10, false, Dir);

    // Every consent given at the till: the cancelled sales (Item 0) and the deleted items, two
    // lines each.
    r.Banda(TTipoBanda::CabecalhoPagina, 13, QStringLiteral("PageHeader1"));
    r.Memo(0, 0, 22, 5, T("N:º Controle"), 9, true, Centro);
    r.Memo(22, 0, 10, 5, QStringLiteral("Item"), 9, true, Centro);
    r.Memo(32, 0, 34, 5, QStringLiteral("Data"), 9, true, Centro);
    r.Memo(66, 0, 30, 5, QStringLiteral("Operador"), 9, true);
    r.Memo(96, 0, 30, 5, QStringLiteral("Gerente"), 9, true);
    r.Memo(126, 0, 30, 5, QStringLiteral("Caixa"), 9, true, Centro);
    r.Memo(156, 0, 34, 5, QStringLiteral("Valor"), 9, true, Dir);
    // Second line of the heads; its left edges 22 and 112 must match those of Descricao and
    // MotivoCancelamento in the data band.
    r.Memo(22, 5, 90, 5, T("Descrição"), 9, true);
    r.Memo(112, 5, 78, 5, QStringLiteral("Motivo"), 9, true);
    r.Linha(0, 11, 190);

    r.Banda(TTipoBanda::Dados, 11, QStringLiteral("MasterData1"));
    r.Memo(0, 0, 22, 5, QStringLiteral("[Controle]"), 9, false, Centro);
    r.Memo(22, 0, 10, 5, QStringLiteral("[Item]"), 9, false, Centro);
    r.Memo(32, 0, 34, 5, QStringLiteral("[Data]"), 9, false, Centro);
    r.Memo(66, 0, 30, 5, QStringLiteral("[Operador]"), 9);
    r.Memo(96, 0, 30, 5, QStringLiteral("[Gerente]"), 9);
    r.Memo(126, 0, 30, 5, QStringLiteral("[NomeCaixa]"), 9, false, Centro);
    r.Memo(156, 0, 34, 5, QStringLiteral("[Valor]"), 9, false, Dir, N2);
    r.Memo(22, 5, 90, 5, QStringLiteral("[Descricao]"), 9);
    r.Memo(112, 5, 78, 5, QStringLiteral("[MotivoCancelamento]"), 9);

    r.Banda(TTipoBanda::RodapePagina, 8, QStringLiteral("PageFooter1"));
    r.Memo(0, 2, 190, 5, QStringLiteral("[PAGE#]"), 10, false, Centro);
    return r;
}

// The stock as it stands, so there is no period and the title shows only the moment of issue. The
// gaps of 2 mm between the figure columns (116 to 118, 154 to 156) keep right-aligned numbers from
// touching the next column.
TRelatorio Estoque(TMemTable &t) {
    TRelatorio r = Novo(T("RELATÓRIO DE ESTOQUE"), QStringLiteral("fxCdsContagem"), t);
    r.Banda(TTipoBanda::TituloRelatorio, 10, QStringLiteral("ReportTitle1"));
    r.Memo(0, 0, 120, 7, T("RELATÓRIO DE ESTOQUE"), 12, true);
    r.Memo(120, 1, 70, 5, QStringLiteral("[DATE] [TIME]"), 10, false, Dir);

    r.Banda(TTipoBanda::CabecalhoPagina, 8, QStringLiteral("PageHeader1"));
    r.Memo(0, 0, 82, 5, T("DESCRIÇÃO"), 10, true);
    r.Memo(82, 0, 34, 5, QStringLiteral("ESTOQUE ATUAL"), 10, true, Dir);
    r.Memo(118, 0, 36, 5, T("VALOR UNITÁRIO"), 10, true, Dir);
    r.Memo(156, 0, 34, 5, QStringLiteral("SALDO ESTOQUE"), 10, true, Dir);
    r.Linha(0, 6, 190);

    r.Banda(TTipoBanda::Dados, 5, QStringLiteral("MasterData1"));
    r.Memo(0, 0, 82, 5, QStringLiteral("[Descricao]"));
    // A quantity, printed without the money format that the two columns after it use.
    r.Memo(82, 0, 34, 5, QStringLiteral("[EstoqueAtual]"), 10, false, Dir);
    r.Memo(118, 0, 36, 5, QStringLiteral("[ValorUnit]"), 10, false, Dir, N2);
    r.Memo(156, 0, 34, 5, QStringLiteral("[SaldoEstoque]"), 10, false, Dir, N2);

    r.Banda(TTipoBanda::Sumario, 13, QStringLiteral("ReportSummary1"));
    r.Linha(0, 1, 190);
    // The total in the column of the balances it adds up, as in the spreadsheet exports.
    r.Memo(156, 2, 34, 5, QStringLiteral("TOTAL SALDO"), 10, true, Dir);
    r.Memo(156, 7, 34, 5, QStringLiteral("[SUM(SaldoEstoque)]"), 10, false, Dir, N2);

    r.Banda(TTipoBanda::RodapePagina, 8, QStringLiteral("PageFooter1"));
    r.Memo(0, 2, 190, 5, QStringLiteral("[PAGE#]"), 10, false, Centro);
    return r;
}

// One line a note under its status (the group); each group closes with its count and the sum of its
// sales. Every value starts where its column head does, so the spreadsheet exports keep the columns.
TRelatorio NotasFiscais(TMemTable &t) {
    // The columns leave 1 mm between them (16 to 17, 26 to 27, 100 to 101, 133 to 134, 164 to
    // 165), so a right-aligned number does not run into the text that follows it.
    TRelatorio r = Novo(T("Relatório de Notas Fiscais (NFC-e)"), QStringLiteral("frxDBNotasFiscais"), t);
    Datas(r);
    r.Banda(TTipoBanda::TituloRelatorio, 18, QStringLiteral("ReportTitle1"));
    r.Memo(0, 0, 190, 7, T("Relatório de Notas Fiscais (NFC-e)"), 12, true, Centro);
    r.Memo(0, 10, 17, 5, T("Período:"));
    r.Memo(17, 10, 21, 5, QStringLiteral("[Dtaini]"));
    r.Memo(38, 10, 5, 5, T("à"), 10, false, Centro);
    r.Memo(43, 10, 25, 5, QStringLiteral("[Dtafim]"));
    r.Memo(110, 10, 80, 5, T("Emissão: [DATE] [TIME]"), 10, false, Dir);

    r.Banda(TTipoBanda::CabecalhoPagina, 8, QStringLiteral("PageHeader1"));
    r.Memo(0, 0, 16, 5, T("Número"), 9, true, Dir);
    r.Memo(17, 0, 9, 5, T("Série"), 9, true, Centro);
    r.Memo(27, 0, 73, 5, QStringLiteral("Chave de acesso"), 9, true);
    r.Memo(101, 0, 32, 5, T("Situação"), 9, true);
    r.Memo(134, 0, 30, 5, T("Emissão"), 9, true);
    r.Memo(165, 0, 25, 5, QStringLiteral("Total"), 9, true, Dir);
    r.Linha(0, 6, 190);

    TBanda &g = r.Banda(TTipoBanda::CabecalhoGrupo, 7, QStringLiteral("GroupHeader1"));
    // The group is formed on Estatus but its heading prints Situacao, so rows with the same
    // Estatus must carry the same Situacao text.
    g.CampoGrupo = QStringLiteral("Estatus");
    r.Memo(0, 1, 100, 5, QStringLiteral("[Situacao]"), 10, true);

    r.Banda(TTipoBanda::Dados, 4.5, QStringLiteral("MasterData1"));
    r.Memo(0, 0, 16, 4.5, QStringLiteral("[Numero]"), 8, false, Dir);
    r.Memo(17, 0, 9, 4.5, QStringLiteral("[Serie]"), 8, false, Centro);
    r.Memo(27, 0, 73, 4.5, QStringLiteral("[Chave]"), 8);
    // The status is repeated on each line although the group heading already shows it; an exported
    // row thus still tells its status when rows are sorted or filtered.
    r.Memo(101, 0, 32, 4.5, QStringLiteral("[Situacao]"), 8);
    r.Memo(134, 0, 30, 4.5, QStringLiteral("[DataEmissao]"), 8);
    r.Memo(165, 0, 25, 4.5, QStringLiteral("[Total]"), 8, false, Dir, N2);

    r.Banda(TTipoBanda::RodapeGrupo, 9, QStringLiteral("GroupFooter1"));
    // The rule covers only the count and the sum, from 101 to 190.
    r.Linha(101, 0.5, 89);
    r.Memo(27, 1, 73, 5, QStringLiteral("Total [Situacao]"), 9, true);
    r.Memo(101, 1, 32, 5, QStringLiteral("Notas:"), 9, true, Dir);
    // The count is the sum of the field Notas, not a count of rows, so a row that stands for one
    // note has to carry 1 there: three such rows give 3.
    r.Memo(134, 1, 30, 5, QStringLiteral("[SUM(Notas)]"), 9, true);
    r.Memo(165, 1, 25, 5, QStringLiteral("[SUM(Total)]"), 9, true, Dir, N2);

    // The closing line counts the notes of all groups but adds no money; amounts are totalled only
    // within a status.
    r.Banda(TTipoBanda::Sumario, 10, QStringLiteral("ReportSummary1"));
    r.Linha(0, 1, 190);
    r.Memo(27, 2, 73, 5, T("Notas no período"), 10, true);
    r.Memo(101, 2, 32, 5, QStringLiteral("Notas:"), 10, true, Dir);
    r.Memo(134, 2, 30, 5, QStringLiteral("[SUM(Notas)]"), 10, true);

    r.Banda(TTipoBanda::RodapePagina, 8, QStringLiteral("PageFooter1"));
    r.Memo(0, 2, 190, 5, QStringLiteral("[PAGE#]"), 10, false, Centro);
    return r;
}

} // namespace ModelosRelatorio

// Returns the shared templates, building them on the first call and again when DM points to
// another module. A rebuild destroys the earlier set, so references taken from it end there, and
// the period variables start out null again. Callers should ask for the templates anew each time
// instead of storing the reference.
TDmRelatorios &DmRelatorios() {
    static std::unique_ptr<TDmRelatorios> dm;
    static TDM *de = nullptr;
    if (!dm || de != DM) { // a new data module (tests create several) gets templates over its tables
        // The three initialisers follow the order of the fields in TDmRelatorios; as all have the
        // same type, the compiler would not notice a swap.
        dm =
            std::make_unique<TDmRelatorios>(TDmRelatorios{ModelosRelatorio::CurvaABC(DM->CdsRelCurvaABC),
                                                          ModelosRelatorio::Cancelados(DM->CdsRelCancelados),
                                                          ModelosRelatorio::Estoque(DM->CdsContagemEstoque)});
        // Recorded only after the build has succeeded: if it throws, the next call tries again.
        de = DM;
    }
    return *dm;
}
