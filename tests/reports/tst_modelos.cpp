// The five report templates over memory tables shaped as the procedures return them.
#include "TesteFotos.h"
#include "UDataHora.h"
#include "UFormatacao.h"
#include "UModelosRelatorio.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

namespace {
using C = TColuna;
// Money goes into these tables as a whole number of ten-thousandths, so M(0.5) is 5000 and
// M(10.02) is 100200. It is rounded and not cut, because 10.02 has no exact double and the product
// may fall just below the whole number.
QVariant M(double v) {
    return qlonglong(std::llround(v * 10000));
} // money cell

// The canvas has the proportions of an A4 sheet at 150 dpi. It is filled first because a new
// QImage holds undefined pixels.
void Salvar(const TRelatorioPreparado &r, int n, const QString &nome) {
    QImage img(1240, 1754, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    r.PintarPagina(n, p, QRectF(0, 0, 1240, 1754));
    Fotos::Salvar(img, QStringLiteral("vareko_%1").arg(nome));
}

// Items of the prepared report whose text is exactly `texto`.
std::vector<const TItem *> Itens(const TRelatorioPreparado &r, const QString &texto) {
    // The pointers lead into `r` itself, so `r` must outlive them and stay unchanged while they
    // are used. They come in page order and, within a page, in item order.
    std::vector<const TItem *> v;
    for (const TPagina &p : r.Paginas)
        for (const TItem &i : p.Itens)
            if (i.Tipo == TTipoItem::Texto && i.Texto == texto) v.push_back(&i);
    return v;
}
// The item printed right under `rotulo` (same column, next line) on the same page.
const TItem *Abaixo(const TRelatorioPreparado &r, const TItem *rotulo) {
    // The label's page is found by address: `rotulo` must lie between the page's first and last
    // item, or a text at the same place on another page would do as well. Positions are in
    // millimetres. The result is the first match in item order, which need not be the nearest one.
    for (const TPagina &p : r.Paginas)
        for (const TItem &i : p.Itens)
            if (&i != rotulo && i.Tipo == TTipoItem::Texto && std::abs(i.X - rotulo->X) < 0.01 &&
                i.Y > rotulo->Y && i.Y - rotulo->Y < 6 &&
                (&p.Itens.front() <= rotulo && rotulo <= &p.Itens.back()))
                return &i;
    return nullptr;
}
} // namespace

// Each test loads a TMemTable, has a ModelosRelatorio function build the template from it and
// checks what Preparar gives, item by item or through TextoPagina, which puts a tab between the
// cells of a line and a newline between lines. A change to a template's columns or their order
// therefore shows in these strings.
class TstModelos : public QObject {
    Q_OBJECT
private slots:
    // 45 sales of six items fill several pages, so the sums are tried across page breaks. The
    // grand total is compared with the sum of the printed group totals and then with a figure
    // worked out apart from the report.
    void salesGrandTotalIsTheSumOfTheGroups() {
        TMemTable t;
        // One flat list, row after row: the 13 values of a row must keep the order of the column
        // list given to Carregar.
        std::vector<QVariant> c;
        for (int p = 1; p <= 45; ++p)
            for (int i = 1; i <= 6; ++i)
                c.insert(c.end(), {qlonglong(p), QStringLiteral("789%1").arg(i),
                                   QStringLiteral("Operador %1").arg(p % 3), QStringLiteral("Dinheiro"),
                                   qlonglong(1), QStringLiteral("Produto de nome longo %1").arg(i), double(i),
                                   M(0.5), M(10 + i / 100.0), M(i * (10 + i / 100.0) - 0.5), M(0),
                                   DataHora::Encode(2026, 12, 1, 9, 0, p), QStringLiteral("Caixa 01")});
        // Total is filled while TotalPedido is 0 in every row, so a sum taken from the wrong
        // column would come out as zero.
        t.Carregar({C{"Pedido", TTipoCampo::Inteiro}, C{"CodBarras", TTipoCampo::Texto},
                    C{"Operador", TTipoCampo::Texto}, C{"Pagamento", TTipoCampo::Texto},
                    C{"Caixa", TTipoCampo::Inteiro}, C{"Produto", TTipoCampo::Texto},
                    C{"Quantidade", TTipoCampo::Real}, C{"Desconto", TTipoCampo::Moeda},
                    C{"ValorUnitario", TTipoCampo::Moeda}, C{"Total", TTipoCampo::Moeda},
                    C{"TotalPedido", TTipoCampo::Moeda}, C{"Data", TTipoCampo::DataHora},
                    C{"NomeCaixa", TTipoCampo::Texto}},
                   std::move(c));
        TRelatorio modelo = ModelosRelatorio::Vendas(t);
        modelo.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 12, 1));
        // The end of the period carries a time, yet the heading is expected to show the bare date,
        // 01/12/2026.
        modelo.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 12, 1, 23, 59, 59));
        const TRelatorioPreparado r = modelo.Preparar();
        QVERIFY(r.PageCount() >= 4);
        Salvar(r, 0, QStringLiteral("rel_vendas"));

        // The whole text has to match, so neither the column title Subtotal nor Total das Vendas
        // is counted, which leaves one label for each of the 45 sales.
        const auto grupos = Itens(r, QStringLiteral("Total"));
        QCOMPARE(grupos.size(), std::size_t(45));
        TMoeda soma;
        for (const TItem *g : grupos) {
            const TItem *v = Abaixo(r, g);
            QVERIFY(v && v->Numerico());
            // Added as money and not as doubles, so that 45 additions gather no binary rounding
            // and the comparison below can be exact.
            soma = soma + TMoeda::FromDouble(v->Valor);
        }
        const auto total = Itens(r, QStringLiteral("Total das Vendas"));
        QCOMPARE(total.size(), std::size_t(1));
        const TItem *geral = Abaixo(r, total[0]);
        QVERIFY(geral);
        QCOMPARE(TMoeda::FromDouble(geral->Valor), soma);
        QCOMPARE(geral->Texto, Formatacao::FormatFloat(QStringLiteral("#,##0.00"), soma));
        // A sale's items add up to 10 x (1 + ... + 6) = 210, plus (1 + 4 + ... + 36) / 100 = 0.91,
        // less six discounts of 0.50 = 3.00, which is 207.91. 45 sales make 9355.95.
        QCOMPARE(soma, TMoeda::FromDouble(45 * (21 * 10 + 91 / 100.0 - 3.0)));

        const QString p1 = r.TextoPagina(0);
        QVERIFY(p1.contains(u"RELATÓRIO DE VENDAS"));
        QVERIFY(p1.contains(u"Período:\t01/12/2026\tà\t01/12/2026"));
        QVERIFY(p1.contains(u"Venda:\t1\tOperador:\tOperador 1"));
        QVERIFY(p1.contains(u"Caixa:\tCaixa 01\tData da Venda:\t01/12/2026 09:00:01"));
        QVERIFY(p1.contains(u"Código\tProduto\tValor\tQuantidade\tDesconto\tSubtotal"));
        // Item 2 costs 10.02: two of them less the 0.50 discount give 19.54. Quantity and discount
        // print without padding zeros, the other figures with two decimals.
        QVERIFY(p1.contains(u"7892\tProduto de nome longo 2\t10,02\t2\t0,5\t19,54"));
        QVERIFY(p1.contains(u"Pagamento:\tDinheiro"));
        // Page indexes start at 0 and printed numbers at 1, so the second page ends with 2.
        QVERIFY(r.TextoPagina(1).endsWith(u"\n2"));
    }

    // One block a closing: booked, counted and difference per means; every figure a total adds is a
    // labelled line (cheques too, the opening float once), and no figure stands without a label.
    void closingReportOneBlockPerClosing() {
        // The first six means are money in, the last two money out. `contado` follows the same
        // order, index by index.
        const char *const meios[] = {"Dinheiro", "Pix",    "Debito",  "Credito",
                                     "Cheque",   "Outros", "Sangria", "Troco"};
        const double contado[] = {200, 30, 40, 50, 60, 5, 20, 3};
        std::vector<C> colunas{C{"NomeCaixa"}, C{"ValorInicial", TTipoCampo::Moeda}};
        // Three columns for each means: counted, booked and difference, as in Dinheiro,
        // DinheiroLancado, DifDinheiro. Lancado goes at the end of the name but Dif at its start,
        // hence the test on the prefix. The rows below must give their values in this order.
        for (const char *m : meios)
            for (const QString &prefixo : {QString(), QStringLiteral("Lancado"), QStringLiteral("Dif")})
                colunas.push_back(
                    C{prefixo == u"Dif" ? "Dif" + QString::fromLatin1(m) : QString::fromLatin1(m) + prefixo,
                      TTipoCampo::Moeda});
        for (const char *c : {"Entradas", "Saidas", "Fechamento"})
            colunas.push_back(C{QString::fromLatin1(c), TTipoCampo::Moeda});
        colunas.push_back(C{"DataHoraMovimento", TTipoCampo::DataHora});
        colunas.push_back(C{"DataFechamento", TTipoCampo::DataHora});
        std::vector<QVariant> v;
        // k is added to the opening float, the total in, the closing total and the day, so the
        // second block can be told from the first.
        for (int k = 0; k < 2; ++k) {
            v.insert(v.end(), {QStringLiteral("Caixa 01"), M(100 + k)});
            for (int i = 0; i < 8; ++i) {
                const double lancado = i == 0 ? 210 : contado[i]; // 10,00 short in cash
                // The difference is counted less booked, so missing cash is negative: 200 - 210 =
                // -10.
                v.insert(v.end(), {M(contado[i]), M(lancado), M(contado[i] - lancado)});
            }
            // These totals come ready in the row and agree with its own figures: 100 opening + 385
            // counted = 485 in, 20 + 3 = 23 out, 485 - 23 = 462.
            v.insert(v.end(), {M(485 + k), M(23), M(462 + k), DataHora::Encode(2026, 12, 1 + k, 8),
                               DataHora::Encode(2026, 12, 1 + k, 18)});
        }
        TMemTable t;
        t.Carregar(colunas, std::move(v));
        const TRelatorioPreparado r = ModelosRelatorio::Fechamento(t).Preparar();
        QCOMPARE(r.PageCount(), 2);
        Salvar(r, 0, QStringLiteral("rel_fechamento"));
        const QString p1 = r.TextoPagina(0);
        QVERIFY(p1.startsWith(u"Relatório de Fechamento de Caixa\nCaixa:\tCaixa 01\tData:"));
        // The newline at both ends makes each text match a whole printed line. The report prints
        // booked before counted, the reverse of the table's columns.
        for (const char16_t *linha :
             {u"\nEntradas\tLançado\tContado\tDiferença\n", u"\nAbertura\t100,00\n",
              u"\nDinheiro\t210,00\t200,00\t-10,00\n", u"\nPix\t30,00\t30,00\t0,00\n",
              u"\nDébito\t40,00\t40,00\t0,00\n", u"\nCrédito\t50,00\t50,00\t0,00\n",
              u"\nCheque\t60,00\t60,00\t0,00\n", u"\nOutros\t5,00\t5,00\t0,00\n",
              u"\nTotal de Entradas\t485,00\n", u"\nSangria\t20,00\t20,00\t0,00\n",
              u"\nTroco\t3,00\t3,00\t0,00\n", u"\nTotal de Saídas\t23,00\n", u"\nTotal Fechamento\t462,00\n"})
            QVERIFY2(p1.contains(QString::fromUtf16(linha)), qPrintable(QString::fromUtf16(linha)));
        // Matches a line that is nothing but a decimal number, such as 485,00. A labelled line has
        // letters and a tab, and a page number has no comma, so neither is caught.
        const QRegularExpression soNumero(QStringLiteral("^-?[0-9.]+,[0-9]+$"));
        for (const QString &l : p1.split(u'\n'))
            QVERIFY2(!soNumero.match(l).hasMatch(), qPrintable(l));
        const QString p2 = r.TextoPagina(1);
        QVERIFY(p2.contains(u"\nTotal Fechamento\t463,00\n"));
        // The summary of the last row, on the last page.
        QVERIFY(p2.contains(u"Abertura:\t02/12/2026 08:00:00\tFechamento:\t02/12/2026 18:00:00"));
        // Page 1 does have the line of the opening float, Abertura followed by a tab; the colon is
        // what marks the summary.
        QVERIFY(!p1.contains(u"Abertura:\t"));
    }

    void abcPieSortsSlicesByValue() {
        TMemTable t;
        std::vector<QVariant> c;
        const double vendas[] = {5, 40, 12, 25, 3};
        // mid(k, 1) hands out the classes A, B, C, B, C. They do not follow the sales: the best
        // seller, with 40, is B, so the B expected in the table shows that the class is read from
        // the row and not worked out.
        for (int k = 0; k < 5; ++k)
            c.insert(c.end(), {QStringLiteral("78900%1").arg(k), QStringLiteral("Produto %1").arg(k),
                               vendas[k], QStringLiteral("ABCBC").mid(k, 1)});
        t.Carregar({C{"CodigoBarras"}, C{"Descricao"}, C{"TotalQuantidade", TTipoCampo::Real}, C{"Classe"}},
                   std::move(c));
        TRelatorio modelo = ModelosRelatorio::CurvaABC(t);
        modelo.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 11, 1));
        modelo.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 11, 30));
        const TRelatorioPreparado r = modelo.Preparar();
        Salvar(r, 0, QStringLiteral("rel_abc"));
        QCOMPARE(r.Graficos.size(), std::size_t(1));
        const TGrafico &g = r.Graficos[0];
        QCOMPARE(g.Titulo, QStringLiteral("Gráfico de Produtos Mais Vendidos"));
        QStringList ordem;
        for (const TFatia &f : g.Fatias)
            ordem << f.Rotulo + u'=' + QString::number(f.Valor);
        QCOMPARE(ordem.join(u' '),
                 QStringLiteral("Produto 1=40 Produto 3=25 Produto 2=12 Produto 0=5 Produto 4=3"));
        const QString p1 = r.TextoPagina(0);
        QVERIFY(p1.contains(u"Período:\t01/11/2026\tà\t30/11/2026\tEmissão: "));
        QVERIFY(p1.contains(u"Código Barras\tDescrição\tVendas\tClasse"));
        QVERIFY(p1.contains(u"789001\tProduto 1\t40\tB"));
    }

    void cancelledAndStockReports() {
        TMemTable c;
        // Item is 2 in the first row, where one item was cancelled, and 0 in the second, where the
        // whole sale was.
        c.Carregar({C{"Controle", TTipoCampo::Inteiro}, C{"Item", TTipoCampo::Inteiro},
                    C{"Data", TTipoCampo::DataHora}, C{"Operador"}, C{"Gerente"},
                    C{"Caixa", TTipoCampo::Inteiro}, C{"MotivoCancelamento"}, C{"NomeCaixa"},
                    C{"Valor", TTipoCampo::Moeda}, C{"Descricao"}},
                   {qlonglong(17),
                    qlonglong(2),
                    DataHora::Encode(2026, 12, 3, 14, 4),
                    QStringLiteral("Maria"),
                    QStringLiteral("Ana"),
                    qlonglong(1),
                    QStringLiteral("Erro de leitura"),
                    QStringLiteral("Caixa 01"),
                    M(4.5),
                    QStringLiteral("1 x Arroz 5kg"),
                    qlonglong(17),
                    qlonglong(0),
                    DataHora::Encode(2026, 12, 3, 14, 5),
                    QStringLiteral("Maria"),
                    QStringLiteral("Ana"),
                    qlonglong(1),
                    QStringLiteral("Cliente desistiu"),
                    QStringLiteral("Caixa 01"),
                    M(22.83),
                    QStringLiteral("Venda cancelada")});
        TRelatorio canc = ModelosRelatorio::Cancelados(c);
        canc.DefinirData(QStringLiteral("Dtaini"), DataHora::Encode(2026, 12, 1));
        canc.DefinirData(QStringLiteral("Dtafim"), DataHora::Encode(2026, 12, 31));
        const TRelatorioPreparado rc = canc.Preparar();
        Salvar(rc, 0, QStringLiteral("rel_cancelados"));
        // A record takes two lines, the second for description and reason. One unbroken text also
        // proves that nothing is printed between the records. The Caixa column shows NomeCaixa,
        // Caixa 01, and not the number 1.
        QVERIFY(rc.TextoPagina(0).contains(u"N:º Controle\tItem\tData\tOperador\tGerente\tCaixa\tValor\n"
                                           u"Descrição\tMotivo\n"
                                           u"17\t2\t03/12/2026 14:04:00\tMaria\tAna\tCaixa 01\t4,50\n"
                                           u"1 x Arroz 5kg\tErro de leitura\n"
                                           u"17\t0\t03/12/2026 14:05:00\tMaria\tAna\tCaixa 01\t22,83\n"
                                           u"Venda cancelada\tCliente desistiu"));

        TMemTable e;
        const std::vector<C> colunas{C{"Codigo", TTipoCampo::Inteiro}, C{"Descricao"},
                                     C{"EstoqueAtual", TTipoCampo::Inteiro},
                                     C{"ValorUnit", TTipoCampo::Moeda}, C{"SaldoEstoque", TTipoCampo::Moeda}};
        // 1200 x 21.50 = 25800.00 and -3 x 8.99 = -26.97. Negative stock is printed and lowers the
        // total: 25800.00 - 26.97 = 25773.03.
        e.Carregar(colunas, {qlonglong(1), QStringLiteral("Arroz 5kg"), qlonglong(1200), M(21.5), M(25800),
                             qlonglong(2), QStringLiteral("Feijão"), qlonglong(-3), M(8.99), M(-26.97)});
        const TRelatorioPreparado re = ModelosRelatorio::Estoque(e).Preparar();
        Salvar(re, 0, QStringLiteral("rel_estoque"));
        const QString p = re.TextoPagina(0);
        QVERIFY(p.contains(
            u"DESCRIÇÃO\tESTOQUE ATUAL\tVALOR UNITÁRIO\tSALDO ESTOQUE\nArroz 5kg\t1200\t21,50\t25.800,00\n"
            u"Feijão\t-3\t8,99\t-26,97\nTOTAL SALDO\n25.773,03\n1"));
        // No products: the titles and a total of 0,00.
        e.Carregar(colunas, {});
        // The same table was loaded a second time, so the 0,00 also shows that the earlier rows
        // are gone.
        QVERIFY(ModelosRelatorio::Estoque(e).Preparar().TextoPagina(0).contains(u"TOTAL SALDO\n0,00\n1"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below, after the class
// it describes.
QTEST_MAIN(TstModelos)
#include "tst_modelos.moc"
