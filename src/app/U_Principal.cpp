#include "U_Principal.h"
#include "ui_U_Principal.h"

#include "UAplicacao.h"
#include "UCaixaController.h"
#include "UMensagem.h"
#include "UTelas.h"
#include "UUsuarioController.h"
#include "UVersao.h"
#include "U_Dm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <functional>

TFrmPrincipal *FrmPrincipal = nullptr;

namespace {

// The buttons' pictures: a coloured tile with a white sign, drawn so that no picture file is needed.
QIcon Icone(QChar sinal, const QColor &cor) {
    QPixmap p(80, 80);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(cor);
    g.drawRoundedRect(QRectF(2, 2, 76, 76), 14, 14);
    QFont fonte = g.font();
    fonte.setPixelSize(46);
    fonte.setBold(true);
    g.setFont(fonte);
    g.setPen(Qt::white);
    g.drawText(QRectF(0, 0, 80, 80), Qt::AlignCenter, QString(sinal));
    return QIcon(p);
}

} // namespace

TFrmPrincipal::TFrmPrincipal(QWidget *dono)
    : QMainWindow(dono, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TFrmPrincipal>()) {
    ui->setupUi(this);
    ui->BtnFornecedor->setIcon(Icone(u'⌂', QColor(0x2e, 0x7d, 0x32)));
    ui->BtnProdutos->setIcon(Icone(u'☰', QColor(0x1f, 0x4e, 0x79)));
    ui->BtnEmbalagem->setIcon(Icone(u'▣', QColor(0x6d, 0x4c, 0x41)));
    ui->btnCaixa->setIcon(Icone(u'$', QColor(0x00, 0x83, 0x8f)));
    ui->BtnClientes->setIcon(Icone(u'☺', QColor(0x5e, 0x35, 0xb1)));
    ui->BtnFuncionarios->setIcon(Icone(u'☻', QColor(0x39, 0x49, 0xab)));
    ui->BtnPedido->setIcon(Icone(u'✔', QColor(0xef, 0x6c, 0x00)));
    ui->BtnSair->setIcon(Icone(u'✖', QColor(0xc6, 0x28, 0x28)));

    // Each entry runs protected: an error while opening a screen reaches the operator in the standard
    // error box and the main window goes on.
    const auto entrada = [this](std::function<void()> acao) {
        return [this, acao = std::move(acao)] {
            try {
                acao();
            } catch (const std::exception &e) {
                Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
            }
        };
    };
    const auto gerente = [this, entrada](const char *tela) {
        return entrada([this, tela] { AbrirGerente(QString::fromLatin1(tela)); });
    };
    const auto produtos = entrada([this] {
        AbrirAguardando(QStringLiteral("TFrmProduto"), QStringLiteral("Aguarde, conectando ao servidor..."));
    });
    const auto movimento =
        entrada([this] { AbrirAguardando(QStringLiteral("TFrmMovimentoEstoque"), QString()); });
    const auto venda = entrada([this] { AbrirVenda(); });

    connect(ui->BtnFornecedor, &QToolButton::clicked, this, gerente("TFrmFornecedores"));
    connect(ui->BtnProdutos, &QToolButton::clicked, this, produtos);
    connect(ui->BtnEmbalagem, &QToolButton::clicked, this, gerente("TFrmCadEmbalagem"));
    connect(ui->btnCaixa, &QToolButton::clicked, this, gerente("TFrmCaixa"));
    connect(ui->BtnClientes, &QToolButton::clicked, this, gerente("TFrmUsuario"));
    connect(ui->BtnFuncionarios, &QToolButton::clicked, this, gerente("TFrmVendedor"));
    connect(ui->BtnPedido, &QToolButton::clicked, this, venda);
    connect(ui->BtnSair, &QToolButton::clicked, this, &QWidget::close);

    connect(ui->ActFuncionarios, &QAction::triggered, ui->BtnFuncionarios, &QToolButton::click);
    connect(ui->ActProdutos, &QAction::triggered, ui->BtnProdutos, &QToolButton::click);
    connect(ui->ActFornecedores, &QAction::triggered, this, gerente("TFrmFornecedores"));
    connect(ui->ActUsuario, &QAction::triggered, this, gerente("TFrmUsuario"));
    connect(ui->ActConfiguracaoFiscal, &QAction::triggered, this, gerente("TFrmConfiguracaoFiscal"));
    connect(ui->ActPainelFiscal, &QAction::triggered, this, gerente("TFrmPainelFiscal"));
    connect(ui->ActMovimento, &QAction::triggered, this, movimento);
    connect(ui->ActContagemEstoque, &QAction::triggered, this, gerente("TFrmContagemEstoque"));
    connect(ui->ActPedidoVendas, &QAction::triggered, this, venda);
    connect(ui->ActCancelamentoNfce, &QAction::triggered, this, gerente("TFrmCancelamentoNfce"));
    connect(ui->ActInutilizacaoNfce, &QAction::triggered, this, gerente("TFrmInutilizacaoNfce"));
    connect(ui->ActRelCurvaAbc, &QAction::triggered, this, gerente("TFrmRelAbc"));
    connect(ui->ActRelVendas, &QAction::triggered, this, gerente("TFrmRelVendas"));
    connect(ui->ActRelFechamento, &QAction::triggered, this, gerente("TFrmRelFechamento"));
    connect(ui->ActRelEstoque, &QAction::triggered, this, gerente("RelatorioEstoque"));
    connect(ui->ActRelCancelados, &QAction::triggered, this, gerente("TFrmRelCancelados"));
    connect(ui->ActRelNotasFiscais, &QAction::triggered, this, gerente("TFrmRelNotasFiscais"));
    connect(ui->ActCaixaCadastro, &QAction::triggered, this, gerente("TFrmCaixa"));
    connect(ui->ActCaixaAbertura, &QAction::triggered, this, gerente("TFrmAberturaCaixa"));
    connect(ui->ActCaixaFechamento, &QAction::triggered, this, entrada([this] { AbrirFechamento(); }));
    connect(ui->ActContasPagar, &QAction::triggered, this, gerente("TFrmContasPagar"));
    connect(ui->ActContasReceber, &QAction::triggered, this, gerente("TFrmContasReceber"));
    connect(ui->ActTrocarUsuario, &QAction::triggered, this, [this] {
        FTrocarUsuario = true;
        close();
    });
}

TFrmPrincipal::~TFrmPrincipal() = default;

void TFrmPrincipal::showEvent(QShowEvent *evento) {
    if (const QScreen *tela = screen()) setGeometry(tela->geometry());
    setWindowTitle(QStringLiteral("Vareko - Sistema de Controle Gerêncial Versão: ") + versao());
    QMainWindow::showEvent(evento);
}

void TFrmPrincipal::closeEvent(QCloseEvent *evento) {
    evento->accept();
    emit Fechada();
    if (!FTrocarUsuario) EncerrarPrograma();
}

bool TFrmPrincipal::Permissao() {
    return TUsuarioController().Permissao();
}

void TFrmPrincipal::AbrirGerente(const QString &tela) {
    if (Permissao()) Telas::Abrir(tela, this);
}

void TFrmPrincipal::AbrirVenda() {
    TCaixaController caixa;
    caixa.CaixaModel->CaixaId = DM->Sessao.Caixa();
    // A failed look-up does not keep the operator from the sales screen.
    if (caixa.ConsultaValorInicial() && caixa.CaixaModel->ValorInicial == TMoeda()) {
        Mensagem::Mostrar(QStringLiteral("Este caixa esta fechado !"), QStringLiteral("VAREKO"),
                          TIcone::Informacao, this);
        return;
    }
    Telas::Abrir(QStringLiteral("TFrmPedido"), this);
}

void TFrmPrincipal::AbrirFechamento() {
    if (!Permissao()) return;
    if (!TCaixaController().EstatusCaixa()) {
        Mensagem::Mostrar(QStringLiteral("O caixa está Fechado."), QStringLiteral("Vareko"), TIcone::Aviso,
                          this);
        return;
    }
    Telas::Abrir(QStringLiteral("TFrmFechamentoCaixa"), this);
}

void TFrmPrincipal::AbrirAguardando(const QString &tela, const QString &aviso) {
    if (!Permissao()) return;
    if (!Telas::Existe(tela)) {
        Telas::Abrir(tela, this); // says plainly that the screen is not available
        return;
    }
    // Creating the screen reads from the server: the operator sees that it is waiting.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->Status->showMessage(aviso);
    bool esperando = true;
    const auto criada = [this, &esperando] {
        if (!esperando) return;
        esperando = false;
        QApplication::restoreOverrideCursor();
        ui->Status->clearMessage();
    };
    const auto fim = qScopeGuard([&] {
        criada(); // also when creating it failed
        ui->Status->clearMessage();
    });
    Telas::Abrir(tela, this, [&](QDialog &) { criada(); });
}
