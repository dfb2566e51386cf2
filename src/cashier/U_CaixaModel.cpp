/*
 * Runs the stored procedures for registers and their shifts through the data module in Dm. Callers
 * fill the model's fields, call an operation and read the result from the boolean, from the model
 * or from a table of the data module. Record lookups land in shared tables, while the booked
 * totals and the opening float are read with a local query and copied into the fields. The company
 * code and CNPJ have to be set beforehand, because each procedure call sends them.
 */
#include "U_CaixaModel.h"

#include "U_Dm.h"
#include "U_Gateway.h"

namespace {

// Binds the two company parameters shared by the calls below. The SQL text of a query passed here
// must therefore contain both :CodEmpresa and :CodCnpj.
void Empresa(TQuery &q, const TCaixaModel &m) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(m.CodEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(m.CodCnpj);
}

// Gateway::TentarExecutar keeping the procedure's refusal in `recusa`.
bool TentarExecutar(TConexao &conexao, QString &recusa, const QString &texto,
                    const Gateway::TParametrizar &parametros) {
    // Gateway::Executar runs inside the guard, which turns its exception into false and puts a
    // refusal by the database into `recusa`.
    return Gateway::TentarGuardandoRecusa(recusa, [&] { Gateway::Executar(conexao, texto, parametros); });
}

} // namespace

bool TCaixaModel::Inserir() {
    // Parameters are bound by name, so the names must match the placeholders in the text while the
    // order of the Set calls is free. This goes to the Gateway version, which leaves MensagemErro
    // untouched.
    return Gateway::TentarExecutar(
        Dm->Conn, QStringLiteral("Call SP_InserirCaixa (:Nome,:Local,:CodEmpresa,:CodCnpj) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Nome")).SetAsString(NomeCaixa);
            q.ParamByName(QStringLiteral("Local")).SetAsString(Localizacao);
            Empresa(q, *this);
        });
}

bool TCaixaModel::Alterar() {
    return Gateway::TentarExecutar(
        Dm->Conn, QStringLiteral("Call SP_AlterarCaixa(:Nome,:Local,:Codigo,:CodEmpresa,:CodCnpj) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Nome")).SetAsString(NomeCaixa);
            q.ParamByName(QStringLiteral("Local")).SetAsString(Localizacao);
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(CaixaId);
            Empresa(q, *this);
        });
}

bool TCaixaModel::Excluir() {
    return Gateway::TentarExecutar(
        Dm->Conn, QStringLiteral("Call SP_DeletarCaixa(:Codigo,:CodEmpresa,:CodCnpj) "), [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(CaixaId);
            Empresa(q, *this);
        });
}

bool TCaixaModel::Consultar() {
    return Gateway::TentarAbrirEm(
        Dm->Conn, Dm->CdsCaixa, QStringLiteral("Call Sp_ConsultarCaixa(:CodEmpresa,:CodCnpj,:Fechamento)"),
        [this](TQuery &q) {
            Empresa(q, *this);
            // Sent as 1 or 0, since the flag travels as an integer parameter.
            q.ParamByName(QStringLiteral("Fechamento")).SetAsInteger(Fechamento ? 1 : 0);
        });
}

bool TCaixaModel::ConsultarCaixa() {
    // Fills the same CdsCaixa as Consultar, so whichever ran last decides which rows the table
    // holds.
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsCaixa,
                                  QStringLiteral("Call SP_ConsultaCaixaCompleto (:CodEmpresa,:CodCnpj)"),
                                  [this](TQuery &q) { Empresa(q, *this); });
}

bool TCaixaModel::EstatusCaixa() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsEstatusCaixa,
                                  QStringLiteral("Call SP_EstatusCaixa (:CodEmpresa,:CodCnpj)"),
                                  [this](TQuery &q) { Empresa(q, *this); });
}

bool TCaixaModel::AbrirCaixa() {
    // The unqualified name picks the local helper rather than the Gateway function, which is how a
    // refused opening reaches MensagemErro.
    return TentarExecutar(
        Dm->Conn, MensagemErro,
        QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(CaixaId);
            q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(CodFunc);
            q.ParamByName(QStringLiteral("ValorInicial")).SetAsMoeda(ValorInicial);
            Empresa(q, *this);
        });
}

bool TCaixaModel::FecharCaixa() {
    return TentarExecutar(
        Dm->Conn, MensagemErro,
        QStringLiteral(
            "Call SP_FechamentoCaixa (:ValorFinal,:Dinheiro,:Debito,:Credito,:Pix,:Outros,:Saida,:Troco,"
            ":Sangria,:Caixa,:CodEmpresa,:CodCnpj,:Cheque) "),
        [this](TQuery &q) {
            // The total is sent as it stands in the model and is not computed here. The caller has
            // to store the result of TotalFechamento in ValorFinal first.
            q.ParamByName(QStringLiteral("ValorFinal")).SetAsMoeda(ValorFinal);
            q.ParamByName(QStringLiteral("Dinheiro")).SetAsMoeda(Dinheiro);
            q.ParamByName(QStringLiteral("Debito")).SetAsMoeda(Debito);
            q.ParamByName(QStringLiteral("Credito")).SetAsMoeda(Credito);
            q.ParamByName(QStringLiteral("Pix")).SetAsMoeda(Pix);
            q.ParamByName(QStringLiteral("Outros")).SetAsMoeda(Outros);
            q.ParamByName(QStringLiteral("Saida")).SetAsMoeda(Saida);
            q.ParamByName(QStringLiteral("Troco")).SetAsMoeda(Troco);
            q.ParamByName(QStringLiteral("Sangria")).SetAsMoeda(Sangria);
            // The procedure takes the register code as a floating-point number.
            q.ParamByName(QStringLiteral("Caixa")).SetAsFloat(static_cast<double>(CaixaId));
            Empresa(q, *this);
            q.ParamByName(QStringLiteral("Cheque")).SetAsMoeda(Cheque);
        });
}

TMoeda TCaixaModel::TotalFechamento() const {
    // With a float of 100, cash 250, debit 80, credit 120, Pix 50, no cheques or others,
    // withdrawals of 60 and change of 10, the result is 600 - 70 = 530. Nothing stops it at zero:
    // deductions above the sum give a negative total.
    return (ValorInicial + Dinheiro + Debito + Credito + Pix + Cheque + Outros) - (Sangria + Troco);
}

bool TCaixaModel::RelFechamento() {
    // The object needs a name so that it lives until the function returns. An unnamed temporary
    // would be destroyed at the end of this line, before the report query runs.
    const TLeituraLonga longa(Dm->Conn, TDM::TempoLeituraRelatorio);
    const bool ok = Gateway::TentarAbrirEm(
        Dm->Conn, Dm->CdsMovimentoCaixa,
        QStringLiteral("Call SP_RelatorioFechamento (:dtaini,:dtafim,:CodEmpresa,:CodCnpj,:Caixa) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("dtaini")).SetAsDateTime(Dtaini);
            q.ParamByName(QStringLiteral("dtafim")).SetAsDateTime(Dtafim);
            Empresa(q, *this);
            // The report filter is the separate field Caixa, not the CaixaId used by the other
            // operations. Setting CaixaId alone does not narrow the report.
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(Caixa);
        });
    // The table is examined after a successful query only. The result alone does not tell a failed
    // query from a period without movement.
    return ok && !Dm->CdsMovimentoCaixa.IsEmpty();
}

// Overwrites the same amount fields that FecharCaixa sends as counted values, so a model already
// filled for closing would lose its counts. ValorInicial, ValorFinal and Saida are not touched.
bool TCaixaModel::ResumoFinanceiro() {
    try {
        TQuery q(Dm->Conn);
        q.SetSQL(QStringLiteral("Call SP_ResumoFinanceiro(:IdCaixa,:CodEmpresa,:CodCnpj)"));
        q.ParamByName(QStringLiteral("IdCaixa")).SetAsInteger(CaixaId);
        Empresa(q, *this);
        q.Open();
        // No row reads as zeros everywhere. The values are read before any is kept, so a missing
        // column leaves the model as it was.
        const TMoeda debito = q.FieldByName(QStringLiteral("TotalDebito")).AsCurrency();
        const TMoeda credito = q.FieldByName(QStringLiteral("TotalCredito")).AsCurrency();
        const TMoeda dinheiro = q.FieldByName(QStringLiteral("TotalDinheiro")).AsCurrency();
        const TMoeda pix = q.FieldByName(QStringLiteral("TotalPix")).AsCurrency();
        const TMoeda outros = q.FieldByName(QStringLiteral("TotalOutros")).AsCurrency();
        const TMoeda troco = q.FieldByName(QStringLiteral("TotalTroco")).AsCurrency();
        const TMoeda sangria = q.FieldByName(QStringLiteral("Sangria")).AsCurrency();
        const TMoeda cheque = q.FieldByName(QStringLiteral("TotalCheque")).AsCurrency();
        Debito = debito;
        Credito = credito;
        Dinheiro = dinheiro;
        Pix = pix;
        Outros = outros;
        Troco = troco;
        Sangria = sangria;
        Cheque = cheque;
        return true;
    } catch (const std::exception &e) {
        // The exception stops here: it is recorded with the Gateway and the caller sees just
        // false. The catch-all below passes nullptr because it has no exception object to hand
        // over.
        Gateway::RegistrarFalha(&e);
        return false;
    } catch (...) {
        Gateway::RegistrarFalha(nullptr);
        return false;
    }
}

bool TCaixaModel::ConsultaValorInicial() {
    try {
        TQuery q(Dm->Conn);
        q.SetSQL(QStringLiteral("Call Sp_ValorInicial(:IdCaixa,:CodEmpresa,:CodCnpj)"));
        q.ParamByName(QStringLiteral("IdCaixa")).SetAsInteger(CaixaId);
        Empresa(q, *this);
        q.Open();
        // The assignment is the last step that can fail, so after an error the field keeps its
        // earlier value. TotalFechamento adds this field, which makes a successful call here, or
        // setting it by hand, a precondition for a correct total.
        ValorInicial = q.FieldByName(QStringLiteral("ValorInicial")).AsCurrency(); // 0 when no row came back
        return true;
    } catch (const std::exception &e) {
        Gateway::RegistrarFalha(&e);
        return false;
    } catch (...) {
        Gateway::RegistrarFalha(nullptr);
        return false;
    }
}
