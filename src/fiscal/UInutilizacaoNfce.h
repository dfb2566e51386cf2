#pragma once
// "Inutilização de Números da NFC-e": the numbers taken and never authorised, listed for the manager,
// who voids a range of them with a justification at the state's service (menu Vendas).
#include "UEventoNfceController.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmInutilizacaoNfce;
}

class TFrmInutilizacaoNfce : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInutilizacaoNfce(QWidget *dono = nullptr);
    ~TFrmInutilizacaoNfce() override;

    void Inutilizar();

public slots:
    void reject() override; // not while the service is being asked

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void LinhaEscolhida();
    void Esperando(bool esperando);
    std::unique_ptr<Ui::TFrmInutilizacaoNfce> ui;
    TEventoNfceController FControle;
    bool FEsperando = false;
    bool FMostrada = false;
};
