#include "UPedido.h"
#include "ui_UPedido.h"

#include "UChamaImagem.h"
#include "UControles.h"
#include "UCupomVenda.h"
#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMemTableModel.h"
#include "UMensagem.h"
#include "UPedidoVendaController.h"
#include "USondaConexao.h"
#include "UTelas.h"
#include "UTipoPagamento.h"
#include "UUsuarioController.h"
#include "U_Dm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// The items grid's title row: two lines high, so that a title of two words ("VALOR UNITÁRIO") wraps
// and its column need be no wider than its values and the title on two lines. Its height is worked out
// from the font, not by measuring every title again at each reload of the grid (each item rung up).
class TCabecalhoItens : public QHeaderView {
public:
    explicit TCabecalhoItens(QWidget *pai) : QHeaderView(Qt::Horizontal, pai) {
        setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    }
    QSize sizeHint() const override { return {length(), 2 * fontMetrics().lineSpacing() + 12}; }
};

// Room around a cell's or a title's text.
constexpr int MargemColuna = 12;

// The narrowest width at which a title fits the two lines of the title row, broken between words.
int LarguraTitulo(const QFontMetrics &medida, const QString &titulo) {
    const QStringList palavras = titulo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int largura = medida.horizontalAdvance(titulo);
    for (qsizetype i = 1; i < palavras.size(); ++i)
        largura =
            std::min(largura, std::max(medida.horizontalAdvance(palavras.mid(0, i).join(QLatin1Char(' '))),
                                       medida.horizontalAdvance(palavras.mid(i).join(QLatin1Char(' ')))));
    return largura;
}

constexpr int ColunaProduto = 2;

// The product's name: on one line when it fits its column, else on two lines in a smaller type, so
// that a long name is read whole within the row's height; what still does not fit ends in "…", and
// the cell's tooltip holds the whole name.
class TNomeProduto : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QFont Menor(QFont fonte) {
        fonte.setPointSizeF(fonte.pointSizeF() * 0.8);
        return fonte;
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const override {
        QStyleOptionViewItem opt = opcao;
        initStyleOption(&opt, indice);
        const QWidget *grade = opt.widget;
        QStyle *estilo = grade ? grade->style() : QApplication::style();
        const int margem = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1;
        const QRect area =
            estilo->subElementRect(QStyle::SE_ItemViewItemText, &opt, grade).adjusted(margem, 0, -margem, 0);
        if (opt.fontMetrics.horizontalAdvance(opt.text) <= area.width()) {
            QStyledItemDelegate::paint(p, opcao, indice);
            return;
        }
        const QString nome = opt.text;
        opt.text.clear();
        estilo->drawControl(QStyle::CE_ItemViewItem, &opt, p, grade); // the cell without its text
        const QFont fonte = Menor(opt.font);
        const QFontMetrics medida(fonte);
        // the first line breaks between words where it can
        QTextLayout layout(nome, fonte);
        QTextOption quebra;
        quebra.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(quebra);
        layout.beginLayout();
        QTextLine primeira = layout.createLine();
        primeira.setLineWidth(area.width());
        const int corte = primeira.textStart() + primeira.textLength();
        layout.endLayout();
        const int altura = medida.lineSpacing();
        const int linhas = corte < nome.size() ? 2 : 1;
        const int topo = area.top() + (area.height() - linhas * altura) / 2;
        p->save();
        p->setFont(fonte);
        const QPalette::ColorGroup grupo =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        p->setPen(opt.palette.color(grupo, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
        p->drawText(QRect(area.left(), topo, area.width(), altura), Qt::AlignLeft | Qt::AlignVCenter,
                    nome.left(corte).trimmed());
        if (linhas == 2)
            p->drawText(QRect(area.left(), topo + altura, area.width(), altura),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        medida.elidedText(nome.mid(corte).trimmed(), Qt::ElideRight, area.width()));
        p->restore();
    }
    bool helpEvent(QHelpEvent *evento, QAbstractItemView *vista, const QStyleOptionViewItem &opcao,
                   const QModelIndex &indice) override {
        if (evento->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(evento, vista, opcao, indice);
        QToolTip::showText(evento->globalPos(), indice.data().toString(), vista);
        return true;
    }
};

// The sum of a money column over every row of the items grid (the column looked up once).
TMoeda SomaDaColuna(const TMemTable &itens, const QString &campo) {
    TMoeda soma;
    if (itens.IsEmpty()) return soma;
    const int coluna = itens.IndiceCampo(campo);
    if (coluna < 0) return itens.Campo(0, campo).AsCurrency(); // raises: no such column
    for (int i = 0; i < itens.RecordCount(); ++i)
        soma = soma + TCampo(&itens, coluna, i).AsCurrency();
    return soma;
}

const QString CaixaLivre = QStringLiteral("Caixa Livre");
const QString VendaEmAndamento = QStringLiteral("Venda em Andamento");
const QString TextoSemConexao = QStringLiteral("Sem conexão com a Internet. Operação não realizada.");

QPixmap Sinal(const QColor &cor) {
    QPixmap p(28, 28);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(cor.darker(130), 2));
    g.setBrush(cor);
    g.drawEllipse(QRectF(3, 3, 22, 22));
    return p;
}

} // namespace

TFrmPedido::TFrmPedido(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmPedido>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
    new TEnterComoTab(this);

    // The register name sits inside the state panel, at its left; the state is centred in the rest.
    ui->lblNomeCaixa->setParent(ui->PnPesquisar);
    ui->PnPesquisar->installEventFilter(this);
    ui->PnPesquisar->setFocusPolicy(Qt::ClickFocus);

    ui->ImgOnline->setPixmap(Sinal(QColor(0x2e, 0xb8, 0x4a)));
    ui->ImgOffline->setPixmap(Sinal(QColor(0xd3, 0x2f, 0x2f)));
    ui->lblConecta->setStyleSheet(QStringLiteral("color: #1b7d3a;"));
    ui->EdtTotalPedido->setFocusPolicy(Qt::NoFocus);
    Controles::SoDigitos(ui->EdtCodigo);
    Controles::Maiusculas(ui->EdtVendedor);

    MontarGrade();
    LigarTeclas();
    IniciarRelogios();
}

// The items grid: its columns, the title row on two lines and the product's name in what is left.
void TFrmPedido::MontarGrade() {
    FGrade = new TMemTableModel(&DM->CdsItemPedido, this);
    const auto centro = Qt::AlignCenter;
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    FGrade->DefinirColunas(
        {{QStringLiteral("Codigo"), QStringLiteral("CÓDIGO DE BARRAS"), {}, {}, centro},
         {QStringLiteral("CodItem"), QStringLiteral("ITEM"), {}, {}, centro},
         {QStringLiteral("Produto"), QStringLiteral("PRODUTO"), {}, {}, {}},
         {QStringLiteral("QuantTela"), QStringLiteral("QUANTIDADE"), {}, {}, centro},
         {QStringLiteral("Unidade"), QStringLiteral("UN"), {}, {}, {}},
         {QStringLiteral("Desconto"), QStringLiteral("DESC %"), QStringLiteral("#,##0.00"), {}, centro},
         {QStringLiteral("ValorUnitario"),
          QStringLiteral("VALOR UNITÁRIO"),
          QStringLiteral("#,##0.00"),
          {},
          direita},
         {QStringLiteral("Total"), QStringLiteral("TOTAL"), QStringLiteral("#,##0.00"), {}, direita}});
    ui->JvDBGrid1->setHorizontalHeader(new TCabecalhoItens(ui->JvDBGrid1));
    ui->JvDBGrid1->setModel(FGrade);
    ui->JvDBGrid1->verticalHeader()->setVisible(false);
    ui->JvDBGrid1->verticalHeader()->setDefaultSectionSize(34);
    // The product's name takes whatever the other columns leave: they are as wide as their values
    // and their title on two lines (AjustarColunas, at each reload and when shown).
    QHeaderView *cab = ui->JvDBGrid1->horizontalHeader();
    for (int c = 0; c < FGrade->columnCount(); ++c)
        cab->setSectionResizeMode(c, c == ColunaProduto ? QHeaderView::Stretch : QHeaderView::Fixed);
    ui->JvDBGrid1->setTextElideMode(Qt::ElideRight);
    ui->JvDBGrid1->setItemDelegateForColumn(ColunaProduto, new TNomeProduto(ui->JvDBGrid1));
    connect(FGrade, &QAbstractItemModel::modelReset, ui->JvDBGrid1, [this] {
        AjustarColunas();
        ui->JvDBGrid1->scrollToBottom();
    });
}

// The function keys and buttons.
void TFrmPedido::LigarTeclas() {
    auto atalho = [this](Qt::Key tecla, auto acao) {
        auto *s = new QShortcut(QKeySequence(tecla), this);
        s->setContext(Qt::WindowShortcut);
        s->setAutoRepeat(false);
        connect(s, &QShortcut::activated, this, acao);
    };
    atalho(Qt::Key_F2, [this] {
        if (ui->BtnIncluir->isEnabled()) NovaVenda();
    });
    atalho(Qt::Key_F3, [this] { CancelarVenda(); });
    atalho(Qt::Key_F4, [this] { ExcluirItem(); });
    atalho(Qt::Key_F5, [this] { Sangria(); });
    atalho(Qt::Key_F6, [this] { ConsultaPreco(); });
    atalho(Qt::Key_F7, [this] {
        if (ui->BtnPagamento->isEnabled() && !TPedidoVendaController::VerificaItens()) Pagamento();
    });
    atalho(Qt::Key_F10, [this] { Finalizar(); });
    atalho(Qt::Key_F12, [this] {
        if (ui->BtnMultiplicador->isEnabled()) Multiplicador();
    });
    connect(ui->BtnIncluir, &QPushButton::clicked, this, &TFrmPedido::NovaVenda);
    connect(ui->btnDeletar, &QPushButton::clicked, this, &TFrmPedido::CancelarVenda);
    connect(ui->BtnDeletarItem, &QPushButton::clicked, this, &TFrmPedido::ExcluirItem);
    connect(ui->BtnSangria, &QPushButton::clicked, this, &TFrmPedido::Sangria);
    connect(ui->BtnConsultaPreco, &QPushButton::clicked, this, &TFrmPedido::ConsultaPreco);
    connect(ui->BtnPagamento, &QPushButton::clicked, this, &TFrmPedido::Pagamento);
    connect(ui->BtnFinalizar, &QPushButton::clicked, this, &TFrmPedido::Finalizar);
    connect(ui->BtnMultiplicador, &QPushButton::clicked, this, &TFrmPedido::Multiplicador);
    connect(ui->BtnInserirItem, &QPushButton::clicked, this, &TFrmPedido::InserirItem);
    // Only Enter in the barcode field (the scanner ends each code with it) rings the item up: the
    // field losing the focus, to a click on the grid say, never does.
    TEnterComoTab::AceitaEnter(ui->EdtCodBarras);
    ui->EdtCodBarras->installEventFilter(this);
}

// The clock, and the connection check on its own period.
void TFrmPedido::IniciarRelogios() {
    FRelogio = new QTimer(this);
    FRelogio->setInterval(1000);
    connect(FRelogio, &QTimer::timeout, this, [this] { ui->JvTimeEdit1->setTime(QTime::currentTime()); });
    FRelogio->start();
    ui->JvTimeEdit1->setTime(QTime::currentTime());
    FSonda = TPedidoVendaController::VigiarConexao(this);
    connect(FSonda, &TSondaConexao::Verificada, this, &TFrmPedido::AplicarConexao);
    FSondagem = new QTimer(this);
    FSondagem->setInterval(TPedidoVendaController::PeriodoSondagem);
    connect(FSondagem, &QTimer::timeout, this, &TFrmPedido::SondarConexao);
    FSondagem->start();
    // the fiscal notes still to be sent go in the background, whatever the till is doing
    FEnvioNfce = new TEnvioFilaNfce(this);
    FFilaNfce = new QTimer(this);
    FFilaNfce->setInterval(PeriodoFilaNfce);
    connect(FFilaNfce, &QTimer::timeout, this, &TFrmPedido::EnviarFilaNfce);
    FFilaNfce->start();
}

void TFrmPedido::EnviarFilaNfce() {
    if (Online()) TPedidoVendaController::EnviarFilaNfce(*FEnvioNfce);
}

TFrmPedido::~TFrmPedido() {
    FSondagem->stop(); // a check under way ends on its own: closing never waits for it
    FFilaNfce->stop(); // a pass under way is waited for (its calls are bounded)
}

void TFrmPedido::showEvent(QShowEvent *evento) {
    if (QScreen *tela = screen()) setGeometry(tela->geometry());
    QDialog::showEvent(evento);
    Limpar();
    ui->lblNomeCaixa->setText(DM->Sessao.FieldByName(QStringLiteral("NomeCaixa")).AsString());
    PosicionarNomeCaixa();
    AjustarColunas();
    ui->PnPesquisar->setFocus();
}

void TFrmPedido::AjustarColunas() {
    QTableView *grade = ui->JvDBGrid1;
    QHeaderView *cab = grade->horizontalHeader();
    grade->ensurePolished();
    cab->ensurePolished();
    const QFontMetrics valores(grade->font());
    const QFontMetrics titulos(cab->font());
    const int linhas = FGrade->rowCount();
    for (int c = 0; c < FGrade->columnCount(); ++c) {
        if (c == ColunaProduto) continue;
        int largura =
            LarguraTitulo(titulos, FGrade->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int r = 0; r < linhas; ++r)
            largura = std::max(largura, valores.horizontalAdvance(FGrade->index(r, c).data().toString()));
        if (cab->sectionSize(c) != largura + MargemColuna) cab->resizeSection(c, largura + MargemColuna);
    }
}

void TFrmPedido::reject() {}

bool TFrmPedido::eventFilter(QObject *alvo, QEvent *evento) {
    if (alvo == ui->EdtCodBarras && evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            !(tecla->modifiers() & ~Qt::KeypadModifier)) {
            // a key held down rings nothing more: each item takes a press of its own
            if (!tecla->isAutoRepeat()) InserirItem();
            return true;
        }
    }
    if (alvo == ui->PnPesquisar && (evento->type() == QEvent::Resize || evento->type() == QEvent::Show))
        PosicionarNomeCaixa();
    return QDialog::eventFilter(alvo, evento);
}

void TFrmPedido::PosicionarNomeCaixa() {
    QLabel *nome = ui->lblNomeCaixa;
    nome->adjustSize();
    nome->move(16, (ui->PnPesquisar->height() - nome->height()) / 2);
    ui->PnPesquisar->setContentsMargins(nome->width() + 24, 0, 16, 0);
} // Esc does not leave the till

void TFrmPedido::closeEvent(QCloseEvent *evento) {
    if (FPodeFechar)
        QDialog::closeEvent(evento);
    else
        evento->ignore();
}

// --- connection ----------------------------------------------------------------------------------

bool TFrmPedido::Online() const {
    return !ui->ImgOnline->isHidden();
}

void TFrmPedido::SondarConexao() {
    FSonda->Sondar();
}

void TFrmPedido::AplicarConexao(bool online) {
    ui->ImgOnline->setVisible(online);
    ui->ImgOffline->setVisible(!online);
    ui->lblConecta->setText(online ? QStringLiteral("Online") : QStringLiteral("Offline"));
    ui->lblConecta->setStyleSheet(online ? QStringLiteral("color: #1b7d3a;")
                                         : QStringLiteral("color: #d32f2f;"));
    emit ConexaoVerificada(online);
}

void TFrmPedido::SemConexao() {
    Avisar(TextoSemConexao, QStringLiteral("Vareko"), TIcone::Nenhum);
}

void TFrmPedido::Avisar(const QString &texto, const QString &titulo, TIcone icone) {
    Mensagem::Mostrar(texto, titulo, icone, this);
    FocarCodBarras();
}

void TFrmPedido::FocarCodBarras() {
    if (!ui->EdtCodBarras->isEnabled()) {
        setFocus();
        return;
    }
    ui->EdtCodBarras->setFocus();
    ui->EdtCodBarras->selectAll();
}

void TFrmPedido::Recusa(const QString &padrao, const QString &doBanco, bool caixaFechado) {
    if (caixaFechado)
        Avisar(QStringLiteral("O caixa foi fechado. Abra o caixa para continuar vendendo."),
               QStringLiteral("Vareko"), TIcone::Aviso);
    else
        Avisar(padrao + QLatin1Char(' ') + (doBanco.isEmpty() ? QStringLiteral("Tente novamente.") : doBanco),
               QStringLiteral("Vareko"), TIcone::Erro);
}

// --- screen state --------------------------------------------------------------------------------

void TFrmPedido::Limpar() {
    for (QLineEdit *e :
         {ui->EdtCodigo, ui->EdtDataPedido, ui->EdtVendedor, ui->EdtTotalPedido, ui->EdtCodBarras})
        e->clear();
    ui->DBImage1->clear();
    ui->DBImage1->repaint();
    if (QWidget *foco = focusWidget()) foco->clearFocus();
}

void TFrmPedido::MostrarTotal() {
    ui->EdtTotalPedido->setText(Formatacao::FormatFloat(QStringLiteral("#,0.00"), TotalPedido));
}

void TFrmPedido::VoltarLivre() {
    ui->BtnPagamento->setEnabled(false);
    ui->EdtCodBarras->setEnabled(false);
    Limpar();
    ui->PnPesquisar->setText(CaixaLivre);
    ui->PnCadastro->setEnabled(false);
    ui->BtnInserirItem->setEnabled(false);
    ui->BtnIncluir->setEnabled(true);
    TipoPagamento.clear();
    ui->btnDeletar->setEnabled(false);
    ui->BtnDeletarItem->setEnabled(false);
    ui->BtnMultiplicador->setEnabled(false);
    ui->JvDBGrid1->setEnabled(false);
    ui->PnTotal->setEnabled(false);
    CodPedido = 0;
    TotalPedido = TMoeda();
    Quantidade = 0;
}

void TFrmPedido::RestoreFocus() {
    if (FLastFocusedControl) FLastFocusedControl->setFocus();
}

// --- F2 -------------------------------------------------------------------------------------------

void TFrmPedido::NovaVenda() {
    TotalPedido = TMoeda();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->PnCadastro, ui->PnTotal, ui->JvDBGrid1,
                                                       ui->btnDeletar, ui->BtnDeletarItem, ui->BtnSangria,
                                                       ui->EdtCodBarras, ui->BtnMultiplicador})
        w->setEnabled(true);
    ui->BtnInserirItem->setEnabled(false);
    ui->EdtDataPedido->setText(DataHora::ToDateText(DataHora::Agora()));
    ui->PnPesquisar->setText(VendaEmAndamento);
    ui->EdtCodBarras->setFocus();
    if (!Online()) {
        SemConexao();
        return;
    }
    if (!CapaPedido()) {
        VoltarLivre();
        Recusa(QStringLiteral("Não foi possível iniciar a venda."), FRecusaInicio, FInicioCaixaFechado);
        return;
    }
    ui->BtnIncluir->setEnabled(false);
    ui->BtnPagamento->setEnabled(true);
    ui->EdtCodBarras->setFocus();
}

bool TFrmPedido::CapaPedido() {
    ui->BtnInserirItem->setEnabled(true);
    const TMemTable &u = DM->Sessao.Linha();
    CodVendedor = static_cast<int>(u.FieldByName(QStringLiteral("Codigo")).AsInteger());
    Caixa = static_cast<int>(u.FieldByName(QStringLiteral("Caixa")).AsInteger());
    NomeCaixa = u.FieldByName(QStringLiteral("NomeCaixa")).AsString();
    ui->EdtVendedor->setText(u.FieldByName(QStringLiteral("Nome")).AsString().toUpper());
    TPedidoVendaController c;
    TPedidoVendaModel &m = *c.PedidoVendaModel();
    m.Data = DataHora::Agora();
    m.Cliente = CodCliente;
    m.Vendedor = CodVendedor;
    m.Caixa = Caixa;
    // Only the sale this till has just started, never the last open sale of another till.
    CodPedido = c.IniciarVenda();
    FRecusaInicio = m.MensagemErro;
    FInicioCaixaFechado = m.CaixaFechado();
    if (CodPedido == 0) return false;
    ui->EdtCodigo->setText(QString::number(CodPedido));
    return true;
}

// --- item entry ------------------------------------------------------------------------------------

void TFrmPedido::InserirItem() {
    if (FInserindo || !ui->BtnPagamento->isEnabled()) return;
    FInserindo = true;
    const auto fim = qScopeGuard([this] { FInserindo = false; });
    // Offline, nothing is looked up either: the look-up would only fail with the server's raw error.
    if (!Online()) {
        SemConexao();
        Quantidade = 0;
        return;
    }
    try {
        const TMemTable &pedidos = DM->CdsPedidoVenda;
        CodPedido = static_cast<int>(pedidos.FieldByName(QStringLiteral("codigo")).AsInteger());
        DataPedido = pedidos.FieldByName(QStringLiteral("Data")).AsDateTime();
        if (CodigoLido().isEmpty()) {
            const QVariantMap escolha =
                Telas::Escolher(QStringLiteral("TFrmConsultaProduto"), this, [](QDialog &tela) {
                    tela.setProperty("Entrada", false);
                    tela.setProperty("ConsultaPreco", false);
                });
            if (!escolha.isEmpty())
                ui->EdtCodBarras->setText(escolha.value(QStringLiteral("CodigoBarras")).toString());
        }
        TPedidoVendaController c;
        TPedidoVendaModel &m = *c.PedidoVendaModel();
        m.CodBarras = CodigoLido();
        if (!c.ConsultaProdutoVenda()) {
            Quantidade = 0;
            Avisar(QStringLiteral("Produto não encontrado."), QStringLiteral("Vareko"), TIcone::Aviso);
            return;
        }
        if (!PrecificarItem(c)) return;
        if (!Online()) {
            SemConexao();
            Quantidade = 0;
            return;
        }
        GravarItem(c);
    } catch (const std::exception &e) {
        Quantidade = 0;
        if (!ConexaoPerdida()) Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        FocarCodBarras();
    }
}

// A code read or typed with blanks around it is the code without them, for the look-up and for the
// item alike.
QString TFrmPedido::CodigoLido() {
    const QString codigo = ui->EdtCodBarras->text().trimmed();
    if (codigo != ui->EdtCodBarras->text()) ui->EdtCodBarras->setText(codigo);
    return codigo;
}

// The item's quantity, price and total from the barcode just resolved, into the model; false (told)
// when the quantity is too large for the packaging.
bool TFrmPedido::PrecificarItem(TPedidoVendaController &c) {
    TPedidoVendaModel &m = *c.PedidoVendaModel();
    Produto = m.CodPro;
    if (Quantidade == 0) Quantidade = 1;
    Desconto = c.Desconto;
    // The stock units the packages hold, in 64 bits: a quantity too large for the stock's count is
    // refused rather than wrapped round.
    const std::int64_t unidades = std::int64_t(m.Fator) * Quantidade;
    if (unidades > std::numeric_limits<int>::max()) {
        Quantidade = 0;
        Avisar(QStringLiteral("Quantidade acima do limite para esta embalagem."), QStringLiteral("Vareko"),
               TIcone::Aviso);
        return false;
    }
    // The line shows the price of one package in whole cents, so that quantity x unit price is the
    // line's total; the discount is applied to the whole line and the total rounded once.
    PrecoVenda = (m.PrecoVenda * m.Fator).Centavos();
    Total = (PrecoVenda * Quantidade)
                .Percentual(TMoeda::FromDouble(100 - Desconto), TMoeda::TArredondamento::Centavo);
    m.CodPedido = CodPedido;
    m.Produto = Produto;
    m.QuantTela = Quantidade;
    m.Quantidade = static_cast<int>(unidades);
    m.ValorUnitario = PrecoVenda;
    m.Desconto = TMoeda::FromDouble(Desconto);
    m.Total = Total;
    return true;
}

// Stores the item, reloads the grid and the total, and shows the product's picture.
void TFrmPedido::GravarItem(TPedidoVendaController &c) {
    TPedidoVendaModel &m = *c.PedidoVendaModel();
    const int antes = DM->CdsItemPedido.RecordCount();
    bool gravado = c.InserirItem();
    bool recarregado = false;
    if (!gravado && Gateway::UltimaFalha().Tipo == TTipoFalha::ConexaoPerdida &&
        TPedidoVendaController::VariosServidores()) {
        // The link dropped with the item sent: whether it was stored is the database's to say (the
        // next server of the list answers), never a second scan's. A single server that failed is
        // not asked again at once (a hung one would hold the till twice as long): the next scan's
        // reload shows what it stored.
        if (!c.ConsultaItem()) {
            ConexaoPerdida();
            return;
        }
        recarregado = true;
        gravado = DM->CdsItemPedido.RecordCount() > antes;
    }
    if (!gravado) {
        if (!recarregado && ConexaoPerdida()) return;
        // The customer must not leave with an item that was never rung up.
        Recusa(QStringLiteral("Não foi possível incluir o item."), recarregado ? QString() : m.MensagemErro,
               m.CaixaFechado());
    } else if (recarregado || c.ConsultaItem()) {
        // The total of every item the grid now shows: an item stored while the previous reload failed
        // (the connection dropped in between) is counted as soon as the grid shows it.
        TotalPedido = SomaDaColuna(DM->CdsItemPedido, QStringLiteral("Total"));
        DM->CdsItemPedido.Last();
    }
    MostrarTotal();
    TImagemChamada::CarregarImagem(ui->DBImage1, m.CaminhoImg);
    Quantidade = 0;
    FocarCodBarras();
}

bool TFrmPedido::ConexaoPerdida() {
    if (TPedidoVendaController::Conectado()) return false;
    // The server went away before the probe noticed: the indicator shows it now, and the operator
    // gets the connection message rather than the server's raw error.
    AplicarConexao(false);
    SemConexao();
    Quantidade = 0;
    return true;
}

void TFrmPedido::Multiplicador() {
    // whatever the answer, the cashier goes on scanning
    const auto foco = qScopeGuard([this] { FocarCodBarras(); });
    QString resposta;
    if (!Mensagem::Entrada(QStringLiteral("Informe o Quantidade."), QStringLiteral("Quantidade:"), resposta,
                           false, this))
        return;
    try {
        const int q = Conversao::StrToInt(resposta);
        if (q < 1 || q > QuantidadeMaxima) {
            Avisar(QStringLiteral("Informe uma quantidade de 1 a 9.999."), QStringLiteral("Vareko"),
                   TIcone::Aviso);
            return;
        }
        Quantidade = q;
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
    }
}

// --- supervisor -----------------------------------------------------------------------------------

bool TFrmPedido::Autorizar(bool &cancelado) {
    const TPedidoVendaController::TConsentimento c = TPedidoVendaController::PedirConsentimento(this);
    cancelado = c.Cancelado;
    MotivoCancelamento = c.Motivo;
    CodGerente = c.Gerente;
    return c.Permitido;
}

// Without a consent, the logged-in user's own rights.
bool TFrmPedido::Permissao() {
    return TUsuarioController().Permissao();
}

// --- F4, F3 ----------------------------------------------------------------------------------------

void TFrmPedido::ExcluirItem() {
    // whatever the answer, the cashier goes on scanning
    const auto foco = qScopeGuard([this] { FocarCodBarras(); });
    if (TPedidoVendaController::VerificaItens()) {
        Avisar(QStringLiteral("Não há Itens para cancelar!"), QStringLiteral("VAREKO"), TIcone::Informacao);
        return;
    }
    bool cancelado = true;
    if (!Autorizar(cancelado) || cancelado) return;
    if (ui->BtnIncluir->isEnabled()) return;
    QString resposta;
    if (!Mensagem::Entrada(QStringLiteral("Informe o Número do Item para Cancelar."),
                           QStringLiteral("Número do Item:"), resposta, false, this) ||
        resposta.isEmpty())
        return;
    int item = 0;
    try {
        item = Conversao::StrToInt(resposta);
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    TPedidoVendaController c;
    TPedidoVendaModel &m = *c.PedidoVendaModel();
    m.CodItem = item;
    m.Gerente = CodGerente;
    m.MotivoCancelamento = MotivoCancelamento;
    m.CodPedido = static_cast<int>(DM->CdsPedidoVenda.FieldByName(QStringLiteral("Codigo")).AsInteger());
    if (!c.ExcluirItem()) {
        // a lost link is told as at item entry (light red, the connection message), nothing changed
        if (ConexaoPerdida()) return;
        // another refusal than the item's absence is told in the procedure's words
        const TFalha &falha = Gateway::UltimaFalha();
        const bool outra = falha.Tipo == TTipoFalha::Recusa && falha.Mensagem != u"Item não encontrado.";
        Avisar(outra ? falha.Mensagem : QStringLiteral("Item %1 não encontrado nesta venda.").arg(item),
               QStringLiteral("VAREKO"), TIcone::Aviso);
    }
    if (!c.ConsultaItem()) {
        if (!ConexaoPerdida())
            Avisar(QStringLiteral("Não foi possível recarregar os itens da venda. Tente novamente."),
                   QStringLiteral("Vareko"), TIcone::Erro);
        return;
    }
    TotalDesconto = SomaDaColuna(DM->CdsItemPedido, QStringLiteral("Desconto")).ToDouble();
    TotalPedido = SomaDaColuna(DM->CdsItemPedido, QStringLiteral("Total"));
    MostrarTotal();
    TImagemChamada::CarregarImagem(ui->DBImage1, TImagemChamada::SemImagem());
}

void TFrmPedido::CancelarVenda() {
    // whatever the answer, the cashier goes on scanning
    const auto foco = qScopeGuard([this] { FocarCodBarras(); });
    if (TPedidoVendaController::VerificaItens()) {
        Avisar(QStringLiteral("Não há Itens para cancelar!"), QStringLiteral("VAREKO"), TIcone::Informacao);
        return;
    }
    bool cancelado = true;
    if (!Autorizar(cancelado) || cancelado) return;
    if (!Mensagem::Perguntar(QStringLiteral("Deseja cancelar a Venda ?"), QStringLiteral("VAREKO"),
                             TIcone::Pergunta, this))
        return;
    if (ui->BtnIncluir->isEnabled() || DM->CdsPedidoVenda.RecNo() < 0) return;
    TPedidoVendaController c;
    TPedidoVendaModel &m = *c.PedidoVendaModel();
    m.CodPedido = static_cast<int>(DM->CdsPedidoVenda.FieldByName(QStringLiteral("Codigo")).AsInteger());
    m.Vendedor = static_cast<int>(DM->CdsPedidoVenda.FieldByName(QStringLiteral("Vendedor")).AsInteger());
    m.MotivoCancelamento = MotivoCancelamento;
    m.Gerente = CodGerente;
    if (!c.Excluir()) {
        if (ConexaoPerdida()) return; // told as at item entry; the sale is kept
        // The sale is still open in the database: the till keeps it so that F3 can be pressed again.
        Avisar(QStringLiteral("Não foi possível cancelar a venda. Tente novamente."),
               QStringLiteral("Vareko"), TIcone::Erro);
        return;
    }
    DM->CdsPedidoVenda.Carregar(DM->CdsPedidoVenda.Colunas(), {});
    DM->CdsItemPedido.Carregar(DM->CdsItemPedido.Colunas(), {});
    VoltarLivre();
}

// --- F5, F6, F10 -----------------------------------------------------------------------------------

void TFrmPedido::Sangria() {
    // whatever the answer, the cashier goes on scanning
    const auto foco = qScopeGuard([this] { FocarCodBarras(); });
    bool cancelado = true;
    if (!Autorizar(cancelado)) return;
    if (ui->PnPesquisar->text() != CaixaLivre) {
        Avisar(QStringLiteral("A venda está em Andamento."), QStringLiteral("Vareko"), TIcone::Aviso);
        return;
    }
    if (cancelado) return;
    Telas::Abrir(QStringLiteral("TFrmSangria"), this);
}

void TFrmPedido::ConsultaPreco() {
    Telas::Abrir(QStringLiteral("TFrmConsultaPreco"), this);
}

void TFrmPedido::Finalizar() {
    if (ui->PnPesquisar->text() != CaixaLivre) {
        Avisar(QStringLiteral("A venda está em Andamento."), QStringLiteral("Vareko"), TIcone::Aviso);
        return;
    }
    FPodeFechar = true;
    accept();
}

// --- F7 ---------------------------------------------------------------------------------------------

// The payment screen: the means and amounts the customer pays with; false when it was cancelled.
bool TFrmPedido::EscolherPagamento() {
    FLastFocusedControl = focusWidget();
    {
        TFrmTipoPagamento pagamento(this);
        pagamento.findChild<QLineEdit *>(QStringLiteral("EdtTotalPedido"))
            ->setText(Formatacao::FormatFloat(QStringLiteral("0.00"), TotalPedido));
        // Asked only while the link is up: a hung server must never hold the till here (F7 is
        // refused right after, without a link).
        pagamento.MostrarDocumento(Online() && TPedidoVendaController::NfceAtiva());
        pagamento.exec();
        DocumentoConsumidor = pagamento.DocumentoConsumidor;
        Debito = pagamento.Debito;
        Credito = pagamento.Credito;
        Dinheiro = pagamento.Dinheiro;
        Cheque = pagamento.Cheque;
        Outros = pagamento.Outros;
        Pix = pagamento.Pix;
        Troco = pagamento.Troco;
        TipoPagamento = pagamento.TipoPagamento;
        ImprimirCumpo = pagamento.ImprimirCumpo;
    }
    RestoreFocus();
    if (TipoPagamento == QLatin1String("Cancelado")) {
        ui->EdtCodBarras->setFocus();
        return false;
    }
    return true;
}

void TFrmPedido::Pagamento() {
    Debito = Credito = Dinheiro = Cheque = Outros = Pix = Troco = TMoeda();
    TipoPagamento.clear();
    ImprimirCumpo = false;
    DocumentoConsumidor.clear();
    if (TPedidoVendaController::VerificaItens() || !EscolherPagamento()) return;
    TPedidoVendaController c;
    TPedidoVendaModel &m = *c.PedidoVendaModel();
    m.CodPedido = CodPedido;
    m.Data = DataPedido;
    m.Cliente = CodCliente;
    m.Vendedor = CodVendedor;
    m.Debito = Debito;
    m.Credito = Credito;
    m.Dinheiro = Dinheiro;
    m.Cheque = Cheque;
    m.Outros = Outros;
    m.Pix = Pix;
    m.Troco = Troco;
    m.TotalDesconto = TotalDesconto;
    m.TotalPedido = TotalPedido.ToDouble();
    m.DocumentoConsumidor = DocumentoConsumidor;
    if (!Online()) {
        SemConexao();
        return;
    }
    // A failed close whose commit nevertheless reached the server (the link dropped before the
    // answer) left the sale closed and written off: F7 again would be refused for ever, so the till
    // goes on as after the close.
    if (!c.Alterar()) {
        const QString recusa = m.MensagemErro;
        const bool caixaFechado = m.CaixaFechado();
        if (!c.FechadaAssimMesmo()) {
            // The customer has paid but the sale is still open: keep it, with its items, for another
            // F7 (once the register is open again, when it was closed meanwhile).
            Recusa(QStringLiteral("Não foi possível finalizar a venda."), recusa, caixaFechado);
            return;
        }
    }
    ConcluirVenda(c);
}

// After the close: the stock written off, the receipt, the items off the screen, the till free.
void TFrmPedido::ConcluirVenda(TPedidoVendaController &c) {
    if (!c.BaixaEstoque()) {
        // The close writes the stock off itself; this call only makes sure, and never twice. The
        // sale is paid and closed either way: a lost link turns the light red, anything else is told.
        if (TPedidoVendaController::Conectado())
            Avisar(
                QStringLiteral("A venda foi finalizada, mas a baixa do estoque não foi confirmada. Avise o "
                               "gerente. Detalhe: %1")
                    .arg(Gateway::UltimaFalha().Mensagem),
                QStringLiteral("Vareko"), TIcone::Aviso);
        else
            AplicarConexao(false);
    }
    // The fiscal note (when the company issues them) replaces the receipt; a note that could not be
    // issued leaves the sale closed, its number recorded for voiding, and the receipt as before.
    std::optional<TDanfeNfce> danfe;
    try {
        danfe = TPedidoVendaController::EmitirNfce(CodPedido, [this](bool aguardando) {
            if (!aguardando) return;
            ui->PnPesquisar->setText(QStringLiteral("Autorizando NFC-e…"));
            ui->PnPesquisar->repaint();
        });
    } catch (const std::exception &e) {
        Avisar(QStringLiteral(
                   "A venda foi finalizada, mas a NFC-e não foi emitida. Avise o gerente. Detalhe: %1")
                   .arg(QString::fromUtf8(e.what())),
               QStringLiteral("Vareko"), TIcone::Aviso);
    }
    if (ImprimirCumpo) {
        try {
            if (danfe)
                TPedidoVendaController::ImprimirDanfe(*danfe);
            else
                Cupom();
        } catch (const std::exception &) {
            Avisar(QStringLiteral("Erro ao gerar o Cupom!"), QStringLiteral("Vareko"), TIcone::Nenhum);
        }
    }
    try {
        c.LimparItens();
    } catch (const std::exception &e) {
        // The sale is paid and closed: its items leave the screen whatever happened, so the next
        // sale never starts on them. A lost link is the light's business, not an error of the sale.
        DM->CdsItemPedido.Carregar(DM->CdsItemPedido.Colunas(), {});
        if (TPedidoVendaController::Conectado())
            Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        else
            AplicarConexao(false);
    }
    VoltarLivre();
}

void TFrmPedido::Cupom() {
    TValoresCupom v;
    v.CodPedido = CodPedido;
    v.TotalPedido = TotalPedido;
    v.Dinheiro = Dinheiro;
    v.Debito = Debito;
    v.Credito = Credito;
    v.Pix = Pix;
    v.Cheque = Cheque;
    v.Outros = Outros;
    v.Troco = Troco;
    v.NomeCaixa = NomeCaixa;
    TPedidoVendaController::ImprimirCupom(v);
}
