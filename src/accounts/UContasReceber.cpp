#include "UContasReceber.h"

#include "UCamposContas.h"
#include "UContasReceberController.h"
#include "UControles.h"
#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UTamanhoCampos.h"
#include "U_Dm.h"
#include "ui_UContasReceber.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QShowEvent>

using namespace CamposContas;

TFrmContasReceber::TFrmContasReceber(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmContasReceber>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);

    for (QLineEdit *e : {ui->EdtEmissao, ui->EdtVencimento, ui->EdtRecebimento})
        PrepararData(e);
    for (QLineEdit *e : {ui->EdtDescricao, ui->EdtValorReceber, ui->EdtValorRecebido, ui->EdtBanco})
        Controles::Maiusculas(e);
    for (QLineEdit *e : {ui->EdtCodigo, ui->EdtFatura, ui->EdtCheque})
        Controles::SoDigitos(e);
    FormatarValorAoSair(ui->EdtValorReceber);
    FormatarValorAoSair(ui->EdtValorRecebido);
    ui->CmbForma->setCurrentIndex(0);

    FTamanhos = {{ui->EdtDescricao, 100, QStringLiteral("Descrição")},
                 {ui->EdtBanco, 100, QStringLiteral("Banco")},
                 {ui->EdtFatura, 150, QStringLiteral("N° Fatura")},
                 {ui->EdtCheque, 50, QStringLiteral("Nº Cheque")}};
    TamanhoCampos::Limitar(FTamanhos);

    FGrade = Grade::Ligar(ui->GridContasReceber, DM->CdsContasReceber,
                          {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Código")),
                           Grade::Coluna(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
                           ColunaData(QStringLiteral("Vencimento"), QStringLiteral("Vencimento")),
                           ColunaValor(QStringLiteral("Valorareceber"), QStringLiteral("Valor à Receber")),
                           ColunaValor(QStringLiteral("ValorRecebido"), QStringLiteral("Valor Recebido")),
                           ColunaData(QStringLiteral("DataRecebimento"), QStringLiteral("Recebimento")),
                           Grade::Coluna(QStringLiteral("Situacao"), QStringLiteral("Situação"))},
                          [this] { LinhaEscolhida(); });
    ui->GridContasReceber->horizontalHeader()->setStretchLastSection(false);
    ui->GridContasReceber->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    ui->GridContasReceber->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this, &TFrmContasReceber::Pesquisar);
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmContasReceber::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmContasReceber::Alterar);
    connect(ui->btnDeletar, &QPushButton::clicked, this, &TFrmContasReceber::Deletar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmContasReceber::Salvar);
}

TFrmContasReceber::~TFrmContasReceber() = default;

void TFrmContasReceber::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    // Centred on the desktop.
    if (const QScreen *tela = screen()) move(tela->availableGeometry().center() - rect().center());
    Consultar();
    MostrarDados();
    ui->GridContasReceber->resizeColumnsToContents();
    Modo.clear();
}

void TFrmContasReceber::Consultar() {
    TContasReceberController c;
    c.Consultar();
}

void TFrmContasReceber::MostrarDados() {
    const TMemTable &t = DM->CdsContasReceber;
    auto campo = [&t](const char *nome) { return t.FieldByName(QString::fromLatin1(nome)); };
    auto valor = [&campo](const char *nome) {
        const TCampo c = campo(nome);
        return c.IsNull() ? QStringLiteral("0") : c.AsString();
    };
    try {
        FCodigoMostrado = static_cast<int>(campo("Codigo").AsInteger());
        ui->EdtCodigo->setText(campo("Codigo").AsString());
        if (!campo("Descricao").AsString().isEmpty())
            ui->EdtDescricao->setText(campo("Descricao").AsString());
        MostrarData(ui->EdtEmissao, campo("Emissao").AsDateTime());
        MostrarData(ui->EdtVencimento, campo("Vencimento").AsDateTime());
        MostrarData(ui->EdtRecebimento, campo("DataRecebimento").AsDateTime());
        ui->EdtValorReceber->setText(valor("Valorareceber"));
        ui->EdtValorRecebido->setText(valor("ValorRecebido"));
        ui->EdtBanco->setText(campo("Banco").AsString());
        const QString fatura = campo("Fatura").AsString();
        ui->EdtFatura->setText(fatura.isEmpty() ? QStringLiteral("0") : fatura);
        const qint64 cliente = campo("CodCli").AsInteger();
        ui->EdtCliente->setText(cliente < 1 ? QStringLiteral("0") : QString::number(cliente));
        ui->EdtCheque->setText(campo("Numcheque").AsString());
        // A means of receipt outside the list leaves the choice as it is.
        const QString forma = campo("TipoPagamento").AsString();
        const int indice = forma.isEmpty() ? -1 : ui->CmbForma->findText(forma, Qt::MatchExactly);
        if (indice >= 0) ui->CmbForma->setCurrentIndex(indice);
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromStdString(e.what()), this);
    }
}

// A row picked in the grid (click or keys): shown, and any edit in progress is
// left.
void TFrmContasReceber::LinhaEscolhida() {
    if (FSalvando || DM->CdsContasReceber.RecNo() < 0) return;
    MostrarDados();
    if (!Modo.isEmpty()) SairDaEdicao();
}

void TFrmContasReceber::Pesquisar(const QString &texto) {
    DM->CdsContasReceber.Locate(QStringLiteral("Descricao"), texto);
}

void TFrmContasReceber::Novo() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->btnNovo->setEnabled(false);
    ui->btnAlterar->setEnabled(false);
    for (QLineEdit *e : {ui->EdtCodigo, ui->EdtDescricao, ui->EdtBanco, ui->EdtCliente, ui->EdtEmissao,
                         ui->EdtVencimento, ui->EdtRecebimento})
        e->clear();
    for (QLineEdit *e : {ui->EdtValorReceber, ui->EdtValorRecebido, ui->EdtFatura, ui->EdtCheque})
        e->setText(QStringLiteral("0"));
    ui->EdtDescricao->setFocus();
    Modo = QStringLiteral("Inserir");
}

void TFrmContasReceber::Alterar() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->btnAlterar->setEnabled(false);
    Modo = QStringLiteral("Alterar");
}

void TFrmContasReceber::Salvar() {
    if (Modo.isEmpty()) return;
    TContasReceberController c;
    TContasReceberModel &m = *c.ContasReceberModel;
    try {
        m.Codigo = Modo == u"Inserir" ? 0 : FCodigoMostrado;
        m.Descricao = ui->EdtDescricao->text();
        m.TipoPagamento = ui->CmbForma->currentText();
        m.DataTransacao = DataHora::Agora();
        m.NF.clear();
        m.Emissao = LerData(ui->EdtEmissao);
        m.Vencimento = LerData(ui->EdtVencimento);
        m.DataRecebimento = LerData(ui->EdtRecebimento);
        m.Valorareceber = LerValor(ui->EdtValorReceber->text());
        m.ValorRecebido = LerValor(ui->EdtValorRecebido->text());
        m.Banco = ui->EdtBanco->text();
        m.Fatura = ui->EdtFatura->text();
        m.CodCli = LerInteiro(ui->EdtCliente);
        m.Numcheque = ui->EdtCheque->text();
        QString falta = TamanhoCampos::Excedido(FTamanhos);
        if (falta.isEmpty())
            falta = FaltaParaSalvar(m.Descricao, m.Vencimento, m.Valorareceber,
                                    QStringLiteral("Valor à Receber"));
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
        Grade::IrParaRegistro(DM->CdsContasReceber, QStringLiteral("Codigo"), m.Codigo);
    }
    FSalvando = false;
    if (gravou && inserir) MostrarDados();
}

void TFrmContasReceber::SairDaEdicao() {
    Modo.clear();
    ui->PgcCadastro->setCurrentIndex(0);
    ui->PnCadastro->setEnabled(false);
    ui->btnAlterar->setEnabled(true);
    ui->btnNovo->setEnabled(true);
    ui->BtnSalvar->setEnabled(false);
}

void TFrmContasReceber::Deletar() {
    const qint64 codigo = DM->CdsContasReceber.FieldByName(QStringLiteral("Codigo")).AsInteger();
    if (!Mensagem::Perguntar(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Vareko"),
                             TIcone::Pergunta, this))
        return;
    TContasReceberController c;
    c.ContasReceberModel->Codigo = static_cast<int>(codigo);
    const bool apagou = c.Excluir();
    Consultar();
    ui->EdtCodigo->clear();
    ui->EdtDescricao->clear();
    if (apagou)
        Mensagem::Mostrar(QStringLiteral("Registro apagado com sucesso."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
}
