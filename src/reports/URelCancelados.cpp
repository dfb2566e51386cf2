/*
 * Previews the cancelled sales of a period the user picks. A programmatic show sets both dates to
 * today; the confirm button then checks them, passes them to the sales controller's model and runs
 * its query. The template lives outside the dialog, so both date variables are rewritten before
 * each preview.
 */
#include "URelCancelados.h"

#include "UCampoData.h"
#include "UModelosRelatorio.h"
#include "UPedidoVendaController.h"
#include "UPreview.h"
#include "URelPeriodo.h"
#include "ui_URelCancelados.h"

#include <QShowEvent>

TFrmRelCancelados::TFrmRelCancelados(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmRelCancelados>()) {
    ui->setupUi(this);
    CampoData::Preparar(ui->Dtaini);
    CampoData::Preparar(ui->Dtafim);
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmRelCancelados::Confirmar);
}

TFrmRelCancelados::~TFrmRelCancelados() = default;

void TFrmRelCancelados::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    ui->Dtaini->setDate(QDate::currentDate());
    ui->Dtafim->setDate(QDate::currentDate());
}

void TFrmRelCancelados::Confirmar() {
    RelPeriodo::TPeriodo periodo;
    // Checar lets an empty start date through as zero after its warning, so Positivo has to stop
    // it here.
    if (!RelPeriodo::Checar(*ui->Dtaini, *ui->Dtafim, periodo, this) || !RelPeriodo::Positivo(periodo))
        return;
    TPedidoVendaController controller;
    controller.PedidoVendaModel()->Dataini = periodo.Dtaini;
    controller.PedidoVendaModel()->Datafim = periodo.Dtafim;
    if (!controller.RelCancelados()) return;
    TRelatorio &frx = DmRelatorios().frxRelCancelados;
    frx.DefinirData(QStringLiteral("Dtaini"), periodo.Dtaini);
    frx.DefinirData(QStringLiteral("Dtafim"), periodo.Dtafim);
    Relatorios::Visualizar(frx, this);
}
