/*
 * Fits the bills to pay into the shared accounts screen: the constructor hands the widgets, table
 * and columns to Montar, and the overrides supply what differs for payables. A save takes two
 * steps. LerCampos reads the edits into a new controller kept in FGravacao, and Gravar then sends
 * it and lets it go, so Gravar needs a LerCampos before it. Listing and deleting use a short-lived
 * controller of their own. The supplier and employee codes can also be filled in from search
 * dialogs.
 */
#include "UContasPagar.h"

#include "UCamposContas.h"
#include "UContasPagarController.h"
#include "UFormatacao.h"
#include "UGrade.h"
#include "UMemTable.h"
#include "UTelas.h"
#include "U_Dm.h"
#include "ui_UContasPagar.h"

using namespace CamposContas;

TFrmContasPagar::TFrmContasPagar(QWidget *dono)
    : TTelaContas(dono), ui(std::make_unique<Ui::TFrmContasPagar>()) {
    // Creates the widgets, so it has to run before Montar receives their pointers.
    ui->setupUi(this);
    // The lists are told apart by position alone: an edit moved to a neighbouring list still
    // compiles but is handled as that list's kind. The address of a table inside DM is taken here,
    // so DM must exist before this screen does.
    Montar({ui->GridContasPagar, ui->EdtPesquisar, ui->EdtCodigo, ui->EdtDescricao, ui->EdtEmissao,
            ui->EdtVencimento, ui->EdtBanco, ui->EdtFatura, ui->EdtCheque, ui->btnNovo, ui->btnAlterar,
            ui->btnDeletar, ui->BtnSalvar, ui->PnCadastro, ui->PgcCadastro},
           {&DM->CdsContasPagar,
            {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Código")),
             Grade::Coluna(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
             ColunaData(QStringLiteral("Emissao"), QStringLiteral("Emissão")),
             ColunaData(QStringLiteral("Vencimento"), QStringLiteral("Vencimento")),
             Grade::Coluna(QStringLiteral("Parcela"), QStringLiteral("Parcela")),
             ColunaValor(QStringLiteral("ValoraPagar"), QStringLiteral("Valor à Pagar")),
             ColunaValor(QStringLiteral("ValorPago"), QStringLiteral("Valor Pago")),
             ColunaData(QStringLiteral("DataPagamento"), QStringLiteral("Pagamento")),
             Grade::Coluna(QStringLiteral("Banco"), QStringLiteral("Banco")),
             Grade::Coluna(QStringLiteral("Fatura"), QStringLiteral("N° Fatura")),
             Grade::Coluna(QStringLiteral("Prazo"), QStringLiteral("Prazo")),
             Grade::Coluna(QStringLiteral("CodiFor"), QStringLiteral("Fornecedor")),
             Grade::Coluna(QStringLiteral("CodFunc"), QStringLiteral("Funcionário")),
             Grade::Coluna(QStringLiteral("Numcheque"), QStringLiteral("Nº Cheque"))},
            {ui->EdtPagamento},
            {ui->EdtPacela, ui->EdtValorPagar, ui->EdtValorPago},
            {ui->edtPrazo},
            {ui->EdtValorPagar, ui->EdtValorPago},
            {{ui->EdtDescricao, 100, QStringLiteral("Descrição")},
             {ui->EdtPacela, 10, QStringLiteral("Parcela")},
             {ui->EdtBanco, 100, QStringLiteral("Banco")},
             {ui->EdtFatura, 150, QStringLiteral("N° Fatura")},
             {ui->EdtCheque, 50, QStringLiteral("Nº Cheque")}},
            QStringLiteral("Valor à Pagar")});
    connect(ui->BtnFornecedor, &QPushButton::clicked, this, &TFrmContasPagar::PesquisarFornecedor);
    connect(ui->BtnFuncionario, &QPushButton::clicked, this, &TFrmContasPagar::PesquisarFuncionario);
}

// Defined here, where the generated form class and the controller are complete types; the header
// only declares them, and unique_ptr needs the full type to delete.
TFrmContasPagar::~TFrmContasPagar() = default;

// The controller can go at once, because the rows land in DM->CdsContasPagar, the table given to
// the grid. Its result is not passed on.
void TFrmContasPagar::Consultar() {
    TContasPagarController c;
    c.Consultar();
}

void TFrmContasPagar::MostrarCampos(const std::function<TCampo(const char *)> &campo) {
    // Codes below 1 show as "0", so 0 and -3 look the same.
    const auto codigo = [&campo](const char *nome) {
        const qint64 n = campo(nome).AsInteger();
        return n < 1 ? QStringLiteral("0") : QString::number(n);
    };
    // A null amount shows as "0", which LerCampos reads back as zero.
    const auto valor = [&campo](const char *nome) {
        const TCampo c = campo(nome);
        return c.IsNull() ? QStringLiteral("0")
                          : Formatacao::FormatFloat(QStringLiteral("#,0.00"), c.AsCurrency());
    };
    MostrarData(ui->EdtPagamento, campo("DataPagamento").AsDateTime());
    ui->EdtPacela->setText(campo("Parcela").AsString());
    ui->EdtValorPagar->setText(valor("ValoraPagar"));
    ui->EdtValorPago->setText(valor("ValorPago"));
    ui->edtPrazo->setText(codigo("Prazo"));
    ui->EdtFornecedor->setText(codigo("CodiFor"));
    ui->EdtFuncionario->setText(codigo("CodFunc"));
}

void TFrmContasPagar::LimparCampos() {
    // Cleared code edits are read as 0 by LerInteiro, and the cleared payment date falls back to
    // its empty mask, which LerData reads as no date.
    for (QLineEdit *e : {ui->EdtPacela, ui->EdtFornecedor, ui->EdtFuncionario, ui->EdtPagamento})
        e->clear();
    for (QLineEdit *e : {ui->EdtValorPagar, ui->EdtValorPago, ui->edtPrazo})
        e->setText(QStringLiteral("0"));
}

TMoeda TFrmContasPagar::LerCampos(const TConta &conta, int codigo) {
    // A new controller for each reading, so nothing stays from an earlier attempt that was never
    // sent.
    FGravacao = std::make_unique<TContasPagarController>();
    TContasPagarModel &m = *FGravacao->ContasPagarModel;
    m.Codigo = codigo;
    // The fields common to the accounts screens come ready in conta; the ones read from ui here
    // belong to payables.
    m.Descricao = conta.Descricao;
    m.Emissao = conta.Emissao;
    m.Vencimento = conta.Vencimento;
    // LerData and LerInteiro throw on bad input, which leaves the model partly filled. The next
    // LerCampos replaces it.
    m.DataPagamento = LerData(ui->EdtPagamento);
    m.Parcela = ui->EdtPacela->text();
    m.ValoraPagar = LerValor(ui->EdtValorPagar->text());
    m.ValorPago = LerValor(ui->EdtValorPago->text());
    m.Banco = conta.Banco;
    m.Fatura = conta.Fatura;
    m.Prazo = LerInteiro(ui->edtPrazo);
    m.CodiFor = LerInteiro(ui->EdtFornecedor);
    m.CodFunc = LerInteiro(ui->EdtFuncionario);
    m.Numcheque = conta.Cheque;
    // The amount to pay, not the amount paid, goes back to the shared screen.
    return m.ValoraPagar;
}

bool TFrmContasPagar::Gravar(bool inserir, int &codigo) {
    // Taking the controller out of FGravacao frees it on return whether the save worked or not. A
    // second call without a new LerCampos would find a null pointer.
    const auto c = std::move(FGravacao);
    const bool gravou = inserir ? c->Inserir() : c->Alterar();
    // Set after a failed save as well. Neither save assigns Codigo, so this is the code LerCampos
    // was given.
    codigo = c->ContasPagarModel->Codigo;
    return gravou;
}

bool TFrmContasPagar::Excluir(int codigo) {
    TContasPagarController c;
    // The code is all that is needed from the screen; the controller adds the company before
    // deleting.
    c.ContasPagarModel->Codigo = codigo;
    return c.Excluir();
}

void TFrmContasPagar::PesquisarFornecedor() {
    const QVariantMap escolha =
        Telas::Escolher(QStringLiteral("TFrmConsultaFornecedores"), this,
                        [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("Fornecedor")); });
    if (!escolha.isEmpty()) ui->EdtFornecedor->setText(escolha.value(QStringLiteral("Codigo")).toString());
}

// Works like the supplier search, but the chosen row is identified by "CodLogin" instead of
// "Codigo".
void TFrmContasPagar::PesquisarFuncionario() {
    const QVariantMap escolha =
        Telas::Escolher(QStringLiteral("TFrmConsultaVendedor"), this,
                        [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("ContasPagar")); });
    if (!escolha.isEmpty()) ui->EdtFuncionario->setText(escolha.value(QStringLiteral("CodLogin")).toString());
}
