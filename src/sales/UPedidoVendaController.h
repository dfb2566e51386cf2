#pragma once
// Stamps the session company onto the sale model and runs its operations.
#include "U_PedidoVendaModel.h"

#include <memory>

class TPedidoVendaController {
public:
    TPedidoVendaController();
    ~TPedidoVendaController();
    TPedidoVendaController(const TPedidoVendaController &) = delete;
    TPedidoVendaController &operator=(const TPedidoVendaController &) = delete;

    TPedidoVendaModel *PedidoVendaModel() const { return FPedidoVendaModel.get(); }

    // Set to 1 and 0 by a successful ConsultaProdutoVenda.
    int Quantidade = 0;
    double Desconto = 0;

    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool InserirItem();
    bool ExcluirItem();
    bool ConsultaPedidos();
    // After a failed Alterar: true when the sale is no longer open, that is, the close reached the
    // server although its answer was lost (only this till closes or cancels its sale).
    bool FechadaAssimMesmo();
    bool ConsultaItem();
    bool ConsultaProdutoVenda(); // database errors are not caught
    bool BaixaEstoque();
    void LimparItens(); // database errors are not caught
    bool RelVendas();
    bool RelCancelados();
    // Starts a sale (Inserir with the model's values) and learns its code: the last row of the open
    // sales when the database marks it as this till's own ("VendaPropria"), where DM->CdsPedidoVenda
    // is left. 0 when no sale was started or its code cannot be told for sure: then no item may be
    // rung up, since the last row may be another till's sale.
    int IniciarVenda();
    // True when the item table of the sale holds no row.
    static bool VerificaItens();

private:
    void Carimbar();
    std::unique_ptr<TPedidoVendaModel> FPedidoVendaModel;
};
