#pragma once
// The preview window of a prepared report: page navigation, zoom, find, copy of the selected text,
// print with page setup, export (PDF, XLS, XLSX, CSV), and save and reopen of the prepared report.
// Long work (printing, exporting) shows a progress dialog with a working cancel.
#include "UExportacao.h"
#include "URelatorioPreparado.h"

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

namespace Ui {
class TFrmPreview;
}
class TRelatorio;
class TVisualPagina;

class TFrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPreview(QWidget *dono = nullptr);
    ~TFrmPreview() override;

    void Carregar(TRelatorioPreparado relatorio);
    const TRelatorioPreparado &Relatorio() const { return FRelatorio; }

    int PaginaAtual() const { return FPagina; } // 0-based
    void IrPara(int pagina);
    // 1.0 shows the sheet at its real size.
    double Zoom() const { return FZoom; }
    void DefinirZoom(double zoom);

    // Finds the next text containing `texto` (ignoring case) after the last one found, going on from the
    // first page at the end; "Texto não encontrado." when there is none.
    bool Localizar(const QString &texto);
    // The selection in millimetres on the current page; its texts go to the clipboard with Copiar.
    void Selecionar(const QRectF &area);
    QString TextoSelecionado() const;
    void Copiar();

    // The work behind the buttons, after their file and printer dialogs; failures are shown, and so is
    // where an export went.
    bool Exportar(Exportacao::TFormato formato, const QString &arquivo);
    // The folder the export dialog opens in: the last one this report was exported to (remembered in
    // the user's preferences), else the Documents folder.
    QString PastaExportacao() const;
    bool Salvar(const QString &arquivo);
    bool Abrir(const QString &arquivo);
    bool Imprimir(QPrinter &impressora);
    QPrinter &Impressora() { return *FImpressora; }

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void AtualizarPagina();
    void AjustarZoomPelaCombo();
    bool ZoomAjustavel() const; // the zoom follows the window ("Largura da página", "Página inteira")
    void EscolherExportacao(Exportacao::TFormato formato);
    void CaberNaTela(); // within the available area of its screen, centred
    std::unique_ptr<Ui::TFrmPreview> ui;
    TVisualPagina *FVisual;
    std::unique_ptr<QPrinter> FImpressora;
    TRelatorioPreparado FRelatorio;
    int FPagina = 0;
    double FZoom = 1.0;
    QString FBusca;
    int FBuscaPagina = 0;
    int FBuscaItem = -1;
};

namespace Relatorios {
// Prepares the report (with a progress dialog that can cancel it) and shows it in the preview
// window, modally. False when the preparation was cancelled.
bool Visualizar(const TRelatorio &modelo, QWidget *dono);
// Tests replace the modal showing: the hook gets the loaded preview window instead of exec().
using TVisualizador = std::function<void(TFrmPreview &)>;
void InstalarVisualizador(TVisualizador visualizador);
} // namespace Relatorios
