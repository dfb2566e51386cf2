// The program on a server whose default mode is permissive (sql_mode=''), as servers set up by hand
// often are: values that do not fit a procedure's parameters are refused, never cut or clamped.
// Starts a server of its own for that, in a temporary folder.
#include "DbFixture.h"
#include "UDataHora.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <mysqld_error.h>

using namespace DbFixture;

// Runs stored procedures with values too long or too large and checks that the server refuses them
// and stores nothing. initTestCase starts the server, creates the database and opens two
// connections: Conn makes the calls with the program's account, while Adm counts rows and kills
// Conn's session. Recusada checks a refusal, and the tests then repeat the call with values that
// fit, which shows that the value was the cause. Rows stored by one test stay for the next, and
// cleanupTestCase stops the server.
class TstDbModoSql : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_modo");
    // The X's are replaced to make a unique name. The folder is removed when this object is
    // destroyed, so the server that keeps its data there has to be stopped before that.
    QTemporaryDir Pasta{QStringLiteral("/tmp/vareko-modo.XXXXXX")};
    QString Socket;
    // True once the start script has succeeded; cleanupTestCase stops the server on that
    // condition.
    bool Ativo = false;
    std::unique_ptr<TConexao> Conn, Adm;

    // Runs the server script and waits for it to end. Its error output is merged into `saida`, so
    // a failed start can be explained in the test's message.
    static bool Servidor(const QStringList &argumentos, QString *saida) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VAREKO_FONTES "/scripts/db-server.sh"), argumentos);
        // The order matters: the exit code means something just when the process has finished and
        // was not ended by a crash. A script that cannot be started, or takes over 120 seconds,
        // gives false.
        const bool ok =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (saida) *saida = QString::fromUtf8(p.readAll());
        return ok;
    }

    int Contar(const QString &sql) { return Escalar(*Adm, sql).toInt(); }

    // Fills in the company's code and CNPJ. The parameter names can be passed in because
    // procedures differ: SP_InserirContasPagar calls the second one CnpjEmp.
    static void Empresa(TQuery &q, const char *empresa = "CodEmpresa", const char *cnpj = "CodCnpj") {
        q.ParamByName(QLatin1String(empresa)).SetAsInteger(Empresa1);
        q.ParamByName(QLatin1String(cnpj)).SetAsString(QString::fromLatin1(Cnpj1));
    }

    // The call must fail with the server's error `codigo` and store nothing (`contar` unchanged).
    void Recusada(const QString &procedimento, const Gateway::TParametrizar &parametros,
                  const QString &contar, unsigned codigo) {
        // Counted before the call, so the check does not depend on rows that are already there.
        const int antes = Contar(contar);
        try {
            Gateway::Executar(*Conn, TextoChamada(procedimento), parametros);
            QFAIL(qPrintable(procedimento + QStringLiteral(" accepted a value that does not fit")));
        } catch (const EBancoDados &e) {
            // The exact code is required, so a call refused for another reason, such as a missing
            // permission, does not pass as a refusal of the value.
            QVERIFY2(e.Codigo == codigo,
                     qPrintable(QStringLiteral("%1: %2 (%3)").arg(procedimento, e.Mensagem()).arg(e.Codigo)));
            QVERIFY(!e.ConexaoPerdida);
        }
        QCOMPARE(Contar(contar), antes);
    }

    // The accepted counterpart of the refused call. A refusal here throws, and the test fails.
    void InserirCaixa(const QString &nome) {
        Gateway::Executar(*Conn, TextoChamada(QStringLiteral("SP_InserirCaixa")), [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Nome")).SetAsString(nome);
            q.ParamByName(QStringLiteral("Local")).SetAsString(QStringLiteral("FUNDOS"));
            Empresa(q);
        });
    }

private slots:
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        QVERIFY(Pasta.isValid());
        const QString dados = Pasta.path() + QStringLiteral("/db");
        QString saida;
        // "--sql-mode=" with nothing after it gives the empty mode. With the log setting at 2,
        // commits do not wait for the disk, which a crash of the machine could lose; that is no
        // matter for a database thrown away at the end.
        Ativo = Servidor({QStringLiteral("start"), dados, QStringLiteral("--"), QStringLiteral("--sql-mode="),
                          QStringLiteral("--innodb-flush-log-at-trx-commit=2"),
                          QStringLiteral("--innodb-buffer-pool-size=32M")},
                         &saida);
        QVERIFY2(Ativo, qPrintable(saida));
        Socket = dados + QStringLiteral("/mysqld.sock");
        QString erro;
        QVERIFY2(CriarBanco(Banco, &erro, Socket), qPrintable(erro));
        Conn = std::make_unique<TConexao>();
        Adm = std::make_unique<TConexao>();
        TParametrosConexao p = Lumetra(Banco), a = Admin(Banco);
        // Both connections need this socket, or they would not reach the server started here.
        p.Socket = a.Socket = Socket;
        Conn->Configurar(p);
        Adm->Configurar(a);
        Conn->Conectar();
        Adm->Conectar();
        // the server really is permissive, and the procedures were created strict all the same
        QCOMPARE(Escalar(*Adm, QStringLiteral("SELECT @@GLOBAL.sql_mode")).toString(), QString());
        // A routine runs in the mode stored when it was created, not in the caller's. One created
        // without STRICT_TRANS_TABLES would cut or clamp values even when called from a strict
        // session, so the number of such routines must be 0.
        QCOMPARE(Contar(QStringLiteral(
                            "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' "
                            "AND SQL_MODE NOT LIKE '%STRICT_TRANS_TABLES%'")
                            .arg(Banco)),
                 0);
    }

    // Connections are closed first, then the server is stopped, and the folder goes last with its
    // object. This also runs after a failed initTestCase, when the pointers may still be empty;
    // reset() accepts that.
    void cleanupTestCase() {
        Conn.reset();
        Adm.reset();
        if (Ativo) Servidor({QStringLiteral("stop"), Pasta.path() + QStringLiteral("/db")}, nullptr);
    }

    void sessionIsStrictAfterReconnecting() {
        QVERIFY(Escalar(*Conn, QStringLiteral("SELECT @@SESSION.sql_mode"))
                    .toString()
                    .contains(QStringLiteral("STRICT_TRANS_TABLES")));
        // The connection's id is noted so that the check after the kill can tell a new session
        // from the old one.
        const qint64 id = Escalar(*Conn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        Executar(*Adm, QStringLiteral("KILL CONNECTION %1").arg(id));
        // The first query after the kill must report the loss; it is the next one that runs on a
        // new connection, with another id. Swapping or dropping this line would make the id check
        // meet the error instead.
        QVERIFY_THROWS_EXCEPTION(EBancoDados, Escalar(*Conn, QStringLiteral("SELECT 1")));
        QVERIFY(Escalar(*Conn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() != id);
        // Session settings end with their connection, and this server's default is empty. Finding
        // the strict mode again means it was set anew on reconnecting.
        QVERIFY(Escalar(*Conn, QStringLiteral("SELECT @@SESSION.sql_mode"))
                    .toString()
                    .contains(QStringLiteral("STRICT_TRANS_TABLES")));
    }

    void textTooLongRefused() {
        const QString contar = QStringLiteral("SELECT COUNT(*) FROM Caixa");
        Recusada(
            QStringLiteral("SP_InserirCaixa"),
            [](TQuery &q) {
                q.ParamByName(QStringLiteral("Nome")).SetAsString(QString(10000, u'N'));
                q.ParamByName(QStringLiteral("Local")).SetAsString(QStringLiteral("FUNDOS"));
                Empresa(q);
            },
            contar, ER_DATA_TOO_LONG);
        // the same call with a name that fits is stored
        InserirCaixa(QString(100, u'N'));
        // Comparing with the full 100 letters also shows that the accepted name was stored whole.
        QCOMPARE(Contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE NomeCaixa = REPEAT('N', 100)")), 1);
    }

    void numbersTooLargeRefused() {
        // The supplier is read from the database, so the calls below use a code that exists there.
        const int fornecedor =
            Contar(QStringLiteral("SELECT MAX(Codigo) FROM Fornecedor WHERE CodEmpresa = 1"));
        // Returns the function that fills the parameters, with just the amount and the term
        // varying. The inner [=] copies them, since it is called after this one has returned.
        auto conta = [fornecedor](double valor, qint64 prazo) {
            return [=](TQuery &q) {
                q.ParamByName(QStringLiteral("Descricao")).SetAsString(QStringLiteral("CONTA DE ENERGIA"));
                q.ParamByName(QStringLiteral("Vencimento")).SetAsDateTime(DataHora::Encode(2026, 12, 20));
                q.ParamByName(QStringLiteral("ValorPago")).SetAsCurrency(0);
                q.ParamByName(QStringLiteral("ValoraPagar")).SetAsFloat(valor);
                Empresa(q, "CodEmpresa", "CnpjEmp");
                q.ParamByName(QStringLiteral("CodiFor")).SetAsInteger(fornecedor);
                q.ParamByName(QStringLiteral("Banco")).SetAsString(QStringLiteral("BANCO DO BRASIL"));
                q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("Emissao")).SetAsDateTime(DataHora::Encode(2026, 12, 1));
                q.ParamByName(QStringLiteral("Parcela")).SetAsString(QStringLiteral("1"));
                q.ParamByName(QStringLiteral("Fatura")).SetAsString(QStringLiteral("123"));
                q.ParamByName(QStringLiteral("DataPagamento")).SetAsDateTime(0);
                q.ParamByName(QStringLiteral("Numcheque")).SetAsString(QStringLiteral("0"));
                q.ParamByName(QStringLiteral("Prazo")).SetAsInteger(prazo);
            };
        };
        const QString contas = QStringLiteral("SELECT COUNT(*) FROM ContasPagar");
        // One value at a time is out of range, so a refusal points to one parameter: first the
        // amount, with a term of 30, then the term, with an amount of 350.75. 2147483648 is one
        // more than the largest signed 32-bit integer, and a qint64 holds it unchanged.
        Recusada(QStringLiteral("SP_InserirContasPagar"), conta(1e20, 30), contas, ER_WARN_DATA_OUT_OF_RANGE);
        Recusada(QStringLiteral("SP_InserirContasPagar"), conta(350.75, 2147483648LL), contas,
                 ER_WARN_DATA_OUT_OF_RANGE);
        Gateway::Executar(*Conn, TextoChamada(QStringLiteral("SP_InserirContasPagar")), conta(350.75, 30));
        // The count is 1 for the whole table, so this test relies on no other payable being there.
        QCOMPARE(Contar(contas), 1);

        // an item of an open sale
        Gateway::Executar(*Conn, TextoChamada(QStringLiteral("SP_AbrirCaixa")), [](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(1);
            q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(150.0);
            Empresa(q);
        });
        Gateway::Executar(*Conn, TextoChamada(QStringLiteral("SP_InserirPedidoVenda")), [](TQuery &q) {
            q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Agora());
            q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
            q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(0);
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(1);
            Empresa(q);
        });
        // The sale's code is read back as the highest one still open, so no later open sale may
        // exist at this point.
        const int pedido =
            Contar(QStringLiteral("SELECT MAX(Codigo) FROM PedidoVenda WHERE Estatus = 'ABERTO'"));
        const int produto = Contar(QStringLiteral("SELECT MIN(Codigo) FROM Produto WHERE CodEmpresa = 1"));
        // Works like `conta` above: the on-screen quantity and the total vary, the rest stays
        // valid.
        auto item = [=](qint64 quantTela, double total) {
            return [=](TQuery &q) {
                q.ParamByName(QStringLiteral("CodigoPedido")).SetAsInteger(pedido);
                q.ParamByName(QStringLiteral("Produto")).SetAsInteger(produto);
                q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("QuantTela")).SetAsInteger(quantTela);
                q.ParamByName(QStringLiteral("ValorUnitario")).SetAsCurrency(5.5);
                q.ParamByName(QStringLiteral("Desconto")).SetAsCurrency(0);
                q.ParamByName(QStringLiteral("Total")).SetAsFloat(total);
                Empresa(q);
                q.ParamByName(QStringLiteral("CodBarras")).SetAsString(QStringLiteral("7890000000017"));
            };
        };
        const QString itens = QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda");
        Recusada(QStringLiteral("SP_InserirItemPedidoVenda"), item(2147483648LL, 5.5), itens,
                 ER_WARN_DATA_OUT_OF_RANGE);
        Recusada(QStringLiteral("SP_InserirItemPedidoVenda"), item(1, 1e20), itens,
                 ER_WARN_DATA_OUT_OF_RANGE);
        // With a quantity of 1, a price of 5.5 and no discount, the total of 5.5 agrees with the
        // other values.
        Gateway::Executar(*Conn, TextoChamada(QStringLiteral("SP_InserirItemPedidoVenda")), item(1, 5.5));
        QCOMPARE(Contar(itens), 1);
    }
};

QTEST_GUILESS_MAIN(TstDbModoSql)
#include "tst_db_modo_sql.moc"
