/*
 * Each operation writes the session's company code and CNPJ onto the one model this object owns,
 * then lets that model do the database work. The caller fills the other fields through
 * ProdutoModel() beforehand. A failure comes back as false; the product update and the two
 * packaging writes can also show a message.
 */
#include "UProdutoController.h"

#include "UMensagem.h"
#include "U_Dm.h"

TProdutoController::TProdutoController() : FProdutoModel(std::make_unique<TProdutoModel>()) {}
TProdutoController::~TProdutoController() = default;

// The stamp is renewed at every operation, so company values set by the caller are overwritten and
// a model kept across a change of company does not go stale.
TProdutoModel &TProdutoController::Carimbado() {
    FProdutoModel->CodEmpresa = DM->CodEmpresa();
    FProdutoModel->CodCnpj = DM->CodCnpj();
    return *FProdutoModel;
}

bool TProdutoController::Inserir() {
    return Carimbado().Inserir();
}

bool TProdutoController::Alterar() {
    if (Carimbado().Alterar()) return true;
    Mensagem::Mostrar(QStringLiteral("Erro."), QStringLiteral("Vareko"), TIcone::Aviso);
    return false;
}

bool TProdutoController::Consulta() {
    return Carimbado().Consultar();
}
bool TProdutoController::Kardex() {
    return Carimbado().Kardex();
}
bool TProdutoController::RelCurvaABC() {
    return Carimbado().RelCurvaABC();
}
bool TProdutoController::EstoqueAtual() {
    return Carimbado().EstoqueAtual();
}
bool TProdutoController::ContagemEstoque() {
    return Carimbado().ContagemEstoque();
}

bool TProdutoController::InserirEmbalagem() {
    if (Carimbado().InserirEmbalagem()) return true;
    // The text stays empty when the exception was neither a database error nor a std::exception;
    // then only the false result tells of the failure.
    if (!FProdutoModel->MensagemErro.isEmpty())
        Mensagem::Mostrar(FProdutoModel->MensagemErro, QStringLiteral("Vareko"), TIcone::Nenhum);
    return false;
}

bool TProdutoController::AlterarEmbalagem() {
    if (Carimbado().AlterarEmbalagem()) return true;
    if (!FProdutoModel->MensagemErro.isEmpty())
        Mensagem::Mostrar(FProdutoModel->MensagemErro, QStringLiteral("Vareko"), TIcone::Nenhum);
    return false;
}
bool TProdutoController::DeletarEmbalagem() {
    return Carimbado().DeletarEmbalagem();
}
bool TProdutoController::ConsultarEmbalagem() {
    return Carimbado().ConsultarEmbalagem();
}
bool TProdutoController::PesquisaProdutoContagem() {
    return Carimbado().PesquisaProdutoContagem();
}
bool TProdutoController::LimparContagem() {
    return Carimbado().LimparContagem();
}
bool TProdutoController::ConsultarEmbPdv() {
    return Carimbado().ConsultarEmbPdv();
}
