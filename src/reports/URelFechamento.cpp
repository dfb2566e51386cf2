/*
 * Previews the closings of one register over a period. Each programmatic show resets the dates to
 * today and reloads the registers, so no earlier choice survives. Confirmar checks the register,
 * then the period, fills the controller's model and previews the report the dialog built over
 * DM->CdsMovimentoCaixa; a false query result gives a warning instead.
 */
#include "URelFechamento.h"

#include "UCaixaController.h"
#include "UCampoData.h"
#include "UEnterComoTab.h"
#include "UMensagem.h"
#include "UModelosRelatorio.h"
#include "UPreview.h"
#include "URelCaixas.h"
#include "URelPeriodo.h"
#include "U_Dm.h"
#include "ui_URelFechamento.h"

#include <QShowEvent>

// DM must already exist here, since the template is built over its table before the form is set
// up.
TFrmRelFechamento::TFrmRelFechamento(QWidget *dono)
    : QDialog(dono), frxRelFechamento(ModelosRelatorio::Fechamento(DM->CdsMovimentoCaixa)),
      ui(std::make_unique<Ui::TFrmRelFechamento>()) {
    ui->setupUi(this);
    CampoData::Preparar(ui->Dtaini);
    CampoData::Preparar(ui->Dtafim);
    new TEnterComoTab(this);
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmRelFechamento::Confirmar);
}

TFrmRelFechamento::~TFrmRelFechamento() = default;

void TFrmRelFechamento::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    ui->Dtaini->setDate(QDate::currentDate());
    ui->Dtafim->setDate(QDate::currentDate());
    RelCaixas::Carregar(*ui->EdtCaixa);
}

void TFrmRelFechamento::Confirmar() {
    // Here the register comes first.
    if (ui->EdtCaixa->currentIndex() < 0) {
        Mensagem::Mostrar(QStringLiteral("Escolha o Caixa!"), QStringLiteral("VAREKO"), TIcone::Aviso, this);
        ui->EdtCaixa->setFocus();
        return;
    }
    RelPeriodo::TPeriodo periodo;
    if (!RelPeriodo::Checar(*ui->Dtaini, *ui->Dtafim, periodo, this) || !RelPeriodo::Positivo(periodo))
        return;
    TCaixaController controller;
    controller.CaixaModel->Dtaini = periodo.Dtaini;
    controller.CaixaModel->Dtafim = periodo.Dtafim;
    // currentData yields the CaixaID that RelCaixas::Carregar stored with the entry, not its
    // position in the list.
    controller.CaixaModel->Caixa = ui->EdtCaixa->currentData().toInt();
    if (controller.RelFechamento())
        Relatorios::Visualizar(frxRelFechamento, this);
    else
        Mensagem::Mostrar(QStringLiteral("Verifique a data do Fechamento!"), QStringLiteral("Vareko"),
                          TIcone::Aviso, this);
}
