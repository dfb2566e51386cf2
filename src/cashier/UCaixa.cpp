/*
 * Maintains the register records: a grid over the shared table DM->CdsCaixa, with edit fields that
 * mirror its current row. Novo and Alterar put TCadastro into an edit mode, and Salvar writes the
 * fields through TCaixaController, reloads the list and ends the edit. FCodigoMostrado, set
 * whenever the fields are filled, ties an alteration to the register on display. Excluir works on
 * the table's current row instead.
 */
#include "UCaixa.h"

#include "UCadastro.h"
#include "UCaixaController.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "U_Dm.h"
#include "ui_UCaixa.h"

#include <QLineEdit>

namespace UCaixa {
QString Modo;
}

namespace {

// Yields empty text when the table lacks the column, for example when no query has filled it yet,
// so the fields can be shown without a loaded list.
QString Coluna(const QString &nome) {
    return DM->CdsCaixa.TemCampo(nome) ? DM->CdsCaixa.FieldByName(nome).AsString() : QString();
}

} // namespace

TFrmCaixa::TFrmCaixa(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmCaixa>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    Controles::SoDigitos(ui->EdtCodigo);
    Controles::Maiusculas(ui->EdtNome);
    Controles::Maiusculas(ui->edtLozalizacao);
    Controles::AoSairIrPara(ui->edtLozalizacao, ui->BtnSalvar);
    // Must follow setupUi, since TCadastro is handed the buttons and the panel created there.
    FCadastro = std::make_unique<TCadastro>(
        UCaixa::Modo,
        TCadastro::TControles{ui->btnNovo, ui->btnAlterar, ui->BtnSalvar, {ui->PnCadastro}, false});

    // Mostrar is handed over as a callback so that the fields can follow the grid's row.
    Grade::Ligar(ui->GridCaixa, DM->CdsCaixa, {}, Grade::TOpcoes{[this] { Mostrar(); }, {}, true});
    ui->GridCaixa->verticalHeader()->setDefaultSectionSize(26);
    connect(&DM->CdsCaixa, &TMemTable::Recarregada, ui->GridCaixa, &QTableView::resizeColumnsToContents);

    // Typing moves the current row and does not filter: the other registers stay in the list.
    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsCaixa.Locate(QStringLiteral("NomeCaixa"), texto); });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmCaixa::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmCaixa::Alterar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmCaixa::Salvar);
    connect(ui->BtnExcluir, &QPushButton::clicked, this, &TFrmCaixa::Excluir);
}

TFrmCaixa::~TFrmCaixa() = default;

void TFrmCaixa::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    // The list is loaded before First and Mostrar, which work on its current row. This happens on
    // the first show only.
    Recarregar();
    DM->CdsCaixa.First();
    Mostrar();
    UCaixa::Modo.clear();
}

void TFrmCaixa::Recarregar() {
    TCaixaController c;
    c.ConsultarCaixa();
    ui->GridCaixa->resizeColumnsToContents();
}

void TFrmCaixa::Mostrar() {
    // An empty or unreadable code becomes 0 and a negative one is raised to 0: "12" gives 12, ""
    // gives 0, "-3" gives 0.
    FCodigoMostrado = std::max(0, static_cast<int>(Coluna(QStringLiteral("CaixaID")).toLongLong()));
    ui->EdtCodigo->setText(Coluna(QStringLiteral("CaixaID")));
    ui->EdtNome->setText(Coluna(QStringLiteral("NomeCaixa")));
    ui->edtLozalizacao->setText(Coluna(QStringLiteral("Localizacao")));
}

void TFrmCaixa::Novo() {
    FCadastro->Novo();
    ui->EdtCodigo->clear();
    ui->EdtNome->clear();
    ui->edtLozalizacao->clear();
    ui->EdtNome->setFocus();
}

void TFrmCaixa::Alterar() {
    FCadastro->Alterar();
    ui->EdtNome->setFocus();
}

void TFrmCaixa::Salvar() {
    if (!FCadastro->Editando()) return;
    // The mode and the code are taken before the save, because the mode is cleared and Mostrar
    // replaces FCodigoMostrado further down. A new record is sent with code 0.
    const bool inserir = FCadastro->Inserindo();
    const int codigo = inserir ? 0 : FCodigoMostrado;
    TCaixaController c;
    c.CarregaDados(codigo, ui->EdtNome->text(), ui->edtLozalizacao->text(), {}, {}, 0, {}, {}, {}, {}, {});
    const bool ok = inserir ? c.Inserir() : c.Alterar();
    if (ok) TCadastro::Gravado(this);
    UCaixa::Modo.clear();
    Recarregar();
    // The grid and the fields come back to the register saved.
    if (ok) Grade::IrParaRegistro(DM->CdsCaixa, QStringLiteral("CaixaID"), codigo);
    // Runs after a failed save too: the fields return to what the table holds, the typed values
    // are dropped and the edit ends either way.
    Mostrar();
    FCadastro->Encerrar();
}

void TFrmCaixa::Excluir() {
    try {
        TCaixaController c;
        // The controller asks for confirmation itself. True means confirmed, not necessarily
        // deleted, so the list is reloaded to show what is really stored.
        if (c.Excluir()) Recarregar();
    } catch (const std::exception &e) {
        Mensagem::Mostrar(QStringLiteral("Erro ao excluir o registro: ") + QString::fromUtf8(e.what()),
                          QStringLiteral("Erro"), TIcone::Erro, this);
    }
}
