#pragma once
// Progress of long report work (preparing, printing, exporting): told the pages or rows done, it answers
// whether to go on. The window version shows a progress dialog with a working "Cancelar" and keeps the
// program responsive while the work runs on the user-interface thread.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <QProgressDialog>
class QWidget;

class TProgresso {
public:
    virtual ~TProgresso() = default;
    // `feito` of `total` done; false when the operator asked to stop.
    virtual bool Passo(qint64 feito, qint64 total) = 0;
};

class TProgressoJanela : public TProgresso {
public:
    // The dialog appears only when the work lasts longer than half a second.
    TProgressoJanela(const QString &texto, QWidget *dono);
    ~TProgressoJanela() override;
    bool Passo(qint64 feito, qint64 total) override;
    bool Cancelado() const { return FCancelado; }
    QProgressDialog *Dialogo() const { return FDialogo; }

private:
    QPointer<QProgressDialog> FDialogo;
    QElapsedTimer FRelogio;
    qint64 FUltimo = -1000;
    bool FCancelado = false;
};
