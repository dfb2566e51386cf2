/*
 * Declares the payables screen as private overrides reached through TTelaContas, with the form and
 * the pending save held by pointer so that code including this header needs neither the generated
 * form nor the controller.
 */
#pragma once
// The payables register "Cadastro de Contas à Pagar".
#include "UTelaContas.h"

#include <memory>

namespace Ui {
class TFrmContasPagar;
}
class TContasPagarController;

class TFrmContasPagar : public TTelaContas {
    Q_OBJECT
public:
    explicit TFrmContasPagar(QWidget *dono = nullptr);
    ~TFrmContasPagar() override;

private:
    void Consultar() override;
    void MostrarCampos(const std::function<TCampo(const char *)> &campo) override;
    void LimparCampos() override;
    // Prepares FGravacao, which the next Gravar uses up.
    TMoeda LerCampos(const TConta &conta, int codigo) override;
    bool Gravar(bool inserir, int &codigo) override;
    bool Excluir(int codigo) override;
    void PesquisarFornecedor();
    void PesquisarFuncionario();

    std::unique_ptr<Ui::TFrmContasPagar> ui;
    std::unique_ptr<TContasPagarController> FGravacao; // what "Salvar" read, until it is sent
};
