/*
 * Shows a prepared report one page at a time and runs the work around it: navigation, zoom, find,
 * copy, save, reopen, export and print. The dialog owns the report, the printer and the position
 * (page, zoom, last find), and the page widget reads that report through a pointer and paints it.
 * Changes of page or zoom end in AtualizarPagina, which copies the state into the controls and the
 * widget. Marks are kept in millimetres of the sheet, so a new zoom needs no recalculation of
 * them. Visualizar prepares a model, loads it with Carregar and then shows the window or hands it
 * to the installed hook.
 */
#include "UPreview.h"

#include "UMensagem.h"
#include "UPastas.h"
#include "UProgresso.h"
#include "URelatorio.h"
#include "ui_UPreview.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>

// The page on screen: the sheet on a grey desk, the found text marked yellow and the selection blue.
class TVisualPagina : public QWidget {
public:
    TVisualPagina() { setCursor(Qt::IBeamCursor); }
    // Borrowed from the dialog, which points it at its own FRelatorio. Loading another report
    // assigns into that same member, so the pointer stays good.
    const TRelatorioPreparado *Relatorio = nullptr;
    int Pagina = 0;
    // Screen pixels for one millimetre of paper, about 96 / 25.4 at first. AtualizarPagina
    // replaces it with the value for the current zoom and screen.
    double PixelsPorMm = 3.78;
    // A null rectangle means no mark. It belongs to one page, so IrPara has to clear it when the
    // page changes.
    QRectF Achado;  // millimetres
    QRectF Selecao; // millimetres

    // Pixels of desk around the sheet, the same at any zoom. The 4-pixel shadow is drawn inside
    // it, so a smaller border than that would cut the shadow off.
    static constexpr int Borda = 12;
    // Sheet plus a border on both sides, with fractions of a pixel dropped. An A4 sheet of 210 x
    // 297 mm at 3.78 pixels per mm gives 793 + 24 = 817 by 1122 + 24 = 1146.
    QSize sizeHint() const override {
        if (!Relatorio) return {200, 200};
        return {static_cast<int>(Relatorio->LarguraPagina * PixelsPorMm) + 2 * Borda,
                static_cast<int>(Relatorio->AlturaPagina * PixelsPorMm) + 2 * Borda};
    }
    // Reads the report without checking the pointer, so callers test it first, as paintEvent does.
    QRectF Folha() const {
        return {double(Borda), double(Borda), Relatorio->LarguraPagina * PixelsPorMm,
                Relatorio->AlturaPagina * PixelsPorMm};
    }
    // The inverse of NaTela; both must use the same border and scale or the marks drift from the
    // texts. At 4 pixels per mm, x = 52 becomes (52 - 12) / 4 = 10 mm, and NaTela takes it back to
    // 12 + 10 * 4 = 52.
    QPointF EmMm(const QPointF &p) const { return (p - QPointF(Borda, Borda)) / PixelsPorMm; }
    QRectF NaTela(const QRectF &mm) const {
        return {Borda + mm.x() * PixelsPorMm, Borda + mm.y() * PixelsPorMm, mm.width() * PixelsPorMm,
                mm.height() * PixelsPorMm};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!Relatorio || Relatorio->PageCount() == 0) return;
        const QRectF folha = Folha();
        // The shadow goes first so that the white sheet covers all but its right and bottom edges.
        p.fillRect(folha.translated(4, 4), QColor(0x40, 0x40, 0x40));
        p.fillRect(folha, Qt::white);
        Relatorio->PintarPagina(Pagina, p, folha);
        // The marks are painted over the page, so their colours are translucent to leave the text
        // readable.
        if (!Achado.isNull()) p.fillRect(NaTela(Achado), QColor(255, 230, 0, 110));
        if (!Selecao.isNull()) {
            p.fillRect(NaTela(Selecao), QColor(0, 90, 255, 50));
            p.setPen(QColor(0, 90, 255));
            p.drawRect(NaTela(Selecao));
        }
    }
    // Starts a new selection and drops the old one. A click without a drag therefore leaves
    // nothing selected, and Copiar then takes the whole page.
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::LeftButton) return;
        Inicio = EmMm(e->position());
        Selecao = QRectF();
        update();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        // Dragging up or to the left gives negative sizes; normalising turns them into an ordinary
        // rectangle with the same corners.
        Selecao = QRectF(Inicio, EmMm(e->position())).normalized();
        update();
    }

private:
    QPointF Inicio;
};

namespace {
// Holder of the hook shared by InstalarVisualizador and Visualizar. As a static inside a function
// it is built on first use, whatever the order in which other globals start. Empty means the
// window is shown modally.
Relatorios::TVisualizador &Visualizador() {
    static Relatorios::TVisualizador v;
    return v;
}
const QString Titulo = QStringLiteral("Vareko");

// The operator's own preferences, apart from the installation settings (which every user of the
// machine may share and which hold only what the installation needs): preferencias.conf in the user's
// configuration folder of the program.
QString ArquivoPreferencias() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferencias.conf");
}

// Settings key of a report's last export folder, used for both reading and writing. QSettings
// takes a slash as a group separator, so slashes in the title become underscores: "Vendas/Loja"
// gives "UltimaPastaExportacao/Vendas_Loja". Reports with the same title share one folder.
QString ChavePasta(const QString &relatorio) {
    QString nome = relatorio.isEmpty() ? QStringLiteral("Relatorio") : relatorio;
    nome.replace(u'/', u'_').replace(u'\\', u'_');
    return QStringLiteral("UltimaPastaExportacao/") + nome;
}

// Room the window manager's frame takes around a window (title bar and borders), for sizing a window
// before it is shown.
constexpr int MolduraLargura = 16;
constexpr int MolduraAltura = 48;
} // namespace

TFrmPreview::TFrmPreview(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmPreview>()),
      FImpressora(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    FVisual = new TVisualPagina;
    FVisual->Relatorio = &FRelatorio;
    // The scroll area takes ownership of the widget here, so the dialog never deletes FVisual
    // itself.
    ui->ScrPagina->setWidget(FVisual);
    ui->ScrPagina->setBackgroundRole(QPalette::Dark);
    // Starting paper only: the page setup and print dialogs work on this same printer object, so
    // what is chosen in them lasts as long as the window.
    FImpressora->setPageSize(QPageSize(QPageSize::A4));
    FImpressora->setPageOrientation(QPageLayout::Portrait);

    // These texts are also data: AjustarZoomPelaCombo and ZoomAjustavel compare the first two
    // literally, and the others are read as numbers. A change of wording must be made in all three
    // places.
    ui->CmbZoom->addItems({QStringLiteral("Largura da página"), QStringLiteral("Página inteira"),
                           QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                           QStringLiteral("150%"), QStringLiteral("200%")});
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so
    // DefinirZoom can change the combo without coming back here.
    connect(ui->CmbZoom, &QComboBox::activated, this, [this] { AjustarZoomPelaCombo(); });
    connect(ui->BtnZoomMais, &QToolButton::clicked, this, [this] { DefinirZoom(FZoom * 1.25); });
    connect(ui->BtnZoomMenos, &QToolButton::clicked, this, [this] { DefinirZoom(FZoom / 1.25); });
    connect(ui->BtnPrimeira, &QToolButton::clicked, this, [this] { IrPara(0); });
    // The navigation handlers pass the neighbouring page without checking it, because IrPara
    // brings the number into range.
    connect(ui->BtnAnterior, &QToolButton::clicked, this, [this] { IrPara(FPagina - 1); });
    connect(ui->BtnProxima, &QToolButton::clicked, this, [this] { IrPara(FPagina + 1); });
    connect(ui->BtnUltima, &QToolButton::clicked, this, [this] { IrPara(FRelatorio.PageCount() - 1); });
    // The box counts from 1 and FPagina from 0.
    connect(ui->EdtPagina, &QSpinBox::valueChanged, this, [this](int v) { IrPara(v - 1); });
    connect(ui->BtnLocalizar, &QToolButton::clicked, this, [this] { Localizar(ui->EdtLocalizar->text()); });
    connect(ui->EdtLocalizar, &QLineEdit::returnPressed, this,
            [this] { Localizar(ui->EdtLocalizar->text()); });
    connect(ui->BtnCopiar, &QToolButton::clicked, this, &TFrmPreview::Copiar);
    connect(ui->BtnFechar, &QToolButton::clicked, this, &QDialog::accept);
    connect(ui->BtnConfigurarPagina, &QToolButton::clicked, this, [this] {
        QPageSetupDialog dlg(FImpressora.get(), this);
        dlg.exec();
    });
    connect(ui->BtnImprimir, &QToolButton::clicked, this, [this] {
        QPrintDialog dlg(FImpressora.get(), this);
        // An empty report still needs a valid range, hence at least 1 to 1.
        dlg.setMinMax(1, std::max(1, FRelatorio.PageCount()));
        if (dlg.exec() == QDialog::Accepted) Imprimir(*FImpressora);
    });
    connect(ui->BtnSalvar, &QToolButton::clicked, this, [this] {
        // A slash in the title would be taken as a folder in the suggested path, so "Vendas 01/02"
        // is offered as "Vendas 01-02.vkr".
        const QString nome = (FRelatorio.Titulo.isEmpty() ? QStringLiteral("Relatório") : FRelatorio.Titulo)
                                 .replace(u'/', u'-') +
                             QStringLiteral(".vkr");
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar relatório preparado"),
                                                       QDir(PastaExportacao()).filePath(nome),
                                                       QStringLiteral("Relatório preparado (*.vkr)"));
        if (!f.isEmpty()) Salvar(f);
    });
    connect(ui->BtnAbrir, &QToolButton::clicked, this, [this] {
        const QString f =
            QFileDialog::getOpenFileName(this, QStringLiteral("Abrir relatório preparado"), PastaExportacao(),
                                         QStringLiteral("Relatório preparado (*.vkr)"));
        if (!f.isEmpty()) Abrir(f);
    });
    auto *menu = new QMenu(this);
    for (auto formato : {Exportacao::TFormato::Pdf, Exportacao::TFormato::Xlsx, Exportacao::TFormato::Xls,
                         Exportacao::TFormato::Csv})
        menu->addAction(Exportacao::NomeFormato(formato), this,
                        [this, formato] { EscolherExportacao(formato); });
    ui->BtnExportar->setMenu(menu);
    ui->BtnExportar->setPopupMode(QToolButton::InstantPopup);

    // Each shortcut is a child of the window and is destroyed with it.
    auto atalho = [this](QKeySequence k, auto f) {
        connect(new QShortcut(k, this), &QShortcut::activated, this, f);
    };
    atalho(QKeySequence::Copy, [this] { Copiar(); });
    atalho(QKeySequence::Find, [this] { ui->EdtLocalizar->setFocus(); });
    atalho(QKeySequence::FindNext, [this] { Localizar(ui->EdtLocalizar->text()); });
    // Goes through the button, so the shortcut opens the same print dialog and does nothing while
    // the button is disabled.
    atalho(QKeySequence::Print, [this] { ui->BtnImprimir->click(); });
    atalho(QKeySequence(Qt::Key_PageDown), [this] { IrPara(FPagina + 1); });
    atalho(QKeySequence(Qt::Key_PageUp), [this] { IrPara(FPagina - 1); });
    atalho(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { IrPara(0); });
    atalho(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { IrPara(FRelatorio.PageCount() - 1); });
    atalho(QKeySequence::ZoomIn, [this] { DefinirZoom(FZoom * 1.25); });
    atalho(QKeySequence::ZoomOut, [this] { DefinirZoom(FZoom / 1.25); });
    AtualizarPagina();
    CaberNaTela();
}

// Defined here, where Ui::TFrmPreview is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
TFrmPreview::~TFrmPreview() = default;

void TFrmPreview::CaberNaTela() {
    const QScreen *tela = screen();
    if (!tela) return;
    const QRect livre = tela->availableGeometry();
    const QSize maximo = livre.size() - QSize(MolduraLargura, MolduraAltura);
    // The minimum size is itself cut to the screen, so it cannot push the window past it. With
    // 1366 x 728 available the limit is 1350 x 680, and a window of 1400 x 900 is reduced to that.
    const QSize tamanho = size().boundedTo(maximo).expandedTo(minimumSizeHint().boundedTo(maximo));
    resize(tamanho);
    move(livre.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2));
}

QString TFrmPreview::PastaExportacao() const {
    const QSettings preferencias(ArquivoPreferencias(), QSettings::IniFormat);
    const QString pasta = preferencias.value(ChavePasta(FRelatorio.Titulo)).toString();
    // The remembered folder may have been removed or be on a drive no longer connected, so it is
    // checked at each call before being offered.
    if (!pasta.isEmpty() && QFileInfo(pasta).isDir()) return pasta;
    return Pastas::Documentos();
}

void TFrmPreview::EscolherExportacao(Exportacao::TFormato formato) {
    const QString nome =
        (FRelatorio.Titulo.isEmpty() ? QStringLiteral("Relatório") : FRelatorio.Titulo).replace(u'/', u'-') +
        u'.' + Exportacao::Extensao(formato);
    const QString f =
        QFileDialog::getSaveFileName(this, QStringLiteral("Exportar"), QDir(PastaExportacao()).filePath(nome),
                                     Exportacao::Filtro(formato));
    if (!f.isEmpty()) Exportar(formato, f);
}

void TFrmPreview::Carregar(TRelatorioPreparado relatorio) {
    // Everything reset below refers to pages and items of the old report. FBusca may stay: the
    // same text is then searched from the first item of the first page.
    FRelatorio = std::move(relatorio);
    setWindowTitle(FRelatorio.Titulo.isEmpty() ? QStringLiteral("Visualização") : FRelatorio.Titulo);
    FPagina = 0;
    FBuscaPagina = 0;
    FBuscaItem = -1;
    FVisual->Achado = FVisual->Selecao = QRectF();
    AjustarZoomPelaCombo();
    AtualizarPagina();
}

void TFrmPreview::AtualizarPagina() {
    const int total = std::max(1, FRelatorio.PageCount());
    // setMaximum and setValue can both emit valueChanged, which would call IrPara and come back
    // here in the middle of the update.
    const QSignalBlocker bloqueio(ui->EdtPagina);
    ui->EdtPagina->setMaximum(total);
    ui->EdtPagina->setValue(FPagina + 1);
    ui->LblPaginas->setText(QStringLiteral("de %1").arg(FRelatorio.PageCount()));
    ui->BtnPrimeira->setEnabled(FPagina > 0);
    ui->BtnAnterior->setEnabled(FPagina > 0);
    ui->BtnProxima->setEnabled(FPagina + 1 < FRelatorio.PageCount());
    ui->BtnUltima->setEnabled(FPagina + 1 < FRelatorio.PageCount());
    FVisual->Pagina = FPagina;
    // Zoom 1 gives real size by the screen's logical resolution: at 96 dpi and zoom 1.5, 1.5 * 96
    // / 25.4 is about 5.67 pixels per mm.
    FVisual->PixelsPorMm = FZoom * logicalDpiX() / 25.4;
    // Resized at once so that the scroll area knows the new extent before Localizar asks it to
    // scroll to a find.
    FVisual->resize(FVisual->sizeHint());
    FVisual->update();
}

void TFrmPreview::IrPara(int pagina) {
    // The inner max keeps the upper limit at 0 for an empty report; std::clamp is undefined when
    // the upper limit is below the lower one.
    pagina = std::clamp(pagina, 0, std::max(0, FRelatorio.PageCount() - 1));
    if (pagina != FPagina) {
        FVisual->Selecao = QRectF();
        // The mark would otherwise appear at the same place on a page that does not hold the text.
        // Localizar records its page before calling, so the page of the find is exempt.
        if (pagina != FBuscaPagina) FVisual->Achado = QRectF();
    }
    FPagina = pagina;
    AtualizarPagina();
}

// Sets a fixed zoom between 10% and 800%. Choosing a percentage in the combo also ends the fitting
// to the window, since ZoomAjustavel looks at the combo's text.
void TFrmPreview::DefinirZoom(double zoom) {
    FZoom = std::clamp(zoom, 0.1, 8.0);
    const QString texto = QString::number(qRound(FZoom * 100)) + u'%';
    const QSignalBlocker bloqueio(ui->CmbZoom);
    int i = ui->CmbZoom->findText(texto);
    // Percentages outside the initial list are added when first reached. The text is rounded but
    // FZoom is not: two steps up from 100% give 1.5625, shown as "156%".
    if (i < 0) {
        ui->CmbZoom->addItem(texto);
        i = ui->CmbZoom->count() - 1;
    }
    ui->CmbZoom->setCurrentIndex(i);
    AtualizarPagina();
}

bool TFrmPreview::ZoomAjustavel() const {
    const QString t = ui->CmbZoom->currentText();
    return t == u"Largura da página" || t == u"Página inteira";
}

void TFrmPreview::resizeEvent(QResizeEvent *evento) {
    QDialog::resizeEvent(evento);
    // Measured once the scroll area has taken the new size, also when the window first shows after
    // Carregar (until then the area has no size of its own and the sheet would come out tiny).
    if (ZoomAjustavel())
        QTimer::singleShot(0, this, [this] {
            // Asked again because the operator may have chosen a fixed zoom between the resize and
            // this call. With the window as context, the call is dropped if the window is
            // destroyed first.
            if (ZoomAjustavel()) AjustarZoomPelaCombo();
        });
}

// Turns the combo's choice into FZoom: fitted to the visible area, or read from the percentage,
// "75%" giving 0.75. Text that is not a number reads as 0 and ends at the minimum of 0.1.
void TFrmPreview::AjustarZoomPelaCombo() {
    const QString t = ui->CmbZoom->currentText();
    const double pxMm = logicalDpiX() / 25.4;
    QSize area =
        ui->ScrPagina->viewport()->size() - QSize(2 * TVisualPagina::Borda + 4, 2 * TVisualPagina::Borda + 4);
    // A sheet as wide as the area is taller than it: leave room for the vertical scroll bar it brings.
    if (t == u"Largura da página" && !ui->ScrPagina->verticalScrollBar()->isVisible())
        area.rwidth() -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->ScrPagina);
    // Available pixels divided by the sheet's width at zoom 1. With 855 pixels left, an A4 sheet
    // at 96 dpi (210 mm, about 793.7 pixels) gets zoom 1.08. The lower limit matters when the
    // window is so small that the area left is zero or negative.
    if (t == u"Largura da página")
        FZoom = std::max(0.1, area.width() / (FRelatorio.LarguraPagina * pxMm));
    else if (t == u"Página inteira")
        FZoom = std::max(0.1, std::min(area.width() / (FRelatorio.LarguraPagina * pxMm),
                                       area.height() / (FRelatorio.AlturaPagina * pxMm)));
    else
        FZoom = std::clamp(QString(t).remove(u'%').toDouble() / 100.0, 0.1, 8.0);
    // FZoom is set directly above, not through DefinirZoom, which would put a percentage in the
    // combo and end the fitting.
    AtualizarPagina();
}

bool TFrmPreview::Localizar(const QString &texto) {
    if (texto.isEmpty() || FRelatorio.PageCount() == 0) return false;
    // A new text starts at the first item of the page on view. The same text, even in another
    // case, goes on from the last find.
    if (texto.compare(FBusca, Qt::CaseInsensitive) != 0) {
        FBusca = texto;
        FBuscaPagina = FPagina;
        FBuscaItem = -1;
    }
    // From just after the last find to the end, then from the first page back to it.
    const int paginas = FRelatorio.PageCount();
    // The starting page is visited twice, hence the <=: first from after the last find, at the end
    // from its first item. With 3 pages and a find at item 7 of page 1, the order is page 1 from
    // item 8, pages 2 and 0, then page 1 from item 0. A text that occurs once is so found again.
    for (int volta = 0; volta <= paginas; ++volta) {
        const int n = (FBuscaPagina + volta) % paginas;
        std::vector<TItem> itens;
        // Items are unpacked one page at a time, so a search holds the items of a single page in
        // memory.
        FRelatorio.Paginas[static_cast<std::size_t>(n)].Itens.Ler(itens);
        for (int i = volta == 0 ? FBuscaItem + 1 : 0; i < static_cast<int>(itens.size()); ++i) {
            const TItem &item = itens[static_cast<std::size_t>(i)];
            if (item.Tipo == TTipoItem::Texto && item.Texto.contains(texto, Qt::CaseInsensitive)) {
                FBuscaPagina = n;
                FBuscaItem = i;
                // The page is changed first, so the mark and the scrolling below apply to the page
                // that holds the text.
                IrPara(n);
                FVisual->Achado = item.Ret();
                const QRectF r = FVisual->NaTela(item.Ret());
                ui->ScrPagina->ensureVisible(static_cast<int>(r.center().x()),
                                             static_cast<int>(r.center().y()), 50, 80);
                FVisual->update();
                return true;
            }
        }
    }
    // The next search for the same text starts again from the first item of the page where this
    // one began.
    FBuscaItem = -1;
    Mensagem::Mostrar(QStringLiteral("Texto não encontrado."), Titulo, TIcone::Informacao, this);
    return false;
}

void TFrmPreview::Selecionar(const QRectF &area) {
    // Accepts corners in any order, as the mouse does.
    FVisual->Selecao = area.normalized();
    FVisual->update();
}

QString TFrmPreview::TextoSelecionado() const {
    // Empty here means no selection; it is Copiar that falls back to the whole page.
    if (FVisual->Selecao.isNull()) return {};
    return FRelatorio.TextoNaArea(FPagina, FVisual->Selecao);
}

void TFrmPreview::Copiar() {
    // Nothing selected copies the whole page.
    const QString t = FVisual->Selecao.isNull() ? FRelatorio.TextoPagina(FPagina) : TextoSelecionado();
    QApplication::clipboard()->setText(t);
}

bool TFrmPreview::Exportar(Exportacao::TFormato formato, const QString &arquivo) {
    QString erro;
    bool ok = false, cancelado = false;
    {
        // The progress dialog goes before any message, which would otherwise sit under it.
        TProgressoJanela progresso(QStringLiteral("Exportando o relatório..."), this);
        ok = Exportacao::Exportar(FRelatorio, formato, arquivo, &erro, &progresso);
        cancelado = progresso.Cancelado();
    }
    const QString nativo = QDir::toNativeSeparators(QFileInfo(arquivo).absoluteFilePath());
    if (ok) {
        // Remembered only after a successful export, under the report's title, for PastaExportacao
        // to offer next time.
        QSettings preferencias(ArquivoPreferencias(), QSettings::IniFormat);
        preferencias.setValue(ChavePasta(FRelatorio.Titulo), QFileInfo(arquivo).absolutePath());
        Mensagem::Mostrar(QStringLiteral("Relatório exportado para \"%1\".").arg(nativo), Titulo,
                          TIcone::Informacao, this);
        return true;
    }
    // A cancelled export also returns false but shows no message, since the operator asked for it.
    if (!cancelado)
        Mensagem::Mostrar(
            QStringLiteral("Não foi possível exportar o relatório para \"%1\": %2").arg(nativo, erro), Titulo,
            TIcone::Erro, this);
    return false;
}

bool TFrmPreview::Salvar(const QString &arquivo) {
    QString erro;
    if (FRelatorio.Salvar(arquivo, &erro)) return true;
    Mensagem::Mostrar(QStringLiteral("Não foi possível salvar o relatório em \"%1\": %2").arg(arquivo, erro),
                      Titulo, TIcone::Erro, this);
    return false;
}

bool TFrmPreview::Abrir(const QString &arquivo) {
    // Read into a local report, so a file that fails to open leaves the one on view untouched.
    TRelatorioPreparado r;
    QString erro;
    if (!r.Abrir(arquivo, &erro)) {
        Mensagem::Mostrar(QStringLiteral("Não foi possível abrir o relatório \"%1\": %2").arg(arquivo, erro),
                          Titulo, TIcone::Erro, this);
        return false;
    }
    Carregar(std::move(r));
    return true;
}

bool TFrmPreview::Imprimir(QPrinter &impressora) {
    TProgressoJanela progresso(QStringLiteral("Imprimindo o relatório..."), this);
    if (FRelatorio.Imprimir(impressora, &progresso)) return true;
    if (!progresso.Cancelado())
        Mensagem::Mostrar(QStringLiteral("Não foi possível imprimir o relatório."), Titulo, TIcone::Erro,
                          this);
    return false;
}

namespace Relatorios {

bool Visualizar(const TRelatorio &modelo, QWidget *dono) {
    TRelatorioPreparado preparado;
    {
        // The inner block closes the progress window before the preview opens.
        TProgressoJanela progresso(QStringLiteral("Preparando o relatório..."), dono);
        if (!modelo.Preparar(preparado, &progresso)) return false;
    }
    // The preview receives the prepared report by move and no longer needs the model. The result
    // is true however the window is closed.
    TFrmPreview preview(dono);
    preview.Carregar(std::move(preparado));
    if (Visualizador())
        Visualizador()(preview);
    else
        preview.exec();
    return true;
}

// Replaces the previous hook; an empty function brings back the modal window.
void InstalarVisualizador(TVisualizador visualizador) {
    Visualizador() = std::move(visualizador);
}

} // namespace Relatorios
