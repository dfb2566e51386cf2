// The main window: every entry behind its check, screens created afresh, the wait cursor, the end
// of the program. Driven headless with the screens replaced by stand-ins that close at once.
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UAplicacao.h"
#include "UCaixaController.h"
#include "UTelas.h"
#include "UVersao.h"
#include "U_Principal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Both are names held as literals: the object name that Acionar() searches for and the key under
// which the screen is registered.
struct TEntrada {
    const char *Controle; // button or menu action
    const char *Tela;     // the screen it opens
};
// Every entry but "Venda", "Pedido de Vendas" and "Sair" asks for a manager.
const TEntrada EntradasGerente[] = {
    {"BtnFornecedor", "TFrmFornecedores"},
    {"BtnProdutos", "TFrmProduto"},
    {"BtnEmbalagem", "TFrmCadEmbalagem"},
    {"btnCaixa", "TFrmCaixa"},
    {"BtnClientes", "TFrmUsuario"},
    {"BtnFuncionarios", "TFrmVendedor"},
    {"ActFuncionarios", "TFrmVendedor"},
    {"ActProdutos", "TFrmProduto"},
    {"ActFornecedores", "TFrmFornecedores"},
    {"ActUsuario", "TFrmUsuario"},
    {"ActConfiguracaoFiscal", "TFrmConfiguracaoFiscal"},
    {"ActPainelFiscal", "TFrmPainelFiscal"},
    {"ActCancelamentoNfce", "TFrmCancelamentoNfce"},
    {"ActInutilizacaoNfce", "TFrmInutilizacaoNfce"},
    {"ActMovimento", "TFrmMovimentoEstoque"},
    {"ActContagemEstoque", "TFrmContagemEstoque"},
    {"ActRelCurvaAbc", "TFrmRelAbc"},
    {"ActRelVendas", "TFrmRelVendas"},
    {"ActRelFechamento", "TFrmRelFechamento"},
    {"ActRelEstoque", "RelatorioEstoque"},
    {"ActRelCancelados", "TFrmRelCancelados"},
    {"ActRelNotasFiscais", "TFrmRelNotasFiscais"},
    {"ActCaixaCadastro", "TFrmCaixa"},
    {"ActCaixaAbertura", "TFrmAberturaCaixa"},
    {"ActCaixaFechamento", "TFrmFechamentoCaixa"},
    {"ActContasPagar", "TFrmContasPagar"},
    {"ActContasReceber", "TFrmContasReceber"},
};

// Opens a register straight through the controller, without the window. A value of 0 is accepted
// here too, which closedRegisterKeepsTheSaleShut() relies on.
bool CaixaAberto(int caixa, double valor) {
    TCaixaController c;
    c.CaixaModel->CaixaId = caixa;
    c.CaixaModel->CodFunc = 1;
    c.CaixaModel->ValorInicial = TMoeda::FromDouble(valor);
    return c.AbrirCaixa();
}

// Tests close what they opened with this, since the register state lives in the database and
// outlasts the test.
bool CaixaFechado(int caixa) {
    TCaixaController c;
    c.CaixaModel->CaixaId = caixa;
    return c.FecharCaixa();
}

} // namespace

class TstPrincipal : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    std::function<void()> EncerramentoAnterior;
    int Encerramentos = 0;
    QStringList Criadas;                          // screens created, in order
    // A QPointer turns null when its object is destroyed, which shows that a closed screen was
    // also freed.
    QList<QPointer<QDialog>> Instancias;          // and the objects, to see them freed
    // Lets a test look at the main window, or throw, in the middle of a creation. init() empties
    // it, so no lambda holding references to a finished test's locals is called later.
    std::function<void(const QString &)> AoCriar; // runs while a stand-in is being created

    // Registers the sales screen and every screen of the table. Some names occur twice, such as
    // TFrmProduto for a button and a menu action; the factory registered is the same in effect.
    void RegistrarSubstitutas() {
        QStringList nomes{QStringLiteral("TFrmPedido")};
        for (const TEntrada &e : EntradasGerente)
            nomes << QString::fromLatin1(e.Tela);
        for (const QString &nome : nomes)
            Telas::Registrar(nome, [this, nome](QWidget *dono) {
                // Runs before anything is recorded or allocated, so a hook that throws leaves no
                // entry in Criadas and no dialog behind.
                if (AoCriar) AoCriar(nome);
                Criadas << nome;
                auto *tela = new QDialog(dono);
                tela->setObjectName(nome);
                Instancias << tela;
                QTimer::singleShot(0, tela, &QDialog::reject);
                return tela;
            });
    }

    // Tries a tool button first, then a menu action. QFAIL for an unknown name marks the test as
    // failed but returns only from this helper, so the caller runs on.
    static void Acionar(TFrmPrincipal &janela, const char *nome) {
        if (auto *botao = janela.findChild<QToolButton *>(QString::fromLatin1(nome)))
            QTest::mouseClick(botao, Qt::LeftButton);
        else if (auto *acao = janela.findChild<QAction *>(QString::fromLatin1(nome)))
            acao->trigger();
        else
            QFAIL(nome);
    }

private slots:
    void initTestCase() {
        Sessao = std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_principal"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        EncerramentoAnterior = TrocarEncerramento([this] { ++Encerramentos; });
    }
    // The replacement captures this, so the earlier hook goes back before the test object is
    // destroyed.
    void cleanupTestCase() { TrocarEncerramento(EncerramentoAnterior); }
    // Runs before every test. Encerramentos is not reset, so tests compare it with a value taken
    // beforehand.
    void init() {
        Criadas.clear();
        Instancias.clear();
        AoCriar = nullptr;
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("gerente")));
    }

    // Has to stay the first test: the registrations made at its end are not taken back, and the
    // later tests depend on them.
    void screenNotInThisBuildSaysSo() {
        // Before the stand-ins are registered: the entry is there and checked, its screen is not.
        TGravadorMensagens g;
        TFrmPrincipal janela;
        Acionar(janela, "ActContasPagar");
        QCOMPARE(g->Textos(), QStringList{Telas::TextoIndisponivel()});
        RegistrarSubstitutas();
    }

    void captionCarriesTheVersion() {
        TFrmPrincipal janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(),
                 QStringLiteral("Vareko - Sistema de Controle Gerêncial Versão: 1.0.0.0"));
        QCOMPARE(versao(), QStringLiteral("1.0.0.0"));
        // One to four whole numbers are padded with zeros to four parts: "7" gives 7.0.0.0. Empty
        // text, a letter, a fifth part, an empty part or a minus sign gives the fixed 1.0.0, which
        // is not padded.
        for (const auto &[texto, esperado] : {std::pair{"2.3.4.5", "2.3.4.5"},
                                              {"1.2.3", "1.2.3.0"},
                                              {"7", "7.0.0.0"},
                                              {"", "1.0.0"},
                                              {"1.x.0", "1.0.0"},
                                              {"1.2.3.4.5", "1.0.0"},
                                              {"1..2", "1.0.0"},
                                              {"-1.0.0.0", "1.0.0"}})
            QCOMPARE(versaoDe(QString::fromLatin1(texto)), QString::fromLatin1(esperado));
        Fotos::Salvar(&janela, QStringLiteral("vareko_principal"));
    }

    void managerOpensEveryEntry() {
        QVERIFY(CaixaAberto(1, 100)); // the manager's register, and a register to close
        TGravadorMensagens g;
        TFrmPrincipal janela;
        QStringList esperadas;
        for (const TEntrada &e : EntradasGerente) {
            Acionar(janela, e.Controle);
            esperadas << QString::fromLatin1(e.Tela);
        }
        Acionar(janela, "BtnPedido");
        Acionar(janela, "ActPedidoVendas");
        esperadas << QStringLiteral("TFrmPedido") << QStringLiteral("TFrmPedido");
        QCOMPARE(Criadas, esperadas);
        QVERIFY(g->Vistas.isEmpty());
        // Each screen was created afresh and freed when it closed.
        for (const auto &tela : Instancias)
            QVERIFY(tela.isNull());
        // Left open, register 1 would break closingNeedsAnOpenRegister(), which expects the
        // manager's register to be closed.
        QVERIFY(CaixaFechado(1));
    }

    // The permission is checked before any screen is created: each manager entry gives one
    // message, and Criadas stays empty.
    void cashierGetsThePermissionMessageEverywhereButSaleAndExit() {
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("caixa")));
        QVERIFY(CaixaAberto(2, 50)); // the cashier's register
        TGravadorMensagens g;
        TFrmPrincipal janela;
        for (const TEntrada &e : EntradasGerente) {
            // Counted for each entry, so one that says nothing cannot be hidden by another that
            // speaks twice.
            const int antes = g->Vistas.size();
            Acionar(janela, e.Controle);
            QCOMPARE(g->Vistas.size(), antes + 1);
            QCOMPARE(g->Vistas.last().Texto, QStringLiteral("Este login não tem permissão!"));
        }
        QVERIFY(Criadas.isEmpty());
        Acionar(janela, "BtnPedido");
        QCOMPARE(Criadas, QStringList{QStringLiteral("TFrmPedido")});
        // Still one message per manager entry, so opening the sale added none.
        QCOMPARE(g->Vistas.size(), int(std::size(EntradasGerente)));
        QVERIFY(CaixaFechado(2));
    }

    // Three attempts at the sale: with no open register, with one opened at 0, and with the
    // database out of reach. The first two are refused with the same message, the third opens the
    // screen.
    void closedRegisterKeepsTheSaleShut() {
        QVERIFY(TSessaoTeste::Entrar(QStringLiteral("caixa")));
        TGravadorMensagens g;
        TFrmPrincipal janela;
        Acionar(janela, "BtnPedido");
        QVERIFY(CaixaAberto(2, 0)); // opened with 0 counts as closed
        Acionar(janela, "ActPedidoVendas");
        QVERIFY(Criadas.isEmpty());
        QCOMPARE(g->Vistas.size(), 2);
        for (const auto &m : g->Vistas) {
            QCOMPARE(m.Texto, QStringLiteral("Este caixa esta fechado !"));
            QCOMPARE(m.Titulo, QStringLiteral("VAREKO"));
            QCOMPARE(m.Icone, TIcone::Informacao);
        }
        // A failed look-up does not keep the cashier from the sales screen.
        TParametrosConexao p = DbFixture::Lumetra(QStringLiteral("vareko_t_principal"));
        p.Socket = QStringLiteral("/nonexistent/mysqld.sock");
        DM->Conn.Configurar(p);
        Acionar(janela, "BtnPedido");
        // Restored right after the click, since this class has no cleanup() to do it and
        // CaixaFechado() below needs the database.
        DM->Conn.Configurar(DbFixture::Lumetra(QStringLiteral("vareko_t_principal")));
        // The list was empty after the two refusals, so this one screen comes from the attempt
        // without a database.
        QCOMPARE(Criadas, QStringList{QStringLiteral("TFrmPedido")});
        QVERIFY(CaixaFechado(2));
    }

    // The manager has the permission, yet without an open register the closing screen is not
    // created and a warning appears instead.
    void closingNeedsAnOpenRegister() {
        TGravadorMensagens g;
        TFrmPrincipal janela;
        Acionar(janela, "ActCaixaFechamento");
        QVERIFY(Criadas.isEmpty());
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("O caixa está Fechado."));
        QCOMPARE(g->Vistas[0].Titulo, QStringLiteral("Vareko"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Aviso);
    }

    // The cursor and the status text exist only during the creation, so the AoCriar hook samples
    // them from inside it and the checks follow once the entry has returned.
    void waitCursorWhileProductOrMovementScreenIsCreated() {
        TFrmPrincipal janela;
        QStatusBar *status = janela.findChild<QStatusBar *>(QStringLiteral("Status"));
        QVERIFY(status);
        QString texto;
        bool espera = false;
        AoCriar = [&](const QString &) {
            espera =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            texto = status->currentMessage();
        };
        Acionar(janela, "BtnProdutos");
        QVERIFY(espera);
        QCOMPARE(texto, QStringLiteral("Aguarde, conectando ao servidor..."));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(status->currentMessage().isEmpty());

        // The hook overwrites both values on each creation, so these results belong to the
        // movement screen: it has the wait cursor but, unlike the product screen, no status text.
        Acionar(janela, "ActMovimento");
        QVERIFY(espera);
        QVERIFY(texto.isEmpty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // A screen whose creation fails: the standard error box, and no wait cursor left behind.
        TGravadorMensagens g;
        // The exception leaves the factory in the middle of the creation; the main window must
        // catch it and still take back the cursor and the status text.
        AoCriar = [](const QString &) { throw std::runtime_error("falhou"); };
        Acionar(janela, "ActProdutos");
        QCOMPARE(g->Vistas.size(), 1);
        QCOMPARE(g->Vistas[0].Texto, QStringLiteral("falhou"));
        QCOMPARE(g->Vistas[0].Icone, TIcone::Erro);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(status->currentMessage().isEmpty());
    }

    // The exit button and closing the window must behave alike: Fechada is emitted, the window
    // disappears and the program end is called exactly once.
    void exitAndCloseBoxEndTheProgram() {
        for (const bool pelaCaixa : {false, true}) {
            const int antes = Encerramentos;
            TFrmPrincipal janela;
            bool fechada = false;
            connect(&janela, &TFrmPrincipal::Fechada, this, [&] { fechada = true; });
            janela.show();
            if (pelaCaixa)
                janela.close();
            else
                Acionar(janela, "BtnSair");
            QVERIFY(fechada);
            QVERIFY(!janela.isVisible());
            QCOMPARE(Encerramentos, antes + 1);
        }
    }
};

// Slots run in declaration order, which the registration done in the first test relies on.
QTEST_MAIN(TstPrincipal)
#include "tst_principal.moc"
