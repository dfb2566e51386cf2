/*
 * Keeps the staff records through one window over the session staff table. Carregar copies the
 * current row into the fields; Novo and Alterar open an edit in FCadastro; Salvar runs Validar,
 * gathers the rest with LerCampos, writes through a new controller, closes the edit and shows the
 * current row again. Validar hands back the hiring date and salary it has parsed, so those two are
 * not read from the fields a second time. FCodigoMostrado ties the fields to the record they came
 * from.
 */
#include "UVendedor.h"

#include "UBuscaCep.h"
#include "UCadastro.h"
#include "UCampoData.h"
#include "UControles.h"
#include "UCpf.h"
#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "UMoeda.h"
#include "UTelas.h"
#include "UVendedorController.h"
#include "U_Dm.h"
#include "ui_UVendedor.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace {

const QString DataEmBranco = QStringLiteral("  /  /    ");

// The column of the current row as text; empty when the list has no such column (never loaded).
QString Coluna(const QString &nome) {
    return DM->CdsVendedor.TemCampo(nome) ? DM->CdsVendedor.FieldByName(nome).AsString() : QString();
}

// A date of a picker: 0 when blank or not a date.
double DataOuZero(const QLineEdit *edit) {
    double dias = 0;
    return DataHora::FromText(edit->text().trimmed(), dias) ? dias : 0;
}

} // namespace

TFrmVendedor::TFrmVendedor(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmVendedor>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    FCadastro = std::make_unique<TCadastro>(
        Modo, TCadastro::TControles{ui->btnNovo, ui->btnAlterar, ui->BtnSalvar, {ui->PnCadastro}, false});
    // Creates FCep, which Carregar uses; since the grid below receives Carregar as a callback,
    // this has to run before it is connected.
    PrepararCampos();

    FGrade =
        Grade::Ligar(ui->GridVendedor, DM->CdsVendedor, {}, Grade::TOpcoes{[this] { Carregar(); }, {}, true});
    ui->GridVendedor->horizontalHeader()->setStretchLastSection(false);
    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsVendedor.Locate(QStringLiteral("Operador"), texto); });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmVendedor::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmVendedor::Alterar);
    connect(ui->btnDeletar, &QPushButton::clicked, this, &TFrmVendedor::Deletar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmVendedor::Salvar);
    connect(ui->BtnLogin, &QPushButton::clicked, this, [this] {
        const QVariantMap escolha = Telas::Escolher(QStringLiteral("TFrmConsultaLogin"), this);
        // An empty answer means no login was chosen, and the one in the field stays.
        if (!escolha.isEmpty()) ui->EdtLogin->setText(escolha.value(QStringLiteral("Codigo")).toString());
    });
    // A phone with some but not all of its required digits is refused when leaving it.
    Controles::AoSair(ui->EdtFone, [this] {
        // text() returns a copy, so removing characters here leaves the field as typed.
        const QString digitos = ui->EdtFone->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
        // Emptiness is judged by the digits alone, so punctuation left in the field does not count
        // as a phone. A blank phone may be left; one the field's own mask or validator finds
        // incomplete may not.
        if (digitos.isEmpty() || ui->EdtFone->hasAcceptableInput()) return;
        Mensagem::ErroPadrao(
            QStringLiteral("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações."), this);
        ui->EdtFone->setFocus();
    });
}

// Defined in this file, where the types the unique_ptrs delete are complete.
TFrmVendedor::~TFrmVendedor() {}

// The fields' limits, cases and masks, and the CEP look-up.
void TFrmVendedor::PrepararCampos() {
    FCep = std::make_unique<TBuscaCep>(
        TBuscaCep::TCampos{ui->edtCEP, ui->EdtEndereco, ui->EdtBairro, ui->EdtCidade, ui->EdtEstado}, this,
        DM->Configuracao);
    // The screen's limits, none beyond what the staff member's column holds.
    FTamanhos = {{ui->EdtNome, 100, QStringLiteral("Nome")},
                 {ui->edtCEP, 9, QStringLiteral("CEP")},
                 {ui->EdtEndereco, 80, QStringLiteral("Endereço")},
                 {ui->EdtBairro, 50, QStringLiteral("Bairro")},
                 {ui->EdtCidade, 150, QStringLiteral("Cidade")},
                 {ui->EdtEstado, 2, QStringLiteral("Estado")},
                 {ui->edtComplemento, 50, QStringLiteral("Complemento")},
                 {ui->EdtRG, 100, QStringLiteral("RG")},
                 {ui->EdtCPF, 80, QStringLiteral("CPF")},
                 {ui->EdtPais, 50, QStringLiteral("País")},
                 {ui->EdtCargo, 50, QStringLiteral("Cargo")},
                 {ui->EdtDepartamento, 40, QStringLiteral("Departamento")},
                 {ui->EdtTipoContrato, 100, QStringLiteral("Tipo de Contrato")},
                 {ui->EdtJornadaTrab, 80, QStringLiteral("Jornada de Trabalho")},
                 {ui->EdtNumeroCtps, 50, QStringLiteral("Número CTPS")},
                 {ui->EdtSerieCtps, 150, QStringLiteral("Série CTPS")},
                 {ui->edtEmail, 150, QStringLiteral("E-mail")}};
    // The same list serves twice: it limits the fields here, and Validar checks them against it
    // again before saving. A new text field with a limit belongs in it, with the label its message
    // should show.
    TamanhoCampos::Limitar(FTamanhos);
    // These two are outside the list, so Validar's length check does not cover them.
    ui->EdtLogin->setMaxLength(100);
    ui->EdtSalario->setMaxLength(40);

    for (QLineEdit *e :
         {ui->EdtNome, ui->EdtEndereco, ui->EdtBairro, ui->EdtCidade, ui->EdtEstado, ui->edtComplemento,
          ui->EdtRG, ui->EdtCPF, ui->EdtPais, ui->EdtLogin, ui->EdtCargo, ui->EdtDepartamento,
          ui->EdtTipoContrato, ui->EdtJornadaTrab, ui->EdtNumeroCtps, ui->EdtSerieCtps})
        Controles::Maiusculas(e);
    // lineEdit() is null unless the combo box is editable, so it must stay editable in the form.
    Controles::Maiusculas(ui->cmbSexo->lineEdit());
    Controles::Minusculas(ui->edtEmail);
    Controles::SoDigitos(ui->EdtCodigo);
    Controles::SoDigitos(ui->EdtNumero);
    for (QLineEdit *e : {ui->EdtDataAdmissao, ui->EdtDataDemissao, ui->EdtNascimento})
        CampoData::PrepararMascara(e);
    // Starts with nothing chosen. The text is emptied as well as the index because in an editable
    // combo box currentText(), which LerCampos saves, is whatever the edit line holds.
    ui->cmbSexo->setCurrentIndex(-1);
    ui->cmbSexo->setEditText(QString());
}

void TFrmVendedor::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    TVendedorController c;
    c.Consulta();
    // The order matters: the rows are loaded, the first becomes current, Carregar copies it into
    // the fields, and only then are the column widths measured from the rows.
    DM->CdsVendedor.First();
    Carregar();
    ui->GridVendedor->resizeColumnsToContents();
    Modo.clear();
}

void TFrmVendedor::Carregar() {
    // Coluna gives empty text when the list was never loaded, which turns into code 0 here and
    // blank fields below.
    FCodigoMostrado = static_cast<int>(Coluna(QStringLiteral("Codigo")).toLongLong());
    ui->EdtCodigo->setText(Coluna(QStringLiteral("Codigo")));
    ui->EdtNome->setText(Coluna(QStringLiteral("Operador")));
    ui->edtCEP->setText(Coluna(QStringLiteral("Cep")));
    ui->EdtEndereco->setText(Coluna(QStringLiteral("Endereco")));
    ui->EdtNumero->setText(Coluna(QStringLiteral("Numero")));
    ui->EdtBairro->setText(Coluna(QStringLiteral("Bairro")));
    ui->EdtCidade->setText(Coluna(QStringLiteral("Cidade")));
    ui->EdtEstado->setText(Coluna(QStringLiteral("Estado")));
    ui->edtComplemento->setText(Coluna(QStringLiteral("Complemento")));
    ui->EdtRG->setText(Coluna(QStringLiteral("RG")));
    ui->EdtCPF->setText(Coluna(QStringLiteral("CPF")));
    ui->EdtPais->setText(Coluna(QStringLiteral("Pais")));
    ui->EdtDataAdmissao->setText(Coluna(QStringLiteral("DataAdmissao")));
    // The zero date stands for no date.
    const auto dataOuBranco = [](const QString &texto) { return texto == u"30/12/1899" ? QString() : texto; };
    // Undoes what saving does to a blank date: DataOuZero turns it into 0, day 0 is 30/12/1899,
    // and that text is shown as blank again. The birth date below gets the same treatment.
    ui->EdtDataDemissao->setText(dataOuBranco(Coluna(QStringLiteral("DataDemissao"))));
    ui->EdtFone->setText(Coluna(QStringLiteral("Fone")));
    ui->EdtLogin->setText(Coluna(QStringLiteral("CodLogin")));
    ui->cmbSexo->setEditText(Coluna(QStringLiteral("Sexo")));
    ui->EdtCargo->setText(Coluna(QStringLiteral("Cargo")));
    ui->EdtNascimento->setText(dataOuBranco(Coluna(QStringLiteral("Nascimento"))));
    ui->EdtSalario->setText(Coluna(QStringLiteral("Salario")));
    ui->EdtDepartamento->setText(Coluna(QStringLiteral("Departamento")));
    ui->EdtTipoContrato->setText(Coluna(QStringLiteral("TipoContrato")));
    ui->EdtJornadaTrab->setText(Coluna(QStringLiteral("JornadaTrabalho")));
    ui->EdtNumeroCtps->setText(Coluna(QStringLiteral("NumeroCtps")));
    ui->EdtSerieCtps->setText(Coluna(QStringLiteral("SerieCtps")));
    ui->edtEmail->setText(Coluna(QStringLiteral("Email")));
    // Comes after the address fields have their new texts. LimparCampos, the other method that
    // sets them all from code, ends with the same call.
    FCep->Carregado();
}

void TFrmVendedor::LimparCampos() {
    for (QLineEdit *e : {ui->EdtCodigo,       ui->EdtNome,         ui->edtCEP,        ui->EdtEndereco,
                         ui->EdtNumero,       ui->EdtBairro,       ui->EdtCidade,     ui->EdtEstado,
                         ui->edtComplemento,  ui->EdtRG,           ui->EdtCPF,        ui->EdtPais,
                         ui->EdtDataAdmissao, ui->EdtDataDemissao, ui->EdtFone,       ui->EdtLogin,
                         ui->EdtCargo,        ui->EdtNascimento,   ui->EdtSalario,    ui->EdtDepartamento,
                         ui->EdtTipoContrato, ui->EdtJornadaTrab,  ui->EdtNumeroCtps, ui->EdtSerieCtps,
                         ui->edtEmail})
        e->clear();
    ui->cmbSexo->setCurrentIndex(-1);
    ui->cmbSexo->setEditText(QString());
    FCep->Carregado();
}

void TFrmVendedor::Novo() {
    FCadastro->Novo();
    LimparCampos();
    // The name field can take the focus only on a page that is showing, so the first page is
    // brought up before it.
    ui->PageControl->setCurrentIndex(0);
    ui->EdtNome->setFocus();
}

void TFrmVendedor::Alterar() {
    FCadastro->Alterar();
    // The user may be on another page, where the name is not visible; that page then stays in
    // front and the focus is left alone.
    if (ui->EdtNome->isVisible()) ui->EdtNome->setFocus();
}

void TFrmVendedor::Deletar() {
    TVendedorController c;
    // Taken from the table's current row before the question is asked, so the answer applies to
    // the row that was current at the click.
    c.FuncionarioModel->Codigo = static_cast<int>(Coluna(QStringLiteral("Codigo")).toLongLong());
    if (!TCadastro::ConfirmarExclusao(this)) return;
    const bool apagou = c.Excluir();
    // The list is asked for again even when the deletion failed; only the closing message depends
    // on the result.
    c.Consulta();
    ui->EdtCodigo->clear();
    ui->EdtNome->clear();
    if (apagou) TCadastro::Apagado(this);
}

// What must hold before anything is sent; otherwise its message, and the change stays open.
bool TFrmVendedor::Validar(double &admissao, TMoeda &salario) {
    // The hiring date must be a date.
    if (!DataHora::FromText(ui->EdtDataAdmissao->text().trimmed(), admissao)) {
        // displayText() includes the blanks of an input mask, so the message quotes the date as
        // the user sees it on the screen.
        Mensagem::ErroPadrao(
            QStringLiteral("'%1' não é uma data válida").arg(ui->EdtDataAdmissao->displayText()), this);
        return false;
    }
    // Excedido answers with the message to show, or with empty text when every field fits.
    const QString longo = TamanhoCampos::Excedido(FTamanhos);
    if (!longo.isEmpty()) {
        Mensagem::Mostrar(longo, QStringLiteral("Vareko"), TIcone::Aviso, this);
        return false;
    }
    // A CPF, when given, must be one.
    if (!ui->EdtCPF->text().trimmed().isEmpty() && !Cpf::Valido(ui->EdtCPF->text())) {
        Mensagem::Mostrar(QStringLiteral("CPF inválido!"), QStringLiteral("Vareko"), TIcone::Aviso, this);
        // The page is turned first, because a field on a hidden page cannot show the focus. The
        // salary below does the same with page 2.
        ui->PageControl->setCurrentIndex(1);
        ui->EdtCPF->setFocus();
        return false;
    }
    // The salary is read strictly: a text that is not an amount is refused, never saved as 0.
    try {
        const QString texto = ui->EdtSalario->text().trimmed();
        // A blank salary counts as 0, while text that cannot be read raises EConversao.
        const double valor = texto.isEmpty() ? 0 : Conversao::StrToFloat(texto, QStringLiteral("Salário"));
        // Thrown as the same exception a failed conversion raises, so "-5" and "abc" both end in
        // the handler below, with a message and the focus on the salary.
        if (valor < 0) throw EConversao(QStringLiteral("Salário: o valor não pode ser negativo"));
        salario = TMoeda::FromDouble(valor);
    } catch (const EConversao &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        ui->PageControl->setCurrentIndex(2);
        ui->EdtSalario->setFocus();
        return false;
    }
    return true;
}

// The fields as saved (the dates and the salary are Validar's).
void TFrmVendedor::LerCampos(TVendedorModel &m) const {
    m.Nome = ui->EdtNome->text();
    m.Cep = ui->edtCEP->text();
    m.Endereco = ui->EdtEndereco->text();
    // A blank number is saved as 0, and so is a blank login code below.
    m.Numero = Conversao::StrToIntDef(ui->EdtNumero->text(), 0);
    m.Bairro = ui->EdtBairro->text();
    m.Cidade = ui->EdtCidade->text();
    m.Estado = ui->EdtEstado->text();
    m.Complemento = ui->edtComplemento->text();
    m.RG = ui->EdtRG->text();
    m.CPF = ui->EdtCPF->text();
    m.Pais = ui->EdtPais->text();
    m.DataDemissao = DataOuZero(ui->EdtDataDemissao);
    // Only the digits are stored: "(11) 5555-0000" becomes "1155550000".
    m.Fone = ui->EdtFone->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    m.Codlogin = Conversao::StrToIntDef(ui->EdtLogin->text(), 0);
    const QString sexo = ui->cmbSexo->currentText();
    // Only the first character is kept, so "MASCULINO" is saved as 'M'. Blank text gives a null
    // QChar, since at(0) on an empty string is out of range.
    m.Sexo = sexo.isEmpty() ? QChar() : sexo.at(0);
    m.Cargo = ui->EdtCargo->text();
    m.Nascimento = DataOuZero(ui->EdtNascimento);
    m.Departamento = ui->EdtDepartamento->text();
    m.TipoContrato = ui->EdtTipoContrato->text();
    m.JornadaTrabalho = ui->EdtJornadaTrab->text();
    m.NumeroCTPS = ui->EdtNumeroCtps->text();
    m.SerieCTPS = ui->EdtSerieCtps->text();
    m.Email = ui->edtEmail->text();
}

void TFrmVendedor::Salvar() {
    if (!FCadastro->Editando()) return;
    double admissao = 0;
    TMoeda salario;
    // Validar has already shown its message. Leaving before Encerrar keeps the edit open, and
    // nothing has been sent.
    if (!Validar(admissao, salario)) return;
    TVendedorController c;
    TVendedorModel &m = *c.FuncionarioModel;
    const bool inserir = FCadastro->Inserindo();
    // Novo clears the fields but not FCodigoMostrado, so an insert sends 0 and only a change uses
    // the remembered code.
    m.Codigo = inserir ? 0 : FCodigoMostrado;
    LerCampos(m);
    // LerCampos leaves these two alone; they come from the values Validar parsed, and without
    // these lines the model would go out without them.
    m.DataAdmissao = admissao;
    m.Salario = salario;

    const bool gravou = inserir ? c.Inserir() : c.Alterar();

    FCadastro->Encerrar();
    // The grid and the fields come back to the record saved (the list was reloaded).
    if (gravou) Grade::IrParaRegistro(DM->CdsVendedor, QStringLiteral("Codigo"), m.Codigo);
    // Runs after a failed write too: the fields then show the table's current row and no longer
    // what was typed.
    Carregar();
    ui->PageControl->setCurrentIndex(0);
}
