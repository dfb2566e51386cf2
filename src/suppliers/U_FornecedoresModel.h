#pragma once
// The supplier: one operation per stored procedure. The list goes to DM->CdsFornecedores.
#include <QString>

class TDM;
extern TDM *DM;

class TFornecedorModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    QString Cnpj; // the supplier's CNPJ
    QString Email;
    QString Bairro;
    QString RegimeTributario;
    QString InscEst;
    int Codigo = 0;
    QString Cep;
    int Numero = 0;
    QString Complemento;
    double DataCadastro = 0; // days since 30/12/1899
    QString Nome;            // legal name (razão social)
    QString Cidade;
    QString Pais;
    QString Endereco;
    QString Telefone;
    QString Estado;
    int CodEmpresa = 0;
    QString CodCnpj; // the company's CNPJ
    QString NomeFantazia;

    // The database's message when Inserir failed (the controller shows it), empty otherwise.
    QString MensagemErro;

    // Registers a new supplier with today's date; false on a database error (its text in MensagemErro).
    bool Inserir();
    // Changes supplier Codigo; false on any error.
    bool Alterar();
    // Loads every supplier of the company into DM->CdsFornecedores; false on any error (table kept).
    bool Consultar();
};
