/*
 * Lets the operator pick one register from a list and hands its code and name back to the screen
 * that opened the lookup. The first show runs the query, with the caller's "Tela" property
 * deciding whether it is for a closing. Typing a name moves the current row of the shared table
 * DM->CdsCaixa, and Confirmar returns whatever row is current.
 */
#include "UConsultaCaixa.h"

#include "UCaixaController.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UTelas.h"
#include "U_Dm.h"
#include "ui_UConsultaCaixa.h"

#include <QLineEdit>

int NCaixa = 0;

TFrmConsultaCaixa::TFrmConsultaCaixa(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmConsultaCaixa>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    Controles::Maiusculas(ui->EdtNome);
    // Confirmar is also given to the grid as a callback, so a register can be chosen from the grid
    // as well as with the button.
    Grade::Ligar(ui->GridCaixa, DM->CdsCaixa, {}, Grade::TOpcoes{{}, [this] { Confirmar(); }, true});
    connect(ui->EdtNome, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsCaixa.Locate(QStringLiteral("NomeCaixa"), texto); });
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmConsultaCaixa::Confirmar);
}

TFrmConsultaCaixa::~TFrmConsultaCaixa() = default;

void TFrmConsultaCaixa::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    TCaixaController c;
    // Read here and not in the constructor: the caller sets the property on a dialog that already
    // exists. The flag must be on the model before Consultar runs.
    c.CaixaModel->Fechamento = property("Tela").toString() == u"FechaCaixa";
    c.Consultar();
    ui->GridCaixa->resizeColumnsToContents();
    ui->EdtNome->setFocus();
}

void TFrmConsultaCaixa::Confirmar() {
    // Without a loaded list the columns do not exist and reading them is avoided; the choice
    // handed back is then code 0 with an empty name.
    const bool temLista = DM->CdsCaixa.TemCampo(QStringLiteral("CaixaID"));
    const int codigo =
        temLista ? static_cast<int>(DM->CdsCaixa.FieldByName(QStringLiteral("CaixaID")).AsInteger()) : 0;
    const QString nome =
        temLista ? DM->CdsCaixa.FieldByName(QStringLiteral("NomeCaixa")).AsString() : QString();
    Telas::Escolhido(*this, {{QStringLiteral("CaixaID"), codigo}, {QStringLiteral("NomeCaixa"), nome}});
}
