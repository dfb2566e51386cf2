/*
 * Lets the operator pick a packaging from the shared list DM->CdsConsultaEmbPdv and hands it to
 * the opener through Telas::Escolhido. The list is queried at each opening; typing a description
 * moves its current row, and Confirmar reads whatever row is current then.
 */
#include "UConsultaProduto.h"

#include "ui_UConsultaProduto.h"

#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UProdutoController.h"
#include "UTelas.h"
#include "U_Dm.h"

#include <QShowEvent>

TFrmConsultaProduto::TFrmConsultaProduto(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmConsultaProduto>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);
    Controles::Maiusculas(ui->EdtNome);
    Grade::Ligar(ui->GridClientes, DM->CdsConsultaEmbPdv,
                 {Grade::Coluna(QStringLiteral("CodigoBarras"), QStringLiteral("Codigo de Barras")),
                  Grade::Coluna(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
                  Grade::Coluna(QStringLiteral("Embalagem"), QStringLiteral("Unidade"))},
                 Grade::TOpcoes{{}, [this] { Confirmar(); }, true});
    Grade::Larguras(ui->GridClientes, {140, 400});
    // The search only moves the current row of the shared list and filters nothing, so that row is
    // also the one Confirmar returns.
    connect(ui->EdtNome, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsConsultaEmbPdv.Locate(QStringLiteral("Descricao"), texto); });
    Controles::AoSair(ui->EdtNome, [this] { ui->BtnConfirmar->setFocus(); });
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmConsultaProduto::Confirmar);
}

TFrmConsultaProduto::~TFrmConsultaProduto() {}

void TFrmConsultaProduto::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Without this test, restoring the window would query again and could lose the row already
    // chosen.
    if (evento->spontaneous()) return;
    TProdutoController c;
    c.ConsultarEmbPdv();
    ui->EdtNome->setFocus();
}

void TFrmConsultaProduto::Confirmar() {
    // An empty (or never loaded) list hands back empty values.
    const TMemTable &t = DM->CdsConsultaEmbPdv;
    // A negative RecNo means there is no current row; the fields are then not read at all, since a
    // list never loaded may lack these columns.
    const bool linha = t.RecNo() >= 0;
    Telas::Escolhido(
        *this,
        {{QStringLiteral("CodigoBarras"),
          linha ? t.FieldByName(QStringLiteral("CodigoBarras")).AsString() : QString()},
         {QStringLiteral("Produto"), linha ? t.FieldByName(QStringLiteral("Codigo")).AsInteger() : 0},
         {QStringLiteral("PrecoVenda"), linha ? t.FieldByName(QStringLiteral("Valor")).AsFloat() : 0.0}});
}
