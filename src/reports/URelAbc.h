#pragma once
// "Relatório Curva ABC": a period, then the ABC curve of the products sold in it.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmRelAbc;
}

class TFrmRelAbc : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelAbc(QWidget *dono = nullptr);
    ~TFrmRelAbc() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmRelAbc> ui;
};
