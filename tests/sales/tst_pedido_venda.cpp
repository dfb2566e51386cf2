// The sale order model and controller against the real server: barcode look-up, a sale from start to
// payment and write-off, the one transaction, the errors that are caught and those that are not, and
// a till that always learns its own new sale while another till starts sales at the same moment.
#include "DbFixture.h"
#include "UDataHora.h"
#include "UPedidoVendaController.h"

#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace DbFixture;

// Runs the sale controller and model against one database that initTestCase builds once and every
// slot shares, together with the register in CaixaAberto and the data module behind DM. Iniciar
// starts a sale and Item rings products into it, both through a fresh controller; the slots then
// close, cancel or query that sale. Results are checked in DM's client tables and, through the
// separate connection Adm, in the database itself. Sales pile up from slot to slot, so checks go
// by a sale's own code or by differences, not by absolute totals.
class TstPedidoVenda : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_pedido_venda");
    // Owns the data module for as long as the test object lives; the slots reach it through the
    // global DM.
    std::unique_ptr<TDmTeste> Dm;
    // Separate from DM->Conn, so a check sees what the database holds and not what the connection
    // under test has pending.
    TConexao Adm;
    int CaixaAberto = 0;

    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }

    // Returns the id of a new register, left closed when abrir is false. The static counter gives
    // each one its own name, starting with CAIXA PV 1.
    int NovoCaixa(bool abrir) {
        static int n = 0;
        Gateway::Executar(
            DM->Conn, QStringLiteral("Call SP_InserirCaixa (:Nome,:Local,:CodEmpresa,:CodCnpj) "),
            [](TQuery &q) {
                q.ParamByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("CAIXA PV %1").arg(++n));
                q.ParamByName(QStringLiteral("Local")).SetAsString(QStringLiteral("TESTE"));
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
            });
        // The highest id is the new register only while nobody else adds registers to company 1,
        // so call this from the main thread alone; the second till in
        // twoTillsEachLearnTheirOwnSale only adds sales.
        const int caixa = Sql(QStringLiteral("SELECT MAX(CaixaID) FROM Caixa WHERE CodEmpresa = 1")).toInt();
        if (abrir)
            Gateway::Executar(
                DM->Conn,
                QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
                [caixa](TQuery &q) {
                    q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(caixa);
                    q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
                    q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
                    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
                });
        return caixa;
    }

    // Gives the code of the new sale, or 0 when the start is refused. The seller can be chosen so
    // that a test can tell its sales from another till's.
    int Iniciar(int caixa, int vendedor = 1) {
        TPedidoVendaController c;
        c.PedidoVendaModel()->Vendedor = vendedor;
        c.PedidoVendaModel()->Caixa = caixa;
        c.PedidoVendaModel()->Data = 1; // the procedure takes the server's time
        return c.IniciarVenda();
    }

    // Looks the barcode up and rings `quantidade` packages of it into the sale.
    bool Item(int venda, const QString &barras, int quantidade) {
        // The look-up and the insert must use the same model: ConsultaProdutoVenda fills in
        // CodPro, Fator and PrecoVenda, from which the item is then built.
        TPedidoVendaController c;
        TPedidoVendaModel &m = *c.PedidoVendaModel();
        m.CodBarras = barras;
        if (!c.ConsultaProdutoVenda()) return false;
        m.CodPedido = venda;
        m.Produto = m.CodPro;
        m.QuantTela = quantidade;
        // QuantTela counts packages and Quantidade counts units: two boxes with Fator 12 give
        // QuantTela 2 and Quantidade 24.
        m.Quantidade = m.Fator * quantidade;
        // Centavos is applied to the package price before multiplying by the count. At a unit
        // price of 4.0755 a box of 12 comes to 48.906, and the total of two boxes is twice the
        // converted amount, not a conversion of 97.812. saleFromStartToWriteOff computes its
        // expected total in the same order.
        m.ValorUnitario = (m.PrecoVenda * m.Fator).Centavos(); // one package, as the till rings it up
        m.Total = m.ValorUnitario * quantidade;
        return c.InserirItem();
    }

    QString Estatus(int venda) {
        return Sql(QStringLiteral("SELECT Estatus FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toString();
    }

private slots:
    // Qt Test runs this once before the other slots, and a failure here skips them. The order
    // matters: the database must exist before DM and Adm use it, and NovoCaixa needs both.
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        QString erro;
        QVERIFY2(CriarBanco(Banco, &erro), qPrintable(erro));
        Dm = CriarDM(Banco);
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        CaixaAberto = NovoCaixa(true);
    }

    void productLookup_data() {
        QTest::addColumn<QString>("barras");
        QTest::addColumn<bool>("achou");
        QTest::addColumn<int>("fator");
        QTest::addColumn<QString>("preco"); // what the unit price must be, read from the product
        // The expected price is a query, not a number, so the rows stay right if the product's
        // price in the test data changes; %1 takes the price expression.
        const QString leite = QStringLiteral("SELECT %1 FROM Produto WHERE CodigoBarras = '7891000100066'");
        QTest::newRow("unit") << QStringLiteral("7891000100066") << true << 1
                              << leite.arg(QStringLiteral("PrecoVenda"));
        // The box has its own barcode but its price is derived from the single unit: 4.29 would
        // give 4.0755 per unit, kept to four decimals, not a price per box.
        QTest::newRow("box of 12 at 5 % off") << QStringLiteral("7891000200063") << true << 12
                                              << leite.arg(QStringLiteral("ROUND(PrecoVenda * 0.95, 4)"));
        QTest::newRow("unknown") << QStringLiteral("0000000000000") << false << 0
                                 << QStringLiteral("SELECT 0");
        // The quotes must reach the server as plain text; pasted into the statement they would
        // make its condition true and find a product.
        QTest::newRow("SQL in the barcode")
            << QStringLiteral("' OR '1'='1") << false << 0 << QStringLiteral("SELECT 0");
    }
    void productLookup() {
        QFETCH(QString, barras);
        QFETCH(bool, achou);
        QFETCH(int, fator);
        QFETCH(QString, preco);
        TPedidoVendaController c;
        // Starting values that differ from the reset values 1 and 0, so that a reset and a missing
        // reset can be told apart below.
        c.Quantidade = 7;
        c.Desconto = 3;
        c.PedidoVendaModel()->CodBarras = barras;
        QCOMPARE(c.ConsultaProdutoVenda(), achou);
        const TPedidoVendaModel &m = *c.PedidoVendaModel();
        QCOMPARE(m.Fator, fator);
        // Without this a found product priced at zero would pass the next comparison whenever the
        // stored price was zero too.
        QVERIFY(m.PrecoVenda > TMoeda() || !achou);
        QCOMPARE(m.PrecoVenda, TMoeda::FromDouble(Sql(preco).toDouble()));
        QCOMPARE(m.CodPro > 0, achou);
        QCOMPARE(m.Descripro.isEmpty(), !achou);
        // the next item's quantity and discount start afresh only after a product was found
        QCOMPARE(c.Quantidade, achou ? 1 : 7);
        QCOMPARE(c.Desconto, achou ? 0.0 : 3.0);
    }

    void saleFromStartToWriteOff() {
        const int venda = Iniciar(CaixaAberto);
        QVERIFY(venda > 0);
        // Starting a sale must also leave the client table positioned on it, not just return its
        // code.
        QCOMPARE(DM->CdsPedidoVenda.FieldByName(QStringLiteral("codigo")).AsInteger(), venda);
        // Read before anything is sold, because the write-off is checked as a difference and other
        // slots use the same product.
        const int estoque =
            Sql(QStringLiteral("SELECT Quantidade FROM Produto WHERE CodigoBarras = '7891000100066'"))
                .toInt();
        QVERIFY(Item(venda, QStringLiteral("7891000100066"), 1));
        QVERIFY(Item(venda, QStringLiteral("7891000200063"), 2)); // 24 units
        QVERIFY(Item(venda, QStringLiteral("7891000100011"), 1));

        TPedidoVendaController c;
        TPedidoVendaModel &m = *c.PedidoVendaModel();
        m.CodPedido = venda;
        QVERIFY(c.ConsultaItem());
        QCOMPARE(DM->CdsItemPedido.RecordCount(), 3);
        DM->CdsItemPedido.Last();
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Codigo")).AsString(),
                 QStringLiteral("7891000100011"));
        // The box line was rung up second; with the lines in entry order, record number 1 is the
        // second row.
        DM->CdsItemPedido.SetRecNo(1);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("QuantTela")).AsInteger(), 2);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Unidade")).AsString(), QStringLiteral("CX"));
        // The price of one unit bought in a box, not of the box; the factor 12 is applied below.
        const double caixa12 =
            Sql(QStringLiteral(
                    "SELECT ROUND(PrecoVenda * 0.95, 4) FROM Produto WHERE CodigoBarras = '7891000100066'"))
                .toDouble();
        const double unidade =
            Sql(QStringLiteral("SELECT PrecoVenda FROM Produto WHERE CodigoBarras = '7891000100066'"))
                .toDouble();
        const TMoeda duasCaixas = TMoeda::FromDouble(12 * caixa12).Centavos() * 2;
        // ValorUnitario holds the price of one package, so twice that must equal the line's total
        // for two boxes.
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("ValorUnitario")).AsCurrency() * 2, duasCaixas);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Total")).AsCurrency(), duasCaixas);

        // Removes the third line, the other product, leaving one unit and two boxes; the total and
        // the stock check below count only these.
        m.CodItem = 3;
        m.Gerente = 1; // the manager who consented
        m.MotivoCancelamento = QStringLiteral("erro de leitura");
        QVERIFY(c.ExcluirItem());
        QVERIFY(!c.ExcluirItem()); // already gone: refused
        QVERIFY(c.ConsultaItem());
        QCOMPARE(DM->CdsItemPedido.RecordCount(), 2);

        m.Vendedor = 1;
        // Built from the database prices, independently of the model. With a unit price of 4.29
        // and boxes at 48.91 it would be 4.29 + 97.82 = 102.11, and the change from 500 would be
        // 397.89.
        const TMoeda total = TMoeda::FromDouble(unidade) + duasCaixas;
        m.TotalPedido = total.ToDouble();
        m.Dinheiro = TMoeda::FromDouble(500);
        m.Troco = m.Dinheiro - total;
        QVERIFY(c.Alterar());
        // A successful close must end its transaction too, or later work on this connection would
        // land inside it.
        QVERIFY(!DM->Conn.InTransaction());
        QCOMPARE(Estatus(venda), QStringLiteral("FECHADO"));
        // Both sides are compared as TMoeda, so binary fractions in the double read from the
        // server do not decide the result.
        QCOMPARE(
            TMoeda::FromDouble(
                Sql(QStringLiteral("SELECT Troco FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toDouble()),
            m.Troco);
        QVERIFY(c.BaixaEstoque());
        // 25 is the single unit plus two boxes of 12; the deleted line had another barcode.
        QCOMPARE(Sql(QStringLiteral("SELECT Quantidade FROM Produto WHERE CodigoBarras = '7891000100066'"))
                     .toInt(),
                 estoque - 25);
        // a paid sale takes no more items
        QVERIFY(!Item(venda, QStringLiteral("7891000100066"), 1));
    }

    // Closing fails inside the transaction: it is rolled back, the sale stays open with its items and
    // the connection is usable again.
    void failedCloseRollsBack() {
        // A register of its own, because its movement is closed below and the other slots still
        // need CaixaAberto open.
        const int caixa = NovoCaixa(true);
        const int venda = Iniciar(caixa);
        QVERIFY(venda > 0);
        QVERIFY(Item(venda, QStringLiteral("7891000100066"), 1));
        // Closes the register behind the controller's back, after the item went in, so that the
        // sale is valid up to the moment of closing.
        Exec(QStringLiteral("UPDATE MovimentoCaixa SET DataFechamento = NOW() WHERE CaixaID = %1 AND "
                            "DataFechamento IS NULL")
                 .arg(caixa));
        TPedidoVendaController c;
        c.PedidoVendaModel()->CodPedido = venda;
        c.PedidoVendaModel()->TotalPedido = 4.29;
        c.PedidoVendaModel()->Debito = TMoeda::FromDouble(4.29);
        QVERIFY(!c.Alterar());
        QVERIFY(!DM->Conn.InTransaction());
        QCOMPARE(Estatus(venda), QStringLiteral("ABERTO"));
        // The debit amount was set on the model, so a zero here shows that no part of the payment
        // stayed behind.
        QCOMPARE(
            Sql(QStringLiteral("SELECT Debito FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toDouble(),
            0.0);
        QVERIFY(c.ConsultaItem());
        QCOMPARE(DM->CdsItemPedido.RecordCount(), 1);
    }

    void cancellingRecordsOperatorAndReason() {
        const int venda = Iniciar(CaixaAberto);
        TPedidoVendaController c;
        c.PedidoVendaModel()->CodPedido = venda;
        c.PedidoVendaModel()->Vendedor = 1;
        c.PedidoVendaModel()->MotivoCancelamento = QStringLiteral("Cliente desistiu");
        QVERIFY(!c.Excluir()); // no manager's consent: refused
        c.PedidoVendaModel()->Gerente = 1;
        QVERIFY(c.Excluir());
        QCOMPARE(Estatus(venda), QStringLiteral("CANCELADO"));
        // CONCAT gives NULL if either part is NULL, so this one comparison needs both the operator
        // and the reason to be stored.
        QCOMPARE(Sql(QStringLiteral(
                         "SELECT CONCAT(OperadorCancelamento, '/', MotivoCancelamento) FROM PedidoVenda "
                         "WHERE Codigo = %1")
                         .arg(venda))
                     .toString(),
                 QStringLiteral("1/Cliente desistiu"));
        QVERIFY(!c.Excluir()); // only open sales
        // The range covers the whole of today and serves both reports below, RelCancelados and
        // RelVendas.
        c.PedidoVendaModel()->Dataini = DataHora::InicioDoDia(DataHora::Agora());
        c.PedidoVendaModel()->Datafim = DataHora::FimDoDia(DataHora::Agora());
        QVERIFY(c.RelCancelados());
        DM->CdsRelCancelados.Last();
        QCOMPARE(DM->CdsRelCancelados.FieldByName(QStringLiteral("Controle")).AsInteger(), venda);
        QCOMPARE(DM->CdsRelCancelados.FieldByName(QStringLiteral("MotivoCancelamento")).AsString(),
                 QStringLiteral("Cliente desistiu"));
        QVERIFY(c.RelVendas());
        QVERIFY(DM->CdsRelVendas.TemCampo(QStringLiteral("NomeCaixa")));
    }

    // A refused start (closed register) starts nothing, and the till does not take the last open sale
    // (another till's, or its own earlier one) for its new one.
    void refusedStartGivesNoSale() {
        // Leaves an open sale behind on purpose: a start that fell back on the last open sale
        // would return this code instead of 0.
        const int minha = Iniciar(CaixaAberto);
        QVERIFY(minha > 0);
        QCOMPARE(Iniciar(NovoCaixa(false)), 0);
        QVERIFY(DM->CdsPedidoVenda.RecordCount() > 0); // open sales exist, none is ours
    }

    // Two tills start sales at the same moment: every code this till learns is a sale it started.
    void twoTillsEachLearnTheirOwnSale() {
        // These two are touched by both threads while they run, hence atomic. erroOutra is a plain
        // string and may only be read after the join.
        std::atomic<bool> fim{false};
        std::atomic<int> daOutra{0};
        QString erroOutra;
        std::thread outra([&] {
            try {
                // The second till has a connection of its own; DM->Conn and Adm stay with the main
                // thread.
                TConexao c;
                c.Configurar(Lumetra(Banco));
                c.Conectar();
                while (!fim) {
                    Gateway::Executar(
                        c,
                        QStringLiteral("Call SP_InserirPedidoVenda "
                                       "(:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,"
                                       ":Caixa,:CodEmpresa,:CodCnpj) "),
                        [this](TQuery &q) {
                            q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Agora());
                            // Seller 2 marks the other till's sales, while this till uses seller
                            // 1; the checks at the end rest on that difference.
                            q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(2);
                            q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
                            q.ParamByName(QStringLiteral("TotalDesconto")).SetAsFloat(0);
                            q.ParamByName(QStringLiteral("TotalPedido")).SetAsFloat(0);
                            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(CaixaAberto);
                            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
                        });
                    ++daOutra;
                }
            } catch (const std::exception &e) {
                // An exception leaving the thread function would terminate the whole program, so
                // its text is kept and reported after the join.
                erroOutra = QString::fromUtf8(e.what());
            }
        });
        // The other till is inserting before our first sale and again after our last, so the two
        // really overlap however loaded the machine is.
        auto esperarOutra = [&](int alem) {
            for (int i = 0; i < 1000 && daOutra <= alem; ++i) // at most 10 s
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        esperarOutra(0);
        // The codes are only collected here and checked after the join: a failing QVERIFY returns
        // at once, and destroying a thread that is still joinable ends the program.
        QList<int> minhas;
        for (int i = 0; i < 30; ++i)
            minhas << Iniciar(CaixaAberto, 1);
        // The counter's value is copied on the call, so this waits for one more insert: called at
        // 57, it returns once the counter reaches 58.
        esperarOutra(daOutra);
        // Must come before the join, since the other till loops until it sees this flag.
        fim = true;
        outra.join();
        QVERIFY2(erroOutra.isEmpty(), qPrintable(erroOutra));
        for (int v : minhas) {
            QVERIFY(v > 0);
            QCOMPARE(Sql(QStringLiteral("SELECT Vendedor FROM PedidoVenda WHERE Codigo = %1").arg(v)).toInt(),
                     1);
        }
        QVERIFY(Sql(QStringLiteral("SELECT COUNT(*) FROM PedidoVenda WHERE Vendedor = 2")).toInt() > 0);
    }

    // VerificaItens answers true when the table has no items, so it is false with one item loaded
    // and true after clearing. The columns must survive the clearing, as the last check shows.
    void clearingItemsEmptiesTheGrid() {
        const int venda = Iniciar(CaixaAberto);
        QVERIFY(Item(venda, QStringLiteral("7891000100066"), 1));
        TPedidoVendaController c;
        c.PedidoVendaModel()->CodPedido = venda;
        QVERIFY(c.ConsultaItem());
        QVERIFY(!TPedidoVendaController::VerificaItens());
        c.LimparItens();
        QVERIFY(TPedidoVendaController::VerificaItens());
        QVERIFY(DM->CdsItemPedido.TemCampo(QStringLiteral("Total")));
    }

    // A model runs on the data module it is given, not on the program's: its items reach that module's
    // table, and the program's is neither read nor touched (here it is not even there).
    void modelRunsOnTheDataModuleItIsGiven() {
        const int venda = Iniciar(CaixaAberto);
        QVERIFY(Item(venda, QStringLiteral("7891000100066"), 2));
        TDM outro(Configuracao(), Lumetra(Banco));
        TDM *programa = DM;
        DM = nullptr;
        // Puts DM back on every way out, including the early return of a failing QVERIFY;
        // otherwise the later slots would run without a data module.
        const auto volta = qScopeGuard([programa] { DM = programa; });
        TPedidoVendaModel m;
        // A model made while DM is null starts without a data module, so one must be assigned
        // before its first query.
        QVERIFY(m.Dm == nullptr);
        m.Dm = &outro;
        // No controller is involved here, so the company and its CNPJ are set by hand; the other
        // slots never set them on the model.
        m.CodEmpresa = Empresa1;
        m.CodCnpj = QString::fromLatin1(Cnpj1);
        m.CodPedido = venda;
        QVERIFY(m.ConsultarItem());
        QCOMPARE(outro.CdsItemPedido.RecordCount(), 1);
        // One line holding two packages: the row count is 1 and the quantity 2.
        QCOMPARE(outro.CdsItemPedido.FieldByName(QStringLiteral("QuantTela")).AsInteger(), 2);
        m.CodBarras = QStringLiteral("7891000100066");
        QVERIFY(m.ConsultaProdutoVenda());
        QVERIFY(m.CodPro > 0);
    }

    // Without a server the caught operations say false; the look-up and the clearing raise.
    void uncaughtOperationsRaise() {
        TParametrosConexao p = Lumetra(Banco);
        // Only the socket path is wrong, so the failure comes from connecting and not from the
        // user or the database name.
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        TPedidoVendaController c;
        c.PedidoVendaModel()->CodBarras = QStringLiteral("7891000100066");
        QVERIFY_THROWS_EXCEPTION(EBancoDados, c.ConsultaProdutoVenda());
        QVERIFY_THROWS_EXCEPTION(EBancoDados, c.LimparItens());
        QVERIFY(!c.Inserir());
        QVERIFY(!c.Alterar());
        QVERIFY(!DM->Conn.InTransaction());
        QCOMPARE(c.IniciarVenda(), 0);
        // Checked after both the raising and the caught failures, so neither path may leave this
        // count above zero.
        QCOMPARE(TQuery::Vivas(), 0);
        // The connection belongs to the shared data module, so the working parameters go back in.
        DM->Conn.Configurar(Lumetra(Banco));
    }

private:
    // Runs a statement through Adm, outside the connection under test; the qualifier separates it
    // from Gateway::Executar, which the tills use.
    void Exec(const QString &sql) { DbFixture::Executar(Adm, sql); }
};

// Runs the slots with a core application only, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstPedidoVenda)
#include "tst_pedido_venda.moc"
