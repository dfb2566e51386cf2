#pragma once
// Amounts to receive: stamps the session company on the model and reports saves to the operator.
#include "U_ContasReceberModel.h"

#include <memory>

class TContasReceberController {
public:
    TContasReceberController();
    ~TContasReceberController();
    TContasReceberController(const TContasReceberController &) = delete;
    TContasReceberController &operator=(const TContasReceberController &) = delete;

    std::unique_ptr<TContasReceberModel> ContasReceberModel;

    // Both reload the list on success and show "Dados gravados com sucesso." or "Erro ao gravados os dados.".
    bool Inserir();
    bool Alterar();
    bool Excluir();   // no message
    bool Consultar(); // fills DM->CdsContasReceber

private:
    void CarimbarEmpresa();
};
