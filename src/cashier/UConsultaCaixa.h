#pragma once
// The register lookup ("Consulta do Caixa"). Its caller names itself in the dynamic property "Tela":
// "FechaCaixa" (register closing) lists the open registers, "usuario" (user maintenance) every
// register. "Confirmar" hands back the register chosen (Telas::Escolher): "CaixaID" and "NomeCaixa".
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConsultaCaixa;
}

// The register chosen for closing: set by the closing screen from this lookup's choice; 0 until
// then, and kept for the rest of the run (reopening the closing screen closes the register chosen
// the previous time).
extern int NCaixa;

class TFrmConsultaCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaCaixa(QWidget *dono = nullptr);
    ~TFrmConsultaCaixa() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmConsultaCaixa> ui;
    bool FMostrada = false;
};
