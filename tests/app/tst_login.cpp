// The login window: company load, the checks of "Acessar", the way into the main window, the end
// of the program, and the update check against a local stand-in for the update service.
#include "ServidorHttpTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UAplicacao.h"
#include "ULogin.h"
#include "U_Principal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Test database shared by the session, Desligar() and cleanup(), so a test that cuts the
// connection gets back to the same data.
const QString Banco = QStringLiteral("vareko_t_login");

// Looks a child up by object name and widget type. A miss ends the whole run through qFatal, so
// callers use the result without a null check.
template <typename T> T *Controle(QWidget &janela, const char *nome) {
    T *c = janela.findChild<T *>(QString::fromLatin1(nome));
    if (!c) qFatal("controle %s não encontrado", nome);
    return c;
}
} // namespace

// The tests share one database session and the global DM. Each builds its own TFrmLogin, usually
// with a message recorder whose entries in Vistas are then counted and compared. A recorder
// declared before the window also catches what the constructor says; one declared after it sees
// only what the later clicks cause.
class TstLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // The two hooks found at the start, kept so that cleanupTestCase() can put them back.
    std::function<void()> EncerramentoAnterior;
    std::function<bool(const QUrl &)> NavegadorAnterior;
    // Calls of the replaced program end. It is not reset between tests, so each test notes the
    // value first and expects antes or antes + 1.
    int Encerramentos = 0;
    QList<QUrl> Abertos;
    // Settings as they stand once the session is built; cleanup() copies them back over whatever a
    // test changed.
    TConfiguracao Original;

    // Keeps the database parameters but points the socket at a path that does not exist, so the
    // next database access fails. cleanup() restores the working connection.
    void Desligar() {
        TParametrosConexao p = DbFixture::Lumetra(Banco);
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
    }

    // Sets the texts directly, with no key events, so the Return handling of the fields does not
    // run. Tests of the keyboard path use keyClicks instead.
    static void Digitar(TFrmLogin &login, const QString &nome, const QString &senha) {
        Controle<QLineEdit>(login, "EdtUsuario")->setText(nome);
        Controle<QLineEdit>(login, "EdtSenha")->setText(senha);
    }

private slots:
    // Runs once before the tests. The session comes first because the copy of the settings and all
    // windows depend on DM; if it reports an error, QtTest runs none of the tests.
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Original = DM->Configuracao;
        EncerramentoAnterior = TrocarEncerramento([this] { ++Encerramentos; });
        NavegadorAnterior = TFrmLogin::AbrirNavegador;
        // Records the address instead of starting a browser, and returns true as the result of the
        // opening.
        TFrmLogin::AbrirNavegador = [this](const QUrl &url) {
            Abertos << url;
            return true;
        };
    }
    // Both replacements capture this, so they must be gone before the test object is destroyed.
    void cleanupTestCase() {
        TrocarEncerramento(EncerramentoAnterior);
        TFrmLogin::AbrirNavegador = NavegadorAnterior;
    }
    // QtTest calls this after every test and every data row, also after a failed one, so tests may
    // change settings or cut the connection without undoing it. The logged-in session,
    // usuariologado and the counters are left as they are.
    void cleanup() {
        DM->Configuracao = Original;
        DM->Conn.Configurar(DbFixture::Lumetra(Banco));
    }

    // The state of a fresh window when nothing goes wrong: company loaded, focus on the user name,
    // no update controls and no message.
    void showsCaptionWithVersionAndWaitsForTheUser() {
        TGravadorMensagens g;
        // Closed first, so that the company code read below can only come from the load done by
        // the TFrmLogin constructor.
        DM->CdsEmpresa.Close();
        TFrmLogin login;
        QVERIFY(!login.SemEmpresa());
        QCOMPARE(DM->CdsEmpresa.FieldByName(QStringLiteral("CodigoEmpresa")).AsInteger(),
                 1); // loaded at creation
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(login.windowTitle(), QStringLiteral("Controle Gerencial Versão: 1.0.0.0"));
        QCOMPARE(login.focusWidget(), Controle<QLineEdit>(login, "EdtUsuario"));
        QCOMPARE(Controle<QLabel>(login, "PnTitulo")->text(),
                 QStringLiteral("Vareko Sistema de Gestão Comercial"));
        // isVisible() is false for any child of a window not yet shown, so these two checks mean
        // something only after show().
        QVERIFY(!Controle<QPushButton>(login, "BtnAtualizar")->isVisible());
        QVERIFY(!Controle<QLabel>(login, "lblAtualizar")->isVisible());
        QVERIFY(g->Vistas.isEmpty()); // no update host configured: nothing asked, nothing said
        Fotos::Salvar(&login, QStringLiteral("vareko_login"));
    }

    void bothFieldsEmptyAsksForTheLoginWithoutTheDatabase() {
        // Built while the connection still works, because the constructor loads the company.
        // Cutting it earlier would put an error box on the screen before the click.
        TFrmLogin login;
        TGravadorMensagens g;
        Desligar(); // any database call would now fail with an error box
        QTest::mouseClick(Controle<QPushButton>(login, "BtnAcesso"), Qt::LeftButton);
        // Exactly one message, and it is the request for the login: a database access on the cut
        // connection would have given an error box instead.
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Informe o Login"));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
        QCOMPARE(login.focusWidget(), Controle<QLineEdit>(login, "EdtUsuario"));
    }

    // Each row spoils one thing. "Caixa" with the right password shows that the name is compared
    // with its letter case, and the rows with one empty field show that only two empty fields lead
    // to "Informe o Login".
    void wrongLoginsAreRefusedAlike_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        const QString caixa = TSessaoTeste::SenhaDemo(QStringLiteral("caixa"));
        QTest::newRow("name in other letter case") << QStringLiteral("Caixa") << caixa;
        QTest::newRow("wrong password") << QStringLiteral("caixa") << QStringLiteral("errada");
        QTest::newRow("empty password") << QStringLiteral("caixa") << QString();
        QTest::newRow("empty name") << QString() << caixa;
        QTest::newRow("unknown user") << QStringLiteral("fulano") << caixa;
    }
    // All rows expect the same text, title and icon, so the answer does not tell whether the name
    // or the password was wrong.
    void wrongLoginsAreRefusedAlike() {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        TFrmLogin login;
        TGravadorMensagens g;
        // A marker value: if it is still there after the click, the refused attempt did not write
        // the global user name.
        usuariologado = QStringLiteral("antes");
        Digitar(login, nome, senha);
        QTest::mouseClick(Controle<QPushButton>(login, "BtnAcesso"), Qt::LeftButton);
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Login ou senha inválido."));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Sistema"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
        QCOMPARE(FrmPrincipal, nullptr);
        QCOMPARE(usuariologado, QStringLiteral("antes"));
        QCOMPARE(Controle<QLineEdit>(login, "EdtUsuario")->text(), nome); // the typed texts stay
        // The empty rows pass a null QString, which compares equal to the empty text of the field.
        QCOMPARE(Controle<QLineEdit>(login, "EdtSenha")->text(), senha);
        QCOMPARE(login.focusWidget(), Controle<QLineEdit>(login, "EdtUsuario"));
    }

    // The fields hold a valid login, so the lost connection is the only reason for the attempt to
    // fail.
    void databaseErrorOnLoginSaysOnlyWhatFailed() {
        TFrmLogin login;
        TGravadorMensagens g;
        Digitar(login, QStringLiteral("caixa"), TSessaoTeste::SenhaDemo(QStringLiteral("caixa")));
        // Cut only now, since building the window needs the database. The recorder also starts
        // after the window, so the one message counted below belongs to the click.
        Desligar();
        QTest::mouseClick(Controle<QPushButton>(login, "BtnAcesso"), Qt::LeftButton);
        // The company reload fails first: the standard error box, and the attempt stops.
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
        QCOMPARE(FrmPrincipal, nullptr);
    }

    // Follows the keyboard path: Return in the user field moves to the password, Return there
    // moves to the button, and Return on the button logs in.
    void enterKeysLogInAndClosingTheMainWindowEndsTheProgram() {
        TGravadorMensagens g;
        TFrmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QTest::keyClicks(Controle<QLineEdit>(login, "EdtUsuario"), QStringLiteral("caixa"));
        QTest::keyClick(Controle<QLineEdit>(login, "EdtUsuario"), Qt::Key_Return);
        QCOMPARE(login.focusWidget(), Controle<QLineEdit>(login, "EdtSenha"));
        QTest::keyClicks(Controle<QLineEdit>(login, "EdtSenha"),
                         TSessaoTeste::SenhaDemo(QStringLiteral("caixa")));
        QTest::keyClick(Controle<QLineEdit>(login, "EdtSenha"), Qt::Key_Return);
        QCOMPARE(login.focusWidget(), Controle<QPushButton>(login, "BtnAcesso"));

        // Filled inside the timer and checked afterwards, because a failing QVERIFY in the lambda
        // would leave only the lambda and not the test.
        bool vista = false, loginEscondida = false;
        QString titulo;
        // Must be queued before the login key: the login call runs the events of the main window
        // and comes back when that window closes. The timer fires in between, notes what is
        // visible and closes the window; without the close() the test would hang.
        QTimer::singleShot(0, this, [&] {
            vista = FrmPrincipal && FrmPrincipal->isVisible();
            loginEscondida = !login.isVisible();
            if (FrmPrincipal) {
                titulo = FrmPrincipal->windowTitle();
                FrmPrincipal->close();
            }
        });
        const int antes = Encerramentos;
        QTest::keyClick(Controle<QPushButton>(login, "BtnAcesso"), Qt::Key_Return);
        QVERIFY(vista);
        QVERIFY(loginEscondida);
        QCOMPARE(titulo, QStringLiteral("Vareko - Sistema de Controle Gerêncial Versão: 1.0.0.0"));
        QCOMPARE(FrmPrincipal, nullptr); // freed when it closed
        // Closing the main window ends the program exactly once; the login window does not add a
        // second call.
        QCOMPARE(Encerramentos, antes + 1);
        QCOMPARE(usuariologado, QStringLiteral("caixa"));
        QVERIFY(Controle<QLineEdit>(login, "EdtSenha")->text().isEmpty()); // the password is not kept
        // Closing the main window leaves the session in place, unlike the change of user in the
        // next test.
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("caixa"));
        QVERIFY(g->Vistas.isEmpty());
    }

    // Two logins through the same TFrmLogin object: the first ends by changing the user, the
    // second by closing the main window. Only the second may end the program.
    void changingUserReturnsToTheLoginAndTheProgramGoesOn() {
        TGravadorMensagens g;
        TFrmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const int antes = Encerramentos;
        // "Trocar Usuário" by its key in the cashier's main window.
        QString nome;
        // Queued before the click for the same reason as above, as the click returns only after
        // the main window is gone. If there is no main window, nome stays empty and the check
        // after the click fails.
        QTimer::singleShot(0, this, [&] {
            if (!FrmPrincipal) return;
            // Read before the key is sent, because changing the user ends the session.
            nome = DM->Sessao.Nome();
            // the offscreen platform does not hand the activation over by itself; a desktop does
            QApplication::setActiveWindow(FrmPrincipal);
            QTest::keyClick(FrmPrincipal, Qt::Key_T, Qt::ControlModifier);
        });
        Digitar(login, QStringLiteral("caixa"), TSessaoTeste::SenhaDemo(QStringLiteral("caixa")));
        QTest::mouseClick(Controle<QPushButton>(login, "BtnAcesso"), Qt::LeftButton);
        QCOMPARE(nome, QStringLiteral("caixa"));
        QCOMPARE(FrmPrincipal, nullptr);
        // The same window comes back with both fields cleared and the focus on the name, while a
        // refused login keeps the typed texts.
        QVERIFY(login.isVisible());
        QVERIFY(!DM->Sessao.Ativa());
        QVERIFY(Controle<QLineEdit>(login, "EdtUsuario")->text().isEmpty());
        QVERIFY(Controle<QLineEdit>(login, "EdtSenha")->text().isEmpty());
        QCOMPARE(login.focusWidget(), Controle<QLineEdit>(login, "EdtUsuario"));
        QCOMPARE(Encerramentos, antes); // the program goes on

        // The manager logs in on the same program; closing the main window ends it.
        QTimer::singleShot(0, this, [&] {
            // A single-shot timer fires once, so the second login needs its own to close its main
            // window.
            if (FrmPrincipal) FrmPrincipal->close();
        });
        Digitar(login, QStringLiteral("gerente"), TSessaoTeste::SenhaDemo(QStringLiteral("gerente")));
        QTest::mouseClick(Controle<QPushButton>(login, "BtnAcesso"), Qt::LeftButton);
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("gerente"));
        QVERIFY(DM->Sessao.Gerente());
        // antes dates from before the first login, so +1 covers both rounds: nothing for the
        // change of user, one for the close.
        QCOMPARE(Encerramentos, antes + 1);
        QVERIFY(g->Vistas.isEmpty());
    }

    // The password starts masked and the button toggles it: Password, Normal, then Password again.
    // The finish button then ends the program without any login.
    void showHidePasswordAndFinish() {
        TFrmLogin login;
        auto *senha = Controle<QLineEdit>(login, "EdtSenha");
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        QTest::mouseClick(Controle<QToolButton>(login, "BtnMostrarSenha"), Qt::LeftButton);
        QCOMPARE(senha->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(Controle<QToolButton>(login, "BtnMostrarSenha"), Qt::LeftButton);
        QCOMPARE(senha->echoMode(), QLineEdit::Password);

        const int antes = Encerramentos;
        QTest::mouseClick(Controle<QPushButton>(login, "BtnFinalizar"), Qt::LeftButton);
        QCOMPARE(Encerramentos, antes + 1);
    }

    // Separates "the company does not exist", where SemEmpresa() is true, from "the company could
    // not be read", where it stays false. Each case gives one message during construction, so each
    // recorder is created before its window.
    void companyProblemsAtCreation() {
        {
            // No company of that code and CNPJ: told, and the program ends without the window.
            TGravadorMensagens g;
            // Only the CNPJ changes; the company code stays the configured one, so the look-up has
            // to match both values.
            DM->Configuracao.Cnpj = QString::fromLatin1(DbFixture::Cnpj2);
            TFrmLogin login;
            QVERIFY(login.SemEmpresa());
            QCOMPARE(g->Vistas.size(), 1);
            QCOMPARE(g->Vistas[0].Texto,
                     QStringLiteral("Código ou Cnpj invalido! Entre em contato com Suporte!"));
            QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
            QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
        }
        // A code that is not a whole number, or a database error: the standard error box, and the
        // window is shown all the same.
        for (const bool banco : {false, true}) {
            // Drops the foreign CNPJ left by the block above, so the first pass fails only by the
            // code "1a" and the second only by the connection. The cut comes in the last pass and
            // cleanup() undoes it.
            DM->Configuracao = Original;
            TGravadorMensagens g;
            if (banco)
                Desligar();
            else
                DM->Configuracao.CodigoEmpresa = QStringLiteral("1a");
            TFrmLogin login;
            QVERIFY(!login.SemEmpresa());
            QCOMPARE(g->Vistas.size(), 1);
            QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
            QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        }
    }

    void updateCheckComparesTheServiceVersion_data() {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<bool>("botao");
        QTest::newRow("same version") << QByteArray(R"({"versao":"1.0.0.0"})") << false;
        QTest::newRow("newer") << QByteArray(R"({"versao":"1.0.0.1","notas":"x"})") << true;
        QTest::newRow("older") << QByteArray(R"({"versao":"0.9.9.9"})") << true;
        QTest::newRow("same numbers, other form") << QByteArray(R"({"versao":"1.0.0"})") << true;
    }
    void updateCheckComparesTheServiceVersion() {
        QFETCH(QByteArray, resposta);
        QFETCH(bool, botao);
        TServidorHttpTeste servidor;
        // Answer and host are set before the window is built, because the constructor makes the
        // request.
        servidor.Respostas["/update.php"] = {200, resposta};
        DM->Configuracao.HostAtualizacao = servidor.Host();
        TGravadorMensagens g;
        TFrmLogin login;
        // One request, already recorded when the constructor returns: the window waits for the
        // answer instead of updating itself later.
        QCOMPARE(servidor.Caminhos, QList<QByteArray>{"/update.php"});
        QVERIFY(g->Vistas.isEmpty());
        // isHidden() tells the control's own state even while the window is not shown; isVisible()
        // would be false in every row.
        QCOMPARE(!Controle<QPushButton>(login, "BtnAtualizar")->isHidden(), botao);
        QCOMPARE(!Controle<QLabel>(login, "lblAtualizar")->isHidden(), botao);
        if (botao) {
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            Fotos::Salvar(&login, QStringLiteral("vareko_login_atualizar"));
        }
    }

    // A status of 0 is this test's own mark for "no server". The 500 row carries a well-formed
    // newer version, so the status alone must cause the refusal; the "versão" row has an accent in
    // the key and so lacks "versao"; the last row holds the number 2 instead of a text.
    void updateServiceFailuresGiveOneErrorBox_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::newRow("unreachable") << 0 << QByteArray();
        QTest::newRow("server error") << 500 << QByteArray(R"({"versao":"9.9.9.9"})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>manutenção</html>");
        QTest::newRow("no version") << 200 << QByteArray(R"({"versão":"2.0.0.0"})");
        QTest::newRow("version not a text") << 200 << QByteArray(R"({"versao":2})");
    }
    // Whatever goes wrong with the service, the user sees one error box, the window remains usable
    // and no update is offered.
    void updateServiceFailuresGiveOneErrorBox() {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        TServidorHttpTeste servidor;
        servidor.Respostas["/update.php"] = {status, resposta};
        DM->Configuracao.HostAtualizacao = servidor.Host();
        if (status == 0) {
            // Listening lets the system pick a free port. The server is destroyed at the end of
            // this block, so nothing listens on that port when the window makes its request.
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost));
            DM->Configuracao.HostAtualizacao = QStringLiteral("127.0.0.1:%1").arg(livre.serverPort());
        }
        TGravadorMensagens g;
        TFrmLogin login;
        QVERIFY(!login.SemEmpresa());
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
        QVERIFY(Controle<QPushButton>(login, "BtnAtualizar")->isHidden());
        QVERIFY(Controle<QLabel>(login, "lblAtualizar")->isHidden());
    }

    // A configured host that brings its own path or query is refused before anything is sent: one
    // message, and the local server sees no request.
    void updateHostMustBeAPlainHost() {
        TServidorHttpTeste servidor;
        // The valid local address with "/outro?x=" added; glued to "/update.php" it would send the
        // request to another path.
        DM->Configuracao.HostAtualizacao = servidor.Host() + QStringLiteral("/outro?x=");
        TGravadorMensagens g;
        TFrmLogin login;
        QCOMPARE(g->Vistas.size(), 1);
        QVERIFY(servidor.Caminhos.isEmpty());
        // Outside the tests every service address is https, a loopback host too.
        QCOMPARE(Rede::Endereco(QStringLiteral("atualiza.exemplo.com.br"), QStringLiteral("/update.php"))
                     .toString(),
                 QStringLiteral("https://atualiza.exemplo.com.br/update.php"));
        Rede::PermitirHttpLocalParaTestes(false);
        QCOMPARE(Rede::Endereco(QStringLiteral("127.0.0.1:8080"), QStringLiteral("/update.php")).scheme(),
                 QStringLiteral("https"));
    }

    // Covers the whole update click: the old installer is deleted from Downloads, the user is
    // told, the download address is opened and the program ends.
    void updateButtonClearsTheOldInstallerAndOpensTheDownload() {
        // Stands in for the home folder, so that the deletion under test never reaches the real
        // Downloads of whoever runs it.
        QTemporaryDir casa;
        const QByteArray homeAntes = qgetenv("HOME"), xdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", casa.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", casa.filePath(QStringLiteral(".config")).toUtf8());
        // A failed QVERIFY returns from the test at once, so the environment is restored by a
        // guard and not by lines at the end. A null value from qgetenv means the variable was not
        // set, and it is then removed again rather than left empty.
        const auto restaurar = qScopeGuard([&] {
            qputenv("HOME", homeAntes);
            if (xdgAntes.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", xdgAntes);
        });
        QVERIFY(QDir(casa.path()).mkpath(QStringLiteral("Downloads")));
        const QString antigo = casa.filePath(QStringLiteral("Downloads/InstalacaoVrk.exe"));
        const QString outro = casa.filePath(QStringLiteral("Downloads/outro.txt"));
        // Two empty files: the installer that must go, and a neighbour that proves the folder is
        // not cleared as a whole.
        for (const QString &f : {antigo, outro}) {
            QFile arquivo(f);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
        }

        TServidorHttpTeste servidor;
        servidor.Respostas["/update.php"] = {200, QByteArrayLiteral(R"({"versao":"2.0.0.0"})")};
        DM->Configuracao.HostAtualizacao = servidor.Host();
        TGravadorMensagens g;
        TFrmLogin login;
        auto *botao = Controle<QPushButton>(login, "BtnAtualizar");
        QVERIFY(!botao->isHidden());
        // The list collects over the whole run; emptied here, it can be compared with exactly one
        // address.
        Abertos.clear();
        const int antes = Encerramentos;
        QTest::mouseClick(botao, Qt::LeftButton);
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Após completar o Download. Abra o Instalador."));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Informacao);
        QVERIFY(!QFile::exists(antigo));
        QVERIFY(QFile::exists(outro));
        // The download comes from the same host that answered the version check, under a fixed
        // file name.
        QCOMPARE(Abertos, QList<QUrl>{QUrl(servidor.Base() + QStringLiteral("/Instalador.iso"))});
        QCOMPARE(Encerramentos, antes + 1);
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
