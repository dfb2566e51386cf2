#pragma once
// Staff: stamps the session company onto the model and tells the operator how a write went.
#include "U_VendedorModel.h"

#include <memory>

class TVendedorController {
public:
    TVendedorController();
    ~TVendedorController();
    TVendedorController(const TVendedorController &) = delete;
    TVendedorController &operator=(const TVendedorController &) = delete;

    std::unique_ptr<TVendedorModel> FuncionarioModel;

    // Insert and change: on success the list is reloaded and "Dados gravados com sucesso." shown;
    // on failure the model's message, then the controller's own.
    bool Inserir();
    bool Alterar();
    // Shows the model's message on failure.
    bool Excluir();
    // All staff of the company into DM->CdsVendedor.
    bool Consulta();

private:
    void Carimbar();
    void MostrarErroDoModelo();
};
