#pragma once
// The register opening ("Abertura de Caixa"): the opening cash of a register and its operator.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmAberturaCaixa;
}

// The operator (staff code) last chosen through the staff lookup from this screen; 0 until one is.
// Kept for the rest of the run.
extern int CodFunc;
extern bool CodFuncEscolhido;

class TFrmAberturaCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAberturaCaixa(QWidget *dono = nullptr);
    ~TFrmAberturaCaixa() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void PesquisarOperador();
    void Confirmar();
    int OperadorDoUsuario() const;
    std::unique_ptr<Ui::TFrmAberturaCaixa> ui;
    bool FMostrada = false;
};
