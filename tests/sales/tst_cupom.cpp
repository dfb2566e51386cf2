// The receipt lines: the layout line by line, the payment lines, and the bytes the printer gets,
// read back from ESC/POS in each code page.
#include "UCupomVenda.h"
#include "UDataHora.h"
#include "UFormatacao.h"
#include "UImpressora.h"
#include "UMemTable.h"

#include <QTest>

#include <iconv.h>

namespace {

// Loads a table of one row. The values are matched to the columns by position, so both lists must
// keep the same order and length.
void Empresa(TMemTable &t, const QString &razao) {
    t.Carregar({{QStringLiteral("RazaoSocial")},
                {QStringLiteral("Endereco")},
                {QStringLiteral("Numero")},
                {QStringLiteral("Cnpj")}},
               {razao, QStringLiteral("Rua das Laranjeiras"), QStringLiteral("245"),
                QStringLiteral("11.222.333/0001-81")});
}

// Amounts are written as the receipt shows them, comma for decimals and optional dots for
// thousands. The helper has no way to report a failed comparison, so a mistyped amount aborts the
// whole run.
TMoeda M(const char *texto) {
    TMoeda m;
    if (!Formatacao::StrToMoeda(QString::fromLatin1(texto), m)) qFatal("bad amount %s", texto);
    return m;
}

struct TItem {
    QString Codigo, Produto;
    int Quant;
    QString Un;
    const char *Unitario, *Total;
};

// An empty list leaves the table with its columns and no rows, which itemCountIsTheRowCount relies
// on.
void Itens(TMemTable &t, const QList<TItem> &itens) {
    std::vector<QVariant> c;
    // The cells go into one flat vector, row after row, in the order of the column list below.
    // Money cells hold the raw integer of TMoeda, not a decimal number.
    for (const TItem &i : itens)
        c.insert(c.end(), {i.Codigo, i.Produto, qlonglong(i.Quant), i.Un, qlonglong(M(i.Unitario).Raw()),
                           qlonglong(M(i.Total).Raw())});
    t.Carregar({{QStringLiteral("Codigo")},
                {QStringLiteral("Produto")},
                {QStringLiteral("QuantTela"), TTipoCampo::Inteiro},
                {QStringLiteral("Unidade")},
                {QStringLiteral("ValorUnitario"), TTipoCampo::Moeda},
                {QStringLiteral("Total"), TTipoCampo::Moeda}},
               std::move(c));
}

// The last argument makes leftJustified cut as well as pad, so the result has exactly n characters
// even when the text is longer.
QString P(const QString &t, int n) {
    return t.leftJustified(n, u' ', true);
}

// An amount starts right after column 40 whatever the label: "Troco:R$" has 8 characters and gets
// 32 blanks.
QString V(const char *rotulo, const char *valor) {
    return P(QString::fromUtf8(rotulo), 40) + QString::fromUtf8(valor);
}

// Amounts of a payment: total, dinheiro, debito, credito, pix, cheque, outros, troco.
struct TPago {
    // The tests fill these by position and all have the same type, so a swapped pair would still
    // compile and put the amount under the wrong means.
    const char *Total, *Dinheiro, *Debito, *Credito, *Pix, *Cheque, *Outros, *Troco;
};

// A reader of the printer's bytes: ESC @ (reset), ESC t n (code page), ESC E n (bold), ESC M n (font),
// GS V m (cut) are taken out; the text between them is decoded from the code page last selected.
// Returns the printed lines; `cortes` counts the cuts.
QStringList LerEscPos(const QByteArray &bytes, int &cortes) {
    // Numbers not listed here stay null, which is how the reader notices a code page it does not
    // know.
    const char *paginas[256] = {};
    paginas[2] = "CP850";
    paginas[3] = "CP860";
    paginas[16] = "CP1252";
    const char *pagina = nullptr;
    QStringList linhas;
    QString linha;
    QByteArray trecho;
    // Moves the pending bytes into the current line. It appends, because one line may reach the
    // reader in several pieces with bold or font commands between them.
    auto decodificar = [&] {
        if (trecho.isEmpty()) return;
        if (!pagina) qFatal("text before a code page was chosen");
        iconv_t cd = iconv_open("UTF-8", pagina);
        // Each byte of these code pages stands for one character at most, and UTF-8 needs no more
        // than four bytes for a character, so the output always fits.
        QByteArray saida(trecho.size() * 4, '\0');
        char *entrada = trecho.data(), *destino = saida.data();
        size_t resta = size_t(trecho.size()), livre = size_t(saida.size());
        // iconv advances destino as it writes, so the distance from the start of the buffer is the
        // length of the decoded text.
        if (iconv(cd, &entrada, &resta, &destino, &livre) == size_t(-1)) qFatal("undecodable text");
        iconv_close(cd);
        linha += QString::fromUtf8(saida.constData(), destino - saida.constData());
        trecho.clear();
    };
    cortes = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b' || c == '\x1d') {
            // The text collected so far must be decoded before the command is read, since ESC t
            // would otherwise change the code page under bytes sent for the previous one.
            decodificar();
            const char comando = bytes.at(i + 1);
            // This command has no parameter. Skipping one byte here and one in the loop header
            // passes over its two bytes; reading a third would swallow the first byte of what
            // follows.
            if (c == '\x1b' && comando == '@') {
                ++i;
                continue;
            }
            // char may be signed, and a parameter above 127 would then become a negative index
            // into the table.
            const auto n = static_cast<unsigned char>(bytes.at(i + 2));
            if (c == '\x1b' && comando == 't') {
                pagina = paginas[n];
                if (!pagina) qFatal("unknown code page %d", n);
            } else if (c == '\x1d' && comando == 'V') {
                ++cortes;
            } else if (!(c == '\x1b' && (comando == 'E' || comando == 'M'))) {
                qFatal("unknown command %d %c", c, comando);
            }
            // Together with the loop's own step this passes over the three bytes of a command with
            // a parameter.
            i += 2;
        } else if (c == '\n') {
            decodificar();
            // Empty lines are kept, so positions in the result count the blank lines as well.
            linhas << linha;
            linha.clear();
        } else {
            trecho += c;
        }
    }
    // Text after the last line feed still counts as a line; if there is none, no empty line is
    // added.
    decodificar();
    if (!linha.isEmpty()) linhas << linha;
    return linhas;
}

} // namespace

// Qt Test runs init before each test and each data row, so a test may replace the items without
// affecting the next one.
class TstCupom : public QObject {
    Q_OBJECT
    TMemTable Emp, Its;

    // Reloads the company on each call but takes the items as they stand in Its, so a test that
    // wants other items must load them first.
    QStringList Montar(const TPago &p, const QString &razao = QStringLiteral("Mercadinho Bom Preço")) {
        Empresa(Emp, razao);
        TValoresCupom v;
        v.CodPedido = 57;
        // Hour, minute and second have one digit each, so the expected 09:05:07 also checks the
        // leading zeros.
        v.DataHora = DataHora::Encode(2026, 12, 15, 9, 5, 7);
        v.TotalPedido = M(p.Total);
        v.Dinheiro = M(p.Dinheiro);
        v.Debito = M(p.Debito);
        v.Credito = M(p.Credito);
        v.Pix = M(p.Pix);
        v.Cheque = M(p.Cheque);
        v.Outros = M(p.Outros);
        // The change goes in as a positive amount and is printed negative: "20" becomes "-20,00".
        v.Troco = M(p.Troco);
        v.Operador = QStringLiteral("caixa");
        v.NomeCaixa = QStringLiteral("CAIXA 02");
        return CupomVenda::Linhas(Emp, Its, v);
    }

    // The lines from "Valor Total" up to "Operador:".
    static QStringList Pagamento(const QStringList &l) {
        // The fallback is spelled qsizetype(-1) because both returns of the lambda must have the
        // same type.
        const auto achar = [&l](const QString &inicio) {
            for (qsizetype i = 0; i < l.size(); ++i)
                if (l[i].startsWith(inicio)) return i;
            return qsizetype(-1);
        };
        const auto ini = achar(QStringLiteral("Valor Total"));
        const auto fim = achar(QStringLiteral("Operador:"));
        // The "Operador:" line itself is left out, so the slice holds the total, the means used,
        // the change and the amount paid.
        return l.mid(ini, fim - ini);
    }

private slots:
    void init() {
        // The rows cover a 13-digit and a 14-digit code, names too long for their column, and a
        // four-digit quantity: 9999 x 4,29 = 42.895,71, the widest total here.
        Itens(Its, {{QStringLiteral("7896006711117"), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"), 1,
                     QStringLiteral("UN"), "24,90", "24,90"},
                    {QStringLiteral("17891000100063"), QStringLiteral("LEITE UHT INTEGRAL 1L"), 2,
                     QStringLiteral("CX"), "95,42", "190,84"},
                    {QStringLiteral("7891000100066"), QStringLiteral("LEITE UHT INTEGRAL 1L"), 9999,
                     QStringLiteral("UN"), "4,29", "42.895,71"}});
    }

    // Cash 50 for a total of 30: the whole receipt, line by line.
    void cashWithChangeLineByLine() {
        const QStringList l = Montar({"30", "50", "0", "0", "0", "0", "0", "20"});
        const QString s = QStringLiteral("</linha_simples>");
        // Centred lines have half the spare width on the left, rounded down, and are padded to 48.
        // The shop name has 20 characters, so (48 - 20) / 2 = 14 blanks; the CNPJ line has 23, so
        // 25 / 2 gives 12.
        const QStringList esperado = {
            QString(), QString(), QStringLiteral("</zera>"),
            P(QString(14, u' ') + QStringLiteral("Mercadinho Bom Preço"), 48),
            P(QString(12, u' ') + QStringLiteral("Rua das Laranjeiras, 245"), 48),
            P(QString(12, u' ') + QStringLiteral("CNPJ:11.222.333/0001-81"), 48), s,
            P(QString(13, u' ') + QStringLiteral("CUPOM SEM VALOR FISCAL"), 48), s,
            P(QString(16, u' ') + QStringLiteral("Controle Nº: 57"), 48), s,
            P(QString(8, u' ') + QStringLiteral(" Data/Hora: 15/12/2026 09:05:07"), 48), s,
            QStringLiteral(" <n>CODIGO    DESCRICAO     QTD UN  VL.UN   VL ITEM</n>"), s,
            // a name cut to fit keeps a blank before the quantity; quantity x unit = total
            QStringLiteral("<c>7896006711117  ARROZ BRANCO TIPO 1 1    UN       24,90     24,90</c>"),
            QStringLiteral("<c>17891000100063 LEITE UHT INTEGRAL  2    CX       95,42    190,84</c>"),
            QStringLiteral("<c>7891000100066  LEITE UHT INTEGRAL  9999 UN        4,29 42.895,71</c>"), s,
            V("Total Itens", "3"), V("Valor Total:R$", "30,00"), V("Dinheiro:R$", "50,00"),
            V("Troco:R$", "-20,00"), V("TotalPago:R$", "30,00"), QStringLiteral("Operador:caixa"),
            QStringLiteral("Caixa: CAIXA 02"), s,
            P(QString(13, u' ') + QStringLiteral("Obrigado volte sempre"), 48), s, QString(), QString(),
            QString(), QString(), QString()};
        // QCOMPARE leaves the test when it fails, so the loop below never indexes past the end of
        // the shorter list.
        QCOMPARE(l.size(), esperado.size());
        for (int i = 0; i < l.size(); ++i)
            QCOMPARE(l[i], esperado[i]);
    }

    // Every means used is printed with its amount, then the change and what was paid.
    void payments_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("linhas");
        // Means with a zero amount get no line, and neither does zero change. The number in each
        // row is an index into pagos in payments(), so the two lists must stay in step.
        QTest::newRow("debit alone") << 0
                                     << QStringList{V("Valor Total:R$", "30,00"), V("Debito:R$", "30,00"),
                                                    V("TotalPago:R$", "30,00")};
        // 40,00 + 100,00 + 50,00 - 8,24 = 181,76: the amount paid is the sum of the means less the
        // change.
        QTest::newRow("cash + debit + Pix with change")
            << 1 << QStringList{V("Valor Total:R$", "181,76"), V("Dinheiro:R$", "40,00"),
                                V("Debito:R$", "100,00"),      V("Pix:R$", "50,00"),
                                V("Troco:R$", "-8,24"),        V("TotalPago:R$", "181,76")};
        QTest::newRow("cheque + other")
            << 2
            << QStringList{V("Valor Total:R$", "1.234,56"), V("Cheque:R$", "1.000,00"),
                           V("Outros:R$", "234,56"), V("TotalPago:R$", "1.234,56")};
        QTest::newRow("credit + Pix + cheque")
            << 3
            << QStringList{V("Valor Total:R$", "95,42"), V("Credito:R$", "50,00"), V("Pix:R$", "40,00"),
                           V("Cheque:R$", "5,42"), V("TotalPago:R$", "95,42")};
    }
    void payments() {
        QFETCH(int, caso);
        QFETCH(QStringList, linhas);
        const TPago pagos[] = {{"30", "0", "30", "0", "0", "0", "0", "0"},
                               {"181,76", "40", "100", "0", "50", "0", "0", "8,24"},
                               {"1.234,56", "0", "0", "0", "0", "1000", "234,56", "0"},
                               {"95,42", "0", "0", "50", "40", "5,42", "0", "0"}};
        QCOMPARE(Pagamento(Montar(pagos[caso])), linhas);
    }

    // The bytes as the printer gets them, read back in each code page: accents survive, every item
    // line fits the condensed font, and the payments printed add up to the total.
    void bytesReadBack_data() {
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QStringList>("pagamento");
        // The two payment cases are repeated for each code page, giving six rows. Their numbers
        // index the array in bytesReadBack(), not the one in payments().
        for (const char *p : {"pc850", "pc860", "wpc1252"}) {
            QTest::addRow("%s cash + debit + Pix", p)
                << QString::fromLatin1(p) << 0
                << QStringList{V("Valor Total:R$", "181,76"), V("Dinheiro:R$", "40,00"),
                               V("Debito:R$", "100,00"),      V("Pix:R$", "50,00"),
                               V("Troco:R$", "-8,24"),        V("TotalPago:R$", "181,76")};
            QTest::addRow("%s cheque + other", p)
                << QString::fromLatin1(p) << 1
                << QStringList{V("Valor Total:R$", "1.234,56"), V("Cheque:R$", "1.000,00"),
                               V("Outros:R$", "234,56"), V("TotalPago:R$", "1.234,56")};
        }
    }
    void bytesReadBack() {
        QFETCH(QString, pagina);
        QFETCH(int, caso);
        QFETCH(QStringList, pagamento);
        const TPago pagos[] = {{"181,76", "40", "100", "0", "50", "0", "0", "8,24"},
                               {"1.234,56", "0", "0", "0", "0", "1.000", "234,56", "0"}};
        TConversorEscPos conversor(pagina);
        // The initialisation has to come first: LerEscPos aborts on text that no code page
        // selection precedes.
        QByteArray bytes = conversor.Inicializar();
        for (const QString &linha : Montar(pagos[caso], QStringLiteral("Açougue São João")))
            bytes += conversor.Linha(linha);
        bytes += conversor.Corte();
        int cortes = 0;
        QStringList lidas = LerEscPos(bytes, cortes);
        QCOMPARE(cortes, 1);
        // printed lines keep no trailing blanks
        for (QString &l : lidas)
            while (l.endsWith(u' '))
                l.chop(1);
        // In the list from Montar the name is at index 3, after two empty lines and "</zera>".
        // Here it is expected at 2, since that tag prints no line of its own.
        QCOMPARE(lidas.at(2).trimmed(), QStringLiteral("Açougue São João"));
        // 16 blanks of centring plus the 15 characters of the text make 31.
        QVERIFY(lidas.contains(QStringLiteral("Controle Nº: 57").rightJustified(31)));
        const QStringList itens = {
            QStringLiteral("7896006711117  ARROZ BRANCO TIPO 1 1    UN       24,90     24,90"),
            QStringLiteral("17891000100063 LEITE UHT INTEGRAL  2    CX       95,42    190,84"),
            QStringLiteral("7891000100066  LEITE UHT INTEGRAL  9999 UN        4,29 42.895,71")};
        const auto primeiro = lidas.indexOf(itens[0]);
        // indexOf gives -1 when the line is missing; the message then shows all the lines read.
        QVERIFY2(primeiro > 0, qPrintable(lidas.join(u'\n')));
        QCOMPARE(lidas.mid(primeiro, 3), itens);
        const auto total = lidas.indexOf(pagamento[0]);
        QVERIFY2(total > 0, qPrintable(lidas.join(u'\n')));
        QCOMPARE(lidas.mid(total, pagamento.size()), pagamento);
        // The operator must follow at once, so an extra payment line after the expected ones would
        // be caught.
        QCOMPARE(lidas.at(total + pagamento.size()), QStringLiteral("Operador:caixa"));
    }

    void longTextsAreCut() {
        const QString razao =
            QStringLiteral("Supermercado Irmãos Albuquerque de Souza Comércio Atacadista Ltda");
        // Guards the premise of the test: a name of 48 characters or fewer would pass without
        // being cut.
        QVERIFY(razao.size() > 60);
        const QStringList l = Montar({"30", "0", "30", "0", "0", "0", "0", "0"}, razao);
        QCOMPARE(l[3], razao.left(48));
    }

    void itemCountIsTheRowCount() {
        // Replaces the three items loaded by init. The sale total stays at 30, which shows that
        // the count comes from the rows alone.
        Itens(Its, {});
        QVERIFY(Montar({"30", "0", "30", "0", "0", "0", "0", "0"}).contains(V("Total Itens", "0")));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TstCupom)
#include "tst_cupom.moc"
