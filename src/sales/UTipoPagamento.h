#pragma once
// The payment screen: how the customer pays the sale total. One key settles the whole total by debit,
// credit or Pix; "F1 - Informar" opens the amounts panel for cash with change and split payments.
// The till reads the amounts, TipoPagamento ("Cancelado" keeps the sale open) and ImprimirCumpo.
//
// The means may be mixed freely. Every amount typed is recorded; what they exceed the total by is the
// change, handed back from the cash, so it may not be larger than the cash typed. Amounts are whole
// cents and never negative.
#include "UMoeda.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;
namespace Ui {
class TFrmTipoPagamento;
}

class TFrmTipoPagamento : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTipoPagamento(QWidget *dono = nullptr);
    ~TFrmTipoPagamento() override;

    TMoeda Debito, Credito, Dinheiro, Cheque, Outros, Pix, Troco;
    QString TipoPagamento;
    bool ImprimirCumpo = false;
    TMoeda TotalVenda;
    // The consumer's CPF or CNPJ for the fiscal note, digits only (empty when not asked for). The field
    // shows only when the store issues fiscal notes; a number whose check digits are wrong keeps the
    // screen open.
    QString DocumentoConsumidor;
    void MostrarDocumento(bool mostrar);

    void Limpar();
    void Finalizar();     // F11
    void CalcularTroco(); // leaving an amount field
    void Cancelar();      // Esc

protected:
    void showEvent(QShowEvent *evento) override;
    void reject() override; // Esc asks first
    void closeEvent(QCloseEvent *evento) override;

private:
    QList<QLineEdit *> Campos() const; // the amount fields, in tab order
    void TotalPor(TMoeda &meio);
    bool DocumentoValido();
    void Fechar();
    std::unique_ptr<Ui::TFrmTipoPagamento> ui;
    bool FCancelado = false;
    bool FFechando = false;
};
