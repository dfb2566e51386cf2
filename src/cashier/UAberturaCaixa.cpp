/*
 * Opens a register for the day's sales from a register name, an opening amount and an operator.
 * The first show fills the boxes from the session, and the staff lookup can replace both register
 * and operator. Confirmar then checks the amount, looks the register name up in a fresh list,
 * converts the amount and asks TCaixaController to open it, stopping with a message at the first
 * step that fails. The dialog is accepted only after the opening succeeded, so a caller can rely
 * on its result.
 */
#include "UAberturaCaixa.h"

#include "UCaixaController.h"
#include "UControles.h"
#include "UEnterComoTab.h"
#include "UMensagem.h"
#include "UTelas.h"
#include "UVendedorController.h"
#include "U_Dm.h"
#include "ui_UAberturaCaixa.h"

#include <QLineEdit>

int CodFunc = 0;
// Kept apart from CodFunc so that a choice made in the lookup counts as one whatever its code is,
// and is not confused with the initial 0.
bool CodFuncEscolhido = false;

TFrmAberturaCaixa::TFrmAberturaCaixa(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmAberturaCaixa>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    new TEnterComoTab(this);
    Controles::AoSairIrPara(ui->EdtValorInicial, ui->BtnConfirmar);
    connect(ui->BtnPesqOperador, &QPushButton::clicked, this, &TFrmAberturaCaixa::PesquisarOperador);
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmAberturaCaixa::Confirmar);
}

TFrmAberturaCaixa::~TFrmAberturaCaixa() = default;

void TFrmAberturaCaixa::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // Qt can send a show event more than once, for example when a window is restored. Filling the
    // boxes again would overwrite a register or operator picked meanwhile with the session's
    // values.
    if (FMostrada) return;
    FMostrada = true;
    ui->edtCaixa->setText(DM->Sessao.FieldByName(QStringLiteral("NomeCaixa")).AsString());
    ui->EdtOperador->setText(DM->Sessao.FieldByName(QStringLiteral("Nome")).AsString());
    ui->EdtValorInicial->setFocus();
}

void TFrmAberturaCaixa::PesquisarOperador() {
    const QVariantMap escolha =
        Telas::Escolher(QStringLiteral("TFrmConsultaVendedor"), this,
                        [](QDialog &tela) { tela.setProperty("Tela", QStringLiteral("AberturaCaixa")); });
    if (!escolha.isEmpty()) {
        ui->EdtOperador->setText(escolha.value(QStringLiteral("Login")).toString());
        ui->edtCaixa->setText(escolha.value(QStringLiteral("NomeCaixa")).toString());
        // The code goes to the globals and not to a box: Confirmar takes the operator from there,
        // and the text in EdtOperador is for display.
        CodFunc = static_cast<int>(escolha.value(QStringLiteral("Codigo")).toLongLong());
        CodFuncEscolhido = true;
    }
    ui->EdtValorInicial->setFocus();
}

// The staff member linked to the acting user's account, 0 when there is none.
int TFrmAberturaCaixa::OperadorDoUsuario() const {
    const qint64 usuario = DM->Sessao.FieldByName(QStringLiteral("Codigo")).AsInteger();
    TVendedorController c;
    // Without a session user, or when the staff query fails, there is nothing to match. The test
    // for 0 also keeps staff rows whose CodLogin is 0 from matching a missing user.
    if (usuario == 0 || !c.Consulta()) return 0;
    TMemTable &t = DM->CdsVendedor;
    // The first row linked to the account wins if several are.
    for (int linha = 0; linha < t.RecordCount(); ++linha)
        if (t.Campo(linha, QStringLiteral("CodLogin")).AsInteger() == usuario)
            return static_cast<int>(t.Campo(linha, QStringLiteral("Codigo")).AsInteger());
    return 0;
}

void TFrmAberturaCaixa::Confirmar() {
    if (ui->EdtValorInicial->text().isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Informe o valor Inicial."), QStringLiteral("Vareko"),
                          TIcone::Informacao, this);
        ui->EdtValorInicial->setFocus();
        return;
    }
    TCaixaController c;
    // The register typed must be one of the list: never whichever register happens to be current.
    const QString nome = ui->edtCaixa->text();
    // The order matters: the list is queried first, then Locate makes the named register the
    // current row, and CaixaID is read from that row below. A failed query or a blank name ends
    // the test before Locate is tried.
    if (!c.Consultar() || nome.trimmed().isEmpty() ||
        !DM->CdsCaixa.Locate(QStringLiteral("NomeCaixa"), nome)) {
        Mensagem::Mostrar(QStringLiteral("Caixa não encontrado."), QStringLiteral("Vareko"), TIcone::Aviso,
                          this);
        return;
    }
    c.CaixaModel->CaixaId = static_cast<int>(DM->CdsCaixa.FieldByName(QStringLiteral("CaixaID")).AsInteger());
    try {
        // Text that is not a number throws here, before anything is opened; the dialog stays with
        // its values.
        c.CaixaModel->ValorInicial = TMoeda::FromDouble(Conversao::StrToFloat(ui->EdtValorInicial->text()));
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    // A lookup choice takes precedence over the staff member linked to the user; with neither, the
    // operator code is 0.
    c.CaixaModel->CodFunc = CodFuncEscolhido ? CodFunc : OperadorDoUsuario();
    if (!c.AbrirCaixa()) {
        // The screen stays with its values, so that "Confirmar" can be pressed again; the operator is
        // told why (a register already open, in the database's words).
        const QString &recusa = c.CaixaModel->MensagemErro;
        Mensagem::Mostrar(
            recusa.isEmpty() ? QStringLiteral("Não foi possível abrir o caixa. Tente novamente.") : recusa,
            QStringLiteral("Vareko"), TIcone::Aviso, this);
        ui->EdtValorInicial->setFocus();
        return;
    }
    Mensagem::Mostrar(QStringLiteral("O caixa está aberto."), QStringLiteral("Vareko"), TIcone::Informacao,
                      this);
    accept();
}
