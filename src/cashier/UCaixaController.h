#pragma once
// Registers: stamps the session company onto the model and adds the decisions between the screens
// and the model (open status, the deletion's confirmation and message).
#include "U_CaixaModel.h"

#include <QString>
#include <memory>

class TCaixaController {
public:
    TCaixaController();
    std::unique_ptr<TCaixaModel> CaixaModel;

    // A new model holding these values (the others at their initial values); calls nothing.
    void CarregaDados(int CaixaId, const QString &NomeCaixa, const QString &Localizacao, TMoeda ValorInicial,
                      TMoeda ValorFinal, int CodFunc, TMoeda Dinheiro, TMoeda Debito, TMoeda Credito,
                      TMoeda Cheque, TMoeda Outros);

    bool Inserir();
    bool Alterar();
    // Asks "Deseja excluir o registro?"; on Yes deletes the register of the current row of
    // DM->CdsCaixa and says so when it worked. False only when not confirmed: the caller reloads
    // the list after true.
    bool Excluir();
    bool Consultar();
    bool ConsultarCaixa();
    bool EstatusCaixa(); // true when some register of the company is open
    bool AbrirCaixa();
    bool FecharCaixa();
    bool RelFechamento();
    bool ResumoFinanceiro();
    bool ConsultaValorInicial(); // the register is closed when this is true and ValorInicial is 0

private:
    void CarimbarEmpresa();
};
