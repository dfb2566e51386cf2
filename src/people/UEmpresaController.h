#pragma once
#include "U_EmpresaModel.h"

#include <memory>

// Unlike the other controllers it stamps no company: the caller sets the code and CNPJ to look up.
class TEmpresaController {
public:
    TEmpresaController() : EmpresaModel(std::make_unique<TEmpresaModel>()) {}
    std::unique_ptr<TEmpresaModel> EmpresaModel;
    bool Consultar() { return EmpresaModel->Consultar(); } // uncaught: database errors reach the caller
};
