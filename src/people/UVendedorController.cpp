/*
 * Carries out the staff register's writes and its listing. Each public operation first copies the
 * session company from DM->CdsEmpresa onto FuncionarioModel, then runs the model's own call. The
 * caller fills the other fields of the model beforehand; CodEmpresa and CodCnpj are overwritten
 * here, so values put there by the caller are lost.
 */
#include "UVendedorController.h"

#include "UMensagem.h"
#include "U_Dm.h"

TVendedorController::TVendedorController() : FuncionarioModel(std::make_unique<TVendedorModel>()) {}

TVendedorController::~TVendedorController() = default;

void TVendedorController::Carimbar() {
    FuncionarioModel->CodEmpresa =
        static_cast<int>(DM->CdsEmpresa.FieldByName(QStringLiteral("CodigoEmpresa")).AsInteger());
    FuncionarioModel->CodCnpj = DM->CdsEmpresa.FieldByName(QStringLiteral("Cnpj")).AsString();
}

void TVendedorController::MostrarErroDoModelo() {
    if (!FuncionarioModel->Erro.isEmpty())
        Mensagem::Mostrar(FuncionarioModel->Erro, QStringLiteral("Vareko"), TIcone::Nenhum);
}

bool TVendedorController::Inserir() {
    Carimbar();
    if (FuncionarioModel->Inserir()) {
        // The list is reloaded before the message opens. The result of the reload does not change
        // the return value, which speaks of the write alone.
        FuncionarioModel->ConsultarGeral();
        Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Pedido de Venda"),
                          TIcone::Informacao);
        return true;
    }
    MostrarErroDoModelo();
    Mensagem::Mostrar(QStringLiteral("Erro ao gravados os Dados."), QStringLiteral("Pedido de Venda"),
                      TIcone::Erro);
    return false;
}

bool TVendedorController::Alterar() {
    Carimbar();
    if (FuncionarioModel->Alterar()) {
        FuncionarioModel->ConsultarGeral();
        Mensagem::Mostrar(QStringLiteral("Dados gravados com sucesso."), QStringLiteral("Pedido de Venda"),
                          TIcone::Informacao);
        return true;
    }
    MostrarErroDoModelo();
    Mensagem::Mostrar(QStringLiteral("Erro ao gravados os dados."), QStringLiteral("Pedido de Venda"),
                      TIcone::Erro);
    return false;
}

bool TVendedorController::Excluir() {
    Carimbar();
    const bool ok = FuncionarioModel->Excluir();
    // Unlike Inserir and Alterar, this neither reloads the list nor announces success, so both
    // stay with the caller.
    if (!ok) MostrarErroDoModelo();
    return ok;
}

bool TVendedorController::Consulta() {
    Carimbar();
    return FuncionarioModel->ConsultarGeral();
}
