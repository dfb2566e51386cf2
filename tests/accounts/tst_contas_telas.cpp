// The payables and receivables screens, driven headless as an operator would,
// against the real server.
#include "DbFixture.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UContasPagar.h"
#include "UContasReceber.h"
#include "UDataHora.h"
#include "UTelas.h"
#include "UTelasContas.h"
#include "U_Principal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace DbFixture;

namespace {

// A lookup standing in for the supplier and staff lookups: it keeps the caller
// marker it was given and, on "confirmation", hands back a value under the
// name the real lookup uses.
struct TConsultaFalsa {
    // Static because the screen under test creates the lookup itself and the test holds no pointer
    // to it; the marker of the last lookup opened can still be read here after that dialog is
    // done.
    static inline QString Marcador;
    // Counts openings across all instances, so a test that checks it first sets it back to 0.
    static inline int Aberturas = 0;
};

// Stands in through the virtual exec(): the caller holds a QDialog and ends up in the override
// below. There is no Q_OBJECT, so the class has no meta-object of its own, and the caller marker
// arrives as a property read by name.
class TDlgConsultaFalsa : public QDialog {
public:
    TDlgConsultaFalsa(QWidget *dono, QString chave, QString valor)
        : QDialog(dono), FChave(std::move(chave)), FValor(std::move(valor)) {}
    // Answers at once, without showing a window or running an event loop, so a headless test never
    // waits for a click. The "Tela" property is read here and not in the constructor, because the
    // caller can set it only once the dialog exists.
    int exec() override {
        ++TConsultaFalsa::Aberturas;
        TConsultaFalsa::Marcador = property("Tela").toString();
        // One key and value pair, as if the operator had chosen a row. The key must be the one the
        // calling screen looks for: payableLookups uses "Codigo" for the supplier and "CodLogin"
        // for the staff member.
        Telas::Escolhido(*this, {{FChave, FValor}});
        return result();
    }

private:
    QString FChave, FValor;
};

// Finds a control by object name and type, at any depth below w. A missing control, or one of
// another type, ends the whole program through qFatal, so callers use the result without testing
// for null. Renaming a control on a screen therefore stops the run here, with the name in the
// message.
template <class T> T *Filho(QWidget &w, const char *nome) {
    T *c = w.findChild<T *>(QString::fromLatin1(nome));
    if (!c) qFatal("control %s not found", nome);
    return c;
}

QLineEdit *Edit(QWidget &w, const char *nome) {
    return Filho<QLineEdit>(w, nome);
}
QPushButton *Botao(QWidget &w, const char *nome) {
    return Filho<QPushButton>(w, nome);
}

// Types into a field as the operator does: focus, from the start, the keys.
void Digitar(QLineEdit *e, const QString &texto) {
    // Taking the focus also takes it from the field that had it, which runs that field's check on
    // leaving. Tests rely on this: typing the payment date is what turns an amount of 4500 into
    // 4.500,00.
    e->setFocus(Qt::TabFocusReason);
    // The selection makes the first key replace the old content. With an empty text no key is sent
    // and the old content stays, so a caller that wants an empty field clears it first.
    e->selectAll();
    // A masked field is filled position by position, so the cursor has to start at the first one.
    // The digits 10112026 then give 10/11/2026, the slashes coming from the mask.
    if (!e->inputMask().isEmpty()) e->setCursorPosition(0);
    QTest::keyClicks(e, texto);
}

// Clicks the middle of the row's first cell. visualRect gives viewport coordinates, so the click
// goes to the viewport and not to the view itself. The screen has to be shown and the row within
// the visible part of the grid, or the point falls on no row.
void ClicarLinha(QTableView *grade, int linha) {
    const QRect r = grade->visualRect(grade->model()->index(linha, 0));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
}

// Saves a picture of the screen in the temporary folder when the variable is set, whatever its
// value, and does nothing otherwise. The result of the save is not checked, so a picture that
// can't be written doesn't fail a test.
void Capturar(QWidget &w, const QString &nome) {
    if (qEnvironmentVariableIsSet("VAREKO_CAPTURAS"))
        w.grab().save(QDir::temp().filePath(nome + QStringLiteral(".png")));
}

} // namespace

// The tests share one database and Qt Test runs them in the order they are declared, so each one
// finds the rows left by those before it. The seeded rows stay at positions 0 and 1 and new ones
// come after them. Some expectations depend on this order: receivableUnknownMeansAndClick wants
// nothing received on the first receivable, which receivableSettledByAlterar then settles.
class TstContasTelas : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_contas_telas");
    std::unique_ptr<TSessaoTeste> Sessao; // a manager logged in
    // The tests' own connection. Checks made through it read what the server has stored,
    // independently of what a screen shows.
    TConexao Admin;

    // Gives the single value a query returns; the checks on several columns join them with CONCAT
    // to fit in it.
    QVariant Sql(const QString &sql) { return Escalar(Admin, sql); }
    // The highest code is taken as the newest bill, so this is read right after a save, with no
    // other insert in between. On an empty table MAX is NULL and the result is 0.
    int UltimoPagar() { return Sql(QStringLiteral("SELECT MAX(Codigo) FROM ContasPagar")).toInt(); }
    int UltimoReceber() { return Sql(QStringLiteral("SELECT MAX(Codigo) FROM ContasReceber")).toInt(); }

    // Waits until the window is active, because keyboard focus, and with it the checks made on
    // leaving a field, depends on that. A failed QVERIFY marks the test as failed but returns only
    // from this helper; the calling test goes on.
    static void Mostrar(QDialog &tela) {
        tela.show();
        QVERIFY(QTest::qWaitForWindowActive(&tela));
    }
    // The state of rest of both screens: fields locked, "Novo" and "Alterar" available, "Salvar"
    // not. It works for either screen because they use the same names for these controls. As in
    // Mostrar, a failure here doesn't stop the caller.
    static void VerificarNavegando(QDialog &tela) {
        QVERIFY(!Filho<QFrame>(tela, "PnCadastro")->isEnabled());
        QVERIFY(Botao(tela, "btnNovo")->isEnabled());
        QVERIFY(Botao(tela, "btnAlterar")->isEnabled());
        QVERIFY(!Botao(tela, "BtnSalvar")->isEnabled());
    }

private slots:
    // Runs once before the tests; if it fails, Qt Test skips them all. The session is made and
    // checked first, then the second connection to the same database is opened and the rows are
    // inserted.
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        // The namespace has to be written out: inside this class plain Admin means the connection
        // member, which hides the fixture's function of the same name.
        Admin.Configurar(DbFixture::Admin(Banco));
        Admin.Conectar();
        // Puts the two screens in the registry that Telas::Criar reads, so it has to run before
        // registeredByName and before the main window's menu is used.
        RegistrarTelasContas();
        // The order of the two bills matters: ENERGIA ELETRICA is the one a screen opens on, and
        // ALUGUEL is row 1 for the tests that click. Supplier, staff and payment date are left
        // out, to see how a screen shows a bill without them.
        Executar(
            Admin,
            QStringLiteral(
                "INSERT INTO ContasPagar (CodEmpresa, Descricao, Emissao, Vencimento, Parcela, Prazo, "
                "ValoraPagar, ValorPago, Banco, Fatura, Numcheque) VALUES "
                "(1, 'ENERGIA ELETRICA', '2026-11-01', '2026-11-20', '01', 20, 389.9, 0, '', '881', ''), "
                "(1, 'ALUGUEL', '2026-11-01', '2026-12-05', '12', 30, 4500, 0, 'BRADESCO', '', '000123')"));
        // The first receivable has a means of receipt that is in the screen's list; the second has
        // "Boleto", which is not, and no due date. The old DataTransacao lets
        // receivableSettledByAlterar tell a save that renews it from one that leaves it alone.
        Executar(Admin,
                 QStringLiteral(
                     "INSERT INTO ContasReceber (CodEmpresa, Descricao, Emissao, Vencimento, TipoPagamento, "
                     "Valorareceber, ValorRecebido, DataTransacao) VALUES "
                     "(1, 'CLIENTE JOAO', '2026-11-02', '2026-12-02', 'Pix', 150, 0, '2020-01-01 08:00:00'), "
                     "(1, 'CLIENTE MARIA', '2026-11-03', NULL, 'Boleto', 80.5, 0, '2020-01-01 08:00:00')"));
    }

    void registeredByName() {
        for (const char *nome : {"TFrmContasPagar", "TFrmContasReceber"}) {
            // Created without an owner, so the unique_ptr is the one to delete it.
            std::unique_ptr<QDialog> tela(Telas::Criar(QString::fromLatin1(nome), nullptr));
            QVERIFY2(tela, nome);
        }
        std::unique_ptr<QDialog> p(Telas::Criar(QStringLiteral("TFrmContasPagar"), nullptr));
        QCOMPARE(p->windowTitle(), QStringLiteral("Cadastro de Contas à Pagar"));
        std::unique_ptr<QDialog> r(Telas::Criar(QStringLiteral("TFrmContasReceber"), nullptr));
        QCOMPARE(r->windowTitle(), QStringLiteral("Cadastro de Contas à Receber"));
    }

    // The main window's menu opens them for a manager; a cashier is refused.
    void mainWindowMenuOpensThem() {
        // Messages are recorded instead of waiting for someone to close them, so the recorder has
        // to exist before the first action that may show one. Vistas keeps each message with its
        // text, title, icon and kind; Textos gives the texts alone.
        TGravadorMensagens msg;
        TFrmPrincipal janela;
        // Triggers a menu action and returns the class name of the dialog it opened, or an empty
        // string if none opened.
        const auto abrir = [&janela](const char *acao) {
            QString aberta;
            QObject contexto;
            // trigger() doesn't return while a modal screen is open, so the timer is set
            // beforehand and fires inside that screen's event loop, where it notes the class and
            // closes it. If the action is refused no loop runs, and the destruction of contexto
            // cancels the timer before it can touch the local string.
            QTimer::singleShot(0, &contexto, [&aberta] {
                if (auto *tela = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    aberta = QString::fromLatin1(tela->metaObject()->className());
                    tela->reject();
                }
            });
            Filho<QAction>(janela, acao)->trigger();
            return aberta;
        };
        QCOMPARE(abrir("ActContasPagar"), QStringLiteral("TFrmContasPagar"));
        QCOMPARE(abrir("ActContasReceber"), QStringLiteral("TFrmContasReceber"));
        QVERIFY(msg->Vistas.isEmpty());

        // Changes the logged-in user while the main window stays open: permission is therefore
        // judged when the action is triggered, not when the window was built.
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("caixa")));
        QCOMPARE(abrir("ActContasPagar"), QString());
        QCOMPARE(abrir("ActContasReceber"), QString());
        QCOMPARE(msg->Textos(), (QStringList{QStringLiteral("Este login não tem permissão!"),
                                             QStringLiteral("Este login não tem permissão!")}));
        // The login is shared by the whole run, so the manager has to be back before the next test
        // opens a screen.
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente")));
    }

    // The fields follow one another in the order the operator fills them.
    void tabOrder() {
        // The names are in the expected order of filling, not in order of layout. They are object
        // names and are compared exactly, so "EdtPacela" and "edtPrazo" have to stay spelled this
        // way.
        const QStringList pagar{"EdtCodigo",     "EdtPesquisar",   "EdtDescricao",  "EdtEmissao",
                                "EdtVencimento", "EdtPacela",      "EdtValorPagar", "EdtValorPago",
                                "EdtBanco",      "EdtPagamento",   "EdtFatura",     "edtPrazo",
                                "BtnFornecedor", "BtnFuncionario", "EdtFornecedor", "EdtFuncionario",
                                "EdtCheque"};
        const QStringList receber{"EdtCodigo",     "EdtPesquisar", "EdtDescricao",    "EdtEmissao",
                                  "EdtVencimento", "CmbForma",     "EdtValorReceber", "EdtValorRecebido",
                                  "EdtBanco",      "EdtFatura",    "EdtCheque",       "EdtRecebimento"};
        TFrmContasPagar p;
        TFrmContasReceber r;
        // Both screens go through the same walk, and neither needs to be shown: the focus chain
        // exists as soon as the controls do.
        for (const auto &[tela, ordem] : {std::pair<QWidget *, QStringList>{&p, pagar}, {&r, receber}}) {
            QStringList vista;
            QWidget *w = tela->findChild<QWidget *>(ordem.first());
            // The focus chain is a ring, so the walk ends when it is back at the first field. The
            // test comes after the body because the walk starts on that very field and would
            // otherwise end at once.
            do {
                // The chain also holds frames, labels and buttons that don't matter here; names
                // outside the list are passed over, and what remains must match in number and
                // order.
                if (ordem.contains(w->objectName()) && !vista.contains(w->objectName()))
                    vista << w->objectName();
                w = w->nextInFocusChain();
            } while (w != tela->findChild<QWidget *>(ordem.first()));
            QCOMPARE(vista, ordem);
        }
    }

    // Opening shows the first bill with its amounts formatted; "Novo" clears the
    // fields for a new one.
    void payableOpensOnFirstAndNovoClears() {
        TGravadorMensagens msg;
        TFrmContasPagar tela;
        Mostrar(tela);
        VerificarNavegando(tela);
        // An empty Modo means browsing; "Inserir" and "Alterar" are the two kinds of edit.
        QCOMPARE(tela.Modo, QString());
        QCOMPARE(Edit(tela, "EdtDescricao")->text(), QStringLiteral("ENERGIA ELETRICA"));
        QCOMPARE(Edit(tela, "EdtValorPagar")->text(), QStringLiteral("389,90"));
        QCOMPARE(Edit(tela, "EdtValorPago")->text(), QStringLiteral("0,00"));
        QCOMPARE(Edit(tela, "EdtEmissao")->text(), QStringLiteral("01/11/2026"));
        // displayText gives the mask with its blanks, so a date not filled in is two blanks, a
        // slash, two blanks, a slash and four blanks. The spaces in the expected text count.
        QCOMPARE(Edit(tela, "EdtPagamento")->displayText(), QStringLiteral("  /  /    "));
        QCOMPARE(Edit(tela, "EdtFatura")->text(), QStringLiteral("881"));
        QCOMPARE(Edit(tela, "edtPrazo")->text(), QStringLiteral("20"));
        // The seeded bill names no supplier and no staff member, and the screen shows that as "0"
        // and not as an empty field.
        QCOMPARE(Edit(tela, "EdtFornecedor")->text(), QStringLiteral("0"));
        QCOMPARE(Edit(tela, "EdtFuncionario")->text(), QStringLiteral("0"));
        Capturar(tela, QStringLiteral("TFrmContasPagar"));

        QTest::mouseClick(Botao(tela, "btnNovo"), Qt::LeftButton);
        QCOMPARE(tela.Modo, QStringLiteral("Inserir"));
        QVERIFY(Filho<QFrame>(tela, "PnCadastro")->isEnabled());
        QVERIFY(Botao(tela, "BtnSalvar")->isEnabled());
        // Both edit buttons are locked during an insert. "Alterar" differs:
        // payableSettledByAlterar finds "Novo" still enabled after it.
        QVERIFY(!Botao(tela, "btnNovo")->isEnabled());
        QVERIFY(!Botao(tela, "btnAlterar")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), Edit(tela, "EdtDescricao"));
        // The code is empty because the bill gets one only when it is stored.
        for (const char *nome :
             {"EdtCodigo", "EdtDescricao", "EdtPacela", "EdtBanco", "EdtFornecedor", "EdtFuncionario"})
            QVERIFY2(Edit(tela, nome)->text().isEmpty(), nome);
        for (const char *nome : {"EdtEmissao", "EdtVencimento", "EdtPagamento"})
            QCOMPARE(Edit(tela, nome)->displayText(), QStringLiteral("  /  /    "));
        // A plain "0", not "0,00": the money format is applied on leaving an amount field, and
        // none has been left yet.
        for (const char *nome : {"EdtValorPagar", "EdtValorPago", "EdtFatura", "edtPrazo", "EdtCheque"})
            QCOMPARE(Edit(tela, nome)->text(), QStringLiteral("0"));
        QVERIFY(msg->Vistas.isEmpty());
        Capturar(tela, QStringLiteral("TFrmContasPagar_novo"));
    }

    // Leaving an amount field formats a number, and refuses anything else and
    // keeps the focus.
    void amountFieldOnLeaving_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado"); // empty: refused
        QTest::newRow("whole") << "2500"
                               << "2.500,00";
        QTest::newRow("decimal comma") << "1234,5"
                                       << "1.234,50";
        // Formatting an already formatted amount must change nothing, since the operator may pass
        // through the field many times.
        QTest::newRow("already formatted") << "2.500,00"
                                           << "2.500,00";
        // Thousands are separated at each group of three digits and the decimals cut to two:
        // 1234567,891 gives 1.234.567,89.
        QTest::newRow("millions") << "1234567,891"
                                  << "1.234.567,89";
        QTest::newRow("letters") << "abc"
                                 << "";
        // A lone point followed by one digit is taken as the decimal sign, while in "2.500,00"
        // above the point separates thousands.
        QTest::newRow("decimal point") << "12.5"
                                       << "12,50";
        QTest::newRow("two points") << "1.2.3"
                                    << "";
        // An empty field is refused like letters are. The expected text is then empty too, which
        // is also what the field must still hold.
        QTest::newRow("empty") << ""
                               << "";
    }
    void amountFieldOnLeaving() {
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        // Every row of data runs on both screens, on the amount to pay in one and the amount
        // received in the other, so the two must keep the same rule.
        for (const bool pagar : {true, false}) {
            TGravadorMensagens msg;
            // The casts are needed because the two classes are different pointer types and the
            // conditional operator wants a common one.
            std::unique_ptr<QDialog> tela(pagar ? static_cast<QDialog *>(new TFrmContasPagar)
                                                : static_cast<QDialog *>(new TFrmContasReceber));
            Mostrar(*tela);
            QTest::mouseClick(Botao(*tela, "btnNovo"), Qt::LeftButton);
            QLineEdit *valor = Edit(*tela, pagar ? "EdtValorPagar" : "EdtValorRecebido");
            // "Novo" leaves "0" in the field, and the "empty" row types nothing to replace it.
            valor->clear();
            Digitar(valor, digitado);
            QTest::keyClick(valor, Qt::Key_Return); // Enter moves on like Tab
            if (mostrado.isEmpty()) {
                // Exactly one message is expected: the refusal must not be repeated when the focus
                // comes back to the field.
                QCOMPARE(msg->Textos(),
                         QStringList{QStringLiteral("Por favor, insira um valor numérico válido.")});
                QCOMPARE(msg->Vistas.first().Icone, TIcone::Nenhum);
                QCOMPARE(QApplication::focusWidget(), valor);
                QCOMPARE(valor->text(), digitado.toUpper()); // an upper-case field
            } else {
                QVERIFY(msg->Vistas.isEmpty());
                QCOMPARE(valor->text(), mostrado);
                QVERIFY(QApplication::focusWidget() != valor);
            }
        }
    }

    // 2500 typed, shown 2.500,00, stored 2500 and shown again as 2.500,00; an
    // empty supplier sends 0 and shows "0"; a text that is not a number is stored
    // as 0.
    void payableNewBillSaved() {
        TGravadorMensagens msg;
        TFrmContasPagar tela;
        Mostrar(tela);
        QTest::mouseClick(Botao(tela, "btnNovo"), Qt::LeftButton);
        Digitar(Edit(tela, "EdtDescricao"), QStringLiteral("agua e esgoto"));
        // The field turns what is typed into capitals, and that is also how it is stored.
        QCOMPARE(Edit(tela, "EdtDescricao")->text(), QStringLiteral("AGUA E ESGOTO"));
        Digitar(Edit(tela, "EdtEmissao"), QStringLiteral("10112026"));
        Digitar(Edit(tela, "EdtVencimento"), QStringLiteral("25112026"));
        Edit(tela, "EdtValorPagar")->clear();
        Digitar(Edit(tela, "EdtValorPagar"), QStringLiteral("2500"));
        QTest::keyClick(Edit(tela, "EdtValorPagar"), Qt::Key_Tab);
        QCOMPARE(Edit(tela, "EdtValorPagar")->text(), QStringLiteral("2.500,00"));
        // The field takes two characters: the letter is turned into a capital and the 9 is
        // dropped.
        Digitar(Edit(tela, "EdtPacela"), QStringLiteral("1a9"));
        QCOMPARE(Edit(tela, "EdtPacela")->text(), QStringLiteral("1A"));
        // setText doesn't move the focus, so the check on leaving never sees "abc" and it reaches
        // "Salvar" as it is. That is the way to test what the save itself does with a bad amount.
        Edit(tela, "EdtValorPago")->setText(QStringLiteral("abc")); // pasted, never left
        QTest::mouseClick(Botao(tela, "BtnSalvar"), Qt::LeftButton);

        const int codigo = UltimoPagar();
        QCOMPARE(
            Sql(QStringLiteral("SELECT Descricao FROM ContasPagar WHERE Codigo = %1").arg(codigo)).toString(),
            QStringLiteral("AGUA E ESGOTO"));
        QCOMPARE(Sql(QStringLiteral("SELECT ValoraPagar FROM ContasPagar WHERE Codigo = %1").arg(codigo))
                     .toDouble(),
                 2500.0);
        QCOMPARE(
            Sql(QStringLiteral("SELECT ValorPago FROM ContasPagar WHERE Codigo = %1").arg(codigo)).toDouble(),
            0.0);
        // No supplier is stored as NULL, although the screen shows the same bill with "0" further
        // down. A query for bills without a supplier has to look for NULL.
        QVERIFY(Sql(QStringLiteral("SELECT CodiFor IS NULL FROM ContasPagar WHERE Codigo = %1").arg(codigo))
                    .toBool());
        // A payment date left blank is stored as NULL, which marks the bill as having no payment
        // date.
        QVERIFY(Sql(QStringLiteral("SELECT DataPagamento IS NULL FROM ContasPagar "
                                   "WHERE Codigo = %1")
                        .arg(codigo))
                    .toBool());
        // The server formats the date as text, so the comparison doesn't depend on how the
        // database driver converts dates.
        QCOMPARE(Sql(QStringLiteral("SELECT DATE_FORMAT(Vencimento, '%d/%m/%Y') "
                                    "FROM ContasPagar WHERE Codigo = %1")
                         .arg(codigo))
                     .toString(),
                 QStringLiteral("25/11/2026"));
        QCOMPARE(msg->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});

        // The list is reloaded and its last row, the new bill, is shown.
        QCOMPARE(Edit(tela, "EdtCodigo")->text(), QString::number(codigo));
        QCOMPARE(Edit(tela, "EdtValorPagar")->text(), QStringLiteral("2.500,00"));
        QCOMPARE(Edit(tela, "EdtValorPago")->text(), QStringLiteral("0,00"));
        QCOMPARE(Edit(tela, "EdtFornecedor")->text(), QStringLiteral("0"));
        QCOMPARE(Edit(tela, "EdtEmissao")->text(), QStringLiteral("10/11/2026"));
        QCOMPARE(tela.Modo, QString());
        VerificarNavegando(tela);
        // The grid is on the new bill, with titles in Portuguese, dates and money as such.
        auto *grade = Filho<QTableView>(tela, "GridContasPagar");
        // Collects the titles and the current row as the grid displays them: data() without a role
        // gives the display text, so the formatting of money and dates is checked as well as the
        // values.
        QStringList titulos, linha;
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
            linha << grade->model()->index(grade->currentIndex().row(), c).data().toString();
        }
        QCOMPARE(titulos, QStringList({"Código", "Descrição", "Emissão", "Vencimento", "Parcela",
                                       "Valor à Pagar", "Valor Pago", "Pagamento", "Banco", "N° Fatura",
                                       "Prazo", "Fornecedor", "Funcionário", "Nº Cheque"}));
        // Compares the columns from "Código" to "Pagamento"; the last of these is empty because
        // nothing has been paid.
        QCOMPARE(linha.mid(0, 8), QStringList({QString::number(codigo), "AGUA E ESGOTO", "10/11/2026",
                                               "25/11/2026", "1A", "2.500,00", "0,00", ""}));
        Capturar(tela, QStringLiteral("TFrmContasPagar-salva"));
    }

    // A click on a row while "Novo" is in progress shows that row and keeps the
    // insert mode: "Salvar" inserts what is on screen as a new bill.
    void payableClickDuringNovoInserts() {
        TGravadorMensagens msg;
        TFrmContasPagar tela;
        Mostrar(tela);
        // Counted beforehand so that the test can tell an insert, which gives one more, from an
        // update of the clicked bill, which would leave the number as it was.
        const int antes = Sql(QStringLiteral("SELECT COUNT(*) FROM ContasPagar")).toInt();
        QTest::mouseClick(Botao(tela, "btnNovo"), Qt::LeftButton);
        // Row 1 is the seeded ALUGUEL. Its fields, code included, replace the blank ones, so after
        // this it is Modo alone that makes "Salvar" insert. The receivables screen behaves the
        // other way: there a click ends the insert, as receivableUnknownMeansAndClick shows.
        ClicarLinha(Filho<QTableView>(tela, "GridContasPagar"), 1);
        QCOMPARE(Edit(tela, "EdtDescricao")->text(), QStringLiteral("ALUGUEL"));
        QCOMPARE(Edit(tela, "EdtValorPagar")->text(), QStringLiteral("4.500,00"));
        QCOMPARE(tela.Modo, QStringLiteral("Inserir"));
        QTest::mouseClick(Botao(tela, "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ContasPagar")).toInt(), antes + 1);
        const int novo = UltimoPagar();
        // CONCAT is NULL if any part is NULL, so a match also proves that all four columns were
        // filled. The cheque number keeps its leading zeros, being text and not a number.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(Descricao, '|', ValoraPagar, "
                                    "'|', Banco, '|', Numcheque) "
                                    "FROM ContasPagar WHERE Codigo = %1")
                         .arg(novo))
                     .toString(),
                 QStringLiteral("ALUGUEL|4500.0000|BRADESCO|000123"));
        QCOMPARE(msg->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
    }

    // Settling: "Alterar", amount paid and payment date, "Salvar".
    void payableSettledByAlterar() {
        TGravadorMensagens msg;
        TFrmContasPagar tela;
        Mostrar(tela);
        auto *grade = Filho<QTableView>(tela, "GridContasPagar");
        ClicarLinha(grade, 1);
        // The code is noted before the edit, so that later checks follow this very bill. After
        // payableClickDuringNovoInserts there are two with the description ALUGUEL.
        const int codigo = Edit(tela, "EdtCodigo")->text().toInt();
        QTest::mouseClick(Botao(tela, "btnAlterar"), Qt::LeftButton);
        QCOMPARE(tela.Modo, QStringLiteral("Alterar"));
        QVERIFY(Botao(tela, "btnNovo")->isEnabled());
        // The search moves to the bill and shows it (the panel is enabled now).
        Digitar(Edit(tela, "EdtPesquisar"), QStringLiteral("alu"));
        // Three letters in lower case are enough to find the bill, and the search has to stop on
        // this ALUGUEL and not on the later copy with a higher code.
        QCOMPARE(Edit(tela, "EdtCodigo")->text(), QString::number(codigo));
        Edit(tela, "EdtValorPago")->clear();
        Digitar(Edit(tela, "EdtValorPago"), QStringLiteral("4500"));
        Digitar(Edit(tela, "EdtPagamento"), QStringLiteral("04122026"));
        // Formatted because the focus moved on to the payment date, not because of any key typed
        // in the amount.
        QCOMPARE(Edit(tela, "EdtValorPago")->text(), QStringLiteral("4.500,00"));
        QTest::mouseClick(Botao(tela, "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(msg->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // The amount to pay is read again to show that settling changes the amount paid and the
        // date and leaves the debt itself alone. The four decimals are those of the column.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(ValorPago, '|', "
                                    "DATE_FORMAT(DataPagamento, '%d/%m/%Y'), '|', "
                                    "ValoraPagar) FROM ContasPagar WHERE Codigo = %1")
                         .arg(codigo))
                     .toString(),
                 QStringLiteral("4500.0000|04/12/2026|4500.0000"));
        VerificarNavegando(tela);
    }

    // A date that is not a date, or a code that is not an integer, stops the
    // save: nothing is sent and the screen stays in its mode.
    void payableConversionErrorSendsNothing_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        // Each digit fits the mask, but February has no day 31: the mask alone doesn't make a date
        // valid.
        QTest::newRow("impossible date") << "EdtVencimento"
                                         << "31/02/2026"
                                         << "'31/02/2026' não é uma data válida";
        // The message quotes the field with the mask's blanks, so the four positions of the
        // missing year appear as four spaces before the closing quote.
        QTest::newRow("half a date") << "EdtEmissao"
                                     << "12/11/"
                                     << "'12/11/    ' não é uma data válida";
        QTest::newRow("supplier") << "EdtFornecedor"
                                  << "abc"
                                  << "'abc' não é um valor inteiro válido";
        // A number, but not a whole one, so it is refused as a code just as letters are.
        QTest::newRow("staff") << "EdtFuncionario"
                               << "1,5"
                               << "'1,5' não é um valor inteiro válido";
    }
    void payableConversionErrorSendsNothing() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        TGravadorMensagens msg;
        TFrmContasPagar tela;
        Mostrar(tela);
        // Count and sum together reveal either kind of change: an insert alters the count, and an
        // update of this bill would add the 99 set below to the sum, its amount paid being 0.
        const QVariant antes =
            Sql(QStringLiteral("SELECT CONCAT(COUNT(*), SUM(ValorPago)) FROM ContasPagar"));
        QTest::mouseClick(Botao(tela, "btnAlterar"), Qt::LeftButton);
        // A valid change next to the bad value: if the save sent even part of the record, this
        // would show in the sum.
        Edit(tela, "EdtValorPago")->setText(QStringLiteral("99"));
        Edit(tela, qPrintable(campo))->setText(texto);
        QTest::mouseClick(Botao(tela, "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(msg->Textos(), QStringList{mensagem});
        // Conversion errors carry the error icon, while the refusal on leaving an amount field has
        // none.
        QCOMPARE(msg->Vistas.first().Icone, TIcone::Erro);
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(COUNT(*), SUM(ValorPago)) FROM ContasPagar")), antes);
        QCOMPARE(tela.Modo, QStringLiteral("Alterar"));
        QVERIFY(Botao(tela, "BtnSalvar")->isEnabled());
    }

    // The lookups are opened by name with their caller marker; the value each
    // hands back lands in this screen's field.
    void payableLookups() {
        TGravadorMensagens msg;
        // From here on the registry gives the fake lookups under the real names. The two return
        // different keys and different values, 3 and 2, so a value landing in the wrong field
        // would be noticed.
        Telas::Registrar(QStringLiteral("TFrmConsultaFornecedores"), [](QWidget *dono) {
            return new TDlgConsultaFalsa(dono, QStringLiteral("Codigo"), QStringLiteral("3"));
        });
        Telas::Registrar(QStringLiteral("TFrmConsultaVendedor"), [](QWidget *dono) {
            return new TDlgConsultaFalsa(dono, QStringLiteral("CodLogin"), QStringLiteral("2"));
        });
        TFrmContasPagar tela;
        Mostrar(tela);
        QTest::mouseClick(Botao(tela, "btnNovo"), Qt::LeftButton);
        TConsultaFalsa::Aberturas = 0;
        QTest::mouseClick(Botao(tela, "BtnFornecedor"), Qt::LeftButton);
        // The marker tells the lookup who opened it. The two buttons send different ones,
        // "Fornecedor" here and "ContasPagar" for staff, and both are part of the agreement with
        // the lookups.
        QCOMPARE(TConsultaFalsa::Marcador, QStringLiteral("Fornecedor"));
        QCOMPARE(Edit(tela, "EdtFornecedor")->text(), QStringLiteral("3"));
        QTest::mouseClick(Botao(tela, "BtnFuncionario"), Qt::LeftButton);
        QCOMPARE(TConsultaFalsa::Marcador, QStringLiteral("ContasPagar"));
        QCOMPARE(Edit(tela, "EdtFuncionario")->text(), QStringLiteral("2"));
        QCOMPARE(TConsultaFalsa::Aberturas, 2);

        // The 3 handed back by the fake is an invented code, so a supplier read from the table
        // takes its place before the bill is saved. The staff code 2 stays as the lookup gave it.
        const int fornecedor =
            Sql(QStringLiteral("SELECT MIN(Codigo) FROM Fornecedor WHERE CodEmpresa = 1")).toInt();
        Edit(tela, "EdtFornecedor")->setText(QString::number(fornecedor));
        Digitar(Edit(tela, "EdtDescricao"), QStringLiteral("COMPRA DE MERCADORIA"));
        Digitar(Edit(tela, "EdtVencimento"), QStringLiteral("10012027"));
        // Set already formatted, so the save has to read "980,00" as an amount. The issue date is
        // left blank, and the bill is accepted without one.
        Edit(tela, "EdtValorPagar")->setText(QStringLiteral("980,00"));
        QTest::mouseClick(Botao(tela, "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(CodiFor, '|', CodFunc) FROM "
                                    "ContasPagar WHERE Codigo = %1")
                         .arg(UltimoPagar()))
                     .toString(),
                 QStringLiteral("%1|2").arg(fornecedor));
        QCOMPARE(Edit(tela, "EdtFuncionario")->text(), QStringLiteral("2"));
    }

    // Asks twice about the same bill, answering no and then yes, so that the refusal is seen to
    // leave it in place. It removes the newest bill, one that the other tests have no further use
    // for.
    void payableDeleteAsks() {
        TGravadorMensagens msg;
        TFrmContasPagar tela;
        Mostrar(tela);
        auto *grade = Filho<QTableView>(tela, "GridContasPagar");
        const int ultima = grade->model()->rowCount() - 1;
        ClicarLinha(grade, ultima);
        const int codigo = Edit(tela, "EdtCodigo")->text().toInt();
        // The last row must hold the highest code; the check on UltimoPagar after the deletion
        // depends on it.
        QCOMPARE(codigo, UltimoPagar());

        // The answer is queued before the click, because the question is answered from this list
        // as soon as it is asked.
        msg->Respostas = {false};
        QTest::mouseClick(Botao(tela, "btnDeletar"), Qt::LeftButton);
        QCOMPARE(msg->Vistas.size(), 1);
        QCOMPARE(msg->Vistas.first().Tipo, TMensagemVista::Pergunta);
        QCOMPARE(msg->Vistas.first().Texto, QStringLiteral("Deseja excluir o registro?"));
        QCOMPARE(msg->Vistas.first().Titulo, QStringLiteral("Vareko"));
        QCOMPARE(UltimoPagar(), codigo);

        // Emptied so that the texts compared below belong to the second attempt alone.
        msg->Vistas.clear();
        msg->Respostas = {true};
        QTest::mouseClick(Botao(tela, "btnDeletar"), Qt::LeftButton);
        QCOMPARE(msg->Textos(), (QStringList{QStringLiteral("Deseja excluir o registro?"),
                                             QStringLiteral("Registro apagado com sucesso.")}));
        QVERIFY(UltimoPagar() < codigo);
        // ultima is an index, one less than the old number of rows, and so equals the new number:
        // with five bills it is 4, and four are left.
        QCOMPARE(grade->model()->rowCount(), ultima);
        QVERIFY(Edit(tela, "EdtCodigo")->text().isEmpty());
        QVERIFY(Edit(tela, "EdtDescricao")->text().isEmpty());
    }

    // A bill needs a description, a due date and an amount above 0: otherwise the message names what
    // is missing, nothing is sent and the edit stays open.
    void billMissingWhatItNeeds_data() {
        QTest::addColumn<bool>("pagar");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mensagem");
        // All that is missing is named in a single message, in the order of the fields on the
        // screen, and the operator doesn't have to save again to learn of the next one.
        QTest::newRow("payable, nothing")
            << true << ""
            << ""
            << "0"
            << "Para salvar, informe: Descrição, Vencimento, Valor à Pagar maior que zero.";
        QTest::newRow("payable, no due date") << true << "luz"
                                              << ""
                                              << "10"
                                              << "Para salvar, informe: Vencimento.";
        // A text that is not a number counts as an amount not above zero. In payableNewBillSaved
        // the same "abc" in the amount paid is accepted and stored as 0, since that field is not
        // required.
        QTest::newRow("payable, amount not a number")
            << true << "luz"
            << "01122026"
            << "abc"
            << "Para salvar, informe: Valor à Pagar maior que zero.";
        QTest::newRow("payable, negative amount") << true << "luz"
                                                  << "01122026"
                                                  << "-5"
                                                  << "Para salvar, informe: Valor à Pagar maior que zero.";
        // Blanks alone don't make a description.
        QTest::newRow("receivable, blank description") << false << "   "
                                                       << "01122026"
                                                       << "10"
                                                       << "Para salvar, informe: Descrição.";
        QTest::newRow("receivable, zero amount") << false << "venda"
                                                 << "01122026"
                                                 << "0,00"
                                                 << "Para salvar, informe: Valor à Receber maior que zero.";
        QTest::newRow("receivable, no due date") << false << "venda"
                                                 << ""
                                                 << "10"
                                                 << "Para salvar, informe: Vencimento.";
    }
    void billMissingWhatItNeeds() {
        QFETCH(bool, pagar);
        QFETCH(QString, descricao);
        QFETCH(QString, vencimento);
        QFETCH(QString, valor);
        QFETCH(QString, mensagem);
        TGravadorMensagens msg;
        std::unique_ptr<QDialog> tela;
        if (pagar)
            tela = std::make_unique<TFrmContasPagar>();
        else
            tela = std::make_unique<TFrmContasReceber>();
        Mostrar(*tela);
        // The table name is put into the query as text, which a bound value couldn't do; it is one
        // of the two constants on this line.
        const char *tabela = pagar ? "ContasPagar" : "ContasReceber";
        const int antes = Sql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toInt();
        QTest::mouseClick(Botao(*tela, "btnNovo"), Qt::LeftButton);
        Edit(*tela, "EdtDescricao")->setText(descricao);
        // With no date to type, the field keeps the empty mask that "Novo" left in it.
        if (!vencimento.isEmpty()) Digitar(Edit(*tela, "EdtVencimento"), vencimento);
        // Set without giving the field the focus: typed and left, "abc" would bring up the message
        // about numeric values, and the save's own check would not be the only one heard.
        Edit(*tela, pagar ? "EdtValorPagar" : "EdtValorReceber")->setText(valor);
        QTest::mouseClick(Botao(*tela, "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(msg->Textos(), QStringList{mensagem});
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toInt(), antes);
        QVERIFY(Botao(*tela, "BtnSalvar")->isEnabled());
        QVERIFY(Filho<QWidget>(*tela, "PnCadastro")->isEnabled());
    }

    // 1234,5 becomes 1.234,50 on leaving, is stored as 1234.5 and shown again
    // unformatted; the means of receipt and the moment of the save are sent, NF empty.
    void receivableNewSaved() {
        TGravadorMensagens msg;
        TFrmContasReceber tela;
        Mostrar(tela);
        VerificarNavegando(tela);
        QCOMPARE(Edit(tela, "EdtDescricao")->text(), QStringLiteral("CLIENTE JOAO"));
        // The field shows the stored amount without the money format, while the grid shows the
        // same one as "150,00".
        QCOMPARE(Edit(tela, "EdtValorReceber")->text(), QStringLiteral("150"));
        QCOMPARE(Filho<QComboBox>(tela, "CmbForma")->currentText(), QStringLiteral("Pix"));
        // The customer field exists but is hidden. It is still filled, with "0" after the save
        // below, so it can be read though the operator never sees it.
        QVERIFY(!Edit(tela, "EdtCliente")->isVisible());
        Capturar(tela, QStringLiteral("TFrmContasReceber"));

        QTest::mouseClick(Botao(tela, "btnNovo"), Qt::LeftButton);
        QCOMPARE(Filho<QComboBox>(tela, "CmbForma")->currentText(),
                 QStringLiteral("Pix")); // kept
        Digitar(Edit(tela, "EdtDescricao"), QStringLiteral("venda fiado"));
        Digitar(Edit(tela, "EdtEmissao"), QStringLiteral("05122026"));
        Digitar(Edit(tela, "EdtVencimento"), QStringLiteral("05012027"));
        Edit(tela, "EdtValorReceber")->clear();
        Digitar(Edit(tela, "EdtValorReceber"), QStringLiteral("1234,5"));
        QTest::keyClick(Edit(tela, "EdtValorReceber"), Qt::Key_Tab);
        QCOMPARE(Edit(tela, "EdtValorReceber")->text(), QStringLiteral("1.234,50"));
        // Chosen by position, so the order of the list matters here: index 4 is "Cheque" and, in
        // receivableSettledByAlterar, index 0 is "Dinheiro".
        Filho<QComboBox>(tela, "CmbForma")->setCurrentIndex(4); // "Cheque"
        // One second of slack because the stored moment is read back in whole seconds: a save at
        // 10:00:05.7 comes back as 10:00:05, which is before a start noted at 10:00:05.6.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        QTest::mouseClick(Botao(tela, "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(msg->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});

        const int codigo = UltimoReceber();
        // The two bars in a row in the expected text are the empty NF. It has to be an empty
        // string: a NULL would make the whole CONCAT NULL.
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT(Descricao, '|', Valorareceber, '|', "
                               "TipoPagamento, '|', NF, '|', "
                               "DATE_FORMAT(Vencimento, '%d/%m/%Y'), '|', DATE_FORMAT(Emissao, '%d/%m/%Y')) "
                               "FROM ContasReceber WHERE Codigo = %1")
                    .arg(codigo))
                .toString(),
            QStringLiteral("VENDA FIADO|1234.5000|Cheque||05/01/2027|05/12/2026"));
        // The text carries no time zone, so it is read as local time, the same as the two limits
        // it is compared with.
        const QDateTime transacao = QDateTime::fromString(
            Sql(QStringLiteral("SELECT DATE_FORMAT(DataTransacao, '%Y-%m-%dT%H:%i:%s') FROM "
                               "ContasReceber WHERE Codigo = %1")
                    .arg(codigo))
                .toString(),
            Qt::ISODate);
        QVERIFY2(transacao >= antes && transacao <= QDateTime::currentDateTime().addSecs(1),
                 qPrintable(transacao.toString()));
        QCOMPARE(Edit(tela, "EdtCodigo")->text(), QString::number(codigo));
        QCOMPARE(Edit(tela, "EdtValorReceber")->text(), QStringLiteral("1234,5"));
        QCOMPARE(Edit(tela, "EdtVencimento")->text(), QStringLiteral("05/01/2027"));
        QCOMPARE(Edit(tela, "EdtCliente")->text(), QStringLiteral("0"));
        // the grid is on the new receivable
        auto *grade = Filho<QTableView>(tela, "GridContasReceber");
        QCOMPARE(grade->model()->index(grade->currentIndex().row(), 0).data().toString(),
                 QString::number(codigo));
        VerificarNavegando(tela);
    }

    // A stored means of receipt outside the list leaves the choice as it was; a
    // click on a row leaves an edit in progress.
    void receivableUnknownMeansAndClick() {
        TGravadorMensagens msg;
        TFrmContasReceber tela;
        Mostrar(tela);
        auto *forma = Filho<QComboBox>(tela, "CmbForma");
        auto *grade = Filho<QTableView>(tela, "GridContasReceber");
        // Titles in Portuguese, amounts as money, dates as dates, and each one's state.
        QStringList titulos, linha;
        // Titles come from the whole header and values from row 0, the seeded CLIENTE JOAO, which
        // must still be unpaid at this point of the run.
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
            linha << grade->model()->index(0, c).data().toString();
        }
        QCOMPARE(titulos, QStringList({"Código", "Descrição", "Vencimento", "Valor à Receber",
                                       "Valor Recebido", "Recebimento", "Situação"}));
        // due on 02/12/2026, nothing received: overdue from the day after
        const QString situacao = QDate::currentDate() > QDate(2026, 12, 2) ? QStringLiteral("Vencida")
                                                                           : QStringLiteral("Em aberto");
        QCOMPARE(linha.mid(1), QStringList({"CLIENTE JOAO", "02/12/2026", "150,00", "0,00", "", situacao}));
        QCOMPARE(grade->model()->index(1, 6).data().toString(), QStringLiteral("Em aberto")); // no due date
        QCOMPARE(forma->currentText(), QStringLiteral("Pix"));
        ClicarLinha(grade, 1);
        QCOMPARE(Edit(tela, "EdtDescricao")->text(),
                 QStringLiteral("CLIENTE MARIA")); // stored "Boleto"
        // "Pix" here is left over from the first row, so the combo box doesn't always tell the
        // means stored for the receivable on screen.
        QCOMPARE(forma->currentText(), QStringLiteral("Pix"));

        QTest::mouseClick(Botao(tela, "btnNovo"), Qt::LeftButton);
        QCOMPARE(tela.Modo, QStringLiteral("Inserir"));
        // The click drops the insert: the clicked row is shown, Modo becomes empty and the fields
        // are locked again. On the payables screen the same click keeps "Inserir".
        ClicarLinha(grade, 0);
        QCOMPARE(Edit(tela, "EdtDescricao")->text(), QStringLiteral("CLIENTE JOAO"));
        QCOMPARE(tela.Modo, QString());
        VerificarNavegando(tela);
        const int antes = Sql(QStringLiteral("SELECT COUNT(*) FROM ContasReceber")).toInt();
        QTest::mouseClick(Botao(tela, "BtnSalvar"),
                          Qt::LeftButton); // disabled: nothing happens
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ContasReceber")).toInt(), antes);
        QVERIFY(msg->Vistas.isEmpty());
    }

    // Settling by "Alterar": amount received, date and means; the moment of the
    // save replaces DataTransacao.
    void receivableSettledByAlterar() {
        TGravadorMensagens msg;
        TFrmContasReceber tela;
        Mostrar(tela);
        // The screen opens on the first receivable, CLIENTE JOAO for 150, so no click is needed to
        // choose it.
        const int codigo = Edit(tela, "EdtCodigo")->text().toInt();
        QTest::mouseClick(Botao(tela, "btnAlterar"), Qt::LeftButton);
        Edit(tela, "EdtValorRecebido")->clear();
        Digitar(Edit(tela, "EdtValorRecebido"), QStringLiteral("150"));
        // Moving to this date makes the amount received lose the focus and take its money format.
        Digitar(Edit(tela, "EdtRecebimento"), QStringLiteral("02122026"));
        Filho<QComboBox>(tela, "CmbForma")->setCurrentIndex(0);
        QTest::mouseClick(Botao(tela, "BtnSalvar"), Qt::LeftButton);
        QCOMPARE(msg->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // The comparison with NOW() is made on the server, with its own clock, and gives 1 when
        // true; the seeded moment in 2020 would give 0.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(ValorRecebido, '|', "
                                    "DATE_FORMAT(DataRecebimento, '%d/%m/%Y'), '|', "
                                    "TipoPagamento, '|', DataTransacao > NOW() - "
                                    "INTERVAL 1 MINUTE) "
                                    "FROM ContasReceber WHERE Codigo = %1")
                         .arg(codigo))
                     .toString(),
                 QStringLiteral("150.0000|02/12/2026|Dinheiro|1"));
        QCOMPARE(Edit(tela, "EdtValorRecebido")->text(),
                 QStringLiteral("150,00")); // as typed and formatted
        // the grid is on it, received now
        auto *grade = Filho<QTableView>(tela, "GridContasReceber");
        // The row is taken from the grid's current index after the reload, and its code is
        // compared first, so the state read from column 6 is sure to be that of the settled
        // receivable.
        const int linha = grade->currentIndex().row();
        QCOMPARE(grade->model()->index(linha, 0).data().toString(), QString::number(codigo));
        QCOMPARE(grade->model()->index(linha, 6).data().toString(), QStringLiteral("Recebida"));
        Capturar(tela, QStringLiteral("TFrmContasReceber-recebida"));
        VerificarNavegando(tela);
    }
};

// Provides the QApplication that the widgets need and runs the private slots in order. The
// generated include after it is required because a class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_MAIN(TstContasTelas)
#include "tst_contas_telas.moc"
