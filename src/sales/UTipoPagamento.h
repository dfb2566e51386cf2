#pragma once
// The payment screen: how the customer pays the sale total. One key settles the whole total by debit,
// credit or Pix; "F1 - Informar" opens the amounts panel for cash with change and split payments.
// The till reads the amounts, TipoPagamento ("Cancelado" keeps the sale open) and ImprimirCumpo.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TFrmTipoPagamento;
}

class TFrmTipoPagamento : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTipoPagamento(QWidget *dono = nullptr);
    ~TFrmTipoPagamento() override;

    double Debito = 0, Credito = 0, Dinheiro = 0, Cheque = 0, Outros = 0, Pix = 0, Troco = 0;
    QString TipoPagamento;
    bool ImprimirCumpo = false;
    double TotalVenda = 0;

    void Limpar();
    void Finalizar();     // F11
    void CalcularTroco(); // leaving the cash field
    void Cancelar();      // Esc

protected:
    void showEvent(QShowEvent *evento) override;
    void reject() override; // Esc asks first
    void closeEvent(QCloseEvent *evento) override;

private:
    void TotalPor(double &meio);
    void Fechar();
    std::unique_ptr<Ui::TFrmTipoPagamento> ui;
    bool FCancelado = false;
    bool FFechando = false;
};
