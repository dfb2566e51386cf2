/*
 * Runs the browse, edit, save and delete cycle shared by the account screens. Montar must be
 * called first, as it stores the controls and the description that every other method uses.
 * Showing the window loads the list and puts the current row in the fields. FCodigoMostrado
 * remembers whose fields those are, and an update is written to that record. Salvar reads and
 * checks the fields, sends them through Gravar, then leaves edit mode, with FSalvando holding back
 * row events meanwhile.
 */
#include "UTelaContas.h"

#include "UCamposContas.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UMemTable.h"
#include "UMensagem.h"
#include "U_Dm.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>

using namespace CamposContas;

void TTelaContas::Montar(const TControles &controles, TDescricao descricao) {
    C = controles;
    D = std::move(descricao);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Freezes the size the window has now, so the form must already be set up.
    setFixedSize(size());
    new TEnterComoTab(this);
    FCadastro = std::make_unique<TCadastro>(
        Modo, TCadastro::TControles{C.btnNovo, C.btnAlterar, C.BtnSalvar, {C.PnCadastro}, false});

    for (QLineEdit *e : QList<QLineEdit *>{C.EdtEmissao, C.EdtVencimento} + D.Datas)
        PrepararData(e);
    for (QLineEdit *e : QList<QLineEdit *>{C.EdtDescricao} + D.Maiusculas + QList<QLineEdit *>{C.EdtBanco})
        Controles::Maiusculas(e);
    for (QLineEdit *e :
         QList<QLineEdit *>{C.EdtCodigo, C.EdtFatura} + D.Digitos + QList<QLineEdit *>{C.EdtCheque})
        Controles::SoDigitos(e);
    for (QLineEdit *e : std::as_const(D.Valores))
        FormatarValorAoSair(e);
    TamanhoCampos::Limitar(D.Tamanhos);

    // The columns are moved out, so D.Colunas is empty from here on. The rest of D stays in use as
    // long as the screen lives.
    auto colunas = std::move(D.Colunas);
    Grade::Ligar(C.Grade, *D.Tabela, std::move(colunas), [this] { LinhaEscolhida(); });
    C.Grade->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    C.Grade->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    C.Grade->horizontalHeader()->setStretchLastSection(false);

    connect(C.EdtPesquisar, &QLineEdit::textChanged, this,
            [this](const QString &texto) { D.Tabela->Locate(QStringLiteral("Descricao"), texto); });
    connect(C.btnNovo, &QPushButton::clicked, this, &TTelaContas::Novo);
    connect(C.btnAlterar, &QPushButton::clicked, this, &TTelaContas::Alterar);
    connect(C.btnDeletar, &QPushButton::clicked, this, &TTelaContas::Deletar);
    connect(C.BtnSalvar, &QPushButton::clicked, this, &TTelaContas::Salvar);
}

void TTelaContas::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Going on would reload the list and clear Modo in the middle of an edit.
    if (evento->spontaneous()) return;
    // Subtracting the window's own centre turns a centre point into a top-left corner. With a free
    // area of 1920x1080 at 0,0 and a window of 800x600: (959,539) - (399,299) = (560,240).
    if (D.Centralizada)
        if (const QScreen *tela = screen()) move(tela->availableGeometry().center() - rect().center());
    Consultar();
    MostrarDados();
    // Done after the list is loaded, because the widths are taken from the rows' contents.
    C.Grade->resizeColumnsToContents();
    Modo.clear();
}

void TTelaContas::MostrarDados() {
    const TMemTable &t = *D.Tabela;
    const auto campo = [&t](const char *nome) { return t.FieldByName(QString::fromLatin1(nome)); };
    try {
        // Every later update goes to this code, so it is taken from the same row as the fields
        // below.
        FCodigoMostrado = static_cast<int>(campo("Codigo").AsInteger());
        C.EdtCodigo->setText(campo("Codigo").AsString());
        if (!campo("Descricao").AsString().isEmpty()) C.EdtDescricao->setText(campo("Descricao").AsString());
        MostrarData(C.EdtEmissao, campo("Emissao").AsDateTime());
        MostrarData(C.EdtVencimento, campo("Vencimento").AsDateTime());
        MostrarCampos(campo);
        C.EdtBanco->setText(campo("Banco").AsString());
        const QString fatura = campo("Fatura").AsString();
        // An empty invoice number shows as 0, the same value Novo gives a new bill.
        C.EdtFatura->setText(fatura.isEmpty() ? QStringLiteral("0") : fatura);
        C.EdtCheque->setText(campo("Numcheque").AsString());
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromStdString(e.what()), this);
    }
}

// A row picked in the grid (click or keys): shown; on the screen that says so, an edit in progress
// is left.
void TTelaContas::LinhaEscolhida() {
    // Ignores the row changes caused by a save's own refills, and a list with no current row.
    if (FSalvando || D.Tabela->RecNo() < 0) return;
    MostrarDados();
    // Where the flag is off, the edit goes on over the row just shown, and saving an "Alterar"
    // then writes to that row's code.
    if (D.EscolhaSaiDaEdicao && FCadastro->Editando()) SairDaEdicao();
}

void TTelaContas::Novo() {
    FCadastro->Novo();
    for (QLineEdit *e : {C.EdtCodigo, C.EdtDescricao, C.EdtBanco, C.EdtEmissao, C.EdtVencimento})
        e->clear();
    for (QLineEdit *e : {C.EdtFatura, C.EdtCheque})
        e->setText(QStringLiteral("0"));
    LimparCampos();
    C.EdtDescricao->setFocus();
}

void TTelaContas::Alterar() {
    FCadastro->Alterar();
}

void TTelaContas::Salvar() {
    if (!FCadastro->Editando()) return;
    const bool inserir = FCadastro->Inserindo();
    // Novo does not reset FCodigoMostrado, which still holds the record shown before, so an insert
    // passes 0 instead.
    int codigo = inserir ? 0 : FCodigoMostrado;
    try {
        TConta conta;
        conta.Descricao = C.EdtDescricao->text();
        conta.Emissao = LerData(C.EdtEmissao);
        conta.Vencimento = LerData(C.EdtVencimento);
        conta.Banco = C.EdtBanco->text();
        conta.Fatura = C.EdtFatura->text();
        conta.Cheque = C.EdtCheque->text();
        const TMoeda valor = LerCampos(conta, codigo);
        // One problem is reported at a time, a text over its limit before a missing value.
        // Throwing it sends it through the same handler as a date or amount that cannot be read.
        QString falta = TamanhoCampos::Excedido(D.Tamanhos);
        if (falta.isEmpty()) falta = FaltaParaSalvar(conta.Descricao, conta.Vencimento, valor, D.NomeValor);
        if (!falta.isEmpty()) throw EConversao(falta);
    } catch (const EConversao &e) {
        // Nothing is sent; the screen stays in its edit mode so the value can be corrected.
        Mensagem::ErroPadrao(QString::fromStdString(e.what()), this);
        return;
    }
    bool gravou = false;
    {
        // The refills of the save do not re-show the fields: an update keeps them as typed.
        const QScopedValueRollback salvando(FSalvando, true);
        gravou = Gravar(inserir, codigo);
        // Edit mode ends whether or not the database accepted the save; only values refused above
        // keep it open.
        SairDaEdicao();
        // The grid comes back to the record saved; a new one is shown as stored.
        if (gravou) {
            Consultar();
            Grade::IrParaRegistro(*D.Tabela, QStringLiteral("Codigo"), codigo);
        }
    }
    if (gravou && inserir) MostrarDados();
}

void TTelaContas::SairDaEdicao() {
    C.PgcCadastro->setCurrentIndex(0);
    FCadastro->Encerrar();
}

void TTelaContas::Deletar() {
    // The bill deleted is the table's current row, not FCodigoMostrado, and its code is read
    // before the question is asked.
    const qint64 codigo = D.Tabela->FieldByName(QStringLiteral("Codigo")).AsInteger();
    if (!TCadastro::ConfirmarExclusao(this)) return;
    const bool apagou = Excluir(static_cast<int>(codigo));
    // The list is reloaded even when the deletion failed.
    Consultar();
    C.EdtCodigo->clear();
    C.EdtDescricao->clear();
    if (apagou) TCadastro::Apagado(this);
}
