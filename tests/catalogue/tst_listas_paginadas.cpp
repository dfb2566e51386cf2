// The product screen and the till's product look-up on a list longer than what they load at first
// (pages of a few rows): the order, the search, scrolling to the end and choosing the last row are
// what the operator has on a short list.
#include "DbFixture.h"
#include "TelaCatalogoTeste.h"
#include "TelaTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "UConsultaProduto.h"
#include "UProduto.h"
#include "UProdutoController.h"
#include "UTelas.h"
#include "UTelasCatalogo.h"
#include "UTelasFornecedores.h"

#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace DbFixture;
using namespace TelaTeste;

class TstListasPaginadas : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_listas_paginadas");
    TConexao Admin;
    std::unique_ptr<TDmTeste> Dm;
    QTemporaryDir Pasta;

    QVariant Sql(const QString &sql) { return Escalar(Admin, sql); }

    // A column of the whole list, in the order of the screen's list (as the server gives it).
    QStringList Lista(const QString &sql) {
        const QString tudo =
            Sql(QStringLiteral("SELECT GROUP_CONCAT(x ORDER BY o SEPARATOR '|') FROM (%1) t").arg(sql))
                .toString();
        return tudo.split(u'|');
    }
    QStringList Codigos() {
        return Lista(QStringLiteral("SELECT Codigo AS x, -Codigo AS o FROM Produto WHERE CodEmpresa = 1"));
    }
    // The look-up's barcodes in its order (description, factor, barcode).
    QStringList Barras() {
        return Lista(QStringLiteral("SELECT CodigoBarras AS x, ROW_NUMBER() OVER (ORDER BY Descricao, Fator, "
                                    "CodigoBarras) AS o FROM EmbalagemPdv WHERE CodEmpresa = 1"));
    }
    // Up, key by key, from the current row to the list's first: the rows passed (`campo`), first row
    // first. The highlighted row is the current record all the way; one more Up stays on the first.
    static QStringList Subir(QTableView *grade, const TMemTable &t, const char *campo, int vezes) {
        const QString nome = QString::fromLatin1(campo);
        QStringList vistos{t.FieldByName(nome).AsString()};
        for (int i = 0; i < vezes; ++i) {
            QTest::keyClick(grade, Qt::Key_Up);
            vistos.prepend(t.FieldByName(nome).AsString());
            if (grade->currentIndex().row() != t.RecNo())
                return {QStringLiteral("destaque fora do registro")};
        }
        QTest::keyClick(grade, Qt::Key_Up);
        if (t.RecNo() != 0 || t.FieldByName(nome).AsString() != vistos.first()) return {};
        return vistos;
    }
    static QStringList Carregados(const TMemTable &t, const char *campo) {
        QStringList r;
        for (int i = 0; i < t.RecordCount(); ++i)
            r << t.Campo(i, QString::fromLatin1(campo)).AsString();
        return r;
    }

private slots:
    void initTestCase() {
        const QString erro = PrepararCatalogo(Banco, Admin, Dm, Pasta);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // 40 products more than the demo's, each sold by the unit: "LISTA 01" ... "LISTA 40"
        Executar(Admin,
                 QStringLiteral(
                     "INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Custo, "
                     "Margem, CodFornec) SELECT 1, CONCAT('LISTA ', LPAD(seq, 2, '0')), "
                     "CONCAT('29', LPAD(seq, 11, '0')), 'UN', 'A', seq, 10, 1 FROM seq_1_to_40"));
        TProdutoModel::LinhasPorPagina = 4;
    }

    void productScreen() {
        TGravadorMensagens g;
        const QStringList todos = Codigos();
        QVERIFY(todos.size() > 45);
        TFrmProduto tela;
        const TMemTable &t = DM->CdsProduto;
        QVERIFY(tela.tela);
        QCOMPARE(t.RecordCount(), 4);
        Mostrar(&tela);
        QTest::qWait(50); // the grid asks for pages until it is full
        Fotos::Salvar(&tela, QStringLiteral("TFrmProduto-lista-longa"));
        // the grid asked for what fills it; the rows loaded are the list's first ones, in its order
        QVERIFY(t.RecordCount() < todos.size());
        QCOMPARE(Carregados(t, "Codigo"), todos.mid(0, t.RecordCount()));
        QCOMPARE(Campo(&tela, "EdtNome")->text(), t.Campo(0, QStringLiteral("Descricao")).AsString());

        // Down, key by key, walks the whole list in its order: the pages come as the grid reaches them
        auto *grade = Campo<QTableView>(&tela, "GridProduto");
        grade->setFocus();
        QStringList vistos{t.FieldByName(QStringLiteral("Codigo")).AsString()};
        for (int i = 1; i < todos.size(); ++i) {
            QTest::keyClick(grade, Qt::Key_Down);
            vistos << t.FieldByName(QStringLiteral("Codigo")).AsString();
        }
        QCOMPARE(vistos, todos);
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"));

        // Home goes back to the first product; End reaches the last one without reading the middle
        QTest::keyClick(grade, Qt::Key_Home);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.first());
        TProdutoController lista;
        QVERIFY(lista.Consulta());
        QTest::keyClick(grade, Qt::Key_End);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.last());
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"));
        QCOMPARE(grade->currentIndex().row(), t.RecNo());
        Fotos::Salvar(&tela, QStringLiteral("TFrmProduto-lista-longa-fim"));

        // the search reaches a product far down the list, by the beginning of its description,
        // ignoring case; the order after it is the list's
        QVERIFY(lista.Consulta());
        QTest::mouseClick(Campo<QPushButton>(&tela, "btnAlterar"), Qt::LeftButton);
        Digitar(Campo(&tela, "EdtPesquisar"), QStringLiteral("caf"));
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("CAFE TORRADO E MOIDO TRADICIONAL 500G"));
        const int cafe = todos.indexOf(t.FieldByName(QStringLiteral("Codigo")).AsString());
        QVERIFY(cafe > 4);
        QCOMPARE(Carregados(t, "Codigo").mid(t.RecNo()), todos.mid(cafe, t.RecordCount() - t.RecNo()));
        // a longer text and a shorter one again, then one that nothing begins with
        Digitar(Campo(&tela, "EdtPesquisar"), QStringLiteral("lista 0"));
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("LISTA 09"));
        Digitar(Campo(&tela, "EdtPesquisar"), QStringLiteral("ar"));
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"));
        // (clearing the text goes back to the first product, as on a short list)
        Digitar(Campo(&tela, "EdtPesquisar"), QStringLiteral("xyz"));
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.first());
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("LISTA 40"));

        // the last product chosen and saved: the grid comes back to it after the reload
        QTest::keyClick(grade, Qt::Key_End);
        Campo(&tela, "edtMaximo")->setText(QStringLiteral("321"));
        QTest::mouseClick(Campo<QPushButton>(&tela, "BtnSalvar"), Qt::LeftButton);
        QVERIFY(g->Textos().contains(QStringLiteral("Dados gravados com sucesso.")));
        QCOMPARE(
            Sql(QStringLiteral("SELECT Maximo FROM Produto WHERE Codigo = %1").arg(todos.last())).toInt(),
            321);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.last());
        QCOMPARE(t.Campo(grade->currentIndex().row(), QStringLiteral("Codigo")).AsString(), todos.last());
        QCOMPARE(Campo(&tela, "edtMaximo")->text(), QStringLiteral("321"));
    }

    // After End or a search far down the list, the rows above the window come as the operator goes
    // up: every row once, in the list's order, up to the first, with the highlight on the record.
    void productScreenScrollsUpPastAJump() {
        TGravadorMensagens g;
        const QStringList todos = Codigos();
        TFrmProduto tela;
        const TMemTable &t = DM->CdsProduto;
        Mostrar(&tela);
        auto *grade = Campo<QTableView>(&tela, "GridProduto");
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_End);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.last());
        QVERIFY(t.RecordCount() < todos.size());
        QCOMPARE(Subir(grade, t, "Codigo", todos.size() - 1), todos);
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("LISTA 40"));

        // (the whole list is loaded by now: the list read again, as the screen reads it after a save)
        TProdutoController lista;
        QVERIFY(lista.Consulta());
        QTest::mouseClick(Campo<QPushButton>(&tela, "btnAlterar"), Qt::LeftButton);
        Digitar(Campo(&tela, "EdtPesquisar"), QStringLiteral("caf"));
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("CAFE TORRADO E MOIDO TRADICIONAL 500G"));
        const int cafe = todos.indexOf(t.FieldByName(QStringLiteral("Codigo")).AsString());
        QVERIFY(cafe > 8);
        QVERIFY(t.HaAnteriores()); // the window starts past the list's start
        grade->setFocus();
        // Page Up from the match shows the rows above it, as on a list read whole
        QTest::keyClick(grade, Qt::Key_PageUp);
        const int acima = todos.indexOf(t.FieldByName(QStringLiteral("Codigo")).AsString());
        QVERIFY(acima >= 0 && acima < cafe);
        QCOMPARE(grade->currentIndex().row(), t.RecNo());
        QTest::keyClick(grade, Qt::Key_PageDown);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.at(cafe));
        QCOMPARE(Subir(grade, t, "Codigo", cafe), todos.mid(0, cafe + 1));
        QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("LISTA 40"));

        // the scroll bar taken to its top while rows precede the window brings them, and the grid
        // shows the window's first row at its top, the rows before it above
        // (a search near the list's end: the grid first fills its room with the rows above the match)
        QVERIFY(lista.Consulta());
        Digitar(Campo(&tela, "EdtPesquisar"), QStringLiteral("caf"));
        QTest::qWait(20);
        QVERIFY(t.HaAnteriores());
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.at(cafe));
        QVERIFY(grade->rowAt(0) < t.RecNo());
        QVERIFY(grade->rowAt(grade->viewport()->height() - 2) >= t.RecordCount() - 1);
        const int linhas = t.RecordCount();
        const QString topo = t.Campo(0, QStringLiteral("Codigo")).AsString();
        grade->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QVERIFY(t.RecordCount() > linhas);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.at(cafe));
        QCOMPARE(t.Campo(grade->rowAt(0), QStringLiteral("Codigo")).AsString(), topo);
        QCOMPARE(grade->currentIndex().row(), t.RecNo());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(grade, Qt::Key_Up);
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsString(), todos.at(cafe - 3));
        Fotos::Salvar(&tela, QStringLiteral("TFrmProduto-lista-longa-subindo"));
        QVERIFY(g->Textos().isEmpty());
    }

    void tillLookup() {
        const QStringList todas = Barras();
        QVERIFY(todas.size() > 45);
        QWidget dono;
        int vistas = 0;
        const QVariantMap escolha =
            Telas::Escolher(QStringLiteral("TFrmConsultaProduto"), &dono, [&](QDialog &tela) {
                QTimer::singleShot(0, &tela, [&, this] {
                    const auto fechar = qScopeGuard([&tela] { tela.close(); });
                    QVERIFY(QTest::qWaitForWindowActive(&tela));
                    const TMemTable &t = DM->CdsConsultaEmbPdv;
                    QTest::qWait(50);
                    QVERIFY(t.RecordCount() < todas.size());
                    QCOMPARE(Carregados(t, "CodigoBarras"), todas.mid(0, t.RecordCount()));
                    Fotos::Salvar(&tela, QStringLiteral("TFrmConsultaProduto-lista-longa"));
                    // a search beyond the rows loaded, then one that extends it
                    QTest::keyClicks(Campo(&tela, "EdtNome"), QStringLiteral("lista 3"));
                    QCOMPARE(t.FieldByName(QStringLiteral("Descricao")).AsString(),
                             QStringLiteral("LISTA 30"));
                    QTest::keyClicks(Campo(&tela, "EdtNome"), QStringLiteral("7"));
                    QCOMPARE(t.FieldByName(QStringLiteral("Descricao")).AsString(),
                             QStringLiteral("LISTA 37"));
                    // from the search far down the list, Up reaches the list's first row
                    auto *grade = Campo<QTableView>(&tela, "GridClientes");
                    grade->setFocus();
                    const int lista37 =
                        todas.indexOf(t.FieldByName(QStringLiteral("CodigoBarras")).AsString());
                    QVERIFY(lista37 > 8 && t.HaAnteriores());
                    QCOMPARE(Subir(grade, t, "CodigoBarras", lista37), todas.mid(0, lista37 + 1));
                    Fotos::Salvar(&tela, QStringLiteral("TFrmConsultaProduto-lista-longa-subindo"));
                    // End on the grid reaches the list's last row; Page Up and Down stay in its order
                    QTest::keyClick(grade, Qt::Key_End);
                    QCOMPARE(t.FieldByName(QStringLiteral("CodigoBarras")).AsString(), todas.last());
                    QCOMPARE(grade->currentIndex().row(), t.RecNo());
                    const int fim = t.RecNo();
                    QTest::keyClick(grade, Qt::Key_Up);
                    QCOMPARE(t.FieldByName(QStringLiteral("CodigoBarras")).AsString(),
                             todas.at(todas.size() - 2));
                    QTest::keyClick(grade, Qt::Key_Down);
                    QCOMPARE(t.RecNo(), fim);
                    // and from the end too
                    QCOMPARE(Subir(grade, t, "CodigoBarras", todas.size() - 1), todas);
                    QTest::keyClick(grade, Qt::Key_End);
                    vistas = 1;
                    QTest::keyClick(grade, Qt::Key_Return); // the last row chosen
                });
            });
        QCOMPARE(vistas, 1);
        QCOMPARE(escolha.value(QStringLiteral("CodigoBarras")).toString(), todas.last());
        QCOMPARE(
            escolha.value(QStringLiteral("Produto")).toInt(),
            Sql(QStringLiteral("SELECT Codigo FROM EmbalagemPdv WHERE CodigoBarras = '%1'").arg(todas.last()))
                .toInt());
    }
};

QTEST_MAIN(TstListasPaginadas)
#include "tst_listas_paginadas.moc"
