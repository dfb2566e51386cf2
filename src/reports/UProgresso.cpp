#include "UProgresso.h"

#include <QCoreApplication>
#include <QProgressDialog>

TProgressoJanela::TProgressoJanela(const QString &texto, QWidget *dono)
    : FDialogo(new QProgressDialog(texto, QStringLiteral("Cancelar"), 0, 100, dono)) {
    FDialogo->setWindowTitle(QStringLiteral("Vareko"));
    FDialogo->setWindowModality(Qt::WindowModal);
    FDialogo->setMinimumDuration(500);
    FDialogo->setAutoClose(false);
    FDialogo->setAutoReset(false);
    FDialogo->setValue(0);
    FRelogio.start();
}

TProgressoJanela::~TProgressoJanela() {
    delete FDialogo.data();
}

bool TProgressoJanela::Passo(qint64 feito, qint64 total) {
    if (FCancelado || !FDialogo) return false;
    // The dialog and the event loop get a turn about twenty times a second, which keeps the window
    // responsive without slowing the work down.
    const qint64 agora = FRelogio.elapsed();
    if (agora - FUltimo < 50 && feito < total) return true;
    FUltimo = agora;
    const int maximo = total > 0 ? 1000 : 0;
    if (FDialogo->maximum() != maximo) FDialogo->setMaximum(maximo);
    FDialogo->setValue(total > 0 ? static_cast<int>(qMin<qint64>(feito, total) * 1000 / total) : 0);
    QCoreApplication::processEvents();
    if (FDialogo && FDialogo->wasCanceled()) FCancelado = true;
    return !FCancelado;
}
