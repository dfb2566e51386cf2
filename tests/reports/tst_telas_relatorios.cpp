// The report screens against the real server: their checks and messages, the period of whole days,
// the reports they preview, and the stock report from the menu.
#include "DbFixture.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "UPreview.h"
#include "UTelas.h"
#include "UTelasRelatorios.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace DbFixture;

// Fills a test database with one closed shift and a known set of sales, then opens the report
// screens, sets period and register, confirms, and checks the messages shown and the reports
// produced. initTestCase installs a viewer callback that puts each previewed report into Previas,
// so the checks read page text, items and chart slices from memory. The fixture is written once
// and shared by the tests, and expected figures follow from its rows. init empties Previas before
// each run. Tests run in declaration order, which matters because the stock test changes the
// products the others rely on.
class TstTelasRelatorios : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_relatorios");
    // Abrir connects both. Admin writes the fixture and computes expected values, so it keeps
    // working while a test breaks the connection in DM.
    TConexao Programa, Admin;
    // Declared after the connections, so it is destroyed before them.
    std::unique_ptr<TDmTeste> Dm;
    std::vector<TRelatorioPreparado> Previas;

    // Opens `nome` without a modal loop, as its menu entry would (shown: dates today, lists loaded).
    std::unique_ptr<QDialog> Tela(const QString &nome) {
        // The unique_ptr owns the dialog, which therefore goes away when the test's local variable
        // does. The result is null when Criar returns nothing for the name.
        std::unique_ptr<QDialog> t(Telas::Criar(nome, nullptr));
        if (t) t->show();
        return t;
    }
    // The screen must have fields named Dtaini and Dtafim, as the results of findChild are used
    // unchecked. The dates are set directly, bypassing the keyboard handling that
    // datesTypedOnEveryScreen exercises.
    static void Periodo(QDialog &t, QDate ini, QDate fim) {
        t.findChild<QDateEdit *>(QStringLiteral("Dtaini"))->setDate(ini);
        t.findChild<QDateEdit *>(QStringLiteral("Dtafim"))->setDate(fim);
    }
    static void Caixa(QDialog &t, const QString &nome) {
        auto *c = t.findChild<QComboBox *>(QStringLiteral("EdtCaixa"));
        // findText gives -1 for an unknown name, which leaves no register selected. A misspelled
        // name therefore does not fail here but shows up later as "Escolha o Caixa!".
        c->setCurrentIndex(c->findText(nome));
    }
    // click() runs the directly connected handlers before it returns, so callers can check
    // messages and Previas on the next line.
    static void Confirmar(QDialog &t) { t.findChild<QPushButton *>(QStringLiteral("BtnConfirmar"))->click(); }

private slots:
    void initTestCase() {
        const QString erro = Abrir(Banco, Programa, Admin);
        // A failure here ends initTestCase, and Qt Test then runs none of the test functions.
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
        // Needed before any screen is created, since the tests ask for screens by name.
        RegistrarTelasRelatorios();
        Relatorios::InstalarVisualizador([this](TFrmPreview &p) { Previas.push_back(p.Relatorio()); });
        // A closed shift and sales on 10/11/2026 on register 1: 60 of three items at noon, and one at each
        // edge of the day; two more just outside it; a cancelled sale on the same day.
        Executar(
            Admin,
            QStringLiteral(
                "INSERT INTO MovimentoCaixa (MovimentoID, CodEmpresa, CaixaID, CodFunc, DataHoraMovimento,"
                " ValorInicial, DataFechamento, Dinheiro, Debito, Credito, Pix, Outros, Cheque, Troco, "
                "Sangria)"
                " VALUES (900, 1, 1, 1, '2026-11-10 08:00:00', 100, '2026-11-10 18:00:00', 250.5,"
                " 80, 40, 30, 0, 0, 2, 50)"));
        // seq_1_to_60 is a virtual table of MariaDB's sequence engine, so the server must provide
        // it. The sales get codes 1001 to 1060.
        Executar(
            Admin,
            QStringLiteral(
                "INSERT INTO PedidoVenda (Codigo, CodEmpresa, Data, Vendedor, CaixaID, MovimentoID, Estatus,"
                " TotalPedido, Dinheiro, DataFechamento)"
                " SELECT 1000 + seq, 1, '2026-11-10 12:00:00', 1, 1, 900, 'FECHADO', 30, 30,"
                " '2026-11-10 12:00:00' FROM seq_1_to_60"));
        Executar(
            Admin,
            QStringLiteral(
                "INSERT INTO PedidoVenda (Codigo, CodEmpresa, Data, Vendedor, CaixaID, MovimentoID, Estatus,"
                " TotalPedido, Pix, DataFechamento) VALUES"
                " (2001, 1, '2026-11-10 00:00:00', 1, 1, 900, 'FECHADO', 10, 10, '2026-11-10 00:00:00'),"
                " (2002, 1, '2026-11-10 23:59:59', 1, 1, 900, 'FECHADO', 10, 10, '2026-11-10 23:59:59'),"
                " (2003, 1, '2026-11-11 00:00:00', 1, 1, 900, 'FECHADO', 10, 10, '2026-11-11 00:00:00'),"
                " (2004, 1, '2026-11-09 23:59:59', 1, 1, 900, 'FECHADO', 10, 10, '2026-11-09 23:59:59')"));
        // Item n of a sale is n units of the nth barcode in ELT. Sales 1001 to 1060 get all three
        // items; any other sale gets only the first, through "OR s.seq = 1". Sales must already
        // exist for the join to find them, and 3001 is inserted afterwards so that it gets no
        // items.
        Executar(
            Admin,
            QStringLiteral(
                "INSERT INTO ItemPedidoVenda (CodEmpresa, CodPedido, CodItem, Produto, CodBarras, Quantidade,"
                " QuantTela, ValorUnitario, Desconto, Total)"
                " SELECT 1, p.Codigo, s.seq, pr.Codigo, pr.CodigoBarras, s.seq, s.seq, pr.PrecoVenda, 0,"
                " s.seq * pr.PrecoVenda"
                " FROM PedidoVenda p JOIN seq_1_to_3 s"
                " JOIN Produto pr ON pr.CodEmpresa = 1 AND pr.CodigoBarras = ELT(s.seq, '7891000100011', "
                "'7891000100028', '7891000100035')"
                " WHERE p.CodEmpresa = 1 AND (p.Codigo BETWEEN 1001 AND 1060 OR s.seq = 1)"));
        // Sale time and cancellation time differ by five minutes, and seller and manager have
        // different ids, so the cancelled report's columns can be told apart.
        Executar(
            Admin,
            QStringLiteral(
                "INSERT INTO PedidoVenda (Codigo, CodEmpresa, Data, Vendedor, CaixaID, MovimentoID, Estatus,"
                " DataCancelamento, OperadorCancelamento, GerenteCancelamento, MotivoCancelamento, "
                "TotalPedido)"
                " VALUES (3001, 1, '2026-11-10 15:00:00', 2, 1, 900, 'CANCELADO', '2026-11-10 15:05:00', 2, "
                "1,"
                " 'Cliente desistiu', 22.83)"));
    }
    // Runs before every test function and every data row, so Previas[0] is the first preview of
    // the current run.
    void init() { Previas.clear(); }

    // comCaixa marks the screens where a register must be chosen before the period check is
    // reached. The same rows also serve datesTypedOnEveryScreen.
    void invalidPeriodOnEveryScreen_data() {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<bool>("comCaixa");
        QTest::newRow("ABC") << QStringLiteral("TFrmRelAbc") << false;
        QTest::newRow("cancelados") << QStringLiteral("TFrmRelCancelados") << false;
        QTest::newRow("vendas") << QStringLiteral("TFrmRelVendas") << true;
        QTest::newRow("fechamento") << QStringLiteral("TFrmRelFechamento") << true;
    }
    void invalidPeriodOnEveryScreen() {
        QFETCH(QString, tela);
        QFETCH(bool, comCaixa);
        TGravadorMensagens msgs;
        auto t = Tela(tela);
        QVERIFY(t);
        // Dates start at today.
        QCOMPARE(t->findChild<QDateEdit *>(QStringLiteral("Dtaini"))->date(), QDate::currentDate());
        QCOMPARE(t->findChild<QDateEdit *>(QStringLiteral("Dtafim"))->date(), QDate::currentDate());
        // The end lies one day before the start, the smallest reversed period.
        Periodo(*t, QDate(2026, 11, 10), QDate(2026, 11, 9));
        if (tela == u"TFrmRelFechamento") {
            // Here the register is asked for first.
            Confirmar(*t);
            QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Escolha o Caixa!")});
            msgs->Vistas.clear();
        }
        // The sales and closing screens would otherwise stop at the missing register and not reach
        // the period message.
        if (comCaixa) Caixa(*t, QStringLiteral("CAIXA 01"));
        Confirmar(*t);
        QCOMPARE(msgs->Vistas.size(), 1);
        QCOMPARE(msgs->Vistas[0].Texto, QStringLiteral("Período Inválido!"));
        QCOMPARE(msgs->Vistas[0].Titulo, QStringLiteral("Pedido de Venda"));
        QCOMPARE(msgs->Vistas[0].Icone, TIcone::Aviso);
        QVERIFY(Previas.empty());
    }

    // The period typed as an operator does: a click at the end of each field and the whole date. A year
    // beyond 2100 is refused with a message; an emptied field is a date that cannot be read.
    void datesTypedOnEveryScreen_data() { invalidPeriodOnEveryScreen_data(); }
    void datesTypedOnEveryScreen() {
        QFETCH(QString, tela);
        QFETCH(bool, comCaixa);
        TGravadorMensagens msgs;
        auto t = Tela(tela);
        t->activateWindow();
        // Key events and the hasFocus check below depend on the window really being active.
        QVERIFY(QTest::qWaitForWindowActive(t.get()));
        if (comCaixa) Caixa(*t, QStringLiteral("CAIXA 01"));
        auto *ini = t->findChild<QDateEdit *>(QStringLiteral("Dtaini"));
        auto *fim = t->findChild<QDateEdit *>(QStringLiteral("Dtafim"));
        const auto noFim = [](QDateEdit *campo) {
            // The inner line edit's geometry is relative to the date field, so the point can be
            // used for a click on the field itself. One pixel inside the right edge puts the click
            // past the text but not on the field's button.
            const QRect texto = campo->findChild<QLineEdit *>()->geometry();
            QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(texto.right() - 1, texto.center().y()));
        };
        noFim(ini);
        QTest::keyClick(ini, Qt::Key_Delete);
        QCOMPARE(ini->text().trimmed(), QString());
        Confirmar(*t);
        QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Data Inválida!")});
        QVERIFY(Previas.empty());
        msgs->Vistas.clear();

        noFim(ini);
        QTest::keyClicks(ini, QStringLiteral("10113026"));
        QTest::keyClick(ini, Qt::Key_Tab);
        QCOMPARE(msgs->Textos(),
                 QStringList{QStringLiteral("Data inválida: o ano deve estar entre 1900 e 2100.")});
        // The refused year keeps the focus in the field despite Tab, so the next keys go to the
        // same field without another click.
        QVERIFY(ini->hasFocus());
        QTest::keyClicks(ini, QStringLiteral("10112026"));
        noFim(fim);
        QTest::keyClicks(fim, QStringLiteral("10112026"));
        QCOMPARE(ini->text(), QStringLiteral("10/11/2026"));
        QCOMPARE(fim->text(), QStringLiteral("10/11/2026"));
        Confirmar(*t);
        // The single message is still the one about the year, which was not cleared; confirming
        // added none.
        QCOMPARE(msgs->Vistas.size(), 1);
        QCOMPARE(Previas.size(), std::size_t(1));
        QVERIFY(Previas[0].TextoPagina(0).contains(u"10/11/2026"));
    }

    void abcReportOfTheDay() {
        TGravadorMensagens msgs;
        auto t = Tela(QStringLiteral("TFrmRelAbc"));
        // Taken before the period is changed, so the picture shows the screen as it opens.
        Fotos::Salvar(t.get(), QStringLiteral("vareko_TFrmRelAbc"));
        Periodo(*t, QDate(2026, 11, 10), QDate(2026, 11, 10));
        Confirmar(*t);
        QVERIFY(msgs->Vistas.isEmpty());
        QCOMPARE(Previas.size(), std::size_t(1));
        const QString p1 = Previas[0].TextoPagina(0);
        QVERIFY(p1.contains(u"Período:\t10/11/2026\tà\t10/11/2026"));
        // 60 sales with 1, 2 and 3 units of three products, and two of one unit at the edges of the day.
        QVERIFY2(p1.contains(u"7891000100035\tACUCAR REFINADO 1KG\t180\tA"), qPrintable(p1));
        // 60 units from the noon sales plus one each from 2001 and 2002 make 62. Had the sales
        // just outside the day been counted too, it would be 64.
        QVERIFY(p1.contains(u"7891000100011\tARROZ BRANCO TIPO 1 5KG\t62\t"));
        QCOMPARE(Previas[0].Graficos.at(0).Fatias.size(), std::size_t(3));
        // The first slice is the product with the largest quantity: 60 sales of 3 units.
        QCOMPARE(Previas[0].Graficos[0].Fatias[0].Valor, 180.0);
        // A failed query shows nothing.
        TParametrosConexao p = Lumetra(Banco);
        // A socket path that does not exist makes the connection fail, and with it the report's
        // query.
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        Confirmar(*t);
        // Restored before the checks, because a failing check leaves the function at once and
        // later tests would inherit the broken connection.
        DM->Conn.Configurar(Lumetra(Banco));
        QVERIFY(msgs->Vistas.isEmpty());
        QCOMPARE(Previas.size(), std::size_t(1));
    }

    void salesReportSingleDayAndGroupTotals() {
        TGravadorMensagens msgs;
        auto t = Tela(QStringLiteral("TFrmRelVendas"));
        auto *caixas = t->findChild<QComboBox *>(QStringLiteral("EdtCaixa"));
        Fotos::Salvar(t.get(), QStringLiteral("vareko_TFrmRelVendas"));
        // No register is preselected, which is why the first confirmation below asks for one.
        QCOMPARE(caixas->currentIndex(), -1);
        QVERIFY(caixas->findText(QStringLiteral("CAIXA 02")) >= 0);
        Periodo(*t, QDate(2026, 11, 10), QDate(2026, 11, 10));
        Confirmar(*t);
        QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Escolha o Caixa!")});
        QCOMPARE(msgs->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QVERIFY(Previas.empty());
        msgs->Vistas.clear();

        Caixa(*t, QStringLiteral("CAIXA 01"));
        Confirmar(*t);
        QVERIFY(msgs->Vistas.isEmpty());
        QCOMPARE(Previas.size(), std::size_t(1));
        // The reference is valid only until another report is added to Previas, since the vector
        // may reallocate; it is used only before the next confirmation.
        const TRelatorioPreparado &r = Previas[0];
        // Several pages are needed for the totals check below to cover groups spread across page
        // breaks.
        QVERIFY(r.PageCount() > 3);
        QString tudo;
        for (int n = 0; n < r.PageCount(); ++n)
            tudo += r.TextoPagina(n) + u'\n';
        // The whole day, 00:00:00 to 23:59:59, and nothing outside it.
        QVERIFY(tudo.contains(u"Venda:\t2001\t"));
        QVERIFY(tudo.contains(u"Venda:\t2002\t"));
        QVERIFY(!tudo.contains(u"Venda:\t2003\t"));
        QVERIFY(!tudo.contains(u"Venda:\t2004\t"));
        QVERIFY(tudo.contains(u"Período:\t10/11/2026\tà\t10/11/2026"));
        // Group totals add up to the grand total across pages.
        double grupos = 0, geral = -1;
        // A label's amount is the item right after it. The test i + 1 < size keeps that access in
        // range and also copes with an empty page, where size() - 1 would wrap around. The start
        // value -1 for geral makes the check fail if the grand total is not found.
        for (const TPagina &p : r.Paginas)
            for (std::size_t i = 0; i + 1 < p.Itens.size(); ++i) {
                if (p.Itens[i].Texto == u"Total") grupos += p.Itens[i + 1].Valor;
                if (p.Itens[i].Texto == u"Total das Vendas") geral = p.Itens[i + 1].Valor;
            }
        QVERIFY(geral > 0);
        // Compared in whole cents, so that rounding errors from adding many doubles do not matter.
        QCOMPARE(qRound64(grupos * 100), qRound64(geral * 100));
        // Summed from the item rows independently of the report. The range 1001 to 2002 takes in
        // the noon sales and both edge sales, and leaves out 2003 and 2004.
        const double esperado =
            Escalar(Admin, QStringLiteral("SELECT SUM(i.Total) FROM ItemPedidoVenda i JOIN PedidoVenda p"
                                          " ON p.CodEmpresa = i.CodEmpresa AND p.Codigo = i.CodPedido"
                                          " WHERE p.Codigo BETWEEN 1001 AND 2002"))
                .toDouble();
        QCOMPARE(qRound64(geral * 100), qRound64(esperado * 100));

        // A failed query: its message, no preview.
        TParametrosConexao p = Lumetra(Banco);
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        Confirmar(*t);
        DM->Conn.Configurar(Lumetra(Banco));
        QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Erro ao carregar o relatório.")});
        QCOMPARE(msgs->Vistas[0].Icone, TIcone::Erro);
        QCOMPARE(Previas.size(), std::size_t(1));
    }

    void closingReport() {
        TGravadorMensagens msgs;
        auto t = Tela(QStringLiteral("TFrmRelFechamento"));
        Caixa(*t, QStringLiteral("CAIXA 01"));
        // A valid period in which no shift was closed, as the fixture's shift closed on the 10th.
        // This gets past the register and period checks to the message about the closing date.
        Periodo(*t, QDate(2026, 11, 11), QDate(2026, 11, 12));
        Confirmar(*t);
        QCOMPARE(msgs->Textos(), QStringList{QStringLiteral("Verifique a data do Fechamento!")});
        QCOMPARE(msgs->Vistas[0].Titulo, QStringLiteral("Vareko"));
        QVERIFY(Previas.empty());
        msgs->Vistas.clear();
        Periodo(*t, QDate(2026, 11, 10), QDate(2026, 11, 10));
        Confirmar(*t);
        QVERIFY(msgs->Vistas.isEmpty());
        QCOMPARE(Previas.size(), std::size_t(1));
        const QString p1 = Previas[0].TextoPagina(0);
        QVERIFY2(p1.contains(u"Caixa:\tCAIXA 01"), qPrintable(p1));
        QVERIFY(p1.contains(u"Dinheiro\t0,00\t250,50\t250,50")); // nothing booked in this fixture
        // Opening 100 + cash 250.50 + debit 80 + credit 40 + Pix 30 = 500.50.
        QVERIFY(p1.contains(u"Total de Entradas\t500,50"));
        // The 500.50 of entries less the withdrawal of 50 and the change of 2 gives 448.50.
        QVERIFY(p1.contains(u"Total Fechamento\t448,50"));
        QVERIFY(p1.contains(u"Abertura:\t10/11/2026 08:00:00\tFechamento:\t10/11/2026 18:00:00"));
    }

    void cancelledReport() {
        TGravadorMensagens msgs;
        auto t = Tela(QStringLiteral("TFrmRelCancelados"));
        Periodo(*t, QDate(2026, 11, 10), QDate(2026, 11, 10));
        Confirmar(*t);
        QCOMPARE(Previas.size(), std::size_t(1));
        // The time printed is that of the cancellation, 15:05, not that of the sale, 15:00. The
        // amount is the sale's TotalPedido, as 3001 has no items.
        QVERIFY(Previas[0].TextoPagina(0).contains(u"3001\t0\t10/11/2026 15:05:00\tcaixa\tgerente\tCAIXA "
                                                   u"01\t22,83\nVenda cancelada\tCliente desistiu"));
    }

    // Last: it takes the products away.
    void stockReportFromTheMenu() {
        TGravadorMensagens msgs;
        // Goes through Abrir instead of Tela and Confirmar: the report is previewed without any
        // input, and the call returns Accepted.
        QCOMPARE(Telas::Abrir(QStringLiteral("RelatorioEstoque"), nullptr), int(QDialog::Accepted));
        QCOMPARE(Previas.size(), std::size_t(1));
        QVERIFY(Previas[0].TextoPagina(0).contains(u"ARROZ BRANCO TIPO 1 5KG\t"));
        Executar(Admin, QStringLiteral("UPDATE Produto SET Situacao = 'I' WHERE CodEmpresa = 1"));
        // With every product of the company set to 'I', the report is still previewed, with a zero
        // total and no message.
        QCOMPARE(Telas::Abrir(QStringLiteral("RelatorioEstoque"), nullptr), int(QDialog::Accepted));
        QCOMPARE(Previas.size(), std::size_t(2));
        QVERIFY2(Previas[1].TextoPagina(0).contains(u"TOTAL SALDO\n0,00"),
                 qPrintable(Previas[1].TextoPagina(0)));
        QVERIFY(msgs->Vistas.isEmpty());
    }

    // The installed callback captures this object, so it is replaced by an empty one before the
    // object is destroyed.
    void cleanupTestCase() { Relatorios::InstalarVisualizador({}); }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TstTelasRelatorios)
#include "tst_telas_relatorios.moc"
