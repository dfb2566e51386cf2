#include "UFechamentoCaixa.h"

#include "UCaixaController.h"
#include "UComprovanteCaixa.h"
#include "UControles.h"
#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMensagem.h"
#include "UTelas.h"
#include "U_Dm.h"
#include "ui_UFechamentoCaixa.h"

#include <QLineEdit>

namespace {

constexpr int GeraNoCupom = 0;

// An amount box: 0 when empty; the platform's conversion error when it is not a
// number.
TMoeda Valor(const QLineEdit *caixa) {
    const QString texto = caixa->text().trimmed();
    return texto.isEmpty() ? TMoeda() : TMoeda::FromDouble(Conversao::StrToFloat(texto));
}

QString Simples(TMoeda valor) {
    return Formatacao::FloatToStr(valor.ToDouble());
}

} // namespace

TFrmFechamentoCaixa::TFrmFechamentoCaixa(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmFechamentoCaixa>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    // Amounts show two decimals with Brazilian separators once typed.
    for (QLineEdit *e : {ui->EdtDinheiro, ui->EdtDebito, ui->EdtCredito, ui->EdtPix, ui->EdtOutros,
                         ui->EdtSangria, ui->EdtTroco})
        connect(e, &QLineEdit::editingFinished, e, [e] {
            double v = 0;
            if (Formatacao::StrToFloat(e->text(), v))
                e->setText(Formatacao::FormatFloat(QStringLiteral("#,##0.00"), v));
        });
    ui->EdtTotalDinheiro->setReadOnly(true);
    Controles::AoEntrar(ui->EdtTotalDinheiro, [this] { TotalDinheiro(); });
    Controles::AoSairIrPara(ui->EdtTotalDinheiro, ui->BtnFecharCaixa);
    connect(ui->BtnPesqCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::PesquisarCaixa);
    connect(ui->BtnResumoCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::Resumo);
    connect(ui->BtnFecharCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::FecharCaixa);
    connect(ui->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmFechamentoCaixa::~TFrmFechamentoCaixa() = default;

void TFrmFechamentoCaixa::PesquisarCaixa() {
    Telas::Abrir(QStringLiteral("TFrmConsultaCaixa"), this,
                 [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("FechaCaixa")); });
    TCaixaController c;
    c.CaixaModel->CaixaId = NCaixa;
    if (!c.ConsultaValorInicial()) return;
    if (c.CaixaModel->ValorInicial != TMoeda()) {
        ui->lblValorInicial->setText(Simples(c.CaixaModel->ValorInicial));
        ui->EdtDinheiro->setFocus();
    } else {
        ui->EdtCaixa->clear();
        Mensagem::Mostrar(QStringLiteral("Este caixa esta fechado !"), QStringLiteral("VAREKO"),
                          TIcone::Informacao, this);
    }
}

void TFrmFechamentoCaixa::Resumo() {
    TCaixaController c;
    c.CaixaModel->CaixaId = NCaixa;
    c.ResumoFinanceiro(); // after a failure every total reads 0
    const TCaixaModel &m = *c.CaixaModel;
    if (Controles::IndiceOpcao(ui->RdOpcao) == GeraNoCupom) {
        try {
            ComprovanteCaixa::Imprimir(ComprovanteCaixa::Resumo(
                {m.Dinheiro, m.Debito, m.Credito, m.Pix, m.Outros, m.Sangria, m.Troco}, ui->EdtCaixa->text(),
                DataHora::Agora()));
        } catch (const std::exception &e) {
            Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
            return;
        }
    } else {
        ui->EdtDinheiro->setText(Simples(m.Dinheiro));
        ui->EdtDebito->setText(Simples(m.Debito));
        ui->EdtCredito->setText(Simples(m.Credito));
        ui->EdtPix->setText(Simples(m.Pix));
        ui->EdtOutros->setText(Simples(m.Outros));
        ui->EdtSangria->setText(Simples(m.Sangria));
        ui->EdtTroco->setText(Simples(m.Troco));
    }
    ui->EdtDinheiro->setFocus();
}

// Opening amount + cash - change - withdrawals; shown only, never stored.
void TFrmFechamentoCaixa::TotalDinheiro() {
    try {
        const TMoeda total = TMoeda::FromDouble(Conversao::StrToFloat(ui->lblValorInicial->text())) +
                             Valor(ui->EdtDinheiro) - Valor(ui->EdtTroco) - Valor(ui->EdtSangria);
        ui->EdtTotalDinheiro->setText(Simples(total));
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
    }
}

void TFrmFechamentoCaixa::FecharCaixa() {
    const QString caixa = ui->EdtCaixa->text();
    if (caixa == u"0" || caixa.isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Escolha o Caixa."), QStringLiteral("VAREKO"), TIcone::Aviso, this);
        ui->EdtCaixa->setFocus();
        return;
    }
    if (!Mensagem::Perguntar(QStringLiteral("Deseja fechar o caixa ?"), QStringLiteral("Pedido de Venda"),
                             TIcone::Pergunta, this))
        return;
    TCaixaController c;
    TCaixaModel &m = *c.CaixaModel;
    try {
        // Cash counts only when its text sorts after "0,00": zero and negative
        // amounts leave it at 0.
        if (ui->EdtDinheiro->text() > QStringLiteral("0,00")) m.Dinheiro = Valor(ui->EdtDinheiro);
        m.Debito = Valor(ui->EdtDebito);
        m.Credito = Valor(ui->EdtCredito);
        m.Pix = Valor(ui->EdtPix);
        m.Outros = Valor(ui->EdtOutros);
        m.Sangria = Valor(ui->EdtSangria);
        m.Troco = Valor(ui->EdtTroco);
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    m.CaixaId = NCaixa;
    m.ValorFinal = (m.Dinheiro + m.Debito + m.Credito + m.Pix + m.Outros) - (m.Sangria + m.Troco);
    if (c.FecharCaixa()) {
        Mensagem::Mostrar(QStringLiteral("Caixa Fechado com Sucesso."), QStringLiteral("PDV"),
                          TIcone::Informacao, this);
        accept();
    }
}
