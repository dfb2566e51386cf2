#pragma once
// Stamps the session company onto the supplier model and runs one operation.
#include "U_FornecedoresModel.h"

#include <memory>

class TFornecedorController {
public:
    TFornecedorController();
    ~TFornecedorController();
    TFornecedorController(const TFornecedorController &) = delete;
    TFornecedorController &operator=(const TFornecedorController &) = delete;

    TFornecedorModel &FornecedorModel() { return *FFornecedorModel; }

    // A refused insert shows the database's message alone (caption "Vareko", OK) and gives false.
    bool Inserir();
    bool Alterar();
    bool Consultar();

private:
    void CarimbarEmpresa();
    std::unique_ptr<TFornecedorModel> FFornecedorModel;
};
