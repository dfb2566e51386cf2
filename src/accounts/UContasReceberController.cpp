/*
 * Puts the session's company on the model before every operation, because each stored procedure
 * takes it, and hands back the model's result. A successful save reloads the list before the
 * message appears; a failed one skips the reload. Deleting neither reloads nor reports, which is
 * left to the caller.
 */
#include "UContasReceberController.h"

#include "UCamposContas.h"
#include "U_Dm.h"

TContasReceberController::TContasReceberController()
    : ContasReceberModel(std::make_unique<TContasReceberModel>()) {}

TContasReceberController::~TContasReceberController() = default;

void TContasReceberController::CarimbarEmpresa() {
    ContasReceberModel->CodEmpresa = DM->CodEmpresa();
    ContasReceberModel->CnpjEmp = DM->CodCnpj();
}

bool TContasReceberController::Inserir() {
    CarimbarEmpresa();
    const bool ok = ContasReceberModel->Inserir();
    // The reload's result is dropped: the message and the return value speak of the save alone.
    if (ok) ContasReceberModel->Consultar();
    CamposContas::AvisarGravacao(ok);
    return ok;
}

bool TContasReceberController::Alterar() {
    CarimbarEmpresa();
    const bool ok = ContasReceberModel->Alterar();
    if (ok) ContasReceberModel->Consultar();
    CamposContas::AvisarGravacao(ok);
    return ok;
}

bool TContasReceberController::Excluir() {
    CarimbarEmpresa();
    return ContasReceberModel->Excluir();
}

bool TContasReceberController::Consultar() {
    CarimbarEmpresa();
    return ContasReceberModel->Consultar();
}
