/*
 * Passes each operation on to the model it owns, after copying the session's company code and CNPJ
 * from DM, so callers fill in only the bill itself. Inserting and updating also tell the operator
 * the outcome; deleting and listing just return it.
 */
#include "UContasPagarController.h"

#include "UCamposContas.h"
#include "U_Dm.h"

TContasPagarController::TContasPagarController() : ContasPagarModel(std::make_unique<TContasPagarModel>()) {}

TContasPagarController::~TContasPagarController() = default;

void TContasPagarController::CarimbarEmpresa() {
    ContasPagarModel->CodEmpresa = DM->CodEmpresa();
    ContasPagarModel->CnpjEmp = DM->CodCnpj();
}

bool TContasPagarController::Inserir() {
    CarimbarEmpresa();
    const bool ok = ContasPagarModel->Inserir();
    CamposContas::AvisarGravacao(ok);
    return ok;
}

bool TContasPagarController::Alterar() {
    CarimbarEmpresa();
    const bool ok = ContasPagarModel->Alterar();
    // The reload's own result is dropped: the message and the return value speak of the update
    // alone.
    if (ok) ContasPagarModel->Consultar();
    CamposContas::AvisarGravacao(ok);
    return ok;
}

bool TContasPagarController::Excluir() {
    CarimbarEmpresa();
    return ContasPagarModel->Excluir();
}

bool TContasPagarController::Consultar() {
    CarimbarEmpresa();
    return ContasPagarModel->Consultar();
}
