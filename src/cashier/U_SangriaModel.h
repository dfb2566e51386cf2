#pragma once
// A cash withdrawal from the drawer of a register.
#include "UMoeda.h"

#include <QString>

class TDM;
extern TDM *DM;

class TSangriaModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    double DataHora = 0; // days since 30/12/1899
    double Valor = 0;
    QString Motivo;
    int Caixa = 0;
    int Operador = 0;
    int CodEmpresa = 0;
    QString CodCnpj;

    // The database's refusal of the last Inserir (a withdrawal above the cash in the drawer, a
    // closed register...), in words for the operator; empty after success or another failure.
    QString MensagemErro;

    // Books the withdrawal (Sp_InserirSangria); false on any error.
    bool Inserir();
    // The withdrawals booked on the register's open shift so far (SP_ResumoFinanceiro); false on
    // any error.
    bool TotalSangrias(TMoeda &total);
};
