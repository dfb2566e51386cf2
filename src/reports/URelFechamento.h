#pragma once
// "Relatório de Fechamento": a register and a period, then its closings in that period.
#include "URelatorio.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmRelFechamento;
}

class TFrmRelFechamento : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelFechamento(QWidget *dono = nullptr);
    ~TFrmRelFechamento() override;

    TRelatorio frxRelFechamento; // the template, over DM->CdsMovimentoCaixa

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmRelFechamento> ui;
};
