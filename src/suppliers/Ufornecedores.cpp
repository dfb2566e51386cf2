#include "Ufornecedores.h"

#include "ui_Ufornecedores.h"

#include "UClienteController.h"
#include "UCnpj.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UFornecedorController.h"
#include "UGrade.h"
#include "UMensagem.h"
#include "U_Dm.h"

#include <QShowEvent>

namespace {
// The record's edits and the supplier column each one shows.
struct TCampoTela {
    QLineEdit *Ui::TFrmFornecedores::*Edit;
    const char *Coluna;
};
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
} // namespace

TFrmFornecedores::TFrmFornecedores(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmFornecedores>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    new TEnterComoTab(this);

    for (QLineEdit *e : {ui->EdtNome, ui->EdtEndereco, ui->EdtBairro, ui->EdtCidade, ui->EdtEstado,
                         ui->edtComplemento, ui->EdtCnpj, ui->EdtInscEst, ui->EdtPais, ui->EdtRegimeTrib})
        Controles::Maiusculas(e);
    Controles::SoDigitos(ui->EdtCodigo);
    Controles::SoDigitos(ui->EdtNumero);

    Grade::Ligar(ui->GridClientes, DM->CdsFornecedores,
                 {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Codigo")),
                  Grade::Coluna(QStringLiteral("NomeFantazia"), QStringLiteral("Nome Fantasia")),
                  Grade::Coluna(QStringLiteral("Cidade"), QStringLiteral("Cidade")),
                  Grade::Coluna(QStringLiteral("Estado"), QStringLiteral("Estado")),
                  Grade::Coluna(QStringLiteral("Email"), QStringLiteral("Email"))},
                 Grade::TOpcoes{[this] { CarregarCampos(); }, {}, true});
    Grade::Larguras(ui->GridClientes, {70, 230, 190, 60});

    connect(ui->EdtPesquisar, &QLineEdit::textChanged, this,
            [](const QString &texto) { DM->CdsFornecedores.Locate(QStringLiteral("NomeFantazia"), texto); });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmFornecedores::Novo);
    connect(ui->btnAlterar, &QPushButton::clicked, this, &TFrmFornecedores::Alterar);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmFornecedores::Salvar);
    Controles::AoSair(ui->edtCEP, [this] {
        if (!FFechando) PesquisarCep();
    });
    Controles::AoSair(ui->EdtCnpj, [this] {
        if (!FFechando) ValidarCnpj();
    });
}

TFrmFornecedores::~TFrmFornecedores() {
    // The focused field loses the focus when its window is destroyed: that is not the operator leaving it.
    FFechando = true;
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

void TFrmFornecedores::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    if (evento->spontaneous()) return;
    TFornecedorController c;
    c.Consultar();
    CarregarCampos();
    Modo.clear();
}

void TFrmFornecedores::CarregarCampos() {
    const TMemTable &t = DM->CdsFornecedores;
    if (!t.Active()) return;
    FCodigoMostrado =
        t.TemCampo(QStringLiteral("Codigo"))
            ? std::max<int>(0, static_cast<int>(t.FieldByName(QStringLiteral("Codigo")).AsInteger()))
            : 0;
    for (const TCampoTela &campo : Campos) {
        const QString coluna = QString::fromLatin1(campo.Coluna);
        (ui.get()->*campo.Edit)->setText(t.TemCampo(coluna) ? t.FieldByName(coluna).AsString() : QString());
    }
}

void TFrmFornecedores::Novo() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->btnNovo->setEnabled(false);
    ui->btnAlterar->setEnabled(false);
    for (const TCampoTela &campo : Campos)
        (ui.get()->*campo.Edit)->clear();
    ui->EdtNome->setFocus();
    Modo = QStringLiteral("Inserir");
}

void TFrmFornecedores::Alterar() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->btnAlterar->setEnabled(false);
    ui->btnNovo->setEnabled(false);
    Modo = QStringLiteral("Alterar");
    if (ui->EdtNome->isVisible()) ui->EdtNome->setFocus();
}

void TFrmFornecedores::PesquisarCep() {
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

void TFrmFornecedores::ValidarCnpj() {
    if (Cnpj::Valido(ui->EdtCnpj->text())) return;
    Mensagem::Mostrar(QStringLiteral("CNPJ inválido!"), QStringLiteral("Vareko"), TIcone::Aviso, this);
    ui->EdtCnpj->setFocus();
}

void TFrmFornecedores::Salvar() {
    if (ui->EdtCnpj->text().isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Necessário informar o CNPJ."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
        return;
    }
    if (Modo.isEmpty()) return;

    // The supplier whose fields are shown, whatever the search did to the grid meanwhile.
    const int codigo = Modo == QStringLiteral("Inserir") ? 0 : FCodigoMostrado;
    bool gravou = false;

    {
        TFornecedorController c;
        TFornecedorModel &m = c.FornecedorModel();
        m.Codigo = codigo;
        m.Nome = ui->EdtNome->text();
        m.NomeFantazia = ui->EdtNomeFantazia->text();
        m.Cep = ui->edtCEP->text();
        m.Endereco = ui->EdtEndereco->text();
        bool ok = false;
        const int numero = ui->EdtNumero->text().toInt(&ok);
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

        if (Modo == QStringLiteral("Inserir")) {
            gravou = c.Inserir();
            if (gravou)
                Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Vareko"),
                                  TIcone::Informacao, this);
        } else if (Modo == QStringLiteral("Alterar")) {
            gravou = c.Alterar();
            if (gravou) {
                Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Vareko"),
                                  TIcone::Informacao, this);
            } else {
                Mensagem::Mostrar(QStringLiteral("Erro ao Gravar os dados."), QStringLiteral("VAREKO"),
                                  TIcone::Aviso, this);
            }
        }
    }
    Modo.clear();
    if (gravou) {
        // The grid and the fields come back to the supplier saved.
        TFornecedorController lista;
        lista.Consultar();
        Grade::IrParaRegistro(DM->CdsFornecedores, QStringLiteral("Codigo"), codigo);
        CarregarCampos();
    }
    ui->PageControl1->setCurrentIndex(0);
    ui->PnCadastro->setEnabled(false);
    ui->btnAlterar->setEnabled(true);
    ui->btnNovo->setEnabled(true);
    ui->BtnSalvar->setEnabled(false);
}
