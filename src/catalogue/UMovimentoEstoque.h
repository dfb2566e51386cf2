#pragma once
// The stock movement ("Movimento de Estoque"): entries of purchased goods and returns (to the
// supplier, from customers), booked in the stock ledger item by item.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmMovimentoEstoque;
}

class TFrmMovimentoEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMovimentoEstoque(QWidget *dono = nullptr);
    ~TFrmMovimentoEstoque() override;

    // Units in one box of the item last resolved (0: not sold in boxes, or nothing resolved), and the
    // product code the last successful resolution returned; both kept across openings.
    static int QtdCaixa;
    static int CodEmb;

private:
    void ResolverCodigo();
    void ConverterCaixas();
    void Confirmar();
    void Limpar();
    std::unique_ptr<Ui::TFrmMovimentoEstoque> ui;
    // The barcode the item was resolved from; a movement is booked only for it.
    QString FCodBarrasResolvido;
};
