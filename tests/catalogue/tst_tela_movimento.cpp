// The stock movement and the price check, driven as an operator would, against the real server.
#include "DbFixture.h"
#include "TelaTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UConsultaPreco.h"
#include "UFormatacao.h"
#include "UMovimentoEstoque.h"
#include "UTelasCatalogo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace DbFixture;
using namespace TelaTeste;

// Drives the stock movement and price check screens through their own widgets, then compares the
// messages shown, the fields and, for bookings, the rows in the database. initTestCase starts the
// test session, opens a separate connection for the checks and registers the catalogue screens,
// and the other slots build on that. A test creates its own message recorder and screen: answers
// are queued before the click that will ask for them, and the recorded texts are compared
// afterwards. The tests share one database and do not reset it, so stock and row counts are
// compared with a reading taken just before the booking.
class TstTelaMovimento : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    // Reads the tables directly, so a check does not depend on what a screen has loaded or still
    // displays.
    TConexao Admin;

    // For queries that yield a single value. Several columns are joined with CONCAT so that one
    // comparison covers the row; in MySQL a NULL in one of them makes the whole result NULL, and
    // the comparison fails.
    QVariant Sql(const QString &sql) { return Escalar(Admin, sql); }
    // Stock is kept on the product, not on the packaging, so the barcode is followed to its
    // product and the figure is in units even when the barcode is that of a box.
    int Estoque(const QString &barras) {
        return Sql(QStringLiteral(
                       "SELECT p.Quantidade FROM Produto p JOIN ProdutoEmbalagem e ON e.Produto = p.Codigo "
                       "WHERE e.CodigoBarras = '%1'")
                       .arg(barras))
            .toInt();
    }
    // Compared before and after a click to show that a refused booking wrote no row, whatever
    // earlier tests have left in the table.
    int Movimentos() { return Sql(QStringLiteral("SELECT COUNT(*) FROM Kardex")).toInt(); }
    void Clicar(QWidget *tela, const char *botao) {
        QTest::mouseClick(Campo<QPushButton>(tela, botao), Qt::LeftButton);
    }
    // Types a barcode and leaves the field with Enter (as a reader does).
    void Ler(QWidget *tela, const QString &barras) {
        // An empty barras is allowed: priceCheck uses it to reach the lookup through an empty
        // field.
        auto *e = Campo(tela, "EdtCodBarras");
        Digitar(e, barras);
        QTest::keyClick(e, Qt::Key_Return);
    }

private slots:
    void initTestCase() {
        // The same database name goes to the session and to Admin. If the two differed, the checks
        // would read another database than the one the screens write to. A failure in this slot
        // makes Qt Test skip the remaining tests.
        Sessao = std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_tela_movimento"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Admin.Configurar(DbFixture::Admin(QStringLiteral("vareko_t_tela_movimento")));
        Admin.Conectar();
        RegistrarTelasCatalogo();
    }

    // A box of 12: boxes 1 and 12 units; 3 boxes give 36. Booked with the user's name, the stock grows.
    void boxesAndBooking() {
        TGravadorMensagens g;
        TFrmMovimentoEstoque tela;
        Mostrar(&tela);
        // Taken before booking, because other tests may have changed the stock; only the
        // difference of 36 is fixed.
        const int antes = Estoque(QStringLiteral("7891000200025"));
        Ler(&tela, QStringLiteral("7891000200025"));
        QCOMPARE(Campo(&tela, "EdtCaixas")->text(), QStringLiteral("1"));
        QCOMPARE(Campo(&tela, "EdtQuantidade")->text(), QStringLiteral("12"));
        QVERIFY(Campo(&tela, "EdtNumNF")->hasFocus());
        QVERIFY(!Campo<QLabel>(&tela, "DBImage1")->pixmap().isNull());
        Fotos::Salvar(&tela, QStringLiteral("TFrmMovimentoEstoque"));
        Digitar(Campo(&tela, "EdtCaixas"), QStringLiteral("3"));
        Sair(Campo(&tela, "EdtCaixas"));
        QCOMPARE(Campo(&tela, "EdtQuantidade")->text(), QStringLiteral("36"));
        Digitar(Campo(&tela, "EdtNumNF"), QStringLiteral("4512"));
        Campo<QCheckBox>(&tela, "ChkEntrada")->setChecked(true);
        Fotos::Salvar(&tela, QStringLiteral("TFrmMovimentoEstoque"));

        // Queued before the click, since the question is asked while the click is still being
        // handled. With nothing queued the recorder answers No.
        g->Respostas.push_back(true);
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("A quantidade esta correta?"),
                                           QStringLiteral("Movimento Registrado com sucesso.")}));
        // The stock grows by the 36 units, not by the 3 boxes typed.
        QCOMPARE(Estoque(QStringLiteral("7891000200025")), antes + 36);
        // The highest Codigo is the movement just booked, as long as nothing else writes to this
        // database meanwhile. The row reads: type E, 36 units, number 4512, user gerente.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(Tipo, '|', Quantidade, '|', NF, '|', Usuario) FROM Kardex "
                                    "ORDER BY Codigo DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("E|36|4512|gerente"));
        // The number survives (check box), the rest is reset.
        QCOMPARE(Campo(&tela, "EdtNumNF")->text(), QStringLiteral("4512"));
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QString());
        QCOMPARE(Campo(&tela, "EdtQuantidade")->text(), QStringLiteral("0"));
        QCOMPARE(Campo(&tela, "EdtCaixas")->text(), QStringLiteral("0"));
        QVERIFY(Campo(&tela, "EdtCodBarras")->hasFocus());
    }

    // A unit (factor 1): boxes stay 0 and typed boxes give 0 units; number and quantity are asked for.
    void unitsAndChecks() {
        TGravadorMensagens g;
        TFrmMovimentoEstoque tela;
        Mostrar(&tela);
        Ler(&tela, QStringLiteral("7891000100028"));
        QCOMPARE(Campo(&tela, "EdtCaixas")->text(), QStringLiteral("0"));
        Digitar(Campo(&tela, "EdtCaixas"), QStringLiteral("2"));
        Sair(Campo(&tela, "EdtCaixas"));
        QCOMPARE(Campo(&tela, "EdtQuantidade")->text(), QStringLiteral("0"));
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Informe o Nº da Nota Fisca/Pedido, e Quantidade.")});

        // Number 0 with quantity 5: the same message, no question.
        g->Vistas.clear();
        Campo(&tela, "EdtQuantidade")->setText(QStringLiteral("5"));
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Informe o Nº da Nota Fisca/Pedido, e Quantidade.")});

        // A number that is not one: the conversion message before any other check.
        g->Vistas.clear();
        // The quantity is still 5 from the step above, which leaves the number as the one thing
        // wrong.
        Campo(&tela, "EdtNumNF")->setText(QStringLiteral("12x"));
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("'12x' não é um valor inteiro válido")});
        // Reading the first entry is in range here, because a failed QCOMPARE above would already
        // have returned from the test.
        QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);

        // Answering No books nothing.
        g->Vistas.clear();
        // With number 10 and the quantity 5 left from before, the checks pass and the question is
        // reached.
        Campo(&tela, "EdtNumNF")->setText(QStringLiteral("10"));
        const int movimentos = Movimentos();
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("A quantidade esta correta?")});
        QCOMPARE(Movimentos(), movimentos);
    }

    // A return enables and focuses the reason; after "Confirmar" it is closed again, its text kept and
    // sent with the next movement.
    void returnReason() {
        TGravadorMensagens g;
        TFrmMovimentoEstoque tela;
        Mostrar(&tela);
        Ler(&tela, QStringLiteral("7891000100028"));
        // Index 2 is the return, stored as DV; index 0 is the entry, stored as E. setCurrentIndex
        // emits currentIndexChanged but not activated, so a screen listening only to the latter
        // would leave the reason closed.
        Campo<QComboBox>(&tela, "CmbTipo")->setCurrentIndex(2);
        QVERIFY(Campo(&tela, "EdtMotivo")->isEnabled());
        QVERIFY(Campo(&tela, "EdtMotivo")->hasFocus());
        Teclar(Campo(&tela, "EdtMotivo"), QStringLiteral("Cliente devolveu: embalagem violada"));
        Campo(&tela, "EdtNumNF")->setText(QStringLiteral("77"));
        Campo(&tela, "EdtQuantidade")->setText(QStringLiteral("2"));
        g->Respostas.push_back(true);
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(g->Textos().last(), QStringLiteral("Movimento Registrado com sucesso."));
        QVERIFY(!Campo(&tela, "EdtMotivo")->isEnabled());
        // The type falls back to the entry by itself, which is why the second booking below is
        // stored as E without a choice being made.
        QCOMPARE(Campo<QComboBox>(&tela, "CmbTipo")->currentIndex(), 0);
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT(Tipo, '|', Motivo) FROM Kardex ORDER BY Codigo DESC LIMIT 1"))
                .toString(),
            QStringLiteral("DV|Cliente devolveu: embalagem violada"));

        // The next entry carries the reason still.
        Ler(&tela, QStringLiteral("7891000100028"));
        Campo(&tela, "EdtNumNF")->setText(QStringLiteral("78"));
        Campo(&tela, "EdtQuantidade")->setText(QStringLiteral("1"));
        g->Respostas.push_back(true);
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT(Tipo, '|', Motivo) FROM Kardex ORDER BY Codigo DESC LIMIT 1"))
                .toString(),
            QStringLiteral("E|Cliente devolveu: embalagem violada"));
    }

    // An unknown barcode is reported with the offer to register it, and is never booked (not even with
    // the item resolved before).
    void unknownBarcodeIsNotBooked() {
        TGravadorMensagens g;
        QTemporaryDir pasta; // the placeholder picture lives in the working folder
        QImage semImagem(40, 30, QImage::Format_RGB32);
        // A QImage created from a size has undefined pixels until it is filled.
        semImagem.fill(Qt::lightGray);
        QVERIFY(semImagem.save(pasta.filePath(QStringLiteral("SemImg.jpg"))));
        const QString antes = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        // Declared after pasta and therefore run before it is destroyed: the working folder is
        // restored before the temporary one is deleted, also when a failed check returns early.
        const auto volta = qScopeGuard([&] { QDir::setCurrent(antes); });
        TFrmMovimentoEstoque tela;
        Mostrar(&tela);
        Ler(&tela, QStringLiteral("7891000100028"));
        QCOMPARE(Campo<QLabel>(&tela, "LblProduto")->text(), QStringLiteral("FEIJAO CARIOCA TIPO 1 1KG"));
        QVERIFY(!Campo<QLabel>(&tela, "DBImage1")->pixmap().isNull());
        Ler(&tela, QStringLiteral("123456"));
        // the item resolved before no longer shows
        QCOMPARE(Campo<QLabel>(&tela, "LblProduto")->text(), QString());
        QVERIFY(Campo<QLabel>(&tela, "DBImage1")->pixmap().isNull());
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Produto não Cadastrado."),
                                           QStringLiteral("Deseja Cadastrar Agora?")}));
        g->Vistas.clear();
        // Number and quantity are made valid, so the unresolved product is the only reason left
        // for refusing.
        Campo(&tela, "EdtNumNF")->setText(QStringLiteral("10"));
        Campo(&tela, "EdtQuantidade")->setText(QStringLiteral("3"));
        const int movimentos = Movimentos();
        Clicar(&tela, "BtnConfirmar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Informe o Código do Produto.")});
        QCOMPARE(Movimentos(), movimentos);

        // Yes opens the product screen.
        g->Vistas.clear();
        // One answer is enough: the first message only informs, and the offer to register is the
        // one that takes an answer.
        g->Respostas.push_back(true);
        QString aberta;
        // Set up before the reading, because the dialog opens inside Ler, which returns only after
        // it is closed. By then aberta holds the name.
        AoAbrirModal([&](QDialog &d) { aberta = d.objectName(); });
        Ler(&tela, QStringLiteral("654321"));
        QCOMPARE(aberta, QStringLiteral("TFrmProduto"));
    }

    // Leaving the barcode empty opens the product lookup; its choice is resolved at once.
    void emptyBarcodeOpensLookup() {
        TGravadorMensagens g;
        TFrmMovimentoEstoque tela;
        Mostrar(&tela);
        // A QCOMPARE that fails in here returns from the lambda only; the failure is recorded, but
        // the test function carries on.
        AoAbrirModal([](QDialog &d) {
            QCOMPARE(d.objectName(), QStringLiteral("TFrmConsultaProduto"));
            QTest::keyClicks(Campo(&d, "EdtNome"), QStringLiteral("LEITE"));
            QTest::mouseClick(Campo<QPushButton>(&d, "BtnConfirmar"), Qt::LeftButton);
        });
        Sair(Campo(&tela, "EdtCodBarras"));
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QStringLiteral("7891000100066"));
        // No message at all means the barcode handed over by the lookup was found.
        QVERIFY(g->Vistas.isEmpty());
    }

    // Takes one screen through a product's barcode, a box's barcode, an unknown one and an empty
    // field, in that order, so that leftovers of one reading would show up in the next.
    void priceCheck() {
        TGravadorMensagens g;
        // A margin of 0 makes the sale price equal to the cost, so 1234.5 must appear as 1.234,50,
        // with the thousands point and two decimals.
        DbFixture::Executar(
            Admin, QStringLiteral("INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, Custo, Margem) "
                                  "VALUES (1, 'TELEVISOR 32 POLEGADAS', '789123', 1234.5, 0)"));
        TFrmConsultaPreco tela;
        Mostrar(&tela);
        QVERIFY(Campo(&tela, "EdtCodBarras")->hasFocus());
        Ler(&tela, QStringLiteral("789123"));
        QCOMPARE(Campo<QLabel>(&tela, "EdtValor")->text(), QStringLiteral("1.234,50"));
        QCOMPARE(Campo<QPlainTextEdit>(&tela, "Memo1")->toPlainText(),
                 QStringLiteral("TELEVISOR 32 POLEGADAS"));
        QVERIFY(Campo<QPushButton>(&tela, "BtnConfirmar")->hasFocus());
        Fotos::Salvar(&tela, QStringLiteral("TFrmConsultaPreco"));

        // A box's barcode shows the box's price: twelve units under the box's discount.
        DbFixture::Executar(Admin, QStringLiteral("UPDATE ProdutoEmbalagem SET Desconto = 10 "
                                                  "WHERE CodigoBarras = '7891000200025'"));
        // The server works out the expected unit price. The 0.9 is what a discount of 10 percent
        // leaves and has to follow the Desconto set above. A sale price of 10.00 would give
        // 12|9.0000 and a box price of 108,00.
        const QString caixa =
            Sql(QStringLiteral(
                    "SELECT CONCAT(e.Fator, '|', ROUND(p.PrecoVenda * 0.9, 4)) FROM ProdutoEmbalagem e "
                    "JOIN Produto p ON p.Codigo = e.Produto WHERE e.CodigoBarras = '7891000200025'"))
                .toString();
        // Confirms the factor in the data first, because the calculation below has the 12 written
        // into it.
        QVERIFY2(caixa.startsWith(QStringLiteral("12|")), qPrintable(caixa));
        Ler(&tela, QStringLiteral("7891000200025"));
        QCOMPARE(Campo<QLabel>(&tela, "EdtValor")->text(),
                 Formatacao::FormatFloat(QStringLiteral("#,##0.00"), caixa.section(u'|', 1).toDouble() * 12));
        QVERIFY(g->Vistas.isEmpty());

        Ler(&tela, QStringLiteral("000"));
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Produto não encontrado.")});
        // The price of the box read before must go, or it would be taken for the price of the
        // unknown barcode.
        QCOMPARE(Campo<QLabel>(&tela, "EdtValor")->text(), QString());

        // Empty: the lookup; its choice is checked at once.
        g->Vistas.clear();
        AoAbrirModal([](QDialog &d) {
            QTest::keyClicks(Campo(&d, "EdtNome"), QStringLiteral("AGU"));
            QTest::mouseClick(Campo<QPushButton>(&d, "BtnConfirmar"), Qt::LeftButton);
        });
        Ler(&tela, QString());
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QStringLiteral("7891000100110"));
        QCOMPARE(Campo<QLabel>(&tela, "EdtValor")->text(), QStringLiteral("2,00"));
        QVERIFY(g->Vistas.isEmpty());
    }
};

// Creates the QApplication the widgets need. The .moc file is included at the end because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TstTelaMovimento)
#include "tst_tela_movimento.moc"
