// The stored-procedure gateway against the real server.
#include "DbFixture.h"
#include "UDataHora.h"
#include "URegistro.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <time.h>

using namespace DbFixture;

// Runs stored procedures through the gateway and checks the rows, the failures and the state of
// the connection they leave behind. A test hands the gateway a call text and a function that fills
// the parameters; the gateway passes that function a query, runs it and loads the answer into a
// memory table, while some tests drive the query directly. The tests share two sessions, opened
// once before the first test: one under test, the other to look at committed rows and kill the
// first from outside. A test that breaks the shared session has to leave it usable, because the
// next one goes on with it.
class TstGateway : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_gateway");
    // Both are null until initTestCase runs. Conn is the session under test; Adm is a separate
    // one, so a count through it shows what another client would see and it can still work after
    // Conn is killed.
    std::unique_ptr<TConexao> Conn, Adm;

    using TParametrizar = Gateway::TParametrizar;
    // Captures by copy, so the returned function stays valid after the reference passed as nome is
    // gone. The names are spelled in another case than in TextoEco (nome for :Nome, VALOR for
    // :Valor), which makes each use also a check that parameter lookup ignores case.
    static TParametrizar Eco(const QString &nome, double valor = 0) {
        return [=](TQuery &q) {
            q.ParamByName(QStringLiteral("nome")).SetAsString(nome);
            q.ParamByName(QStringLiteral("inteiro")).SetAsInteger(7);
            q.ParamByName(QStringLiteral("VALOR")).SetAsCurrency(valor);
            q.ParamByName(QStringLiteral("Real")).SetAsFloat(0.1);
            q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Encode(2026, 12, 15, 10, 30, 45));
        };
    }
    // Five placeholders, in the order the procedure takes its arguments. Tests that fill just some
    // of them rely on the rest going out as null.
    const QString TextoEco = QStringLiteral("Call SP_TesteEco (:Nome,:Inteiro,:Valor,:Real,:Data) ");

private slots:
    void initTestCase() {
        Conn = std::make_unique<TConexao>();
        Adm = std::make_unique<TConexao>();
        // Abrir reports trouble as text, empty on success. A failure here makes Qt Test skip the
        // test functions, so none of them runs on a session that did not open.
        const QString erro = Abrir(Banco, *Conn, *Adm);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    void raisingProcedureFailsAndFreesQuery() {
        TMemTable t;
        // Puts a row in the table first, so that the failing call below has something it could
        // wrongly clear.
        QVERIFY(Gateway::TentarAbrirEm(*Conn, t, TextoEco, Eco(QStringLiteral("antes"))));
        // Zero live queries after a call that worked; the same check after the failed call covers
        // the error path, where a query is easier to leak.
        QCOMPARE(Query0(), 0);
        const bool ok =
            Gateway::TentarAbrirEm(*Conn, t, QStringLiteral("Call SP_TesteErro(:Texto)"), [](TQuery &q) {
                q.ParamByName(QStringLiteral("texto")).SetAsString(QStringLiteral("x"));
            });
        QVERIFY(!ok);
        QCOMPARE(Query0(), 0);
        // The table keeps what it had.
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("antes"));
        // With no function to fill it, :Texto goes out as null. The procedure still raises, and
        // the caught form turns that into false.
        QVERIFY(!Gateway::TentarExecutar(*Conn, QStringLiteral("Call SP_TesteErro(:Texto)"), nullptr));
        try {
            Gateway::Executar(*Conn, QStringLiteral("Call SP_TesteErro(:Texto)"), nullptr);
            QFAIL("a procedure that raises must throw on the uncaught path");
        } catch (const EBancoDados &e) {
            // The text is exactly what the procedure raised, with nothing added, so it can be
            // compared whole.
            QCOMPARE(e.Mensagem(), QStringLiteral("Falha de teste."));
            // A refusal by a procedure must not look like a dropped link: the session is still
            // good, as the next call shows.
            QVERIFY(!e.ConexaoPerdida);
        }
        // And the connection still serves the next call.
        QVERIFY(Gateway::TentarAbrirEm(*Conn, t, TextoEco, Eco(QStringLiteral("depois"))));
        QCOMPARE(t.FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("depois"));
    }

    // Each row names a call text, the one parameter to fill and how the failure must surface.
    // Errors the server reports give false; mistakes in the calling code raise EFalhaPrograma.
    void failuresLeaveTableAsItWas_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<bool>("doPrograma"); // a fault of the program: raised, not swallowed
        QTest::newRow("missing procedure")
            << QStringLiteral("Call SP_NaoExiste (:Nome)") << QStringLiteral("Nome") << false;
        // TextoEco has :Nome but no :Nomes, so looking the parameter up fails inside the filling
        // function, and that must get out through the caught form.
        QTest::newRow("wrong parameter name") << TextoEco << QStringLiteral("Nomes") << true;
        // The parameter name is right here, but one argument is passed where the echo call has
        // five. The mismatch comes back as a server error and so gives false.
        QTest::newRow("too few arguments")
            << QStringLiteral("Call SP_TesteEco (:Nome)") << QStringLiteral("Nome") << false;
        // The procedure exists and its argument fits; the mistake is asking for rows from one that
        // gives none, which counts as a fault of the program.
        QTest::newRow("exec-only procedure opened")
            << QStringLiteral("Call SP_TesteGravar (:Nome)") << QStringLiteral("Nome") << true;
    }
    void failuresLeaveTableAsItWas() {
        QFETCH(QString, texto);
        QFETCH(QString, parametro);
        TMemTable t;
        QVERIFY(Gateway::TentarAbrirEm(*Conn, t, TextoEco, Eco(QStringLiteral("intacta"))));
        QFETCH(bool, doPrograma);
        // Kept as a function so that the same call can be checked either for an exception or for a
        // false result.
        const auto tentar = [&] {
            return Gateway::TentarAbrirEm(*Conn, t, texto, [&](TQuery &q) {
                q.ParamByName(parametro).SetAsString(QStringLiteral("x"));
            });
        };
        if (doPrograma)
            QVERIFY_THROWS_EXCEPTION(EFalhaPrograma, tentar());
        else
            QVERIFY(!tentar());
        // Holds for both kinds of failure, so the query is also freed when an exception passes
        // through the gateway.
        QCOMPARE(Query0(), 0);
        // One row, still the one loaded at the start: the table is replaced only when a call
        // succeeds.
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("intacta"));
    }

    void emptyResultKeepsColumns() {
        TMemTable t;
        QVERIFY(Gateway::TentarAbrirEm(*Conn, t, TextoEco, Eco(QStringLiteral("x"))));
        // Reuses a table that already holds the echo columns and a row, so this load must replace
        // both the structure and the data.
        QVERIFY(Gateway::TentarAbrirEm(*Conn, t, QStringLiteral("Call SP_TesteVazio()"), nullptr));
        QVERIFY(t.Active());
        QVERIFY(t.IsEmpty());
        QVERIFY(t.Eof());
        // Three columns are those of the empty result. A table that kept its old structure would
        // show those of the echo call, which include at least Nome, Tamanho, ValorTexto, Valor,
        // Inteiro, Real and Data.
        QCOMPARE(t.FieldCount(), 3);
        QVERIFY(t.TemCampo(QStringLiteral("codigo")) && t.TemCampo(QStringLiteral("NOME")) &&
                t.TemCampo(QStringLiteral("Valor")));
        // With no current row, reading a field gives zero or an empty text instead of raising, so
        // callers may read before testing IsEmpty.
        QCOMPARE(t.FieldByName(QStringLiteral("Valor")).AsFloat(), 0.0);
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QString());
    }

    void valuesArriveUnchanged_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("valorTexto");
        // 12.34567 is 123456.7 ten-thousandths, which rounds to 123457 and reads back as 12.3457.
        QTest::newRow("money rounded to four decimals")
            << QStringLiteral("a") << 12.34567 << QStringLiteral("12.3457");
        // 0.03125 is 1/32, exact in binary, so this is a true tie: 312.5 ten-thousandths go to the
        // even 312, giving 0.0312. A value such as 0.00005 has no exact double and would not test
        // the tie.
        QTest::newRow("money tie to even, down")
            << QStringLiteral("a") << 0.03125 << QStringLiteral("0.0312");
        // 0.09375 is 3/32, also exact: 937.5 goes to the even 938. Together with the row above it
        // tells rounding to even from always rounding up or always cutting off.
        QTest::newRow("money tie to even, up") << QStringLiteral("a") << 0.09375 << QStringLiteral("0.0938");
        QTest::newRow("negative money") << QStringLiteral("a") << -1234.5 << QStringLiteral("-1234.5000");
        QTest::newRow("quote") << QStringLiteral("O'Brien \"aspas\" \\ barra") << 1.0
                               << QStringLiteral("1.0000");
        QTest::newRow("injection") << QStringLiteral("'); DROP TABLE TesteRegistro; --") << 1.0
                                   << QStringLiteral("1.0000");
        // Text that looks like placeholders must travel as data; replacing names inside a value
        // would change it.
        QTest::newRow("placeholder inside text")
            << QStringLiteral(":Nome :: ?") << 1.0 << QStringLiteral("1.0000");
        // The emoji lies outside the basic plane, so it takes two UTF-16 units in a QString and
        // four bytes in UTF-8. A connection limited to three-byte characters would lose it.
        QTest::newRow("accents") << QStringLiteral("Ação Çé ÃÕ € 😀") << 1.0 << QStringLiteral("1.0000");
    }
    void valuesArriveUnchanged() {
        QFETCH(QString, nome);
        QFETCH(double, valor);
        QFETCH(QString, valorTexto);
        TQuery q(*Conn);
        q.SetSQL(TextoEco);
        Eco(nome, valor)(q);
        q.Open();
        QCOMPARE(q.FieldByName(QStringLiteral("Nome")).AsString(), nome);
        // The length is compared in code points, not QString units: the accents row has 14 code
        // points but 15 UTF-16 units, so nome.size() would be one too many.
        QCOMPARE(q.FieldByName(QStringLiteral("Tamanho")).AsInteger(),
                 static_cast<qint64>(nome.toUcs4().size()));
        // The text form pins the four decimals themselves. The currency check below converts the
        // same double on the client, so on its own it would not show a rounding rule that is wrong
        // on both sides.
        QCOMPARE(q.FieldByName(QStringLiteral("ValorTexto")).AsString(), valorTexto);
        QCOMPARE(q.FieldByName(QStringLiteral("Valor")).AsCurrency(), TMoeda::FromDouble(valor));
        QCOMPARE(q.FieldByName(QStringLiteral("Inteiro")).AsInteger(), 7);
        // 0.1 has no exact binary form, so equality here means the double made the round trip
        // without losing digits.
        QCOMPARE(q.FieldByName(QStringLiteral("Real")).AsFloat(), 0.1);
        QCOMPARE(q.FieldByName(QStringLiteral("Data")).AsString(), QStringLiteral("15/12/2026 10:30:45"));
        // Counts the table named in the injection row; it must still be there after any of the
        // texts has been sent.
        QCOMPARE(Escalar(*Adm,
                         QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                        "DATABASE() AND table_name = 'TesteRegistro'"))
                     .toInt(),
                 1);
    }

    void nullsAndUnsetParameters() {
        TQuery q(*Conn);
        q.SetSQL(TextoEco);
        q.ParamByName(QStringLiteral("Inteiro")).SetAsInteger(1);
        // Clear sets null explicitly; the result must match that of a parameter never touched.
        q.ParamByName(QStringLiteral("Data")).Clear();
        q.Open(); // Nome, Valor and Real never set: sent as null
        QVERIFY(q.FieldByName(QStringLiteral("Nome")).IsNull());
        // The flag columns tell what the procedure received, so a null name is not confused with
        // an empty one that the client merely reads as null.
        QVERIFY(q.FieldByName(QStringLiteral("NomeNulo")).AsBoolean());
        QVERIFY(q.FieldByName(QStringLiteral("DataNula")).AsBoolean());
        // A null date reads as 0.0 and a null amount as an empty text, so code that must tell null
        // from zero has to ask IsNull.
        QCOMPARE(q.FieldByName(QStringLiteral("Data")).AsDateTime(), 0.0);
        QCOMPARE(q.FieldByName(QStringLiteral("Valor")).AsString(), QString());
    }

    void transactionCommitsAndRollsBack() {
        const auto gravar = [&](const QString &proc, const QString &texto) {
            return Gateway::TentarExecutar(
                *Conn, QStringLiteral("Call %1 (:Texto)").arg(proc),
                [&](TQuery &q) { q.ParamByName(QStringLiteral("Texto")).SetAsString(texto); });
        };
        // Counts through Adm, outside Conn's transaction, so rows Conn has written but not
        // committed do not count.
        const auto contar = [&](const QString &texto) {
            return Escalar(*Adm,
                           QStringLiteral("SELECT COUNT(*) FROM TesteRegistro WHERE Texto = '%1'").arg(texto))
                .toInt();
        };
        Conn->StartTransaction();
        QVERIFY(gravar(QStringLiteral("SP_TesteGravar"), QStringLiteral("desfeito-1")));
        // The failed call returns false but does not end the transaction; the caller still has to
        // roll back, and that must take the earlier successful write with it.
        QVERIFY(!gravar(QStringLiteral("SP_TesteGravarFalhar"), QStringLiteral("desfeito-2")));
        Conn->Rollback();
        // The state must be cleared here, or the StartTransaction below would begin inside an old
        // transaction.
        QVERIFY(!Conn->InTransaction());
        QCOMPARE(contar(QStringLiteral("desfeito-1")), 0);
        QCOMPARE(contar(QStringLiteral("desfeito-2")), 0);

        Conn->StartTransaction();
        QVERIFY(gravar(QStringLiteral("SP_TesteGravar"), QStringLiteral("gravado")));
        Conn->Commit();
        QCOMPARE(contar(QStringLiteral("gravado")), 1);
        // Outside the transaction every call commits on its own.
        QVERIFY(gravar(QStringLiteral("SP_TesteGravar"), QStringLiteral("sozinho")));
        QCOMPARE(contar(QStringLiteral("sozinho")), 1);
    }

    void lostConnectionFailsOneCallThenReconnects() {
        TMemTable t;
        // The id has to be read before the kill, through Conn itself, since CONNECTION_ID()
        // answers for the session that asks.
        const qint64 id = Escalar(*Conn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        Executar(*Adm, QStringLiteral("KILL %1").arg(id));
        // The first call after the kill is reported as failed, not quietly repeated on a new
        // session. The one after it reconnects by itself.
        QVERIFY(!Gateway::TentarAbrirEm(*Conn, t, TextoEco, Eco(QStringLiteral("perdida"))));
        QVERIFY(Gateway::TentarAbrirEm(*Conn, t, TextoEco, Eco(QStringLiteral("de volta"))));
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("de volta"));
        // A different id proves that the second call ran on a new session.
        QVERIFY(Escalar(*Conn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() != id);
    }

    void lostConnectionInsideTransactionFailsCommit() {
        Conn->StartTransaction();
        QVERIFY(Gateway::TentarExecutar(*Conn, QStringLiteral("Call SP_TesteGravar (:Texto)"), [](TQuery &q) {
            q.ParamByName(QStringLiteral("Texto")).SetAsString(QStringLiteral("perdido"));
        }));
        // The inner query runs on Conn to get its id, then Adm kills it. The server undoes the
        // open transaction of a session that ends, so the row just written is gone.
        Executar(*Adm, QStringLiteral("KILL %1").arg(
                           Escalar(*Conn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()));
        // Commit must throw: returning normally would tell the caller that the row was saved.
        QVERIFY_THROWS_EXCEPTION(EBancoDados, Conn->Commit());
        // Although it threw, Commit has ended the transaction on the client side, which is what
        // lets the next call reconnect.
        QVERIFY(!Conn->InTransaction());
        QCOMPARE(Escalar(*Adm, QStringLiteral("SELECT COUNT(*) FROM TesteRegistro WHERE Texto = 'perdido'"))
                     .toInt(),
                 0);
        // Besides checking the reconnection, this leaves Conn usable for the tests that follow.
        QVERIFY(Conn->TentarExecutarDireto(QStringLiteral("SELECT 1"), std::chrono::milliseconds(1000)));
    }

    void lostTransactionFailsEveryCallUntilEnded() {
        // The till's probe meets the lost connection first, twice: that must not reconnect and let the
        // rest of the transaction run outside it (committed on its own while the caller sees a failure).
        const auto gravar = [&](const QString &texto) {
            return Gateway::TentarExecutar(
                *Conn, QStringLiteral("Call SP_TesteGravar (:Texto)"),
                [&](TQuery &q) { q.ParamByName(QStringLiteral("Texto")).SetAsString(texto); });
        };
        const auto sonda = [&] {
            return Conn->TentarExecutarDireto(QStringLiteral("SELECT 1"), std::chrono::milliseconds(1000));
        };
        Conn->StartTransaction();
        QVERIFY(gravar(QStringLiteral("antes da queda")));
        Executar(*Adm, QStringLiteral("KILL %1").arg(
                           Escalar(*Conn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()));
        QVERIFY(!sonda());
        QVERIFY(!sonda());
        // The write fails although the server is up and could be reached again; on a new session
        // it would be committed on its own.
        QVERIFY(!gravar(QStringLiteral("depois da queda")));
        // Failed calls leave the transaction marked as open. Ending it is up to the caller,
        // through Commit or Rollback.
        QVERIFY(Conn->InTransaction());
        QVERIFY_THROWS_EXCEPTION(EBancoDados, Conn->Commit());
        QVERIFY(!Conn->InTransaction());
        // The pattern matches both "antes da queda" and "depois da queda", so one count covers the
        // write before the kill and the one after.
        QCOMPARE(
            Escalar(*Adm, QStringLiteral("SELECT COUNT(*) FROM TesteRegistro WHERE Texto LIKE '%da queda'"))
                .toInt(),
            0);
        // Once the transaction is over, the next call reconnects.
        QVERIFY(sonda());
        // Rollback ends it the same way.
        Conn->StartTransaction();
        Executar(*Adm, QStringLiteral("KILL %1").arg(
                           Escalar(*Conn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()));
        QVERIFY(!sonda());
        QVERIFY(!sonda());
        // Unlike Commit, Rollback does not throw on a lost session: the server has already undone
        // the work, so the caller got what it asked for.
        Conn->Rollback();
        QVERIFY(gravar(QStringLiteral("sem transação")));
        QCOMPARE(
            Escalar(*Adm, QStringLiteral("SELECT COUNT(*) FROM TesteRegistro WHERE Texto = 'sem transação'"))
                .toInt(),
            1);
    }

    void dateTimesSkippedByDaylightSavingArriveUnchanged() {
        // São Paulo's clocks jumped from 00:00 to 01:00 on 15/10/2017; a date-time is a plain clock time
        // and reaches the server as it is, whatever the machine's time zone.
        const QByteArray antes = qgetenv("TZ");
        // qgetenv gives an empty array both for an unset TZ and for an empty one, so whether it
        // was set is kept apart to restore it exactly.
        const bool tinha = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        // A failing QCOMPARE returns from the function early, so the restoring is tied to the
        // scope. Without it later tests would run in São Paulo's zone. tzset makes the C library
        // read TZ again.
        const auto restaurar = qScopeGuard([&] {
            if (tinha)
                qputenv("TZ", antes);
            else
                qunsetenv("TZ");
            tzset();
        });
        // Midnight and 00:30:15 both fall in the skipped hour. Converting either through local
        // time would move it, typically to 01:00 or 01:30:15.
        for (const double data :
             {DataHora::Encode(2017, 10, 15), DataHora::Encode(2017, 10, 15, 0, 30, 15)}) {
            TQuery q(*Conn);
            q.SetSQL(TextoEco);
            q.ParamByName(QStringLiteral("Data")).SetAsDateTime(data);
            q.Open();
            QCOMPARE(q.FieldByName(QStringLiteral("Data")).AsDateTime(), data);
        }
    }

    void unreachableServerFailsQuickly() {
        TParametrosConexao p = Lumetra(Banco);
        // A socket path that does not exist makes the connection fail at once, with no network
        // time-out to wait for.
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        TConexao c;
        c.Configurar(p);
        QVERIFY_THROWS_EXCEPTION(EBancoDados, c.Conectar());
        p = Lumetra(Banco);
        // The password is given as a function, so a wrong one is set by replacing that function.
        // The server answers this time and refuses the login, and it surfaces as the same
        // exception type.
        p.Senha = [] { return QStringLiteral("senha errada"); };
        c.Configurar(p);
        QVERIFY_THROWS_EXCEPTION(EBancoDados, c.Conectar());
    }

    void callsNeverOverlap() {
        // While a slow call holds the connection, another thread cannot get in.
        std::atomic<bool> comecou{false};
        std::thread lenta([&] {
            TQuery q(*Conn);
            q.SetSQL(QStringLiteral("Call SP_TesteDemorar (:Segundos)"));
            q.ParamByName(QStringLiteral("Segundos")).SetAsFloat(0.8);
            // Set before Open, because Open does not return until the slow call ends. The flag
            // therefore says the call is about to start, and the 150 ms pause below gives it time
            // to take the connection.
            comecou = true;
            q.Open();
        });
        while (!comecou)
            QThread::msleep(5);
        QThread::msleep(150);
        // The call holds the connection for about 0.8 s, so some 650 ms remain when this 50 ms
        // attempt is made; it must give up and return false.
        QVERIFY(!Conn->TentarExecutarDireto(QStringLiteral("SELECT 1"), std::chrono::milliseconds(50)));
        lenta.join();
        QVERIFY(Conn->TentarExecutarDireto(QStringLiteral("SELECT 1"), std::chrono::milliseconds(50)));
    }

    // The state is read while a slow call holds the connection, without waiting for it.
    void connectedStateNeverWaits() {
        std::atomic<bool> comecou{false};
        std::thread lenta([&] {
            TQuery q(*Conn);
            q.SetSQL(QStringLiteral("Call SP_TesteDemorar (:Segundos)"));
            // Longer than in the test above: after the 150 ms pause about 1.35 s remain, so a
            // state check that waited for the call would go well past the 500 ms limit below.
            q.ParamByName(QStringLiteral("Segundos")).SetAsFloat(1.5);
            comecou = true;
            q.Open();
        });
        while (!comecou)
            QThread::msleep(5);
        QThread::msleep(150);
        QElapsedTimer t;
        t.start();
        QVERIFY(Conn->Conectado());
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        lenta.join();
    }

    // A short answer time-out ends a call that takes longer; a report's longer one lets it finish,
    // on the connection already open, and the short one comes back after it.
    void answerTimeOutShortForTheTillLongerForReports() {
        TParametrosConexao p = Lumetra(Banco);
        // One second, against a call of 2.5 s and a long limit of 10 s: the same call has to fail
        // under the first and finish under the second. It uses its own connection, so Conn keeps
        // its normal limit.
        p.TimeoutLeitura = 1;
        TConexao c;
        c.Configurar(p);
        c.Conectar();
        const auto demorar = [&] {
            TQuery q(c);
            q.SetSQL(QStringLiteral("Call SP_TesteDemorar (:Segundos)"));
            q.ParamByName(QStringLiteral("Segundos")).SetAsFloat(2.5);
            q.Open();
        };
        try {
            demorar();
            QFAIL("a call longer than the time-out ended normally");
        } catch (const EBancoDados &e) {
            // A time-out counts as a lost connection, since the late answer could otherwise be
            // taken for that of the next call. Hence the new Conectar before going on.
            QVERIFY(e.ConexaoPerdida);
        }
        c.Conectar();
        {
            // The longer limit lasts as long as this object, so it needs a name and its own block;
            // an unnamed temporary would end on the same line and restore the short limit before
            // the call.
            const TLeituraLonga longa(c, 10);
            QCOMPARE(c.TempoLeitura(), 10u);
            demorar();
        }
        QCOMPARE(c.TempoLeitura(), 1u);
        // TempoLeitura tells only the stored value; running the slow call again shows that the
        // short limit is really in force.
        QVERIFY_THROWS_EXCEPTION(EBancoDados, demorar());
    }

    // The caught calls keep what they ran into and log it without the values sent; a fault of the
    // program is raised, not swallowed.
    void caughtCallsKeepAndLogWhatFailed() {
        QTemporaryDir pasta;
        const QString log = pasta.filePath(QStringLiteral("vareko.log"));
        Registro::Redirecionar(log);
        // Declared after pasta and so destroyed before it: the log is pointed elsewhere before its
        // folder is deleted.
        const auto volta = qScopeGuard([] { Registro::Redirecionar(QString()); });
        const auto senha = [](TQuery &q) {
            q.ParamByName(QStringLiteral("Texto")).SetAsString(QStringLiteral("SENHA-SECRETA"));
        };
        QVERIFY(!Gateway::TentarExecutar(*Conn, QStringLiteral("Call SP_TesteErro(:Texto)"), senha));
        // Recusa is for an error the procedure raised itself, Servidor for one from the server,
        // such as the missing procedure below.
        QCOMPARE(Gateway::UltimaFalha().Tipo, TTipoFalha::Recusa);
        QCOMPARE(Gateway::UltimaFalha().Mensagem, QStringLiteral("Falha de teste."));
        // Just the procedure's name is kept, without the argument list.
        QCOMPARE(Gateway::UltimaFalha().Chamada, QStringLiteral("SP_TesteErro"));
        QVERIFY(!Gateway::TentarExecutar(*Conn, QStringLiteral("Call SP_NaoExiste(:Texto)"), senha));
        QCOMPARE(Gateway::UltimaFalha().Tipo, TTipoFalha::Servidor);
        QVERIFY_THROWS_EXCEPTION(
            EFalhaPrograma, Gateway::TentarExecutar(*Conn, TextoEco, [](TQuery &q) {
                q.ParamByName(QStringLiteral("NomeErrado")).SetAsString(QStringLiteral("x"));
            }));
        {
            TConexao perdida;
            TParametrosConexao p = Lumetra(Banco);
            p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
            perdida.Configurar(p);
            // The marked text is sent as a parameter here too, so the connection failure is also
            // covered by the check that it never reaches the log.
            QVERIFY(!Gateway::TentarExecutar(perdida, TextoEco, Eco(QStringLiteral("SENHA-SECRETA"))));
            QCOMPARE(Gateway::UltimaFalha().Tipo, TTipoFalha::ConexaoPerdida);
        }
        QVERIFY(Gateway::TentarExecutar(*Conn, TextoEco, Eco(QStringLiteral("ok"))));
        // A call that works clears the last failure, so UltimaFalha has to be read before the next
        // call.
        QCOMPARE(Gateway::UltimaFalha().Tipo, TTipoFalha::Nenhuma);
        QFile arquivo(log);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(arquivo.readAll());
        // One bracketed label for each kind of failure provoked above, with the procedure,
        // parameter or socket that helps to find its cause.
        for (const char *esperado : {"[recusada]", "SP_TesteErro", "Falha de teste.", "[erro do servidor]",
                                     "SP_NaoExiste", "[falha do programa]", "NomeErrado", "[conexão perdida]",
                                     "SP_TesteEco", "/nonexistent/mysqld.sock"})
            QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
        QVERIFY2(!texto.contains(QStringLiteral("SENHA-SECRETA")), qPrintable(texto));
        // Masks out the read bits of group and others and expects none to be set: the log is for
        // its owner.
        QCOMPARE(QFileInfo(log).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // Whatever stands between single quotes is replaced, the key name included, because the
        // server quotes names and data alike.
        QCOMPARE(Registro::SemValores(QStringLiteral("Duplicate entry 'segredo' for key 'x'")),
                 QStringLiteral("Duplicate entry '…' for key '…'"));
    }

    // At its size limit the log starts again, the full one kept once.
    void logRotatesBySize() {
        QTemporaryDir pasta;
        const QString log = pasta.filePath(QStringLiteral("vareko.log"));
        Registro::Redirecionar(log);
        const auto volta = qScopeGuard([] { Registro::Redirecionar(QString()); });
        const QString linha(1000, u'x');
        // 2200 lines of 1000 characters give at least 2.2 million bytes. If TamanhoMaximo is
        // raised beyond what is written here, no rotation happens and the check on the .1 file
        // fails.
        for (int i = 0; i < 2200; ++i)
            Registro::Escrever(QStringLiteral("teste"), linha);
        QVERIFY(QFileInfo(log).size() < Registro::TamanhoMaximo);
        // The set-aside file has reached the limit, so rotation comes when the log is full and not
        // before.
        QVERIFY(QFileInfo(log + QStringLiteral(".1")).size() >= Registro::TamanhoMaximo);
        QVERIFY(!QFileInfo::exists(log + QStringLiteral(".2")));
    }

    void largeResultLoadsWhole() {
        TMemTable t;
        QVERIFY(Gateway::TentarAbrirEm(
            *Conn, t, QStringLiteral("Call SP_TesteLinhas (:Quantidade)"),
            [](TQuery &q) { q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(5000); }));
        QCOMPARE(t.RecordCount(), 5000);
        // RecNo counts from zero, and loading leaves the table on its first row, not on the last
        // one read.
        QCOMPARE(t.RecNo(), 0);
        t.Last();
        // The last row carries code 5000, so the rows were neither cut short nor reordered while
        // loading.
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsInteger(), 5000);
        // Compared with an amount built from a whole number, so no conversion from double takes
        // part in the expected value.
        QCOMPARE(t.FieldByName(QStringLiteral("Valor")).AsCurrency(), TMoeda::FromRaw(61725000));
        QCOMPARE(t.FieldByName(QStringLiteral("Descricao")).AsString(),
                 QStringLiteral("Produto de teste número 5000"));
    }

private:
    // Counts the queries alive in the whole process, a test's own TQuery included, so the tests
    // comparing it with zero keep none in scope.
    static int Query0() { return TQuery::Vivas(); }

    // Banco/Servidor as a list: each entry its own server (and port), tried in turn from the first;
    // none answering is told once, naming them all; with a list, a link the server closed between
    // calls moves on before the next call is sent, so that call is not lost.
    void serverListTriedInTurn() {
        TParametrosConexao p;
        p.Servidor = QStringLiteral("caixa1, caixa2:3307;[fd00::2]:3308  fd00::3 servidor.loja.local");
        const std::vector<TParametrosConexao> nos = p.Nos();
        QCOMPARE(nos.size(), size_t(5));
        const std::pair<const char *, unsigned> esperados[] = {{"caixa1", 3306},
                                                               {"caixa2", 3307},
                                                               {"fd00::2", 3308},
                                                               {"fd00::3", 3306},
                                                               {"servidor.loja.local", 3306}};
        for (size_t i = 0; i < nos.size(); ++i) {
            QCOMPARE(nos[i].Servidor, QString::fromLatin1(esperados[i].first));
            QCOMPARE(nos[i].Porta, esperados[i].second);
        }

        const TParametrosConexao real = Lumetra(Banco);
        TParametrosConexao lista = real;
        lista.Socket = QStringLiteral("/nonexistent/no1.sock, ") + real.Socket;
        TConexao c;
        c.Registrar = false;
        c.Configurar(lista);
        QCOMPARE(Escalar(c, QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(c.Destino(), real.Socket);
        QCOMPARE(c.Servidores(), size_t(2));

        lista.Socket = QStringLiteral("/nonexistent/no1.sock,/nonexistent/no2.sock");
        c.Configurar(lista);
        try {
            Escalar(c, QStringLiteral("SELECT 1"));
            QFAIL("conectou sem servidor");
        } catch (const EBancoDados &e) {
            QVERIFY(e.ConexaoPerdida);
            QVERIFY2(e.Mensagem().startsWith(
                         QStringLiteral("Nenhum dos servidores do banco de dados em Banco/Servidor respondeu "
                                        "(/nonexistent/no1.sock, /nonexistent/no2.sock).")),
                     qPrintable(e.Mensagem()));
        }

        lista.Socket = real.Socket + QLatin1Char(',') + real.Socket;
        c.Configurar(lista);
        const qint64 id = Escalar(c, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        Executar(*Adm, QStringLiteral("KILL %1").arg(id));
        QTest::qWait(300);
        QVERIFY(Escalar(c, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() != id);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstGateway)
#include "tst_gateway.moc"
