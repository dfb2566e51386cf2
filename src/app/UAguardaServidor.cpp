#include "UAguardaServidor.h"

#include "UErrosConexao.h"
#include "ui_UAguardaServidor.h"

#include <QPushButton>
#include <QTimer>
#include <chrono>

TFrmAguardaServidor::TFrmAguardaServidor(const QString &mensagem, std::function<TTentativaConexao()> tentar,
                                         int segundosEntreTentativas, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmAguardaServidor>()), FTentar(std::move(tentar)),
      FRelogio(new QTimer(this)), FIntervalo(std::max(1, segundosEntreTentativas)),
      FRestante(FIntervalo * 10) {
    ui->setupUi(this);
    // Closing it once the server answers is no reason for the program to end before its login opens.
    setAttribute(Qt::WA_QuitOnClose, false);
    ui->LblMensagem->setText(mensagem);
    // Esc gives up (QDialog's reject); Enter must not, so the button is not a default one.
    ui->BtnSair->setAutoDefault(false);
    connect(ui->BtnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(FRelogio, &QTimer::timeout, this, &TFrmAguardaServidor::Tique);
    FRelogio->start(100);
    MostrarContagem();
    adjustSize();
}

// An attempt under way is waited for (at most the connection's time-out) before the window goes.
TFrmAguardaServidor::~TFrmAguardaServidor() {
    if (FTentativa.valid()) FTentativa.wait();
}

QString TFrmAguardaServidor::Mensagem() const {
    return ui->LblMensagem->text();
}

void TFrmAguardaServidor::MostrarContagem() {
    ui->LblEstado->setText(
        QStringLiteral("Nova tentativa em %1 s… O programa abre assim que o servidor responder.")
            .arg((FRestante + 9) / 10));
}

void TFrmAguardaServidor::Tique() {
    if (FTentativa.valid()) {
        if (FTentativa.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        const TTentativaConexao r = FTentativa.get();
        // Answered, or answered with something waiting does not mend (a refused password, a
        // certificate): the start goes on and shows it.
        if (r.Codigo == 0 || !ErrosConexao::ServidorIndisponivel(r.Codigo, r.Mensagem)) {
            FRelogio->stop();
            accept();
            return;
        }
        ui->LblMensagem->setText(r.Mensagem);
        FRestante = FIntervalo * 10;
        MostrarContagem();
        return;
    }
    if (--FRestante > 0) {
        if (FRestante % 10 == 0) MostrarContagem();
        return;
    }
    ui->LblEstado->setText(QStringLiteral("Tentando novamente…"));
    FTentativa = std::async(std::launch::async, FTentar);
}
