#include "UConfiguracaoFiscal.h"

#include "UEnterComoTab.h"
#include "ui_UConfiguracaoFiscal.h"

#include <QFileDialog>
#include <QIntValidator>
#include <QRegularExpressionValidator>

namespace {
const QString MantidoTexto = QStringLiteral("(gravado; deixe em branco para manter)");
}

TFrmConfiguracaoFiscal::TFrmConfiguracaoFiscal(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmConfiguracaoFiscal>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    const auto digitos = [this](int n) {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(n)),
                                               this);
    };
    ui->EdtCodigoMunicipio->setValidator(digitos(7));
    ui->EdtSerie->setValidator(digitos(3));
    ui->EdtProximo->setValidator(digitos(9));
    ui->EdtIdCsc->setValidator(digitos(6));
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmConfiguracaoFiscal::Salvar);
    connect(ui->BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BtnCertificado, &QPushButton::clicked, this, &TFrmConfiguracaoFiscal::EscolherCertificado);
    connect(ui->BtnMunicipio, &QPushButton::clicked, this, &TFrmConfiguracaoFiscal::BuscarMunicipio);
}

TFrmConfiguracaoFiscal::~TFrmConfiguracaoFiscal() = default;

void TFrmConfiguracaoFiscal::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    if (FControle.Carregar(this))
        Mostrar();
    else
        ui->BtnSalvar->setEnabled(false);
}

// The settings as read or saved: the secrets never come back to the screen, only whether one is kept.
void TFrmConfiguracaoFiscal::Mostrar() {
    const TConfiguracaoFiscalModel &m = FControle.Modelo;
    ui->ChkAtivo->setChecked(m.Ativo);
    ui->EdtIe->setText(m.Ie);
    ui->CbxCrt->setCurrentIndex(qBound(1, m.Crt, 3) - 1);
    ui->EdtCodigoMunicipio->setText(m.CodigoMunicipio);
    ui->EdtSerie->setText(QString::number(m.Serie));
    ui->EdtProximo->setText(QString::number(m.Proximo));
    ui->CbxAmbiente->setCurrentIndex(m.Ambiente == 1 ? 1 : 0);
    ui->EdtIdCsc->setText(m.IdCsc);
    ui->EdtUrlConsulta->setText(m.UrlConsulta);
    ui->EdtUrlChave->setText(m.UrlChave);
    ui->EdtUrlAutorizacao->setText(m.UrlAutorizacao);
    ui->EdtUrlRetAutorizacao->setText(m.UrlRetAutorizacao);
    ui->EdtUrlConsultaProtocolo->setText(m.UrlConsultaProtocolo);
    ui->EdtUrlStatusServico->setText(m.UrlStatusServico);
    ui->EdtUrlEvento->setText(m.UrlEvento);
    ui->EdtUrlInutilizacao->setText(m.UrlInutilizacao);
    ui->SpnTempoAutorizacao->setValue(m.TempoAutorizacao);
    ui->SpnPrazoContingencia->setValue(m.PrazoContingencia);
    ui->SpnPrazoCancelamento->setValue(m.PrazoCancelamento);
    ui->EdtCertificado->setText(FControle.Certificado);
    ui->EdtCsc->clear();
    ui->EdtSenhaCertificado->clear();
    ui->EdtCsc->setPlaceholderText(FControle.TemCsc ? MantidoTexto : QString());
    ui->EdtSenhaCertificado->setPlaceholderText(FControle.TemSenhaCertificado ? MantidoTexto : QString());
}

void TFrmConfiguracaoFiscal::Salvar() {
    TConfiguracaoFiscalModel &m = FControle.Modelo;
    m.Ativo = ui->ChkAtivo->isChecked();
    m.Ie = ui->EdtIe->text().trimmed().toUpper();
    m.Crt = ui->CbxCrt->currentIndex() + 1;
    m.CodigoMunicipio = ui->EdtCodigoMunicipio->text().trimmed();
    // an empty or unreadable number goes as -1 / 0, which the database refuses in its own words
    bool ok = false;
    m.Serie = ui->EdtSerie->text().toInt(&ok);
    if (!ok) m.Serie = -1;
    m.Proximo = ui->EdtProximo->text().toInt(&ok);
    if (!ok) m.Proximo = 0;
    m.Ambiente = ui->CbxAmbiente->currentIndex() == 1 ? 1 : 2;
    m.IdCsc = ui->EdtIdCsc->text().trimmed();
    m.UrlConsulta = ui->EdtUrlConsulta->text().trimmed();
    m.UrlChave = ui->EdtUrlChave->text().trimmed();
    m.UrlAutorizacao = ui->EdtUrlAutorizacao->text().trimmed();
    m.UrlRetAutorizacao = ui->EdtUrlRetAutorizacao->text().trimmed();
    m.UrlConsultaProtocolo = ui->EdtUrlConsultaProtocolo->text().trimmed();
    m.UrlStatusServico = ui->EdtUrlStatusServico->text().trimmed();
    m.UrlEvento = ui->EdtUrlEvento->text().trimmed();
    m.UrlInutilizacao = ui->EdtUrlInutilizacao->text().trimmed();
    m.TempoAutorizacao = ui->SpnTempoAutorizacao->value();
    m.PrazoContingencia = ui->SpnPrazoContingencia->value();
    m.PrazoCancelamento = ui->SpnPrazoCancelamento->value();
    FControle.Certificado = ui->EdtCertificado->text();
    FControle.SenhaCertificado = ui->EdtSenhaCertificado->text();
    FControle.Csc = ui->EdtCsc->text();
    if (FControle.Gravar(this) && FControle.Carregar(this)) Mostrar();
}

void TFrmConfiguracaoFiscal::EscolherCertificado() {
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Certificado digital A1"), ui->EdtCertificado->text(),
        QStringLiteral("Certificado A1 (*.pfx *.p12);;Todos os arquivos (*)"));
    if (!arquivo.isEmpty()) ui->EdtCertificado->setText(arquivo);
}

void TFrmConfiguracaoFiscal::BuscarMunicipio() {
    const QString codigo = FControle.MunicipioDaEmpresa(this);
    if (!codigo.isEmpty()) ui->EdtCodigoMunicipio->setText(codigo);
}
