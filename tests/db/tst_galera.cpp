// The gateway on a Galera cluster, run by galera.sh (and, where it applies, on the plain server too):
//  - the connection check against the server of VAREKO_TESTE_SOCKET as the program's user: the
//    server counts as online exactly when VAREKO_SONDA_ESPERADA says so ("online" or "offline"),
//    as galera.sh sets it for a synced node and a node cut off from the others; without that
//    variable (the ordinary run, a plain server), online;
//  - with VAREKO_GALERA_OUTRO_SOCKET (another node of the same cluster): a call refused because the
//    other node committed the same row first runs again and succeeds; inside the caller's
//    transaction it is not repeated.
#include "DbFixture.h"
#include "USondaConexao.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace DbFixture;

class TstGalera : public QObject {
    Q_OBJECT

private slots:
    void checkTellsWhetherTheServerMayServe() {
        const QString erro = DbFixture::Ambiente();
        if (!erro.isEmpty()) QSKIP(qPrintable(erro));
        const QString esperada = qEnvironmentVariable("VAREKO_SONDA_ESPERADA", QStringLiteral("online"));
        QVERIFY(esperada == QLatin1String("online") || esperada == QLatin1String("offline"));
        const bool online = esperada == QLatin1String("online");

        TConexao conexao;
        conexao.Configurar(DbFixture::Lumetra(qEnvironmentVariable("VAREKO_TESTE_MODELO")));
        try {
            QCOMPARE(conexao.ServidorPronto(), online);
        } catch (const EBancoDados &e) {
            // a node cut off may refuse the question itself: it is not ready either
            QVERIFY2(!online, qPrintable(e.Mensagem()));
        }

        TSondaConexao sonda(conexao, std::chrono::seconds(3));
        QSignalSpy verificada(&sonda, &TSondaConexao::Verificada);
        sonda.Sondar();
        QVERIFY(verificada.wait(8000));
        QCOMPARE(verificada.takeFirst().at(0).toBool(), online);
        QCOMPARE(sonda.Online(), online);
    }

    void conflictWithAnotherNodeIsRetriedOutsideTransactions() {
        const QString outro = qEnvironmentVariable("VAREKO_GALERA_OUTRO_SOCKET");
        if (outro.isEmpty() || !Ambiente().isEmpty()) QSKIP("sem um segundo nó do cluster");
        const QString banco = qEnvironmentVariable("VAREKO_TESTE_MODELO");
        TConexao conexao, adm;
        conexao.Configurar(Lumetra(banco));
        TParametrosConexao p = Admin(banco);
        p.Socket = outro;
        adm.Configurar(p);
        Executar(adm, QStringLiteral("INSERT INTO TesteRegistro (Texto) VALUES ('x')"));
        const qint64 codigo =
            Escalar(adm, QStringLiteral("SELECT MAX(Codigo) FROM TesteRegistro")).toLongLong();
        const auto acrescentar = [&](const QString &texto) {
            TMemTable t;
            Gateway::AbrirEm(conexao, t,
                             QStringLiteral("Call SP_TesteAcrescentar (:Codigo,:Texto,:Segundos)"),
                             [&](TQuery &q) {
                                 q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(codigo);
                                 q.ParamByName(QStringLiteral("Texto")).SetAsString(texto);
                                 q.ParamByName(QStringLiteral("Segundos")).SetAsFloat(3);
                             });
            return t.FieldByName(QStringLiteral("Tentativas")).AsInteger();
        };
        // the other node writes the row while the call holds it, uncommitted, on this one
        const auto escreverNoOutro = [&] {
            QThread::msleep(1000);
            Executar(adm,
                     QStringLiteral("UPDATE TesteRegistro SET Texto = CONCAT(Texto, 'b') WHERE Codigo = %1")
                         .arg(codigo));
        };
        const auto texto = [&] {
            return Escalar(adm,
                           QStringLiteral("SELECT Texto FROM TesteRegistro WHERE Codigo = %1").arg(codigo))
                .toString();
        };

        std::thread outroNo(escreverNoOutro);
        const int tentativas = acrescentar(QStringLiteral("a"));
        outroNo.join();
        QCOMPARE(tentativas, 2);
        QTRY_COMPARE_WITH_TIMEOUT(texto(), QStringLiteral("xba"), 5000);

        // Inside the caller's transaction the refusal reaches the caller, the call not repeated.
        conexao.StartTransaction();
        std::thread outroNo2(escreverNoOutro);
        try {
            acrescentar(QStringLiteral("c"));
            outroNo2.join();
            QFAIL("a call refused inside a transaction must fail");
        } catch (const EBancoDados &e) {
            outroNo2.join();
            QCOMPARE(e.Codigo, 1213u);
        }
        conexao.Rollback();
        QTRY_COMPARE_WITH_TIMEOUT(texto(), QStringLiteral("xbab"), 5000);
    }
};

QTEST_GUILESS_MAIN(TstGalera)
#include "tst_galera.moc"
