#pragma once
// The company: reads the installation's company into the session table DM->CdsEmpresa.
#include <QString>

class TDM;
extern TDM *DM;

class TEmpresaModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    int CodigoEmpresa = 0;
    QString CNPJ;
    QString Estatus;

    // Loads the company of that code and CNPJ in the status "ATIVO" into DM->CdsEmpresa; true when a
    // row was found. Database errors are not caught: they reach the caller as EBancoDados.
    bool Consultar();
};
