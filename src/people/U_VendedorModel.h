#pragma once
// Staff members: the staff procedures. The queries load DM->CdsVendedor.
#include "UMoeda.h"

#include <QChar>
#include <QString>

class TDM;
extern TDM *DM;

class TVendedorModel {
public:
    // The data module the operations run on (its connection and memory tables): the program's,
    // or one a test gives.
    TDM *Dm = DM;

    int Codigo = 0;
    QString Nome;
    QString Fone; // digits only
    QString SerieCTPS;
    QString RG;
    QString Bairro;
    QString Email;
    QString NumeroCTPS;
    double Nascimento = 0; // days since 30/12/1899; 0 for none
    QString TipoContrato;
    QString CPF;
    TMoeda Salario;
    QString Cep;
    int Numero = 0;
    QString Status;
    int Codlogin = 0; // the linked user account, 0 for none
    QString Departamento;
    QString Complemento;
    QString JornadaTrabalho;
    double Cadastro = 0;
    QString Cargo;
    QString Login;
    double DataAdmissao = 0;
    QChar Sexo; // a null character is sent as an empty text
    QString Cidade;
    QString Pais;
    QString Endereco;
    QString Estado;
    QString Celular;
    double DataDemissao = 0;
    int CodEmpresa = 0;
    QString CodCnpj;

    // The writes catch their errors in two stages and return false; the message that tells which
    // stage failed ("Erro ao conectar ao banco de dados: ..." or "Erro ao executar a stored
    // procedure: ...") is left in Erro for the controller to show.
    bool Inserir();
    bool Alterar();
    bool Excluir();
    // All staff of the company into DM->CdsVendedor; false on a database error (the table left as it was).
    bool ConsultarGeral();

    QString Erro;

private:
    bool Gravar(bool novo);
};
