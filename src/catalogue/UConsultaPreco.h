#pragma once
// The price check of the till ("Consulta Valor do Produto"): description, price and picture of the item
// a barcode names, without touching the sale.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConsultaPreco;
}

class TFrmConsultaPreco : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaPreco(QWidget *dono = nullptr);
    ~TFrmConsultaPreco() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Consultar();
    std::unique_ptr<Ui::TFrmConsultaPreco> ui;
};
