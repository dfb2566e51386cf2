#pragma once
// Users: the user procedures. Opened results go to DM->CdsUsuario (the users list), the login's to
// DM->CdsLogin; every operation catches database errors and returns false (an opened one returns true
// even when no row came back).
#include <QString>

class TDM;
extern TDM *DM;

class TUsuarioModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    int Codigo = 0;
    QString Nome;  // also the login name
    QString Senha; // as typed, never the hash
    int Caixa = 0; // the register the user works at
    int CodEmpresa = 0;
    QString CodCnpj;
    int TCaixa = 0;  // 1 for a cashier
    int Gerente = 0; // 1 for a manager

    bool Inserir();
    bool Alterar(); // an empty Senha keeps the stored password
    bool Excluir();
    bool Consultar();     // the user Codigo
    bool Consulta();      // every user of the company
    bool ConsultaLogin(); // the row of the user named Nome, when Senha is that user's password
};
