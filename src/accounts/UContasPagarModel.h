#pragma once
// Bills to pay: one stored procedure per operation; the list goes to DM->CdsContasPagar.
#include "UMoeda.h"

#include <QString>

class TDM;
extern TDM *DM;

class TContasPagarModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    QString Banco;
    int CodiFor = 0; // supplier code, 0 when none
    QString Numcheque;
    QString Descricao;
    int Codigo = 0;
    int Prazo = 0;
    int CodFunc = 0; // the staff member's login code, 0 when none
    int CodEmpresa = 0;
    double Vencimento = 0; // date-times: days since 30/12/1899, 0 when not given
    double DataPagamento = 0;
    QString CnpjEmp;
    QString Fatura;
    double Emissao = 0;
    TMoeda ValorPago;
    QString Parcela;
    TMoeda ValoraPagar;

    // Each returns false on any database error (nothing is shown).
    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consultar(); // replaces DM->CdsContasPagar with the company's bills
};
