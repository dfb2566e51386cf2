// Faults the till must survive, against a MariaDB server of the test's own (started in a temporary
// folder, on its own socket) that the test kills with SIGKILL and starts again on the same data:
// the server gone in the middle of a sale, gone while a sale is being closed, and the till program
// itself killed in the middle of a sale (a child process: this program run with --caixa-morto).
#include "DbFixture.h"
#include "TesteCaixa.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UCaixaController.h"
#include "UPedido.h"
#include "UPedidoVendaController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace DbFixture;
using namespace TesteCaixa;

namespace {

const QString Banco = QStringLiteral("vareko_t_falhas");
const QString SemConexao = QStringLiteral("Sem conexão com a Internet. Operação não realizada.");
const QString Leite = QStringLiteral("7891000100066");    // 4,29
const QString Macarrao = QStringLiteral("7891000100073"); // 3,49
const QString Arroz = QStringLiteral("7891000100011");    // 19,90

// A server of the test's own: stopped and started again on the same data folder and socket. A
// watcher stops it and removes the folder when this program ends in any way, so a failed run leaves
// no server behind.
class TServidorProprio {
public:
    QString Dados() const { return FPasta.filePath(QStringLiteral("db")); }
    QString Socket() const { return Dados() + QStringLiteral("/mysqld.sock"); }

    // Starts it (nothing when it runs); empty on success, else the script's output.
    QString Iniciar() {
        if (!FPasta.isValid()) return QStringLiteral("pasta temporária");
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {FScript, QStringLiteral("start"), Dados(), QStringLiteral("--"),
                                         QStringLiteral("--innodb-flush-log-at-trx-commit=2"),
                                         QStringLiteral("--innodb-buffer-pool-size=64M")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) return QString::fromUtf8(p.readAll());
        if (!FVigia) {
            FVigia = QProcess::startDetached(
                QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 1; done; \"$2\" stop \"$3\" "
                                ">/dev/null 2>&1; rm -rf \"$4\""),
                 QStringLiteral("vigia"), QString::number(getpid()), FScript, Dados(), FPasta.path()});
        }
        return {};
    }
    // Stops (SIGSTOP: it hangs, its connections stay open without an answer) or resumes it.
    // SIGSTOP returns only once every thread of the server has stopped: a call sent just after it
    // must find the server hung, not served in the moment before the stop took effect.
    bool Sinal(int sinal) {
        const pid_t pid = Pid();
        if (pid <= 0 || ::kill(pid, sinal) != 0) return false;
        if (sinal != SIGSTOP) return true;
        for (int i = 0; i < 500; ++i) {
            if (Parado(pid)) return true;
            QThread::msleep(10);
        }
        return false;
    }
    static bool Parado(pid_t pid) {
        const QDir tarefas(QStringLiteral("/proc/%1/task").arg(pid));
        const QStringList ids = tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (ids.isEmpty()) return false;
        for (const QString &id : ids) {
            QFile estado(tarefas.filePath(id + QStringLiteral("/stat")));
            if (!estado.open(QIODevice::ReadOnly)) continue; // a thread that has just ended
            const QByteArray linha = estado.readAll();
            const qsizetype fim = linha.lastIndexOf(')');
            if (fim < 0 || fim + 2 >= linha.size()) return false;
            const char s = linha.at(fim + 2);
            if (s != 'T' && s != 't') return false;
        }
        return true;
    }
    // The server dies at once (SIGKILL), as on a crash or a power cut of its machine.
    bool Matar() {
        const pid_t pid = Pid();
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0) return false;
        for (int i = 0; i < 200; ++i) {
            QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!estado.open(QIODevice::ReadOnly) || estado.readAll().contains(") Z ")) return true;
            QThread::msleep(50);
        }
        return false;
    }
    void Parar() { QProcess::execute(QStringLiteral("bash"), {FScript, QStringLiteral("stop"), Dados()}); }

private:
    pid_t Pid() const {
        QFile f(Dados() + QStringLiteral("/mysqld.pid"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }
    QTemporaryDir FPasta;
    const QString FScript = QStringLiteral(VAREKO_FONTES "/scripts/db-server.sh");
    bool FVigia = false;
};

void ParametrosFechamento(TQuery &q, int venda, double total) {
    q.ParamByName(QStringLiteral("Data")).SetAsDateTime(1);
    q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(0);
    q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
    q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
    q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(total);
    for (const char *p : {"Debito", "Credito", "Cheque", "Outros", "Pix", "Troco"})
        q.ParamByName(QString::fromLatin1(p)).SetAsCurrency(0);
    q.ParamByName(QStringLiteral("Dinheiro")).SetAsCurrency(total);
    q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
}

// The child: a till that rings three items up, has the payment's closing transaction under way and
// then waits to be killed. It says "pronto <sale>" on its output when it is there.
int CaixaMorto(const QString &banco) {
    TGravadorMensagens g; // a message would wait for an operator
    auto dm = CriarDM(banco);
    if (!TSessaoTeste::Entrar(QStringLiteral("caixa"))) return 2;
    TFrmPedido f;
    f.show();
    f.NovaVenda();
    if (f.CodPedido <= 0) return 3;
    auto *barras = f.findChild<QLineEdit *>(QStringLiteral("EdtCodBarras"));
    for (const QString &b : {Leite, Macarrao, Leite}) {
        barras->setText(b);
        f.InserirItem();
    }
    if (DM->CdsItemPedido.RecordCount() != 3) return 4;
    DM->Conn.StartTransaction();
    Gateway::Executar(DM->Conn, TextoChamada(QStringLiteral("SP_AlterarPedidoVenda")),
                      [&](TQuery &q) { ParametrosFechamento(q, f.CodPedido, f.TotalPedido.ToDouble()); });
    std::printf("pronto %d\n", f.CodPedido);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

class TstFalhas : public QObject {
    Q_OBJECT
    TServidorProprio Servidor;
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    std::unique_ptr<TFrmPedido> F;

    // The administrator's connection reconnects on the call after the one that found it lost.
    QVariant Sql(const QString &s) {
        try {
            return Escalar(Adm, s);
        } catch (const EBancoDados &e) {
            if (!e.ConexaoPerdida) throw;
            return Escalar(Adm, s);
        }
    }
    QString Venda(int venda) {
        return Sql(QStringLiteral(
                       "SELECT CONCAT(p.Estatus, '/', p.EstoqueBaixado, '/', p.TotalPedido, '/', "
                       "(SELECT GROUP_CONCAT(CONCAT(i.CodItem, ':', i.CodBarras) ORDER BY i.CodItem) "
                       "FROM ItemPedidoVenda i WHERE i.CodPedido = p.Codigo), '/', "
                       "(SELECT COUNT(*) FROM Kardex k WHERE k.Pedido = p.Codigo)) "
                       "FROM PedidoVenda p WHERE p.Codigo = %1")
                       .arg(venda))
            .toString();
    }
    int Estoque(const QString &barras) {
        return Sql(QStringLiteral("SELECT Quantidade FROM Produto WHERE CodigoBarras = '%1'").arg(barras))
            .toInt();
    }
    void Reiniciar() {
        const QString erro = Servidor.Iniciar();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
    void Matar() { QVERIFY(Servidor.Matar()); }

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
    // A sale rung up through the controller, as the till does it.
    int VendaComItens(const QStringList &barras) {
        TPedidoVendaController c;
        TPedidoVendaModel &m = *c.PedidoVendaModel();
        m.Vendedor = 2;
        m.Caixa = 2;
        m.CodPedido = c.IniciarVenda();
        for (const QString &b : barras) {
            m.CodBarras = b;
            if (!c.ConsultaProdutoVenda()) return 0;
            m.Produto = m.CodPro;
            m.Quantidade = m.QuantTela = 1;
            m.ValorUnitario = m.Total = m.PrecoVenda;
            if (!c.InserirItem()) return 0;
        }
        return m.CodPedido;
    }

    // The till's check period in these tests, and a long one for a test that must act between two
    // checks.
    static constexpr std::chrono::milliseconds Periodo{500}, PeriodoLongo{5000};
    // The till opened afresh, checking its server every `periodo`.
    void Reabrir(std::chrono::milliseconds periodo) {
        F.reset();
        TPedidoVendaController::PeriodoSondagem = periodo;
        init();
        TPedidoVendaController::PeriodoSondagem = Periodo;
    }

private slots:
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        // The till checks its server four times as often as in a store, so that the tests wait less
        // for a check to notice an outage or a return; the answer time-outs stay the store's.
        TPedidoVendaController::PeriodoSondagem = Periodo;
        Reiniciar();
        // every connection of this program (and of its child) goes to the server of its own
        qputenv("VAREKO_TESTE_SOCKET", Servidor.Socket().toLocal8Bit());
        Sessao = std::make_unique<TSessaoTeste>(Banco, QStringLiteral("caixa"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        // prices without margin, so the totals read plainly
        for (const auto &[barras, preco] : {std::pair{Leite, "4.29"}, {Macarrao, "3.49"}, {Arroz, "19.90"}})
            DbFixture::Executar(Adm,
                                QStringLiteral("UPDATE Produto SET Custo = %1, Margem = 0, CustoFinal = 0 "
                                               "WHERE CodigoBarras = '%2'")
                                    .arg(QLatin1String(preco), barras));
        if (Sql(QStringLiteral("SELECT COUNT(*) FROM MovimentoCaixa WHERE CaixaID = 2 AND Aberto = 1"))
                .toInt() == 0)
            AbrirCaixa(2);
    }
    void cleanupTestCase() {
        F.reset();
        Sessao.reset();
        Servidor.Parar();
    }
    void init() {
        Reiniciar(); // a test that failed half-way may have left it stopped
        DM->CdsItemPedido.Close();
        DM->CdsPedidoVenda.Close();
        F = std::make_unique<TFrmPedido>();
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
    }
    void cleanup() {
        Servidor.Sinal(SIGCONT); // a test that failed while it hung
        F.reset();
    }

    // The server stops with the till free and again in the middle of a sale: "Offline" within five
    // seconds (at once when a call finds it gone), F2, items and F7 refused with the connection
    // message without a freeze; once it is back the same sale goes on, every item once.
    void serverStoppedDuringASale() {
        TGravadorMensagens g;
        QCOMPARE(Conecta(), QStringLiteral("Online"));
        Matar();
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Offline"), 6000);
        QVERIFY(Filho(F.get(), "ImgOnline")->isHidden());
        QVERIFY(!Filho(F.get(), "ImgOffline")->isHidden());
        Tecla(Qt::Key_F2);
        QCOMPARE(g->Vistas.last().Texto, SemConexao);
        QVERIFY(Filho(F.get(), "BtnIncluir")->isEnabled()); // F2 again once online
        QVERIFY(!Filho(F.get(), "BtnPagamento")->isEnabled());

        Reiniciar();
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 12000);
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        QVERIFY(venda > 0);
        Barras(Leite);
        Barras(Macarrao);
        QCOMPARE(Itens(), 2);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("7,78"));

        // gone before the probe noticed: the ring-up that finds out says so and turns the light red
        Matar();
        const int vistas = g->Vistas.size();
        QElapsedTimer t;
        t.start();
        Barras(Arroz);
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(g->Vistas.size(), vistas + 1);
        QCOMPARE(g->Vistas.last().Texto, SemConexao);
        QCOMPARE(Conecta(), QStringLiteral("Offline"));
        // while offline: items and payment refused, the sale kept as it was
        t.restart();
        Barras(Arroz);
        QCOMPARE(g->Vistas.last().Texto, SemConexao);
        PagarDebito(g);
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(g->Vistas.last().Texto, SemConexao);
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
        QCOMPARE(Itens(), 2);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("7,78"));

        Reiniciar();
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 12000);
        QCOMPARE(Texto(F.get(), "EdtCodigo").toInt(), venda);
        Barras(Arroz);
        QCOMPARE(Itens(), 3);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("27,68"));
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Venda(venda),
                 QStringLiteral("FECHADO/1/27.6800/1:%1,2:%2,3:%3/3").arg(Leite, Macarrao, Arroz));
    }

    // The server hangs (SIGSTOP) in the middle of a sale: the probe that gets no answer turns the
    // light red, and item entry and F7 are refused at once instead of waiting behind that probe for
    // the connection; once the server answers again the same sale goes on.
    void serverHungDuringASale() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(Leite);
        QVERIFY(Servidor.Sinal(SIGSTOP));
        // the check under way when it hung, or the next one, gets no answer in time
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Offline"), 5000);
        const int vistas = g->Vistas.size();
        QElapsedTimer t;
        t.start();
        Barras(Macarrao);
        PagarDebito(g);
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(g->Textos().mid(vistas).filter(SemConexao).size(), 2);
        QCOMPARE(Itens(), 1);
        QVERIFY(Servidor.Sinal(SIGCONT));
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 12000);
        Barras(Macarrao);
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Venda(venda), QStringLiteral("FECHADO/1/7.7800/1:%1,2:%2/2").arg(Leite, Macarrao));
    }

    // The server hangs just before an item is rung up, before any check has seen it: the call gives
    // up within the cashier's answer time-out, the till is free again within ten seconds with the
    // connection message, and the item is not in the sale.
    void hungServerFreesTheTillWithinTenSeconds() {
        TGravadorMensagens g;
        // the program's connection has the cashier's answer time-out (this test's was made with the
        // library's default)
        QVERIFY(TDM::ParametrosDe(DM->Configuracao).TimeoutLeitura == TDM::TempoLeituraCaixa);
        DM->Conn.TempoLeitura(TDM::TempoLeituraCaixa);
        const auto volta = qScopeGuard([] { DM->Conn.TempoLeitura(TParametrosConexao().TimeoutLeitura); });
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(Leite);
        QSignalSpy verificada(F.get(), &TFrmPedido::ConexaoVerificada);
        QVERIFY(verificada.wait(5000)); // a check has just answered
        QVERIFY(Servidor.Sinal(SIGSTOP));
        QElapsedTimer t;
        t.start();
        Barras(Macarrao);
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(g->Vistas.last().Texto, SemConexao);
        QCOMPARE(Itens(), 1);
        QVERIFY(Servidor.Sinal(SIGCONT));
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 12000);
        QCOMPARE(Venda(venda), QStringLiteral("ABERTO/0/0.0000/1:%1/0").arg(Leite));
    }

    // A call of the screens holds the connection far longer than a check waits: the check has a
    // connection of its own, so the light stays green on a healthy server.
    void busyCallNeverTurnsTheLightRed() {
        QCOMPARE(Conecta(), QStringLiteral("Online"));
        QSignalSpy verificada(F.get(), &TFrmPedido::ConexaoVerificada);
        std::atomic<bool> soltar{false};
        std::thread ocupada([&] {
            auto trava = DM->Conn.Travar();
            while (!soltar)
                QThread::msleep(10);
        });
        QTest::qWait(6500);
        soltar = true;
        ocupada.join();
        QVERIFY(verificada.size() >= 2);
        for (const QList<QVariant> &v : verificada)
            QVERIFY(v.constFirst().toBool());
        QCOMPARE(Conecta(), QStringLiteral("Online"));
    }

    // The link drops between the manager's consent and the deletion at F4: told as at item entry
    // (light red, the connection message), nothing changed; the item is still there afterwards.
    void lostLinkAtF4() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(Leite);
        Barras(Macarrao);
        g->Entradas = {QStringLiteral("1")};
        NoModal([this](QDialog *d) {
            Edit(d, "EdtUsuario")->setText(QStringLiteral("gerente"));
            Edit(d, "EdtSenha")->setText(TSessaoTeste::SenhaDemo(QStringLiteral("gerente")));
            Edit(d, "EdtMotivo")->setText(QStringLiteral("errado"));
            Filho<QPushButton>(d, "BtnAcesso")->click();
            Matar();
            if (d->isVisible()) d->close();
        });
        const int vistas = g->Vistas.size();
        Tecla(Qt::Key_F4);
        QCOMPARE(g->Textos().mid(vistas).filter(SemConexao).size(), 1);
        QCOMPARE(g->Vistas.last().Texto, SemConexao); // after the item number was asked
        QCOMPARE(Conecta(), QStringLiteral("Offline"));
        QCOMPARE(Itens(), 2);
        Reiniciar();
        QCOMPARE(Venda(venda), QStringLiteral("ABERTO/0/0.0000/1:%1,2:%2/0").arg(Leite, Macarrao));
    }

    // The server stops at the moment of F7: closing fails, the sale stays open with its items and
    // nothing written off; after it is back, F7 again closes it and writes it off once.
    void serverStoppedAtPayment() {
        Reabrir(PeriodoLongo);
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(Leite);
        Barras(Leite);
        const int leite = Estoque(Leite);
        QSignalSpy verificada(F.get(), &TFrmPedido::ConexaoVerificada);
        QVERIFY(verificada.wait(7000)); // a check has just answered: the next one is five seconds away
        Matar();
        PagarDebito(g);
        QCOMPARE(g->Vistas.last().Texto,
                 QStringLiteral("Não foi possível finalizar a venda. Tente novamente."));
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
        QCOMPARE(Itens(), 2);
        Reiniciar();
        QCOMPARE(Venda(venda), QStringLiteral("ABERTO/0/0.0000/1:%1,2:%1/0").arg(Leite));
        QCOMPARE(Estoque(Leite), leite);
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 12000);
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Venda(venda), QStringLiteral("FECHADO/1/8.5800/1:%1,2:%1/2").arg(Leite));
        QCOMPARE(Estoque(Leite), leite - 2);
    }

    // The close reached the server but its answer did not (the link dropped between the commit and
    // the reply; here another connection makes that close): F7 again finds the sale closed and the
    // till goes on, instead of refusing the payment for ever; the stock written off once.
    void closeCommittedButAnswerLost() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(Leite);
        const int leite = Estoque(Leite);
        TConexao outra;
        outra.Configurar(Lumetra(Banco));
        outra.Conectar();
        Gateway::Executar(outra, TextoChamada(QStringLiteral("SP_AlterarPedidoVenda")),
                          [&](TQuery &q) { ParametrosFechamento(q, venda, 4.29); });
        const int vistas = g->Vistas.size();
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QVERIFY(!g->Textos().mid(vistas).contains(
            QStringLiteral("Não foi possível finalizar a venda. Tente novamente.")));
        QCOMPARE(Venda(venda), QStringLiteral("FECHADO/1/4.2900/1:%1/1").arg(Leite));
        QCOMPARE(Estoque(Leite), leite - 1);
    }

    // The server dies after the sale was closed and written off, while the receipt is printed (here
    // the printer is missing, and the server is killed as its error shows): the sale is done, so the
    // till is free with an empty grid and a red light, without the server's raw error.
    void serverStoppedAfterTheClose() {
        TGravadorMensagensDe<TMensageiroComGancho> g;
        const QString impressora = DM->Configuracao.DispositivoImpressora;
        const auto volta = qScopeGuard([&] { DM->Configuracao.DispositivoImpressora = impressora; });
        DM->Configuracao.DispositivoImpressora = QStringLiteral("/nonexistent/impressora");
        const QString erroCupom = QStringLiteral("Erro ao gerar o Cupom!");
        g->AoMostrar = [&](const QString &texto) {
            if (texto == erroCupom) Servidor.Matar();
        };
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(Leite);
        const int vistas = g->Vistas.size();
        g->Respostas.push_back(true); // a receipt
        NoModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_F5); });
        Tecla(Qt::Key_F7);
        QCOMPARE(g->Textos().mid(vistas).filter(QRegularExpression(QStringLiteral("^(?!Deseja)"))),
                 QStringList{erroCupom});
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Itens(), 0);
        QCOMPARE(Conecta(), QStringLiteral("Offline"));
        Reiniciar();
        QCOMPARE(Venda(venda), QStringLiteral("FECHADO/1/4.2900/1:%1/1").arg(Leite));
        QTRY_COMPARE_WITH_TIMEOUT(Conecta(), QStringLiteral("Online"), 12000);
        Tecla(Qt::Key_F2);
        QVERIFY(Texto(F.get(), "EdtCodigo").toInt() > venda);
        QCOMPARE(Itens(), 0);
    }

    // The server stops after the sale was closed and before the till's write-off call, or inside the
    // closing transaction: the sale is never paid without its write-off, and the till's next try
    // (F7 again, or the write-off again) writes it off exactly once.
    void serverStoppedBetweenCloseAndWriteOff_data() {
        QTest::addColumn<bool>("dentro");
        QTest::newRow("after the close committed") << false;
        QTest::newRow("inside the close's transaction") << true;
    }
    void serverStoppedBetweenCloseAndWriteOff() {
        QFETCH(bool, dentro);
        const int venda = VendaComItens({Leite, Macarrao, Leite});
        QVERIFY(venda > 0);
        const int leite = Estoque(Leite), macarrao = Estoque(Macarrao);
        TPedidoVendaController c;
        TPedidoVendaModel &m = *c.PedidoVendaModel();
        m.CodPedido = venda;
        m.Vendedor = 2;
        m.TotalPedido = 12.07;
        m.Dinheiro = TMoeda::FromDouble(12.07);
        if (!dentro) {
            QVERIFY(c.Alterar());
            Matar();
            QVERIFY(!c.BaixaEstoque());
        } else {
            DM->Conn.StartTransaction();
            Gateway::Executar(DM->Conn, TextoChamada(QStringLiteral("SP_AlterarPedidoVenda")),
                              [&](TQuery &q) { ParametrosFechamento(q, venda, 12.07); });
            Matar();
            QVERIFY_THROWS_EXCEPTION(EBancoDados, DM->Conn.Commit());
            DM->Conn.Rollback();
        }
        Reiniciar();
        const QString itens = QStringLiteral("1:%1,2:%2,3:%1").arg(Leite, Macarrao);
        if (dentro) {
            QCOMPARE(Venda(venda), QStringLiteral("ABERTO/0/0.0000/%1/0").arg(itens));
            QCOMPARE(Estoque(Leite), leite);
            QVERIFY(c.Alterar());
        } else {
            QCOMPARE(Venda(venda), QStringLiteral("FECHADO/1/12.0700/%1/3").arg(itens));
        }
        QVERIFY(c.BaixaEstoque());
        QCOMPARE(Venda(venda), QStringLiteral("FECHADO/1/12.0700/%1/3").arg(itens));
        QCOMPARE(Estoque(Leite), leite - 2);
        QCOMPARE(Estoque(Macarrao), macarrao - 1);
    }

    // An item stored while the grid's reload fails (the link dropping between the two calls) is
    // counted in the total as soon as the grid shows it: the sale is paid for every item it holds.
    void itemStoredWhileReloadFails() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(Leite);
        auto permissao = [&](const char *comando) {
            for (const char *h : {"localhost", "%"})
                DbFixture::Executar(
                    Adm, QStringLiteral("%1 EXECUTE ON PROCEDURE `%2`.`SP_ConsultarItemPedidoVenda` %3 "
                                        "'lumetra'@'%4'")
                             .arg(QLatin1String(comando), Banco,
                                  QLatin1String(qstrcmp(comando, "GRANT") == 0 ? "TO" : "FROM"),
                                  QLatin1String(h)));
        };
        Sql(QStringLiteral("SELECT 1")); // the administrator's link, fresh after the restarts above
        permissao("REVOKE");
        Barras(Macarrao); // stored; the grid still shows one item
        permissao("GRANT");
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido = %1").arg(venda))
                     .toInt(),
                 2);
        Barras(Arroz);
        QCOMPARE(Itens(), 3);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("27,68"));
        PagarDebito(g);
        QCOMPARE(Venda(venda),
                 QStringLiteral("FECHADO/1/27.6800/1:%1,2:%2,3:%3/3").arg(Leite, Macarrao, Arroz));
    }

    // The till program killed in the middle of a sale, with the payment's closing transaction under
    // way: the sale and its items stay in the database, open, nothing written off, and the register's
    // booked totals count only the sales that were closed.
    void tillKilledDuringASale() {
        TGravadorMensagens g;
        auto resumo = [] {
            TCaixaController c;
            c.CaixaModel->CaixaId = 2;
            if (!c.ResumoFinanceiro()) return QStringLiteral("falhou");
            const TCaixaModel &m = *c.CaixaModel;
            return QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                .arg(m.Debito.ToDecimalText(), m.Dinheiro.ToDecimalText(), m.Credito.ToDecimalText(),
                     m.Pix.ToDecimalText(), m.Outros.ToDecimalText(), m.Cheque.ToDecimalText(),
                     m.Troco.ToDecimalText());
        };
        const QString antes = resumo();
        Tecla(Qt::Key_F2);
        Barras(Arroz);
        PagarDebito(g);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        const QString fechadas = resumo();
        QCOMPARE(fechadas.section(u'/', 0, 0).toDouble(), antes.section(u'/', 0, 0).toDouble() + 19.90);
        const int leite = Estoque(Leite);

        QProcess filho;
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--caixa-morto"), Banco});
        QByteArray saida;
        QElapsedTimer t;
        t.start();
        while (!saida.contains('\n') && t.elapsed() < 120000 && filho.state() != QProcess::NotRunning)
            if (filho.waitForReadyRead(1000)) saida += filho.readAllStandardOutput();
        QVERIFY2(saida.startsWith("pronto "), saida.constData());
        const int venda = saida.mid(7).trimmed().toInt();
        QVERIFY(venda > 0);
        filho.kill(); // SIGKILL
        QVERIFY(filho.waitForFinished(10000));

        QCOMPARE(Venda(venda), QStringLiteral("ABERTO/0/0.0000/1:%1,2:%2,3:%1/0").arg(Leite, Macarrao));
        QCOMPARE(Estoque(Leite), leite);
        QCOMPARE(resumo(), fechadas);
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--caixa-morto") == 0)
        return CaixaMorto(QString::fromLocal8Bit(argv[2]));
    TstFalhas t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_falhas.moc"
