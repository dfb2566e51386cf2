// The connection check against the server of VAREKO_TESTE_SOCKET as the program's user: the server
// counts as online exactly when VAREKO_SONDA_ESPERADA says so ("online" or "offline"). Run by
// galera.sh on a synced node and on a node cut off from the others; without that variable (the
// ordinary test run, a plain server), a plain server counts as online.
#include "DbFixture.h"
#include "USondaConexao.h"

#include <QSignalSpy>
#include <QTest>

class TstSondaGalera : public QObject {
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
};

QTEST_GUILESS_MAIN(TstSondaGalera)
#include "tst_sonda_galera.moc"
