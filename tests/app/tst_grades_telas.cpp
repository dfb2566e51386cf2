// Every grid screen acts on the row the operator sees: moved by keys or by the search, the look-ups
// confirm, the records screens delete and save the highlighted record. And the session is nobody's
// data set: the user screens and a supervisor's consent leave it as the login made it.
#include "DbFixture.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UCadEmbalagem.h"
#include "UCaixa.h"
#include "UConsultaCaixa.h"
#include "UConsultaFornecedores.h"
#include "UConsultaLogin.h"
#include "UConsultaProduto.h"
#include "UConsultaVendedor.h"
#include "UContasPagar.h"
#include "UContasReceber.h"
#include "ULoginCancelamentos.h"
#include "UProduto.h"
#include "URegistroTelas.h"
#include "UTelas.h"
#include "UUsuario.h"
#include "UUsuarioController.h"
#include "UVendedor.h"
#include "Ufornecedores.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace DbFixture;

namespace {
// Given both to the session and to the Adm connection, so the checks read the same database the
// screens write to.
const QString Banco = QStringLiteral("vareko_t_grades_telas");

// The values run from 0 and index the movimentos array in actsOnTheHighlightedRow_data, whose loop
// also ends at Busca; keep both in the same order.
enum TMovimento { DuasVezesParaBaixo, Fim, Busca };

// A grid screen: how to open it, its grid, table, key and search, and what acting on a row means.
struct TTelaGrade {
    // Not only a label: actsOnTheHighlightedRow compares it with "suppliers" to treat that
    // screen's search differently.
    const char *Nome;
    // The caller owns the returned dialog, although dono is also its Qt parent.
    std::function<QDialog *(QWidget *dono)> Criar;
    const char *Grade;
    // A pointer to member, resolved through DM only when a case runs.
    TMemTable TDM::*Tabela;
    // Field of Tabela whose value on the highlighted row must equal what Agir returns.
    const char *Chave;
    const char *CampoBusca; // the column the search field looks in
    const char *EdtBusca;
    // Acts on the highlighted row (the screen is shown); returns the key the action reached.
    std::function<qint64(QDialog &tela, QWidget &dono)> Agir;
};

// Aborts the whole run when the name is missing, so callers use the result without a null check.
// The type defaults to QLineEdit, the control most often asked for.
template <class T = QLineEdit> T *Filho(QObject &pai, const char *nome) {
    T *c = pai.findChild<T *>(QLatin1String(nome));
    if (!c) qFatal("no control %s", nome);
    return c;
}
// Sends a real press and release through Qt's event handling, so the button's own connections do
// the work.
void Clicar(QObject &tela, const char *botao) {
    QTest::mouseClick(Filho<QPushButton>(tela, botao), Qt::LeftButton);
}
} // namespace

// The code a look-up handed back, -1 while it is still open; its caller is left as it was.
qint64 Escolhido(const QDialog &tela, const QWidget &dono, const char *chave) {
    // Tested first, so a look-up that writes dynamic properties on its caller gives -2 even if it
    // also chose the right row. Real keys are above zero, which the test checks, so neither -1 nor
    // -2 can pass for one.
    if (!dono.dynamicPropertyNames().isEmpty()) return -2;
    return tela.isVisible() ? -1 : Telas::Escolha(tela).value(QLatin1String(chave)).toLongLong();
}

// Drives the grid screens as an operator would, with keys and clicks, and compares the result with
// the database. initTestCase opens the session, adds rows and builds the Telas table;
// actsOnTheHighlightedRow then crosses each screen with each movement. The later slots cover the
// edit flows of suppliers, products and packagings, and check that the session survives. Slots run
// in declaration order on one database, so deleted and renamed records stay that way for the slots
// after them.
class TstGradesTelas : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // A connection of the test's own: checks made through it see what really reached the database,
    // not what a screen holds in memory.
    TConexao Adm;
    std::vector<TTelaGrade> Telas;

    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }

    // Must run before actsOnTheHighlightedRow_data, which makes its rows from Telas.
    void Preparar() {
        // Return goes to the grid itself, so the look-up confirms whatever row is current there,
        // without the test naming one.
        const auto confirmar = [](QDialog &tela, const char *grade) {
            auto *g = Filho<QTableView>(tela, grade);
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Return);
        };
        // Entries 0 to 4 are look-ups and carry their action; entries 5 to 10 leave it empty and
        // get it by index further down. A new entry placed before the end shifts those indexes,
        // and calling an entry left empty throws std::bad_function_call.
        Telas = {
            {"register look-up",
             [](QWidget *dono) {
                 auto *t = new TFrmConsultaCaixa(dono);
                 t->setProperty("Tela", QStringLiteral("usuario"));
                 return t;
             },
             "GridCaixa", &TDM::CdsCaixa, "CaixaID", "NomeCaixa", "EdtNome",
             [confirmar](QDialog &tela, QWidget &dono) {
                 confirmar(tela, "GridCaixa");
                 return Escolhido(tela, dono, "CaixaID");
             }},
            {"staff look-up",
             [](QWidget *dono) {
                 auto *t = new TFrmConsultaVendedor(dono);
                 t->setProperty("Tela", QStringLiteral("AberturaCaixa"));
                 return t;
             },
             "GridVendedor", &TDM::CdsVendedor, "Codigo", "Nome", "EdtNome",
             [confirmar](QDialog &tela, QWidget &dono) {
                 confirmar(tela, "GridVendedor");
                 return Escolhido(tela, dono, "Codigo");
             }},
            {"login look-up", [](QWidget *dono) { return new TFrmConsultaLogin(dono); }, "GridUsuario",
             &TDM::CdsUsuario, "Codigo", "Nome", "EdtNome",
             [confirmar](QDialog &tela, QWidget &dono) {
                 confirmar(tela, "GridUsuario");
                 return Escolhido(tela, dono, "Codigo");
             }},
            {"supplier look-up",
             [](QWidget *dono) {
                 auto *t = new TFrmConsultaFornecedores(dono);
                 t->setProperty("Tela", QStringLiteral("Fornecedor"));
                 return t;
             },
             "GridClientes", &TDM::CdsFornecedores, "Codigo", "NomeFantazia", "EdtNome",
             [confirmar](QDialog &tela, QWidget &dono) {
                 confirmar(tela, "GridClientes");
                 return Escolhido(tela, dono, "Codigo");
             }},
            {"product look-up", [](QWidget *dono) { return new TFrmConsultaProduto(dono); }, "GridClientes",
             &TDM::CdsConsultaEmbPdv, "Codigo", "Descricao", "EdtNome",
             [confirmar](QDialog &tela, QWidget &dono) {
                 confirmar(tela, "GridClientes");
                 // This look-up hands its choice back under "Produto", while the grid's table
                 // calls the same key "Codigo", so the name here differs from Chave.
                 return Escolhido(tela, dono, "Produto");
             }},
            {"register records",
             [](QWidget *dono) { return new TFrmCaixa(dono); },
             "GridCaixa",
             &TDM::CdsCaixa,
             "CaixaID",
             "NomeCaixa",
             "EdtPesquisar",
             {}},
            {"users",
             [](QWidget *dono) { return new TFrmUsuario(dono); },
             "GridVendedor",
             &TDM::CdsUsuario,
             "Codigo",
             "Nome",
             "EdtPesquisar",
             {}},
            {"staff",
             [](QWidget *dono) { return new TFrmVendedor(dono); },
             "GridVendedor",
             &TDM::CdsVendedor,
             "Codigo",
             "Operador",
             "EdtPesquisar",
             {}},
            {"payables",
             [](QWidget *dono) { return new TFrmContasPagar(dono); },
             "GridContasPagar",
             &TDM::CdsContasPagar,
             "Codigo",
             "Descricao",
             "EdtPesquisar",
             {}},
            {"receivables",
             [](QWidget *dono) { return new TFrmContasReceber(dono); },
             "GridContasReceber",
             &TDM::CdsContasReceber,
             "Codigo",
             "Descricao",
             "EdtPesquisar",
             {}},
            {"suppliers",
             [](QWidget *dono) { return new TFrmFornecedores(dono); },
             "GridClientes",
             &TDM::CdsFornecedores,
             "Codigo",
             "NomeFantazia",
             "EdtPesquisar",
             {}},
        };
        // Deleting: the record that is gone (hard delete) or inactive now must be the highlighted one.
        const auto apagar = [this](const char *botao, const char *tabela, const char *chave,
                                   const char *ativo) {
            // Captured by value, because apagar's parameters are gone when the action runs; the
            // pointers stay valid since they point at string literals.
            return [this, botao, tabela, chave, ativo](QDialog &tela, QWidget &) -> qint64 {
                // Lists the keys still alive as one comma-separated text. The condition in ativo
                // decides what counts as alive, so one query serves both a removed row and a
                // deactivated one.
                const QString vivos =
                    QStringLiteral("SELECT GROUP_CONCAT(%1 ORDER BY %1) FROM %2 WHERE %3")
                        .arg(QLatin1String(chave), QLatin1String(tabela), QLatin1String(ativo));
                const QStringList antes = Sql(vivos).toString().split(u',');
                TGravadorMensagens g;
                // Two answers are queued, enough for a screen that asks twice before deleting.
                g->Respostas = {true, true};
                Clicar(tela, botao);
                const QStringList depois = Sql(vivos).toString().split(u',');
                QStringList sumiu;
                for (const QString &c : antes)
                    if (!depois.contains(c)) sumiu << c;
                // Exactly one key must have gone and nothing else changed: "3,5,8" before and
                // "3,8" after gives 5. Two keys gone, none gone, or one replaced by another gives
                // -1, which matches no record.
                return sumiu.size() == 1 && depois.size() == antes.size() - 1 ? sumiu[0].toLongLong() : -1;
            };
        };
        // Registers and users count as deleted once Ativo is no longer 1; for the three tables
        // below the row itself must disappear.
        Telas[5].Agir = apagar("BtnExcluir", "Caixa", "CaixaID", "CodEmpresa = 1 AND Ativo = 1");
        Telas[6].Agir = apagar("btnDeletar", "Usuario", "Codigo", "CodEmpresa = 1 AND Ativo = 1");
        Telas[7].Agir = apagar("btnDeletar", "Vendedor", "Codigo", "CodEmpresa = 1");
        Telas[8].Agir = apagar("btnDeletar", "ContasPagar", "Codigo", "CodEmpresa = 1");
        Telas[9].Agir = apagar("btnDeletar", "ContasReceber", "Codigo", "CodEmpresa = 1");
        // Saving: "Alterar", a new phone, "Salvar": only the highlighted supplier has it.
        Telas[10].Agir = [this](QDialog &tela, QWidget &) -> qint64 {
            // Static, so each run saves a different phone: the first is "11330001", the next
            // "11330002". A number saved by an earlier case can therefore not satisfy a later one.
            static int n = 0;
            const QString fone = QStringLiteral("1133%1").arg(++n, 4, 10, QLatin1Char('0'));
            TGravadorMensagens g;
            Clicar(tela, "btnAlterar");
            Filho(tela, "EdtFone")->setText(fone);
            Clicar(tela, "BtnSalvar");
            // Any other message, an extra one or none at all means the save did not go through as
            // expected.
            if (g->Textos() != QStringList{QStringLiteral("Dados gravados com sucesso.")}) return -1;
            const QString com =
                QStringLiteral("SELECT GROUP_CONCAT(Codigo) FROM Fornecedor WHERE Telefone = '%1'");
            // If several suppliers had the phone, the list would read like "3,7", which does not
            // convert to a number and yields 0; that is no valid key, so the case fails.
            return Sql(com.arg(fone)).toString().toLongLong();
        };
    }

private slots:
    void initTestCase() {
        // The fixture reports trouble through Erro. A failure here makes QTest skip the other
        // slots, which could not work without the database.
        Sessao = std::make_unique<TSessaoTeste>(Banco);
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(Banco));
        Adm.Conectar();
        RegistrarTelas();
        // Rows enough for every move of every case; names that sort around the demo's.
        Executar(Adm, QStringLiteral("INSERT INTO Caixa (CodEmpresa, NomeCaixa) VALUES (1, 'AAA CX 1'), "
                                     "(1, 'AAA CX 2'), (1, 'AAA CX 3'), (1, 'AAA CX 4'), (1, 'BUSCA CX'), "
                                     "(1, 'ZZZ CX 1'), (1, 'ZZZ CX 2'), (1, 'ZZZ CX 3'), (1, 'ZZZ CX 4')"));
        // The "zzz" users are managers on register 1 and the others cashiers on register 2.
        // sessionSurvivesTheUserScreens relies on it: End must land on a user whose rights and
        // register both differ from the logged-in cashier's. Several are added because earlier
        // cases delete users near the end of the list.
        Executar(Adm,
                 QStringLiteral(
                     "INSERT INTO Usuario (CodEmpresa, Nome, Senha, Caixa, Gerente, TCaixa) VALUES "
                     "(1, 'aaa1', fn_HashSenha('x'), 2, 0, 1), (1, 'aaa2', fn_HashSenha('x'), 2, 0, 1), "
                     "(1, 'aaa3', fn_HashSenha('x'), 2, 0, 1), (1, 'aaa4', fn_HashSenha('x'), 2, 0, 1), "
                     "(1, 'busca', fn_HashSenha('x'), 2, 0, 1), (1, 'zzz1', fn_HashSenha('x'), 1, 1, 0), "
                     "(1, 'zzz2', fn_HashSenha('x'), 1, 1, 0), (1, 'zzz3', fn_HashSenha('x'), 1, 1, 0), "
                     "(1, 'zzz4', fn_HashSenha('x'), 1, 1, 0)"));
        // Each delete case uses up a row, and the next one still needs four: eight people less two
        // deleted leaves six for the third movement.
        for (const char *nome : {"ANA", "BRUNO", "CARLA", "DIEGO", "BUSCA PESSOA", "ELISA", "FABIO", "GIL"})
            Executar(Adm, QStringLiteral("INSERT INTO Vendedor (CodEmpresa, Nome) VALUES (1, '%1')")
                              .arg(QLatin1String(nome)));
        // The two tables need different columns, hence one statement for each; the descriptions
        // are the same so that both screens get alike cases.
        for (const char *tabela : {"ContasPagar", "ContasReceber"}) {
            const bool pagar = QByteArray(tabela) == "ContasPagar";
            for (const char *d :
                 {"CONTA A", "CONTA B", "CONTA C", "CONTA D", "BUSCA CONTA", "CONTA E", "CONTA F"})
                Executar(Adm,
                         pagar ? QStringLiteral("INSERT INTO ContasPagar (CodEmpresa, Descricao, Emissao, "
                                                "Vencimento, ValoraPagar) VALUES (1, '%1', '2026-11-01', "
                                                "'2026-11-20', 10)")
                                     .arg(QLatin1String(d))
                               : QStringLiteral("INSERT INTO ContasReceber (CodEmpresa, Descricao, Emissao, "
                                                "Vencimento, TipoPagamento, Valorareceber, DataTransacao) "
                                                "VALUES (1, '%1', '2026-11-01', '2026-12-01', 'Pix', 10, "
                                                "'2026-11-01 08:00:00')")
                                     .arg(QLatin1String(d)));
        }
        // Helps the supplier grid reach the four rows that actsOnTheHighlightedRow asks for. Its
        // supplier action edits and does not delete, so these rows are not used up.
        Executar(Adm,
                 QStringLiteral("INSERT INTO Fornecedor (CodEmpresa, Razao, NomeFantazia, Cnpj) VALUES "
                                "(1, 'FORNECEDOR QUATRO LTDA', 'FORNECEDOR QUATRO', '04.252.011/0001-10'), "
                                "(1, 'FORNECEDOR CINCO LTDA', 'FORNECEDOR CINCO', '33.000.167/0001-01')"));
        // a third packaging for every product, so that End goes somewhere
        Executar(Adm, QStringLiteral(
                          "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, "
                          "CodigoBarras, Desconto) SELECT 1, Codigo, 'PCT', 6, CONCAT('99900', Codigo), 0 "
                          "FROM Produto WHERE CodEmpresa = 1"));
        // The product and packaging slots press Down twice and read row 2, so at least three
        // products must exist.
        QVERIFY(Sql(QStringLiteral("SELECT COUNT(*) FROM Produto WHERE CodEmpresa = 1")).toInt() >= 3);
        Preparar();
    }

    // Moved by keys (Down twice, End) or by the search, each screen acts on the highlighted record.
    void actsOnTheHighlightedRow_data() {
        QTest::addColumn<int>("tela");
        QTest::addColumn<int>("movimento");
        const char *movimentos[] = {"down twice", "end", "search"};
        // Eleven screens by three movements make 33 rows, each named after both, such as "users,
        // end".
        for (int t = 0; t < static_cast<int>(Telas.size()); ++t)
            for (int m = DuasVezesParaBaixo; m <= Busca; ++m)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(Telas[t].Nome), QLatin1String(movimentos[m]))))
                    << t << m;
    }
    void actsOnTheHighlightedRow() {
        QFETCH(int, tela);
        QFETCH(int, movimento);
        const TTelaGrade &caso = Telas[static_cast<size_t>(tela)];
        // Plays the screen that opened the look-up. It is declared before the dialog, so the
        // dialog is destroyed first and leaves its parent's list of children; the other way round
        // it would be deleted twice.
        QDialog dono;
        for (const char *nome : {"EdtCaixa", "EdtLogin", "EdtFornecedor", "EdtOperador", "edtCaixa"})
            (new QLineEdit(&dono))->setObjectName(QLatin1String(nome));
        // Collects the message texts for the length of the case, so what a screen reports can be
        // read afterwards.
        TGravadorMensagens g;
        std::unique_ptr<QDialog> t(caso.Criar(&dono));
        t->show();
        // The dialog has to be up before any key is sent, and Escolhido takes a hidden dialog to
        // mean that a choice was made.
        QVERIFY(QTest::qWaitForWindowExposed(t.get()));
        auto *grade = Filho<QTableView>(*t, caso.Grade);
        TMemTable &tabela = DM->*caso.Tabela;
        // With four rows, Down twice and the next-to-last row both reach row 2 and End reaches row
        // 3. None of the movements aims at row 0, where an action that ignored the movement would
        // go.
        QVERIFY2(tabela.RecordCount() >= 4, qPrintable(QString::number(tabela.RecordCount())));
        const QString busca = QString::fromLatin1(caso.CampoBusca);
        int esperada = 0;
        QString texto;
        switch (movimento) {
        case DuasVezesParaBaixo:
            // The grid opens on row 0, so two presses lead to row 2.
            QTest::keyClick(grade, Qt::Key_Down);
            QTest::keyClick(grade, Qt::Key_Down);
            esperada = 2;
            break;
        case Fim:
            QTest::keyClick(grade, Qt::Key_End);
            esperada = tabela.RecordCount() - 1;
            break;
        case Busca: {
            // The next-to-last row's text, typed in full: the first row that begins with it.
            texto = tabela.Campo(tabela.RecordCount() - 2, busca).AsString();
            // Fetched through Filho, so a wrong control name in the table stops the run at once.
            auto *edt = Filho(*t, caso.EdtBusca);
            // Where the search opens with "Alterar", a delete still acts on the highlighted row; a
            // save then writes the record on screen (supplierSearchThenSave).
            if (!edt->isEnabled() && QByteArray(caso.Nome) != "suppliers")
                if (auto *alterar = t->findChild<QPushButton *>(QStringLiteral("btnAlterar")))
                    alterar->click();
            // Reached by the supplier screen, whose search is left closed above: opening it would
            // start an edit, and Agir presses "Alterar" itself.
            if (!edt->isEnabled()) QSKIP("this screen searches while a record is edited");
            QTest::keyClicks(edt, texto);
            // Several rows may share the text, so the expected row can lie above the one it was
            // read from: if rows 4 and 6 both hold it, row 4 is expected. The loop has no bound of
            // its own; it ends because the text came from this same table.
            for (esperada = 0;
                 !tabela.Campo(esperada, busca).AsString().startsWith(texto, Qt::CaseInsensitive);)
                ++esperada;
            break;
        }
        }
        // The grid's current index and the table's record number must agree, since the operator
        // sees the first and the screens act on the second. Both count from zero.
        QCOMPARE(grade->currentIndex().row(), esperada);
        QCOMPARE(tabela.RecNo(), esperada);
        // Read before Agir runs, because the action may delete the row or reload the table.
        const qint64 destacada = tabela.Campo(esperada, QString::fromLatin1(caso.Chave)).AsInteger();
        // Rules out 0 and the negative results, so a failed action cannot match by accident.
        QVERIFY(destacada > 0);
        // The point of the case: the key the action really reached must be the key of the row
        // shown as current.
        QCOMPARE(caso.Agir(*t, dono), destacada);
    }

    // "Alterar", then a search moves the grid and the fields with it: "Salvar" writes the supplier on
    // screen with what is shown, never another supplier's fields over it; the first one is left as it
    // was. The grid comes back to the saved supplier; a new supplier is current after its save.
    void supplierSearchThenSave() {
        TGravadorMensagens g;
        TFrmFornecedores tela;
        tela.show();
        TMemTable &t = DM->CdsFornecedores;
        // CONCAT_WS skips NULL fields, so a supplier without a phone still gives a comparable
        // text; plain CONCAT would turn the whole line into NULL.
        const auto linha = [this](qint64 codigo) {
            return Sql(QStringLiteral(
                           "SELECT CONCAT_WS('|', Razao, NomeFantazia, Cnpj, Telefone) FROM Fornecedor "
                           "WHERE Codigo = %1")
                           .arg(codigo))
                .toString();
        };
        // FieldByName reads the current record and Campo a given row. Right after opening, the
        // current record is the first one, which gives two different suppliers to tell apart.
        const qint64 primeiro = t.FieldByName(QStringLiteral("Codigo")).AsInteger();
        const qint64 outro = t.Campo(1, QStringLiteral("Codigo")).AsInteger();
        const QString primeiroAntes = linha(primeiro);
        const QString razaoOutro = t.Campo(1, QStringLiteral("Razao")).AsString();
        // The edit is opened before the search, so the search has to move a form that is already
        // being edited.
        Clicar(tela, "btnAlterar");
        QTest::keyClicks(Filho(tela, "EdtPesquisar"), t.Campo(1, QStringLiteral("NomeFantazia")).AsString());
        // The table must have moved, and the name field with it; if only one of them had, the save
        // would mix two suppliers.
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsInteger(), outro);
        QCOMPARE(Filho(tela, "EdtNome")->text(), razaoOutro);
        // Only the phone is changed by hand, so the company name saved below can only be what the
        // search brought to the form.
        Filho(tela, "EdtFone")->setText(QStringLiteral("1130001111"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // Name and phone are read together: the right phone beside the first supplier's name would
        // mean its fields were written over this one.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(Razao, '|', Telefone) FROM Fornecedor WHERE Codigo = %1")
                         .arg(outro))
                     .toString(),
                 razaoOutro + QStringLiteral("|1130001111"));
        QCOMPARE(linha(primeiro), primeiroAntes);
        const qint64 salvo = outro;
        // After the save three places must name the same supplier: the table's current record, the
        // grid's current row and the code field on the form.
        auto *grade = Filho<QTableView>(tela, "GridClientes");
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsInteger(), salvo);
        QCOMPARE(t.Campo(grade->currentIndex().row(), QStringLiteral("Codigo")).AsInteger(), salvo);
        QCOMPARE(Filho(tela, "EdtCodigo")->text().toLongLong(), salvo);

        // a new one: the grid's current row and the fields are the supplier just saved
        Clicar(tela, "btnNovo");
        Filho(tela, "EdtNome")->setText(QStringLiteral("NOVO FORNECEDOR LTDA"));
        Filho(tela, "EdtNomeFantazia")->setText(QStringLiteral("NOVO FORNECEDOR"));
        Filho(tela, "EdtCnpj")->setText(QStringLiteral("11.222.333/0001-81"));
        Clicar(tela, "BtnSalvar");
        // The code is not known beforehand, so it is looked up by the name just saved; zero here
        // would mean that nothing was inserted.
        const qint64 novo =
            Sql(QStringLiteral("SELECT Codigo FROM Fornecedor WHERE NomeFantazia = 'NOVO FORNECEDOR'"))
                .toLongLong();
        QVERIFY(novo > 0);
        QCOMPARE(t.Campo(grade->currentIndex().row(), QStringLiteral("Codigo")).AsInteger(), novo);
        QCOMPARE(Filho(tela, "EdtCodigo")->text().toLongLong(), novo);
        // and "Alterar" + "Salvar" now writes it, not the first supplier
        Clicar(tela, "btnAlterar");
        Filho(tela, "EdtFone")->setText(QStringLiteral("1130002222"));
        Clicar(tela, "BtnSalvar");
        // Shows that the new supplier is the one the next edit works on, not merely the one
        // displayed.
        QCOMPARE(
            Sql(QStringLiteral("SELECT Telefone FROM Fornecedor WHERE Codigo = %1").arg(novo)).toString(),
            QStringLiteral("1130002222"));
        QCOMPARE(linha(primeiro), primeiroAntes);
    }

    // The product screen the same way: moved by keys, "Alterar" + "Salvar" writes the highlighted
    // product; a search during the edit shows and saves the product found; the grid follows the save.
    void productKeysThenSave() {
        TGravadorMensagens g;
        TFrmProduto tela;
        tela.show();
        TMemTable &t = DM->CdsProduto;
        auto *grade = Filho<QTableView>(tela, "GridProduto");
        QTest::keyClick(grade, Qt::Key_Down);
        QTest::keyClick(grade, Qt::Key_Down);
        // Taken from row 2 before the edit, so the later checks follow the product by its code
        // wherever its row goes.
        const qint64 alvo = t.Campo(2, QStringLiteral("Codigo")).AsInteger();
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsInteger(), alvo);
        QCOMPARE(Filho(tela, "EdtNome")->text(), t.Campo(2, QStringLiteral("Descricao")).AsString());
        Clicar(tela, "btnAlterar");
        Filho(tela, "EdtNome")->setText(QStringLiteral("PRODUTO RENOMEADO"));
        Clicar(tela, "BtnSalvar");
        // Asks only that the success message be among the texts, so other messages do not fail the
        // test.
        QVERIFY(g->Textos().contains(QStringLiteral("Dados gravados com sucesso.")));
        QCOMPARE(Sql(QStringLiteral("SELECT Descricao FROM Produto WHERE Codigo = %1").arg(alvo)).toString(),
                 QStringLiteral("PRODUTO RENOMEADO"));
        // The new name may give the product another place in the grid, so the code under the
        // current row is compared, not the row number.
        QCOMPARE(t.Campo(grade->currentIndex().row(), QStringLiteral("Codigo")).AsInteger(), alvo);

        // Read after the first save, as the renaming may have changed which product comes first.
        const qint64 primeiro = t.Campo(0, QStringLiteral("Codigo")).AsInteger();
        const QString nomePrimeiro = t.Campo(0, QStringLiteral("Descricao")).AsString();
        Clicar(tela, "btnAlterar");
        QTest::keyClicks(Filho(tela, "EdtPesquisar"), nomePrimeiro);
        QCOMPARE(Filho(tela, "EdtNome")->text(), nomePrimeiro);
        // The maximum is the only field typed in, so the description saved with it must come from
        // the product the search found.
        Filho(tela, "edtMaximo")->setText(QStringLiteral("77"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(Descricao, '/', Maximo) FROM Produto WHERE Codigo = %1")
                         .arg(primeiro))
                     .toString(),
                 nomePrimeiro + QStringLiteral("/77"));
        // The product renamed before must keep its name: the second save may touch only the
        // product that was searched for.
        QCOMPARE(Sql(QStringLiteral("SELECT Descricao FROM Produto WHERE Codigo = %1").arg(alvo)).toString(),
                 QStringLiteral("PRODUTO RENOMEADO"));
        QCOMPARE(t.Campo(grade->currentIndex().row(), QStringLiteral("Codigo")).AsInteger(), primeiro);
    }

    // The packaging screen: the product moved by keys brings its packagings, End on them, "Alterar" +
    // "Salvar" writes the highlighted packaging of the highlighted product, "Deletar" deletes it.
    void packagingsFollowTheProductGrid() {
        TGravadorMensagens g;
        TFrmCadEmbalagem tela;
        tela.show();
        auto *produtos = Filho<QTableView>(tela, "GridProduto");
        auto *embalagens = Filho<QTableView>(tela, "JvDBGrid1");
        QTest::keyClick(produtos, Qt::Key_Down);
        QTest::keyClick(produtos, Qt::Key_Down);
        const qint64 produto = DM->CdsProduto.Campo(2, QStringLiteral("Codigo")).AsInteger();
        // With a single packaging, End would not move and the case would prove nothing.
        QVERIFY(DM->CdsEmbalagem.RecordCount() >= 2);
        QTest::keyClick(embalagens, Qt::Key_End);
        const int linha = DM->CdsEmbalagem.RecordCount() - 1;
        QCOMPARE(embalagens->currentIndex().row(), linha);
        // Kept as the record's identity through the edit and the delete, during which row numbers
        // may change.
        const qint64 id = DM->CdsEmbalagem.Campo(linha, QStringLiteral("id_embalagem")).AsInteger();
        QCOMPARE(Filho(tela, "EdtCodBarras")->text(),
                 DM->CdsEmbalagem.Campo(linha, QStringLiteral("CodigoBarras")).AsString());
        // Asks the database who owns the highlighted packaging, which proves that the second grid
        // was refilled for the product reached by keys.
        QCOMPARE(Sql(QStringLiteral("SELECT Produto FROM ProdutoEmbalagem WHERE id_embalagem = %1").arg(id))
                     .toLongLong(),
                 produto);
        Clicar(tela, "BtnAlterarEmb");
        // The packagings added in initTestCase have factor 6, so 7 marks the edited one.
        Filho(tela, "CmbFator")->setText(QStringLiteral("7"));
        Clicar(tela, "BtnSalvarEmb");
        QCOMPARE(Sql(QStringLiteral(
                         "SELECT CONCAT(Produto, '/', Fator) FROM ProdutoEmbalagem WHERE id_embalagem = %1")
                         .arg(id))
                     .toString(),
                 QStringLiteral("%1/7").arg(produto));
        // Counts over the whole table, so a save that hit more than one packaging would show up
        // here.
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ProdutoEmbalagem WHERE Fator = 7")).toInt(), 1);
        // the grids come back to the product and packaging saved
        QCOMPARE(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger(), produto);
        // The product was compared just above; the packaging must be current again too, because
        // the delete below acts on it.
        QCOMPARE(DM->CdsEmbalagem.FieldByName(QStringLiteral("id_embalagem")).AsInteger(), id);
        // One confirmation is expected, and it is answered just before the click that raises it.
        g->Respostas = {true};
        Clicar(tela, "btnDeletarEmb");
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ProdutoEmbalagem WHERE id_embalagem = %1").arg(id))
                     .toInt(),
                 0);
    }

    // Opening and closing the user screen and the login look-up, whatever rows they end on, leaves
    // the session the cashier's: same user, no manager rights, same register.
    void sessionSurvivesTheUserScreens() {
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("caixa")));
        // Kept for comparison at the end; the register is checked at once because the managers at
        // the end of the list have register 1, so a session overwritten by their row would show.
        const int codigo = DM->Sessao.Codigo();
        QCOMPARE(DM->Sessao.Caixa(), 2);
        {
            TFrmUsuario tela;
            tela.show();
            QTest::keyClick(Filho<QTableView>(tela, "GridVendedor"), Qt::Key_End); // a manager, "zzz..."
            // Makes sure the screen really ended on a manager. On a cashier's row, the checks on
            // the session below could pass even if it had been overwritten.
            QVERIFY(DM->CdsUsuario.FieldByName(QStringLiteral("Gerente")).AsBoolean());
            tela.close();
        }
        {
            // The look-up gets a caller with a login field, and Return then confirms the last user
            // instead of merely closing.
            QDialog dono;
            (new QLineEdit(&dono))->setObjectName(QStringLiteral("EdtLogin"));
            TFrmConsultaLogin consulta(&dono);
            consulta.show();
            auto *grade = Filho<QTableView>(consulta, "GridUsuario");
            QTest::keyClick(grade, Qt::Key_End);
            QTest::keyClick(grade, Qt::Key_Return);
        }
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("caixa"));
        QCOMPARE(DM->Sessao.Codigo(), codigo);
        QVERIFY(!DM->Sessao.Gerente());
        QCOMPARE(DM->Sessao.Caixa(), 2);
        QCOMPARE(DM->Sessao.FieldByName(QStringLiteral("NomeCaixa")).AsString(),
                 Sql(QStringLiteral("SELECT NomeCaixa FROM Caixa WHERE CaixaID = 2")).toString());
        TGravadorMensagens g;
        // Asks the permission check itself, not just the session's fields, since that is what
        // grants access to the screens.
        QVERIFY(!TUsuarioController().Permissao());
        // Leaves a manager logged in for the slots that follow.
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente")));
    }

    // A supervisor's consent lends a manager's rights to one action: the dialog takes the manager,
    // and the session stays the cashier's, row for row; a refusal leaves it too.
    void consentLeavesTheSession() {
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("caixa")));
        // A reference to the session's own row, so it shows later changes; the texts are copied
        // into antes to have something to compare with.
        const TMemTable &s = DM->Sessao.Linha();
        QStringList antes;
        for (int c = 0; c < s.FieldCount(); ++c)
            antes << s.Celula(0, c).toString();
        // Fills in the consent dialog and tells whether consent was given. Each call makes a new
        // dialog, so nothing typed in one attempt carries over to the next.
        const auto pedir = [](const QString &usuario, const QString &senha) {
            TGravadorMensagens g;
            QWidget dono;
            TFrmLoginCancelamentos d(&dono);
            d.show();
            Filho(d, "EdtUsuario")->setText(usuario);
            Filho(d, "EdtSenha")->setText(senha);
            Filho(d, "EdtMotivo")->setText(QStringLiteral("teste"));
            Clicar(d, "BtnAcesso");
            // An accepted login closes the dialog; a refused one leaves it open, and it is then
            // ended by its own button, which must leave Cancelado set.
            if (d.isVisible()) Clicar(d, "BtnFinalizar");
            return !d.Cancelado;
        };
        // Three attempts: a manager with the right password, the same manager with a wrong one,
        // and a cashier whose password is right but who has no manager's rights. Only the first
        // may be accepted.
        QVERIFY(pedir(QStringLiteral("gerente"), TSessaoTeste::SenhaDemo(QStringLiteral("gerente"))));
        QVERIFY(!pedir(QStringLiteral("gerente"), QStringLiteral("errada")));
        QVERIFY(!pedir(QStringLiteral("caixa"), TSessaoTeste::SenhaDemo(QStringLiteral("caixa"))));
        QStringList depois;
        for (int c = 0; c < s.FieldCount(); ++c)
            depois << s.Celula(0, c).toString();
        // Compares every column, so a single value borrowed from the manager would be noticed,
        // whichever field it is in.
        QCOMPARE(depois, antes);
        QCOMPARE(s.RecordCount(), 1);
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("caixa"));
        QVERIFY(!DM->Sessao.Gerente());
        QVERIFY(!DM->CdsLogin.Active()); // the manager's stored hash is not kept
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente")));
    }

    // Pictures to look at (not checked): a records screen and a look-up sorted by a title.
    void pictures() {
        // Outlives both dialogs: each is taken over by a unique_ptr inside the loop and deleted
        // there, before its parent.
        QDialog dono;
        for (QDialog *tela :
             std::initializer_list<QDialog *>{new TFrmFornecedores(&dono), new TFrmConsultaCaixa(&dono)}) {
            std::unique_ptr<QDialog> t(tela);
            t->show();
            auto *grade = t->findChild<QTableView *>();
            // Clicks five pixels inside the second column's title. The header's viewport takes the
            // event, and sectionViewportPosition already allows for horizontal scrolling.
            QTest::mouseClick(grade->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(grade->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
            QTest::keyClick(grade, Qt::Key_Down);
            // The class name goes into the picture's name, so the two screens do not overwrite
            // each other's file.
            Fotos::Salvar(t.get(),
                          QStringLiteral("grades-%1").arg(QLatin1String(t->metaObject()->className())));
        }
    }
};

// Widgets need a full QApplication, so the plain QTest main is used.
QTEST_MAIN(TstGradesTelas)
#include "tst_grades_telas.moc"
