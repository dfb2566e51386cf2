#pragma once
// The product lookup ("Pesquisar Produto"): every sellable packaging of the company, found by the
// beginning of its description. Its opener says who it is in the dynamic properties "Entrada" (the
// stock movement screen) and "ConsultaPreco" (the price check); with both false it serves the sales
// screen. "Confirmar" hands back the packaging chosen (Telas::Escolher): "CodigoBarras", "Produto"
// (the product code) and "PrecoVenda" (empty values for an empty list).
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConsultaProduto;
}

class TFrmConsultaProduto : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaProduto(QWidget *dono = nullptr);
    ~TFrmConsultaProduto() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmConsultaProduto> ui;
};
