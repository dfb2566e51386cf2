#pragma once
// The staff lookup ("Pesquisar Operador"). Its caller names itself in the dynamic property "Tela"
// ("AberturaCaixa", "Sangria" or "ContasPagar"), and "Confirmar" writes the chosen staff member
// into the caller's controls (its owner, found by name):
//   AberturaCaixa: "Login" into EdtOperador, "NomeCaixa" into edtCaixa, and "Codigo" into the
//                  caller's dynamic property "CodFunc";
//   Sangria:       "CodLogin" into EdtOperador;
//   ContasPagar:   "CodLogin" into EdtFuncionario.
// With any other caller "Confirmar" writes nothing and the lookup stays open.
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
