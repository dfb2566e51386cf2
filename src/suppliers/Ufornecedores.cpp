/*
 * Runs the supplier register's window over the rows held in DM->CdsFornecedores. Showing the
 * window loads that table. CarregarCampos copies the current row into the edits and notes its code
 * in FCodigoMostrado, which decides the supplier a change is written to. Novo and Alterar open an
 * edit through FCadastro; Salvar checks the fields, hands them to a short-lived controller, then
 * reloads the table and the fields if the save worked. DM has to exist before the window is built,
 * since the constructor binds the grid and the postal code lookup to it.
 */
#include "Ufornecedores.h"

#include "ui_Ufornecedores.h"

#include "UBuscaCep.h"
#include "UCadastro.h"
#include "UCnpj.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UFornecedorController.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UTamanhoCampos.h"
#include "U_Dm.h"

#include <QShowEvent>

namespace {
// The record's edits and the supplier column each one shows.
struct TCampoTela {
    // A pointer to member, so the table can be constant and is applied to this window's own form
    // with ui.get()->*Edit.
    QLineEdit *Ui::TFrmFornecedores::*Edit;
    const char *Coluna;
};
// Drives both filling (CarregarCampos) and clearing (Novo). LerCampos does not use it: a new field
// needs a row here, a line there and, if its length is limited, an entry in FTamanhos.
const TCampoTela Campos[] = {
    {&Ui::TFrmFornecedores::EdtCodigo, "Codigo"},
    {&Ui::TFrmFornecedores::EdtNome, "Razao"},
    {&Ui::TFrmFornecedores::EdtNomeFantazia, "NomeFantazia"},
    {&Ui::TFrmFornecedores::edtCEP, "CEP"},
    {&Ui::TFrmFornecedores::EdtEndereco, "Endereco"},
    {&Ui::TFrmFornecedores::EdtNumero, "Numero"},
    {&Ui::TFrmFornecedores::EdtBairro, "Bairro"},
    {&Ui::TFrmFornecedores::EdtCidade, "Cidade"},
    {&Ui::TFrmFornecedores::EdtEstado, "Estado"},
    {&Ui::TFrmFornecedores::edtComplemento, "Complemento"},
    {&Ui::TFrmFornecedores::EdtCnpj, "Cnpj"},
    {&Ui::TFrmFornecedores::EdtInscEst, "InscricaoEstadual"},
    {&Ui::TFrmFornecedores::EdtPais, "Pais"},
    {&Ui::TFrmFornecedores::EdtRegimeTrib, "RegimeTributario"},
    {&Ui::TFrmFornecedores::edtEmail, "Email"},
    {&Ui::TFrmFornecedores::EdtFone, "Telefone"},
};

// A CNPJ as compared: its letters and digits alone, in upper case ("45.723.174/0001-10" is
// "45723174000110").
QString ChaveCnpj(const QString &cnpj) {
    // Letters count as well as digits, so "12.abc/34" gives "12ABC34". Text with punctuation alone
    // gives an empty key, which CnpjDeOutro takes as nothing to compare.
    QString chave;
    for (const QChar c : cnpj)
        if (c.isLetterOrNumber()) chave += c.toUpper();
    return chave;
}
} // namespace

TFrmFornecedores::TFrmFornecedores(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmFornecedores>()) {
    // Creates the widgets, so it comes before the lines below that take pointers to them.
    ui->setupUi(this);
    FCep = std::make_unique<TBuscaCep>(
        TBuscaCep::TCampos{ui->edtCEP, ui->EdtEndereco, ui->EdtBairro, ui->EdtCidade, ui->EdtEstado}, this,
        DM->Configuracao);
    // The sizes of the supplier's columns.
    FTamanhos = {{ui->EdtNome, 150, QStringLiteral("Razão Social")},
                 {ui->EdtNomeFantazia, 150, QStringLiteral("Nome Fantasia")},
                 {ui->edtCEP, 10, QStringLiteral("CEP")},
                 {ui->EdtEndereco, 150, QStringLiteral("Endereço")},
                 {ui->EdtBairro, 100, QStringLiteral("Bairro")},
                 {ui->EdtCidade, 150, QStringLiteral("Cidade")},
                 {ui->EdtEstado, 2, QStringLiteral("Estado")},
                 {ui->edtComplemento, 100, QStringLiteral("Complemento")},
                 {ui->EdtCnpj, 100, QStringLiteral("Cnpj")},
                 {ui->EdtInscEst, 80, QStringLiteral("Inscrição Estadual")},
                 {ui->EdtPais, 50, QStringLiteral("País")},
                 {ui->EdtRegimeTrib, 150, QStringLiteral("Regime Tributário")},
                 {ui->edtEmail, 150, QStringLiteral("E-mail")},
                 {ui->EdtFone, 40, QStringLiteral("Telefone - WhatsApp")}};
    // The same list serves twice: here to limit the edits, and in Validar, which asks it again
    // before a save.
    TamanhoCampos::Limitar(FTamanhos);
    // Modo is shared with FCadastro: this class only ever clears it, and its other values are set
    // through FCadastro's Novo and Alterar.
    FCadastro = std::make_unique<TCadastro>(
        Modo, TCadastro::TControles{ui->btnNovo, ui->btnAlterar, ui->BtnSalvar, {ui->PnCadastro}, true});
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);

    for (QLineEdit *e : {ui->EdtNome, ui->EdtEndereco, ui->EdtBairro, ui->EdtCidade, ui->EdtEstado,
                         ui->edtComplemento, ui->EdtCnpj, ui->EdtInscEst, ui->EdtPais, ui->EdtRegimeTrib})
        Controles::Maiusculas(e);
    Controles::SoDigitos(ui->EdtCodigo);
    Controles::SoDigitos(ui->EdtNumero);

    // The grid gets CarregarCampos as its callback, which keeps the edits in step with the table's
    // current row.
    Grade::Ligar(ui->GridClientes, DM->CdsFornecedores,
                 {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Codigo")),
                  Grade::Coluna(QStringLiteral("NomeFantazia"), QStringLiteral("Nome Fantasia")),
                  Grade::Coluna(QStringLiteral("Cidade"), QStringLiteral("Cidade")),
                  Grade::Coluna(QStringLiteral("Estado"), QStringLiteral("Estado")),
                  Grade::Coluna(QStringLiteral("Email"), QStringLiteral("Email"))},
                 Grade::TOpcoes{[this] { CarregarCampos(); }, {}, true});
    Grade::Larguras(ui->GridClientes, {70, 230, 190, 60});

    // The search works on the loaded rows, by trade name, at each change of the text; it sends no
    // query.
    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsFornecedores.Locate(QStringLiteral("NomeFantazia"), texto); });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmFornecedores::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmFornecedores::Alterar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmFornecedores::Salvar);
    Controles::AoSair(ui->EdtCnpj, [this] { ValidarCnpj(); });
}

// Defined here, where the form, TBuscaCep and TCadastro are complete types: the header only
// declares them, and unique_ptr cannot delete an incomplete type.
TFrmFornecedores::~TFrmFornecedores() {}

void TFrmFornecedores::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Spontaneous events come from the window system, as when a minimized window is restored.
    // Reloading then would overwrite what is being typed.
    if (evento->spontaneous()) return;
    TFornecedorController c;
    c.Consultar();
    CarregarCampos();
    Modo.clear();
}

void TFrmFornecedores::CarregarCampos() {
    const TMemTable &t = DM->CdsFornecedores;
    // With no list loaded the edits and FCodigoMostrado stay as they are.
    if (!t.Active()) return;
    // A missing column or a negative code becomes 0, the value that stands for no supplier.
    FCodigoMostrado =
        t.TemCampo(QStringLiteral("Codigo"))
            ? std::max<int>(0, static_cast<int>(t.FieldByName(QStringLiteral("Codigo")).AsInteger()))
            : 0;
    for (const TCampoTela &campo : Campos) {
        const QString coluna = QString::fromLatin1(campo.Coluna);
        (ui.get()->*campo.Edit)->setText(t.TemCampo(coluna) ? t.FieldByName(coluna).AsString() : QString());
    }
    FCep->Carregado();
}

// FCodigoMostrado keeps the supplier shown before, which is why Salvar takes 0 and not this field
// when inserting.
void TFrmFornecedores::Novo() {
    FCadastro->Novo();
    for (const TCampoTela &campo : Campos)
        (ui.get()->*campo.Edit)->clear();
    FCep->Carregado();
    ui->EdtNome->setFocus();
}

void TFrmFornecedores::Alterar() {
    FCadastro->Alterar();
    // isVisible is false when a parent of the edit is hidden too; the focus then stays where it
    // is.
    if (ui->EdtNome->isVisible()) ui->EdtNome->setFocus();
}

void TFrmFornecedores::ValidarCnpj() {
    if (Cnpj::Valido(ui->EdtCnpj->text())) return;
    Mensagem::Mostrar(QStringLiteral("CNPJ inválido!"), QStringLiteral("Vareko"), TIcone::Aviso, this);
    // Comes after the message, since the box takes the focus while it is open.
    ui->EdtCnpj->setFocus();
}

// Reads the rows by index and never moves the table's current record, so the grid and the edits
// stay put during the check. With codigo 7, row 7 may hold the same CNPJ, but a row 9 holding
// "45.723.174/0001-10" refuses a typed "45723174000110".
bool TFrmFornecedores::CnpjDeOutro(int codigo) const {
    const TMemTable &t = DM->CdsFornecedores;
    const int colCnpj = t.IndiceCampo(QStringLiteral("Cnpj"));
    const int colCodigo = t.IndiceCampo(QStringLiteral("Codigo"));
    if (colCnpj < 0 || colCodigo < 0) return false;
    const QString chave = ChaveCnpj(ui->EdtCnpj->text());
    // An empty key would equal that of any supplier stored without a CNPJ.
    if (chave.isEmpty()) return false;
    for (int linha = 0; linha < t.RecordCount(); ++linha)
        if (TCampo(&t, colCodigo, linha).AsInteger() != codigo &&
            ChaveCnpj(TCampo(&t, colCnpj, linha).AsString()) == chave)
            return true;
    return false;
}

// What must hold before anything is sent; otherwise its message, and the change stays open.
bool TFrmFornecedores::Validar(int codigo) {
    // Excedido returns the message itself; an empty one means the texts fit.
    const QString longo = TamanhoCampos::Excedido(FTamanhos);
    if (!longo.isEmpty()) {
        Mensagem::Mostrar(longo, QStringLiteral("Vareko"), TIcone::Aviso, this);
        return false;
    }
    // A CNPJ belongs to one supplier: another one's is refused here (the database refuses it too,
    // should another till have just registered it).
    if (CnpjDeOutro(codigo)) {
        Mensagem::Mostrar(QStringLiteral("CNPJ já cadastrado em outro fornecedor."), QStringLiteral("Vareko"),
                          TIcone::Aviso, this);
        // The page is changed before the focus, since an edit on a hidden page cannot show it.
        ui->PageControl1->setCurrentIndex(1);
        ui->EdtCnpj->setFocus();
        return false;
    }
    return true;
}

// Fills only what the operator types. Codigo is left to the caller, and the company and
// registration date are not touched.
void TFrmFornecedores::LerCampos(TFornecedorModel &m) const {
    m.Nome = ui->EdtNome->text();
    m.NomeFantazia = ui->EdtNomeFantazia->text();
    m.Cep = ui->edtCEP->text();
    m.Endereco = ui->EdtEndereco->text();
    bool ok = false;
    const int numero = ui->EdtNumero->text().toInt(&ok);
    // An empty number is sent as 0.
    m.Numero = ok ? numero : 0;
    m.Bairro = ui->EdtBairro->text();
    m.Cidade = ui->EdtCidade->text();
    m.Estado = ui->EdtEstado->text();
    m.Complemento = ui->edtComplemento->text();
    m.Cnpj = ui->EdtCnpj->text();
    m.InscEst = ui->EdtInscEst->text();
    m.Pais = ui->EdtPais->text();
    m.RegimeTributario = ui->EdtRegimeTrib->text();
    m.Email = ui->edtEmail->text();
    m.Telefone = ui->EdtFone->text();
}

void TFrmFornecedores::Salvar() {
    if (ui->EdtCnpj->text().isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Necessário informar o CNPJ."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
        return;
    }
    if (!FCadastro->Editando()) return;
    const bool inserir = FCadastro->Inserindo();
    // The supplier whose fields are shown, whatever the search did to the grid meanwhile.
    const int codigo = inserir ? 0 : FCodigoMostrado;
    // A refusal returns before Modo is cleared, so the operator can correct the fields and save
    // again.
    if (!Validar(codigo)) return;
    bool gravou = false;
    {
        TFornecedorController c;
        TFornecedorModel &m = c.FornecedorModel();
        m.Codigo = codigo;
        LerCampos(m);
        gravou = inserir ? c.Inserir() : c.Alterar();
        // A failed insertion gets no message here because the controller shows the database's own.
        if (gravou)
            TCadastro::Gravado(this);
        else if (!inserir)
            Mensagem::Mostrar(QStringLiteral("Erro ao Gravar os dados."), QStringLiteral("VAREKO"),
                              TIcone::Aviso, this);
    }
    Modo.clear();
    if (gravou) {
        // The grid and the fields come back to the supplier saved.
        TFornecedorController lista;
        lista.Consultar();
        Grade::IrParaRegistro(DM->CdsFornecedores, QStringLiteral("Codigo"), codigo);
        CarregarCampos();
    }
    // Reached after a success and after a failure of the database alike; only the early returns
    // above keep the edit open.
    ui->PageControl1->setCurrentIndex(0);
    FCadastro->Encerrar();
}
