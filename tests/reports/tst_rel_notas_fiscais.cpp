// "Relatório de Notas Fiscais (NFC-e)" against the real server: the month's notes in each status,
// the period of whole days, the count and total of each status, its checks and failure, and its
// XLSX export read back by openpyxl with the numbers as numbers.
#include "DbFixture.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "UExportacao.h"
#include "UPreview.h"
#include "UTelas.h"
#include "UTelasRelatorios.h"

#include <QDateEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace DbFixture;

namespace {
// Abrir, CriarDM and Lumetra must be given this same name, or the screen would read another
// database than the one the notes go into.
const QString Banco = QStringLiteral("vareko_t_rel_notas");

// The rows of every sheet of an XLSX as openpyxl reads them: one line a row, its cells joined by '|',
// each "N:" (a number) or "T:" (a text) and its value.
QStringList LerXlsx(const QString &arquivo) {
    // Cells without a value are skipped and rows without any are dropped. bool is ruled out
    // because Python counts it as an int. %g drops trailing zeros: 40.00 reads N:40 and 25.50
    // reads N:25.5.
    static const QString python = QStringLiteral(R"(
import sys, openpyxl
for folha in openpyxl.load_workbook(sys.argv[1]).worksheets:
    for linha in folha.iter_rows():
        celulas = []
        for c in linha:
            if c.value is None:
                continue
            numero = isinstance(c.value, (int, float)) and not isinstance(c.value, bool)
            celulas.append(('N:%g' % c.value) if numero else 'T:' + str(c.value))
        if celulas:
            print('|'.join(celulas))
)");
    QProcess p;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    // The output is decoded as UTF-8 below; without this Python could encode the accents by the
    // locale of the machine, or fail on them.
    amb.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(amb);
    // With -c the script is the argument itself, and the file name after it reaches the script as
    // sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), python, arquivo});
    // A process that cannot start, takes over two minutes or ends with an error yields one line
    // with Python's own error output. No expected row equals it, so the check fails and prints it.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {QStringLiteral("FALHOU: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The number is padded to nine digits, 101 becoming 000000101, so each note has a key of its own.
// The inserts and the expected texts both call this function, which keeps them in step.
QString Chave(int numero) {
    return QStringLiteral("35261011222333000181650010%1112345670").arg(numero, 9, 10, QLatin1Char('0'));
}
} // namespace

// The screen is driven as an operator would: Tela opens it, Periodo sets the dates, Confirmar
// presses the button. The report then lands in Previas through the viewer installed by
// initTestCase, and messages are caught by TGravadorMensagens. The tests share the rows inserted
// once by initTestCase and do not change them.
class TstRelNotasFiscais : public QObject {
    Q_OBJECT
    TConexao Programa, Admin;
    // Declared after the two connections, so it is destroyed before them.
    std::unique_ptr<TDmTeste> Dm;
    // Copies of the reports sent to the preview, in the order they came. The list is emptied
    // before each test, so its size tells how many that test produced.
    std::vector<TRelatorioPreparado> Previas;
    QTemporaryDir Pasta;

    std::unique_ptr<QDialog> Tela() {
        // The screen is looked up by name, so RegistrarTelasRelatorios must have run. The caller
        // owns the dialog and gets null when none was made.
        std::unique_ptr<QDialog> t(Telas::Criar(QStringLiteral("TFrmRelNotasFiscais"), nullptr));
        if (t) t->show();
        return t;
    }
    static void Periodo(QDialog &t, QDate ini, QDate fim) {
        t.findChild<QDateEdit *>(QStringLiteral("Dtaini"))->setDate(ini);
        t.findChild<QDateEdit *>(QStringLiteral("Dtafim"))->setDate(fim);
    }
    // click() emits its signal before it returns, so messages and Previas can be checked in the
    // next statement.
    static void Confirmar(QDialog &t) { t.findChild<QPushButton *>(QStringLiteral("BtnConfirmar"))->click(); }
    // Sale `numero` + 6000, closed with `total`, and its note; `emissao` NULL for a number never issued
    // (taken at `criado`).
    void Nota(int numero, const char *estatus, const char *emissao, const char *criado, const char *total) {
        // The sale goes in first because the note refers to it through CodPedido: note 101 belongs
        // to sale 6101. The total serves for both TotalPedido and Dinheiro, and the creation time
        // also closes the sale. Movement 900 is the one inserted by initTestCase.
        Executar(Admin,
                 QStringLiteral("INSERT INTO PedidoVenda (Codigo, CodEmpresa, Data, Vendedor, CaixaID, "
                                "MovimentoID, Estatus, TotalPedido, Dinheiro, DataFechamento) VALUES "
                                "(%1, 1, '%2', 1, 1, 900, 'FECHADO', %3, %3, '%2')")
                     .arg(6000 + numero)
                     .arg(QLatin1String(criado), QLatin1String(total)));
        // These two statuses get no key. The quotes are added here and not in the SQL, since a
        // quoted NULL would be stored as a text.
        const QString chave =
            QLatin1String(estatus) == u"RESERVADA" || QLatin1String(estatus) == u"INUTILIZADA"
                ? QStringLiteral("NULL")
                : u'\'' + Chave(numero) + u'\'';
        // The last arg call takes four texts and fills %3 to %6 in one pass, in the order key,
        // status, issue date, creation time.
        Executar(Admin,
                 QStringLiteral("INSERT INTO Nfce (CodEmpresa, CodPedido, Serie, Numero, Chave, TpEmis, "
                                "TpAmb, Estatus, DataEmissao, Criado) VALUES (1, %1, 1, %2, %3, 1, 2, "
                                "'%4', %5, '%6')")
                     .arg(6000 + numero)
                     .arg(numero)
                     .arg(chave, QLatin1String(estatus),
                          emissao ? u'\'' + QLatin1String(emissao) + u'\'' : QStringLiteral("NULL"),
                          QLatin1String(criado)));
    }

private slots:
    // If a check here fails, Qt Test runs none of the tests. The order matters: the database is
    // opened before the data module is made on it, and the cash movement goes in before the sales
    // that name it.
    void initTestCase() {
        QVERIFY(Pasta.isValid());
        const QString erro = Abrir(Banco, Programa, Admin);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
        RegistrarTelasRelatorios();
        Relatorios::InstalarVisualizador([this](TFrmPreview &p) { Previas.push_back(p.Relatorio()); });
        Executar(Admin,
                 QStringLiteral("INSERT INTO MovimentoCaixa (MovimentoID, CodEmpresa, CaixaID, CodFunc, "
                                "DataHoraMovimento, ValorInicial, DataFechamento) VALUES (900, 1, 1, 1, "
                                "'2026-09-30 08:00:00', 100, '2026-11-01 18:00:00')"));
        // October 2026, both of its edges, and one note on each side of it
        Nota(100, "AUTORIZADA", "2026-09-30 23:59:59", "2026-09-30 23:59:59", "99.00");
        // The first second of the month. With 102 and 103 it makes up the authorised group: 10.00
        // + 25.50 + 4.50 = 40.00.
        Nota(101, "AUTORIZADA", "2026-10-01 00:00:00", "2026-10-01 00:00:00", "10.00");
        Nota(102, "AUTORIZADA", "2026-10-15 12:30:00", "2026-10-15 12:30:00", "25.50");
        Nota(103, "AUTORIZADA", "2026-10-31 23:59:59", "2026-10-31 23:59:59", "4.50");
        Nota(104, "CANCELADA", "2026-10-10 09:00:00", "2026-10-10 09:00:00", "12.00");
        Nota(105, "CONTINGENCIA", "2026-10-20 10:00:00", "2026-10-20 10:00:00", "7.25");
        // With no issue date, the note must be placed in the period, and dated on the page, by its
        // creation time.
        Nota(106, "RESERVADA", nullptr, "2026-10-21 08:00:00", "3.00");
        Nota(107, "INUTILIZADA", nullptr, "2026-10-22 08:00:00", "1.99");
        // A period that took in the first instant of the next day would count this note.
        Nota(108, "AUTORIZADA", "2026-11-01 00:00:00", "2026-11-01 00:00:00", "50.00");
    }
    void init() { Previas.clear(); }

    // The month so far at first; an end before the start is refused and nothing is read.
    void openedOnTheMonthAndChecked() {
        TGravadorMensagens msgs;
        auto t = Tela();
        QVERIFY(t);
        const QDate hoje = QDate::currentDate();
        QCOMPARE(t->findChild<QDateEdit *>(QStringLiteral("Dtaini"))->date(),
                 QDate(hoje.year(), hoje.month(), 1));
        QCOMPARE(t->findChild<QDateEdit *>(QStringLiteral("Dtafim"))->date(), hoje);
        Fotos::Salvar(t.get(), QStringLiteral("vareko_TFrmRelNotasFiscais"));
        Periodo(*t, QDate(2026, 10, 31), QDate(2026, 10, 1));
        Confirmar(*t);
        QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Período Inválido!")});
        QVERIFY(Previas.empty());
        // a failed query is told, and nothing is shown
        msgs->Vistas.clear();
        // A socket path that does not exist makes the query fail without stopping the server.
        TParametrosConexao p = Lumetra(Banco);
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        Periodo(*t, QDate(2026, 10, 1), QDate(2026, 10, 31));
        Confirmar(*t);
        // Put back before the checks: a failed QCOMPARE leaves the function at once, and the next
        // test would find the broken connection.
        DM->Conn.Configurar(Lumetra(Banco));
        QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Erro ao carregar o relatório.")});
        QCOMPARE(msgs->Vistas[0].Icone, TIcone::Erro);
        QVERIFY(Previas.empty());
    }

    // October's notes grouped by status, each group with its count and total; the notes just outside
    // the month are not there.
    void octobersNotesByStatus() {
        TGravadorMensagens msgs;
        auto t = Tela();
        Periodo(*t, QDate(2026, 10, 1), QDate(2026, 10, 31));
        Confirmar(*t);
        QVERIFY(msgs->Vistas.isEmpty());
        QCOMPARE(Previas.size(), std::size_t(1));
        if (!qEnvironmentVariableIsEmpty("VAREKO_FOTOS")) {
            QImage pagina(1240, 1754, QImage::Format_RGB32);
            pagina.fill(Qt::white);
            QPainter pintor(&pagina);
            Previas[0].PintarPagina(0, pintor, QRectF(0, 0, 1240, 1754));
            Fotos::Salvar(pagina, QStringLiteral("vareko_rel_notas_fiscais"));
        }
        const QString p1 = Previas[0].TextoPagina(0);
        QVERIFY2(p1.contains(u"Período:\t01/10/2026\tà\t31/10/2026"), qPrintable(p1));
        // A group shows as heading, rows and total. Note 101 prints without a time because it was
        // issued at 00:00:00, while 102 keeps its 12:30:00. Note 106 has no key, and the blank
        // cell leaves no tab in the text, so its status follows the series directly. The final 7
        // counts notes 101 to 107.
        const QStringList esperadas{
            QStringLiteral("Número\tSérie\tChave de acesso\tSituação\tEmissão\tTotal"),
            QStringLiteral("Autorizada\n101\t1\t") + Chave(101) +
                QStringLiteral("\tAutorizada\t01/10/2026\t10,00"),
            QStringLiteral("102\t1\t") + Chave(102) +
                QStringLiteral("\tAutorizada\t15/10/2026 12:30:00\t25,50"),
            QStringLiteral("103\t1\t") + Chave(103) +
                QStringLiteral("\tAutorizada\t31/10/2026 23:59:59\t4,50\nTotal Autorizada\tNotas:\t3\t40,00"),
            QStringLiteral("Em contingência\n105\t1\t") + Chave(105),
            QStringLiteral("Total Em contingência\tNotas:\t1\t7,25"),
            QStringLiteral("Total Cancelada\tNotas:\t1\t12,00\nNão emitida\n106\t1\tNão emitida\t21/10/2026 "
                           "08:00:00\t3,00\nTotal Não emitida\tNotas:\t1\t3,00"),
            QStringLiteral("Total Inutilizada\tNotas:\t1\t1,99"),
            QStringLiteral("Notas no período\tNotas:\t7"),
        };
        for (const QString &e : esperadas)
            QVERIFY2(p1.contains(e), qPrintable(e + QStringLiteral("\n--- em ---\n") + p1));
        // The newline before the number and the tab after it tie the match to the first column,
        // since 100 also turns up inside the keys.
        QVERIFY(!p1.contains(u"\n100\t"));
        QVERIFY(!p1.contains(u"\n108\t"));
        // the order the manager reads them in
        QVERIFY(p1.indexOf(u"Total Autorizada") < p1.indexOf(u"Total Em contingência"));
        // The alphabet would not give this order, as Cancelada comes after Em contingência.
        // indexOf returns -1 for a missing text, but the loop above has already found the five
        // totals.
        QVERIFY(p1.indexOf(u"Total Em contingência") < p1.indexOf(u"Total Cancelada"));
        QVERIFY(p1.indexOf(u"Total Cancelada") < p1.indexOf(u"Total Não emitida"));
        QVERIFY(p1.indexOf(u"Total Não emitida") < p1.indexOf(u"Total Inutilizada"));

        // exported as from the preview: openpyxl reads numbers as numbers and the key as a text
        const QString arquivo = Pasta.filePath(QStringLiteral("notas.xlsx"));
        QString erro;
        QVERIFY2(Exportacao::Exportar(Previas[0], Exportacao::TFormato::Xlsx, arquivo, &erro),
                 qPrintable(erro));
        const QStringList linhas = LerXlsx(arquivo);
        const QString tudo = linhas.join(u'\n');
        // QStringList::contains asks for a whole row to be equal. Counts and totals must be
        // numbers, as in N:40, while the key stays text, since a spreadsheet number would lose the
        // digits past the fifteenth. Dates are expected as text.
        for (const QString &e :
             {QStringLiteral("T:Número|T:Série|T:Chave de acesso|T:Situação|T:Emissão|T:Total"),
              QStringLiteral("N:102|N:1|T:") + Chave(102) +
                  QStringLiteral("|T:Autorizada|T:15/10/2026 12:30:00|N:25.5"),
              QStringLiteral("T:Total Autorizada|T:Notas:|N:3|N:40"),
              QStringLiteral("T:Total Em contingência|T:Notas:|N:1|N:7.25"),
              QStringLiteral("T:Total Inutilizada|T:Notas:|N:1|N:1.99"),
              QStringLiteral("T:Notas no período|T:Notas:|N:7")})
            QVERIFY2(linhas.contains(e), qPrintable(e + QStringLiteral("\n--- em ---\n") + tudo));
    }

    // The installed callback holds `this` and writes to Previas, so it is taken away before the
    // test object goes.
    void cleanupTestCase() { Relatorios::InstalarVisualizador({}); }
};

QTEST_MAIN(TstRelNotasFiscais)
#include "tst_rel_notas_fiscais.moc"
