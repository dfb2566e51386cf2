#pragma once
// Amounts to receive: one stored procedure per operation; the list goes to DM->CdsContasReceber.
#include "UMoeda.h"

#include <QString>

class TDM;
extern TDM *DM;

class TContasReceberModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    QString Banco;
    QString Numcheque;
    int CodCli = 0; // customer code, 0 when none
    QString Descricao;
    int Codigo = 0;
    int CodEmpresa = 0;
    QString TipoPagamento; // means of receipt
    QString NF;
    double Vencimento = 0; // date-times: days since 30/12/1899, 0 when not given
    QString CnpjEmp;
    QString Fatura;
    double Emissao = 0;
    TMoeda Valorareceber;
    double DataTransacao = 0; // when the record was saved
    double DataRecebimento = 0;
    TMoeda ValorRecebido;

    // Each returns false on any database error (nothing is shown).
    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool Consultar(); // replaces DM->CdsContasReceber with the company's receivables
};
