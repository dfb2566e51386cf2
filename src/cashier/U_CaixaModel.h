#pragma once
// Registers: records, opening and closing of shifts, open status, booked totals, closing report.
// Every operation catches database errors and returns false.
#include "UMoeda.h"

#include <QString>

class TDM;
extern TDM *DM;

class TCaixaModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    int CaixaId = 0; // sent as Codigo, IdCaixa or Caixa
    QString NomeCaixa;
    QString Localizacao;
    TMoeda ValorFinal;   // closing total (TotalFechamento), worked out by the closing screen
    TMoeda ValorInicial; // opening cash
    int CodFunc = 0;     // staff member who opens the register
    TMoeda Debito;
    TMoeda Outros;
    TMoeda Cheque; // cheques: counted at closing, booked from ResumoFinanceiro
    TMoeda Credito;
    TMoeda Dinheiro;
    int Caixa = 0;     // register filter of the closing report (0: every register)
    TMoeda Saida;      // outflows at closing; nothing sets it, so it goes as 0
    double Dtafim = 0; // closing-report period (days since 30/12/1899)
    double Dtaini = 0;
    TMoeda Troco;
    int CodEmpresa = 0;
    QString CodCnpj;
    TMoeda Pix;
    TMoeda Sangria;
    bool Fechamento = false; // the register lookup lists only open registers

    // The database's refusal of the last AbrirCaixa or FecharCaixa (a register already open or
    // already closed, an amount refused...), in its own words; empty after success or any other
    // failure.
    QString MensagemErro;

    // The closing total, the one formula shared with SP_FechamentoCaixa and the closing report:
    //   ValorInicial + Dinheiro + Debito + Credito + Pix + Cheque + Outros - Sangria - Troco
    // (the opening float and every means once; Saida is not part of it).
    TMoeda TotalFechamento() const;

    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consultar();      // into DM->CdsCaixa
    bool ConsultarCaixa(); // every register with its state, into DM->CdsCaixa
    bool EstatusCaixa();   // open registers, into DM->CdsEstatusCaixa
    bool AbrirCaixa();
    bool FecharCaixa();          // the counted amounts, Cheque included
    bool RelFechamento();        // into DM->CdsMovimentoCaixa; false also when no row came back
    bool ResumoFinanceiro();     // booked totals of the open shift into the amounts (0 when none)
    bool ConsultaValorInicial(); // opening amount of the open shift into ValorInicial (0 when none)
};
