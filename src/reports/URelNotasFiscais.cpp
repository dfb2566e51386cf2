/*
 * Previews the fiscal notes of a period, by default from the first of the month to today. The
 * controller loads the rows into FNotas, the table the dialog's own FRelatorio was built over, so
 * the template is built once and serves each new load. A failed load shows an error and opens no
 * preview.
 */
#include "URelNotasFiscais.h"

#include "UCampoData.h"
#include "UMensagem.h"
#include "UModelosRelatorio.h"
#include "UPainelFiscalController.h"
#include "UPreview.h"
#include "URelPeriodo.h"
#include "ui_URelNotasFiscais.h"

#include <QShowEvent>

// FNotas is declared before FRelatorio, so it exists when the template is built over it and
// outlives it on destruction.
TFrmRelNotasFiscais::TFrmRelNotasFiscais(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmRelNotasFiscais>()),
      FRelatorio(ModelosRelatorio::NotasFiscais(FNotas)) {
    ui->setupUi(this);
    CampoData::Preparar(ui->Dtaini);
    CampoData::Preparar(ui->Dtafim);
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmRelNotasFiscais::Confirmar);
}

// Defined here, where the generated form class is complete, because the unique_ptr needs that to
// delete it.
TFrmRelNotasFiscais::~TFrmRelNotasFiscais() = default;

// The month's notes: from its first day to today.
void TFrmRelNotasFiscais::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    const QDate hoje = QDate::currentDate();
    ui->Dtaini->setDate(QDate(hoje.year(), hoje.month(), 1));
    ui->Dtafim->setDate(hoje);
}

void TFrmRelNotasFiscais::Confirmar() {
    RelPeriodo::TPeriodo periodo;
    if (!RelPeriodo::Checar(*ui->Dtaini, *ui->Dtafim, periodo, this) || !RelPeriodo::Positivo(periodo))
        return;
    TPainelFiscalController controller;
    controller.Modelo.Dataini = periodo.Dtaini;
    controller.Modelo.Datafim = periodo.Dtafim;
    if (!controller.RelNotas(FNotas)) {
        Mensagem::Mostrar(QStringLiteral("Erro ao carregar o relatório."), QStringLiteral("Vareko"),
                          TIcone::Erro, this);
        return;
    }
    FRelatorio.DefinirData(QStringLiteral("Dtaini"), periodo.Dtaini);
    FRelatorio.DefinirData(QStringLiteral("Dtafim"), periodo.Dtafim);
    Relatorios::Visualizar(FRelatorio, this);
}
