#include "U_FornecedoresModel.h"

#include "UDataHora.h"
#include "U_Dm.h"

#include <QDate>

namespace {
const QString TxtInserir =
    QStringLiteral("Call SP_InserirFornecedor "
                   "(:Razao,:Cnpj,:InscricaoEstadual,:Telefone,:Email,:Endereco,:Numero,:Complemento,"
                   ":Bairro,:Cidade,:Estado,:Cep,:Pais,:RegimeTributario,:DataCadastro,:NomeFantazia,:"
                   "CodEmpresa,:CodCnpj) ");
const QString TxtAlterar = QStringLiteral(
    "Call SP_AlterarFornecedor (:Codigo, :Razao,:Cnpj,:InscricaoEstadual,:Telefone,:Email,:Endereco,:Numero,"
    ":Complemento,:Bairro,:Cidade,:Estado,:Cep,:Pais,:RegimeTributario,:DataCadastro,:NomeFantazia,:"
    "CodEmpresa,"
    ":CodCnpj) ");
const QString TxtConsultar = QStringLiteral("Call SP_ConsultaFornecedores (:CodEmpresa,:CodCnpj)");

// The parameters shared by the insert and the update; the registration date is the caller's.
void Registro(const TFornecedorModel &m, TQuery &q, double dataCadastro) {
    q.ParamByName(QStringLiteral("Razao")).SetAsString(m.Nome);
    q.ParamByName(QStringLiteral("Cnpj")).SetAsString(m.Cnpj);
    q.ParamByName(QStringLiteral("InscricaoEstadual")).SetAsString(m.InscEst);
    q.ParamByName(QStringLiteral("Telefone")).SetAsString(m.Telefone);
    q.ParamByName(QStringLiteral("Email")).SetAsString(m.Email);
    q.ParamByName(QStringLiteral("Endereco")).SetAsString(m.Endereco);
    q.ParamByName(QStringLiteral("Numero")).SetAsInteger(m.Numero);
    q.ParamByName(QStringLiteral("Complemento")).SetAsString(m.Complemento);
    q.ParamByName(QStringLiteral("Bairro")).SetAsString(m.Bairro);
    q.ParamByName(QStringLiteral("Cidade")).SetAsString(m.Cidade);
    q.ParamByName(QStringLiteral("Estado")).SetAsString(m.Estado);
    q.ParamByName(QStringLiteral("Cep")).SetAsString(m.Cep);
    q.ParamByName(QStringLiteral("Pais")).SetAsString(m.Pais);
    q.ParamByName(QStringLiteral("RegimeTributario")).SetAsString(m.RegimeTributario);
    q.ParamByName(QStringLiteral("DataCadastro")).SetAsDateTime(dataCadastro);
    q.ParamByName(QStringLiteral("NomeFantazia")).SetAsString(m.NomeFantazia);
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(m.CodEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(m.CodCnpj);
}
} // namespace

bool TFornecedorModel::Inserir() {
    MensagemErro.clear();
    try {
        Gateway::Executar(Dm->Conn, TxtInserir, [this](TQuery &q) {
            Registro(*this, q, DataHora::FromQDate(QDate::currentDate()));
        });
        return true;
    } catch (const std::exception &e) {
        MensagemErro = QString::fromUtf8(e.what());
    } catch (...) {
        MensagemErro = QStringLiteral("Erro desconhecido.");
    }
    return false;
}

bool TFornecedorModel::Alterar() {
    return Gateway::TentarExecutar(Dm->Conn, TxtAlterar, [this](TQuery &q) {
        q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(Codigo);
        Registro(*this, q, DataCadastro);
    });
}

bool TFornecedorModel::Consultar() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsFornecedores, TxtConsultar, [this](TQuery &q) {
        q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(CodEmpresa);
        q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(CodCnpj);
    });
}
