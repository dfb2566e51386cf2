#include "ULogin.h"
#include "ui_ULogin.h"

#include "UAplicacao.h"
#include "UEmpresaController.h"
#include "UEnterComoTab.h"
#include "UMensagem.h"
#include "URede.h"
#include "UUsuarioController.h"
#include "UVersao.h"
#include "U_Dm.h"
#include "U_Principal.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStandardPaths>

TFrmLogin *FrmLogin = nullptr;

std::function<bool(const QUrl &)> TFrmLogin::AbrirNavegador = [](const QUrl &url) {
    return QDesktopServices::openUrl(url);
};

namespace {

// The eye on the show/hide password button, drawn so that no picture file is needed.
QIcon IconeOlho() {
    QPixmap p(40, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 3));
    QPainterPath contorno;
    contorno.moveTo(3, 20);
    contorno.quadTo(20, 2, 37, 20);
    contorno.quadTo(20, 38, 3, 20);
    g.drawPath(contorno);
    g.setBrush(QColor(0x1f, 0x4e, 0x79));
    g.drawEllipse(QPointF(20, 20), 6, 6);
    return QIcon(p);
}

} // namespace

TFrmLogin::TFrmLogin(QWidget *dono) : QWidget(dono, Qt::Window), ui(std::make_unique<Ui::TFrmLogin>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui->BtnMostrarSenha->setIcon(IconeOlho());
    new TEnterComoTab(this);
    connect(ui->BtnAcesso, &QPushButton::clicked, this, &TFrmLogin::Acessar);
    connect(ui->BtnFinalizar, &QPushButton::clicked, this, [] { EncerrarPrograma(); });
    connect(ui->BtnMostrarSenha, &QToolButton::clicked, this, &TFrmLogin::MostrarSenha);
    connect(ui->BtnAtualizar, &QPushButton::clicked, this, &TFrmLogin::Atualizar);

    Codigo = DM->Configuracao.CodigoEmpresa;
    Cnpj = DM->Configuracao.Cnpj;
    try {
        if (!CarregaEmpresa()) {
            Mensagem::Mostrar(QStringLiteral("Código ou Cnpj invalido! Entre em contato com Suporte!"),
                              QStringLiteral("Vareko"), TIcone::Aviso, this);
            FSemEmpresa = true;
            return;
        }
        if (VerificarAtualizacao()) {
            ui->BtnAtualizar->setVisible(true);
            ui->lblAtualizar->setVisible(true);
        }
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
    }
}

TFrmLogin::~TFrmLogin() = default;

bool TFrmLogin::CarregaEmpresa() {
    bool ok = false;
    const int codigo = Codigo.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um número inteiro válido.").arg(Codigo).toStdString());
    TEmpresaController empresa;
    empresa.EmpresaModel->CodigoEmpresa = codigo;
    empresa.EmpresaModel->CNPJ = Cnpj;
    return empresa.Consultar();
}

void TFrmLogin::showEvent(QShowEvent *evento) {
    QWidget::showEvent(evento);
    setWindowTitle(QStringLiteral("Controle Gerencial Versão: ") + versao());
    if (const QScreen *tela = screen()) move(tela->availableGeometry().center() - rect().center());
    ui->EdtUsuario->setFocus();
}

void TFrmLogin::closeEvent(QCloseEvent *evento) {
    QWidget::closeEvent(evento);
    EncerrarPrograma();
}

void TFrmLogin::MostrarSenha() {
    ui->EdtSenha->setEchoMode(ui->EdtSenha->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                              : QLineEdit::Password);
}

void TFrmLogin::Acessar() {
    const QString nome = ui->EdtUsuario->text();
    const QString senha = ui->EdtSenha->text();
    if (nome.isEmpty() && senha.isEmpty()) {
        Mensagem::Mostrar(QStringLiteral("Informe o Login"), QStringLiteral("VAREKO"), TIcone::Aviso, this);
        ui->EdtUsuario->setFocus();
        return;
    }
    TUsuarioController usuario;
    usuario.UsuarioModel->Nome = nome;
    usuario.UsuarioModel->Senha = senha;
    try {
        CarregaEmpresa(); // the company may have changed since the window was created
        if (!usuario.ConsultaLogin()) return;
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    if (!usuario.Autenticado(nome, senha)) {
        // Never tells whether the name or the password was wrong.
        Mensagem::Mostrar(QStringLiteral("Login ou senha inválido."), QStringLiteral("Sistema"),
                          TIcone::Aviso, this);
        ui->EdtUsuario->setFocus();
        return;
    }
    DM->Sessao.Iniciar(DM->CdsLogin);
    DM->CdsLogin.Close(); // the stored hash stays no longer than the check
    usuariologado = nome;
    ui->EdtSenha->clear(); // the password is not needed any more, nor kept
    MostrarPrincipal();
}

void TFrmLogin::MostrarPrincipal() {
    hide();
    FrmPrincipal = new TFrmPrincipal(this);
    // Shown modally until it closes; closing it ends the program.
    QEventLoop laco;
    connect(FrmPrincipal, &TFrmPrincipal::Fechada, &laco, &QEventLoop::quit);
    FrmPrincipal->setWindowModality(Qt::ApplicationModal);
    FrmPrincipal->showMaximized();
    laco.exec();
    const bool trocar = FrmPrincipal->TrocouUsuario();
    delete FrmPrincipal;
    FrmPrincipal = nullptr;
    if (!trocar) return; // the program is ending
    // Another user logs in on the same program: nothing of the previous session stays.
    DM->Sessao.Encerrar();
    usuariologado.clear();
    ui->EdtUsuario->clear();
    ui->EdtSenha->clear();
    ui->EdtSenha->setEchoMode(QLineEdit::Password);
    show();
    activateWindow();
    ui->EdtUsuario->setFocus();
}

bool TFrmLogin::VerificarAtualizacao() {
    SVersao = versao();
    const QString host = DM->Configuracao.HostAtualizacao;
    if (host.isEmpty()) return false; // an installation without an update service
    Rede::TResposta resposta;
    try {
        resposta = Rede::Obter(Rede::Endereco(host, QStringLiteral("/update.php")),
                               DM->Configuracao.TimeoutServicos);
    } catch (const ERede &e) {
        throw ERede(QStringLiteral("Não foi possível consultar o serviço de atualização: %1")
                        .arg(QString::fromUtf8(e.what())));
    }
    if (resposta.Status != 200)
        throw ERede(
            QStringLiteral("O serviço de atualização respondeu com o código %1.").arg(resposta.Status));
    QJsonParseError erro{};
    const QJsonDocument json = QJsonDocument::fromJson(resposta.Corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !json.isObject() ||
        !json.object().value(u"versao").isString())
        throw ERede(QStringLiteral("O serviço de atualização deu uma resposta inválida."));
    // Any other version, an older one too, counts as an update.
    return json.object().value(u"versao").toString() != SVersao;
}

void TFrmLogin::Atualizar() {
    Mensagem::Mostrar(QStringLiteral("Após completar o Download. Abra o Instalador."),
                      QStringLiteral("VAREKO"), TIcone::Informacao, this);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty()) {
        const QString antigo = QDir(downloads).filePath(QStringLiteral("InstalacaoVrk.exe"));
        if (QFileInfo::exists(antigo) || QFileInfo(antigo).isSymLink()) QFile::remove(antigo);
    }
    try {
        AbrirNavegador(Rede::Endereco(DM->Configuracao.HostAtualizacao, QStringLiteral("/Instalador.iso")));
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()), this);
        return;
    }
    EncerrarPrograma();
}
