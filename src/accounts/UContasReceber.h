#pragma once
// The receivables register "Cadastro de Contas à Receber".
#include "UTelaContas.h"

#include <memory>

namespace Ui {
class TFrmContasReceber;
}
class TContasReceberController;

class TFrmContasReceber : public TTelaContas {
    Q_OBJECT
public:
    explicit TFrmContasReceber(QWidget *dono = nullptr);
    ~TFrmContasReceber() override;

private:
    void Consultar() override;
    void MostrarCampos(const std::function<TCampo(const char *)> &campo) override;
    void LimparCampos() override;
    TMoeda LerCampos(const TConta &conta, int codigo) override;
    bool Gravar(bool inserir, int &codigo) override;
    bool Excluir(int codigo) override;

    std::unique_ptr<Ui::TFrmContasReceber> ui;
    std::unique_ptr<TContasReceberController> FGravacao; // what "Salvar" read, until it is sent
};
