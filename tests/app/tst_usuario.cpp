// Users: the procedures through the controller, the password hash, authentication and the manager
// permission, on the real server.
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UUsuarioController.h"

#include <QRegularExpression>
#include <QTest>

using namespace DbFixture;

// Slots run in the order they are declared and share one database and one DM, so the users and the
// login one of them leaves are there for the next. The helpers build a new controller for each
// call, which keeps model fields from leaking between steps. Results come back through the data
// sets of DM: CdsUsuario for the list and single lookups, CdsLogin for the last login checked.
// DM->Sessao is a separate state, changed here by Entrar and Encerrar and not by Login.
class TstUsuario : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;

    // Both steps must succeed: ConsultaLogin runs the query and Autenticado then judges its
    // result. A failed query skips the second step, so false can mean a database error as well as
    // a refused password. CdsLogin keeps the row read, and maintenance reads rights and register
    // from it.
    static bool Login(const QString &nome, const QString &senha) {
        TUsuarioController c;
        c.UsuarioModel->Nome = nome;
        c.UsuarioModel->Senha = senha;
        return c.ConsultaLogin() && c.Autenticado(nome, senha);
    }
    // The search reloads CdsUsuario and compares names exactly, letter case included. Anything the
    // caller still needs from that data set must be read before this call.
    static int CodigoDe(const QString &nome) { // 0 when no active user has that name
        TUsuarioController c;
        // A failed query gives -1, not 0, so a check that a deleted user is gone cannot pass
        // because the list could not be read.
        if (!c.Consultar()) return -1;
        for (int i = 0; i < DM->CdsUsuario.RecordCount(); ++i)
            if (DM->CdsUsuario.Campo(i, QStringLiteral("Nome")).AsString() == nome)
                return static_cast<int>(DM->CdsUsuario.Campo(i, QStringLiteral("Codigo")).AsInteger());
        return 0;
    }
    static bool Inserir(const QString &nome, const QString &senha, int gerente = 0, int caixa = 0) {
        TUsuarioController c;
        c.UsuarioModel->Nome = nome;
        c.UsuarioModel->Senha = senha;
        c.UsuarioModel->Gerente = gerente;
        // TCaixa is the opposite of Gerente: gerente = 1 stores 1 and 0, gerente = 0 stores 0 and
        // 1. A user made here has exactly one of the two roles.
        c.UsuarioModel->TCaixa = gerente ? 0 : 1;
        c.UsuarioModel->Caixa = caixa;
        return c.Inserir();
    }

private slots:
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_usuario"));
        // Qt Test skips the other slots when initTestCase fails, so they can use DM without
        // checking the session again.
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
    }

    void hashIsSha256OfPrefixAndPasswordInHex() {
        // An empty prefix leaves plain SHA-256 of "abc", a well-known test value that does not
        // depend on the configuration.
        QCOMPARE(TUsuarioController::HashSenha(QString(), QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // Prefix first, then the password, as UTF-8.
        QCOMPARE(TUsuarioController::HashSenha(QStringLiteral("a"), QStringLiteral("ção")),
                 QStringLiteral("0664077f33cc3ebbaa4bbdacac0eb70e740983080f01dce29929e73b7785a7ad"));
        TUsuarioController c;
        const QString h = c.HashSenha(QStringLiteral("segredo"));
        QCOMPARE(h, c.HashSenha(QStringLiteral("segredo")));
        // SHA-256 yields 32 bytes, hence 64 hex digits. The pattern admits lower case only,
        // because digests are compared as text.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(h).hasMatch());
        QVERIFY(h !=
                TUsuarioController::HashSenha(QStringLiteral("x").repeated(28), QStringLiteral("segredo")));
        // The one-argument form takes its prefix from the configuration. With an empty password
        // only the prefix is hashed, so passing that same prefix as the password after an empty
        // prefix must give the same digest.
        QCOMPARE(c.HashSenha(QString()),
                 TUsuarioController::HashSenha(QString(), DM->Configuracao.PrefixoSenha));
    }

    void authentication_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("aceito");
        const QString g = TSessaoTeste::SenhaDemo(QStringLiteral("gerente"));
        QTest::newRow("right name and password") << QStringLiteral("gerente") << g << true;
        // SQL text comparison can ignore letter case and trailing spaces, depending on the
        // collation. This row and the next require an exact match of the name all the same.
        QTest::newRow("name in other letter case") << QStringLiteral("Gerente") << g << false;
        QTest::newRow("name with a space") << QStringLiteral("gerente ") << g << false;
        // The right password with one letter more must fail, which a comparison of only the
        // leading part would let through.
        QTest::newRow("wrong password") << QStringLiteral("gerente") << g + u'x' << false;
        QTest::newRow("password of another user")
            << QStringLiteral("gerente") << TSessaoTeste::SenhaDemo(QStringLiteral("caixa")) << false;
        QTest::newRow("empty password") << QStringLiteral("gerente") << QString() << false;
        QTest::newRow("unknown user") << QStringLiteral("ninguem") << g << false;
        // The quotes must reach the query as plain data. Pasted into the SQL text they would turn
        // the condition into one that is true for any row.
        QTest::newRow("name with SQL")
            << QStringLiteral("' OR '1'='1") << QStringLiteral("' OR '1'='1") << false;
    }
    void authentication() {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(bool, aceito);
        QCOMPARE(Login(nome, senha), aceito);
    }

    void passwordsHashTheSameInProgramAndDatabase() {
        // Accents and an empty password: the database stores what HashSenha computes.
        QVERIFY(Inserir(QStringLiteral("joão"), QStringLiteral("Pão de açúcar ✓")));
        QVERIFY(Login(QStringLiteral("joão"), QStringLiteral("Pão de açúcar ✓")));
        QVERIFY(Inserir(QStringLiteral("semsenha"), QStringLiteral("")));
        // Stored from an empty string and checked with a null one: both must hash alike. A single
        // space, tried next, is a password of its own and is not trimmed away.
        QVERIFY(Login(QStringLiteral("semsenha"), QString()));
        QVERIFY(!Login(QStringLiteral("semsenha"), QStringLiteral(" ")));
    }

    void maintenance() {
        QVERIFY(Inserir(QStringLiteral("maria"), QStringLiteral("m1"), 0, 2));
        // The refusal comes back as false and not as an exception, and the first maria keeps her
        // password, as the login with m1 further down shows.
        QVERIFY(!Inserir(QStringLiteral("maria"), QStringLiteral("outra"))); // same name: refused, false
        const int codigo = CodigoDe(QStringLiteral("maria"));
        // Being above 0 rules out both the "not found" and the "query failed" results of CodigoDe.
        QVERIFY(codigo > 0);

        TUsuarioController um;
        um.UsuarioModel->Codigo = codigo;
        QVERIFY(um.Consulta());
        QCOMPARE(DM->CdsUsuario.RecordCount(), 1);
        QCOMPARE(DM->CdsUsuario.FieldByName(QStringLiteral("Caixa")).AsInteger(), 2);
        QCOMPARE(DM->CdsUsuario.FieldByName(QStringLiteral("NomeCaixa")).AsString(),
                 QStringLiteral("CAIXA 02"));
        QVERIFY(!DM->CdsUsuario.FieldByName(QStringLiteral("Gerente")).AsBoolean());

        // Changed without a password: the stored one stays.
        TUsuarioController alt;
        // Senha stays empty in this model. Alterar takes that as "keep the password", whereas
        // Inserir stores an empty password as a real one.
        alt.UsuarioModel->Codigo = codigo;
        alt.UsuarioModel->Nome = QStringLiteral("maria");
        alt.UsuarioModel->Caixa = 1;
        alt.UsuarioModel->Gerente = 1;
        QVERIFY(alt.Alterar());
        QVERIFY(Login(QStringLiteral("maria"), QStringLiteral("m1")));
        // These values come from the row that the Login just above left in CdsLogin, so no other
        // login may be put between them.
        QVERIFY(DM->CdsLogin.FieldByName(QStringLiteral("Gerente")).AsBoolean());
        QCOMPARE(DM->CdsLogin.FieldByName(QStringLiteral("Caixa")).AsInteger(), 1);
        // With a password: the new one replaces it.
        alt.UsuarioModel->Senha = QStringLiteral("m2");
        QVERIFY(alt.Alterar());
        // The old password must fail as well as the new one succeed, or a change that was never
        // stored would go unnoticed.
        QVERIFY(!Login(QStringLiteral("maria"), QStringLiteral("m1")));
        QVERIFY(Login(QStringLiteral("maria"), QStringLiteral("m2")));

        TUsuarioController exc;
        exc.UsuarioModel->Codigo = codigo;
        QVERIFY(exc.Excluir());
        QCOMPARE(CodigoDe(QStringLiteral("maria")), 0);
        QVERIFY(!Login(QStringLiteral("maria"), QStringLiteral("m2")));
        QVERIFY(um.Consulta()); // an unknown user: true, no row
        QVERIFY(DM->CdsUsuario.IsEmpty());
    }

    void listHoldsNoPasswordHashes() {
        TUsuarioController c;
        QVERIFY(c.Consultar());
        // At least the two demo users must be listed, so the missing column is checked on a list
        // that was really loaded.
        QVERIFY(DM->CdsUsuario.RecordCount() >= 2);
        QVERIFY(!DM->CdsUsuario.TemCampo(QStringLiteral("Senha")));
    }

    void permission() {
        TGravadorMensagens g;
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente")));
        // Permissao is called on a fresh controller with an empty model, so the answer can come
        // only from shared state, which is the session.
        QVERIFY(TUsuarioController().Permissao());
        QVERIFY(g->Vistas.isEmpty());

        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("caixa")));
        QVERIFY(!TUsuarioController().Permissao());
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Este login não tem permissão!"));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Informacao);

        // The users list is not the session: on a manager's row it lends no rights, and a manager's
        // login checked apart (a supervisor's consent) leaves the session as it was.
        TUsuarioController lista;
        QVERIFY(lista.Consultar());
        QVERIFY(DM->CdsUsuario.Locate(QStringLiteral("Nome"), QStringLiteral("gerente")));
        // The cursor of CdsUsuario now stands on a manager. Reading the right from the current row
        // instead of the session would grant it here.
        QVERIFY(!TUsuarioController().Permissao());
        QVERIFY(Login(QStringLiteral("gerente"), TSessaoTeste::SenhaDemo(QStringLiteral("gerente"))));
        QVERIFY(!TUsuarioController().Permissao());
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("caixa"));

        // No session: refused with the message.
        DM->Sessao.Encerrar();
        QVERIFY(!TUsuarioController().Permissao());
        // One message for each refusal: the cashier's own, after the list was moved, after the
        // separate login, and without a session.
        QCOMPARE(g->Vistas.size(), 4);
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente")));
    }

    void databaseErrorsReturnFalse() {
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente")));
        TParametrosConexao p = Lumetra(QStringLiteral("vareko_t_usuario"));
        // Only the socket path is changed to one that does not exist, so each call below fails on
        // connecting and has to turn that into false.
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        TUsuarioController c;
        c.UsuarioModel->Nome = QStringLiteral("gerente");
        c.UsuarioModel->Senha = TSessaoTeste::SenhaDemo(QStringLiteral("gerente"));
        QVERIFY(!c.Inserir());
        QVERIFY(!c.Alterar());
        QVERIFY(!c.Excluir());
        QVERIFY(!c.Consulta());
        QVERIFY(!c.Consultar());
        QVERIFY(!c.ConsultaLogin());
        // The session is left as it was.
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("gerente"));
        // The name must be the one given to TSessaoTeste in initTestCase, so that DM returns to
        // the same database.
        DM->Conn.Configurar(Lumetra(QStringLiteral("vareko_t_usuario")));
    }
};

// This main creates no GUI application, so the tests need no display and must not create widgets.
QTEST_GUILESS_MAIN(TstUsuario)
#include "tst_usuario.moc"
