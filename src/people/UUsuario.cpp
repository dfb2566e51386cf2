/*
 * Keeps the users of the company through one window over the session user table. Carregar copies
 * the table's current row into the fields; Novo and Alterar open an edit in FCadastro; Salvar
 * moves the fields into a new controller's model, writes it and closes the edit. FCodigoMostrado
 * and FCaixa hold the codes behind what is shown, so they have to change together with the fields.
 */
#include "UUsuario.h"

#include "UCadastro.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UTelas.h"
#include "UUsuarioController.h"
#include "U_Dm.h"
#include "ui_UUsuario.h"

#include <QLineEdit>

namespace {

TCampo Campo(const QString &nome) {
    return DM->CdsUsuario.FieldByName(nome);
}
// Tells whether the table has been loaded; before that it has no columns for Campo to read.
bool TemLista() {
    return DM->CdsUsuario.TemCampo(QStringLiteral("Codigo"));
}

} // namespace

TFrmUsuario::TFrmUsuario(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmUsuario>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    Controles::SoDigitos(ui->EdtCodigo);
    FCadastro = std::make_unique<TCadastro>(
        Modo, TCadastro::TControles{ui->btnNovo, ui->btnAlterar, ui->BtnSalvar, {ui->PnCadastro}, false});

    Grade::Ligar(ui->GridVendedor, DM->CdsUsuario,
                 {Grade::Coluna(QStringLiteral("Nome"), QStringLiteral("Nome")),
                  Grade::Coluna(QStringLiteral("Gerente"), QStringLiteral("Gerente")),
                  Grade::Coluna(QStringLiteral("TCaixa"), QStringLiteral("TCaixa"))},
                 Grade::TOpcoes{[this] { Carregar(); }, {}, true});
    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsUsuario.Locate(QStringLiteral("Nome"), texto); });
    connect(ui->BtnMostrarSenha, &QToolButton::clicked, this, [this] {
        ui->EdtSenha->setEchoMode(ui->EdtSenha->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                  : QLineEdit::Password);
    });
    connect(ui->BtnPesquisar, &QPushButton::clicked, this, &TFrmUsuario::PesquisarCaixa);
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmUsuario::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmUsuario::Alterar);
    connect(ui->btnDeletar, &QPushButton::clicked, this, &TFrmUsuario::Deletar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmUsuario::Salvar);
}

// Defined here because the unique_ptrs need the complete Ui::TFrmUsuario and TCadastro to delete
// them, and the header only declares both.
TFrmUsuario::~TFrmUsuario() = default;

void TFrmUsuario::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    TUsuarioController c;
    c.Consultar();
    // Carregar reads the current row, so the position is set first.
    DM->CdsUsuario.First();
    Carregar();
    Modo.clear();
}

void TFrmUsuario::Carregar() {
    if (!TemLista()) return;
    // Remembered along with the fields, so that a change is written to the user they came from,
    // whatever EdtCodigo says.
    FCodigoMostrado = static_cast<int>(Campo(QStringLiteral("Codigo")).AsInteger());
    ui->EdtCodigo->setText(Campo(QStringLiteral("Codigo")).AsString());
    ui->EdtNome->setText(Campo(QStringLiteral("Nome")).AsString());
    ui->EdtSenha->clear(); // the stored password is never shown
    ui->EdtCaixa->setText(Campo(QStringLiteral("NomeCaixa")).AsString());
    FCaixa = static_cast<int>(Campo(QStringLiteral("Caixa")).AsInteger());
    // TCaixa is tested first and wins when both flags are set. With neither, no option is marked,
    // and Salvar refuses until one is picked.
    if (Campo(QStringLiteral("TCaixa")).AsBoolean())
        Controles::DefinirOpcao(ui->RadioTipo, 1);
    else if (Campo(QStringLiteral("Gerente")).AsBoolean())
        Controles::DefinirOpcao(ui->RadioTipo, 0);
    else
        Controles::DefinirOpcao(ui->RadioTipo, -1);
}

void TFrmUsuario::PesquisarCaixa() {
    const QVariantMap escolha = Telas::Escolher(QStringLiteral("TFrmConsultaCaixa"), this, [](QDialog &tela) {
        tela.setProperty("Tela", QStringLiteral("usuario"));
    });
    // Nothing was chosen, so the register already shown stays.
    if (escolha.isEmpty()) return;
    // Code and name change together: the user sees the name, but Salvar writes the code.
    FCaixa = escolha.value(QStringLiteral("CaixaID")).toInt();
    ui->EdtCaixa->setText(escolha.value(QStringLiteral("NomeCaixa")).toString());
}

void TFrmUsuario::Novo() {
    FCadastro->Novo();
    ui->EdtCodigo->clear();
    ui->EdtNome->clear();
    ui->EdtSenha->clear();
    ui->EdtCaixa->clear();
    // Without this a new user would be saved with the register of the user shown before.
    FCaixa = 0;
    Controles::DefinirOpcao(ui->RadioTipo, -1);
    ui->EdtNome->setFocus();
}

void TFrmUsuario::Alterar() {
    FCadastro->Alterar();
    ui->EdtNome->setFocus();
}

void TFrmUsuario::Deletar() {
    TUsuarioController c;
    // The code comes from the table's current row and is taken before the question is asked; 0
    // when the list was never loaded.
    c.UsuarioModel->Codigo = TemLista() ? static_cast<int>(Campo(QStringLiteral("Codigo")).AsInteger()) : 0;
    if (!TCadastro::ConfirmarExclusao(this)) return;
    if (c.Excluir()) {
        c.Consultar();
        ui->EdtCodigo->clear();
        ui->EdtNome->clear();
        TCadastro::Apagado(this);
    } else {
        Mensagem::Mostrar(QStringLiteral("Erro ao excluir o registro."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
    }
}

void TFrmUsuario::Salvar() {
    if (!FCadastro->Editando()) return;
    const int tipo = Controles::IndiceOpcao(ui->RadioTipo);
    // Returning here leaves the edit open, with everything typed still in the fields.
    if (tipo < 0) {
        // a box that belongs to no window
        Mensagem::Mostrar(QStringLiteral("É necessário escolher o Tipo do Usuário!"),
                          QStringLiteral("Vareko"), TIcone::Informacao, nullptr);
        return;
    }
    TUsuarioController c;
    TUsuarioModel &m = *c.UsuarioModel;
    m.Gerente = 0;
    m.TCaixa = 0;
    const bool inserir = FCadastro->Inserindo();
    // Novo does not reset FCodigoMostrado, which may still hold the last user shown, so an insert
    // sends 0 in its place.
    m.Codigo = inserir ? 0 : FCodigoMostrado;
    m.Nome = ui->EdtNome->text();
    m.Senha = ui->EdtSenha->text(); // plain: the procedures store its hash; empty keeps the stored one
    m.Caixa = FCaixa;
    // Both flags were zeroed above, so exactly one is set: option 0 is Gerente, option 1 TCaixa,
    // the same numbers Carregar marks.
    if (tipo == 0)
        m.Gerente = 1;
    else
        m.TCaixa = 1;
    const bool ok = inserir ? c.Inserir() : c.Alterar();
    FCadastro->Encerrar();
    if (ok) {
        // The reload comes before the search, which looks for the code in the fresh rows, and
        // Carregar comes last because it reads the row found.
        c.Consultar();
        // The grid and the fields come back to the user saved.
        Grade::IrParaRegistro(DM->CdsUsuario, QStringLiteral("Codigo"), m.Codigo);
        Carregar();
        TCadastro::Gravado(this);
    }
}
