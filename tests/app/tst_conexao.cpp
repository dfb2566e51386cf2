// Connection faults as the store sees them, against servers of the test's own on loopback addresses:
// a TLS server whose certificate names 127.0.0.1 (also listening on 127.0.0.2, a name it does not carry),
// the run's own server without TLS, a port where nothing listens and the TLS server frozen (SIGSTOP).
// The same words come from the connection, from the start's error box (or its waiting window) and
// from "vareko --verificar"; a server that comes up while the start waits opens the program.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "UInicio.h"
#include "U_Dm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <iostream>
#include <sstream>

namespace {
// Binding to port 0 makes the system pick an unused port. The local server closes on return, so
// the number serves both as the TLS server's port and as a port where nothing listens. 0 means
// that listening failed.
quint16 PortaLivre() {
    QTcpServer livre;
    return livre.listen(QHostAddress::LocalHost, 0) ? livre.serverPort() : 0;
}
} // namespace

// The cases share one TLS server, started in initTestCase and stopped in cleanupTestCase, so a
// case that freezes it must let it run again before the next one starts.
class TstConexao : public QObject {
    Q_OBJECT
    QTemporaryDir Pasta;
    quint16 Porta = 0;
    const QString Senha = QStringLiteral("s3nh@-conexao");
    const QString Script = QStringLiteral(VAREKO_FONTES "/tests/db/servidor-tls.sh");

    // Gives 0 when the pid file can't be opened or holds no number. Callers must test for a value
    // above 0 before signalling, because kill with pid 0 reaches the test's own process group.
    pid_t PidTls() const {
        QFile f(Pasta.filePath(QStringLiteral("mysqld.pid")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    // The run's own server, without TLS, through its socket.
    static TParametrosConexao SemTls() {
        TParametrosConexao p = DbFixture::Lumetra(QString());
        // Asks for encryption from a server that offers none, which is the fault the "sem-tls" row
        // expects.
        p.Tls = true;
        return p;
    }
    // `ca` is a file name inside Pasta, not a full path, so a row can switch to another authority
    // by name alone.
    TParametrosConexao Tls(const QString &servidor, quint16 porta, const QString &senha, bool tls,
                           const QString &ca) const {
        TParametrosConexao p;
        p.Servidor = servidor;
        p.Porta = porta;
        p.Banco = QStringLiteral("lumetra");
        // The password is handed over as a function. The lambda holds its own copy, so it stays
        // valid after the caller's string is gone.
        p.Senha = [senha] { return senha; };
        p.Tls = tls;
        p.TlsCa = Pasta.filePath(ca);
        // Keeps the attempts against the frozen server short, as each of them has to run into the
        // time limit.
        p.TimeoutConexao = 1;
        return p;
    }

    // The message a connection with `p` fails with (empty when it connects).
    static QString Falha(const TParametrosConexao &p) {
        // Only EBancoDados becomes text; another kind of exception passes through and fails the
        // test. The connection is local, so each call starts from a new one.
        try {
            TConexao c;
            c.Configurar(p);
            c.Conectar();
        } catch (const EBancoDados &e) {
            return e.Mensagem();
        }
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY2(DbFixture::Ambiente().isEmpty(), qPrintable(DbFixture::Ambiente()));
        QVERIFY(Pasta.isValid());
        Porta = PortaLivre();
        QVERIFY(Porta);
        QProcess p;
        // The script's error output joins its normal output, so the check of the exit code below
        // can show both.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"),
                {Script, QStringLiteral("start"), Pasta.path(), QString::number(Porta), Senha,
                 QStringLiteral("127.0.0.1,127.0.0.2")});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAll().constData());
        // Proves that port, password and authority work together, so that each fault row differs
        // from a working setup only in what it changes.
        QVERIFY2(
            Falha(Tls(QStringLiteral("127.0.0.1"), Porta, Senha, true, QStringLiteral("ca.pem"))).isEmpty(),
            "the right settings connect");
    }
    void cleanupTestCase() {
        // A process stopped by SIGSTOP can't act on an ordinary request to end, so it is woken
        // before the stop script runs. SIGCONT does nothing to one that is already running.
        if (const pid_t pid = PidTls(); pid > 0) ::kill(pid, SIGCONT);
        QProcess::execute(QStringLiteral("bash"), {Script, QStringLiteral("stop"), Pasta.path()});
    }

    // `caso` selects the parameters by text in faultsAreToldApart, so a new row needs a matching
    // branch there; without one, p keeps its default values.
    void faultsAreToldApart_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("esperar"); // the start waits for the server instead of ending
        QTest::addColumn<QStringList>("palavras");
        // The address is checked only up to its colon because the port changes from run to run.
        QTest::newRow("wrong password") << "senha" << false
                                        << QStringList{"127.0.0.1:", "recusou o usuário ou a senha",
                                                       "vareko --gravar-senha", "Detalhe: Access denied"};
        QTest::newRow("TLS required, TLS off")
            << "exige-tls" << false
            << QStringList{"vareko --gravar-senha",
                           "o servidor pode exigir conexão criptografada (Banco/Tls)"};
        QTest::newRow("server down") << "desligado" << true
                                     << QStringList{"porta", "confira se o servidor está ligado e na rede"};
        QTest::newRow("server frozen")
            << "congelado" << true << QStringList{"127.0.0.1:", "não respondeu a tempo", "Detalhe: "};
        QTest::newRow("another authority")
            << "outra-ca" << false
            << QStringList{"não foi assinado pela autoridade certificadora", "outra-ca.pem"};
        // The server listens on this address too, so the connection gets through and fails on the
        // certificate's name, not for want of a server.
        QTest::newRow("name not in the certificate")
            << "nome" << false << QStringList{"127.0.0.2:", "Banco/Servidor deve ser um nome"};
        QTest::newRow("server without TLS")
            << "sem-tls" << false << QStringList{"não aceita conexão criptografada (TLS)", "soquete"};
    }
    void faultsAreToldApart() {
        QFETCH(QString, caso);
        QFETCH(bool, esperar);
        QFETCH(QStringList, palavras);
        const QString local = QStringLiteral("127.0.0.1"), ca = QStringLiteral("ca.pem");
        TParametrosConexao p;
        if (caso == u"senha") p = Tls(local, Porta, QStringLiteral("errada"), true, ca);
        if (caso == u"exige-tls") p = Tls(local, Porta, Senha, false, ca);
        if (caso == u"desligado") p = Tls(local, PortaLivre(), Senha, true, ca);
        if (caso == u"congelado") p = Tls(local, Porta, Senha, true, ca);
        if (caso == u"outra-ca") p = Tls(local, Porta, Senha, true, QStringLiteral("outra-ca.pem"));
        if (caso == u"nome") p = Tls(QStringLiteral("127.0.0.2"), Porta, Senha, true, ca);
        if (caso == u"sem-tls") p = SemTls();
        const pid_t pid = PidTls();
        // The system still accepts connections for a stopped process, but no greeting follows. The
        // client therefore runs out of time instead of being refused, which tells this row from
        // "desligado".
        if (caso == u"congelado") QVERIFY(pid > 0 && ::kill(pid, SIGSTOP) == 0);
        // Runs on every exit from here on, including a failed check, and only after both the
        // direct attempt and the start have met the frozen server.
        const auto soltar = qScopeGuard([&] {
            if (caso == u"congelado") ::kill(pid, SIGCONT);
        });

        const QString m = Falha(p);
        for (const QString &palavra : palavras)
            QVERIFY2(m.contains(palavra), qPrintable(m));

        // At start: the same words, in the error box (the program ends) or in the waiting window.
        TGravadorMensagens g;
        QString espera;
        // Set up before Iniciar, which doesn't return while the waiting window is open. The text
        // is read before the click that closes that window.
        if (esperar)
            QuandoModal([&](QDialog &d) {
                espera = d.findChild<QLabel *>(QStringLiteral("LblMensagem"))->text();
                d.findChild<QPushButton *>(QStringLiteral("BtnSair"))->click();
            });
        QVERIFY(!Iniciar(
            *qApp, [] { return DbFixture::Configuracao(); }, [&](const TConfiguracao &) { return p; }, 1));
        QCOMPARE(DM, nullptr);
        if (esperar) {
            // The whole text must match, not just the listed words; a fault worth waiting for must
            // also leave no message box behind.
            QCOMPARE(espera, m);
            QVERIFY(g->Vistas.isEmpty());
        } else {
            QCOMPARE(g->Vistas.size(), 1);
            QCOMPARE(g->Vistas[0].Texto, m);
            QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
        }
    }

    // Started before its server: the waiting window tries again and the start goes on by itself once
    // the server answers (its socket appears).
    void serverThatComesUpOpensTheProgram() {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("mysqld.sock"));
        TParametrosConexao p = DbFixture::Admin(QString());
        // Nothing exists at this path yet, so the first attempt fails and the message names the
        // path.
        p.Socket = socket;
        TGravadorMensagens g;
        bool viu = false;
        QuandoModal([&](QDialog &d) {
            // Kept for a check after Iniciar, since a failing QVERIFY in here would only leave the
            // lambda.
            viu = d.findChild<QLabel *>(QStringLiteral("LblMensagem"))->text().contains(socket);
            // No second server is started: a link to the running server's socket appears while the
            // window is waiting.
            QTimer::singleShot(
                1500, [socket] { QFile::link(qEnvironmentVariable("VAREKO_TESTE_SOCKET"), socket); });
        });
        QVERIFY(Iniciar(
            *qApp, [] { return DbFixture::Configuracao(); }, [&](const TConfiguracao &) { return p; }, 1));
        const auto fim = qScopeGuard([] { Finalizar(); });
        QVERIFY(viu);
        QVERIFY(DM && DM->Conn.Conectado());
        QVERIFY(g->Vistas.isEmpty());
        // Its window closing left no request to end the program: the login's event loop runs on.
        QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(7); });
        // A leftover request to quit would end this loop with 0 before the timer could end it with
        // 7.
        QCOMPARE(QCoreApplication::exec(), 7);
    }

    // The installation check prints the same words and fails.
    void checkToolPrintsTheFault_data() {
        QTest::addColumn<QString>("socket");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QStringList>("palavras");
        const QString suite = qEnvironmentVariable("VAREKO_TESTE_SOCKET");
        QTest::newRow("wrong password")
            << suite << QStringLiteral("errada")
            << QStringList{"recusou o usuário ou a senha", "vareko --gravar-senha", suite, "Detalhe: "};
        // The password is the right one here, so the socket path is the only fault.
        QTest::newRow("server down") << QStringLiteral("/nonexistent/mysqld.sock")
                                     << qEnvironmentVariable("VAREKO_TESTE_SENHA")
                                     << QStringList{"/nonexistent/mysqld.sock",
                                                    "confira se o servidor está ligado"};
    }
    void checkToolPrintsTheFault() {
        QFETCH(QString, socket);
        QFETCH(QString, senha);
        QFETCH(QStringList, palavras);
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("vareko.conf"));
        qputenv("VAREKO_CONFIG", conf.toUtf8());
        // Removes the variable even when a check fails, so later code doesn't look for a file in a
        // deleted folder.
        const auto restaurar = qScopeGuard([] { qunsetenv("VAREKO_CONFIG"); });
        TConfiguracao::Gravar(conf, QStringLiteral("Banco/Socket"), socket);
        TConfiguracao::Gravar(conf, QStringLiteral("Empresa/Codigo"), QString::number(DbFixture::Empresa1));
        TConfiguracao::Gravar(conf, QStringLiteral("Empresa/Cnpj"), QString::fromLatin1(DbFixture::Cnpj1));
        TConfiguracao::Gravar(conf, QStringLiteral("Seguranca/PrefixoSenha"),
                              qEnvironmentVariable("VAREKO_TESTE_PREFIXO"));
        TConfiguracao::GravarSenha(conf, senha);
        std::ostringstream saida, erros;
        // Both streams write into local buffers during the call. The old buffers go back before
        // the first check, because a failing check returns at once and would leave cout and cerr
        // pointing at destroyed strings.
        std::streambuf *out = std::cout.rdbuf(saida.rdbuf()), *err = std::cerr.rdbuf(erros.rdbuf());
        // Writable arrays, because argv takes non-const pointers; the closing nullptr follows the
        // form main receives.
        char programa[] = "vareko", opcao[] = "--verificar";
        char *argv[] = {programa, opcao, nullptr};
        const int codigo = ExecutarFerramenta(2, argv);
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
        QCOMPARE(codigo, 1);
        // Only the error stream is searched, so the fault's words must be printed there and not on
        // standard output.
        const QString texto = QString::fromStdString(erros.str());
        for (const QString &palavra : palavras)
            QVERIFY2(texto.contains(palavra), qPrintable(texto));
    }
};

QTEST_MAIN(TstConexao)
#include "tst_conexao.moc"
