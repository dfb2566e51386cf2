#pragma once
// The product lookup ("Pesquisar Produto"): every sellable packaging of the company, found by the
// beginning of its description. Its opener sets the destination flags as dynamic properties before
// showing it: "Entrada" (the stock movement screen) and "ConsultaPreco" (the price check); with both
// false it serves the sales screen. "Confirmar" writes the chosen barcode into the opener's
// "EdtCodBarras" (and, for the sales screen, the product code and price into its properties
// "Produto" and "PrecoVenda") and closes.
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
