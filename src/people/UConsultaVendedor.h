#pragma once
// The staff lookup ("Pesquisar Operador"). Its caller names itself in the dynamic property "Tela"
// ("AberturaCaixa", "Sangria" or "ContasPagar"), and "Confirmar" hands back the staff member chosen
// (Telas::Escolher): "Codigo", "Login", "CodLogin" and "NomeCaixa", as the list shows them. With any
// other caller "Confirmar" does nothing and the lookup stays open.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConsultaVendedor;
}

class TFrmConsultaVendedor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaVendedor(QWidget *dono = nullptr);
    ~TFrmConsultaVendedor() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmConsultaVendedor> ui;
    bool FMostrada = false;
};
