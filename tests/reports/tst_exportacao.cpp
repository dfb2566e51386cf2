// Exports of a prepared report, read back with real readers: pdftotext, the XLSX's XML, Perl's
// Spreadsheet::ParseExcel for the XLS, and the bytes of the CSV.
#include "AmostraRelatorio.h"
#include "UExportacao.h"
#include "UXls.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using Exportacao::TFormato;

namespace {
QString Rodar(const QString &programa, const QStringList &args, QByteArray *bruto = nullptr) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("FALHOU: ") + QString::fromUtf8(p.readAllStandardError());
    const QByteArray saida = p.readAllStandardOutput();
    if (bruto) *bruto = saida;
    return QString::fromUtf8(saida);
}

// "linha\tcoluna\ttipo\tvalor" per cell of every sheet, read by Spreadsheet::ParseExcel.
QString LerXls(const QString &arquivo) {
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

struct TCelulaXlsx {
    QString Ref, Tipo, Valor;
};
// The cells of the first sheet of an XLSX (inline strings or numbers).
QList<TCelulaXlsx> LerXlsx(const QString &arquivo) {
    QByteArray xml;
    Rodar(QStringLiteral("unzip"),
          {QStringLiteral("-p"), arquivo, QStringLiteral("xl/worksheets/sheet1.xml")}, &xml);
    QList<TCelulaXlsx> celulas;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c")
            celulas.append({r.attributes().value(QStringLiteral("r")).toString(),
                            r.attributes().value(QStringLiteral("t")).toString(),
                            {}});
        else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t") && !celulas.isEmpty())
            celulas.last().Valor = r.readElementText();
    }
    return celulas;
}
} // namespace

class TstExportacao : public QObject {
    Q_OBJECT
    TMemTable Tabela;
    TRelatorioPreparado Relatorio;
    QTemporaryDir Dir;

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
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595[.\\d]* x 84[12][.\\d]* pts"))),
            qPrintable(info));
        const QString texto =
            Rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arq, QStringLiteral("-")});
        QVERIFY2(texto.contains(u"RELATÓRIO DE TESTE"), qPrintable(texto.left(400)));
        QVERIFY(texto.contains(u"Período: 01/12/2026 à 15/12/2026"));
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Produto 3 ação\\s+3\\s+13,37"))));
        QVERIFY(texto.contains(
            QRegularExpression(QStringLiteral("Total das Vendas\\s+") +
                               QRegularExpression::escape(Amostra::NaColuna(Relatorio, 130)[0]->Texto))));
    }

    void xlsxHasNumbersAsNumbers() {
        const QString arq = Exportar(TFormato::Xlsx);
        QVERIFY(!arq.isEmpty());
        const auto celulas = LerXlsx(arq);
        QVERIFY(!celulas.isEmpty());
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
        QVERIFY(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter(u".vareko-").isEmpty());
    }

    void xlsReadsBackWithParseExcel() {
        const QString arq = Exportar(TFormato::Xls);
        QVERIFY(!arq.isEmpty());
        const QString cel = LerXls(arq);
        QVERIFY2(cel.startsWith(u"SHEET Relatório de Teste\n"), qPrintable(cel.left(300)));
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
        for (int r = 0; r < 66000; ++r)
            xls.Texto(r, 0, QStringLiteral("linha %1 ").arg(r) + enchimento, {});
        xls.Numero(65535, 1, 65535.7, fmt);
        xls.Numero(65999, 1, 65999.7, fmt);
        const QString arq = Dir.filePath(QStringLiteral("longa.xls"));
        QFile f(arq);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(xls.Gravar(f));
        f.close();
        QVERIFY(f.size() > 109 * 128 * 512);
        const QString cel = LerXls(arq);
        QVERIFY2(cel.contains(u"SHEET Longa\n") && cel.contains(u"SHEET Longa (2)\n"),
                 qPrintable(cel.left(200)));
        QVERIFY(cel.contains(QStringLiteral("\n65535\t0\tText\tlinha 65535 ") + enchimento +
                             QStringLiteral("\n65535\t1\tNumeric\t65535.7\n")));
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
        QVERIFY(b.contains("Produto 3 a\xe7\xe3o;;;3;"));
        QVERIFY(b.contains(";13,37\r\n"));
        // Every line has the same count of fields.
        const auto linhas = b.split('\n');
        for (const QByteArray &l : linhas)
            if (!l.isEmpty()) QCOMPARE(l.count(';'), linhas.first().count(';'));
        QCOMPARE(Exportacao::ParaWindows1252(QStringLiteral("€ “Ação” Ω; ok")),
                 QByteArray("\x80 \x93"
                            "A\xe7\xe3o\x94 ?; ok"));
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
            QVERIFY(!Exportacao::Exportar(Relatorio, f, alvo, &erro));
            QVERIFY(!erro.isEmpty());
            QVERIFY(!QFile::exists(alvo));
        }
    }
};

QTEST_MAIN(TstExportacao)
#include "tst_exportacao.moc"
