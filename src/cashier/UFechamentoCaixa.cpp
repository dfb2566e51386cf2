/*
 * Closes a register by comparing the amounts booked in the system with those the operator counted.
 * PesquisarCaixa picks the register and reads its opening float, Resumo prints the booked totals
 * or copies them into the boxes, and FecharCaixa stores the counted amounts with the closing
 * total. Atualizar runs on each text change and keeps the differences and the total in step with
 * the boxes. The register's code lives in the global NCaixa, the float in FValorInicial and the
 * booked amounts in FLancado.
 */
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

// Index in RdOpcao that sends the summary to the printer; another selection fills the boxes.
constexpr int GeraNoCupom = 0;

// An amount box: 0 when empty; the platform's conversion error when it is not a
// number.
TMoeda Valor(const QLineEdit *caixa) {
    // Trimmed first, so a box holding only spaces counts as empty and not as a conversion error.
    const QString texto = caixa->text().trimmed();
    return texto.isEmpty() ? TMoeda() : TMoeda::FromDouble(Conversao::StrToFloat(texto));
}

// Without the fixed two decimals that Dinheiro applies: Dinheiro turns 1234.5 into "1.234,50".
QString Simples(TMoeda valor) {
    return Formatacao::FloatToStr(valor.ToDouble());
}

QString Dinheiro(TMoeda valor) {
    return Formatacao::FormatFloat(QStringLiteral("#,##0.00"), valor);
}

} // namespace

TFrmFechamentoCaixa::TFrmFechamentoCaixa(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmFechamentoCaixa>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    // Amounts show two decimals with Brazilian separators once typed.
    for (QLineEdit *e : {ui->EdtDinheiro, ui->EdtDebito, ui->EdtCredito, ui->EdtPix, ui->EdtCheque,
                         ui->EdtOutros, ui->EdtSangria, ui->EdtTroco}) {
        connect(e, &QLineEdit::editingFinished, e, [e] {
            double v = 0;
            // Text that cannot be converted stays as typed, so the operator can correct it.
            if (Formatacao::StrToFloat(e->text(), v))
                e->setText(Formatacao::FormatFloat(QStringLiteral("#,##0.00"), v));
        });
        // textChanged also fires for setText, so filling a box from code, or reformatting it
        // above, recalculates as typing does.
        connect(e, &QLineEdit::textChanged, this, &TFrmFechamentoCaixa::Atualizar);
    }
    ui->EdtTotalDinheiro->setReadOnly(true);
    // The total is worked out again on entry, this time with a message if a box cannot be
    // converted; Atualizar just blanks it.
    Controles::AoEntrar(ui->EdtTotalDinheiro, [this] { TotalDinheiro(); });
    Controles::AoSairIrPara(ui->EdtTotalDinheiro, ui->BtnFecharCaixa);
    connect(ui->BtnPesqCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::PesquisarCaixa);
    connect(ui->BtnResumoCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::Resumo);
    connect(ui->BtnFecharCaixa, &QPushButton::clicked, this, &TFrmFechamentoCaixa::FecharCaixa);
    connect(ui->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Shows the booked amounts, the differences and the total from the start, before the first
    // edit.
    Atualizar();
}

TFrmFechamentoCaixa::~TFrmFechamentoCaixa() = default;

void TFrmFechamentoCaixa::PesquisarCaixa() {
    const QVariantMap escolha = Telas::Escolher(QStringLiteral("TFrmConsultaCaixa"), this, [](QDialog &tela) {
        tela.setProperty("Tela", QStringLiteral("FechaCaixa"));
    });
    // After a cancelled lookup NCaixa keeps the earlier register, and the steps below query that
    // one again.
    if (!escolha.isEmpty()) {
        NCaixa = escolha.value(QStringLiteral("CaixaID")).toInt();
        ui->EdtCaixa->setText(escolha.value(QStringLiteral("NomeCaixa")).toString());
    }
    TCaixaController c;
    c.CaixaModel->CaixaId = NCaixa;
    if (!c.ConsultaValorInicial()) return;
    // An opening float of zero is how a closed register is recognised. The name is then cleared,
    // which makes FecharCaixa stop at its first check.
    if (c.CaixaModel->ValorInicial != TMoeda()) {
        FValorInicial = c.CaixaModel->ValorInicial;
        ui->lblValorInicial->setText(Simples(c.CaixaModel->ValorInicial));
        Atualizar();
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
            // The braces must follow the order of labels in ComprovanteCaixa::Resumo, which pairs
            // them by position.
            ComprovanteCaixa::Imprimir(ComprovanteCaixa::Resumo(
                {m.Dinheiro, m.Debito, m.Credito, m.Pix, m.Outros, m.Sangria, m.Troco}, ui->EdtCaixa->text(),
                DataHora::Agora()));
        } catch (const std::exception &e) {
            Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
            return;
        }
    } else {
        // The booked amounts stay beside the boxes; the boxes start from them and the operator
        // corrects them to the counted amounts.
        FLancado = m;
        const std::pair<QLineEdit *, TMoeda> caixas[] = {
            {ui->EdtDinheiro, m.Dinheiro}, {ui->EdtDebito, m.Debito}, {ui->EdtCredito, m.Credito},
            {ui->EdtPix, m.Pix},           {ui->EdtCheque, m.Cheque}, {ui->EdtOutros, m.Outros},
            {ui->EdtSangria, m.Sangria},   {ui->EdtTroco, m.Troco}};
        for (const auto &[caixa, valor] : caixas)
            caixa->setText(Simples(valor));
        // setText emits nothing when the text is unchanged, so without this call the booked labels
        // could stay old when the boxes already held the same values.
        Atualizar();
    }
    ui->EdtDinheiro->setFocus();
}

void TFrmFechamentoCaixa::LerContados(TCaixaModel &m) const {
    // This compares text, character by character. "0,50" sorts after "0,00" and is taken; "-5,00"
    // sorts before it because "-" precedes "0", and an empty box does too. Skipped cash keeps the
    // value the model came with, so callers pass a new model.
    if (ui->EdtDinheiro->text() > QStringLiteral("0,00")) m.Dinheiro = Valor(ui->EdtDinheiro);
    // A conversion error leaves the model partly filled; callers drop it when this throws.
    m.Debito = Valor(ui->EdtDebito);
    m.Credito = Valor(ui->EdtCredito);
    m.Pix = Valor(ui->EdtPix);
    m.Cheque = Valor(ui->EdtCheque);
    m.Outros = Valor(ui->EdtOutros);
    m.Sangria = Valor(ui->EdtSangria);
    m.Troco = Valor(ui->EdtTroco);
}

void TFrmFechamentoCaixa::Atualizar() {
    // One row per means of payment. The member pointer lets the same row read its amount from both
    // the counted and the booked model.
    const struct {
        QLineEdit *Caixa;
        QLabel *Lancado, *Diferenca;
        TMoeda TCaixaModel::*Campo;
    } meios[] = {
        {ui->EdtDinheiro, ui->lblLancadoDinheiro, ui->lblDiferencaDinheiro, &TCaixaModel::Dinheiro},
        {ui->EdtDebito, ui->lblLancadoDebito, ui->lblDiferencaDebito, &TCaixaModel::Debito},
        {ui->EdtCredito, ui->lblLancadoCredito, ui->lblDiferencaCredito, &TCaixaModel::Credito},
        {ui->EdtPix, ui->lblLancadoPix, ui->lblDiferencaPix, &TCaixaModel::Pix},
        {ui->EdtCheque, ui->lblLancadoCheque, ui->lblDiferencaCheque, &TCaixaModel::Cheque},
        {ui->EdtOutros, ui->lblLancadoOutros, ui->lblDiferencaOutros, &TCaixaModel::Outros},
        {ui->EdtSangria, ui->lblLancadoSangria, ui->lblDiferencaSangria, &TCaixaModel::Sangria},
        {ui->EdtTroco, ui->lblLancadoTroco, ui->lblDiferencaTroco, &TCaixaModel::Troco},
    };
    bool numeros = true;
    for (const auto &meio : meios) {
        meio.Lancado->setText(Dinheiro(FLancado.*meio.Campo));
        double v = 0;
        const QString texto = meio.Caixa->text().trimmed();
        // The value in v is not used: this only tests whether the text converts. Checking each box
        // in turn finds all the unreadable ones and clears their differences, where LerContados
        // would stop at the first.
        if (!texto.isEmpty() && !Formatacao::StrToFloat(texto, v)) {
            meio.Diferenca->clear();
            numeros = false;
        }
    }
    TCaixaModel contado;
    try {
        // LerContados uses the conversion that throws; whatever it still refuses ends like an
        // unreadable box, without a message while the operator is typing.
        if (numeros) LerContados(contado);
    } catch (const std::exception &) {
        numeros = false;
    }
    // No total is shown while an amount is unreadable. Differences of the readable boxes keep
    // their last text until all boxes convert again.
    if (!numeros) {
        ui->EdtTotalDinheiro->clear();
        return;
    }
    for (const auto &meio : meios)
        meio.Diferenca->setText(Dinheiro(contado.*meio.Campo - FLancado.*meio.Campo));
    // The model is new and LerContados does not set the float, so it must be added before the
    // total is computed.
    contado.ValorInicial = FValorInicial;
    ui->EdtTotalDinheiro->setText(Dinheiro(contado.TotalFechamento()));
}

// The closing total (TCaixaModel::TotalFechamento), as it will be stored; shown only.
void TFrmFechamentoCaixa::TotalDinheiro() {
    try {
        TCaixaModel m;
        LerContados(m);
        m.ValorInicial = FValorInicial;
        ui->EdtTotalDinheiro->setText(Dinheiro(m.TotalFechamento()));
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
    }
}
void TFrmFechamentoCaixa::FecharCaixa() {
    const QString caixa = ui->EdtCaixa->text();
    // The name box tells whether a register was chosen, while the code that is closed comes from
    // NCaixa.
    if (caixa == u"0" || caixa.isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Escolha o Caixa."), QStringLiteral("VAREKO"), TIcone::Aviso, this);
        ui->EdtCaixa->setFocus();
        return;
    }
    if (!Mensagem::Perguntar(QStringLiteral("Deseja fechar o caixa ?"), QStringLiteral("Pedido de Venda"),
                             TIcone::Pergunta, this))
        return;
    TCaixaController c;
    // A reference into the controller's model: what is filled in here is what FecharCaixa stores.
    // It stays valid because CarregaDados, which replaces the model, is not called.
    TCaixaModel &m = *c.CaixaModel;
    try {
        // Cash counts only when its text sorts after "0,00": zero and negative
        // amounts leave it at 0.
        LerContados(m);
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    // The opening float as the database holds it now (the register may have been chosen on an
    // earlier visit), so that the total shown is the total stored.
    {
        // A second controller keeps this query away from the counted amounts already in m. If it
        // fails, the float read earlier is used.
        TCaixaController abertura;
        abertura.CaixaModel->CaixaId = NCaixa;
        if (abertura.ConsultaValorInicial()) FValorInicial = abertura.CaixaModel->ValorInicial;
    }
    m.CaixaId = NCaixa;
    m.ValorInicial = FValorInicial;
    // Computed once CaixaId, the float and the counted amounts are in place; the same value is
    // shown and stored.
    m.ValorFinal = m.TotalFechamento();
    ui->lblValorInicial->setText(Simples(FValorInicial));
    ui->EdtTotalDinheiro->setText(Dinheiro(m.ValorFinal));
    if (!c.FecharCaixa()) {
        // Nothing was stored and the screen stays as it is, so that the closing can be tried again;
        // the operator is told why (a register already closed, in the database's words).
        const QString &recusa = c.CaixaModel->MensagemErro;
        Mensagem::Mostrar(
            recusa.isEmpty() ? QStringLiteral("Não foi possível fechar o caixa. Tente novamente.") : recusa,
            QStringLiteral("Vareko"), TIcone::Aviso, this);
        return;
    }
    Mensagem::Mostrar(QStringLiteral("Caixa Fechado com Sucesso."), QStringLiteral("PDV"), TIcone::Informacao,
                      this);
    accept();
}
