#pragma once
// A cash withdrawal from the drawer of a register.
#include <QString>

class TSangriaModel {
public:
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
};
