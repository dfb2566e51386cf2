/*
 * Passes each register operation from the screens to a TCaixaModel, after writing the session's
 * company onto it. Screens set the inputs directly on CaixaModel or through CarregaDados, call one
 * operation, and read results and MensagemErro back from the same model. Row lists come back
 * through the shared tables in DM. Excluir and EstatusCaixa add a decision of their own.
 */
#include "UCaixaController.h"

#include "UMensagem.h"
#include "U_Dm.h"

TCaixaController::TCaixaController() : CaixaModel(std::make_unique<TCaixaModel>()) {}

// Called at the start of each operation and not once in the constructor, because CarregaDados
// replaces the model and a new one has no company set by this class yet.
void TCaixaController::CarimbarEmpresa() {
    CaixaModel->CodEmpresa = DM->CodEmpresa();
    CaixaModel->CodCnpj = DM->CodCnpj();
}

void TCaixaController::CarregaDados(int CaixaId, const QString &NomeCaixa, const QString &Localizacao,
                                    TMoeda ValorInicial, TMoeda ValorFinal, int CodFunc, TMoeda Dinheiro,
                                    TMoeda Debito, TMoeda Credito, TMoeda Cheque, TMoeda Outros) {
    // Starting from a new model keeps values of an earlier operation from leaking into this one.
    // The old model is destroyed at the move below, so references a caller took to it are no
    // longer valid after this call.
    auto m = std::make_unique<TCaixaModel>();
    m->CaixaId = CaixaId;
    m->NomeCaixa = NomeCaixa;
    m->Localizacao = Localizacao;
    m->ValorInicial = ValorInicial;
    m->ValorFinal = ValorFinal;
    m->CodFunc = CodFunc;
    m->Dinheiro = Dinheiro;
    m->Debito = Debito;
    m->Credito = Credito;
    m->Cheque = Cheque;
    m->Outros = Outros;
    CaixaModel = std::move(m);
}

bool TCaixaController::Inserir() {
    CarimbarEmpresa();
    return CaixaModel->Inserir();
}

bool TCaixaController::Alterar() {
    CarimbarEmpresa();
    return CaixaModel->Alterar();
}

bool TCaixaController::Excluir() {
    if (!Mensagem::Perguntar(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Caixa"),
                             TIcone::Pergunta))
        return false;
    // The current row decides what is deleted, and overrides any CaixaId the caller had set on the
    // model.
    CaixaModel->CaixaId = static_cast<int>(DM->CdsCaixa.FieldByName(QStringLiteral("CaixaID")).AsInteger());
    CarimbarEmpresa();
    if (CaixaModel->Excluir())
        Mensagem::Mostrar(QStringLiteral("Registro apagado com sucesso."), QStringLiteral("Pedido de Venda"),
                          TIcone::Informacao);
    // Reached when the deletion failed as well; in that case just the success message is left out.
    return true;
}

bool TCaixaController::Consultar() {
    CarimbarEmpresa();
    return CaixaModel->Consultar();
}

bool TCaixaController::ConsultarCaixa() {
    CarimbarEmpresa();
    return CaixaModel->ConsultarCaixa();
}

bool TCaixaController::EstatusCaixa() {
    CarimbarEmpresa();
    // A query that succeeds without rows means no open register, hence false. After a failed query
    // the table is not consulted, as its rows could be from an earlier call.
    return CaixaModel->EstatusCaixa() && !DM->CdsEstatusCaixa.IsEmpty();
}

bool TCaixaController::AbrirCaixa() {
    CarimbarEmpresa();
    return CaixaModel->AbrirCaixa();
}

bool TCaixaController::FecharCaixa() {
    CarimbarEmpresa();
    return CaixaModel->FecharCaixa();
}

bool TCaixaController::RelFechamento() {
    CarimbarEmpresa();
    return CaixaModel->RelFechamento();
}

bool TCaixaController::ResumoFinanceiro() {
    CarimbarEmpresa();
    return CaixaModel->ResumoFinanceiro();
}

bool TCaixaController::ConsultaValorInicial() {
    // The amount itself is left in CaixaModel->ValorInicial for the caller.
    CarimbarEmpresa();
    return CaixaModel->ConsultaValorInicial();
}
