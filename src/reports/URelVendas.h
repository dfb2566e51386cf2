#pragma once
// "Relatório de Vendas": a period and a register, then the sales report of those days.
#include "URelatorio.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmRelVendas;
}

class TFrmRelVendas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelVendas(QWidget *dono = nullptr);
    ~TFrmRelVendas() override;

    TRelatorio frxRelVendas; // the template, over DM->CdsRelVendas

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmRelVendas> ui;
};
