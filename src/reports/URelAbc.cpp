/*
 * Asks for a period and previews the product curve for it. Confirmar reads both date fields, hands
 * the period to the controller's model, runs the query and opens the preview only when that
 * succeeds. Both dates go into the template before the preview, so they match the period queried.
 */
#include "URelAbc.h"

#include "UCampoData.h"
#include "UModelosRelatorio.h"
#include "UPreview.h"
#include "UProdutoController.h"
#include "URelPeriodo.h"
#include "ui_URelAbc.h"

#include <QShowEvent>

TFrmRelAbc::TFrmRelAbc(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmRelAbc>()) {
    ui->setupUi(this);
    CampoData::Preparar(ui->Dtaini);
    CampoData::Preparar(ui->Dtafim);
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmRelAbc::Confirmar);
}

TFrmRelAbc::~TFrmRelAbc() = default;

void TFrmRelAbc::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Spontaneous shows come from the window system, such as a restore after minimizing; they must
    // keep the dates already chosen.
    if (evento->spontaneous()) return;
    ui->Dtaini->setDate(QDate::currentDate());
    ui->Dtafim->setDate(QDate::currentDate());
}

void TFrmRelAbc::Confirmar() {
    RelPeriodo::TPeriodo periodo;
    if (!RelPeriodo::Checar(*ui->Dtaini, *ui->Dtafim, periodo, this) || !RelPeriodo::Positivo(periodo))
        return;
    TProdutoController controller;
    controller.ProdutoModel().Dataini = periodo.Dtaini;
    controller.ProdutoModel().Datafim = periodo.Dtafim;
    if (!controller.RelCurvaABC()) return;
    TRelatorio &frx = DmRelatorios().FrxCurvaABC;
    frx.DefinirData(QStringLiteral("Dtaini"), periodo.Dtaini);
    frx.DefinirData(QStringLiteral("Dtafim"), periodo.Dtafim);
    Relatorios::Visualizar(frx, this);
}
