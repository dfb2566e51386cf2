#pragma once
// The register closing ("Fechamento do Caixa"): the booked totals on screen or
// on the printer, the counted amounts and the closing.
#include "UConsultaCaixa.h" // NCaixa, the register chosen for closing

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmFechamentoCaixa;
}

class TFrmFechamentoCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFechamentoCaixa(QWidget *dono = nullptr);
    ~TFrmFechamentoCaixa() override;

private:
    void PesquisarCaixa();
    void Resumo();
    void TotalDinheiro();
    void FecharCaixa();
    std::unique_ptr<Ui::TFrmFechamentoCaixa> ui;
};
