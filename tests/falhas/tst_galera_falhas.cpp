// The till on a three-node Galera cluster (started by tests/db/galera.sh, its folder in
// VAREKO_GALERA_PASTA) whose settings list the three nodes: the node the till is on is killed in a
// sale, at payment, between the close and the write-off, or hangs (SIGSTOP: the others put it out of
// their primary component) during a payment and a withdrawal; a node restarted rejoins while the till
// sells. Every sale is then checked on every node: closed once, items once, stock written off once,
// and the nodes hold the same rows.
#include "DbFixture.h"
#include "TesteCaixa.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UPedido.h"
#include "UPedidoVendaController.h"
#include "USangriaController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <csignal>
#include <thread>

using namespace DbFixture;
using namespace TesteCaixa;

namespace {

const QString Banco = QStringLiteral("vareko_t_galera_falhas");
const QString Leite = QStringLiteral("7891000100066");    // 4,29
const QString Macarrao = QStringLiteral("7891000100073"); // 3,49
const QString Arroz = QStringLiteral("7891000100011");    // 19,90
const QString NaoFinalizou = QStringLiteral("Não foi possível finalizar a venda. Tente novamente.");

// Stops the process (SIGSTOP) and returns once every thread of it has stopped: a call sent just
// after the signal could otherwise still be served.
bool Suspender(pid_t pid) {
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) return false;
    for (int i = 0; i < 500; ++i) {
        const QDir tarefas(QStringLiteral("/proc/%1/task").arg(pid));
        bool todas = true;
        for (const QString &id : tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile estado(tarefas.filePath(id + QStringLiteral("/stat")));
            if (!estado.open(QIODevice::ReadOnly)) continue; // a thread that has just ended
            const QByteArray linha = estado.readAll();
            const qsizetype fim = linha.lastIndexOf(')');
            todas = todas && fim > 0 && fim + 2 < linha.size() &&
                    (linha.at(fim + 2) == 'T' || linha.at(fim + 2) == 't');
        }
        if (todas) return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

class TstGaleraFalhas : public QObject {
    Q_OBJECT

    const QString Pasta = qEnvironmentVariable("VAREKO_GALERA_PASTA");
    const QString Script = QStringLiteral(VAREKO_FONTES "/scripts/db-server.sh");
    std::unique_ptr<TSessaoTeste> Sessao;
    std::unique_ptr<TFrmPedido> F;

    QString SocketDo(int no) const { return QStringLiteral("%1/no%2/mysqld.sock").arg(Pasta).arg(no); }
    pid_t PidDo(int no) const {
        QFile f(QStringLiteral("%1/no%2/mysqld.pid").arg(Pasta).arg(no));
        return f.open(QIODevice::ReadOnly) ? static_cast<pid_t>(f.readAll().trimmed().toInt()) : 0;
    }
    // start | kill, through the cluster script (start waits until the node is synced)
    bool No(int no, const char *acao) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {Script, QStringLiteral("cluster-node"), Pasta, QString::number(no),
                                         QString::fromLatin1(acao)});
        const bool ok = p.waitForFinished(300000) && p.exitCode() == 0;
        if (!ok) qWarning("%s", p.readAll().constData());
        return ok;
    }
    // The node the till's connection is on now.
    int NoDoCaixa() {
        const QString socket = Escalar(DM->Conn, QStringLiteral("SELECT @@socket")).toString();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/no(\\d+)/")).match(socket);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // A read on one node, after it has applied everything the cluster committed before it.
    QVariant NoSql(int no, const QString &sql) {
        TConexao c;
        c.Registrar = false;
        c.Configurar(AdminDo(no));
        Executar(c, QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        return Escalar(c, sql);
    }
    TParametrosConexao AdminDo(int no) const {
        TParametrosConexao p = Admin(Banco);
        p.Socket = SocketDo(no);
        return p;
    }
    bool Vivo(int no) {
        try {
            return NoSql(no, QStringLiteral("SELECT 1")).toInt() == 1;
        } catch (const EBancoDados &) {
            return false;
        }
    }
    // Killed: the till's watcher sees it (its own link may have been there) and finds another node.
    void Matar(int no) {
        QVERIFY(No(no, "kill"));
        // the others have put it out of the cluster (until then they wait for it)
        const int outro = no % 3 + 1;
        QTRY_COMPARE_WITH_TIMEOUT(
            NoSql(outro, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                        "WHERE VARIABLE_NAME = 'WSREP_CLUSTER_SIZE'"))
                .toInt(),
            2, 20000);
        QTest::qWait(1000);
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 10000);
    }
    // Holds a row lock (`travar`) on the node through the administrator's connection `trava` and
    // stops the node 1.5 s later from another thread (to be joined): a call of the till blocked on
    // that lock hangs with the call sent.
    std::thread TravarESuspender(int no, TConexao &trava, const QString &travar) {
        trava.Configurar(AdminDo(no));
        trava.StartTransaction();
        Executar(trava, travar);
        return std::thread([pid = PidDo(no)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            Suspender(pid);
        });
    }
    static QString TravaDaVenda(int venda) {
        return QStringLiteral("SELECT Codigo FROM PedidoVenda WHERE Codigo = %1 FOR UPDATE").arg(venda);
    }
    // The hung node killed (its lock gone with it) and started again: it rejoins the others.
    void Reviver(int no, TConexao &trava) {
        QVERIFY(No(no, "kill"));
        trava.Rollback();
        QVERIFY(No(no, "start"));
    }
    // status / written off / total / items / stock movements, on one node
    QString Venda(int no, int venda) {
        return NoSql(no, QStringLiteral(
                             "SELECT CONCAT(p.Estatus, '/', p.EstoqueBaixado, '/', p.TotalPedido, '/', "
                             "(SELECT GROUP_CONCAT(CONCAT(i.CodItem, ':', i.CodBarras) ORDER BY i.CodItem) "
                             "FROM ItemPedidoVenda i WHERE i.CodPedido = p.Codigo), '/', "
                             "(SELECT COUNT(*) FROM Kardex k WHERE k.Pedido = p.Codigo)) "
                             "FROM PedidoVenda p WHERE p.Codigo = %1")
                             .arg(venda))
            .toString();
    }
    // The sale as `esperado` on every node.
    void EmTodos(int venda, const QString &esperado) {
        for (int no = 1; no <= 3; ++no)
            QTRY_COMPARE_WITH_TIMEOUT(Venda(no, venda), esperado, 10000);
    }
    // The rows that matter, alike on every node.
    void NosIguais() {
        const QString soma = QStringLiteral(
            "SELECT CONCAT_WS('/', (SELECT COUNT(*) FROM PedidoVenda), (SELECT SUM(TotalPedido) FROM "
            "PedidoVenda WHERE Estatus = 'FECHADO'), (SELECT COUNT(*) FROM ItemPedidoVenda), "
            "(SELECT COUNT(*) FROM Kardex), (SELECT SUM(Quantidade) FROM Produto), "
            "(SELECT COUNT(*) FROM Sangria), (SELECT SUM(Lancamentos) FROM MovimentoCaixa))");
        const QString no1 = NoSql(1, soma).toString();
        QVERIFY(!no1.isEmpty());
        for (int no = 2; no <= 3; ++no)
            QTRY_COMPARE_WITH_TIMEOUT(NoSql(no, soma).toString(), no1, 10000);
    }
    int Estoque(const QString &barras) {
        return NoSql(1,
                     QStringLiteral("SELECT Quantidade FROM Produto WHERE CodigoBarras = '%1'").arg(barras))
            .toInt();
    }

    QString Caption() { return Texto(F.get(), "PnPesquisar"); }
    QString Conecta() { return Texto(F.get(), "lblConecta"); }
    void Tecla(Qt::Key k) { TesteCaixa::Tecla(F.get(), k); }
    void Barras(const QString &codigo) { TesteCaixa::Barras(F.get(), codigo); }
    int Itens() { return DM->CdsItemPedido.RecordCount(); }
    void PagarDebito(TGravadorMensagens &g) {
        g->Respostas.push_back(false); // no receipt
        NoModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_F5); });
        Tecla(Qt::Key_F7);
    }
    int NovaVenda() {
        Tecla(Qt::Key_F2);
        return Texto(F.get(), "EdtCodigo").toInt();
    }

private slots:
    void initTestCase() {
        if (Pasta.isEmpty()) QSKIP("sem cluster: tests/db/galera.sh roda este teste no cluster que inicia");
        TPedidoVendaController::PeriodoSondagem = std::chrono::milliseconds(500);
        Sessao = std::make_unique<TSessaoTeste>(Banco, QStringLiteral("caixa"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        // the till's settings list the three nodes; the cashier's answer time-out, as in a store
        TParametrosConexao p = DM->Conn.Parametros();
        p.Socket = QStringLiteral("%1,%2,%3").arg(SocketDo(1), SocketDo(2), SocketDo(3));
        p.TimeoutLeitura = p.TimeoutEscrita = TDM::TempoLeituraCaixa;
        DM->Conn.Configurar(p);
        QCOMPARE(DM->Conn.Servidores(), size_t(3));
        QCOMPARE(NoDoCaixa(), 1);
        TConexao adm;
        adm.Configurar(AdminDo(1));
        for (const auto &[barras, preco] : {std::pair{Leite, "4.29"}, {Macarrao, "3.49"}, {Arroz, "19.90"}})
            Executar(adm, QStringLiteral("UPDATE Produto SET Custo = %1, Margem = 0, CustoFinal = 0 "
                                         "WHERE CodigoBarras = '%2'")
                              .arg(QLatin1String(preco), barras));
        if (NoSql(1, QStringLiteral("SELECT COUNT(*) FROM MovimentoCaixa WHERE CaixaID = 2 AND Aberto = 1"))
                .toInt() == 0)
            AbrirCaixa(2);
    }
    void cleanupTestCase() {
        F.reset();
        Sessao.reset();
    }
    void init() {
        for (int no = 1; no <= 3; ++no) {
            ::kill(PidDo(no), SIGCONT); // a test that failed while a node hung
            if (!Vivo(no)) QVERIFY(No(no, "start"));
        }
        DM->CdsItemPedido.Close();
        DM->CdsPedidoVenda.Close();
        F = std::make_unique<TFrmPedido>();
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 10000);
    }
    void cleanup() { F.reset(); }

    // Killed in the middle of a sale: the next scan goes to another node without a word to the
    // cashier, the sale goes on and closes; the node restarted rejoins with the same rows.
    void nodeKilledInASale() {
        TGravadorMensagens g;
        const int venda = NovaVenda();
        Barras(Leite);
        Barras(Macarrao);
        const int morto = NoDoCaixa();
        Matar(morto);
        const int vistas = g->Vistas.size();
        Barras(Arroz);
        QCOMPARE(g->Vistas.size(), vistas);
        QCOMPARE(Itens(), 3);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("27,68"));
        QVERIFY(NoDoCaixa() != morto);
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QVERIFY(No(morto, "start"));
        EmTodos(venda, QStringLiteral("FECHADO/1/27.6800/1:%1,2:%2,3:%3/3").arg(Leite, Macarrao, Arroz));
        NosIguais();
    }

    // Killed at payment after the close committed (another node's connection makes that close, as
    // a close whose answer was lost): F7 goes to another node, finds the sale closed and goes on;
    // the stock written off once.
    void nodeKilledAtPaymentAfterTheCommit() {
        TGravadorMensagens g;
        const int venda = NovaVenda();
        Barras(Leite);
        const int leite = Estoque(Leite);
        const int morto = NoDoCaixa();
        TConexao outra;
        TParametrosConexao p = Lumetra(Banco);
        p.Socket = SocketDo(morto % 3 + 1);
        outra.Configurar(p);
        Gateway::Executar(outra, TextoChamada(QStringLiteral("SP_AlterarPedidoVenda")), [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Data")).SetAsDateTime(1);
            q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(4.29);
            for (const char *m : {"Debito", "Credito", "Cheque", "Outros", "Pix", "Troco"})
                q.ParamByName(QString::fromLatin1(m)).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("Dinheiro")).SetAsCurrency(4.29);
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
        });
        Matar(morto);
        const int vistas = g->Vistas.size();
        PagarDebito(g);
        QVERIFY2(Caption() == u"Caixa Livre", qPrintable(g->Textos().mid(vistas).join(u'|')));
        QVERIFY(!g->Textos().mid(vistas).contains(NaoFinalizou));
        QVERIFY(No(morto, "start"));
        EmTodos(venda, QStringLiteral("FECHADO/1/4.2900/1:%1/1").arg(Leite));
        QCOMPARE(Estoque(Leite), leite - 1);
        NosIguais();
    }

    // The node hangs while an item is stored (held first by a lock on the sale): the call gives up,
    // another node's item list says it was not stored, the cashier is told to scan it again, and
    // the item is in the sale once.
    void nodeHungWhileAnItemIsStored() {
        TGravadorMensagens g;
        const int venda = NovaVenda();
        Barras(Leite);
        const int parado = NoDoCaixa();
        TConexao trava;
        std::thread parar = TravarESuspender(parado, trava, TravaDaVenda(venda));
        const int vistas = g->Vistas.size();
        Barras(Macarrao);
        parar.join();
        QCOMPARE(g->Textos().mid(vistas),
                 QStringList{QStringLiteral("Não foi possível incluir o item. Tente novamente.")});
        QCOMPARE(Itens(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 15000);
        Barras(Macarrao);
        QCOMPARE(Itens(), 2);
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        Reviver(parado, trava);
        EmTodos(venda, QStringLiteral("FECHADO/1/7.7800/1:%1,2:%2/2").arg(Leite, Macarrao));
        NosIguais();
    }

    // The node hangs in the middle of the close (held first by a lock on the sale, so that it hangs
    // with the close sent; the others then put it out of their primary component): the call gives
    // up, another node says the sale is still open, the cashier is told and F7 again closes it
    // there, once. The hung node, killed and restarted, holds the same.
    void nodeHungAtPayment() {
        TGravadorMensagens g;
        const int venda = NovaVenda();
        Barras(Leite);
        Barras(Arroz);
        const int parado = NoDoCaixa();
        TConexao trava;
        std::thread parar = TravarESuspender(parado, trava, TravaDaVenda(venda));
        const int vistas = g->Vistas.size();
        PagarDebito(g);
        parar.join();
        QVERIFY2(g->Textos().mid(vistas).filter(NaoFinalizou).size() == 1,
                 qPrintable(g->Textos().mid(vistas).join(u'|')));
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
        QCOMPARE(Itens(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 15000);
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QVERIFY(NoDoCaixa() != parado);
        Reviver(parado, trava);
        EmTodos(venda, QStringLiteral("FECHADO/1/24.1900/1:%1,2:%2/2").arg(Leite, Arroz));
        NosIguais();
    }

    // Killed after the close and write-off, while the receipt is printed (the printer is missing and
    // the node is killed as its error shows): the sale is done and the till free; the next sale
    // starts on another node at once.
    void nodeKilledBetweenCloseAndWriteOff() {
        TGravadorMensagensDe<TMensageiroComGancho> g;
        const QString impressora = DM->Configuracao.DispositivoImpressora;
        const auto volta = qScopeGuard([&] { DM->Configuracao.DispositivoImpressora = impressora; });
        DM->Configuracao.DispositivoImpressora = QStringLiteral("/nonexistent/impressora");
        const int venda = NovaVenda();
        Barras(Macarrao);
        Barras(Macarrao);
        const int morto = NoDoCaixa();
        g->AoMostrar = [&](const QString &texto) {
            if (texto == u"Erro ao gerar o Cupom!") QVERIFY(No(morto, "kill"));
        };
        g->Respostas.push_back(true); // a receipt
        NoModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_F5); });
        Tecla(Qt::Key_F7);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Itens(), 0);
        g->AoMostrar = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 10000);
        const int proxima = NovaVenda();
        QVERIFY(proxima > venda);
        Barras(Leite);
        QCOMPARE(Itens(), 1);
        QVERIFY(No(morto, "start"));
        EmTodos(venda, QStringLiteral("FECHADO/1/6.9800/1:%1,2:%1/2").arg(Macarrao));
        EmTodos(proxima, QStringLiteral("ABERTO/0/0.0000/1:%1/0").arg(Leite));
        TGravadorMensagens m;
        PagarDebito(m);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        NosIguais();
    }

    // The node hangs during a withdrawal (held first by a lock on the register, so that it hangs
    // with the withdrawal sent): the call gives up, another node says it was not booked, and the
    // operator's second try books it once.
    void nodeHungDuringAWithdrawal() {
        const QString motivo = QStringLiteral("galera %1").arg(QDateTime::currentMSecsSinceEpoch());
        TSangriaController c;
        TSangriaModel &m = *c.SangriaModel;
        m.DataHora = 1;
        m.Operador = 1;
        m.Motivo = motivo;
        m.Caixa = 2;
        m.Valor = 10;
        const int parado = NoDoCaixa();
        TConexao trava;
        std::thread parar = TravarESuspender(
            parado, trava, QStringLiteral("SELECT CaixaID FROM Caixa WHERE CaixaID = 2 FOR UPDATE"));
        const bool gravou = c.inserir();
        parar.join();
        QVERIFY(!gravou);
        QVERIFY2(m.MensagemErro.isEmpty(), qPrintable(m.MensagemErro)); // known not booked
        QVERIFY(c.inserir());
        QVERIFY(NoDoCaixa() != parado);
        Reviver(parado, trava);
        const QString contar = QStringLiteral("SELECT COUNT(*) FROM Sangria WHERE Motivo = '%1'").arg(motivo);
        for (int no = 1; no <= 3; ++no)
            QTRY_COMPARE_WITH_TIMEOUT(NoSql(no, contar).toInt(), 1, 10000);
        NosIguais();
    }

    // A node that was down rejoins (IST: only what it missed) while the till goes on selling.
    void nodeRejoinsWhileTheTillSells() {
        TGravadorMensagens g;
        const int outro = NoDoCaixa() % 3 + 1;
        QVERIFY(No(outro, "kill"));
        const int antes = NovaVenda();
        Barras(Leite);
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QProcess volta;
        volta.start(QStringLiteral("bash"), {Script, QStringLiteral("cluster-node"), Pasta,
                                             QString::number(outro), QStringLiteral("start")});
        QVERIFY(volta.waitForStarted());
        QList<int> vendas;
        while (volta.state() != QProcess::NotRunning && vendas.size() < 30) {
            vendas << NovaVenda();
            Barras(Arroz);
            PagarDebito(g);
            QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        }
        QVERIFY(volta.waitForFinished(300000));
        QCOMPARE(volta.exitCode(), 0);
        EmTodos(antes, QStringLiteral("FECHADO/1/4.2900/1:%1/1").arg(Leite));
        for (int v : vendas)
            EmTodos(v, QStringLiteral("FECHADO/1/19.9000/1:%1/1").arg(Arroz));
        NosIguais();
    }
};

QTEST_MAIN(TstGaleraFalhas)
#include "tst_galera_falhas.moc"
