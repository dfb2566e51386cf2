// The product screen and the packaging screen, driven as an operator would, against the real server.
#include "DbFixture.h"
#include "TelaCatalogoTeste.h"
#include "TelaTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "UCadEmbalagem.h"
#include "UFormatacao.h"
#include "UProduto.h"
#include "UTelasCatalogo.h"
#include "UTelasFornecedores.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>

using namespace DbFixture;
using namespace TelaTeste;

// Edits products and packagings through the widgets and checks the result in the fields, in the
// datasets of DM and in the rows read through Admin. On the product screen "Alterar" or "Novo"
// starts an edit and "Salvar" checks and writes it; an empty Modo means it is browsing again, and
// ModoEmb plays the same part on the packaging screen. The tests share one database and Qt Test
// runs them in the order declared, so products changed or added by one test are there for the
// next. Tests that check a stored product therefore note its Codigo before editing.
class TstTelaProduto : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_tela_produto");
    // Used to prepare rows without the screen knowing and to read back what a save has stored.
    TConexao Admin;
    // Filled by PrepararCatalogo and held by the class, so that it lives through all the tests and
    // not just through the setup.
    std::unique_ptr<TDmTeste> Dm;
    // Handed to the setup and used again by pictureChooser for its image; QTemporaryDir deletes
    // the folder along with the test object.
    QTemporaryDir Pasta;

    QVariant Sql(const QString &sql) { return Escalar(Admin, sql); }
    void Clicar(QWidget *tela, const char *botao) {
        QTest::mouseClick(Campo<QPushButton>(tela, botao), Qt::LeftButton);
    }

    // Some tests assign a second result to the same pointer in order to load the data again. The
    // new screen is then built and shown before the old one is destroyed, so both exist for a
    // moment.
    std::unique_ptr<TFrmProduto> AbrirProduto() {
        auto tela = std::make_unique<TFrmProduto>();
        Mostrar(tela.get());
        return tela;
    }

    // A product without packagings, registered behind the screen's back (so it heads the list).
    int ProdutoSemEmbalagem(const QString &descricao, const QString &situacao = QStringLiteral("A")) {
        // The texts go into the statement as they are, so a description must not contain an
        // apostrophe. Both are filled in by one arg call, which keeps a percent sign in the first
        // from being taken for a placeholder.
        DbFixture::Executar(
            Admin, QStringLiteral("INSERT INTO Produto (CodEmpresa, Descricao, Situacao, Custo, Margem, "
                                  "CodFornec) VALUES (1, '%1', '%2', 10, 50, 1)")
                       .arg(descricao, situacao));
        // Gives the code of the row just inserted, provided codes increase and nothing else
        // inserts in between.
        return Sql(QStringLiteral("SELECT MAX(Codigo) FROM Produto")).toInt();
    }

private slots:
    // The setup hands back an error text instead of checking for itself, so the failure is raised
    // in this slot and Qt Test skips the rest.
    void initTestCase() {
        const QString erro = PrepararCatalogo(Banco, Admin, Dm, Pasta);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // Expects the seeded values and so has to run before changeIsSaved, which renames the product
    // the screen opens on.
    void opensOnFirstProduct() {
        TGravadorMensagens g;
        auto tela = AbrirProduto();
        QVERIFY(tela->tela);
        QVERIFY(tela->Modo.isEmpty());
        QCOMPARE(Campo(tela.get(), "EdtNome")->text(), QStringLiteral("AGUA MINERAL SEM GAS 500ML"));
        QCOMPARE(Campo(tela.get(), "EdtCusto")->text(), QStringLiteral("0,95"));
        QCOMPARE(Campo(tela.get(), "edtCodFornec")->text(), QStringLiteral("1"));
        QCOMPARE(Campo<QComboBox>(tela.get(), "cmbSituacao")->currentText(), QStringLiteral("ATIVO"));
        QVERIFY(!Campo<QLabel>(tela.get(), "DBImage1")->pixmap().isNull()); // the placeholder
        QVERIFY(!Campo<QWidget>(tela.get(), "PnCadastro")->isEnabled());
        auto *grade = Campo<QTableView>(tela.get(), "GridProduto");
        QCOMPARE(grade->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Preço de Venda"));
        // 0,95 times 2,1 is 1,995, which the grid shows rounded to 2,00.
        QCOMPARE(grade->model()->index(0, 1).data().toString(), QStringLiteral("2,00")); // 0,95 + 110 %
        for (int aba = 0; aba < 4; ++aba) {
            Campo<QTabWidget>(tela.get(), "PageControl1")->setCurrentIndex(aba);
            Fotos::Salvar(tela.get(), QStringLiteral("TFrmProduto-%1").arg(aba));
        }
        QVERIFY(g->Vistas.isEmpty());
    }

    // Ends without saving, so the costs typed here do not reach the tests that follow.
    void finalCostAndSearch() {
        TGravadorMensagens g;
        auto tela = AbrirProduto();
        Clicar(tela.get(), "btnAlterar");
        Campo<QTabWidget>(tela.get(), "PageControl1")->setCurrentIndex(3);
        // The seven values add up as plain amounts, none of them as a percentage: 3 + 10 + 2,5 + 0
        // + 1 + 4,5 + 50 = 71.
        const std::pair<const char *, const char *> valores[] = {
            {"edtICMSCST", "3"},   {"EdtFrete", "10"}, {"edtSeguro", "2,5"}, {"edtOutraDespesa", "0"},
            {"edtDespExtra", "1"}, {"edtipi", "4,5"},  {"EdtCusto", "50"}};
        for (const auto &[nome, valor] : valores)
            Digitar(Campo(tela.get(), nome), QString::fromLatin1(valor));
        // the final cost follows the components as they are typed
        QCOMPARE(Campo(tela.get(), "edtCustoFinal")->text(), QStringLiteral("71"));
        // A decimal point is read like a comma: 71 less the old freight of 10 plus 12,5 gives
        // 73,5.
        Digitar(Campo(tela.get(), "EdtFrete"), QStringLiteral("12.50"));
        QCOMPARE(Campo(tela.get(), "edtCustoFinal")->text(), QStringLiteral("73,5"));
        Campo(tela.get(), "EdtFrete")->setText(QStringLiteral("1o")); // not a number: nothing to add up
        QCOMPARE(Campo(tela.get(), "edtCustoFinal")->text(), QStringLiteral("73,5"));
        Digitar(Campo(tela.get(), "EdtFrete"), QStringLiteral("10"));
        // Entering the final cost checks the components again. They are all numbers at this point,
        // so no message appears.
        Campo(tela.get(), "edtCustoFinal")->setFocus();
        QCOMPARE(Campo(tela.get(), "edtCustoFinal")->text(), QStringLiteral("71"));
        QVERIFY(g->Vistas.isEmpty());

        // An empty freight counts as 0; entering the final cost says which field is empty.
        Campo(tela.get(), "EdtFrete")->clear();
        // 71 less the freight of 10 is 61. clear() emits textChanged but not textEdited, so the
        // total also has to follow changes that are not typed.
        QCOMPARE(Campo(tela.get(), "edtCustoFinal")->text(), QStringLiteral("61"));
        // The final cost still has the focus from the step above, and the check runs on entering
        // it. The focus must go elsewhere first, or the second setFocus would do nothing.
        Campo(tela.get(), "EdtFrete")->setFocus();
        Campo(tela.get(), "edtCustoFinal")->setFocus();
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Frete: '' não é um valor numérico válido")});
        QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
        QCOMPARE(Campo(tela.get(), "edtCustoFinal")->text(), QStringLiteral("61"));

        // The "Custos" tab is walked in the order it is laid out.
        QStringList ordem;
        QWidget *w = Campo(tela.get(), "edtICMSCST");
        // Follows the focus chain from the first field and notes the visible line edits, which
        // leaves out those on the other tabs. The chain is a ring, so the limit of 200 steps ends
        // the loop if fewer than nine fields turn up.
        for (int passos = 0; ordem.size() < 9 && passos < 200; ++passos, w = w->nextInFocusChain())
            if (qobject_cast<QLineEdit *>(w) && w->isVisible()) ordem << w->objectName();
        QCOMPARE(ordem, (QStringList{"edtICMSCST", "EdtFrete", "edtSeguro", "edtOutraDespesa", "edtDespExtra",
                                     "edtipi", "EdtCusto", "EdtMargem", "edtCustoFinal"}));

        // The search (usable while editing) shows the first product that begins with the text.
        Campo<QTabWidget>(tela.get(), "PageControl1")->setCurrentIndex(0);
        // Typed in lower case on purpose: the products are stored in capitals and must be found
        // all the same.
        QTest::keyClicks(Campo(tela.get(), "EdtPesquisar"), QStringLiteral("ca"));
        QCOMPARE(Campo(tela.get(), "EdtNome")->text(),
                 QStringLiteral("CAFE TORRADO E MOIDO TRADICIONAL 500G"));
    }

    // Saving a change: an empty freight goes as 0; the list is reloaded on its first row.
    void changeIsSaved() {
        TGravadorMensagens g;
        auto tela = AbrirProduto();
        // Noted before the edit, because saving reloads the list and the current product may then
        // be another one.
        const int codigo = static_cast<int>(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger());
        // The 3 is written behind the screen, which has already loaded the product. If the empty
        // freight were left out of the save, the 3 would survive and the check for 0.0000 would
        // fail.
        DbFixture::Executar(Admin,
                            QStringLiteral("UPDATE Produto SET Frete = 3 WHERE Codigo = %1").arg(codigo));
        Clicar(tela.get(), "btnAlterar");
        // Accents, double quotes and an apostrophe have to reach the table intact, while the
        // letters are turned into capitals, accented ones included.
        Digitar(Campo(tela.get(), "EdtNome"), QStringLiteral("água \"com gás\" d'ouro"));
        Campo(tela.get(), "EdtFrete")->clear();
        Digitar(Campo(tela.get(), "EdtMargem"), QStringLiteral("120"));
        Clicar(tela.get(), "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // The last part is a comparison, which MySQL returns as 1 when true: the save has stamped
        // the product with today's date.
        QCOMPARE(Sql(QStringLiteral(
                         "SELECT CONCAT(Descricao, '|', Frete, '|', Margem, '|', DATE(DataAtualizacao) = "
                         "CURDATE()) FROM Produto WHERE Codigo = %1")
                         .arg(codigo))
                     .toString(),
                 QStringLiteral("ÁGUA \"COM GÁS\" D'OURO|0.0000|120.0000|1"));
        QVERIFY(tela->Modo.isEmpty());
        QVERIFY(!Campo<QPushButton>(tela.get(), "BtnSalvar")->isEnabled());
        QVERIFY(Campo<QPushButton>(tela.get(), "btnAlterar")->isEnabled());
    }

    // The two dates: empty shows nothing; a date typed after a click at the end of the field is saved;
    // a year beyond 2100 is refused with a message; emptied with Delete, the date is saved as none.
    void datesTypedAndSaved() {
        TGravadorMensagens g;
        auto tela = AbrirProduto();
        const int codigo = static_cast<int>(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger());
        // The first screen only served to tell which product is current. The dates are changed
        // directly in the table, and the screen is opened again below to load them.
        DbFixture::Executar(Admin, QStringLiteral("UPDATE Produto SET DataUltCompra = NULL, DataCadastro = "
                                                  "'2024-02-29' WHERE Codigo = %1")
                                       .arg(codigo));
        tela = AbrirProduto();
        auto *ultCompra = Campo<QDateEdit>(tela.get(), "edtDataUltCompra");
        auto *cadastro = Campo<QDateEdit>(tela.get(), "edtDataCadastro");
        QCOMPARE(ultCompra->text().trimmed(), QString());
        QCOMPARE(cadastro->text(), QStringLiteral("29/02/2024"));
        Clicar(tela.get(), "btnAlterar");
        Campo<QTabWidget>(tela.get(), "PageControl1")->setCurrentIndex(1);
        // The captures are made only when the variable names a folder, and the two calendar checks
        // in this block run only then.
        if (const QString pasta = qEnvironmentVariable("VAREKO_CAPTURAS"); !pasta.isEmpty()) {
            tela->grab().save(pasta + QStringLiteral("/produto-datas.png"));
            // Six pixels from the right edge falls on the arrow that opens the calendar, not on
            // the text.
            QTest::mouseClick(ultCompra, Qt::LeftButton, {},
                              QPoint(ultCompra->width() - 6, ultCompra->height() / 2));
            // The popup may need the event loop to appear, so the check is retried until it does
            // or the time runs out.
            QTRY_VERIFY(ultCompra->calendarWidget()->isVisible());
            QPixmap tudo(tela->size());
            tela->render(&tudo);
            QPainter pintor(&tudo);
            QWidget *popup = ultCompra->calendarWidget()->window();
            // The calendar is a window of its own and does not appear when the screen is rendered.
            // It is grabbed separately and drawn on top, its global position converted into the
            // screen's coordinates.
            pintor.drawPixmap(tela->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
            // Ends the painting explicitly, because the painter would otherwise still be active on
            // the pixmap while it is being saved.
            pintor.end();
            tudo.save(pasta + QStringLiteral("/produto-calendario.png"));
            // The popup has to be closed before going on, or it would receive the clicks and keys
            // meant for the fields.
            QTest::keyClick(ultCompra->calendarWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!ultCompra->calendarWidget()->isVisible());
        }
        // Clicks just inside the right end of the inner line edit. Its rectangle is used rather
        // than that of the whole field, whose right edge belongs to the arrow.
        const auto noFim = [](QDateEdit *campo) {
            const QRect texto = campo->findChild<QLineEdit *>()->geometry();
            QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(texto.right() - 1, texto.center().y()));
        };
        noFim(ultCompra);
        // Day, month and year are typed without separators: 15/03/3102, whose year lies beyond the
        // limit of 2100.
        QTest::keyClicks(ultCompra, QStringLiteral("15033102"));
        QTest::keyClick(ultCompra, Qt::Key_Tab);
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Data inválida: o ano deve estar entre 1900 e 2100.")});
        QVERIFY(ultCompra->hasFocus());
        QCOMPARE(ultCompra->text().trimmed(), QString());
        // The refusal emptied the field and kept the focus there, so the corrected date is typed
        // straight away, without another click.
        QTest::keyClicks(ultCompra, QStringLiteral("15032025"));
        noFim(cadastro);
        QTest::keyClick(cadastro, Qt::Key_Delete);
        QCOMPARE(cadastro->text().trimmed(), QString());
        Clicar(tela.get(), "BtnSalvar");
        // The message about the year is still in the list, so only the last one belongs to the
        // save.
        QCOMPARE(g->Textos().last(), QStringLiteral("Dados gravados com sucesso."));
        // No date may be stored as NULL or as a day up to 1899-12-30; the condition accepts both
        // and yields 1.
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(DATE(DataUltCompra), '|', DataCadastro IS NULL OR "
                                    "DataCadastro <= '1899-12-30') FROM Produto WHERE Codigo = %1")
                         .arg(codigo))
                     .toString(),
                 QStringLiteral("2025-03-15|1"));
        tela = AbrirProduto();
        // Makes sure the reopened screen stands on the same product before its dates are compared.
        QCOMPARE(static_cast<int>(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger()), codigo);
        QCOMPARE(Campo<QDateEdit>(tela.get(), "edtDataUltCompra")->text(), QStringLiteral("15/03/2025"));
        QCOMPARE(Campo<QDateEdit>(tela.get(), "edtDataCadastro")->text().trimmed(), QString());
    }

    // Changing the cost price alone saves the final cost shown and so the sale price derived from it.
    void costPriceDrivesSalePrice() {
        TGravadorMensagens g;
        auto tela = AbrirProduto();
        const int codigo = static_cast<int>(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger());
        Clicar(tela.get(), "btnAlterar");
        Campo<QTabWidget>(tela.get(), "PageControl1")->setCurrentIndex(3);
        // A margin of 100 percent makes the sale price twice the final cost, which keeps the check
        // at the end simple.
        Digitar(Campo(tela.get(), "EdtMargem"), QStringLiteral("100"));
        Digitar(Campo(tela.get(), "EdtCusto"), QStringLiteral("4.25"));
        // Read before saving, since the save reloads the fields.
        const QString mostrado = Campo(tela.get(), "edtCustoFinal")->text();
        Clicar(tela.get(), "BtnSalvar");
        QCOMPARE(g->Textos().first(), QStringLiteral("Dados gravados com sucesso."));
        // The remaining components are summed from the stored row instead of being assumed, so the
        // test does not depend on what the product had before.
        const auto linha = Sql(QStringLiteral("SELECT CONCAT(Custo, '|', CustoFinal, '|', PrecoVenda, '|', "
                                              "Frete + Seguro + OutraDesp + DespExtra + ICMSCST + ipi) "
                                              "FROM Produto WHERE Codigo = %1")
                                   .arg(codigo))
                               .toString()
                               .split(u'|');
        QCOMPARE(linha[0], QStringLiteral("4.2500"));
        double outros = 0;
        QVERIFY(Formatacao::StrToFloat(linha[3], outros));
        // QCOMPARE compares doubles with a small tolerance, so tiny differences from the binary
        // addition do not matter.
        QCOMPARE(linha[1].toDouble(), 4.25 + outros);
        QCOMPARE(Formatacao::FloatToStr(linha[1].toDouble()), mostrado);
        // Doubling for the margin and rounding to cents are merged: times 2 and times 100 is times
        // 200, then divided by 100. With no other components, 4.25 gives 850 and so 8.50.
        QCOMPARE(linha[2].toDouble(), std::round((4.25 + outros) * 200) / 100);
    }

    // Numbers typed in the Brazilian form or with a plain decimal point are saved as shown; anything
    // else is refused naming the field, and nothing is written.
    void numberFields() {
        // One row of the table below. A null mensagem means the text must be accepted, and gravado
        // is then the stored value expected; in the refused rows gravado is null and is not read.
        struct Caso {
            const char *campo, *texto, *coluna, *gravado, *mensagem;
        };
        // A single point or comma is the decimal mark, so 12.50 and 12,50 both store 12.5000. In
        // 1.234,56 the point separates thousands and the result is 1234.5600. An empty field
        // counts as 0, and the zeros after the point come from the column's type.
        const Caso casos[] = {
            {"EdtCusto", "12.50", "Custo", "12.5000", nullptr},
            {"EdtCusto", "12,50", "Custo", "12.5000", nullptr},
            {"EdtCusto", "1.234,56", "Custo", "1234.5600", nullptr},
            {"edtAliquotaIcms", "17.5", "AliquotaIcms", "17.5000", nullptr},
            {"edtAliquotaIcms", "", "AliquotaIcms", "0.0000", nullptr},
            {"edtMaximo", "", "Maximo", "0", nullptr},
            {"EdtCusto", "abc", "Custo", nullptr, "Preço de Custo: 'abc' não é um valor numérico válido"},
            {"edtAliquotaIcms", "12.5.0", "AliquotaIcms", nullptr,
             "Aliquota Icms %: '12.5.0' não é um valor numérico válido"},
            {"edtMaximo", "1x0", "Maximo", nullptr, "Estoque Máximo: '1x0' não é um valor inteiro válido"},
            {"edtMinimo", "-5", "Minimo", nullptr, "Estoque Mínimo: o valor não pode ser negativo"},
            {"EdtPrateleira", "-1", "Prateleira", nullptr, "Prateleira: o valor não pode ser negativo"},
            {"edtcfop", "-5102", "cfop", nullptr, "Cfop: o valor não pode ser negativo"},
            {"edtcfop", "5102", "cfop", "5102", nullptr},
        };
        auto tela = AbrirProduto();
        const int codigo = static_cast<int>(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger());
        for (const Caso &c : casos) {
            const QString rotulo = QStringLiteral("%1 = '%2'").arg(c.campo, c.texto);
            const QString coluna = QString::fromLatin1(c.coluna);
            // Queries the table again at each call. CONCAT turns the number into text, so the
            // decimals are compared exactly as the column holds them.
            const auto armazenado = [&] {
                return Sql(QStringLiteral("SELECT CONCAT(%1) FROM Produto WHERE Codigo = %2")
                               .arg(coluna)
                               .arg(codigo))
                    .toString();
            };
            // No case expects a 7. Finding it after a refusal shows that nothing was written, and
            // finding the expected value after an accepted text shows that the save took place.
            DbFixture::Executar(
                Admin, QStringLiteral("UPDATE Produto SET %1 = 7 WHERE Codigo = %2").arg(coluna).arg(codigo));
            // A recorder for each case, so that the messages of earlier rows do not appear in the
            // comparison.
            TGravadorMensagens g;
            Clicar(tela.get(), "btnAlterar");
            Digitar(Campo(tela.get(), c.campo), QString::fromUtf8(c.texto));
            Clicar(tela.get(), "BtnSalvar");
            if (c.mensagem) {
                QVERIFY2(g->Textos() == QStringList{QString::fromUtf8(c.mensagem)},
                         qPrintable(rotulo + QStringLiteral(": ") + g->Textos().join(u'/')));
                QCOMPARE(tela->Modo, QStringLiteral("Alterar"));
                // Only the start is compared, because the column may give 7 or 7.0000 depending on
                // its type.
                QVERIFY2(armazenado().startsWith(u'7'), qPrintable(rotulo));
                // The refused text would block the next save as well. It is replaced by 0, which
                // the field accepts, so that the next case can begin with "Alterar".
                Campo(tela.get(), c.campo)->setText(QStringLiteral("0"));
                Clicar(tela.get(), "BtnSalvar"); // back to browsing
            } else {
                // Only the first message is compared; a later one, such as the reminder to add
                // packagings, does not make the case fail.
                QVERIFY2(g->Textos().first() == QStringLiteral("Dados gravados com sucesso."),
                         qPrintable(rotulo + QStringLiteral(": ") + g->Textos().join(u'/')));
                QVERIFY2(armazenado() == QString::fromLatin1(c.gravado),
                         qPrintable(rotulo + u' ' + armazenado()));
            }
        }
    }

    // Two kinds of refusal are told apart. A code that is empty or not a number is caught by the
    // screen, which stays in "Alterar" so the operator can correct it; a code the database rejects
    // ends the edit.
    void supplierChecksAndFailures() {
        TGravadorMensagens g;
        auto tela = AbrirProduto();
        Clicar(tela.get(), "btnAlterar");
        Campo(tela.get(), "edtCodFornec")->clear();
        Clicar(tela.get(), "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Fornecedor esta vazio! Escolha o fornecedor.")});
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QCOMPARE(tela->Modo, QStringLiteral("Alterar"));

        g->Vistas.clear();
        Campo(tela.get(), "edtCodFornec")->setText(QStringLiteral("1a"));
        Clicar(tela.get(), "BtnSalvar");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Fornecedor: '1a' não é um valor inteiro válido")});
        QCOMPARE(tela->Modo, QStringLiteral("Alterar"));

        // A supplier the database does not know: "Erro." and the screen browses again.
        g->Vistas.clear();
        // 999 is a well-formed number, so it passes the screen's own checks and is refused only
        // when the save reaches the database.
        Campo(tela.get(), "edtCodFornec")->setText(QStringLiteral("999"));
        Clicar(tela.get(), "BtnSalvar");
        QCOMPARE(g->Textos().first(), QStringLiteral("Erro."));
        QVERIFY(tela->Modo.isEmpty());

        // "Pesquisar" opens the supplier lookup, which writes the chosen code back.
        Clicar(tela.get(), "btnAlterar");
        // Prepared before the click on "Pesquisar", because the lookup runs inside that click.
        // Confirming it with the supplier found by LIMPA must bring back code 3.
        AoAbrirModal([](QDialog &lookup) {
            QCOMPARE(lookup.objectName(), QStringLiteral("TFrmConsultaFornecedores"));
            QTest::keyClicks(Campo(&lookup, "EdtNome"), QStringLiteral("LIMPA"));
            QTest::mouseClick(Campo<QPushButton>(&lookup, "BtnConfirmar"), Qt::LeftButton);
        });
        Campo<QTabWidget>(tela.get(), "PageControl1")->setCurrentIndex(1);
        Clicar(tela.get(), "BitBtn2");
        QCOMPARE(Campo(tela.get(), "edtCodFornec")->text(), QStringLiteral("3"));
    }

    // A new product: saved with the status shown, the packaging screen opened, and the packagings of the
    // product that was current before "Novo" reloaded (here none, so the reminder).
    void newProductThenPackagings() {
        TGravadorMensagens g;
        // Inserted before the screen opens, so that it becomes the current product. Both its
        // traits are needed below: the inactive status must not carry over to the new product, and
        // the lack of packagings leads to the reminder.
        const int anterior =
            ProdutoSemEmbalagem(QStringLiteral("PRODUTO INATIVO SEM EMBALAGEM"), QStringLiteral("I"));
        auto tela = AbrirProduto();
        QCOMPARE(Campo<QComboBox>(tela.get(), "cmbSituacao")->currentText(), QStringLiteral("INATIVO"));
        Clicar(tela.get(), "btnNovo");
        // a new product starts active, whatever was shown before
        QVERIFY(Campo<QComboBox>(tela.get(), "cmbSituacao")->isEnabled());
        QCOMPARE(Campo<QComboBox>(tela.get(), "cmbSituacao")->currentText(), QStringLiteral("ATIVO"));
        QCOMPARE(Campo(tela.get(), "EdtNome")->text(), QString());
        QCOMPARE(Campo(tela.get(), "EdtFrete")->text(), QStringLiteral("0"));
        QCOMPARE(Campo(tela.get(), "edtCodFornec")->text(), QString());
        QTest::keyClicks(Campo(tela.get(), "EdtNome"), QStringLiteral("biscoito recheado"));
        Campo(tela.get(), "edtCodFornec")->setText(QStringLiteral("1"));
        Digitar(Campo(tela.get(), "EdtCusto"), QStringLiteral("2,5"));

        QString primeiroNaEmbalagem;
        // Runs while the packaging screen is open, in the middle of the save. The product noted
        // here shows that the list has already been reloaded and stands on the new product by
        // then.
        AoAbrirModal([&](QDialog &emb) {
            QCOMPARE(emb.objectName(), QStringLiteral("TFrmCadEmbalagem"));
            primeiroNaEmbalagem = DM->CdsProduto.FieldByName(QStringLiteral("Descricao")).AsString();
        });
        Clicar(tela.get(), "BtnSalvar");
        QCOMPARE(primeiroNaEmbalagem, QStringLiteral("BISCOITO RECHEADO"));
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Dados gravados com sucesso."),
                                           QStringLiteral("Cadastre a Embalagem !")}));
        // The status was never chosen in this test, so the stored A is the default the screen
        // showed after "Novo".
        QCOMPARE(
            Sql(QStringLiteral(
                    "SELECT CONCAT(Situacao, '|', Custo) FROM Produto WHERE Descricao = 'BISCOITO RECHEADO'"))
                .toString(),
            QStringLiteral("A|2.5000"));
        // The packagings reloaded are those of the product that was current before "Novo".
        QVERIFY(DM->CdsEmbalagem.IsEmpty());
        QVERIFY(anterior > 0);
        QCOMPARE(Campo(tela.get(), "EdtNome")->text(), QStringLiteral("BISCOITO RECHEADO"));
        QCOMPARE(Campo<QTabWidget>(tela.get(), "PageControl1")->currentIndex(), 0);
    }

    // The picture chooser: a chosen file sets the path saved; a cancelled dialog keeps the previous one.
    void pictureChooser() {
        TGravadorMensagens g;
        // Placed in the temporary folder, so the image disappears with it and needs no deletion of
        // its own.
        const QString figura = Pasta.filePath(QStringLiteral("produto.png"));
        QImage(20, 20, QImage::Format_RGB32).save(figura);
        auto tela = AbrirProduto();
        const int codigo = static_cast<int>(DM->CdsProduto.FieldByName(QStringLiteral("Codigo")).AsInteger());
        Clicar(tela.get(), "btnAlterar");
        // Replaces the file dialog, which the test could not operate. The lambda refers to the
        // local figura and must not stay installed after this test; the replacement below captures
        // nothing and can.
        TFrmProduto::EscolherArquivo = [&](QWidget *) { return figura; };
        Clicar(tela.get(), "btnImagem");
        QCOMPARE(tela->CaminhoImagem, figura);
        // An empty path is how a cancelled dialog is reported.
        TFrmProduto::EscolherArquivo = [](QWidget *) { return QString(); };
        Clicar(tela.get(), "btnImagem");
        QCOMPARE(tela->CaminhoImagem, figura);
        Clicar(tela.get(), "BtnSalvar");
        QCOMPARE(
            Sql(QStringLiteral("SELECT caminhoImagem FROM Produto WHERE Codigo = %1").arg(codigo)).toString(),
            figura);
    }

    // One continuous walk on a single screen, each step building on the rows left by the one
    // before: two packagings at first, three after the insertion, two again after the deletion.
    void packagingScreen() {
        TGravadorMensagens g;
        TFrmCadEmbalagem tela;
        Mostrar(&tela);
        // The packagings of the first product; the fields stay at their defaults.
        QCOMPARE(DM->CdsEmbalagem.RecordCount(), 0);
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QString());
        QCOMPARE(Campo<QComboBox>(&tela, "CmbUnidade")->currentText(), QStringLiteral("UN"));
        QCOMPARE(Campo(&tela, "CmbFator")->text(), QStringLiteral("1"));
        QVERIFY(!Campo<QPushButton>(&tela, "btnDeletarEmb")->isEnabled());

        // The search moves to the bean product, whose two packagings are the unit and the box of
        // 12.
        QTest::keyClicks(Campo(&tela, "EdtPesquisar"), QStringLiteral("fei"));
        QCOMPARE(DM->CdsProduto.FieldByName(QStringLiteral("Descricao")).AsString(),
                 QStringLiteral("FEIJAO CARIOCA TIPO 1 1KG"));
        QCOMPARE(DM->CdsEmbalagem.RecordCount(), 2);
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QStringLiteral("7891000100028"));
        auto *grade = Campo<QTableView>(&tela, "JvDBGrid1");
        // A table view paints its cells on the viewport, and visualRect is given in the viewport's
        // coordinates, so the click has to go there and not to the view itself.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                          grade->visualRect(grade->model()->index(1, 0)).center());
        QCOMPARE(Campo<QComboBox>(&tela, "CmbUnidade")->currentText(), QStringLiteral("CX"));
        QCOMPARE(Campo(&tela, "CmbFator")->text(), QStringLiteral("12"));
        // Titles in Portuguese, the discount and the price as numbers with two decimals.
        QStringList titulos, linha;
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
            linha << grade->model()->index(1, c).data().toString();
        }
        QCOMPARE(titulos, QStringList({"Código", "Código de Barras", "Unidade", "Fator", "Desconto %",
                                       "Preço c/ Desconto"}));
        QCOMPARE(linha.mid(2, 2), QStringList({"CX", "12"}));
        // Only the decimal comma is looked for, because the amounts depend on the product's price
        // and discount.
        QVERIFY2(linha.at(4).contains(u',') && linha.at(5).contains(u','), qPrintable(linha.join(u'|')));
        Fotos::Salvar(&tela, QStringLiteral("TFrmCadEmbalagem"));

        // Novo keeps unit and factor and empties the barcode.
        Clicar(&tela, "BtnNovoEmb");
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QString());
        QCOMPARE(Campo(&tela, "CmbFator")->text(), QStringLiteral("12"));
        QVERIFY(Campo(&tela, "EdtCodBarras")->hasFocus());
        // The x is dropped as it is typed, which leaves 789900011. The text is sent as keys
        // because setText is not filtered by a validator.
        QTest::keyClicks(Campo(&tela, "EdtCodBarras"), QStringLiteral("78990001x1"));
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QStringLiteral("789900011"));
        Campo(&tela, "EdtDescontoEmb")->clear();
        Clicar(&tela, "BtnSalvarEmb");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Desconto %: '' não é um valor numérico válido")});
        // A refusal by the screen leaves the insertion open, so the next step only corrects the
        // discount and saves again.
        QCOMPARE(tela.ModoEmb, QStringLiteral("Inserir"));
        QCOMPARE(DM->CdsEmbalagem.RecordCount(), 2);

        g->Vistas.clear();
        Digitar(Campo(&tela, "EdtDescontoEmb"), QStringLiteral("5,5"));
        Clicar(&tela, "BtnSalvarEmb");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        // CX and 12 were never typed: they come from the box that was selected when "Novo" was
        // clicked.
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT(Embalagem, '|', Fator, '|', Desconto) FROM ProdutoEmbalagem "
                               "WHERE CodigoBarras = '789900011'"))
                .toString(),
            QStringLiteral("CX|12|5.5000"));
        QCOMPARE(DM->CdsEmbalagem.RecordCount(), 3);
        QVERIFY(tela.ModoEmb.isEmpty());
        QVERIFY(!Campo(&tela, "EdtCodBarras")->isEnabled());

        // The same barcode again: the database's refusal, and back to browsing.
        g->Vistas.clear();
        Clicar(&tela, "BtnNovoEmb");
        QTest::keyClicks(Campo(&tela, "EdtCodBarras"), QStringLiteral("789900011"));
        Clicar(&tela, "BtnSalvarEmb");
        // Here the refusal comes from the database and ends the insertion, unlike the empty
        // discount above.
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Erro da Stored Procedure: Código de barras já cadastrado.")});
        QVERIFY(tela.ModoEmb.isEmpty());

        // Change the current packaging (the last one) into a pack of 6.
        g->Vistas.clear();
        // Moving the dataset chooses the row the buttons act on. The steps below call Last()
        // again, as a save or a question answered in between may leave another row current.
        DM->CdsEmbalagem.Last();
        Clicar(&tela, "BtnAlterarEmb");
        Digitar(Campo(&tela, "CmbFator"), QStringLiteral("6"));
        Clicar(&tela, "BtnSalvarEmb");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Dados gravados com sucesso.")});
        QCOMPARE(Sql(QStringLiteral("SELECT Fator FROM ProdutoEmbalagem WHERE CodigoBarras = '789900011'"))
                     .toInt(),
                 6);

        // A change to a barcode another packaging carries: the database's reason, and the fields show
        // what is stored.
        g->Vistas.clear();
        DM->CdsEmbalagem.Last();
        Clicar(&tela, "BtnAlterarEmb");
        // This barcode belongs to the product's unit packaging. After the refusal the fields must
        // go back to the stored barcode and to the factor 6 saved in the previous step, not keep
        // what was typed.
        Digitar(Campo(&tela, "EdtCodBarras"), QStringLiteral("7891000100028"));
        Clicar(&tela, "BtnSalvarEmb");
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Erro da Stored Procedure: Código de barras já cadastrado.")});
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QStringLiteral("789900011"));
        QCOMPARE(Campo(&tela, "CmbFator")->text(), QStringLiteral("6"));
        QVERIFY(tela.ModoEmb.isEmpty());

        // Deleting asks first; No keeps it, Yes deletes it.
        g->Vistas.clear();
        DM->CdsEmbalagem.Last();
        // No answer is queued, so the recorder says No and the third packaging stays.
        Clicar(&tela, "btnDeletarEmb");
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Deseja Deletar ?")});
        QCOMPARE(DM->CdsEmbalagem.RecordCount(), 3);
        g->Vistas.clear();
        // With Yes queued the same click goes through, and the product is back to the two
        // packagings it started with.
        g->Respostas.push_back(true);
        DM->CdsEmbalagem.Last();
        Clicar(&tela, "btnDeletarEmb");
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Deseja Deletar ?"),
                                           QStringLiteral("Embalagem Apagada com Sucesso !")}));
        QCOMPARE(DM->CdsEmbalagem.RecordCount(), 2);
    }
};

QTEST_MAIN(TstTelaProduto)
#include "tst_tela_produto.moc"
