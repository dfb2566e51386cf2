/*
 * Books a cash withdrawal from the register of the current session. Novo unlocks the entry panel,
 * the operator can be picked from a lookup, and leaving the amount box reformats it. Salvar
 * converts the boxes into a TSangriaModel, lets TSangriaController book it, and then prints a
 * receipt when that option is chosen. The dialog is accepted at the end of a complete run; a
 * refused entry, a failed booking or a failed print leaves it open.
 */
#include "USangria.h"

#include "UComprovanteCaixa.h"
#include "UControles.h"
#include "UDataHora.h"
#include "UEnterComoTab.h"
#include "UFormatacao.h"
#include "UMensagem.h"
#include "USangriaController.h"
#include "UTelas.h"
#include "U_Dm.h"
#include "ui_USangria.h"

#include <QLineEdit>

namespace {
constexpr int GeraNoCupom = 0;
}

TFrmSangria::TFrmSangria(QWidget *dono) : QDialog(dono), ui(std::make_unique<Ui::TFrmSangria>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    Controles::Maiusculas(ui->EdtOperador);
    Controles::Maiusculas(ui->EdtMotivo);
    Controles::AoSair(ui->EdtValor, [this] { FormatarValor(); });
    connect(ui->btnNovo, &QPushButton::clicked, this, &TFrmSangria::Novo);
    connect(ui->BtnLogin, &QPushButton::clicked, this, &TFrmSangria::PesquisarOperador);
    connect(ui->BtnSalvar, &QPushButton::clicked, this, &TFrmSangria::Salvar);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header
// merely forward-declares that type.
TFrmSangria::~TFrmSangria() = default;

void TFrmSangria::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Qt sends a show event each time the window is shown again, so the flag limits the register
    // lookup to the first one.
    if (FMostrada) return;
    FMostrada = true;
    ui->lblCaixa->setText(DM->Sessao.FieldByName(QStringLiteral("Caixa")).AsString());
}

void TFrmSangria::Novo() {
    ui->PnCadastro->setEnabled(true);
    ui->BtnSalvar->setEnabled(true);
    ui->EdtOperador->setFocus();
}

void TFrmSangria::PesquisarOperador() {
    const QVariantMap escolha =
        Telas::Escolher(QStringLiteral("TFrmConsultaVendedor"), this,
                        [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("Sangria")); });
    // An empty map means nothing was chosen, and the operator already typed stays in place.
    if (!escolha.isEmpty()) ui->EdtOperador->setText(escolha.value(QStringLiteral("CodLogin")).toString());
    ui->EdtMotivo->setFocus();
}

void TFrmSangria::FormatarValor() {
    double valor = 0;
    // Text that converts is rewritten with two decimals, so 50 becomes 50,00 in Brazilian
    // notation. Text that does not convert is left as typed, and Salvar converts it again for
    // itself.
    if (Formatacao::StrToFloat(ui->EdtValor->text(), valor))
        ui->EdtValor->setText(Formatacao::FormatFloat(QStringLiteral("#,##0.00"), valor));
    else
        Mensagem::Mostrar(QStringLiteral("Por favor, insira um valor numérico válido."),
                          QStringLiteral("Vareko"), TIcone::Nenhum);
    ui->BtnSalvar->setFocus();
}

void TFrmSangria::Salvar() {
    if (ui->EdtOperador->text().isEmpty() || ui->EdtMotivo->text().isEmpty() ||
        ui->EdtValor->text().isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Preencha os campos."), QStringLiteral("Vareko"), TIcone::Aviso,
                          this);
        return;
    }
    if (!Mensagem::Perguntar(QStringLiteral("Deseja efetuar a Sangria ?"), QStringLiteral("Vareko"),
                             TIcone::Pergunta, this))
        return;
    TSangriaController c;
    TSangriaModel &m = *c.SangriaModel;
    // One reading of the clock serves both the booking and the receipt, so the two carry the same
    // moment.
    const double agora = DataHora::Agora();
    // The conversions throw on bad text. They run before the controller is called, so a bad
    // operator code or amount ends here with nothing sent to the database.
    try {
        m.DataHora = agora;
        m.Operador = Conversao::StrToInt(ui->EdtOperador->text());
        m.Motivo = ui->EdtMotivo->text();
        m.Caixa = static_cast<int>(DM->Sessao.FieldByName(QStringLiteral("Caixa")).AsInteger());
        m.Valor = Conversao::StrToFloat(ui->EdtValor->text());
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    if (!c.inserir()) {
        // Nothing was stored and the entry stays open; the operator is told why (more than the cash
        // in the drawer, a closed register: the database's words).
        Mensagem::Mostrar(m.MensagemErro.isEmpty()
                              ? QStringLiteral("Não foi possível efetuar a sangria. Tente novamente.")
                              : m.MensagemErro,
                          QStringLiteral("Vareko"), TIcone::Aviso, this);
        return;
    }
    // The entry is locked as soon as the booking succeeds and before printing starts. If the
    // printer fails, BtnSalvar stays disabled and the same withdrawal cannot be sent again by a
    // second click.
    ui->PnCadastro->setEnabled(false);
    ui->BtnSalvar->setEnabled(false);
    if (Controles::IndiceOpcao(ui->RdOpcao) == GeraNoCupom) {
        try {
            ComprovanteCaixa::Imprimir(
                ComprovanteCaixa::Sangria({DM->Sessao.FieldByName(QStringLiteral("Nome")).AsString(),
                                           ui->EdtMotivo->text(), ui->EdtValor->text(), ui->lblCaixa->text()},
                                          agora));
        } catch (const std::exception &e) {
            // the withdrawal is stored; the screen stays open with the entry locked
            Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
            return;
        }
    }
    Mensagem::Mostrar(QStringLiteral("Sangria Efetuada com sucesso."), QStringLiteral("Vareko"),
                      TIcone::Informacao, this);
    accept();
}
