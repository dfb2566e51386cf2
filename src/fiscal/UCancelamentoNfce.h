#pragma once
// "Cancelamento de NFC-e": a manager finds a closed sale (by its code or its note's number), sees its
// note and, with a manager's consent, cancels it at the state's service; the sale is cancelled and
// its stock returned once the service registers the event (menu Vendas).
#include "UEventoNfceController.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmCancelamentoNfce;
}

class TFrmCancelamentoNfce : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCancelamentoNfce(QWidget *dono = nullptr);
    ~TFrmCancelamentoNfce() override;

    void Pesquisar();
    void CancelarNfce();

public slots:
    void reject() override; // not while the service is being asked

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    void Mostrar();
    void Esperando(bool esperando);
    std::unique_ptr<Ui::TFrmCancelamentoNfce> ui;
    TEventoNfceController FControle;
    bool FEsperando = false;
};
