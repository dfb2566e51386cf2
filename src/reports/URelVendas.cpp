/*
 * Previews the sales of one register over a period. Showing the dialog sets both dates to today
 * and reloads the register list with none chosen. Confirmar then works in a fixed order: date
 * warnings, the register, the silent check for missing dates, the query through the sales
 * controller, and last the preview of the template built over DM->CdsRelVendas.
 */
#include "URelVendas.h"

#include "UCaixaController.h"
#include "UCampoData.h"
#include "UEnterComoTab.h"
#include "UMensagem.h"
#include "UModelosRelatorio.h"
#include "UPedidoVendaController.h"
#include "UPreview.h"
#include "URelCaixas.h"
#include "URelPeriodo.h"
#include "U_Dm.h"
#include "ui_URelVendas.h"

#include <QShowEvent>

TFrmRelVendas::TFrmRelVendas(QWidget *dono)
    : QDialog(dono), frxRelVendas(ModelosRelatorio::Vendas(DM->CdsRelVendas)),
      ui(std::make_unique<Ui::TFrmRelVendas>()) {
    ui->setupUi(this);
    CampoData::Preparar(ui->Dtaini);
    CampoData::Preparar(ui->Dtafim);
    new TEnterComoTab(this);
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmRelVendas::Confirmar);
}

TFrmRelVendas::~TFrmRelVendas() = default;

void TFrmRelVendas::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    ui->Dtaini->setDate(QDate::currentDate());
    ui->Dtafim->setDate(QDate::currentDate());
    RelCaixas::Carregar(*ui->EdtCaixa);
}

void TFrmRelVendas::Confirmar() {
    RelPeriodo::TPeriodo periodo;
    if (!RelPeriodo::Checar(*ui->Dtaini, *ui->Dtafim, periodo, this)) return;
    // An index of -1 is how RelCaixas::Carregar leaves the list, so confirming without choosing
    // ends here with the focus on the list.
    if (ui->EdtCaixa->currentIndex() < 0) {
        Mensagem::Mostrar(QStringLiteral("Escolha o Caixa!"), QStringLiteral("VAREKO"), TIcone::Aviso, this);
        ui->EdtCaixa->setFocus();
        return;
    }
    // With an empty start date Checar has warned but returned true, leaving Dtaini at 0; the query
    // must not run with it.
    if (!RelPeriodo::Positivo(periodo)) return;
    TPedidoVendaController controller;
    TPedidoVendaModel &model = *controller.PedidoVendaModel();
    model.Dataini = periodo.Dtaini;
    model.Datafim = periodo.Dtafim;
    model.Caixa = ui->EdtCaixa->currentData().toInt();
    if (controller.RelVendas()) {
        frxRelVendas.DefinirData(QStringLiteral("Dtaini"), periodo.Dtaini);
        frxRelVendas.DefinirData(QStringLiteral("Dtafim"), periodo.Dtafim);
        Relatorios::Visualizar(frxRelVendas, this);
    } else {
        Mensagem::Mostrar(QStringLiteral("Erro ao carregar o relatório."), QStringLiteral("Pedido de Venda"),
                          TIcone::Erro, this);
    }
}
