// The connection errors as the store reads them: each kind told apart by the library's number and
// text, naming the server and the next step, with the library's text kept as the detail.
#include "UErrosConexao.h"

#include <QTest>
#include <errmsg.h>
#include <mysqld_error.h>

// Feeds error numbers and library texts to ErrosConexao and checks both the message it words and
// its verdict on whether the server is merely unavailable. The data table pairs each case with a
// TLS setting, and kindsAndWords runs the same checks on every row, with connection settings that
// Rede builds. The message must keep the library's text as its ending, because the verdict is
// asked twice, once on the raw text and once on the finished message, and both answers must agree.
// A separate case covers a local socket.
class TstErrosConexao : public QObject {
    Q_OBJECT

    static TParametrosConexao Rede(bool tls) {
        // Port 3307 differs from MySQL's usual 3306, so finding it in a message shows it was taken
        // from these settings.
        TParametrosConexao p;
        p.Servidor = QStringLiteral("servidor.loja");
        p.Porta = 3307;
        p.Tls = tls;
        p.TlsCa = QStringLiteral("/etc/vareko/ca.pem");
        return p;
    }

private slots:
    void kindsAndWords_data() {
        QTest::addColumn<unsigned>("erro");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("tls");
        // The verdict expected from ServidorIndisponivel: true for the network failures, false
        // where credentials, TLS or the database name are at fault.
        QTest::addColumn<bool>("esperar");
        // All of palavras must occur in the message and none of ausentes may. The library's text
        // is part of the message, so a fragment listed as absent must not occur in texto either.
        QTest::addColumn<QStringList>("palavras");
        QTest::addColumn<QStringList>("ausentes");
        // Shared by the next two rows, so that the TLS setting is their only difference.
        const QString negado =
            QStringLiteral("Access denied for user 'lumetra'@'10.0.0.5' (using password: YES)");
        // The closing parenthesis in the absent fragment ties it to the TLS hint; "Banco/TlsCa"
        // would not match it.
        QTest::newRow("wrong password, TLS on")
            << unsigned(ER_ACCESS_DENIED_ERROR) << negado << true << false
            << QStringList{"servidor.loja:3307", "recusou o usuário ou a senha", "vareko --gravar-senha"}
            << QStringList{"Banco/Tls)"};
        // The server says the same to a user that must come encrypted: with TLS off both causes are named.
        QTest::newRow("wrong password or TLS required, TLS off")
            << unsigned(ER_ACCESS_DENIED_ERROR) << negado << false << false
            << QStringList{"vareko --gravar-senha",
                           "o servidor pode exigir conexão criptografada (Banco/Tls)"}
            << QStringList{};
        // 111 is Linux's "connection refused": the host answered but the port is closed.
        QTest::newRow("nothing listens")
            << unsigned(CR_CONNECTION_ERROR)
            << QStringLiteral("Can't connect to server on 'servidor.loja' (111)") << false << true
            << QStringList{"servidor.loja", "porta 3307", "confira se o servidor está ligado e na rede"}
            << QStringList{};
        QTest::newRow("host unreachable")
            << unsigned(CR_CONN_HOST_ERROR) << QStringLiteral("Can't connect to MySQL server on 'x' (113)")
            << false << true << QStringList{"confira se o servidor está ligado e na rede"} << QStringList{};
        QTest::newRow("unknown host")
            << unsigned(CR_UNKNOWN_HOST) << QStringLiteral("Unknown server host 'servidor.loja' (-2)")
            << false << true << QStringList{"servidor.loja:3307", "Banco/Servidor"} << QStringList{};
        QTest::newRow("handshake never came")
            << unsigned(CR_SERVER_LOST)
            << QStringLiteral(
                   "Lost connection to server at 'handshake: reading initial communication packet', "
                   "system error: 110")
            << false << true << QStringList{"servidor.loja:3307", "não respondeu a tempo"} << QStringList{};
        // Same number as "host unreachable", so only the text can lead to the time-out wording.
        QTest::newRow("time-out under another number")
            << unsigned(CR_CONN_HOST_ERROR) << QStringLiteral("Connection timed out") << true << true
            << QStringList{"não respondeu a tempo"} << QStringList{};
        // This row and the four after it share one number; the text alone picks the wording.
        QTest::newRow("another authority")
            << unsigned(CR_SSL_CONNECTION_ERROR)
            << QStringLiteral("TLS/SSL error: self-signed certificate in certificate chain") << true << false
            << QStringList{"não foi assinado pela autoridade certificadora", "/etc/vareko/ca.pem"}
            << QStringList{};
        QTest::newRow("no local issuer")
            << unsigned(CR_SSL_CONNECTION_ERROR)
            << QStringLiteral("TLS/SSL error: unable to get local issuer certificate") << true << false
            << QStringList{"autoridade certificadora configurada"} << QStringList{};
        // A name mismatch must not be blamed on the certificate authority, hence the absent word.
        QTest::newRow("name not in the certificate")
            << unsigned(CR_SSL_CONNECTION_ERROR)
            << QStringLiteral("TLS/SSL error: Validation of SSL server certificate failed") << true << false
            << QStringList{"não traz o nome \"servidor.loja\"", "Banco/Servidor deve ser um nome"}
            << QStringList{"autoridade"};
        QTest::newRow("server without TLS")
            << unsigned(CR_SSL_CONNECTION_ERROR)
            << QStringLiteral("TLS/SSL error: SSL is required, but the server does not support it") << true
            << false << QStringList{"não aceita conexão criptografada (TLS)", "servidor.loja:3307"}
            << QStringList{};
        // An expired certificate matches none of the specific TLS wordings above and gets the
        // general one.
        QTest::newRow("another TLS failure")
            << unsigned(CR_SSL_CONNECTION_ERROR) << QStringLiteral("TLS/SSL error: certificate has expired")
            << true << false << QStringList{"conexão criptografada (TLS)", "Banco/TlsCa"} << QStringList{};
        QTest::newRow("unknown database")
            << unsigned(ER_BAD_DB_ERROR) << QStringLiteral("Unknown database 'lumetra'") << false << false
            << QStringList{"servidor.loja:3307"} << QStringList{};
    }
    void kindsAndWords() {
        QFETCH(unsigned, erro);
        QFETCH(QString, texto);
        QFETCH(bool, tls);
        QFETCH(bool, esperar);
        QFETCH(QStringList, palavras);
        QFETCH(QStringList, ausentes);
        const QString m = ErrosConexao::Mensagem(erro, texto, Rede(tls));
        for (const QString &p : palavras)
            QVERIFY2(m.contains(p), qPrintable(m));
        for (const QString &p : ausentes)
            QVERIFY2(!m.contains(p), qPrintable(m));
        // The library's own words stay, last.
        QVERIFY2(m.endsWith(QStringLiteral(" Detalhe: ") + texto), qPrintable(m));
        // Expects the same verdict for the raw text and, below, for the translated message, so a
        // caller may keep either one.
        QCOMPARE(ErrosConexao::ServidorIndisponivel(erro, texto), esperar);
        // Waiting is decided again on the Portuguese message, which keeps the detail.
        QCOMPARE(ErrosConexao::ServidorIndisponivel(erro, m), esperar);
    }

    // Servidor and Porta keep their defaults here; the message must name the socket path and its
    // setting, and must not show the usual port.
    void aSocketIsNamedInsteadOfHostAndPort() {
        TParametrosConexao p;
        p.Socket = QStringLiteral("/run/mysqld/mysqld.sock");
        const QString m = ErrosConexao::Mensagem(
            CR_CONNECTION_ERROR, QStringLiteral("Can't connect to local server through socket 'x' (2)"), p);
        QVERIFY2(m.contains(QStringLiteral("soquete local /run/mysqld/mysqld.sock")) &&
                     m.contains(QStringLiteral("Banco/Socket")) && !m.contains(QStringLiteral(":3306")),
                 qPrintable(m));
    }
};

// No widgets are used, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TstErrosConexao)
#include "tst_erros_conexao.moc"
