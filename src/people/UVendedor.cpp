#include "UVendedor.h"

#include "UCampoData.h"
#include "UClienteController.h"
#include "UControles.h"
#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMemTableModel.h"
#include "UMensagem.h"
#include "USessaoUsuario.h"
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

    for (QLineEdit *e :
         {ui->EdtNome, ui->EdtEndereco, ui->EdtBairro, ui->EdtCidade, ui->EdtEstado, ui->edtComplemento,
          ui->EdtRG, ui->EdtCPF, ui->EdtPais, ui->EdtLogin, ui->EdtCargo, ui->EdtDepartamento,
          ui->EdtTipoContrato, ui->EdtJornadaTrab, ui->EdtNumeroCtps, ui->EdtSerieCtps})
        Controles::Maiusculas(e);
    Controles::Maiusculas(ui->cmbSexo->lineEdit());
    Controles::Minusculas(ui->edtEmail);
    Controles::SoDigitos(ui->EdtCodigo);
    Controles::SoDigitos(ui->EdtNumero);
    for (QLineEdit *e : {ui->EdtDataAdmissao, ui->EdtDataDemissao, ui->EdtNascimento})
        CampoData::PrepararMascara(e);
    ui->cmbSexo->setCurrentIndex(-1);
    ui->cmbSexo->setEditText(QString());

    FGrade = new TMemTableModel(&DM->CdsVendedor, this);
    ui->GridVendedor->setModel(FGrade);
    ui->GridVendedor->verticalHeader()->hide();

    connect(ui->GridVendedor, &QTableView::clicked, this, [this](const QModelIndex &i) {
        DM->CdsVendedor.SetRecNo(i.row());
        Carregar();
    });
    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this, [this](const QString &texto) {
        DM->CdsVendedor.Locate(QStringLiteral("Operador"), texto);
        Carregar();
    });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmVendedor::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmVendedor::Alterar);
    connect(ui->btnDeletar, &QPushButton::clicked, this, &TFrmVendedor::Deletar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmVendedor::Salvar);
    connect(ui->BtnLogin, &QPushButton::clicked, this,
            [this] { Telas::Abrir(QStringLiteral("TFrmConsultaLogin"), this); });
    Controles::AoSair(ui->edtCEP, [this] { BuscarCep(); });
    // A phone with some but not all of its required digits is refused when leaving it.
    Controles::AoSair(ui->EdtFone, [this] {
        const QString digitos = ui->EdtFone->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (digitos.isEmpty() || ui->EdtFone->hasAcceptableInput()) return;
        Mensagem::ErroPadrao(
            QStringLiteral("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações."), this);
        ui->EdtFone->setFocus();
    });
}

TFrmVendedor::~TFrmVendedor() = default;

void TFrmVendedor::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (FMostrada) return;
    FMostrada = true;
    TVendedorController c;
    c.Consulta();
    DM->CdsVendedor.First();
    Carregar();
    ui->GridVendedor->resizeColumnsToContents();
    Modo.clear();
}

void TFrmVendedor::done(int resultado) {
    // The login lookup may have replaced the session user table with every user.
    VoltarAoPrimeiroGerente();
    QDialog::done(resultado);
}

void TFrmVendedor::Carregar() {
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
}

void TFrmVendedor::AbrirPainel(bool aberto) {
    ui->PnCadastro->setEnabled(aberto);
    ui->BtnSalvar->setEnabled(aberto);
}

void TFrmVendedor::Novo() {
    AbrirPainel(true);
    ui->btnNovo->setEnabled(false);
    ui->btnAlterar->setEnabled(false);
    LimparCampos();
    ui->PageControl->setCurrentIndex(0);
    ui->EdtNome->setFocus();
    Modo = QStringLiteral("Inserir");
}

void TFrmVendedor::Alterar() {
    AbrirPainel(true);
    ui->btnAlterar->setEnabled(false);
    Modo = QStringLiteral("Alterar");
    if (ui->EdtNome->isVisible()) ui->EdtNome->setFocus();
}

void TFrmVendedor::Deletar() {
    TVendedorController c;
    c.FuncionarioModel->Codigo = static_cast<int>(Coluna(QStringLiteral("Codigo")).toLongLong());
    if (!Mensagem::Perguntar(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Vareko"),
                             TIcone::Pergunta, this))
        return;
    const bool apagou = c.Excluir();
    c.Consulta();
    ui->EdtCodigo->clear();
    ui->EdtNome->clear();
    if (apagou)
        Mensagem::Mostrar(QStringLiteral("Registro apagado com sucesso."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
}

void TFrmVendedor::BuscarCep() {
    TClienteController c;
    try {
        c.PegarCEP(ui->edtCEP->text());
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    ui->EdtEndereco->setText(c.Endereco);
    ui->EdtCidade->setText(c.Cidade);
    ui->EdtEstado->setText(c.UF);
}

void TFrmVendedor::Salvar() {
    if (Modo.isEmpty()) return;
    // The hiring date must be a date: otherwise nothing is sent and the change stays open.
    double admissao = 0;
    if (!DataHora::FromText(ui->EdtDataAdmissao->text().trimmed(), admissao)) {
        Mensagem::ErroPadrao(
            QStringLiteral("'%1' não é uma data válida").arg(ui->EdtDataAdmissao->displayText()), this);
        return;
    }
    TVendedorController c;
    TVendedorModel &m = *c.FuncionarioModel;
    m.Codigo = static_cast<int>(Coluna(QStringLiteral("Codigo")).toLongLong());
    m.Nome = ui->EdtNome->text();
    m.Cep = ui->edtCEP->text();
    m.Endereco = ui->EdtEndereco->text();
    m.Numero = Conversao::StrToIntDef(ui->EdtNumero->text(), 0);
    m.Bairro = ui->EdtBairro->text();
    m.Cidade = ui->EdtCidade->text();
    m.Estado = ui->EdtEstado->text();
    m.Complemento = ui->edtComplemento->text();
    m.RG = ui->EdtRG->text();
    m.CPF = ui->EdtCPF->text();
    m.Pais = ui->EdtPais->text();
    m.DataAdmissao = admissao;
    m.DataDemissao = DataOuZero(ui->EdtDataDemissao);
    m.Fone = ui->EdtFone->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    m.Codlogin = Conversao::StrToIntDef(ui->EdtLogin->text(), 0);
    const QString sexo = ui->cmbSexo->currentText();
    m.Sexo = sexo.isEmpty() ? QChar() : sexo.at(0);
    m.Cargo = ui->EdtCargo->text();
    m.Nascimento = DataOuZero(ui->EdtNascimento);
    m.Salario = TMoeda::FromDouble(Formatacao::StrToFloatDef(ui->EdtSalario->text(), 0));
    m.Departamento = ui->EdtDepartamento->text();
    m.TipoContrato = ui->EdtTipoContrato->text();
    m.JornadaTrabalho = ui->EdtJornadaTrab->text();
    m.NumeroCTPS = ui->EdtNumeroCtps->text();
    m.SerieCTPS = ui->EdtSerieCtps->text();
    m.Email = ui->edtEmail->text();

    if (Modo == u"Inserir")
        c.Inserir();
    else
        c.Alterar();

    Modo.clear();
    ui->PageControl->setCurrentIndex(0);
    AbrirPainel(false);
    ui->btnAlterar->setEnabled(true);
    ui->btnNovo->setEnabled(true);
}
