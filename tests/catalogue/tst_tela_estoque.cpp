// The stock count and the product lookup, driven as an operator would, against the real server.
#include "DbFixture.h"
#include "TelaTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "UConsultaProduto.h"
#include "UContagemEstoque.h"
#include "UTelas.h"
#include "UTelasCatalogo.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>

using namespace DbFixture;
using namespace TelaTeste;

class TstTelaEstoque : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_tela_estoque");
    TConexao Admin;
    std::unique_ptr<TDmTeste> Dm;
    QTemporaryDir Pasta;

    QVariant Sql(const QString &sql) { return Escalar(Admin, sql); }
    // The last count reading stored, as "units|difference".
    QString UltimaLeitura() {
        return Sql(QStringLiteral("SELECT CONCAT(Quantidade, '|', Diferenca) FROM ContagemEstoque ORDER BY "
                                  "Codigo DESC LIMIT 1"))
            .toString();
    }
    QString Csv() const { return Pasta.filePath(QStringLiteral("casa/Documents/Contagem.csv")); }
    int Leituras() { return Sql(QStringLiteral("SELECT COUNT(*) FROM ContagemEstoque")).toInt(); }
    void Ler(TFrmContagemEstoque &tela, const QString &barras) {
        auto *e = Campo(&tela, "EdtCodBarras");
        e->setFocus();
        Teclar(e, barras);
        QTest::keyClick(e, Qt::Key_Return); // Enter acts as Tab: the field is left
    }

private slots:
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        TConexao programa;
        const QString erro = DbFixture::Abrir(Banco, programa, Admin);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Dm = CriarDM(Banco);
        RegistrarTelasCatalogo();
        QDir::setCurrent(Pasta.path());
        // The export goes to the user's documents folder, never to the working folder.
        qputenv("HOME", Pasta.filePath(QStringLiteral("casa")).toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        // Book stock 10 of the oil (unit 7891000100059, box of 12 7891000200056).
        DbFixture::Executar(
            Admin, QStringLiteral("UPDATE Produto SET Quantidade = 10 WHERE CodigoBarras = '7891000100059'"));
    }

    // Book 10: a unit reading sends 1 and -9; a box then sends 12 and 3. The list shows the stored count.
    void readingsAddToTheCount() {
        TGravadorMensagens g;
        TFrmContagemEstoque tela;
        Mostrar(&tela);
        QVERIFY(Campo(&tela, "EdtCodBarras")->hasFocus());
        Ler(tela, QStringLiteral("7891000100059"));
        QCOMPARE(UltimaLeitura(), QStringLiteral("1|-9"));
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QString());
        QVERIFY(Campo(&tela, "EdtCodBarras")->hasFocus());
        Ler(tela, QStringLiteral("7891000200056"));
        QCOMPARE(
            Sql(QStringLiteral(
                    "SELECT CONCAT(Quantidade, '|', Diferenca) FROM ContagemEstoque WHERE Quantidade = 12"))
                .toString(),
            QStringLiteral("12|3"));
        QVERIFY(DM->CdsContagemEstoque.Locate(QStringLiteral("Descricao"), QStringLiteral("OLEO DE SOJA")));
        QCOMPARE(DM->CdsContagemEstoque.FieldByName(QStringLiteral("Contagem")).AsInteger(), 13);
        QCOMPARE(DM->CdsContagemEstoque.FieldByName(QStringLiteral("Diferenca")).AsInteger(), 3);
        QVERIFY(g->Vistas.isEmpty());
        Fotos::Salvar(&tela, QStringLiteral("TFrmContagemEstoque"));

        // An unknown barcode: the message each time the field is left, nothing recorded, the text kept.
        const int antes = Leituras();
        Ler(tela, QStringLiteral("999"));
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Produto não encontrado !")});
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("VAREKO"));
        QCOMPARE(Campo(&tela, "EdtCodBarras")->text(), QStringLiteral("999"));
        Sair(Campo(&tela, "EdtCodBarras"));
        QCOMPARE(g->Vistas.size(), 2);
        QCOMPARE(Leituras(), antes);

        // Clicking into the grid returns the focus to the barcode field at once.
        Campo(&tela, "EdtCodBarras")->clear();
        QTest::mouseClick(Campo<QTableView>(&tela, "GridContagem")->viewport(), Qt::LeftButton);
        QVERIFY(Campo(&tela, "EdtCodBarras")->hasFocus());

        // Clearing asks first: No keeps the readings, Yes clears them.
        g->Vistas.clear();
        QTest::mouseClick(Campo<QPushButton>(&tela, "btnDeletar"), Qt::LeftButton);
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Deseja limpar a contagem? Todas as leituras serão apagadas.")});
        QCOMPARE(g->Vistas[0].Icone, TIcone::Pergunta);
        QVERIFY(Leituras() > 0);
        g->Respostas.push_back(true);
        QTest::mouseClick(Campo<QPushButton>(&tela, "btnDeletar"), Qt::LeftButton);
        QCOMPARE(Leituras(), 0);
        QVERIFY(DM->CdsContagemEstoque.Locate(QStringLiteral("Descricao"), QStringLiteral("OLEO DE SOJA")));
        QCOMPARE(DM->CdsContagemEstoque.FieldByName(QStringLiteral("Contagem")).AsInteger(), 0);

        // An item not counted is short of its whole stock, on the screen and in the export.
        const qint64 estoque = DM->CdsContagemEstoque.FieldByName(QStringLiteral("EstoqueAtual")).AsInteger();
        QVERIFY(estoque > 0);
        QCOMPARE(DM->CdsContagemEstoque.FieldByName(QStringLiteral("Diferenca")).AsInteger(), -estoque);
        QTest::mouseClick(Campo<QPushButton>(&tela, "BtnExportar"), Qt::LeftButton);
        QFile f(Csv());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString exportado = QString::fromUtf8(f.readAll());
        QVERIFY2(
            exportado.contains(QStringLiteral("\t\"%1\"\t\"0\"\t\"%2\"\t\r\n").arg(estoque).arg(-estoque)),
            qPrintable(exportado));
        QCOMPARE(exportado.count(QStringLiteral("\r\n")), DM->CdsContagemEstoque.RecordCount() + 1);
    }

    // Closing the window with a barcode typed is not a reading.
    void closingRecordsNothing() {
        TGravadorMensagens g;
        const int antes = Leituras();
        {
            TFrmContagemEstoque tela;
            Mostrar(&tela);
            Teclar(Campo(&tela, "EdtCodBarras"), QStringLiteral("7891000100059"));
            QVERIFY(Campo(&tela, "EdtCodBarras")->hasFocus());
        }
        QCOMPARE(Leituras(), antes);
        QVERIFY(g->Vistas.isEmpty());
    }

    // An item registered after the list was loaded is found after one reload; an item that stays missing
    // from the list (inactive products are not in it) is reported and not counted.
    void itemMissingFromTheList() {
        TGravadorMensagens g;
        TFrmContagemEstoque tela;
        Mostrar(&tela);
        DbFixture::Executar(
            Admin, QStringLiteral("INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, Quantidade) "
                                  "VALUES (1, 'ITEM NOVO', '555', 4)"));
        Ler(tela, QStringLiteral("555"));
        QVERIFY(g->Vistas.isEmpty());
        QCOMPARE(UltimaLeitura(), QStringLiteral("1|-3"));

        // The lookup still resolves the barcode, but the list no longer holds its item.
        DbFixture::Executar(
            Admin, QStringLiteral("CREATE OR REPLACE PROCEDURE SP_EstoqueAtual(pCodEmpresa INT, pCodCnpj "
                                  "VARCHAR(18)) SELECT 1 AS Codigo, 'OUTRO' AS Descricao, 0 AS "
                                  "EstoqueAtual, 0 AS Contagem, 0 AS Diferenca"));
        TFrmContagemEstoque outra;
        Mostrar(&outra);
        const int antes = Leituras();
        Ler(outra, QStringLiteral("555"));
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Produto não encontrado !")});
        QCOMPARE(Leituras(), antes);
    }

    // Export: the grid as tab-separated UTF-8 with a byte-order mark, each value quoted; a file that
    // cannot be written is reported instead of the success message.
    void exportFile() {
        TGravadorMensagens g;
        DM->CdsContagemEstoque.Carregar({{QStringLiteral("Codigo"), TTipoCampo::Inteiro},
                                         {QStringLiteral("Descricao"), TTipoCampo::Texto},
                                         {QStringLiteral("EstoqueAtual"), TTipoCampo::Inteiro},
                                         {QStringLiteral("Contagem"), TTipoCampo::Inteiro},
                                         {QStringLiteral("Diferenca"), TTipoCampo::Inteiro}},
                                        {1, QStringLiteral("CAFÉ \"FORTE\" 500G"), 10, 1, -9, 2,
                                         QStringLiteral("AÇÚCAR"), 0, QVariant(), QVariant()});
        TFrmContagemEstoque tela; // reloads the list: put the rows back after
        DM->CdsContagemEstoque.Carregar({{QStringLiteral("Codigo"), TTipoCampo::Inteiro},
                                         {QStringLiteral("Descricao"), TTipoCampo::Texto},
                                         {QStringLiteral("EstoqueAtual"), TTipoCampo::Inteiro},
                                         {QStringLiteral("Contagem"), TTipoCampo::Inteiro},
                                         {QStringLiteral("Diferenca"), TTipoCampo::Inteiro}},
                                        {1, QStringLiteral("CAFÉ \"FORTE\" 500G"), 10, 1, -9, 2,
                                         QStringLiteral("AÇÚCAR"), 0, QVariant(), QVariant()});
        QFile::remove(Csv());
        QTest::mouseClick(Campo<QPushButton>(&tela, "BtnExportar"), Qt::LeftButton);
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral("Planilha importada com sucesso!\nArquivo: ") + Csv()});
        QVERIFY(!QFile::exists(QStringLiteral("Contagem.csv")));
        QFile f(Csv());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "Descrição\tEstoque Atual\tContagem\tDiferença\r\n"
                                         "\"CAFÉ \"\"FORTE\"\" 500G\"\t\"10\"\t\"1\"\t\"-9\"\t\r\n"
                                         "\"AÇÚCAR\"\t\"0\"\t\"\"\t\"\"\t\r\n"));

        // A folder where the file should go: the reason instead of the success message.
        g->Vistas.clear();
        QVERIFY(QFile::remove(Csv()));
        QVERIFY(QDir().mkdir(Csv()));
        QTest::mouseClick(Campo<QPushButton>(&tela, "BtnExportar"), Qt::LeftButton);
        QCOMPARE(g->Vistas.size(), 1);
        QVERIFY2(
            g->Textos()[0].startsWith(QStringLiteral("Não foi possível gravar a planilha %1: ").arg(Csv())),
            qPrintable(g->Textos()[0]));
        QVERIFY(g->Textos()[0].size() > 40);
        QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
    }

    // The lookup lists the sellable packagings, finds by description, and hands the row to its opener.
    void productLookup_data() {
        QTest::addColumn<bool>("entrada");
        QTest::addColumn<bool>("consultaPreco");
        QTest::newRow("stock movement") << true << false;
        QTest::newRow("price check") << false << true;
        QTest::newRow("till") << false << false;
    }
    void productLookup() {
        QFETCH(bool, entrada);
        QFETCH(bool, consultaPreco);
        TGravadorMensagens g;
        QWidget dono;
        auto *barras = new QLineEdit(&dono);
        barras->setObjectName(QStringLiteral("EdtCodBarras"));
        const QVariantMap escolha =
            Telas::Escolher(QStringLiteral("TFrmConsultaProduto"), &dono, [&](QDialog &tela) {
                tela.setProperty("Entrada", entrada);
                tela.setProperty("ConsultaPreco", consultaPreco);
                QTimer::singleShot(0, &tela, [&tela] {
                    const auto fechar = qScopeGuard([&tela] { tela.close(); });
                    QVERIFY(QTest::qWaitForWindowActive(&tela));
                    QVERIFY(Campo(&tela, "EdtNome")->hasFocus());
                    QTest::keyClicks(Campo(&tela, "EdtNome"), QStringLiteral("agu"));
                    QCOMPARE(Campo(&tela, "EdtNome")->text(), QStringLiteral("AGU"));
                    Fotos::Salvar(&tela, QStringLiteral("TFrmConsultaProduto"));
                    QTest::keyClick(Campo(&tela, "EdtNome"), Qt::Key_Return);
                    QVERIFY(Campo<QPushButton>(&tela, "BtnConfirmar")->hasFocus());
                    QTest::keyClick(Campo<QPushButton>(&tela, "BtnConfirmar"), Qt::Key_Return);
                });
            });
        // the choice comes back as a value (the unit sorts before the box); the caller is not written
        QCOMPARE(escolha.value(QStringLiteral("CodigoBarras")).toString(), QStringLiteral("7891000100110"));
        QCOMPARE(
            escolha.value(QStringLiteral("Produto")).toInt(),
            Sql(QStringLiteral("SELECT Codigo FROM Produto WHERE CodigoBarras = '7891000100110'")).toInt());
        QCOMPARE(escolha.value(QStringLiteral("PrecoVenda")).toDouble(), 2.0);
        QCOMPARE(barras->text(), QString());
        QVERIFY(dono.dynamicPropertyNames().isEmpty());
        QVERIFY(g->Vistas.isEmpty());
    }

    // Closed without "Confirmar": no choice, nothing written.
    void productLookupClosed() {
        QWidget dono;
        auto *barras = new QLineEdit(&dono);
        barras->setObjectName(QStringLiteral("EdtCodBarras"));
        const QVariantMap escolha =
            Telas::Escolher(QStringLiteral("TFrmConsultaProduto"), &dono,
                            [](QDialog &tela) { QTimer::singleShot(0, &tela, [&tela] { tela.close(); }); });
        QVERIFY(escolha.isEmpty());
        QCOMPARE(barras->text(), QString());
    }
};

QTEST_MAIN(TstTelaEstoque)
#include "tst_tela_estoque.moc"
