/*
 * Runs the staff procedures. The writes pick a call text and a binding lambda and hand both to
 * ExecutarEmEtapas, which turns an exception into false plus a message in Erro. Inserir and
 * Alterar share Gravar, so a field added to one text has to be added to the other and to the
 * single binding list. ConsultarGeral goes through Gateway instead and leaves Erro as the last
 * write set it. CodEmpresa and CodCnpj go with every call and must be set first.
 */
#include "U_VendedorModel.h"

#include "U_Dm.h"
#include "U_Gateway.h"

#include <optional>

namespace {

// A procedure takes its arguments by position, while the lambda in Gravar binds them by name: the
// order that matters is the one in this text. TextoAlterar has the same list with :Codigo in
// front.
const QString TextoInserir = QStringLiteral(
    "Call SP_InserirVendedor (:Nome, :Codlogin, :Cargo, :Fone,  :Cadastro, :Nascimento, :CPF, :RG, :Sexo, "
    ":Celular, :Email, :Endereco, :Numero,  :Complemento, :Bairro, :Cidade, :Estado, :Cep, :Pais, "
    ":DataAdmissao, :Salario,  :Departamento, :TipoContrato, :JornadaTrabalho, :NumeroCTPS, :SerieCTPS, "
    ":Status, :DataDemissao,:CodEmpresa,:CodCnpj) ");
const QString TextoAlterar = QStringLiteral(
    "Call SP_AlterarVendedor (:Codigo, :Nome, :Codlogin, :Cargo, :Fone,  :Cadastro, :Nascimento, :CPF, :RG, "
    ":Sexo, :Celular, :Email, :Endereco, :Numero,  :Complemento, :Bairro, :Cidade, :Estado, :Cep, :Pais, "
    ":DataAdmissao, :Salario,  :Departamento, :TipoContrato, :JornadaTrabalho, :NumeroCTPS, :SerieCTPS, "
    ":Status, :DataDemissao,:CodEmpresa,:CodCnpj) ");
const QString TextoExcluir = QStringLiteral("Call SP_DeletarVendedor (:Codigo,:CodEmpresa,:CodCnpj) ");
const QString TextoConsulta = QStringLiteral("Call SP_ConsultaVendedor (:CodEmpresa,:CodCnpj) ");

// A date, or a null of date-time type for 0.
void Data(TQuery &q, const QString &nome, double dias) {
    // Zero days is the mark for "no date", so 30/12/1899 itself cannot be sent; 1 would be
    // 31/12/1899.
    TParametro &p = q.ParamByName(nome);
    if (dias == 0)
        p.Clear();
    else
        p.SetAsDateTime(dias);
}

// Runs one write in two stages: building the call (its text and parameters, and attaching the
// connection), then executing it. A failure leaves the stage's message in `erro`.
bool ExecutarEmEtapas(TConexao &conexao, const QString &texto, const Gateway::TParametrizar &parametros,
                      QString &erro) {
    // Cleared at the start so that a message from an earlier failed write does not survive a
    // successful one.
    erro.clear();
    // Declared empty outside the first try so that the query built there is still alive when the
    // second one executes it.
    std::optional<TQuery> q;
    try {
        q.emplace(conexao);
        q->SetSQL(texto);
        parametros(*q);
    } catch (const std::exception &e) {
        // Whatever is thrown before execution gets this prefix, including an exception raised by
        // the binding lambda.
        erro = QStringLiteral("Erro ao conectar ao banco de dados: ") + QString::fromUtf8(e.what());
        return false;
    }
    try {
        q->ExecSQL();
    } catch (const EBancoDados &e) {
        // the connection could not be attached (or was lost) rather than the procedure failing
        erro = (e.ConexaoPerdida ? QStringLiteral("Erro ao conectar ao banco de dados: ")
                                 : QStringLiteral("Erro ao executar a stored procedure: ")) +
               e.Mensagem();
        return false;
    } catch (const std::exception &e) {
        erro = QStringLiteral("Erro ao executar a stored procedure: ") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace

bool TVendedorModel::Gravar(bool novo) {
    return ExecutarEmEtapas(
        Dm->Conn, novo ? TextoInserir : TextoAlterar,
        [this, novo](TQuery &q) {
            // Only the change text contains :Codigo; an insert has no such parameter to bind.
            if (!novo) q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
            q.ParamByName(QStringLiteral("Nome")).SetAsString(Nome);
            // With no linked account this goes as the number 0, not as a null like the empty
            // dates.
            q.ParamByName(QStringLiteral("Codlogin")).SetAsInteger(Codlogin);
            q.ParamByName(QStringLiteral("Cargo")).SetAsString(Cargo);
            q.ParamByName(QStringLiteral("Fone")).SetAsString(Fone);
            Data(q, QStringLiteral("Cadastro"), Cadastro);
            Data(q, QStringLiteral("Nascimento"), Nascimento);
            q.ParamByName(QStringLiteral("CPF")).SetAsString(CPF);
            q.ParamByName(QStringLiteral("RG")).SetAsString(RG);
            // A null QChar is still one character, of code 0. Converted directly it would give a
            // text of length 1 instead of an empty one.
            q.ParamByName(QStringLiteral("Sexo")).SetAsString(Sexo.isNull() ? QString() : QString(Sexo));
            q.ParamByName(QStringLiteral("Celular")).SetAsString(Celular);
            q.ParamByName(QStringLiteral("Email")).SetAsString(Email);
            q.ParamByName(QStringLiteral("Endereco")).SetAsString(Endereco);
            q.ParamByName(QStringLiteral("Numero")).SetAsInteger(Numero);
            q.ParamByName(QStringLiteral("Complemento")).SetAsString(Complemento);
            q.ParamByName(QStringLiteral("Bairro")).SetAsString(Bairro);
            q.ParamByName(QStringLiteral("Cidade")).SetAsString(Cidade);
            q.ParamByName(QStringLiteral("Estado")).SetAsString(Estado);
            q.ParamByName(QStringLiteral("Cep")).SetAsString(Cep);
            q.ParamByName(QStringLiteral("Pais")).SetAsString(Pais);
            Data(q, QStringLiteral("DataAdmissao"), DataAdmissao);
            q.ParamByName(QStringLiteral("Salario")).SetAsMoeda(Salario);
            q.ParamByName(QStringLiteral("Departamento")).SetAsString(Departamento);
            q.ParamByName(QStringLiteral("TipoContrato")).SetAsString(TipoContrato);
            q.ParamByName(QStringLiteral("JornadaTrabalho")).SetAsString(JornadaTrabalho);
            q.ParamByName(QStringLiteral("NumeroCTPS")).SetAsString(NumeroCTPS);
            q.ParamByName(QStringLiteral("SerieCTPS")).SetAsString(SerieCTPS);
            // a new staff member always goes without a status (the database gives the default)
            q.ParamByName(QStringLiteral("Status")).SetAsString(novo ? QString() : Status);
            Data(q, QStringLiteral("DataDemissao"), DataDemissao);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(CodCnpj);
        },
        Erro);
}

bool TVendedorModel::Inserir() {
    return Gravar(true);
}

bool TVendedorModel::Alterar() {
    return Gravar(false);
}

// Only the code and the company keys need to be set. It takes the same two-stage path as Gravar,
// so its failures are told in Erro too.
bool TVendedorModel::Excluir() {
    return ExecutarEmEtapas(
        Dm->Conn, TextoExcluir,
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(CodCnpj);
        },
        Erro);
}

bool TVendedorModel::ConsultarGeral() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsVendedor, TextoConsulta, [this](TQuery &q) {
        q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
        q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(CodCnpj);
    });
}
