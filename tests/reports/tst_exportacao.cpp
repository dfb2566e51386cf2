// Exports of a prepared report, read back with real readers: pdftotext, the XLSX's XML and Python's
// openpyxl, Perl's Spreadsheet::ParseExcel for the XLS, and the bytes of the CSV and Python's csv.
#include "AmostraRelatorio.h"
#include "UExportacao.h"
#include "UFormatacao.h"
#include "UXls.h"

#include <clocale>
#include <cmath>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QMultiMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using Exportacao::TFormato;

namespace {
// Runs a program to its end and returns its standard output as text. A timeout, a program that
// can't start or a non-zero exit code gives a text beginning with FALHOU followed by the error
// output, so callers test that prefix. In that case bruto is left untouched.
QString Rodar(const QString &programa, const QStringList &args, QByteArray *bruto = nullptr) {
    QProcess p;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    // Python would otherwise choose its output encoding from the environment, while the output is
    // decoded below as UTF-8.
    amb.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(amb);
    p.start(programa, args);
    // Two minutes instead of Qt's default of 30 seconds, since one test has Perl read back 66,000
    // rows.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("FALHOU: ") + QString::fromUtf8(p.readAllStandardError());
    const QByteArray saida = p.readAllStandardOutput();
    if (bruto) *bruto = saida;
    return QString::fromUtf8(saida);
}

// "linha\tcoluna\ttipo\tvalor" per cell of every sheet, read by Spreadsheet::ParseExcel.
QString LerXls(const QString &arquivo) {
    // Rows and columns count from zero. Text cells print their value and the others the
    // unformatted number, so 13.37 arrives with a point and without its display format. Cells that
    // don't exist are skipped, and each sheet begins with a SHEET line.
    const QString script =
        QStringLiteral("use Spreadsheet::ParseExcel; my $p = Spreadsheet::ParseExcel->new; my $w = "
                       "$p->parse($ARGV[0]) or die $p->error;"
                       "binmode STDOUT, ':utf8';"
                       "for my $s ($w->worksheets) { my ($r0,$r1)=$s->row_range; my ($c0,$c1)=$s->col_range;"
                       " print 'SHEET ', $s->get_name, qq(\\n);"
                       " for my $r ($r0..$r1) { for my $c ($c0..$c1) { my $x=$s->get_cell($r,$c) or next;"
                       "  print join(qq(\\t), $r, $c, $x->type, $x->type eq 'Text' ? $x->value : "
                       "$x->unformatted), qq(\\n); } } }");
    return Rodar(QStringLiteral("perl"), {QStringLiteral("-e"), script, arquivo});
}

// Ref is the cell's address, such as A1. Tipo is the t attribute as written in the XML, empty when
// the cell has none, as for plain numbers.
struct TCelulaXlsx {
    QString Ref, Tipo, Valor;
};
// The cells of the first sheet of an XLSX (inline strings or numbers).
QList<TCelulaXlsx> LerXlsx(const QString &arquivo) {
    // Raw bytes, so the XML reader does the decoding itself. If unzip fails this stays empty and
    // the function returns no cells, which the caller must check.
    QByteArray xml;
    Rodar(QStringLiteral("unzip"),
          {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")}, &xml);
    QList<TCelulaXlsx> celulas;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        // A c element opens a cell, and the v or t found after it fills the value of the last cell
        // opened. The check for an empty list keeps last() from being called before any cell
        // exists.
        if (r.isStartElement() && r.name() == u"c")
            celulas.append({r.attributes().value(QStringLiteral("r")).toString(),
                            r.attributes().value(QStringLiteral("t")).toString(),
                            {}});
        else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t") && !celulas.isEmpty())
            celulas.last().Valor = r.readElementText();
    }
    return celulas;
}
// The cells of a file as "linha\tcoluna\tN\tnúmero" or "linha\tcoluna\tT\ttexto", sorted; the PDF as
// its text. Each spreadsheet goes through a reader that refuses a malformed file: openpyxl (XLSX, also
// its column widths), Spreadsheet::ParseExcel (XLS), Python's csv module in Windows-1252 (CSV).
QStringList Ler(TFormato formato, const QString &arquivo) {
    // Rows and columns are reduced by one for XLSX to match the zero-based positions of the other
    // readers. Booleans are excluded by name because Python counts them as integers. Converting
    // each column width to float raises on a malformed one, and the failed exit then becomes
    // FALHOU. Empty CSV fields are skipped, since they only pad the grid, and all CSV values are
    // reported as text.
    static const QString python = QStringLiteral(R"(
import sys
arquivo, formato = sys.argv[1], sys.argv[2]
if formato == 'xlsx':
    import openpyxl
    livro = openpyxl.load_workbook(arquivo)
    for folha in livro.worksheets:
        for d in folha.column_dimensions.values():
            float(d.width)
        for linha in folha.iter_rows():
            for c in linha:
                if c.value is None:
                    continue
                numero = isinstance(c.value, (int, float)) and not isinstance(c.value, bool)
                print('%d\t%d\t%s\t%s' % (c.row - 1, c.column - 1, 'N' if numero else 'T', c.value))
else:
    import csv
    with open(arquivo, encoding='cp1252', newline='') as f:
        for r, campos in enumerate(csv.reader(f, delimiter=';')):
            for c, v in enumerate(campos):
                if v != '':
                    print('%d\t%d\tT\t%s' % (r, c, v))
)");
    QString saida;
    switch (formato) {
    case TFormato::Pdf:
        saida = Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        // The lines keep their page order, unlike the cells below, so a comparison of two PDFs
        // covers the order of the text too.
        return saida.startsWith(u"FALHOU") ? QStringList{saida} : saida.split(u'\n');
    case TFormato::Xls:
        saida = LerXls(arquivo);
        break;
    case TFormato::Xlsx:
    case TFormato::Csv:
        // The extension doubles as the script's second argument, which selects its XLSX branch or
        // its CSV one.
        saida = Rodar(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), python, arquivo, Exportacao::Extensao(formato)});
        break;
    }
    if (saida.startsWith(u"FALHOU")) return {saida};
    QStringList celulas;
    for (const QString &l : saida.split(u'\n', Qt::SkipEmptyParts)) {
        // Sheet names are dropped, so cells of two sheets would share positions; this suits
        // reports that fit on one sheet.
        if (l.startsWith(u"SHEET ")) continue;
        QStringList c = l.split(u'\t');
        // A value with a tab inside, or a line break, splits into the wrong number of fields and
        // is reported as a failure instead of being misread.
        if (c.size() != 4) return {QStringLiteral("FALHOU: ") + l};
        if (c[2] == u"Text") c[2] = QStringLiteral("T");
        // Both assignments belong to the if. Any type other than text counts as a number,
        // rewritten with 15 significant digits so that 13.370000000000001 and 13.37 from two
        // readers compare equal.
        if (c[2] != u"T") c[2] = QStringLiteral("N"), c[3] = QString::number(c[3].toDouble(), 'g', 15);
        celulas << c.join(u'\t');
    }
    // A plain text sort, which puts row 10 before row 2. It only has to be the same for two lists
    // being compared.
    celulas.sort();
    return celulas;
}

// The process's C locale for a while (as QApplication sets it from the environment).
class TLocalC {
public:
    // Calling setlocale with a null name only asks for the current locale. The answer is copied
    // into a QByteArray at once, because the next setlocale call may overwrite the C library's
    // buffer.
    explicit TLocalC(const char *nome) : FAnterior(std::setlocale(LC_ALL, nullptr)) {
        FOk = std::setlocale(LC_ALL, nome) != nullptr;
    }
    ~TLocalC() { std::setlocale(LC_ALL, FAnterior.constData()); }
    // False when the system lacks the locale; setlocale then changes nothing, so callers must
    // check this before relying on it.
    bool Ok() const { return FOk; }

private:
    QByteArray FAnterior;
    bool FOk = false;
};

// Sets the process's file creation mask for the length of a scope. umask returns the mask it
// replaces, which the destructor puts back even when a failed check leaves the test early.
class TUmask {
public:
    explicit TUmask(mode_t m) : FAnterior(umask(m)) {}
    ~TUmask() { umask(FAnterior); }

private:
    mode_t FAnterior;
};

// Cells of a spreadsheet read back: position -> (type, value).
QMap<QPair<int, int>, QPair<QString, QString>> PorPosicao(const QStringList &celulas) {
    // Expects lines of four fields as Ler gives them, so check for FALHOU first: such a line has
    // no second field to index. The map orders cells by row and then column, and a repeated
    // position keeps the last cell.
    QMap<QPair<int, int>, QPair<QString, QString>> m;
    for (const QString &l : celulas) {
        const QStringList c = l.split(u'\t');
        m.insert({c[0].toInt(), c[1].toInt()}, {c[2], c[3]});
    }
    return m;
}
} // namespace

// The tests export a prepared report into a temporary folder and read the file back with outside
// programs. Relatorio is the large sample, ready after initTestCase; Relatorios holds the five
// small ones, ready from construction.
class TstExportacao : public QObject {
    Q_OBJECT
    TMemTable Tabela;
    TRelatorioPreparado Relatorio;
    // Shared by all the tests and removed with the object, so each test picks file names that
    // don't clash with another's.
    QTemporaryDir Dir;
    Amostra::TCincoRelatorios Cinco;
    // Must stay declared after Cinco, since members are initialised in declaration order and this
    // one is computed from it.
    std::vector<std::pair<QString, TRelatorioPreparado>> Relatorios = Cinco.Preparados();

    // Returns the path written, or an empty string on failure. The name is fixed per format, so a
    // second PDF export replaces rel.pdf.
    QString Exportar(TFormato f) {
        const QString arq = Dir.filePath(QStringLiteral("rel.") + Exportacao::Extensao(f));
        QString erro;
        if (!Exportacao::Exportar(Relatorio, f, arq, &erro)) return QString();
        return arq;
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("VAREKO_MANTER_ARQUIVOS")) { // to look at the files
            Dir.setAutoRemove(false);
            qInfo("%s", qPrintable(Dir.path()));
        }
        // 210 item rows of 5 mm plus 30 groups with 20 mm of header and footer make 1650 mm, far
        // more than one A4 page, so the page checks have several pages to work on.
        Amostra::Vendas(Tabela, 30, 7);
        Relatorio = Amostra::Modelo(Tabela).Preparar();
        QVERIFY(Relatorio.PageCount() >= 2);
    }

    void pdfHasEveryPageAndItsTexts() {
        const QString arq = Exportar(TFormato::Pdf);
        QVERIFY(!arq.isEmpty());
        QFile f(arq);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(8).startsWith("%PDF-1.6"));
        const QString info = Rodar(QStringLiteral("pdfinfo"), {arq});
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(Relatorio.PageCount()))),
            qPrintable(info));
        // A4 is 595.28 × 841.89 points; the pattern accepts a height starting with 841 or 842,
        // however it is rounded.
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595[.\\d]* x 84[12][.\\d]* pts"))),
            qPrintable(info));
        // The layout option keeps a printed row on one text line, which lets the patterns below
        // match a product, its quantity and its total separated by blanks.
        const QString texto =
            Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arq, QStringLiteral("-")});
        QVERIFY2(texto.contains(u"RELATÓRIO DE TESTE"), qPrintable(texto.left(400)));
        QVERIFY(texto.contains(u"Período: 01/12/2026 à 15/12/2026"));
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Produto 3 ação\\s+3\\s+13,37"))));
        // The summary memo is the only one at page x 130, so the first item found there is the
        // grand total. It is escaped because its thousands point would otherwise match any
        // character.
        QVERIFY(texto.contains(
            QRegularExpression(QStringLiteral("Total das Vendas\\s+") +
                               QRegularExpression::escape(Amostra::NaColuna(Relatorio, 130)[0]->Texto))));
    }

    // Each text of the PDF where the page paints it: left, right or centred in its box (pdftotext's
    // word boxes, in points), on the first page's single-word texts.
    void pdfPlacesTextsWhereThePagePaintsThem() {
        const QString arq = Exportar(TFormato::Pdf);
        QVERIFY(!arq.isEmpty());
        const QString html = Rodar(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("1"), arq, QStringLiteral("-")});
        QVERIFY2(!html.startsWith(u"FALHOU"), qPrintable(html));
        const QRegularExpression palavra(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        // A multimap, so that a word printed several times on the page can be recognised by its
        // count.
        QMultiMap<QString, QRectF> palavras;
        for (const auto &m : palavra.globalMatch(html)) {
            const QRectF r(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            // An ampersand comes escaped in the HTML and is turned back, to match the item's own
            // text.
            palavras.insert(m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")), r);
        }
        // Items are measured in millimetres and the word boxes in points: the right edge of the
        // totals, at 200 mm, is 200 × 72 / 25.4 = 566.9 points.
        const double pt = 72 / 25.4;
        int vistos = 0;
        for (const TItem &i : Relatorio.Paginas[0].Itens) {
            // With a repeated word there is no telling which box belongs to the item, so only
            // words seen once are compared. A quantity such as 3 drops out, for it also stands in
            // "Produto 3 ação".
            if (i.Tipo != TTipoItem::Texto || i.Texto.isEmpty() || i.Texto.contains(u' ') ||
                palavras.count(i.Texto) != 1)
                continue;
            const QRectF w = palavras.value(i.Texto);
            const quint16 a = Relatorio.Estilos[i.Estilo].Alinhamento;
            // The same order of cases as for the position found below. Right alignment is tested
            // first, then the horizontal centre bit, which Qt::AlignCenter includes; anything else
            // counts as left.
            const double esperado = a & Qt::AlignRight     ? (i.X + i.L) * pt
                                    : a & Qt::AlignHCenter ? (i.X + i.L / 2) * pt
                                                           : i.X * pt;
            const double achado = a & Qt::AlignRight     ? w.right()
                                  : a & Qt::AlignHCenter ? w.center().x()
                                                         : w.left();
            QVERIFY2(std::abs(achado - esperado) < 1, qPrintable(i.Texto));
            // The word has to lie inside its item's box from top to bottom, with a point of slack
            // at either edge.
            QVERIFY2(w.top() > i.Y * pt - 1 && w.bottom() < (i.Y + i.A) * pt + 1, qPrintable(i.Texto));
            ++vistos;
        }
        // Guards against a pass by skipping: if no word matched, the loop would check nothing.
        QVERIFY(vistos >= 10);
    }

    // Texts of Windows-1252 beyond Latin-1 come out as themselves; a text the code page lacks, and a
    // font with no base twin, still come out whole (through Qt's engine).
    void pdfKeepsEveryCharacter_data() {
        QTest::addColumn<QString>("familia");
        QTest::addColumn<QString>("texto");
        // The euro sign, the dash and the curly quotes have codes from 0x80 to 0x9F in
        // Windows-1252, where Latin-1 has control characters.
        QTest::newRow("cp1252") << QStringLiteral("Arial") << QStringLiteral("Preço — “10 €” ação");
        QTest::newRow("fora do cp1252") << QStringLiteral("Arial") << QStringLiteral("Ωmega ≥ 2 ação");
        QTest::newRow("outra fonte") << QStringLiteral("DejaVu Sans") << QStringLiteral("Preço ação");
    }
    void pdfKeepsEveryCharacter() {
        QFETCH(QString, familia);
        QFETCH(QString, texto);
        // Built by hand, without table or template, so that family and text are the only things
        // that vary between the cases.
        TRelatorioPreparado r;
        TEstilo e;
        e.Familia = familia;
        // Two pages with the same style and text, told apart by the number at the end, so a text
        // lost on the second page alone is noticed.
        for (int n = 0; n < 2; ++n) {
            r.Paginas.emplace_back();
            TItem i;
            i.Estilo = r.IndiceEstilo(e);
            i.X = 10;
            i.Y = 10;
            i.L = 150;
            i.A = 6;
            i.Texto = texto + QStringLiteral(" %1").arg(n + 1);
            r.Paginas.back().Itens.push_back(i);
        }
        const QString arq = Dir.filePath(QStringLiteral("caracteres.pdf"));
        QString erro;
        QVERIFY2(Exportacao::Exportar(r, TFormato::Pdf, arq, &erro), qPrintable(erro));
        const QString lido = Rodar(QStringLiteral("pdftotext"), {arq, QStringLiteral("-")});
        QVERIFY2(lido.contains(texto + QStringLiteral(" 1")) && lido.contains(texto + QStringLiteral(" 2")),
                 qPrintable(lido));
        QVERIFY(Rodar(QStringLiteral("pdfinfo"), {arq})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    }

    void xlsxHasNumbersAsNumbers() {
        const QString arq = Exportar(TFormato::Xlsx);
        QVERIFY(!arq.isEmpty());
        const auto celulas = LerXlsx(arq);
        QVERIFY(!celulas.isEmpty());
        // Compares the value as stored in the XML, where numbers have a decimal point. When
        // nothing matches it returns a cell with an empty Ref.
        const auto acha = [&](const QString &valor) {
            for (const auto &c : celulas)
                if (c.Valor == valor) return c;
            return TCelulaXlsx{};
        };
        QCOMPARE(acha(QStringLiteral("Produto 3 ação")).Tipo, QStringLiteral("inlineStr"));
        QCOMPARE(acha(QStringLiteral("13.37")).Tipo, QString()); // a number cell
        QVERIFY(!acha(QStringLiteral("93.66")).Ref.isEmpty());   // the first group's sum
        QCOMPARE(acha(QStringLiteral("RELATÓRIO DE TESTE")).Ref, QStringLiteral("A1"));
        QVERIFY(acha(QStringLiteral("13,37")).Ref.isEmpty()); // never as text
        // No temporary file may remain beside the exported one. Hidden files are listed as well,
        // since a name starting with a point is hidden on Unix.
        QVERIFY(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter(u".vareko-").isEmpty());
    }

    void xlsReadsBackWithParseExcel() {
        const QString arq = Exportar(TFormato::Xls);
        QVERIFY(!arq.isEmpty());
        const QString cel = LerXls(arq);
        // The sheet takes its name from the report's Nome, accent included.
        QVERIFY2(cel.startsWith(u"SHEET Relatório de Teste\n"), qPrintable(cel.left(300)));
        // The title has to be in row 0, while its column is left open.
        QVERIFY(
            cel.contains(QRegularExpression(QStringLiteral("\\n0\\t\\d+\\tText\\tRELATÓRIO DE TESTE\\n"))));
        QVERIFY(cel.contains(QRegularExpression(QStringLiteral("\\tText\\tProduto 3 ação\\n"))));
        QVERIFY(cel.contains(QRegularExpression(QStringLiteral("\\tNumeric\\t13.37\\n"))));
        QVERIFY(cel.contains(QRegularExpression(QStringLiteral("\\tNumeric\\t93.66\\n"))));
    }

    void xlsLongSheetsGoOnInFurtherSheets() {
        // 66,000 rows of long texts: more than a sheet holds, a shared string table spread over many CONTINUE
        // records, and a file needing FAT sectors beyond the header's 109.
        TPlanilhaXls xls(QStringLiteral("Longa"));
        const TPlanilhaXls::TFormato fmt{false, 2, TPlanilhaXls::Direita};
        const QString enchimento(60, u'ç');
        // The row number makes every text different, so the shared string table can't fold them
        // into a few entries.
        for (int r = 0; r < 66000; ++r)
            xls.Texto(r, 0, QStringLiteral("linha %1 ").arg(r) + enchimento, {});
        // Row 65535 is the last that fits on the first sheet. The numbers are added after all the
        // texts, so cells reach the writer out of row order.
        xls.Numero(65535, 1, 65535.7, fmt);
        xls.Numero(65999, 1, 65999.7, fmt);
        const QString arq = Dir.filePath(QStringLiteral("longa.xls"));
        QFile f(arq);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(xls.Gravar(f));
        f.close();
        // Each of the header's 109 FAT sectors holds 128 entries for sectors of 512 bytes, which
        // covers 7,143,424 bytes. A smaller file would leave the longer chain untested.
        QVERIFY(f.size() > 109 * 128 * 512);
        const QString cel = LerXls(arq);
        QVERIFY2(cel.contains(u"SHEET Longa\n") && cel.contains(u"SHEET Longa (2)\n"),
                 qPrintable(cel.left(200)));
        QVERIFY(cel.contains(QStringLiteral("\n65535\t0\tText\tlinha 65535 ") + enchimento +
                             QStringLiteral("\n65535\t1\tNumeric\t65535.7\n")));
        // Row 65999 goes on in the second sheet as 65999 - 65536 = 463. Matching the end of the
        // output also shows that no cell or sheet follows it.
        QVERIFY(cel.endsWith(QStringLiteral("\n463\t0\tText\tlinha 65999 ") + enchimento +
                             QStringLiteral("\n463\t1\tNumeric\t65999.7\n")));
    }

    void csvInWindows1252WithSemicolons() {
        const QString arq = Exportar(TFormato::Csv);
        QVERIFY(!arq.isEmpty());
        QFile f(arq);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        QVERIFY(b.contains("RELAT\xd3RIO DE TESTE"));
        // Columns come from the whole report: between the product at x 0 and the quantity at x
        // 100, other bands have memos at x 60 and 90, hence two empty fields.
        QVERIFY(b.contains("Produto 3 a\xe7\xe3o;;;3;"));
        QVERIFY(b.contains(";13,37\r\n"));
        // Every line has the same count of fields.
        const auto linhas = b.split('\n');
        // The piece after the final line break is empty and skipped. Counting semicolons works
        // because no text of this sample contains one.
        for (const QByteArray &l : linhas)
            if (!l.isEmpty()) QCOMPARE(l.count(';'), linhas.first().count(';'));
        // The euro sign becomes byte 0x80, and the omega, absent from the code page, a question
        // mark. The semicolon passes unquoted, as this function only converts characters. The
        // expected literal is split before the A because C++ would read it as one more hexadecimal
        // digit.
        QCOMPARE(Exportacao::ParaWindows1252(QStringLiteral("€ “Ação” Ω; ok")),
                 QByteArray("\x80 \x93"
                            "A\xe7\xe3o\x94 ?; ok"));
    }

    // Every report in every format, exported under the Brazilian and the C locale: the same cells (the
    // same text for the PDF), files a reader accepts, and the permissions of any other file of the user.
    void everyReportInEveryFormatAlikeInAnyLocale_data() {
        QTest::addColumn<int>("relatorio");
        QTest::addColumn<int>("formato");
        // Five reports in four formats give twenty cases, named like vendas/pdf. The count must
        // follow the list that Preparados returns.
        for (int r = 0; r < 5; ++r)
            for (auto f : {TFormato::Pdf, TFormato::Xls, TFormato::Xlsx, TFormato::Csv})
                QTest::newRow(qPrintable(Relatorios[std::size_t(r)].first + u'/' + Exportacao::Extensao(f)))
                    << r << int(f);
    }
    void everyReportInEveryFormatAlikeInAnyLocale() {
        QFETCH(int, relatorio);
        QFETCH(int, formato);
        const auto f = static_cast<TFormato>(formato);
        const auto &[nome, preparado] = Relatorios[std::size_t(relatorio)];
        // New files get mode 0640 under this mask. The plain file created next serves as the
        // reference, so an export left with the owner-only 0600 usual for temporary files would
        // differ.
        const TUmask mascara(027);
        QFile outro(Dir.filePath(nome + QStringLiteral("-outro")));
        QVERIFY(outro.open(QIODevice::WriteOnly));
        outro.close();
        QStringList lidos[2];
        const char *const locais[] = {"pt_BR.UTF-8", "C"};
        for (int k = 0; k < 2; ++k) {
            // The index k in the name gives each locale its own file.
            const QString arq =
                Dir.filePath(QStringLiteral("%1-%2.%3").arg(nome).arg(k).arg(Exportacao::Extensao(f)));
            {
                // The block limits the locale to the export itself; it is restored before the file
                // is read back.
                const TLocalC local(locais[k]);
                QVERIFY2(local.Ok(), locais[k]);
                // Makes sure the first round really runs with a decimal comma, which C formatting
                // functions would write into the file's numbers.
                if (k == 0) QCOMPARE(*std::localeconv()->decimal_point, ',');
                QString erro;
                QVERIFY2(Exportacao::Exportar(preparado, f, arq, &erro), qPrintable(erro));
            }
            QCOMPARE(QFileInfo(arq).permissions(), outro.permissions());
            lidos[k] = Ler(f, arq);
            // value(0) gives an empty string for an empty list, where first() would not be
            // allowed.
            QVERIFY2(!lidos[k].isEmpty() && !lidos[k].first().startsWith(u"FALHOU"),
                     qPrintable(lidos[k].value(0)));
        }
        QCOMPARE(lidos[0], lidos[1]);
    }

    // The spreadsheets of each report hold the preview's texts in the same cells, numbers as numbers,
    // and every column title above its values.
    void spreadsheetsHoldThePreviewWithTitlesAboveValues_data() {
        QTest::addColumn<int>("relatorio");
        QTest::addColumn<QStringList>("titulosEValores"); // title, a value under it, title, ...
        // The values follow from the sample rows: 3.085,90 is one item, 3.111,77 an order and
        // 6.223,54 both orders.
        QTest::newRow("vendas") << 0 << QStringList{QStringLiteral("Valor"),
                                                    QStringLiteral("1.234,56"),
                                                    QStringLiteral("Quantidade"),
                                                    QStringLiteral("2,5"),
                                                    QStringLiteral("Subtotal"),
                                                    QStringLiteral("3.085,90"),
                                                    QStringLiteral("Total"),
                                                    QStringLiteral("3.111,77"),
                                                    QStringLiteral("Total das Vendas"),
                                                    QStringLiteral("6.223,54")};
        // No title pairs for this report; the comparison of cells and texts still runs.
        QTest::newRow("fechamento") << 1 << QStringList{};
        // Classe appears twice to check the column at the first row and again at the last.
        QTest::newRow("abc") << 2
                             << QStringList{QStringLiteral("Código Barras"), QStringLiteral("7891000100028"),
                                            QStringLiteral("Descrição"),     QStringLiteral("ARROZ 5KG"),
                                            QStringLiteral("Vendas"),        QStringLiteral("62,5"),
                                            QStringLiteral("Classe"),        QStringLiteral("A"),
                                            QStringLiteral("Classe"),        QStringLiteral("C")};
        QTest::newRow("cancelados")
            << 3
            << QStringList{QStringLiteral("N:º Controle"), QStringLiteral("3002"),
                           QStringLiteral("Data"),         QStringLiteral("03/12/2026 14:05:00"),
                           QStringLiteral("Operador"),     QStringLiteral("João"),
                           QStringLiteral("Caixa"),        QStringLiteral("CAIXA 01"),
                           QStringLiteral("Motivo"),       QStringLiteral("Cliente desistiu; \"sem troco\"")};
        // 25.954,12 is looked for under two titles, so the total must share the column of the
        // balances as well as that of its own label.
        QTest::newRow("estoque") << 4
                                 << QStringList{
                                        QStringLiteral("DESCRIÇÃO"),      QStringLiteral("Óleo"),
                                        QStringLiteral("ESTOQUE ATUAL"),  QStringLiteral("-3"),
                                        QStringLiteral("VALOR UNITÁRIO"), QStringLiteral("25,87"),
                                        QStringLiteral("SALDO ESTOQUE"),  QStringLiteral("-26,97"),
                                        QStringLiteral("SALDO ESTOQUE"),  QStringLiteral("25.954,12"),
                                        QStringLiteral("TOTAL SALDO"),    QStringLiteral("25.954,12")};
    }
    void spreadsheetsHoldThePreviewWithTitlesAboveValues() {
        QFETCH(int, relatorio);
        QFETCH(QStringList, titulosEValores);
        const auto &[nome, preparado] = Relatorios[std::size_t(relatorio)];
        QMap<QPair<int, int>, QPair<QString, QString>> celulas[3];
        // This order fixes the indexes used below: 0 is the CSV, 1 the XLS and 2 the XLSX.
        const TFormato formatos[] = {TFormato::Csv, TFormato::Xls, TFormato::Xlsx};
        for (int k = 0; k < 3; ++k) {
            const QString arq =
                Dir.filePath(nome + QStringLiteral("-grade.") + Exportacao::Extensao(formatos[k]));
            QString erro;
            QVERIFY2(Exportacao::Exportar(preparado, formatos[k], arq, &erro), qPrintable(erro));
            const QStringList lidas = Ler(formatos[k], arq);
            QVERIFY2(!lidas.isEmpty() && !lidas.first().startsWith(u"FALHOU"), qPrintable(lidas.value(0)));
            celulas[k] = PorPosicao(lidas);
        }
        const auto &csv = celulas[0];
        QCOMPARE(celulas[1], celulas[2]); // XLS and XLSX alike, numbers included
        // Only positions are compared here, since the CSV holds texts where the others hold
        // numbers.
        QCOMPARE(celulas[2].keys(), csv.keys());
        // The CSV holds the texts of the preview, the XLSX the numbers they show.
        QStringList previa, textosCsv;
        // Both lists are sorted and keep their duplicates, so a text that was lost, written twice
        // or joined to its neighbour makes them differ.
        for (const TPagina &p : preparado.Paginas)
            for (const TItem &i : p.Itens)
                if (i.Tipo == TTipoItem::Texto && !i.Texto.isEmpty()) previa << i.Texto;
        for (const auto &[tipo, texto] : csv)
            textosCsv << texto;
        previa.sort();
        textosCsv.sort();
        QCOMPARE(textosCsv, previa);
        for (auto c = csv.begin(); c != csv.end(); ++c) {
            const auto &[tipo, valor] = celulas[2][c.key()];
            double numero = 0;
            // A text with a comma that parses as a number, such as 3.085,90, must be a number
            // cell. One without a comma, such as a bar code or a whole quantity, may be either,
            // and is compared according to the type found.
            const bool pareceNumero = c->second.contains(u',') && Formatacao::StrToFloat(c->second, numero);
            if (pareceNumero) QVERIFY2(tipo == u"N", qPrintable(c->second));
            // qFuzzyCompare works relative to the size of its arguments and would reject a tiny
            // difference from zero. Adding 1 to both sides avoids that for amounts like 0,00.
            if (tipo == u"N")
                QVERIFY2(Formatacao::StrToFloat(c->second, numero) &&
                             qFuzzyCompare(numero + 1, valor.toDouble() + 1),
                         qPrintable(c->second + QStringLiteral(" / ") + valor));
            else
                QCOMPARE(valor, c->second);
        }
        // Titles stand above their values.
        const auto onde = [&](const QString &texto, int depoisDaLinha) {
            // The map runs by row and then column, so this finds the topmost match below the given
            // row and, within that row, the leftmost.
            for (auto c = csv.begin(); c != csv.end(); ++c)
                if (c->second == texto && c.key().first > depoisDaLinha) return c.key();
            return QPair<int, int>(-1, -1);
        };
        // Each title is searched from the top of the sheet, and its value strictly below the
        // title's row. A text not found gives row -1, which is reported before the columns are
        // compared.
        for (qsizetype k = 0; k + 1 < titulosEValores.size(); k += 2) {
            const auto titulo = onde(titulosEValores[k], -1);
            const auto valor = onde(titulosEValores[k + 1], titulo.first);
            QVERIFY2(titulo.first >= 0 && valor.first >= 0, qPrintable(titulosEValores[k + 1]));
            QVERIFY2(titulo.second == valor.second,
                     qPrintable(QStringLiteral("%1 na coluna %2, %3 na coluna %4")
                                    .arg(titulosEValores[k])
                                    .arg(titulo.second)
                                    .arg(titulosEValores[k + 1])
                                    .arg(valor.second)));
        }
    }

    void unwritableTargetFailsAndLeavesNothing_data() {
        QTest::addColumn<int>("formato");
        for (auto f : {TFormato::Pdf, TFormato::Xls, TFormato::Xlsx, TFormato::Csv})
            QTest::newRow(qPrintable(Exportacao::Extensao(f))) << int(f);
    }
    void unwritableTargetFailsAndLeavesNothing() {
        QFETCH(int, formato);
        const auto f = static_cast<TFormato>(formato);
        // A folder that does not exist, and a "folder" that is a file (refused even to root).
        QFile arquivo(Dir.filePath(QStringLiteral("arquivo")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        for (const QString &alvo : {Dir.filePath(QStringLiteral("nao/existe/rel.x")),
                                    Dir.filePath(QStringLiteral("arquivo/rel.x"))}) {
            QString erro;
            // Relatorio exports well in the tests above, so the refusal has to come from the
            // target path. The error text must be filled and no file may appear at the target.
            QVERIFY(!Exportacao::Exportar(Relatorio, f, alvo, &erro));
            QVERIFY(!erro.isEmpty());
            QVERIFY(!QFile::exists(alvo));
        }
    }
};

// Supplies the main function with the Qt application object. The moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TstExportacao)
#include "tst_exportacao.moc"
