/*
 * Shows the session staff table in a grid, moves to a name as it is typed and hands the chosen row
 * to the caller. The rows are loaded on the first show, and Confirmar reads the table's current
 * row through Coluna. The caller has to set the "Tela" property before the user confirms.
 */
#include "UConsultaVendedor.h"

#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UTelas.h"
#include "UVendedorController.h"
#include "U_Dm.h"
#include "ui_UConsultaVendedor.h"

#include <QLineEdit>

namespace {

// Text of a column in the current row, or empty text when the table has no such column, as before
// its first load.
QString Coluna(const QString &nome) {
    return DM->CdsVendedor.TemCampo(nome) ? DM->CdsVendedor.FieldByName(nome).AsString() : QString();
}

} // namespace

TFrmConsultaVendedor::TFrmConsultaVendedor(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmConsultaVendedor>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    Controles::Maiusculas(ui->EdtNome);

    Grade::Ligar(ui->GridVendedor, DM->CdsVendedor,
                 {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Código")),
                  Grade::Coluna(QStringLiteral("Operador"), QStringLiteral("Nome")),
                  Grade::Coluna(QStringLiteral("Login"), QStringLiteral("Login"))},
                 Grade::TOpcoes{{}, [this] { Confirmar(); }, true});
    connect(ui->EdtNome, &QLineEdit::textChanged, this,
            // the name the grid shows
            [](const QString &texto) { DM->CdsVendedor.Locate(QStringLiteral("Operador"), texto); });
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmConsultaVendedor::Confirmar);
}

TFrmConsultaVendedor::~TFrmConsultaVendedor() = default;

void TFrmConsultaVendedor::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    TVendedorController c;
    c.Consulta();
    // The widths are measured from the rows, so this has to follow the load.
    ui->GridVendedor->resizeColumnsToContents();
    ui->EdtNome->setFocus();
}

void TFrmConsultaVendedor::Confirmar() {
    static const QStringList chamadores{QStringLiteral("AberturaCaixa"), QStringLiteral("Sangria"),
                                        QStringLiteral("ContasPagar")};
    // A property that was never set reads as empty text, which is not in the list, so it is
    // refused like an unknown name.
    if (!chamadores.contains(property("Tela").toString())) return;
    QVariantMap escolha;
    // All four keys are always present in the answer; a column the table lacks gives an empty
    // value.
    for (const char *coluna : {"Codigo", "Login", "CodLogin", "NomeCaixa"})
        escolha.insert(QLatin1String(coluna), Coluna(QLatin1String(coluna)));
    Telas::Escolhido(*this, escolha);
}
