/*
 * Checks a manager's credentials and a typed reason, then hands the consent back as the screen's
 * choice. Each showing starts as a refusal, and Confirmar alone turns it round, after the login
 * query, the password test and the manager flag have all passed. A failed attempt leaves the
 * dialog open for another try.
 */
#include "ULoginCancelamentos.h"
#include "ui_ULoginCancelamentos.h"

#include "UEnterComoTab.h"
#include "UMensagem.h"
#include "UTelas.h"
#include "UUsuarioController.h"
#include "U_Dm.h"

#include <QStyle>

TFrmLoginCancelamentos::TFrmLoginCancelamentos(QWidget *dono)
    : QDialog(dono), ui(std::make_unique<Ui::TFrmLoginCancelamentos>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    new TEnterComoTab(this);
    ui->BtnMostrarSenha->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    adjustSize();
    setFixedSize(sizeHint());
    connect(ui->BtnAcesso, &QPushButton::clicked, this, &TFrmLoginCancelamentos::Confirmar);
    connect(ui->BtnFinalizar, &QPushButton::clicked, this, [this] {
        Cancelado = true;
        reject();
    });
    connect(ui->BtnMostrarSenha, &QToolButton::clicked, this, [this] {
        ui->EdtSenha->setEchoMode(ui->EdtSenha->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                  : QLineEdit::Password);
    });
}

// Defined here, not in the header, because unique_ptr needs the complete Ui type to delete it and
// the header only forward-declares it.
TFrmLoginCancelamentos::~TFrmLoginCancelamentos() = default;

void TFrmLoginCancelamentos::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    Cancelado = true; // closing by the close box counts as cancelling
    CodGerente = 0;
    ui->EdtUsuario->setFocus();
}

void TFrmLoginCancelamentos::Confirmar() {
    if (ui->EdtMotivo->text().isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Preencha o campo motivo."), QStringLiteral("VAREKO"),
                          TIcone::Informacao, this);
        return;
    }
    // Set before the credentials are checked, so a filled reason proves nothing: Cancelado tells
    // whether there was consent.
    MotivoCancelamento = ui->EdtMotivo->text();
    const QString nome = ui->EdtUsuario->text(), senha = ui->EdtSenha->text();
    TUsuarioController c;
    c.UsuarioModel->Nome = nome;
    c.UsuarioModel->Senha = senha;
    if (!c.ConsultaLogin()) return;
    // Checked on the login's own table: the session is not touched.
    const TMemTable &u = DM->CdsLogin;
    // The order matters: RecNo() is tested before "Gerente" is read, so a login without a current
    // row counts as a refusal. A valid user who is no manager gets the same message as a wrong
    // password.
    const bool gerente =
        c.Autenticado(nome, senha) && u.RecNo() >= 0 && u.FieldByName(QStringLiteral("Gerente")).AsBoolean();
    // Read before the Close below, since u is only a reference to that table.
    if (gerente) CodGerente = static_cast<int>(u.FieldByName(QStringLiteral("Codigo")).AsInteger());
    DM->CdsLogin.Close(); // the stored hash stays no longer than the check
    if (gerente) {
        Cancelado = false;
        Telas::Escolhido(*this, {{QStringLiteral("Cancelado"), false},
                                 {QStringLiteral("MotivoCancelamento"), MotivoCancelamento},
                                 {QStringLiteral("CodGerente"), CodGerente}});
        return;
    }
    Mensagem::Mostrar(QStringLiteral("Login ou senha inválido."), QStringLiteral("Sistema"), TIcone::Aviso,
                      this);
    ui->EdtUsuario->setFocus();
}
