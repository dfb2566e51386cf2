#include "UPainelFiscal.h"

#include "UGrade.h"
#include "ui_UPainelFiscal.h"

#include <QShowEvent>
#include <QThread>
#include <memory>

namespace {
using Grade::Coluna;
constexpr auto Direita = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto Centro = Qt::AlignCenter;
} // namespace

TFrmPainelFiscal::TFrmPainelFiscal(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmPainelFiscal>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    auto prazo = Coluna(QStringLiteral("SegundosRestantes"), QStringLiteral("Prazo restante"), {}, Direita);
    prazo.Formatador = [](const TCampo &c) { return TPainelFiscalController::TextoPrazo(c.AsInteger()); };
    TMemTableModel *fila =
        Grade::Ligar(ui->GrdFila, FControle.Fila,
                     {Coluna(QStringLiteral("Serie"), QStringLiteral("Série"), {}, Centro),
                      Coluna(QStringLiteral("Numero"), QStringLiteral("Número"), {}, Direita),
                      Coluna(QStringLiteral("Situacao"), QStringLiteral("Situação")),
                      Coluna(QStringLiteral("DataEmissao"), QStringLiteral("Emitida em")),
                      Coluna(QStringLiteral("Tentativas"), QStringLiteral("Tentativas"), {}, Centro),
                      Coluna(QStringLiteral("UltimoEnvio"), QStringLiteral("Último envio")), prazo,
                      Coluna(QStringLiteral("Chave"), QStringLiteral("Chave de acesso"))});
    fila->DefinirCorLinha([](const TMemTable &t, int linha) {
        return TPainelFiscalController::CorPrazo(
            t.Campo(linha, QStringLiteral("SegundosRestantes")).AsInteger());
    });
    Grade::Larguras(ui->GrdFila, {45, 60, 160, 135, 70, 135, 115});
    ui->GrdFila->setTextElideMode(Qt::ElideMiddle); // the key's start and end stay in sight
    Grade::Ligar(ui->GrdProblemas, FControle.Problemas,
                 {Coluna(QStringLiteral("Serie"), QStringLiteral("Série"), {}, Centro),
                  Coluna(QStringLiteral("Numero"), QStringLiteral("Número"), {}, Direita),
                  Coluna(QStringLiteral("Situacao"), QStringLiteral("Situação")),
                  Coluna(QStringLiteral("CStat"), QStringLiteral("Código"), {}, Centro),
                  Coluna(QStringLiteral("Data"), QStringLiteral("Data")),
                  Coluna(QStringLiteral("Motivo"), QStringLiteral("Motivo"))});
    Grade::Larguras(ui->GrdProblemas, {45, 60, 140, 60, 135});
    // Nothing is done to a row here: no selection paints over the colours of the deadlines.
    for (QTableView *grade : {ui->GrdFila, ui->GrdProblemas})
        grade->setSelectionMode(QAbstractItemView::NoSelection);
    connect(ui->BtnAtualizar, &QPushButton::clicked, this, &TFrmPainelFiscal::Atualizar);
    connect(ui->BtnConsultarSefaz, &QPushButton::clicked, this, &TFrmPainelFiscal::ConsultarSefaz);
    connect(ui->BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// A question still out finishes on its own thread, which then deletes itself; its answer is dropped.
TFrmPainelFiscal::~TFrmPainelFiscal() = default;

void TFrmPainelFiscal::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    Atualizar();
    ConsultarSefaz();
}

void TFrmPainelFiscal::Atualizar() {
    if (!FControle.Atualizar(this)) return;
    const TMemTable &r = FControle.Resumo;
    const auto contar = [&r](const char *campo) {
        return r.IsEmpty() ? QStringLiteral("0")
                           : QString::number(r.FieldByName(QString::fromLatin1(campo)).AsInteger());
    };
    ui->LblAutorizadas->setText(contar("Autorizadas"));
    ui->LblContingencia->setText(contar("Contingencia"));
    ui->LblEmitidas->setText(contar("Emitidas"));
    ui->LblRejeitadas->setText(contar("Rejeitadas"));
    ui->LblDenegadas->setText(contar("Denegadas"));
    ui->LblCanceladas->setText(contar("Canceladas"));
    ui->LblInutilizadas->setText(contar("Inutilizadas"));
    ui->LblNaoEmitidas->setText(contar("NaoEmitidas"));
    int vencidas = 0, proximas = 0;
    FControle.ContarPrazos(vencidas, proximas);
    const QString aviso = TPainelFiscalController::Aviso(vencidas, proximas);
    ui->LblAvisoFila->setText(aviso);
    ui->LblAvisoFila->setVisible(!aviso.isEmpty());
}

void TFrmPainelFiscal::ConsultarSefaz() {
    if (FConsulta) return;
    ui->BtnConsultarSefaz->setEnabled(false);
    ui->LblSefaz->setText(QStringLiteral("Consultando…"));
    ui->LblSefaz->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt; color: #505050;"));
    ui->LblSefazDetalhe->clear();
    const TPedidoStatusSefaz pedido = FControle.PrepararStatus(); // the database, on this thread
    auto resposta = std::make_shared<TStatusSefaz>();
    QThread *t =
        QThread::create([pedido, resposta] { *resposta = TPainelFiscalController::Consultar(pedido); });
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    connect(t, &QThread::finished, this, [this, resposta] {
        FConsulta = nullptr;
        MostrarSefaz(*resposta);
    });
    FConsulta = t;
    t->start();
}

void TFrmPainelFiscal::MostrarSefaz(const TStatusSefaz &status) {
    const char *cor = status.Situacao == TStatusSefaz::EmOperacao       ? "#1a7f37"
                      : status.Situacao == TStatusSefaz::NaoConfigurado ? "#505050"
                                                                        : "#b00000";
    ui->LblSefaz->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 12pt; color: %1;").arg(QLatin1String(cor)));
    ui->LblSefaz->setText(status.Texto);
    ui->LblSefazDetalhe->setText(status.Detalhe);
    ui->BtnConsultarSefaz->setEnabled(true);
    emit SefazConsultada();
}
