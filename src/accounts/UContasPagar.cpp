#include "UContasPagar.h"

#include "UCamposContas.h"
#include "UContasPagarController.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UTamanhoCampos.h"
#include "UTelas.h"
#include "U_Dm.h"
#include "ui_UContasPagar.h"

#include <QItemSelectionModel>
#include <QShowEvent>

using namespace CamposContas;

TFrmContasPagar::TFrmContasPagar(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmContasPagar>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);

    for (QLineEdit *e : {ui->EdtEmissao, ui->EdtVencimento, ui->EdtPagamento})
        PrepararData(e);
    for (QLineEdit *e : {ui->EdtDescricao, ui->EdtPacela, ui->EdtValorPagar, ui->EdtValorPago, ui->EdtBanco})
        Controles::Maiusculas(e);
    for (QLineEdit *e : {ui->EdtCodigo, ui->EdtFatura, ui->edtPrazo, ui->EdtCheque})
        Controles::SoDigitos(e);
    FormatarValorAoSair(ui->EdtValorPagar);
    FormatarValorAoSair(ui->EdtValorPago);

    FTamanhos = {{ui->EdtDescricao, 100, QStringLiteral("Descrição")},
                 {ui->EdtPacela, 10, QStringLiteral("Parcela")},
                 {ui->EdtBanco, 100, QStringLiteral("Banco")},
                 {ui->EdtFatura, 150, QStringLiteral("N° Fatura")},
                 {ui->EdtCheque, 50, QStringLiteral("Nº Cheque")}};
    TamanhoCampos::Limitar(FTamanhos);

    FGrade = Grade::Ligar(ui->GridContasPagar, DM->CdsContasPagar,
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
                          [this] { LinhaEscolhida(); });
    ui->GridContasPagar->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    ui->GridContasPagar->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->GridContasPagar->horizontalHeader()->setStretchLastSection(false);

    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this, &TFrmContasPagar::Pesquisar);
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmContasPagar::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmContasPagar::Alterar);
    connect(ui->btnDeletar, &QPushButton::clicked, this, &TFrmContasPagar::Deletar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmContasPagar::Salvar);
    connect(ui->BtnFornecedor, &QPushButton::clicked, this, &TFrmContasPagar::PesquisarFornecedor);
    connect(ui->BtnFuncionario, &QPushButton::clicked, this, &TFrmContasPagar::PesquisarFuncionario);
}

TFrmContasPagar::~TFrmContasPagar() = default;

void TFrmContasPagar::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    Consultar();
    MostrarDados();
    ui->GridContasPagar->resizeColumnsToContents();
    Modo.clear();
}

void TFrmContasPagar::Consultar() {
    TContasPagarController c;
    c.Consultar();
}

void TFrmContasPagar::MostrarDados() {
    const TMemTable &t = DM->CdsContasPagar;
    auto campo = [&t](const char *nome) { return t.FieldByName(QString::fromLatin1(nome)); };
    auto codigo = [&campo](const char *nome) {
        const qint64 n = campo(nome).AsInteger();
        return n < 1 ? QStringLiteral("0") : QString::number(n);
    };
    auto valor = [&campo](const char *nome) {
        const TCampo c = campo(nome);
        return c.IsNull() ? QStringLiteral("0")
                          : Formatacao::FormatFloat(QStringLiteral("#,0.00"), c.AsCurrency());
    };
    try {
        FCodigoMostrado = static_cast<int>(campo("Codigo").AsInteger());
        ui->EdtCodigo->setText(campo("Codigo").AsString());
        if (!campo("Descricao").AsString().isEmpty())
            ui->EdtDescricao->setText(campo("Descricao").AsString());
        MostrarData(ui->EdtEmissao, campo("Emissao").AsDateTime());
        MostrarData(ui->EdtVencimento, campo("Vencimento").AsDateTime());
        MostrarData(ui->EdtPagamento, campo("DataPagamento").AsDateTime());
        ui->EdtPacela->setText(campo("Parcela").AsString());
        ui->EdtValorPagar->setText(valor("ValoraPagar"));
        ui->EdtValorPago->setText(valor("ValorPago"));
        ui->EdtBanco->setText(campo("Banco").AsString());
        const QString fatura = campo("Fatura").AsString();
        ui->EdtFatura->setText(fatura.isEmpty() ? QStringLiteral("0") : fatura);
        ui->edtPrazo->setText(codigo("Prazo"));
        ui->EdtFornecedor->setText(codigo("CodiFor"));
        ui->EdtFuncionario->setText(codigo("CodFunc"));
        ui->EdtCheque->setText(campo("Numcheque").AsString());
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromStdString(e.what()), this);
    }
}

// A row picked in the grid (click or keys): shown, the edit mode left as it is.
void TFrmContasPagar::LinhaEscolhida() {
    if (FSalvando || DM->CdsContasPagar.RecNo() < 0) return;
    MostrarDados();
}

void TFrmContasPagar::Pesquisar(const QString &texto) {
    DM->CdsContasPagar.Locate(QStringLiteral("Descricao"), texto);
}

void TFrmContasPagar::Novo() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->btnNovo->setEnabled(false);
    ui->btnAlterar->setEnabled(false);
    for (QLineEdit *e : {ui->EdtCodigo, ui->EdtDescricao, ui->EdtPacela, ui->EdtBanco, ui->EdtFornecedor,
                         ui->EdtFuncionario, ui->EdtEmissao, ui->EdtVencimento, ui->EdtPagamento})
        e->clear();
    for (QLineEdit *e : {ui->EdtValorPagar, ui->EdtValorPago, ui->EdtFatura, ui->edtPrazo, ui->EdtCheque})
        e->setText(QStringLiteral("0"));
    ui->EdtDescricao->setFocus();
    Modo = QStringLiteral("Inserir");
}

void TFrmContasPagar::Alterar() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->btnAlterar->setEnabled(false);
    Modo = QStringLiteral("Alterar");
}

void TFrmContasPagar::Salvar() {
    if (Modo.isEmpty()) return;
    TContasPagarController c;
    TContasPagarModel &m = *c.ContasPagarModel;
    try {
        m.Codigo = Modo == u"Inserir" ? 0 : FCodigoMostrado;
        m.Descricao = ui->EdtDescricao->text();
        m.Emissao = LerData(ui->EdtEmissao);
        m.Vencimento = LerData(ui->EdtVencimento);
        m.DataPagamento = LerData(ui->EdtPagamento);
        m.Parcela = ui->EdtPacela->text();
        m.ValoraPagar = LerValor(ui->EdtValorPagar->text());
        m.ValorPago = LerValor(ui->EdtValorPago->text());
        m.Banco = ui->EdtBanco->text();
        m.Fatura = ui->EdtFatura->text();
        m.Prazo = LerInteiro(ui->edtPrazo);
        m.CodiFor = LerInteiro(ui->EdtFornecedor);
        m.CodFunc = LerInteiro(ui->EdtFuncionario);
        m.Numcheque = ui->EdtCheque->text();
        QString falta = TamanhoCampos::Excedido(FTamanhos);
        if (falta.isEmpty())
            falta =
                FaltaParaSalvar(m.Descricao, m.Vencimento, m.ValoraPagar, QStringLiteral("Valor à Pagar"));
        if (!falta.isEmpty()) throw EConversao(falta);
    } catch (const EConversao &e) {
        // Nothing is sent; the screen stays in its edit mode so the value can be
        // corrected.
        Mensagem::ErroPadrao(QString::fromStdString(e.what()), this);
        return;
    }
    const bool inserir = Modo == u"Inserir";
    // The refills of the save do not re-show the fields: an update keeps them as typed.
    FSalvando = true;
    const bool gravou = inserir ? c.Inserir() : c.Alterar();
    SairDaEdicao();
    if (gravou) {
        // The grid comes back to the record saved; a new one is shown as stored.
        Consultar();
        Grade::IrParaRegistro(DM->CdsContasPagar, QStringLiteral("Codigo"), m.Codigo);
    }
    FSalvando = false;
    if (gravou && inserir) MostrarDados();
}

void TFrmContasPagar::SairDaEdicao() {
    Modo.clear();
    ui->PgcCadastro->setCurrentIndex(0);
    ui->PnCadastro->setEnabled(false);
    ui->btnAlterar->setEnabled(true);
    ui->btnNovo->setEnabled(true);
    ui->BtnSalvar->setEnabled(false);
}

void TFrmContasPagar::Deletar() {
    const qint64 codigo = DM->CdsContasPagar.FieldByName(QStringLiteral("Codigo")).AsInteger();
    if (!Mensagem::Perguntar(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Vareko"),
                             TIcone::Pergunta, this))
        return;
    TContasPagarController c;
    c.ContasPagarModel->Codigo = static_cast<int>(codigo);
    const bool apagou = c.Excluir();
    Consultar();
    ui->EdtCodigo->clear();
    ui->EdtDescricao->clear();
    if (apagou)
        Mensagem::Mostrar(QStringLiteral("Registro apagado com sucesso."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
}

void TFrmContasPagar::PesquisarFornecedor() {
    Telas::Abrir(QStringLiteral("TFrmConsultaFornecedores"), this,
                 [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("Fornecedor")); });
}

void TFrmContasPagar::PesquisarFuncionario() {
    Telas::Abrir(QStringLiteral("TFrmConsultaVendedor"), this,
                 [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("ContasPagar")); });
}
