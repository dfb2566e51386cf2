#include "UContasPagarController.h"

#include "UMensagem.h"
#include "U_Dm.h"

namespace {
void Gravou(bool ok) {
    if (ok)
        Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Vareko"),
                          TIcone::Informacao);
    else
        Mensagem::Mostrar(QStringLiteral("Erro ao gravados os dados."), QStringLiteral("Vareko"),
                          TIcone::Erro);
}
} // namespace

TContasPagarController::TContasPagarController() : ContasPagarModel(std::make_unique<TContasPagarModel>()) {}

TContasPagarController::~TContasPagarController() = default;

void TContasPagarController::CarimbarEmpresa() {
    ContasPagarModel->CodEmpresa = DM->CodEmpresa();
    ContasPagarModel->CnpjEmp = DM->CodCnpj();
}

bool TContasPagarController::Inserir() {
    CarimbarEmpresa();
    const bool ok = ContasPagarModel->Inserir();
    Gravou(ok);
    return ok;
}

bool TContasPagarController::Alterar() {
    CarimbarEmpresa();
    const bool ok = ContasPagarModel->Alterar();
    if (ok) ContasPagarModel->Consultar();
    Gravou(ok);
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
