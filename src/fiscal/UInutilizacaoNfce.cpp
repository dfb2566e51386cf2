/*
 * Shows the numbers that can be voided and sends the chosen range to the controller. Choosing a
 * row fills in the series and both ends of the range, which the user may edit before confirming.
 * While the controller waits for the service it calls back into the dialog, which disables its
 * controls and refuses to close until the answer arrives.
 */
#include "UInutilizacaoNfce.h"

#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "ui_UInutilizacaoNfce.h"

#include <QCloseEvent>
#include <QRegularExpressionValidator>

TFrmInutilizacaoNfce::TFrmInutilizacaoNfce(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmInutilizacaoNfce>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    // Reserves room for the longest usual count, so the layout doesn't shift while the user types.
    ui->LblCaracteres->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("255/255")) + 4);
    // The pattern also accepts an empty field, so Inutilizar must still check the conversion. Nine
    // digits at most, 999999999, fit in an int.
    const auto digitos = [this](int n) {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(n)),
                                               this);
    };
    ui->EdtSerie->setValidator(digitos(3));
    ui->EdtNumeroInicial->setValidator(digitos(9));
    ui->EdtNumeroFinal->setValidator(digitos(9));
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    Grade::Ligar(ui->GridNumeros, FControle.Numeros,
                 {Grade::Coluna(QStringLiteral("Serie"), QStringLiteral("Série"), {}, direita),
                  Grade::Coluna(QStringLiteral("Numero"), QStringLiteral("Número"), {}, direita),
                  Grade::Coluna(QStringLiteral("CodPedido"), QStringLiteral("Venda"), {}, direita),
                  Grade::Coluna(QStringLiteral("Criado"), QStringLiteral("Reservado em")),
                  Grade::Coluna(QStringLiteral("Estatus"), QStringLiteral("Situação")),
                  Grade::Coluna(QStringLiteral("Motivo"), QStringLiteral("Motivo"))},
                 [this] { LinhaEscolhida(); });
    Grade::Larguras(ui->GridNumeros, {60, 100, 80, 150, 100});
    connect(ui->BtnInutilizar, &QPushButton::clicked, this, &TFrmInutilizacaoNfce::Inutilizar);
    connect(ui->BtnFechar, &QPushButton::clicked, this, &TFrmInutilizacaoNfce::reject);
    // Counts the text with blanks trimmed and collapsed, the form whose length the controller
    // judges: "  a   b " counts as 3.
    connect(ui->EdtJustificativa, &QLineEdit::textChanged, this, [this](const QString &texto) {
        ui->LblCaracteres->setText(QStringLiteral("%1/255").arg(texto.simplified().size()));
    });
    // The callback holds this dialog, which is sound because the controller is its member and is
    // destroyed with it.
    FControle.AoEsperar = [this](bool esperando) { Esperando(esperando); };
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TFrmInutilizacaoNfce::~TFrmInutilizacaoNfce() = default;

void TFrmInutilizacaoNfce::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // A dialog can be shown again after being hidden; the list is loaded the first time only, and
    // later shows keep what was typed.
    if (FMostrada) return;
    FMostrada = true;
    FControle.CarregarNumeros(this);
    LinhaEscolhida();
}

// Escape and the Fechar button arrive here, while the title bar's close button goes through
// closeEvent, so both check the wait.
void TFrmInutilizacaoNfce::reject() {
    if (!FEsperando) QDialog::reject();
}

void TFrmInutilizacaoNfce::closeEvent(QCloseEvent *evento) {
    if (FEsperando)
        evento->ignore();
    else
        QDialog::closeEvent(evento);
}

// The row chosen in the list becomes the range (one number; the final one may be raised).
void TFrmInutilizacaoNfce::LinhaEscolhida() {
    const TMemTable &t = FControle.Numeros;
    // With no rows the fields keep whatever they hold.
    if (t.IsEmpty()) return;
    const QString numero = QString::number(t.FieldByName(QStringLiteral("Numero")).AsInteger());
    ui->EdtSerie->setText(QString::number(t.FieldByName(QStringLiteral("Serie")).AsInteger()));
    ui->EdtNumeroInicial->setText(numero);
    ui->EdtNumeroFinal->setText(numero);
}

void TFrmInutilizacaoNfce::Esperando(bool esperando) {
    FEsperando = esperando;
    ui->LblSituacao->setText(esperando ? QStringLiteral("Enviando a inutilização à SEFAZ…") : QString());
    for (QWidget *w : {static_cast<QWidget *>(ui->GridNumeros), static_cast<QWidget *>(ui->GrpFaixa),
                       static_cast<QWidget *>(ui->BtnInutilizar), static_cast<QWidget *>(ui->BtnFechar)})
        w->setEnabled(!esperando);
}

void TFrmInutilizacaoNfce::Inutilizar() {
    bool okSerie = false, okInicial = false, okFinal = false;
    const int serie = ui->EdtSerie->text().toInt(&okSerie);
    const int inicial = ui->EdtNumeroInicial->text().toInt(&okInicial);
    const int final = ui->EdtNumeroFinal->text().toInt(&okFinal);
    // An empty field fails its conversion and ends up here too. Equal ends are valid: 5 to 5 voids
    // one number.
    if (!okSerie || !okInicial || !okFinal || inicial < 1 || final < inicial) {
        Mensagem::Mostrar(
            QStringLiteral("Informe a série e a faixa de números: o inicial não pode passar do final."),
            QStringLiteral("Vareko"), TIcone::Aviso, this);
        ui->EdtSerie->setFocus();
        return;
    }
    // The justification is cleared on success only, so a failed attempt can be repeated without
    // typing it again.
    if (FControle.Inutilizar(serie, inicial, final, ui->EdtJustificativa->text(), this))
        ui->EdtJustificativa->clear();
}
