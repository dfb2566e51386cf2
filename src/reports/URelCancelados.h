#pragma once
// "Relatório de Cancelados": a period, then the sales cancelled in it.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmRelCancelados;
}

class TFrmRelCancelados : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelCancelados(QWidget *dono = nullptr);
    ~TFrmRelCancelados() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmRelCancelados> ui;
};
