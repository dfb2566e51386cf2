#pragma once
// A sale and its items: one operation of the till (start, ring up, pay, cancel) and the two sales reports.
// Each operation runs one stored procedure on DM->Conn. They report success as a Boolean and keep database
// errors to themselves, except ConsultaProdutoVenda and LimparItens, whose errors reach the caller.
#include "UMoeda.h"

#include <QString>

class TDM;
extern TDM *DM;

class TPedidoVendaModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    int Cliente = 0;
    int Codigo = 0; // a sale code of the class; the operations take the sale code from CodPedido
    int Vendedor = 0;
    double TotalDesconto = 0;
    double TotalPedido = 0;
    double Data = 0; // the date-time the screen knows; the procedures receive the time of the call
    int Produto = 0;
    TMoeda Desconto;
    TMoeda ValorUnitario;
    TMoeda Total;
    int Quantidade = 0; // stock units: packaging factor x QuantTela
    int CodPedido = 0;
    int CodItem = 0;
    TMoeda Debito;
    TMoeda Outros;
    TMoeda Cheque;
    TMoeda Credito;
    TMoeda Dinheiro;
    TMoeda Troco;
    int Caixa = 0;
    double Dataini = 0;
    double Datafim = 0;
    int CodEmpresa = 0;
    QString CodCnpj;
    QString CodBarras;
    int CodPro = 0;
    TMoeda PrecoVenda;
    QString CaminhoImg;
    QString Descripro;
    TMoeda Pix;
    QString MotivoCancelamento; // reason of a cancelled sale or deleted item
    int Gerente = 0;            // user code of the manager who consented to it
    int Fator = 0;
    int QuantTela = 0;
    QString DocumentoConsumidor; // CPF or CNPJ the customer asked for on the fiscal receipt; empty: none

    // The database's refusal of the last Inserir, InserirItem or Alterar (a closed register, a change
    // larger than the cash...), in its own words; empty after success or any other failure.
    QString MensagemErro;
    // The last refusal was the register being closed (by another till or the manager).
    bool CaixaFechado() const;

    bool Inserir();
    // Pays and closes the sale, and takes its fiscal number when the fiscal settings are on, in one
    // transaction: rolled back when either fails.
    bool Alterar();
    bool Excluir();
    bool InserirItem();
    bool ExcluirItem();
    bool ConsultaPedidos(); // DM->CdsPedidoVenda
    // Whether sale CodPedido is still among the company's open sales (into `aberta`), read without
    // touching DM->CdsPedidoVenda; false when the server could not be asked.
    bool VendaEmAberto(bool &aberta);
    bool ConsultarItem(); // DM->CdsItemPedido
    // Resolves CodBarras (the catalogue's barcode resolution) into CodPro, PrecoVenda, CaminhoImg,
    // Descripro and Fator; true when the barcode was found; errors not caught.
    bool ConsultaProdutoVenda();
    bool BaixaEstoque();
    void LimparItens();   // empties DM->CdsItemPedido; errors not caught
    bool RelVendas();     // DM->CdsRelVendas
    bool RelCancelados(); // DM->CdsRelCancelados
};
