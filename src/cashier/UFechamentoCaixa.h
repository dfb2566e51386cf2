#pragma once
// The register closing ("Fechamento do Caixa"): the booked totals on screen or
// on the printer, the counted amounts beside them with the difference of each
// means, the closing total and the closing.
#include "UConsultaCaixa.h" // NCaixa, the register chosen for closing

#include "U_CaixaModel.h"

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
    // The counted amounts of the boxes into `m` (the platform's conversion error when a box is not a
    // number); cash counts only when its text sorts after "0,00".
    void LerContados(TCaixaModel &m) const;
    // Differences and closing total after a box changed; a box that is not a number leaves its
    // difference and the total empty.
    void Atualizar();
    std::unique_ptr<Ui::TFrmFechamentoCaixa> ui;
    TMoeda FValorInicial; // opening float of the chosen register
    TCaixaModel FLancado; // what the database has booked (ResumoFinanceiro), zeros until asked
};
