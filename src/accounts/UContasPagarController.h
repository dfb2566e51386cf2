#pragma once
// Bills to pay: stamps the session company on the model and reports saves to the operator.
#include "UContasPagarModel.h"

#include <memory>

class TContasPagarController {
public:
    TContasPagarController();
    ~TContasPagarController();
    TContasPagarController(const TContasPagarController &) = delete;
    TContasPagarController &operator=(const TContasPagarController &) = delete;

    std::unique_ptr<TContasPagarModel> ContasPagarModel;

    bool Inserir(); // "Dados gravados com sucesso." or "Erro ao gravados os dados."; the list is not reloaded
    bool Alterar(); // the same messages; on success the list is reloaded first
    bool Excluir(); // no message
    bool Consultar(); // fills DM->CdsContasPagar

private:
    void CarimbarEmpresa();
};
