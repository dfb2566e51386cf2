#include "UFornecedorController.h"

#include "UMensagem.h"
#include "U_Dm.h"

TFornecedorController::TFornecedorController() : FFornecedorModel(std::make_unique<TFornecedorModel>()) {}
TFornecedorController::~TFornecedorController() = default;

void TFornecedorController::CarimbarEmpresa() {
    FFornecedorModel->CodEmpresa = DM->CodEmpresa();
    FFornecedorModel->CodCnpj = DM->CodCnpj();
}

bool TFornecedorController::Inserir() {
    CarimbarEmpresa();
    if (FFornecedorModel->Inserir()) return true;
    Mensagem::Mostrar(FFornecedorModel->MensagemErro, QStringLiteral("Vareko"), TIcone::Nenhum);
    return false;
}

bool TFornecedorController::Alterar() {
    CarimbarEmpresa();
    return FFornecedorModel->Alterar();
}

bool TFornecedorController::Consultar() {
    CarimbarEmpresa();
    return FFornecedorModel->Consultar();
}
