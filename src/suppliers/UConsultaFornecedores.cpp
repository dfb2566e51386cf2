#include "UConsultaFornecedores.h"

#include "ui_UConsultaFornecedores.h"

#include "UControles.h"
#include "UEnterComoTab.h"
#include "UFornecedorController.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UTelas.h"
#include "U_Dm.h"

#include <QShowEvent>

TFrmConsultaFornecedores::TFrmConsultaFornecedores(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmConsultaFornecedores>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);
    Controles::SoDigitos(ui->EdtCodigo);
    Grade::Ligar(ui->GridClientes, DM->CdsFornecedores,
                 {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Código")),
                  Grade::Coluna(QStringLiteral("Razao"), QStringLiteral("Razão Social")),
                  Grade::Coluna(QStringLiteral("NomeFantazia"), QStringLiteral("Nome Fantasia"))},
                 Grade::TOpcoes{{}, [this] { Confirmar(); }, true});
    Grade::Larguras(ui->GridClientes, {70, 330});

    connect(ui->EdtCodigo, &QLineEdit::textChanged, this, [this](const QString &texto) {
        if (texto.isEmpty()) return;
        if (!DM->CdsFornecedores.Locate(QStringLiteral("Codigo"), texto))
            Mensagem::Mostrar(QStringLiteral("Código não encotrado."), QStringLiteral("VAREKO"),
                              TIcone::Aviso, this);
    });
    connect(ui->EdtRazao, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsFornecedores.Locate(QStringLiteral("Razao"), texto); });
    connect(ui->EdtNome, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsFornecedores.Locate(QStringLiteral("NomeFantazia"), texto); });
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmConsultaFornecedores::Confirmar);
}

TFrmConsultaFornecedores::~TFrmConsultaFornecedores() = default;

void TFrmConsultaFornecedores::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    TFornecedorController c;
    c.Consultar();
    ui->EdtCodigo->setFocus();
}

void TFrmConsultaFornecedores::Confirmar() {
    const QString tela = property("Tela").toString();
    if (tela != QStringLiteral("Fornecedor") && tela != QStringLiteral("produtos")) return;

    const TMemTable &t = DM->CdsFornecedores;
    const QString codigo =
        t.TemCampo(QStringLiteral("Codigo")) ? t.FieldByName(QStringLiteral("Codigo")).AsString() : QString();
    Telas::Escolhido(*this, {{QStringLiteral("Codigo"), codigo}});
}
