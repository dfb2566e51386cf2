/*
 * Maintains the packagings of a product, with a product grid that drives a packaging grid and
 * entry fields that follow the selected packaging. Choosing a product reloads its packagings
 * through TProdutoController, and ListarCampos then copies the current row into the fields and
 * remembers which product and packaging they belong to. Salvar writes to those remembered keys.
 * TCadastro handles the switch between browsing, inserting and changing, and an empty ModoEmb is
 * what this code tests before it refreshes the buttons outside a save.
 */
#include "UCadEmbalagem.h"

#include "ui_UCadEmbalagem.h"

#include "UCadastro.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UProdutoController.h"
#include "U_Dm.h"

#include <QLineEdit>
#include <QShowEvent>

namespace {
int ProdutoAtual() {
    const TMemTable &t = DM->CdsProduto;
    // Without a Codigo column the lookup would have nothing to read, so the product code is then
    // 0.
    return t.TemCampo(QStringLiteral("Codigo"))
               ? static_cast<int>(t.FieldByName(QStringLiteral("Codigo")).AsInteger())
               : 0;
}
} // namespace

TFrmCadEmbalagem::TFrmCadEmbalagem(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmCadEmbalagem>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);
    Controles::SoDigitos(ui->EdtCodBarras);
    Controles::SoDigitos(ui->CmbFator);
    // A packaging name holds at most 10 characters (ProdutoEmbalagem.Embalagem): a longer one is cut
    // as it is typed, where the operator sees it.
    ui->CmbUnidade->lineEdit()->setMaxLength(10);
    FCadastro = std::make_unique<TCadastro>(
        ModoEmb, TCadastro::TControles{ui->BtnNovoEmb,
                                       ui->BtnAlterarEmb,
                                       ui->BtnSalvarEmb,
                                       {ui->EdtCodBarras, ui->CmbUnidade, ui->CmbFator, ui->EdtDescontoEmb},
                                       false});

    // Both grids show tables of the shared data module. Moving to another row calls back into the
    // dialog: here the fields are refilled, and in the product grid the packagings are reloaded
    // too.
    Grade::Ligar(
        ui->JvDBGrid1, DM->CdsEmbalagem,
        {Grade::Coluna(QStringLiteral("id_embalagem"), QStringLiteral("Código")),
         Grade::Coluna(QStringLiteral("CodigoBarras"), QStringLiteral("Código de Barras")),
         Grade::Coluna(QStringLiteral("Embalagem"), QStringLiteral("Unidade")),
         Grade::Coluna(QStringLiteral("Fator"), QStringLiteral("Fator")),
         Grade::Coluna(QStringLiteral("Desconto"), QStringLiteral("Desconto %"), QStringLiteral("#,##0.00")),
         Grade::Coluna(QStringLiteral("Valor"), QStringLiteral("Preço c/ Desconto"),
                       QStringLiteral("#,##0.00"))},
        [this] { ListarCampos(); });
    Grade::Ligar(ui->GridProduto, DM->CdsProduto,
                 {Grade::Coluna(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
                  Grade::Coluna(QStringLiteral("PrecoVenda"), QStringLiteral("Preço de Venda"),
                                QStringLiteral("#,##0.00"))},
                 [this] { ProdutoEscolhido(); });
    Grade::Larguras(ui->GridProduto, {450});
    // The packaging grid's columns are as wide as their contents.
    connect(&DM->CdsEmbalagem, &TMemTable::Recarregada, ui->JvDBGrid1,
            [this] { ui->JvDBGrid1->resizeColumnsToContents(); });
    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this,
            [this](const QString &texto) { DM->CdsProduto.Locate(QStringLiteral("Descricao"), texto); });
    connect(ui->BtnNovoEmb, &QPushButton::clicked, this, &TFrmCadEmbalagem::Novo);
    connect(ui->BtnAlterarEmb, &QPushButton::clicked, this, &TFrmCadEmbalagem::Alterar);
    connect(ui->BtnSalvarEmb, &QPushButton::clicked, this, &TFrmCadEmbalagem::Salvar);
    connect(ui->btnDeletarEmb, &QPushButton::clicked, this, &TFrmCadEmbalagem::Deletar);
}

// Defined here because the header's unique_ptr members need their complete types when they are
// destroyed.
TFrmCadEmbalagem::~TFrmCadEmbalagem() = default;

void TFrmCadEmbalagem::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Reloading then could overwrite an entry in progress.
    if (evento->spontaneous()) return;
    TProdutoController c;
    // Products are loaded first because CarregarEmbalagens takes its filter from the current
    // product row.
    c.Consulta();
    CarregarEmbalagens();
    AtualizarBotoes();
}

void TFrmCadEmbalagem::CarregarEmbalagens() {
    TProdutoController c;
    c.ProdutoModel().Codigo = ProdutoAtual();
    c.ConsultarEmbalagem();
}

// "Alterar" and "Deletar" only make sense with a packaging to act on.
void TFrmCadEmbalagem::AtualizarBotoes() {
    const bool temEmbalagem = !DM->CdsEmbalagem.IsEmpty();
    ui->BtnAlterarEmb->setEnabled(temEmbalagem);
    ui->btnDeletarEmb->setEnabled(temEmbalagem);
}

void TFrmCadEmbalagem::ProdutoEscolhido() {
    CarregarEmbalagens();
    ListarCampos();
    // While an entry is open, the state of the buttons is left to TCadastro.
    if (ModoEmb.isEmpty()) AtualizarBotoes();
}

void TFrmCadEmbalagem::ListarCampos() {
    const TMemTable &t = DM->CdsEmbalagem;
    const bool linha = t.Active() && t.RecNo() >= 0;
    // The keys are recorded together with the field contents. Salvar relies on this pair, so code
    // that refills the fields another way must update both.
    FProdutoEditado = ProdutoAtual();
    FEmbalagemEditada = linha && t.TemCampo(QStringLiteral("id_embalagem"))
                            ? static_cast<int>(t.FieldByName(QStringLiteral("id_embalagem")).AsInteger())
                            : 0;
    auto texto = [&](const char *coluna) {
        const QString c = QString::fromLatin1(coluna);
        return linha && t.TemCampo(c) ? t.FieldByName(c).AsString() : QString();
    };
    ui->EdtCodBarras->setText(texto("CodigoBarras"));
    // Without a packaging, unit and factor stay as they are: the defaults of a new one.
    if (linha) {
        ui->CmbUnidade->setCurrentText(texto("Embalagem"));
        ui->CmbFator->setText(texto("Fator"));
    }
    // The discount as a number in Brazilian notation ("5,5"), as it is typed; none for a product
    // without packagings yet.
    ui->EdtDescontoEmb->setText(
        linha && t.TemCampo(QStringLiteral("Desconto"))
            ? Formatacao::FloatToStr(t.FieldByName(QStringLiteral("Desconto")).AsFloat())
            : QStringLiteral("0"));
}

void TFrmCadEmbalagem::Novo() {
    FCadastro->Novo();
    // The barcode alone is cleared here; unit, factor and discount keep their values as a starting
    // point for the new packaging.
    ui->EdtCodBarras->clear();
    ui->EdtCodBarras->setFocus();
}

void TFrmCadEmbalagem::Alterar() {
    FCadastro->Alterar();
}

void TFrmCadEmbalagem::Salvar() {
    // What the fields show now; a refill while saving moves the grids.
    const int produto = FProdutoEditado, embalagem = FEmbalagemEditada;
    // Read before Encerrar ends the entry, since the repositioning further down still needs to
    // know whether this was an insertion.
    const bool inserir = FCadastro->Inserindo();
    TProdutoController c;
    TProdutoModel &m = c.ProdutoModel();
    try {
        m.CodigoBarras = ui->EdtCodBarras->text();
        m.Embalagem = ui->CmbUnidade->currentText();
        m.Fator = Conversao::StrToInt(ui->CmbFator->text(), ui->LblCmbFator->text());
        // For an insertion, CodEmbalagem carries the code of the product that receives the
        // packaging. For a change it is replaced below by the id of the packaging itself.
        m.CodEmbalagem = produto;
        m.Desconto = TMoeda::FromDouble(
            Conversao::StrToFloat(ui->EdtDescontoEmb->text(), ui->LblEdtDescontoEmb->text()));
    } catch (const EConversao &e) {
        // A factor or discount that does not convert ends the save here, before Encerrar, so the
        // entry stays open for correction.
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }

    bool gravou = false;
    // In neither mode is anything sent: `gravou` stays false and the screen is just refreshed.
    if (inserir) {
        gravou = c.InserirEmbalagem();
    } else if (FCadastro->Editando()) {
        m.CodEmbalagem = embalagem;
        gravou = c.AlterarEmbalagem();
    }
    if (gravou) TCadastro::Gravado(this);
    // The entry ends whether or not the database accepted it, and the fields are then refilled
    // from the reloaded table.
    FCadastro->Encerrar();
    // The grids come back to the product and packaging saved.
    DM->CdsProduto.Localizar(QStringLiteral("Codigo"), produto);
    CarregarEmbalagens();
    // A refused change shows the packaging as it is stored.
    if (gravou || !inserir)
        Grade::IrParaRegistro(DM->CdsEmbalagem, QStringLiteral("id_embalagem"), inserir ? 0 : embalagem);
    ListarCampos();
    AtualizarBotoes();
}

void TFrmCadEmbalagem::Deletar() {
    const TMemTable &t = DM->CdsEmbalagem;
    if (t.IsEmpty()) return; // nothing to delete
    if (!TCadastro::ConfirmarExclusao(this, QStringLiteral("Deseja Deletar ?"), QStringLiteral("VAREKO")))
        return;
    TProdutoController c;
    // The id comes from the current grid row, read after the confirmation, and not from
    // FEmbalagemEditada.
    c.ProdutoModel().CodEmbalagem =
        static_cast<int>(t.FieldByName(QStringLiteral("id_embalagem")).AsInteger());
    if (c.DeletarEmbalagem())
        Mensagem::Mostrar(QStringLiteral("Embalagem Apagada com Sucesso !"), QStringLiteral("VAREKO"),
                          TIcone::Informacao, this);
    // The list is reloaded even when the deletion failed, so the grid shows what is stored.
    CarregarEmbalagens();
    if (ModoEmb.isEmpty()) AtualizarBotoes();
}
