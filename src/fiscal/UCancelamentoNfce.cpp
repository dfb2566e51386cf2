#include "UCancelamentoNfce.h"

#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMensagem.h"
#include "UTelas.h"
#include "ui_UCancelamentoNfce.h"

#include <QCloseEvent>
#include <QHash>
#include <QRegularExpressionValidator>

namespace {

QString Situacao(const QString &estatus) {
    static const QHash<QString, QString> nomes{
        {QStringLiteral("RESERVADA"), QStringLiteral("Número reservado (sem documento)")},
        {QStringLiteral("EMITIDA"), QStringLiteral("Emitida, aguardando a SEFAZ")},
        {QStringLiteral("AUTORIZADA"), QStringLiteral("Autorizada")},
        {QStringLiteral("CONTINGENCIA"), QStringLiteral("Em contingência, pendente de autorização")},
        {QStringLiteral("REJEITADA"), QStringLiteral("Rejeitada")},
        {QStringLiteral("DENEGADA"), QStringLiteral("Denegada")},
        {QStringLiteral("CANCELADA"), QStringLiteral("Cancelada")},
    };
    return estatus.isEmpty() ? QStringLiteral("Sem NFC-e") : nomes.value(estatus, estatus);
}

QString Quando(const TCampo &campo) {
    return campo.IsNull()
               ? QString()
               : DataHora::ToQDateTime(campo.AsDateTime()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

TFrmCancelamentoNfce::TFrmCancelamentoNfce(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmCancelamentoNfce>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    ui->LblCaracteres->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("255/255")) + 4);
    const auto digitos =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);
    ui->EdtPedido->setValidator(digitos);
    ui->EdtNumero->setValidator(digitos);
    TEnterComoTab::AceitaEnter(ui->EdtPedido);
    TEnterComoTab::AceitaEnter(ui->EdtNumero);
    connect(ui->EdtPedido, &QLineEdit::returnPressed, this, &TFrmCancelamentoNfce::Pesquisar);
    connect(ui->EdtNumero, &QLineEdit::returnPressed, this, &TFrmCancelamentoNfce::Pesquisar);
    connect(ui->BtnPesquisar, &QPushButton::clicked, this, &TFrmCancelamentoNfce::Pesquisar);
    connect(ui->BtnCancelarNfce, &QPushButton::clicked, this, &TFrmCancelamentoNfce::CancelarNfce);
    connect(ui->BtnFechar, &QPushButton::clicked, this, &TFrmCancelamentoNfce::reject);
    connect(ui->EdtJustificativa, &QLineEdit::textChanged, this, [this](const QString &texto) {
        ui->LblCaracteres->setText(QStringLiteral("%1/255").arg(texto.simplified().size()));
    });
    FControle.AoEsperar = [this](bool esperando) { Esperando(esperando); };
    Mostrar();
}

TFrmCancelamentoNfce::~TFrmCancelamentoNfce() = default;

void TFrmCancelamentoNfce::reject() {
    if (!FEsperando) QDialog::reject();
}

void TFrmCancelamentoNfce::closeEvent(QCloseEvent *evento) {
    if (FEsperando)
        evento->ignore();
    else
        QDialog::closeEvent(evento);
}

void TFrmCancelamentoNfce::Pesquisar() {
    const int pedido = ui->EdtPedido->text().toInt(), numero = ui->EdtNumero->text().toInt();
    if (pedido <= 0 && numero <= 0) {
        Mensagem::Mostrar(QStringLiteral("Informe o código da venda ou o número da NFC-e."),
                          QStringLiteral("Vareko"), TIcone::Informacao, this);
        ui->EdtPedido->setFocus();
        return;
    }
    FControle.Consultar(pedido, pedido > 0 ? 0 : numero, this);
    Mostrar();
}

// The sale looked up, its note, and what stops its cancellation.
void TFrmCancelamentoNfce::Mostrar() {
    const TMemTable &n = FControle.Nota;
    const bool tem = !n.IsEmpty();
    const auto campo = [&n](const char *nome) { return n.FieldByName(QString::fromLatin1(nome)); };
    if (tem) ui->EdtPedido->setText(QString::number(campo("CodPedido").AsInteger()));
    ui->EdtNumeroNfce->setText(
        tem && !campo("Numero").IsNull()
            ? QStringLiteral("%1 / %2").arg(campo("Numero").AsInteger()).arg(campo("Serie").AsInteger())
            : QString());
    ui->EdtEstatus->setText(tem ? Situacao(campo("Estatus").AsString()) : QString());
    ui->EdtChave->setText(tem ? campo("Chave").AsString() : QString());
    ui->EdtTotal->setText(tem ? Formatacao::FormatarMoeda(campo("TotalPedido").AsCurrency()) : QString());
    ui->EdtAutorizacao->setText(tem ? Quando(campo("DataAutorizacao")) : QString());
    ui->EdtPrazo->setText(tem && !campo("DataAutorizacao").IsNull()
                              ? DataHora::ToQDateTime(campo("DataAutorizacao").AsDateTime())
                                    .addSecs(60 * campo("PrazoCancelamento").AsInteger())
                                    .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                              : QString());
    const QString recusa = tem ? FControle.Recusa() : QString();
    ui->LblSituacao->setText(recusa);
    ui->BtnCancelarNfce->setEnabled(tem && recusa.isEmpty());
}

void TFrmCancelamentoNfce::Esperando(bool esperando) {
    FEsperando = esperando;
    ui->LblSituacao->setText(esperando ? QStringLiteral("Enviando o cancelamento à SEFAZ…") : QString());
    for (QWidget *w : {static_cast<QWidget *>(ui->GrpVenda), static_cast<QWidget *>(ui->GrpJustificativa),
                       static_cast<QWidget *>(ui->BtnCancelarNfce), static_cast<QWidget *>(ui->BtnFechar)})
        w->setEnabled(!esperando);
}

// The justification is checked before the consent is asked; the manager's consent carries it as
// its reason.
void TFrmCancelamentoNfce::CancelarNfce() {
    QString erro;
    const QString justificativa = TEventoNfceController::Justificativa(ui->EdtJustificativa->text(), erro);
    if (justificativa.isEmpty()) {
        Mensagem::Mostrar(erro, QStringLiteral("Vareko"), TIcone::Aviso, this);
        ui->EdtJustificativa->setFocus();
        return;
    }
    if (const QString recusa = FControle.Recusa(); !recusa.isEmpty()) {
        Mensagem::Mostrar(recusa, QStringLiteral("Vareko"), TIcone::Aviso, this);
        return;
    }
    const QVariantMap consentimento =
        Telas::Escolher(QStringLiteral("TFrmLoginCancelamentos"), this, [&justificativa](QDialog &tela) {
            if (auto *motivo = tela.findChild<QLineEdit *>(QStringLiteral("EdtMotivo")))
                motivo->setText(justificativa);
        });
    const int gerente = consentimento.value(QStringLiteral("CodGerente")).toInt();
    if (consentimento.isEmpty() || consentimento.value(QStringLiteral("Cancelado")).toBool() || gerente <= 0)
        return;
    FControle.Cancelar(justificativa, gerente, this);
    Mostrar();
}
