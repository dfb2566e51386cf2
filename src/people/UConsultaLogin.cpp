/*
 * Shows the session user table in a grid, moves to a name as it is typed and hands the current
 * row's code to the caller. The table is filled on the first show, and Confirmar then reads
 * whichever row is current in it, so searching and choosing share that one position.
 */
#include "UConsultaLogin.h"

#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UTelas.h"
#include "UUsuarioController.h"
#include "U_Dm.h"
#include "ui_UConsultaLogin.h"

#include <QLineEdit>

TFrmConsultaLogin::TFrmConsultaLogin(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmConsultaLogin>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    Controles::Maiusculas(ui->EdtNome);
    Controles::AoSairIrPara(ui->EdtNome, ui->BtnConfirmar);

    Grade::Ligar(ui->GridUsuario, DM->CdsUsuario, {}, Grade::TOpcoes{{}, [this] { Confirmar(); }, true});
    ui->GridUsuario->horizontalHeader()->setStretchLastSection(false);
    // The grid is the receiver, so the connection ends with it, while the session table outlives
    // this window.
    connect(&DM->CdsUsuario, &TMemTable::Recarregada, ui->GridUsuario, &QTableView::resizeColumnsToContents);
    connect(ui->EdtNome, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsUsuario.Locate(QStringLiteral("Nome"), texto); });
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmConsultaLogin::Confirmar);
}

TFrmConsultaLogin::~TFrmConsultaLogin() = default;

void TFrmConsultaLogin::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // A window hidden and shown again gets another show event; the list is not asked for twice.
    if (FMostrada) return;
    FMostrada = true;
    TUsuarioController c;
    c.Consultar();
    ui->EdtNome->setFocus();
}

void TFrmConsultaLogin::Confirmar() {
    // A table that was never loaded has no such column; the code then goes back empty.
    const QString codigo = DM->CdsUsuario.TemCampo(QStringLiteral("Codigo"))
                               ? DM->CdsUsuario.FieldByName(QStringLiteral("Codigo")).AsString()
                               : QString();
    Telas::Escolhido(*this, {{QStringLiteral("Codigo"), codigo}});
}
