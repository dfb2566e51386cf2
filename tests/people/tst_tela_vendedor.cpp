// The staff screen and the staff and login lookups, driven as an operator would.
#include "DbFixture.h"
#include "ServidorHttpTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteModal.h"
#include "TesteSessao.h"
#include "UConsultaVendedor.h"
#include "UTelas.h"
#include "UTelasPessoas.h"
#include "UVendedor.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace DbFixture;

namespace {
// A name different from that of the user screen's test, so the two programs do not work on each
// other's rows.
const QString Banco = QStringLiteral("vareko_t_tela_vendedor");
// What a date edit displays when nothing is typed: the mask's two slashes with blanks for two day,
// two month and four year digits, ten characters in all.
const QString DataEmBranco = QStringLiteral("  /  /    ");
} // namespace

// The slots share one database and run in the order declared. Rows inserted by one test stay for
// the next, and changeSavedStaysCurrent renames a member for good, so tests that look for a member
// by name come before it.
class TstTelaVendedor : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // Reads and prepares rows directly in the tables, apart from the connection and lists that the
    // screen uses.
    TConexao Adm;

    // Finds a control by object name and type and ends the run when there is none, so a renamed
    // control is reported by name instead of crashing at a null pointer.
    template <class T = QLineEdit> static T *Controle(QWidget &tela, const char *nome) {
        T *c = tela.findChild<T *>(QLatin1String(nome));
        if (!c) qFatal("no control %s", nome);
        return c;
    }
    static void Clicar(QWidget &tela, const char *botao) {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }

private slots:
    // The session prepares the database before `Adm` connects to it, and the screens are
    // registered before a test opens one. A failure here makes Qt Test skip the rest.
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        RegistrarTelasPessoas();
    }

    // Two different stored values must look the same to the operator: 1899-12-30, the zero day of
    // dates counted in days, and NULL both appear as a blank mask.
    void loadingShowsZeroAndMissingDatesBlank() {
        // Written before the screen is built, so that the list it loads already holds these dates.
        Executar(Adm,
                 QStringLiteral(
                     "UPDATE Vendedor SET Nascimento = '1899-12-30', DataDemissao = NULL WHERE Codigo = 1"));
        TFrmVendedor tela;
        tela.show();
        QCOMPARE(Controle(tela, "EdtNome")->text(), QStringLiteral("MARIA APARECIDA DOS SANTOS"));
        // `displayText()` keeps the mask's blanks, whereas `text()` drops them and would give only
        // the two slashes.
        QCOMPARE(Controle(tela, "EdtNascimento")->displayText(), DataEmBranco);
        QCOMPARE(Controle(tela, "EdtDataDemissao")->displayText(), DataEmBranco);
        QCOMPARE(Controle(tela, "EdtDataAdmissao")->text(), QStringLiteral("02/03/2015"));
        // The punctuation comes from the edit's mask; the save test below finds a phone stored as
        // its eleven digits alone.
        QCOMPARE(Controle(tela, "EdtFone")->displayText(), QStringLiteral("(19) 99123-4567"));
        QCOMPARE(Controle<QComboBox>(tela, "cmbSexo")->currentText(), QStringLiteral("F"));
        QCOMPARE(Controle(tela, "EdtLogin")->text(), QStringLiteral("1"));
        QVERIFY(!Controle<QWidget>(tela, "PnCadastro")->isEnabled());
        // The search moves to the first name beginning with the text, whatever its case.
        Clicar(tela, "btnAlterar");
        QTest::keyClicks(Controle(tela, "EdtPesquisar"), QStringLiteral("joa"));
        QCOMPARE(Controle(tela, "EdtNome")->text(), QStringLiteral("JOAO PEDRO OLIVEIRA"));
        QCOMPARE(Controle(tela, "EdtNascimento")->text(), QStringLiteral("05/11/1999"));
    }

    // Birth and dismissal dates may stay blank and become NULL, while the hiring date is filled in
    // because the save needs it. The emptiness check strips slashes, brackets, blanks and hyphens
    // first, so an empty date or phone mask counts as empty.
    void newMemberSavedWithBlankDatesAsNulls() {
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        Clicar(tela, "btnNovo");
        QCOMPARE(tela.Modo, QStringLiteral("Inserir"));
        // every field of the record is empty, the sex choice included
        for (auto *e : Controle<QWidget>(tela, "PnCadastro")->findChildren<QLineEdit *>())
            if (e->objectName() != u"EdtPesquisar" && e->parent()->objectName() != u"cmbSexo")
                QVERIFY2(e->text().remove(QRegularExpression(QStringLiteral("[/() -]"))).isEmpty(),
                         qPrintable(e->objectName()));
        // The loop above skips the edit inside this combo box, so its choice is checked here on
        // its own.
        QCOMPARE(Controle<QComboBox>(tela, "cmbSexo")->currentText(), QString());

        QTest::keyClicks(Controle(tela, "EdtNome"), QStringLiteral("carlos lima"));
        Controle<QTabWidget>(tela, "PageControl")->setCurrentIndex(1);
        // Only the digits are typed; the mask supplies the slashes, giving 01/02/2024, which is
        // day first: the first of February.
        QTest::keyClicks(Controle(tela, "EdtDataAdmissao"), QStringLiteral("01022024"));
        QTest::keyClicks(Controle(tela, "EdtFone"), QStringLiteral("19988887777"));
        Controle<QTabWidget>(tela, "PageControl")->setCurrentIndex(2);
        // Typed with a decimal comma. The query below must give 1500.5, a value a double holds
        // exactly, so the plain comparison works.
        QTest::keyClicks(Controle(tela, "EdtSalario"), QStringLiteral("1500,5"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});

        // The common tail of the queries below. They find the row by name, so the first one makes
        // sure that exactly one row has it.
        const QString linha = QStringLiteral("FROM Vendedor WHERE Nome = 'CARLOS LIMA'");
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) ") + linha).toInt(), 1);
        // MySQL gives 1 for a true condition, so one number covers both dates: it is 0 as soon as
        // either of them holds a value.
        QCOMPARE(Sql(QStringLiteral("SELECT Nascimento IS NULL AND DataDemissao IS NULL ") + linha).toInt(),
                 1);
        // The registration date is compared with the database's own current date, so no clock on
        // the test's side is involved.
        QCOMPARE(Sql(QStringLiteral("SELECT DATE(Cadastro) = CURDATE() ") + linha).toInt(),
                 1); // sent as null
        QCOMPARE(Sql(QStringLiteral("SELECT DATE_FORMAT(DataAdmissao, '%d/%m/%Y') ") + linha).toString(),
                 QStringLiteral("01/02/2024"));
        QCOMPARE(Sql(QStringLiteral("SELECT Salario ") + linha).toDouble(), 1500.5);
        QCOMPARE(Sql(QStringLiteral("SELECT Fone ") + linha).toString(), QStringLiteral("19988887777"));
        // CONCAT gives NULL if one of its parts is NULL. Getting "[]0" therefore shows that the
        // sex was stored as empty text and the untouched number as 0, neither of them as NULL.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT('[', Sexo, ']', Numero) ") + linha).toString(),
                 QStringLiteral("[]0"));
        // the change is over
        QVERIFY(tela.Modo.isEmpty());
        QVERIFY(!Controle<QWidget>(tela, "PnCadastro")->isEnabled());
        QVERIFY(!Controle<QPushButton>(tela, "BtnSalvar")->isEnabled());
        QVERIFY(Controle<QPushButton>(tela, "btnNovo")->isEnabled());
        // The save was made from page 2, so page 0 here means that the screen went back to the
        // first page by itself.
        QCOMPARE(Controle<QTabWidget>(tela, "PageControl")->currentIndex(), 0);
    }

    // Unlike the other two dates, the hiring date is required. The test leaves it untouched and
    // fills in only the name.
    void blankHiringDateStopsTheSave() {
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        Clicar(tela, "btnNovo");
        QTest::keyClicks(Controle(tela, "EdtNome"), QStringLiteral("SEM ADMISSAO"));
        Clicar(tela, "BtnSalvar");
        // The message quotes the edit as displayed, all ten characters of the blank mask included.
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("'  /  /    ' não é uma data válida")});
        QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM Vendedor WHERE Nome = 'SEM ADMISSAO'")).toInt(), 0);
        // the operator can correct the date and save again
        QCOMPARE(tela.Modo, QStringLiteral("Inserir"));
        QVERIFY(Controle<QWidget>(tela, "PnCadastro")->isEnabled());
        QVERIFY(Controle<QPushButton>(tela, "BtnSalvar")->isEnabled());
    }

    // Choosing a login moves the current row of the shared user list, and the session must not
    // follow it, either while the screen is open or after it closes.
    void loginLookupFillsLoginAndCloseRestoresFirstManager() {
        TFrmVendedor tela;
        tela.show();
        Clicar(tela, "btnAlterar");
        // The login button is clicked with the mouse, so its page is brought to the front first,
        // as an operator would have to.
        Controle<QTabWidget>(tela, "PageControl")->setCurrentIndex(2);
        // Must be set before BtnLogin is clicked: the modal lookup holds that click until it
        // closes. Typing "cai" moves to the user "caixa", and confirming takes that row.
        QuandoModal([](QDialog &consulta) {
            QCOMPARE(consulta.metaObject()->className(), "TFrmConsultaLogin");
            QCOMPARE(consulta.windowTitle(), QStringLiteral("Consulta Login"));
            QTest::keyClicks(consulta.findChild<QLineEdit *>(QStringLiteral("EdtNome")),
                             QStringLiteral("cai"));
            QTest::mouseClick(consulta.findChild<QPushButton *>(QStringLiteral("BtnConfirmar")),
                              Qt::LeftButton);
        });
        Clicar(tela, "BtnLogin");
        // The edit receives the user's code, not the name.
        QCOMPARE(Controle(tela, "EdtLogin")->text(), QStringLiteral("2"));
        // the users list is on the one chosen; the session is still the logged-in manager's
        QCOMPARE(DM->CdsUsuario.RecordCount(), 2);
        QCOMPARE(DM->CdsUsuario.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("caixa"));
        tela.close();
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("gerente"));
        QVERIFY(DM->Sessao.Gerente());
    }

    // The same button is pressed twice on the same member, first refused and then confirmed. The
    // row is inserted before the screen is built so that the search can find it.
    void deleteAsksFirst() {
        Executar(Adm, QStringLiteral("INSERT INTO Vendedor (CodEmpresa, Nome) VALUES (1, 'APAGAR')"));
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        Clicar(tela, "btnAlterar");
        QTest::keyClicks(Controle(tela, "EdtPesquisar"), QStringLiteral("APA"));
        Clicar(tela, "btnDeletar"); // answered No
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM Vendedor WHERE Nome = 'APAGAR'")).toInt(), 1);
        // One message means that the question was asked and nothing was reported after the
        // refusal.
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("Deseja excluir o registro?"));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        // Queued for the second question only; the first was asked with no answer waiting and
        // counted as No.
        g->Respostas.push_back(true);
        Clicar(tela, "btnDeletar");
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM Vendedor WHERE Nome = 'APAGAR'")).toInt(), 0);
        QCOMPARE(g->Textos().last(), QStringLiteral("Registro apagado com sucesso."));
        // After the delete the form is blank, although other members are still in the table; it
        // does not show a neighbour's data.
        QVERIFY(Controle(tela, "EdtCodigo")->text().isEmpty());
        QVERIFY(Controle(tela, "EdtNome")->text().isEmpty());
    }

    // The staff lookup hands its choice back as a value to a known caller and writes nothing into
    // it; an unknown caller's lookup stays open with no choice.
    void staffLookupHandsBackItsChoice_data() {
        // The first column is the caller's name given to the lookup, the second says whether that
        // caller is to receive a choice.
        QTest::addColumn<QString>("tela");
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("opening") << "AberturaCaixa" << true;
        QTest::newRow("withdrawal") << "Sangria" << true;
        QTest::newRow("payables") << "ContasPagar" << true;
        QTest::newRow("unknown caller") << "Outra" << false;
    }
    // The caller is a bare dialog with three edits named like fields that a lookup might fill.
    // They must stay empty, and the choice must be read through `Telas::Escolha` instead.
    void staffLookupHandsBackItsChoice() {
        QFETCH(QString, tela);
        QFETCH(bool, escolhe);
        QDialog chamador;
        for (const char *nome : {"EdtOperador", "edtCaixa", "EdtFuncionario"})
            (new QLineEdit(&chamador))->setObjectName(QLatin1String(nome));
        // Created on the heap with the caller as parent, so the caller destroys it when the test
        // ends.
        auto *consulta = new TFrmConsultaVendedor(&chamador);
        // Set before confirming, because the same lookup accepts or ignores the choice according
        // to this name.
        consulta->setProperty("Tela", tela);
        // Opened with `show()` and not `exec()`, so the test keeps control and can examine a
        // lookup that stays open.
        consulta->show();
        QCOMPARE(consulta->windowTitle(), QStringLiteral("Pesquisar Operador"));
        QTest::keyClicks(Controle(*consulta, "EdtNome"), QStringLiteral("joa"));
        Clicar(*consulta, "BtnConfirmar");
        // The expected values are text, the codes included. Member 2 is linked to login 2,
        // "caixa", whose register is CAIXA 02, so one choice brings the member's code together
        // with login and register.
        const QVariantMap esperada =
            escolhe ? QVariantMap{{QStringLiteral("Codigo"), QStringLiteral("2")},
                                  {QStringLiteral("Login"), QStringLiteral("caixa")},
                                  {QStringLiteral("CodLogin"), QStringLiteral("2")},
                                  {QStringLiteral("NomeCaixa"), QStringLiteral("CAIXA 02")}}
                    : QVariantMap{};
        QCOMPARE(Telas::Escolha(*consulta), esperada);
        // A dialog that has not been closed also reports Rejected, so this alone does not tell
        // "cancelled" from "still open". The visibility check that follows does.
        QCOMPARE(consulta->result(), escolhe ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(consulta->isVisible(), !escolhe);
        for (const char *nome : {"EdtOperador", "edtCaixa", "EdtFuncionario"})
            QVERIFY(Controle(chamador, nome)->text().isEmpty());
        // The caller must not receive the choice as a dynamic property either.
        QVERIFY(chamador.dynamicPropertyNames().isEmpty());
    }

    // Leaving the CEP asks the postal-code service; only what the answer gives is filled.
    void cepLookupOnLeaving_data() {
        // The status and body are what the test server answers. An empty last column means that no
        // message may appear.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QStringList>("campos"); // street, district, city, state afterwards
        QTest::addColumn<QString>("erro");
        // The address as it stands before the lookup. The test types it in lower case and the
        // edits turn it to upper case, so this is also the result expected whenever nothing is
        // filled in.
        const QStringList digitados{QStringLiteral("RUA VELHA"), QStringLiteral("CENTRO"),
                                    QStringLiteral("ITU"), QStringLiteral("SP")};
        QTest::newRow("found")
            << 200
            << QStringLiteral(
                   R"({"logradouro":"Praça da Sé","bairro":"Sé","localidade":"São Paulo","uf":"SP"})")
                   .toUtf8()
            << QStringList{QStringLiteral("PRAÇA DA SÉ"), QStringLiteral("SÉ"), QStringLiteral("SÃO PAULO"),
                           QStringLiteral("SP")}
            << QString(); // the edits are upper case
        // Empty texts in the answer must not erase what was typed: street and district stay, while
        // the city changes from ITU to CAMPINAS.
        QTest::newRow("city-wide CEP: no street")
            << 200 << QByteArray(R"({"logradouro":"","bairro":"","localidade":"Campinas","uf":"SP"})")
            << QStringList{QStringLiteral("RUA VELHA"), QStringLiteral("CENTRO"), QStringLiteral("CAMPINAS"),
                           QStringLiteral("SP")}
            << QString();
        // A refused request is passed over in silence. The two rows after it arrive with status
        // 200 but hold no address, and those do give a message.
        QTest::newRow("status 400 keeps") << 400 << QByteArray() << digitados << QString();
        QTest::newRow("error answer keeps")
            << 200 << QByteArray(R"({"erro": true})") << digitados << QStringLiteral("Cep inválido.");
        // A body that cannot be read as JSON ends in the same message as the service's own error
        // answer.
        QTest::newRow("not json keeps")
            << 200 << QByteArray("<html>") << digitados << QStringLiteral("Cep inválido.");
    }
    // Each row fills in an address, types a CEP and leaves the field, then compares the requests,
    // the four address edits and the messages.
    void cepLookupOnLeaving() {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QStringList, campos);
        QFETCH(QString, erro);
        TServidorHttpTeste servidor;
        servidor.Respostas[QByteArrayLiteral("/ws/01001000/json/")] = {status, corpo};
        // The base address ends in "/ws/" here, while the tests below give the bare server
        // address. Both must lead to the same path, "/ws/" and the CEP and "/json/", so the screen
        // has to cope with either form.
        DM->Configuracao.BaseCep = servidor.Base() + QStringLiteral("/ws/");
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        // The lookup starts when the field loses the focus, and focus changes are delivered only
        // in an active window. Without this wait the lookup might never start.
        QApplication::setActiveWindow(&tela);
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        Clicar(tela, "btnNovo");
        const char *nomes[] = {"EdtEndereco", "EdtBairro", "EdtCidade", "EdtEstado"};
        QTest::keyClicks(Controle(tela, "EdtEndereco"), QStringLiteral("rua velha"));
        QTest::keyClicks(Controle(tela, "EdtBairro"), QStringLiteral("centro"));
        QTest::keyClicks(Controle(tela, "EdtCidade"), QStringLiteral("itu"));
        QTest::keyClicks(Controle(tela, "EdtEstado"), QStringLiteral("sp"));
        QLineEdit *cep = Controle(tela, "edtCEP");
        cep->setFocus();
        // Typed with its hyphen, yet the requested path holds the eight digits alone.
        QTest::keyClicks(cep, QStringLiteral("01001-000"));
        QTest::keyClick(cep, Qt::Key_Return);                                 // Enter moves on like Tab
        // Comparing the whole list also proves that leaving the field sent a single request. The
        // lookup is over by the time the key press returns, so no waiting is needed here.
        QCOMPARE(servidor.Caminhos, QList<QByteArray>{"/ws/01001000/json/"}); // never "/ws/ws/"
        QStringList depois;
        for (const char *nome : nomes)
            depois << Controle(tela, nome)->text();
        QCOMPARE(depois, campos);
        QCOMPARE(g->Textos(), erro.isEmpty() ? QStringList() : QStringList{erro});
    }

    // Tabbing through a member's CEP asks nothing and erases nothing; a changed CEP is asked.
    void unchangedCepIsNotAsked() {
        TServidorHttpTeste servidor;
        // An answer is prepared for the new CEP only; the member's own CEP must not be asked for
        // at all.
        servidor.Respostas[QByteArrayLiteral("/ws/13015301/json/")] = {
            200,
            QByteArray(
                R"({"logradouro":"Rua Padre Vieira","bairro":"Bosque","localidade":"Campinas","uf":"SP"})")};
        DM->Configuracao.BaseCep = servidor.Base();
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        QApplication::setActiveWindow(&tela);
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        Clicar(tela, "btnAlterar");
        QLineEdit *cep = Controle(tela, "edtCEP");
        // The rest of the test relies on this starting value, because the editing below removes
        // and retypes its final 2.
        QCOMPARE(cep->text(), QStringLiteral("13015-002"));
        cep->setFocus();
        QTest::keyClick(cep, Qt::Key_Tab);
        cep->setFocus();
        // The last digit is erased and typed again, so the field was edited but ends as
        // "13015-002" once more. What counts is the value on leaving, not whether keys were
        // pressed.
        QTest::keyClick(cep, Qt::Key_End);
        QTest::keyClick(cep, Qt::Key_Backspace);
        QTest::keyClicks(cep, QStringLiteral("2")); // typed again as it was
        QTest::keyClick(cep, Qt::Key_Tab);
        // Checked after both harmless visits, so a request from either of them would show.
        QVERIFY(servidor.Caminhos.isEmpty());
        QCOMPARE(Controle(tela, "EdtEndereco")->text(), QStringLiteral("RUA BARAO DE JAGUARA"));
        cep->setFocus();
        // Everything is selected so that the new digits replace the old CEP instead of being added
        // to it.
        cep->selectAll();
        QTest::keyClicks(cep, QStringLiteral("13015301"));
        QTest::keyClick(cep, Qt::Key_Tab);
        QCOMPARE(servidor.Caminhos, QList<QByteArray>{"/ws/13015301/json/"});
        QCOMPARE(Controle(tela, "EdtEndereco")->text(), QStringLiteral("RUA PADRE VIEIRA"));
        QCOMPARE(Controle(tela, "EdtBairro")->text(), QStringLiteral("BOSQUE"));
        QVERIFY(g->Vistas.isEmpty());
    }

    // A silent service: a wait cursor while the screen goes on painting, given up after a few
    // seconds with "Cep inválido.", the typed address kept.
    void silentServiceGivesUp() {
        TServidorHttpTeste servidor;
        // The server sends no answer, so only the screen's own time limit can end the wait.
        servidor.Mudo = true;
        DM->Configuracao.BaseCep = servidor.Base();
        DM->Configuracao.TimeoutServicos = 30; // the look-up holds the screen 5 s at most all the same
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        QApplication::setActiveWindow(&tela);
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        Clicar(tela, "btnAlterar");
        // Both are written by the timer while the lookup is waiting and are read after it has
        // ended.
        int batidas = 0;
        bool esperando = false;
        QTimer relogio;
        // The timer can fire only if events are still handled during the key press below. Each
        // tick counts, notes whether the wait cursor was seen at least once, and forces a repaint
        // to show that the screen can be painted in the middle of the lookup. `overrideCursor()`
        // is null when no cursor is set, hence the check of the pointer.
        QObject::connect(&relogio, &QTimer::timeout, &tela, [&] {
            ++batidas;
            const QCursor *c = QGuiApplication::overrideCursor();
            esperando = esperando || (c && c->shape() == Qt::WaitCursor);
            tela.repaint();
        });
        relogio.start(200);
        QLineEdit *cep = Controle(tela, "edtCEP");
        cep->setFocus();
        cep->selectAll();
        QTest::keyClicks(cep, QStringLiteral("01001000"));
        QElapsedTimer tempo;
        tempo.start();
        // The key press returns only when the lookup has given up, so the time around it is the
        // time the operator is held.
        QTest::keyClick(cep, Qt::Key_Tab);
        const qint64 ms = tempo.elapsed();
        relogio.stop();
        // Changed back before the checks, because a failed check leaves the function at once and
        // the 30 seconds would stay in the shared configuration for later tests.
        DM->Configuracao.TimeoutServicos = 10;
        // The limits surround the expected 5 s. Less than 4 s would mean that the screen did not
        // really wait, and 8 s or more that the longer configured time was used.
        QVERIFY2(ms >= 4000 && ms < 8000, qPrintable(QString::number(ms)));
        // At one tick every 200 ms, 5 s give about 25, so 10 leaves room for a slow machine but
        // not for a blocked event loop.
        QVERIFY(batidas >= 10); // the event loop went on meanwhile
        QVERIFY(esperando);
        // The wait cursor must be taken off again after a failed lookup too, or it would stay over
        // the whole application.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Cep inválido.")});
        QCOMPARE(Controle(tela, "EdtEndereco")->text(), QStringLiteral("RUA BARAO DE JAGUARA"));
    }

    // What is refused before anything is sent: the change stays open to be corrected.
    void refusedBeforeSaving_data() {
        // Each row has one fault and is otherwise acceptable, so its message can come from that
        // fault alone.
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("salario");
        QTest::addColumn<QString>("mensagem");
        // Repeated digits pass the check-digit sum. With nine ones the first sum is 54, and 540
        // mod 11 is 1; the second is 65, and 650 mod 11 is 1. They have to be refused by a rule of
        // their own.
        QTest::newRow("all digits equal") << "111.111.111-11"
                                          << "1000"
                                          << "CPF inválido!";
        // The right ending is 25: the first sum is 295, and 2950 mod 11 is 2; the second is 347,
        // and 3470 mod 11 is 5. Here only the last digit is wrong.
        QTest::newRow("wrong check digit") << "529.982.247-24"
                                           << "1000"
                                           << "CPF inválido!";
        // The same valid number without its final 5, to test the length.
        QTest::newRow("ten digits") << "5299822472"
                                    << "1000"
                                    << "CPF inválido!";
        // The CPF is valid from here on, so the save gets as far as the salary.
        QTest::newRow("salary not a number") << "529.982.247-25"
                                             << "abc"
                                             << "Salário: 'abc' não é um valor numérico válido";
        QTest::newRow("negative salary") << "529.982.247-25"
                                         << "-10"
                                         << "Salário: o valor não pode ser negativo";
    }
    void refusedBeforeSaving() {
        QFETCH(QString, cpf);
        QFETCH(QString, salario);
        QFETCH(QString, mensagem);
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        Clicar(tela, "btnNovo");
        QTest::keyClicks(Controle(tela, "EdtNome"), QStringLiteral("RECUSADO"));
        Controle(tela, "EdtCPF")->setText(cpf);
        // Filled in because a blank hiring date is refused as well and would give another message.
        Controle(tela, "EdtDataAdmissao")->setText(QStringLiteral("01/02/2024"));
        // `setText` is not held back by a validator as typing is, so "abc" reaches the save and
        // its own check is tested.
        Controle(tela, "EdtSalario")->setText(salario);
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{mensagem});
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM Vendedor WHERE Nome = 'RECUSADO'")).toInt(), 0);
        QCOMPARE(tela.Modo, QStringLiteral("Inserir"));
        QVERIFY(Controle<QPushButton>(tela, "BtnSalvar")->isEnabled());
    }

    // Typing stops at what the column holds; a change saved comes back as the grid's current row.
    void changeSavedStaysCurrent() {
        TGravadorMensagens g;
        TFrmVendedor tela;
        tela.show();
        auto *grade = Controle<QTableView>(tela, "GridVendedor");
        QTest::keyClick(grade, Qt::Key_End); // the last member
        const QString codigo = Controle(tela, "EdtCodigo")->text();
        // The test must start away from the first member. If the reload simply returned to the
        // first row, that would otherwise look like success.
        QVERIFY(codigo != u"1");
        Clicar(tela, "btnAlterar");
        QLineEdit *nome = Controle(tela, "EdtNome");
        nome->selectAll();
        // 120 small letters go in and 100 capitals remain, which shows the length limit and the
        // upper-casing at once.
        QTest::keyClicks(nome, QString(120, u'x'));
        QCOMPARE(nome->text(), QString(100, u'X'));
        QCOMPARE(Controle(tela, "EdtDepartamento")->maxLength(), 40);
        Controle<QTabWidget>(tela, "PageControl")->setCurrentIndex(1);
        // A blank hiring date would stop the save. An empty mask reads as two slashes, shorter
        // than the ten characters of 01/02/2024, so a date is set only when one is missing.
        if (Controle(tela, "EdtDataAdmissao")->text().trimmed().size() < 10)
            Controle(tela, "EdtDataAdmissao")->setText(QStringLiteral("01/02/2024"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        QCOMPARE(Sql(QStringLiteral("SELECT Nome FROM Vendedor WHERE Codigo = ") + codigo).toString(),
                 QString(100, u'X'));
        // The form, the list's current record and the selected row in the grid must all still be
        // on the changed member after the save.
        QCOMPARE(Controle(tela, "EdtCodigo")->text(), codigo);
        QCOMPARE(DM->CdsVendedor.FieldByName(QStringLiteral("Codigo")).AsString(), codigo);
        // The grid's rows count from 0 and are compared without an offset, so `RecNo()` counts
        // from 0 too.
        QCOMPARE(grade->currentIndex().row(), DM->CdsVendedor.RecNo());
    }

    // Pictures to look at (not checked).
    void pictures() {
        TFrmVendedor tela;
        tela.show();
        Clicar(tela, "btnAlterar");
        for (int aba = 0; aba < 4; ++aba) {
            Controle<QTabWidget>(tela, "PageControl")->setCurrentIndex(aba);
            Fotos::Salvar(&tela, QStringLiteral("TFrmVendedor-%1").arg(aba));
        }
        // Declared before the lookup, so the lookup is destroyed first. The other way round, the
        // parent would try to delete a child that lives on the stack.
        QDialog chamador;
        TFrmConsultaVendedor consulta(&chamador);
        consulta.show();
        Fotos::Salvar(&consulta, QStringLiteral("TFrmConsultaVendedor"));
    }
};

QTEST_MAIN(TstTelaVendedor)
#include "tst_tela_vendedor.moc"
