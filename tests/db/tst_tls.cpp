// The encrypted link to a store server: a server of its own on 127.0.0.1 with a certificate signed by
// an authority the test makes; the right authority connects, any other refuses with a clear message.
#include "DbFixture.h"
#include "UErrosConexao.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

class TstTls : public QObject {
    Q_OBJECT
    QTemporaryDir Pasta;
    quint16 Porta = 0;
    const QString Senha = QStringLiteral("s3nh@-'tls");
    const QString Script = QStringLiteral(VAREKO_FONTES "/tests/db/servidor-tls.sh");

    TParametrosConexao Parametros(bool tls, const QString &ca, bool verificar) const {
        TParametrosConexao p;
        p.Servidor = QStringLiteral("127.0.0.1");
        p.Porta = Porta;
        p.Senha = [s = Senha] { return s; };
        p.Tls = tls;
        p.TlsCa = ca.isEmpty() ? QString() : Pasta.filePath(ca);
        p.TlsVerificar = verificar;
        return p;
    }
    static QString Cifra(TConexao &c) {
        return DbFixture::Escalar(
                   c, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                     "WHERE VARIABLE_NAME = 'SSL_CIPHER'"))
            .toString();
    }

private slots:
    void initTestCase() {
        QVERIFY(Pasta.isValid());
        {
            QTcpServer livre; // a free port on loopback for the server
            QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
            Porta = livre.serverPort();
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"),
                {Script, QStringLiteral("start"), Pasta.path(), QString::number(Porta), Senha});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAll().constData());
    }
    void cleanupTestCase() {
        QProcess::execute(QStringLiteral("bash"), {Script, QStringLiteral("stop"), Pasta.path()});
    }

    void rightAuthorityConnectsEncrypted_data() {
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("verificar");
        QTest::newRow("the authority that signed it, verified") << QStringLiteral("ca.pem") << true;
        QTest::newRow("another authority, check turned off") << QStringLiteral("outra-ca.pem") << false;
    }
    void rightAuthorityConnectsEncrypted() {
        QFETCH(QString, ca);
        QFETCH(bool, verificar);
        TConexao c;
        c.Configurar(Parametros(true, ca, verificar));
        c.Conectar();
        QVERIFY(!Cifra(c).isEmpty());
    }

    void otherAuthorityOrNoTlsIsRefused_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("esperado");
        const QString tls = QStringLiteral("autoridade certificadora configurada");
        QTest::newRow("another authority") << true << QStringLiteral("outra-ca.pem") << tls;
        // Verified by default: the system's authorities do not know the store's own.
        QTest::newRow("system authorities") << true << QString() << tls;
        // The server's user requires TLS; without it the server itself refuses.
        QTest::newRow("tls off") << false << QString() << QStringLiteral("lumetra");
    }
    void otherAuthorityOrNoTlsIsRefused() {
        QFETCH(bool, tls);
        QFETCH(QString, ca);
        QFETCH(QString, esperado);
        TConexao c;
        c.Configurar(Parametros(tls, ca, true));
        try {
            c.Conectar();
            QFAIL("connected");
        } catch (const EBancoDados &e) {
            QVERIFY2(e.Mensagem().contains(esperado), qPrintable(e.Mensagem()));
            if (tls) QVERIFY2(e.Mensagem().contains(QStringLiteral("Banco/TlsCa")), qPrintable(e.Mensagem()));
        }
        QVERIFY(!c.Conectado());
    }

    // What "vareko --verificar" says of the link, for each way it can be: only a verified encrypted
    // link over the network goes without a warning (a local socket never leaves the machine).
    void checkToolTellsTheLink_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("encrypted, verified") << 0 << QStringLiteral("criptografada e verificada") << false;
        QTest::newRow("encrypted, check off") << 1 << QStringLiteral("criptografada sem verificação") << true;
        QTest::newRow("clear over the network") << 2 << QStringLiteral("sem criptografia") << true;
        QTest::newRow("local socket") << 3 << QStringLiteral("sem criptografia (soquete local") << false;
    }
    void checkToolTellsTheLink() {
        QFETCH(int, caso);
        QFETCH(QString, esperado);
        QFETCH(bool, aviso);
        TParametrosConexao p = caso == 0   ? Parametros(true, QStringLiteral("ca.pem"), true)
                               : caso == 1 ? Parametros(true, QStringLiteral("outra-ca.pem"), false)
                                           : Parametros(false, QString(), true);
        // the server's administrator, over its socket
        TParametrosConexao adm;
        adm.Socket = Pasta.filePath(QStringLiteral("mysqld.sock"));
        adm.Usuario = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
        adm.Banco.clear();
        adm.Senha = [] { return QString(); };
        if (caso == 2) {
            // an account that may come in clear
            TConexao a;
            a.Configurar(adm);
            a.ExecutarDireto(
                QStringLiteral("CREATE USER IF NOT EXISTS 'emclaro'@'127.0.0.1' IDENTIFIED BY 'x'"));
            p.Usuario = QStringLiteral("emclaro");
            p.Banco.clear();
            p.Senha = [] { return QStringLiteral("x"); };
        }
        if (caso == 3) p = adm;
        TConexao c;
        c.Configurar(p);
        TConexao::TLigacao ligacao;
        try {
            ligacao = c.Ligacao();
        } catch (const EBancoDados &e) {
            QFAIL(qPrintable(e.Mensagem()));
        }
        QVERIFY(ligacao.VersaoServidor.contains(QStringLiteral("MariaDB")));
        const ErrosConexao::TDescricaoLigacao d = ErrosConexao::DescreverLigacao(ligacao, p);
        QVERIFY2(d.Texto.startsWith(esperado), qPrintable(d.Texto));
        QCOMPARE(d.Aviso, aviso);
    }

    // TLS on and a server that cannot speak it (the suite's own server has no certificate): refused,
    // never a silent fallback to a clear link.
    void serverWithoutTlsIsRefused() {
        QVERIFY2(DbFixture::Ambiente().isEmpty(), qPrintable(DbFixture::Ambiente()));
        TParametrosConexao p = DbFixture::Lumetra(QString());
        p.Banco.clear();
        p.Tls = true;
        TConexao c;
        c.Configurar(p);
        QVERIFY_THROWS_EXCEPTION(EBancoDados, c.Conectar());
    }
};

QTEST_GUILESS_MAIN(TstTls)
#include "tst_tls.moc"
