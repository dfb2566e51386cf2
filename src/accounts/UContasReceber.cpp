/*
 * Supplies the shared bill screen with the receivables' list, fields and controller. The
 * constructor describes them to Montar, and the base class then drives everything through the
 * overridden methods. A save takes two steps: LerCampos fills a new controller and keeps it in
 * FGravacao, and Gravar takes it out and sends it. If the base refuses the values in between,
 * Gravar is not called and the next LerCampos replaces what was left. Listing and deleting each
 * use a short-lived controller of their own.
 */
#include "UContasReceber.h"

#include "UCamposContas.h"
#include "UContasReceberController.h"
#include "UDataHora.h"
#include "UGrade.h"
#include "UMemTable.h"
#include "U_Dm.h"
#include "ui_UContasReceber.h"

using namespace CamposContas;

TFrmContasReceber::TFrmContasReceber(QWidget *dono)
    : TTelaContas(dono), ui(std::make_unique<Ui::TFrmContasReceber>()) {
    ui->setupUi(this);
    // The braces follow the member order of TDescricao: list, columns, dates, upper case, digits
    // only (none here), amounts, length limits, name of the required amount. The four field lists
    // have the same type, so swapping two of them would still compile and would give the fields
    // the wrong treatment.
    TDescricao d{&DM->CdsContasReceber,
                 {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Código")),
                  Grade::Coluna(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
                  ColunaData(QStringLiteral("Vencimento"), QStringLiteral("Vencimento")),
                  ColunaValor(QStringLiteral("Valorareceber"), QStringLiteral("Valor à Receber")),
                  ColunaValor(QStringLiteral("ValorRecebido"), QStringLiteral("Valor Recebido")),
                  ColunaData(QStringLiteral("DataRecebimento"), QStringLiteral("Recebimento")),
                  Grade::Coluna(QStringLiteral("Situacao"), QStringLiteral("Situação"))},
                 {ui->EdtRecebimento},
                 {ui->EdtValorReceber, ui->EdtValorRecebido},
                 {},
                 {ui->EdtValorReceber, ui->EdtValorRecebido},
                 {{ui->EdtDescricao, 100, QStringLiteral("Descrição")},
                  {ui->EdtBanco, 100, QStringLiteral("Banco")},
                  {ui->EdtFatura, 150, QStringLiteral("N° Fatura")},
                  {ui->EdtCheque, 50, QStringLiteral("Nº Cheque")}},
                 QStringLiteral("Valor à Receber")};
    d.EscolhaSaiDaEdicao = true;
    d.Centralizada = true;
    // Must come after setupUi, which creates the widgets whose pointers are copied here.
    Montar({ui->GridContasReceber, ui->EdtPesquisar, ui->EdtCodigo, ui->EdtDescricao, ui->EdtEmissao,
            ui->EdtVencimento, ui->EdtBanco, ui->EdtFatura, ui->EdtCheque, ui->btnNovo, ui->btnAlterar,
            ui->btnDeletar, ui->BtnSalvar, ui->PnCadastro, ui->PgcCadastro},
           std::move(d));
    ui->CmbForma->setCurrentIndex(0);
}

TFrmContasReceber::~TFrmContasReceber() = default;

void TFrmContasReceber::Consultar() {
    TContasReceberController c;
    c.Consultar();
}

void TFrmContasReceber::MostrarCampos(const std::function<TCampo(const char *)> &campo) {
    // A null amount is shown as 0, so the field holds a number when it is read back for a save.
    const auto valor = [&campo](const char *nome) {
        const TCampo c = campo(nome);
        return c.IsNull() ? QStringLiteral("0") : c.AsString();
    };
    MostrarData(ui->EdtRecebimento, campo("DataRecebimento").AsDateTime());
    ui->EdtValorReceber->setText(valor("Valorareceber"));
    ui->EdtValorRecebido->setText(valor("ValorRecebido"));
    const qint64 cliente = campo("CodCli").AsInteger();
    // Codes below 1 all show as 0, the value for no customer: -1 gives "0", 7 gives "7".
    ui->EdtCliente->setText(cliente < 1 ? QStringLiteral("0") : QString::number(cliente));
    // A means of receipt outside the list leaves the choice as it is.
    const QString forma = campo("TipoPagamento").AsString();
    // An empty text skips the search and gives -1, the same value findText returns when nothing
    // matches.
    const int indice = forma.isEmpty() ? -1 : ui->CmbForma->findText(forma, Qt::MatchExactly);
    if (indice >= 0) ui->CmbForma->setCurrentIndex(indice);
}

void TFrmContasReceber::LimparCampos() {
    // CmbForma is not reset here, so a new bill starts with the means of receipt last shown or
    // picked.
    for (QLineEdit *e : {ui->EdtCliente, ui->EdtRecebimento})
        e->clear();
    for (QLineEdit *e : {ui->EdtValorReceber, ui->EdtValorRecebido})
        e->setText(QStringLiteral("0"));
}

TMoeda TFrmContasReceber::LerCampos(const TConta &conta, int codigo) {
    // LerData, LerValor or LerInteiro may throw and leave this controller half filled. That does
    // no harm to the data, because Salvar then returns without calling Gravar.
    FGravacao = std::make_unique<TContasReceberController>();
    TContasReceberModel &m = *FGravacao->ContasReceberModel;
    m.Codigo = codigo;
    m.TipoPagamento = ui->CmbForma->currentText();
    m.DataTransacao = DataHora::Agora();
    m.NF.clear();
    m.Descricao = conta.Descricao;
    m.Emissao = conta.Emissao;
    m.Vencimento = conta.Vencimento;
    m.DataRecebimento = LerData(ui->EdtRecebimento);
    m.Valorareceber = LerValor(ui->EdtValorReceber->text());
    m.ValorRecebido = LerValor(ui->EdtValorRecebido->text());
    m.Banco = conta.Banco;
    m.Fatura = conta.Fatura;
    m.CodCli = LerInteiro(ui->EdtCliente);
    m.Numcheque = conta.Cheque;
    // The amount due is the one returned for the above-zero check; the amount received may stay 0.
    return m.Valorareceber;
}

bool TFrmContasReceber::Gravar(bool inserir, int &codigo) {
    // Needs a LerCampos just before it, since the pointer is used unchecked. Moving it out leaves
    // FGravacao empty, and the controller is destroyed when this method returns.
    const auto c = std::move(FGravacao);
    const bool gravou = inserir ? c->Inserir() : c->Alterar();
    codigo = c->ContasReceberModel->Codigo;
    return gravou;
}

bool TFrmContasReceber::Excluir(int codigo) {
    TContasReceberController c;
    c.ContasReceberModel->Codigo = codigo;
    return c.Excluir();
}
