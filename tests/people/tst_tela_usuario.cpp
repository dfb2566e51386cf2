// The user maintenance screen, driven as an operator would.
#include "DbFixture.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "TesteSessao.h"
#include "UControles.h"
#include "UTelasCaixa.h"
#include "UTelasPessoas.h"
#include "UUsuario.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace DbFixture;

namespace {
// The session opens this database and the `Adm` connection is configured for the same one, so the
// queries below read the rows that the screen writes.
const QString Banco = QStringLiteral("vareko_t_tela_usuario");
}

// The slots run in the order they are declared and share one database. The first test creates
// "Novato" and the last one deletes it, while "ambos" comes from initTestCase and is changed along
// the way, so moving or removing a test can break a later one.
class TstTelaUsuario : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // A connection of the test's own, beside the one the screen uses. Results are read from the
    // tables through it and not from the screen's lists.
    TConexao Adm;

    // Looks the control up by object name and by type, so a right name on another widget class
    // also counts as missing. A miss ends the whole run with the name printed, which is why
    // callers use the result without a null check.
    template <class T = QLineEdit> static T *Controle(QWidget &tela, const char *nome) {
        T *c = tela.findChild<T *>(QLatin1String(nome));
        if (!c) qFatal("no control %s", nome);
        return c;
    }
    // Sends a real mouse click, which a disabled button ignores. The test therefore also depends
    // on the screen having enabled the button at that moment.
    static void Clicar(QWidget &tela, const char *botao) {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
    // The index follows the order in which the group lists its radio buttons and is not
    // range-checked. Index 1 is the cashier: the first test picks it and finds Gerente 0 and
    // TCaixa 1 in the table.
    static void Tipo(QWidget &tela, int indice) {
        Controle<QGroupBox>(tela, "RadioTipo")->findChildren<QRadioButton *>()[indice]->click();
    }
    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }
    // Joins the asked columns with bars, so a row with Caixa 2, Gerente 0 and TCaixa 1 reads
    // "2|0|1". CONCAT_WS skips NULLs, which would shorten the text unnoticed; a column that may be
    // NULL needs IFNULL, as in the first test. The name goes into the SQL as it is, so it must
    // hold no quote.
    QString Usuario(const QString &colunas, const QString &nome) {
        return Sql(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM Usuario WHERE Nome = '%2'")
                       .arg(colunas, nome))
            .toString();
    }
    // The box is emptied first because typed keys are added to what is there: "caixa" after "Nov"
    // would search for "Novcaixa". Typing key by key lets the screen's search react as it does for
    // an operator.
    static void Ir(QWidget &tela, const QString &nome) {
        QLineEdit *p = Controle(tela, "EdtPesquisar");
        p->clear();
        QTest::keyClicks(p, nome);
    }

private slots:
    // The session comes first, since `Adm` connects to the database it prepares. If it reports an
    // error, QVERIFY2 leaves here and Qt Test skips the other tests.
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        RegistrarTelasPessoas();
        RegistrarTelasCaixa();
        // a user carrying both flags, listed before the managers
        Executar(Adm, QStringLiteral(
                          "INSERT INTO Usuario (Codigo, CodEmpresa, Nome, Senha, Caixa, Gerente, TCaixa) "
                          "VALUES (3, 1, 'ambos', fn_HashSenha('x'), 2, 1, 1)"));
    }

    // A save is refused, then corrected and repeated in the same open form, which shows that the
    // refusal loses nothing of what was typed.
    void newUserNeedsAKindAndGoesWithoutRegister() {
        // Declared before the screen, so it is destroyed after it and still records whatever the
        // screen says while closing.
        TGravadorMensagens g;
        TFrmUsuario tela;
        tela.show();
        Clicar(tela, "btnNovo");
        QTest::keyClicks(Controle(tela, "EdtNome"), QStringLiteral("Novato"));
        QTest::keyClicks(Controle(tela, "EdtSenha"), QStringLiteral("s3nha"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("É necessário escolher o Tipo do Usuário!")});
        // The message alone would not prove that the save stopped, so the table is asked too.
        QCOMPARE(
            Sql(QStringLiteral("SELECT COUNT(*) FROM Usuario WHERE Nome = 'Novato' AND Ativo = 1")).toInt(),
            0);
        QCOMPARE(tela.Modo, QStringLiteral("Inserir")); // still open
        Tipo(tela, 1);
        Clicar(tela, "BtnSalvar");
        // The recorder keeps the earlier refusal as well, so only the newest text is compared.
        QCOMPARE(g->Textos().last(), QStringLiteral("Dados gravados com sucesso."));
        // name as typed (case kept), no register chosen, cashier only
        QCOMPARE(Usuario(QStringLiteral("IFNULL(Caixa, 0), Gerente, TCaixa"), QStringLiteral("Novato")),
                 QStringLiteral("0|0|1"));
        QVERIFY(tela.Modo.isEmpty());
        QVERIFY(!Controle<QWidget>(tela, "PnCadastro")->isEnabled());
    }

    // The row starts as Caixa 2, Gerente 1, TCaixa 1. The screen has one choice of kind, shows
    // option 1 for it, and saving without touching anything turns "2|1|1" into "2|0|1".
    void bothFlagsLoadAsCashierAndSaveAsCashierOnly() {
        TGravadorMensagens g;
        TFrmUsuario tela;
        tela.show();
        Clicar(tela, "btnAlterar");
        Ir(tela, QStringLiteral("amb"));
        QCOMPARE(Controle(tela, "EdtNome")->text(), QStringLiteral("ambos"));
        QCOMPARE(Controles::IndiceOpcao(Controle<QGroupBox>(tela, "RadioTipo")), 1);
        QCOMPARE(Controle(tela, "EdtCaixa")->text(), QStringLiteral("CAIXA 02"));
        // The stored hash is kept before the save, to be compared with the one found afterwards.
        const QString senha = Usuario(QStringLiteral("Senha"), QStringLiteral("ambos"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // the register and the password stay (no password typed)
        QCOMPARE(Usuario(QStringLiteral("Caixa, Gerente, TCaixa"), QStringLiteral("ambos")),
                 QStringLiteral("2|0|1"));
        QCOMPARE(Usuario(QStringLiteral("Senha"), QStringLiteral("ambos")), senha);
    }

    void typedPasswordReplacesAndRegisterComesFromTheLookup() {
        TGravadorMensagens g;
        TFrmUsuario tela;
        tela.show();
        Clicar(tela, "btnAlterar");
        Ir(tela, QStringLiteral("amb"));
        const QString senha = Usuario(QStringLiteral("Senha"), QStringLiteral("ambos"));
        QTest::keyClicks(Controle(tela, "EdtSenha"), QStringLiteral("outra"));
        // Set up before the click, because the lookup is modal and the click does not return until
        // it closes. The function then acts as the operator inside the dialog: it types a name in
        // lower case, which finds CAIXA 01, and confirms.
        QuandoModal([](QDialog &consulta) {
            QCOMPARE(consulta.metaObject()->className(), "TFrmConsultaCaixa");
            QCOMPARE(consulta.property("Tela").toString(), QStringLiteral("usuario"));
            QTest::keyClicks(consulta.findChild<QLineEdit *>(QStringLiteral("EdtNome")),
                             QStringLiteral("caixa 01"));
            QTest::mouseClick(consulta.findChild<QPushButton *>(QStringLiteral("BtnConfirmar")),
                              Qt::LeftButton);
        });
        Clicar(tela, "BtnPesquisar");
        QCOMPARE(Controle(tela, "EdtCaixa")->text(), QStringLiteral("CAIXA 01"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(Usuario(QStringLiteral("Caixa"), QStringLiteral("ambos")), QStringLiteral("1"));
        // The hash must have changed, and the next check makes the database hash "outra" and
        // compare. Together they show that the typed password was stored, without the test knowing
        // the hash format.
        QVERIFY(Usuario(QStringLiteral("Senha"), QStringLiteral("ambos")) != senha);
        QCOMPARE(Usuario(QStringLiteral("Senha = fn_HashSenha('outra')"), QStringLiteral("ambos")),
                 QStringLiteral("1"));
    }

    void passwordButtonShowsAndHides() {
        TFrmUsuario tela;
        tela.show();
        QLineEdit *senha = Controle(tela, "EdtSenha");
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        Clicar(tela, "btnAlterar"); // the button lies in the panel opened by a change
        // Found as a QAbstractButton, so the test does not depend on the button's exact class. Its
        // `click()` does nothing while the button is disabled, hence the change opened first.
        tela.findChild<QAbstractButton *>(QStringLiteral("BtnMostrarSenha"))->click();
        QCOMPARE(senha->echoMode(), QLineEdit::Normal);
        tela.findChild<QAbstractButton *>(QStringLiteral("BtnMostrarSenha"))->click();
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
    }

    // Needs the "Novato" saved by the first test. The inner block destroys the screen before the
    // session is checked, so anything done on closing or destruction has already happened.
    void deleteAndCloseKeepsTheSession() {
        TGravadorMensagens g;
        {
            TFrmUsuario tela;
            tela.show();
            Clicar(tela, "btnAlterar");
            Ir(tela, QStringLiteral("Nov"));
            // The answer is queued before the click because the question is asked, and answered
            // from this queue, while the click is being handled.
            g->Respostas.push_back(true);
            Clicar(tela, "btnDeletar");
            QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Deseja excluir o registro?"),
                                               QStringLiteral("Registro apagado com sucesso.")}));
            // Counts active rows only, so the check holds whether the user is removed or just
            // marked inactive.
            QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM Usuario WHERE Nome = 'Novato' AND Ativo = 1"))
                         .toInt(),
                     0);
            // Leaves the list on a user who is not the logged-in one. A session that read its name
            // from the list's current row would now answer "caixa".
            Ir(tela, QStringLiteral("caixa"));
            tela.close();
        }
        // the list ended on "caixa"; the session is still the logged-in manager's
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("gerente"));
        QVERIFY(DM->Sessao.Gerente());
    }

    // A picture to look at (not checked).
    void picture() {
        // A change is opened so that the picture shows the entry panel enabled.
        TFrmUsuario tela;
        tela.show();
        Clicar(tela, "btnAlterar");
        Fotos::Salvar(&tela, QStringLiteral("TFrmUsuario"));
    }
};

QTEST_MAIN(TstTelaUsuario)
#include "tst_tela_usuario.moc"
