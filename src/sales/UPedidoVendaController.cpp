#include "UPedidoVendaController.h"

#include "U_Dm.h"

TPedidoVendaController::TPedidoVendaController() : FPedidoVendaModel(std::make_unique<TPedidoVendaModel>()) {}

TPedidoVendaController::~TPedidoVendaController() = default;

void TPedidoVendaController::Carimbar() {
    FPedidoVendaModel->CodEmpresa = DM->CodEmpresa();
    FPedidoVendaModel->CodCnpj = DM->CodCnpj();
}

bool TPedidoVendaController::Inserir() {
    Carimbar();
    return FPedidoVendaModel->Inserir();
}

bool TPedidoVendaController::Alterar() {
    Carimbar();
    return FPedidoVendaModel->Alterar();
}

bool TPedidoVendaController::Excluir() {
    Carimbar();
    return FPedidoVendaModel->Excluir();
}

bool TPedidoVendaController::InserirItem() {
    Carimbar();
    return FPedidoVendaModel->InserirItem();
}

bool TPedidoVendaController::ExcluirItem() {
    Carimbar();
    return FPedidoVendaModel->ExcluirItem();
}

bool TPedidoVendaController::ConsultaPedidos() {
    Carimbar();
    return FPedidoVendaModel->ConsultaPedidos();
}

bool TPedidoVendaController::FechadaAssimMesmo() {
    Carimbar();
    bool aberta = true;
    return FPedidoVendaModel->VendaEmAberto(aberta) && !aberta;
}

bool TPedidoVendaController::ConsultaItem() {
    Carimbar();
    return FPedidoVendaModel->ConsultarItem();
}

bool TPedidoVendaController::ConsultaProdutoVenda() {
    Carimbar();
    if (!FPedidoVendaModel->ConsultaProdutoVenda()) return false;
    Quantidade = 1;
    Desconto = 0;
    return true;
}

bool TPedidoVendaController::BaixaEstoque() {
    Carimbar();
    return FPedidoVendaModel->BaixaEstoque();
}

void TPedidoVendaController::LimparItens() {
    Carimbar();
    FPedidoVendaModel->LimparItens();
}

bool TPedidoVendaController::RelVendas() {
    Carimbar();
    return FPedidoVendaModel->RelVendas();
}

bool TPedidoVendaController::RelCancelados() {
    Carimbar();
    return FPedidoVendaModel->RelCancelados();
}

int TPedidoVendaController::IniciarVenda() {
    if (!Inserir() || !ConsultaPedidos()) return 0;
    TMemTable &pedidos = DM->CdsPedidoVenda;
    if (pedidos.IsEmpty() || !pedidos.TemCampo(QStringLiteral("VendaPropria"))) return 0;
    pedidos.Last();
    if (pedidos.FieldByName(QStringLiteral("VendaPropria")).AsInteger() != 1) return 0;
    return static_cast<int>(pedidos.FieldByName(QStringLiteral("codigo")).AsInteger());
}

bool TPedidoVendaController::VerificaItens() {
    return DM->CdsItemPedido.IsEmpty();
}
