#pragma once
// The supplier lookup ("Consulta de Fornecedores"). Its opener names itself in the dynamic property
// "Tela" ("Fornecedor": accounts payable, "produtos": the product screen); "Confirmar" hands back the
// chosen supplier's code as "Codigo" (Telas::Escolher) and closes. With any other opener "Confirmar"
// does nothing and the lookup stays open.
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmConsultaFornecedores;
}

class TFrmConsultaFornecedores : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaFornecedores(QWidget *dono = nullptr);
    ~TFrmConsultaFornecedores() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Confirmar();
    std::unique_ptr<Ui::TFrmConsultaFornecedores> ui;
};
