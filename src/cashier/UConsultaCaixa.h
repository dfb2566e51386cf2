#pragma once
// The register lookup ("Consulta do Caixa"). Its caller names itself in the dynamic property "Tela":
//   "FechaCaixa" (register closing): lists the open registers; "Confirmar" puts the register's code
//                into NCaixa and its name into the caller's EdtCaixa;
//   "usuario" (user maintenance): lists every register; "Confirmar" puts the name into the caller's
//                EdtCaixa and the code into the caller's dynamic property "CodCaixa".
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConsultaCaixa;
}

// The register chosen for closing: set only by this lookup opened from the closing screen; 0 until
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
