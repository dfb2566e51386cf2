#include "UContasReceberController.h"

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
    if (ok) ContasReceberModel->Consultar();
    Gravou(ok);
    return ok;
}

bool TContasReceberController::Alterar() {
    CarimbarEmpresa();
    const bool ok = ContasReceberModel->Alterar();
    if (ok) ContasReceberModel->Consultar();
    Gravou(ok);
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
