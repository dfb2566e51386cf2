// The till, the payment screen and the supervisor authorisation, driven headless through their keys
// and controls against the real server, with the printer writing to a file.
#include "DbFixture.h"
#include "TesteCaixa.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UFormatacao.h"
#include "ULoginCancelamentos.h"
#include "UPedido.h"
#include "UTelas.h"
#include "UTipoPagamento.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace DbFixture;
using namespace TesteCaixa;

namespace {

// A picture of the window as a common till monitor (1024 x 768) shows it.
void Capturar(QWidget *w, const QString &nome) {
    if (!qEnvironmentVariableIsSet("VAREKO_CAPTURAS")) return;
    const QRect antes = w->geometry();
    w->setGeometry(0, 0, 1024, 768);
    w->grab().save(QDir::temp().filePath(nome + QStringLiteral(".png")));
    w->setGeometry(0, 0, 1366, 768);
    w->grab().save(QDir::temp().filePath(nome + QStringLiteral("_1366.png")));
    w->setGeometry(antes);
}

// The supervisor dialog filled and confirmed; `fechar` closes it afterwards when it is still open.
void Supervisor(const QString &nome, const QString &senha, const QString &motivo, bool fechar = true) {
    NoModal([=](QDialog *d) {
        Edit(d, "EdtUsuario")->setText(nome);
        Edit(d, "EdtSenha")->setText(senha);
        Edit(d, "EdtMotivo")->setText(motivo);
        Filho<QPushButton>(d, "BtnAcesso")->click();
        if (fechar && d->isVisible()) d->close();
    });
}

} // namespace

class TstPedidoTelas : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    QTemporaryDir Pasta;
    QString Impressora;
    std::unique_ptr<TFrmPedido> F;

    QVariant Sql(const QString &s) { return Escalar(Adm, s); }
    QString Caption() { return Texto(F.get(), "PnPesquisar"); }
    void Tecla(Qt::Key k) { TesteCaixa::Tecla(F.get(), k); }
    void Barras(const QString &codigo) { TesteCaixa::Barras(F.get(), codigo); }
    // Enter leaves the barcode field: the item is rung up.
    void Enter() {
        QTest::keyClick(Edit(F.get(), "EdtCodBarras"), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    int Itens() { return DM->CdsItemPedido.RecordCount(); }
    QWidget *Foco() { return F->focusWidget(); } // the till's, active or not
    QTableView *Grade() { return Filho<QTableView>(F.get(), "JvDBGrid1"); }
    // A click on the items grid, on its first row, as with the mouse: the grid takes the focus.
    void ClicarGrade() {
        Ativar(F.get());
        QTableView *grade = Grade();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                          grade->visualRect(grade->model()->index(0, 2)).center());
        QCoreApplication::processEvents();
    }
    void FecharCaixa2() {
        DbFixture::Executar(Adm, QStringLiteral("UPDATE MovimentoCaixa SET DataFechamento = NOW() WHERE "
                                                "CaixaID = 2 AND DataFechamento IS NULL"));
    }
    const QString CaixaFoiFechado =
        QStringLiteral("O caixa foi fechado. Abra o caixa para continuar vendendo.");
    void AbrirCaixa2() { AbrirCaixa(2); }
    // Register 2 open again if a test left it closed.
    void GarantirCaixa2() {
        if (Sql(QStringLiteral(
                    "SELECT COUNT(*) FROM MovimentoCaixa WHERE CaixaID = 2 AND DataFechamento IS NULL"))
                .toInt() == 0)
            AbrirCaixa2();
    }
    // Pays the sale through the payment screen by debit (F5), answering the receipt question.
    void PagarDebito(TGravadorMensagens &g, bool cupom) {
        g->Respostas.push_back(cupom);
        NoModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_F5); });
        Tecla(Qt::Key_F7);
    }

private slots:
    void initTestCase() {
        Sessao =
            std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_pedido_telas"), QStringLiteral("caixa"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(QStringLiteral("vareko_t_pedido_telas")));
        Adm.Conectar();
        try {
            GarantirCaixa2();
            // a pack of 6 at 1,50 a unit
            DbFixture::Executar(Adm, QStringLiteral("UPDATE Produto SET Custo = 1.50, Margem = 0, CustoFinal "
                                                    "= 0 WHERE CodigoBarras = '7891000100073'"));
            DbFixture::Executar(Adm, QStringLiteral("INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, "
                                                    "Embalagem, Fator, CodigoBarras, Desconto) "
                                                    "SELECT 1, Codigo, 'PC', 6, '7891000300006', 0 FROM "
                                                    "Produto WHERE CodigoBarras = '7891000100073'"));
            // cent cases: units at 33,33, 0,10 and 0,20; 8,37 sold by the box of 12 at 5 % off (a unit
            // at 7,9515); and a packaging whose factor times a few boxes leaves the 32-bit range
            DbFixture::Executar(
                Adm, QStringLiteral("INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, "
                                    "unidade, Custo, Margem) VALUES "
                                    "(1, 'QUEIJO MINAS FRESCAL KG', '2000000000011', 'UN', 33.33, 0),"
                                    "(1, 'BALA DE GOMA', '2000000000028', 'UN', 0.10, 0),"
                                    "(1, 'PIRULITO', '2000000000035', 'UN', 0.20, 0),"
                                    "(1, 'SUCO DE UVA 1L', '2000000000042', 'UN', 8.37, 0)"));
            DbFixture::Executar(Adm,
                                QStringLiteral("INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, "
                                               "Embalagem, Fator, CodigoBarras, Desconto) "
                                               "SELECT 1, Codigo, 'CX', 12, '12000000000049', 5 FROM Produto "
                                               "WHERE CodigoBarras = '2000000000042' UNION ALL "
                                               "SELECT 1, Codigo, 'FD', 357913942, '12000000000025', 0 FROM "
                                               "Produto WHERE CodigoBarras = '2000000000028'"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        Impressora = Pasta.filePath(QStringLiteral("impressora.bin"));
        DM->Configuracao.DispositivoImpressora = Impressora;
        DM->Configuracao.PaginaCodigo = QStringLiteral("pc850");
    }

    void init() {
        DM->CdsItemPedido.Close(); // each test starts with the till free
        DM->CdsPedidoVenda.Close();
        F = std::make_unique<TFrmPedido>();
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
    }
    void cleanup() { F.reset(); }

    void opensFreeAndFullScreen() {
        QCOMPARE(F->windowTitle(), QStringLiteral("TELA - PDV"));
        QVERIFY(F->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(F->geometry(), F->screen()->geometry());
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Texto(F.get(), "lblNomeCaixa"), QStringLiteral("CAIXA 02"));
        QCOMPARE(Texto(F.get(), "lblConecta"), QStringLiteral("Online"));
        for (const char *n : {"PnCadastro", "EdtCodBarras", "btnDeletar", "BtnDeletarItem",
                              "BtnMultiplicador", "BtnPagamento"})
            QVERIFY2(!Filho(F.get(), n)->isEnabled(), n);
        QVERIFY(Filho(F.get(), "BtnIncluir")->isEnabled());
        // Esc and the close request leave the till open
        TGravadorMensagens g;
        Tecla(Qt::Key_Escape);
        F->close();
        QVERIFY(F->isVisible());
        Tecla(Qt::Key_F7); // no sale: ignored
        QVERIFY(g->Vistas.isEmpty());
        Capturar(F.get(), QStringLiteral("tela_pdv_livre"));
        // every title whole on the title row's two lines at 1024 x 768, before any item is rung up
        F->setGeometry(0, 0, 1024, 768);
        QCoreApplication::processEvents();
        QTableView *grade = Grade();
        const QFontMetrics titulos(grade->horizontalHeader()->font());
        for (int c = 0; c < grade->model()->columnCount(); ++c) {
            const QString t = grade->model()->headerData(c, Qt::Horizontal).toString();
            const QRect r =
                titulos.boundingRect(QRect(0, 0, grade->columnWidth(c) - 4, 1000), Qt::TextWordWrap, t);
            QVERIFY2(r.height() < 3 * titulos.height() && r.width() <= grade->columnWidth(c) - 4,
                     qPrintable(t));
        }
    }

    // Factor 6 x quantity 2 x 1,50 = 18,00; the next item without F12 uses quantity 1.
    void multiplierAndPackagingFactor() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
        QVERIFY(!Filho(F.get(), "BtnIncluir")->isEnabled());
        QVERIFY(Filho(F.get(), "BtnPagamento")->isEnabled());
        QCOMPARE(Texto(F.get(), "EdtVendedor"), QStringLiteral("CAIXA"));
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        QCOMPARE(
            Sql(QStringLiteral(
                    "SELECT CONCAT(Vendedor, '/', CaixaID, '/', Estatus) FROM PedidoVenda WHERE Codigo = %1")
                    .arg(venda))
                .toString(),
            QStringLiteral("2/2/ABERTO"));

        g->Entradas = {QStringLiteral("abc")};
        Tecla(Qt::Key_F12); // not a number: the standard error box, quantity unchanged
        QCOMPARE(g->Vistas.last().Icone, TIcone::Erro);
        g->Entradas = {QStringLiteral("2")};
        Tecla(Qt::Key_F12);
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("Informe o Quantidade."));
        Barras(QStringLiteral("7891000300006"));
        QCOMPARE(Itens(), 1);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("QuantTela")).AsInteger(), 2);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Total")).AsCurrency(), TMoeda::FromDouble(18));
        QCOMPARE(Sql(QStringLiteral("SELECT Quantidade FROM ItemPedidoVenda WHERE CodPedido = %1").arg(venda))
                     .toInt(),
                 12);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("18,00"));
        // the barcode stays, selected: Enter alone rings the same product up again, quantity 1
        QCOMPARE(QApplication::focusWidget(), Edit(F.get(), "EdtCodBarras"));
        QCOMPARE(Edit(F.get(), "EdtCodBarras")->selectedText(), QStringLiteral("7891000300006"));
        Enter();
        QCOMPARE(Itens(), 2);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("QuantTela")).AsInteger(), 1);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("27,00"));
        QVERIFY(!Filho<QLabel>(F.get(), "DBImage1")->pixmap().isNull());
        Capturar(F.get(), QStringLiteral("tela_pdv_venda"));

        // F10 during a sale is refused
        Tecla(Qt::Key_F10);
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("A venda está em Andamento."));
        QVERIFY(F->isVisible());

        // paid by debit with a receipt: closed, written off, printed, the till free again
        const int estoque =
            Sql(QStringLiteral("SELECT Quantidade FROM Produto WHERE CodigoBarras = '7891000100073'"))
                .toInt();
        PagarDebito(g, true);
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(Estatus, '/', Debito, '/', EstoqueBaixado) FROM "
                                    "PedidoVenda WHERE Codigo = %1")
                         .arg(venda))
                     .toString(),
                 QStringLiteral("FECHADO/27.0000/1"));
        QCOMPARE(Sql(QStringLiteral("SELECT Quantidade FROM Produto WHERE CodigoBarras = '7891000100073'"))
                     .toInt(),
                 estoque - 18);
        QFile cupom(Impressora);
        QVERIFY(cupom.open(QIODevice::ReadOnly));
        const QByteArray bytes = cupom.readAll();
        QVERIFY(bytes.contains("CUPOM SEM VALOR FISCAL"));
        QVERIFY(
            bytes.contains(QStringLiteral("Controle Nº: %1").arg(venda).toLatin1().replace("\xba", "\xa7")));
        QVERIFY(bytes.contains(QByteArray("Debito:R$").leftJustified(40, ' ') + "27,00"));
        QVERIFY(bytes.contains("Operador:caixa"));
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Itens(), 0);
        QVERIFY(Texto(F.get(), "EdtTotalPedido").isEmpty());
        QVERIFY(Filho(F.get(), "BtnIncluir")->isEnabled());
        QVERIFY(!Filho(F.get(), "BtnPagamento")->isEnabled());
    }

    // Every item total in whole cents, rounded once where it is rung up; a box line shows the price of
    // one box, so quantity x unit = total; the sale total is the sum of the lines, and so is what is
    // paid and stored.
    void centsAtTheTill() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        struct TLinha {
            const char *Quantidade, *Barras, *Unitario, *Total, *TotalVenda;
        };
        const TLinha linhas[] = {{"3", "2000000000011", "33,33", "99,99", "99,99"},
                                 {nullptr, "2000000000028", "0,10", "0,10", "100,09"},
                                 {nullptr, "2000000000035", "0,20", "0,20", "100,29"},
                                 {nullptr, "12000000000049", "95,42", "95,42", "195,71"},
                                 {"2", "12000000000049", "95,42", "190,84", "386,55"}};
        auto *grade = Filho<QTableView>(F.get(), "JvDBGrid1")->model();
        for (const TLinha &l : linhas) {
            if (l.Quantidade) {
                g->Entradas = {QString::fromLatin1(l.Quantidade)};
                Tecla(Qt::Key_F12);
            }
            Barras(QString::fromLatin1(l.Barras));
            const int r = grade->rowCount() - 1;
            const QString quant = QString::fromLatin1(l.Quantidade ? l.Quantidade : "1");
            QCOMPARE(grade->index(r, 3).data().toString(), quant);
            QCOMPARE(grade->index(r, 6).data().toString(), QString::fromUtf8(l.Unitario));
            QCOMPARE(grade->index(r, 7).data().toString(), QString::fromUtf8(l.Total));
            QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QString::fromUtf8(l.TotalVenda));
        }
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(SUM(Total), '/', SUM(Total <> ROUND(Total, 2)), '/', "
                                    "SUM(Quantidade)) FROM ItemPedidoVenda WHERE CodPedido = %1")
                         .arg(venda))
                     .toString(),
                 QStringLiteral("386.5500/0/41")); // 3 + 1 + 1 + 12 + 24 units
        Capturar(F.get(), QStringLiteral("tela_pdv_centavos"));

        // cash over card and Pix: change from the cash, every means stored
        g->Respostas = {true};
        NoModal([](QDialog *d) {
            QTest::keyClick(d, Qt::Key_F1);
            Edit(d, "EdtDinheiro")->setText(QStringLiteral("100"));
            Edit(d, "EdtDebito")->setText(QStringLiteral("200"));
            Edit(d, "EdtPix")->setText(QStringLiteral("90"));
            Edit(d, "EdtPix")->setFocus();
            Edit(d, "EdtDinheiro")->setFocus(); // leaving a field shows the change
            if (qEnvironmentVariableIsSet("VAREKO_CAPTURAS"))
                d->grab().save(QDir::temp().filePath(QStringLiteral("tela_pagamento_misto.png")));
            QCOMPARE(Edit(d, "EdtTroco")->text(), QStringLiteral("3,45"));
            QTest::keyClick(d, Qt::Key_F11);
        });
        Tecla(Qt::Key_F7);
        QCOMPARE(
            Sql(QStringLiteral("SELECT CONCAT_WS('/', Estatus, TotalPedido, Dinheiro, Debito, Pix, Troco) "
                               "FROM PedidoVenda WHERE Codigo = %1")
                    .arg(venda))
                .toString(),
            QStringLiteral("FECHADO/386.5500/100.0000/200.0000/90.0000/3.4500"));
        QFile cupom(Impressora);
        QVERIFY(cupom.open(QIODevice::ReadOnly));
        const QByteArray bytes = cupom.readAll();
        const auto valor = [](const char *rotulo, const char *v) {
            return QByteArray(rotulo).leftJustified(40, ' ') + v;
        };
        for (const QByteArray &linha :
             {valor("Valor Total:R$", "386,55"), valor("Dinheiro:R$", "100,00"), valor("Debito:R$", "200,00"),
              valor("Pix:R$", "90,00"), valor("Troco:R$", "-3,45"), valor("TotalPago:R$", "386,55"),
              QByteArray("12000000000049 SUCO DE UVA 1L      2    CX       95,42    190,84")})
            QVERIFY2(bytes.contains(linha), linha.constData());
        cupom.close();
        QFile::remove(Impressora);
    }

    // F12 takes 1 to 9 999 packages; a packaging whose stock units would leave the range is refused.
    void quantityBounds() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const QString recusa = QStringLiteral("Informe uma quantidade de 1 a 9.999.");
        for (const char *q : {"0", "-1", "10000", "100000"}) {
            g->Entradas = {QString::fromLatin1(q)};
            Tecla(Qt::Key_F12);
            QCOMPARE(g->Vistas.last().Texto, recusa);
            QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        }
        Barras(QStringLiteral("2000000000028")); // the refusals left the quantity at 1
        QCOMPARE(Itens(), 1);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("QuantTela")).AsInteger(), 1);
        g->Entradas = {QStringLiteral("9999")};
        Tecla(Qt::Key_F12);
        Barras(QStringLiteral("2000000000028"));
        QCOMPARE(Itens(), 2);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Total")).AsCurrency().ToDecimalText(),
                 QStringLiteral("999.9000"));
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("1.000,00"));
        // 6 bundles of 357 913 942 units: beyond a 32-bit count, refused, nothing rung up
        g->Entradas = {QStringLiteral("6")};
        Tecla(Qt::Key_F12);
        Barras(QStringLiteral("12000000000025"));
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Quantidade acima do limite para esta embalagem."));
        QCOMPARE(Itens(), 2);
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("1.000,00"));
        // one bundle fits
        Barras(QStringLiteral("12000000000025"));
        QCOMPARE(Itens(), 3);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Total")).AsCurrency().ToDecimalText(),
                 QStringLiteral("35791394.2000"));
    }

    void badBarcodes() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        Barras(QStringLiteral("0000000000000"));
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Produto não encontrado."));
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("Vareko"));
        QCOMPARE(Itens(), 0);
        // an empty field opens the product lookup in its sale mode; closed without a choice
        QString marcas;
        Telas::Registrar(QStringLiteral("TFrmConsultaProduto"), [&marcas](QWidget *dono) {
            auto *d = new QDialog(dono);
            QTimer::singleShot(0, d, [d, &marcas] {
                marcas = QStringLiteral("%1/%2")
                             .arg(d->property("Entrada").toBool())
                             .arg(d->property("ConsultaPreco").toBool());
                d->reject();
            });
            return d;
        });
        g->Vistas.clear();
        Barras(QString());
        QCOMPARE(marcas, QStringLiteral("0/0"));
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("Produto não encontrado.")});
        // a lookup that hands back the chosen barcode
        Telas::Registrar(QStringLiteral("TFrmConsultaProduto"), [](QWidget *dono) {
            auto *d = new QDialog(dono);
            QTimer::singleShot(0, d, [d] {
                Telas::Escolhido(*d, {{QStringLiteral("CodigoBarras"), QStringLiteral("7891000100066")}});
            });
            return d;
        });
        Barras(QString());
        QCOMPARE(Itens(), 1);
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Codigo")).AsString(),
                 QStringLiteral("7891000100066"));
        Telas::Registrar(QStringLiteral("TFrmConsultaProduto"),
                         [](QWidget *) -> QDialog * { return nullptr; });
        // a payment left open keeps the sale; F10 is refused
        g->Respostas = {true};
        NoModal([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        Tecla(Qt::Key_F7);
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
        QCOMPARE(Itens(), 1);
        QVERIFY(!g->Textos().contains(QStringLiteral("Deseja Imprimir o Cupom ?")));
    }

    // Only Enter in the barcode field rings an item up: a click on the grid, Tab, or Enter held down
    // (the key repeating) ring nothing more.
    void onlyEnterRingsUp() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(QStringLiteral("7891000100066"));
        QCOMPARE(Itens(), 1);
        ClicarGrade();
        QCOMPARE(Foco(), Grade());
        Edit(F.get(), "EdtCodBarras")->setFocus();
        QTest::keyClick(Edit(F.get(), "EdtCodBarras"), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QVERIFY(Foco() != Edit(F.get(), "EdtCodBarras"));
        QKeyEvent repetida(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(Edit(F.get(), "EdtCodBarras"), &repetida);
        QCoreApplication::processEvents();
        QCOMPARE(Itens(), 1);
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido = %1").arg(venda))
                     .toInt(),
                 1);
        // Enter, and the keypad's Enter, ring the code in the field up again
        Edit(F.get(), "EdtCodBarras")->setFocus();
        Enter();
        QTest::keyClick(Edit(F.get(), "EdtCodBarras"), Qt::Key_Enter, Qt::KeypadModifier);
        QCoreApplication::processEvents();
        QCOMPARE(Itens(), 3);
        ClicarGrade();
        QCOMPARE(Itens(), 3);
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido = %1").arg(venda))
                     .toInt(),
                 3);
        QVERIFY(g->Vistas.isEmpty());
    }

    // Blanks around a scanned code are dropped: the item is stored under the code its packaging has,
    // so the grid shows the packaging's unit; the procedure stores it trimmed whoever calls it.
    void blanksAroundTheBarcodeDropped() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(QStringLiteral("  7891000300006 "));
        QCOMPARE(Itens(), 1);
        QCOMPARE(Edit(F.get(), "EdtCodBarras")->text(), QStringLiteral("7891000300006"));
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Codigo")).AsString(),
                 QStringLiteral("7891000300006"));
        QCOMPARE(DM->CdsItemPedido.FieldByName(QStringLiteral("Unidade")).AsString(), QStringLiteral("PC"));
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), QStringLiteral("9,00"));
        Gateway::Executar(
            Adm,
            QStringLiteral("Call SP_InserirItemPedidoVenda (:CodigoPedido,:Produto,:Quantidade,:QuantTela,"
                           ":ValorUnitario,:Desconto,:Total,:CodEmpresa,:CodCnpj,:CodBarras)"),
            [venda](TQuery &q) {
                q.ParamByName(QStringLiteral("CodigoPedido")).SetAsInteger(venda);
                q.ParamByName(QStringLiteral("Produto"))
                    .SetAsInteger(DM->CdsItemPedido.FieldByName(QStringLiteral("CodProduto")).AsInteger());
                q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(6);
                q.ParamByName(QStringLiteral("QuantTela")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("ValorUnitario")).SetAsFloat(9);
                q.ParamByName(QStringLiteral("Desconto")).SetAsFloat(0);
                q.ParamByName(QStringLiteral("Total")).SetAsFloat(9);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
                q.ParamByName(QStringLiteral("CodBarras")).SetAsString(QStringLiteral(" 7891000300006  "));
            });
        QCOMPARE(Sql(QStringLiteral("SELECT GROUP_CONCAT(CONCAT('[', CodBarras, ']') ORDER BY CodItem) FROM "
                                    "ItemPedidoVenda WHERE CodPedido = %1")
                         .arg(venda))
                     .toString(),
                 QStringLiteral("[7891000300006],[7891000300006]"));
        QVERIFY(g->Vistas.isEmpty());
    }

    // Every refusal says why; the focus is back in the barcode field after it (or on the screen when
    // the field is locked, the till free).
    void refusalsSayWhyAndFocusReturns() {
        TGravadorMensagens g;
        QLineEdit *barras = Edit(F.get(), "EdtCodBarras");
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(QStringLiteral("7891000100066"));
        struct TCaso {
            const char *Nome;
            std::function<void()> Acao;
            QString Texto;
        };
        const TCaso casos[] = {
            {"F10 during a sale", [this] { Tecla(Qt::Key_F10); },
             QStringLiteral("A venda está em Andamento.")},
            {"F12 out of range",
             [this, &g] {
                 g->Entradas = {QStringLiteral("0")};
                 Tecla(Qt::Key_F12);
             },
             QStringLiteral("Informe uma quantidade de 1 a 9.999.")},
            {"unknown barcode", [this] { Barras(QStringLiteral("0000000000000")); },
             QStringLiteral("Produto não encontrado.")},
            {"the sale cancelled meanwhile",
             [this, venda] {
                 DbFixture::Executar(
                     Adm, QStringLiteral("UPDATE PedidoVenda SET Estatus = 'CANCELADO' WHERE Codigo = %1")
                              .arg(venda));
                 Barras(QStringLiteral("7891000100066"));
                 DbFixture::Executar(
                     Adm, QStringLiteral("UPDATE PedidoVenda SET Estatus = 'ABERTO' WHERE Codigo = %1")
                              .arg(venda));
             },
             QStringLiteral("Não foi possível incluir o item. A venda não está em aberto.")},
        };
        for (const TCaso &caso : casos) {
            ClicarGrade();
            QCOMPARE(Foco(), Grade());
            caso.Acao();
            QVERIFY2(!g->Vistas.isEmpty(), caso.Nome);
            QCOMPARE(g->Vistas.last().Texto, caso.Texto);
            QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("Vareko"));
            QVERIFY2(Foco() == barras, caso.Nome);
            QCOMPARE(Itens(), 1);
        }
        // F7 and F2 on a register closed meanwhile (by the manager, another till)
        FecharCaixa2();
        const auto reabrir = qScopeGuard([this] { GarantirCaixa2(); });
        PagarDebito(g, false);
        QCOMPARE(g->Vistas.last().Texto, CaixaFoiFechado);
        QCOMPARE(Foco(), barras);
        Supervisor(QStringLiteral("gerente"), TSessaoTeste::SenhaDemo(QStringLiteral("gerente")),
                   QStringLiteral("caixa fechado"));
        g->Respostas = {true};
        Tecla(Qt::Key_F3);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        Tecla(Qt::Key_F2);
        QCOMPARE(g->Vistas.last().Texto, CaixaFoiFechado);
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QVERIFY(!barras->isEnabled());
        QCOMPARE(Foco(), static_cast<QWidget *>(F.get()));
    }

    // At 1024 x 768 the product's name has the width the other columns do not need: they are as wide
    // as their values and their title (on two lines). A name that fits is shown on one line; a longer
    // one on two lines in a smaller type, whole.
    void productNameTakesTheSpareWidth() {
        TGravadorMensagens g;
        F->setGeometry(0, 0, 1024, 768);
        QCoreApplication::processEvents();
        Tecla(Qt::Key_F2);
        // LEITE UHT INTEGRAL 1L, CAFE TORRADO E MOIDO TRADICIONAL 500G, PAPEL HIGIENICO FOLHA DUPLA 4
        // ROLOS, a pack of MACARRAO ESPAGUETE 500G, then 120 x AGUA MINERAL SEM GAS 500ML
        for (const char *codigo : {"7891000100066", "7891000100042", "7891000100103", "7891000300006"})
            Barras(QString::fromLatin1(codigo));
        g->Entradas = {QStringLiteral("120")};
        Tecla(Qt::Key_F12);
        Barras(QStringLiteral("7891000100110"));
        QCOMPARE(Itens(), 5);
        QCoreApplication::processEvents();
        Capturar(F.get(), QStringLiteral("tela_pdv_nomes_longos"));
        QTableView *grade = Grade();
        const QFontMetrics valores(grade->font());
        const QFontMetrics titulos(grade->horizontalHeader()->font());
        auto *m = grade->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (c == 2) continue;
            int precisa = 0;
            for (const QString &p : m->headerData(c, Qt::Horizontal).toString().split(QLatin1Char(' ')))
                precisa = std::max(precisa, titulos.horizontalAdvance(p));
            for (int r = 0; r < m->rowCount(); ++r)
                precisa = std::max(precisa, valores.horizontalAdvance(m->index(r, c).data().toString()));
            const QString titulo = m->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(grade->columnWidth(c) >= precisa && grade->columnWidth(c) <= precisa + 16,
                     qPrintable(titulo));
            QVERIFY2(grade->columnWidth(2) > grade->columnWidth(c), qPrintable(titulo));
        }
        // nothing beyond the grid's width: no scrolling sideways
        QVERIFY(grade->horizontalHeader()->length() <= grade->viewport()->width());
        // every name whole: on one line, or on two in a type a fifth smaller within the row's height
        const int largura = grade->columnWidth(2) - 8;
        QFont menor = grade->font();
        menor.setPointSizeF(menor.pointSizeF() * 0.8);
        const QFontMetrics pequena(menor);
        int umaLinha = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString nome = m->index(r, 2).data().toString();
            if (valores.horizontalAdvance(nome) <= largura) {
                ++umaLinha;
                continue;
            }
            const QRect duas = pequena.boundingRect(QRect(0, 0, largura, 1000), Qt::TextWordWrap, nome);
            QVERIFY2(duas.height() <= grade->rowHeight(r), // two lines, not three
                     qPrintable(QStringLiteral("%1: %2 high, row %3")
                                    .arg(nome)
                                    .arg(duas.height())
                                    .arg(grade->rowHeight(r))));
        }
        QVERIFY(umaLinha >= 1); // LEITE UHT INTEGRAL 1L
    }

    // Closing fails (the register was closed meanwhile): the sale stays in progress with its items
    // and F7 can be pressed again once the register is open.
    void failedCloseKeepsTheSale() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(QStringLiteral("7891000100066"));
        FecharCaixa2();
        PagarDebito(g, false);
        QCOMPARE(g->Vistas.last().Texto, CaixaFoiFechado);
        QCOMPARE(g->Vistas.last().Titulo, QStringLiteral("Vareko"));
        QCOMPARE(g->Vistas.last().Icone, TIcone::Aviso);
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
        QCOMPARE(Itens(), 1);
        QCOMPARE(Foco(), Edit(F.get(), "EdtCodBarras"));
        QCOMPARE(
            Sql(QStringLiteral("SELECT Estatus FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toString(),
            QStringLiteral("ABERTO"));
        AbrirCaixa2();
        PagarDebito(g, false);
        QCOMPARE(
            Sql(QStringLiteral("SELECT Estatus FROM PedidoVenda WHERE Codigo = %1").arg(venda)).toString(),
            QStringLiteral("FECHADO"));
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
    }

    // A cashier cancels with a manager's consent: the reason is recorded and the cashier is the acting
    // user again.
    void cancelWithManagerConsent() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F3); // no items
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Não há Itens para cancelar!"));
        Tecla(Qt::Key_F2);
        const int venda = Texto(F.get(), "EdtCodigo").toInt();
        Barras(QStringLiteral("7891000100066"));
        g->Respostas = {true};
        Supervisor(QStringLiteral("gerente"), TSessaoTeste::SenhaDemo(QStringLiteral("gerente")),
                   QStringLiteral("Cliente desistiu"));
        Tecla(Qt::Key_F3);
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Deseja cancelar a Venda ?"));
        QCOMPARE(Sql(QStringLiteral(
                         "SELECT CONCAT(Estatus, '/', MotivoCancelamento) FROM PedidoVenda WHERE Codigo = %1")
                         .arg(venda))
                     .toString(),
                 QStringLiteral("CANCELADO/Cliente desistiu"));
        // the consenting manager is recorded, the cashier as the operator
        QCOMPARE(Sql(QStringLiteral("SELECT CONCAT(u.Nome, '/', g.Nome) FROM PedidoVenda p JOIN Usuario u ON "
                                    "u.Codigo = p.OperadorCancelamento JOIN Usuario g ON g.Codigo = "
                                    "p.GerenteCancelamento WHERE p.Codigo = %1")
                         .arg(venda))
                     .toString(),
                 QStringLiteral("caixa/gerente"));
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("caixa"));
        QCOMPARE(Caption(), QStringLiteral("Caixa Livre"));
        QCOMPARE(Itens(), 0);
        QVERIFY(Texto(F.get(), "EdtTotalPedido").isEmpty());
        QVERIFY(Filho(F.get(), "BtnIncluir")->isEnabled());
        // the next sale is the cashier's
        Tecla(Qt::Key_F2);
        QCOMPARE(Texto(F.get(), "EdtVendedor"), QStringLiteral("CAIXA"));
    }

    void supervisorRefusals() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        Barras(QStringLiteral("7891000100066"));
        // another cashier's right password: refused, then cancelled -> no permission, session restored
        NoModal([](QDialog *d) {
            Edit(d, "EdtUsuario")->setText(QStringLiteral("caixa"));
            Edit(d, "EdtSenha")->setText(TSessaoTeste::SenhaDemo(QStringLiteral("caixa")));
            Filho<QPushButton>(d, "BtnAcesso")->click();
            QCOMPARE(d->isVisible(), true); // empty reason
            Edit(d, "EdtMotivo")->setText(QStringLiteral("teste"));
            Filho<QPushButton>(d, "BtnAcesso")->click();
            Filho<QPushButton>(d, "BtnFinalizar")->click();
        });
        Tecla(Qt::Key_F3);
        QCOMPARE(g->Textos(), (QStringList{QStringLiteral("Preencha o campo motivo."),
                                           QStringLiteral("Login ou senha inválido."),
                                           QStringLiteral("Este login não tem permissão!")}));
        QCOMPARE(g->Vistas[1].Titulo, QStringLiteral("Sistema"));
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("caixa"));
        QCOMPARE(Itens(), 1);
        // a manager's name with a wrong password, then the close box: nothing happens
        g->Vistas.clear();
        Supervisor(QStringLiteral("gerente"), QStringLiteral("errada"), QStringLiteral("x"));
        Tecla(Qt::Key_F4);
        QCOMPARE(g->Textos().first(), QStringLiteral("Login ou senha inválido."));
        QCOMPARE(Itens(), 1);
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
    }

    void deletingItems() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F4);
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Não há Itens para cancelar!"));
        Tecla(Qt::Key_F2);
        Barras(QStringLiteral("7891000300006")); // 9,00
        Barras(QStringLiteral("7891000300006"));
        Barras(QStringLiteral("7891000100066"));
        const QString gerente = TSessaoTeste::SenhaDemo(QStringLiteral("gerente"));
        for (const char *resposta : {"abc", "99"}) {
            g->Entradas = {QString::fromLatin1(resposta)};
            Supervisor(QStringLiteral("gerente"), gerente, QStringLiteral("erro de leitura"));
            Tecla(Qt::Key_F4);
            QCOMPARE(Itens(), 3);
        }
        QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Item 99 não encontrado nesta venda."));
        g->Entradas = {QStringLiteral("2")};
        Supervisor(QStringLiteral("gerente"), gerente, QStringLiteral("erro de leitura"));
        Tecla(Qt::Key_F4);
        QCOMPARE(Itens(), 2);
        // the deleted item is kept with the manager who consented and the reason
        QCOMPARE(
            Sql(QStringLiteral(
                    "SELECT CONCAT(e.CodItem, '/', g.Nome, '/', e.Motivo) FROM ItemPedidoVendaExcluido e "
                    "JOIN Usuario g ON g.Codigo = e.Gerente ORDER BY e.Codigo DESC LIMIT 1"))
                .toString(),
            QStringLiteral("2/gerente/erro de leitura"));
        double soma = 0;
        for (int i = 0; i < Itens(); ++i)
            soma += DM->CdsItemPedido.Campo(i, QStringLiteral("Total")).AsFloat();
        QCOMPARE(Texto(F.get(), "EdtTotalPedido"), Formatacao::FormatFloat(QStringLiteral("#,0.00"), soma));
        QCOMPARE(DM->Sessao.Nome(), QStringLiteral("caixa"));
        // F5 during a sale, F6 without the price check in this build
        g->Vistas.clear();
        Supervisor(QStringLiteral("gerente"), gerente, QStringLiteral("sangria"));
        Tecla(Qt::Key_F5);
        QCOMPARE(g->Textos(), QStringList{QStringLiteral("A venda está em Andamento.")});
        Tecla(Qt::Key_F6);
        QCOMPARE(g->Vistas.last().Texto, Telas::TextoIndisponivel());
    }

    // Two tills selling at once: items always go into this till's own sale.
    void twoTillsKeepTheirOwnSale() {
        TGravadorMensagens g;
        Tecla(Qt::Key_F2);
        const int minha = Texto(F.get(), "EdtCodigo").toInt();
        TConexao outra;
        outra.Configurar(Lumetra(QStringLiteral("vareko_t_pedido_telas")));
        outra.Conectar();
        Gateway::Executar(
            outra,
            QStringLiteral(
                "Call SP_InserirPedidoVenda (:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,:Caixa,"
                ":CodEmpresa,:CodCnpj) "),
            [](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(1);
                q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("TotalDesconto")).SetAsFloat(0);
                q.ParamByName(QStringLiteral("TotalPedido")).SetAsFloat(0);
                q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(2);
                q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
                q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
            });
        const int alheia = Sql(QStringLiteral("SELECT MAX(Codigo) FROM PedidoVenda")).toInt();
        QVERIFY(alheia > minha);
        Barras(QStringLiteral("7891000100066"));
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido = %1").arg(minha))
                     .toInt(),
                 1);
        QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ItemPedidoVenda WHERE CodPedido = %1").arg(alheia))
                     .toInt(),
                 0);
    }

    // The probe: "Offline" within five seconds of losing the server, F2 refused; "Online" again after.
    void probeGoesOfflineAndBack() {
        TGravadorMensagens g;
        QSignalSpy verificada(F.get(), &TFrmPedido::ConexaoVerificada);
        TParametrosConexao p = Lumetra(QStringLiteral("vareko_t_pedido_telas"));
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        QVERIFY(verificada.wait(6000));
        QCOMPARE(verificada.last().first().toBool(), false);
        QCOMPARE(Texto(F.get(), "lblConecta"), QStringLiteral("Offline"));
        QVERIFY(!Filho(F.get(), "ImgOffline")->isHidden());
        QVERIFY(Filho(F.get(), "ImgOnline")->isHidden());
        Capturar(F.get(), QStringLiteral("tela_pdv_offline"));
        Tecla(Qt::Key_F2);
        QCOMPARE(g->Vistas.last().Texto,
                 QStringLiteral("Sem conexão com a Internet. Operação não realizada."));
        QCOMPARE(Foco(), Edit(F.get(), "EdtCodBarras"));
        QCOMPARE(Caption(), QStringLiteral("Venda em Andamento"));
        QVERIFY(Filho(F.get(), "BtnIncluir")->isEnabled()); // started without connection: F2 again
        QVERIFY(!Filho(F.get(), "BtnPagamento")->isEnabled());
        DM->Conn.Configurar(Lumetra(QStringLiteral("vareko_t_pedido_telas")));
        QVERIFY(verificada.wait(6000));
        QCOMPARE(verificada.last().first().toBool(), true);
        QCOMPARE(Texto(F.get(), "lblConecta"), QStringLiteral("Online"));
        Tecla(Qt::Key_F2);
        QVERIFY(Filho(F.get(), "BtnPagamento")->isEnabled());
        QVERIFY(Texto(F.get(), "EdtCodigo").toInt() > 0);
    }
};

QTEST_MAIN(TstPedidoTelas)
#include "tst_pedido_telas.moc"
