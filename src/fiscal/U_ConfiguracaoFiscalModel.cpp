#include "U_ConfiguracaoFiscalModel.h"

#include "U_Dm.h"
#include "U_Gateway.h"

#include <QRegularExpression>

namespace {
void Empresa(TQuery &q, int codEmpresa, const QString &cnpj) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(codEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(cnpj);
}
} // namespace

bool TConfiguracaoFiscalModel::Carregar() {
    TMemTable t;
    if (!Gateway::TentarAbrirEm(Dm->Conn, t,
                                QStringLiteral("Call SP_ConsultaConfiguracaoFiscal (:CodEmpresa,:CodCnpj)"),
                                [this](TQuery &q) { Empresa(q, CodEmpresa, CodCnpj); }))
        return false;
    if (t.IsEmpty()) {
        TConfiguracaoFiscalModel padrao;
        padrao.Dm = Dm;
        padrao.CodEmpresa = CodEmpresa;
        padrao.CodCnpj = CodCnpj;
        *this = padrao;
        return true;
    }
    Ativo = t.FieldByName(QStringLiteral("Ativo")).AsInteger() == 1;
    Ie = t.FieldByName(QStringLiteral("Ie")).AsString();
    Crt = static_cast<int>(t.FieldByName(QStringLiteral("Crt")).AsInteger());
    CodigoMunicipio = t.FieldByName(QStringLiteral("CodigoMunicipio")).AsString();
    Serie = static_cast<int>(t.FieldByName(QStringLiteral("Serie")).AsInteger());
    Proximo = static_cast<int>(t.FieldByName(QStringLiteral("Proximo")).AsInteger());
    Ambiente = static_cast<int>(t.FieldByName(QStringLiteral("Ambiente")).AsInteger());
    IdCsc = t.FieldByName(QStringLiteral("IdCsc")).AsString();
    UrlConsulta = t.FieldByName(QStringLiteral("UrlConsulta")).AsString();
    UrlChave = t.FieldByName(QStringLiteral("UrlChave")).AsString();
    UrlAutorizacao = t.FieldByName(QStringLiteral("UrlAutorizacao")).AsString();
    UrlRetAutorizacao = t.FieldByName(QStringLiteral("UrlRetAutorizacao")).AsString();
    UrlConsultaProtocolo = t.FieldByName(QStringLiteral("UrlConsultaProtocolo")).AsString();
    UrlStatusServico = t.FieldByName(QStringLiteral("UrlStatusServico")).AsString();
    UrlEvento = t.FieldByName(QStringLiteral("UrlEvento")).AsString();
    UrlInutilizacao = t.FieldByName(QStringLiteral("UrlInutilizacao")).AsString();
    TempoAutorizacao = static_cast<int>(t.FieldByName(QStringLiteral("TempoAutorizacao")).AsInteger());
    PrazoContingencia = static_cast<int>(t.FieldByName(QStringLiteral("PrazoContingencia")).AsInteger());
    PrazoCancelamento = static_cast<int>(t.FieldByName(QStringLiteral("PrazoCancelamento")).AsInteger());
    Uf = t.FieldByName(QStringLiteral("Uf")).AsString();
    Cep = t.FieldByName(QStringLiteral("Cep")).AsString();
    return true;
}

bool TConfiguracaoFiscalModel::Gravar() {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [this] {
        Gateway::Executar(
            Dm->Conn,
            QStringLiteral(
                "Call SP_GravarConfiguracaoFiscal (:Ativo,:Ie,:Crt,:CodigoMunicipio,:Serie,"
                ":Proximo,:Ambiente,:IdCsc,:UrlConsulta,:UrlChave,:UrlAutorizacao,:UrlRetAutorizacao,"
                ":UrlConsultaProtocolo,:UrlStatusServico,:UrlEvento,:UrlInutilizacao,"
                ":TempoAutorizacao,:PrazoContingencia,:PrazoCancelamento,:CodEmpresa,:CodCnpj) "),
            [this](TQuery &q) {
                q.ParamByName(QStringLiteral("Ativo")).SetAsInteger(Ativo ? 1 : 0);
                // typed with its punctuation or without
                q.ParamByName(QStringLiteral("Ie"))
                    .SetAsString(Ie.trimmed().remove(QRegularExpression(QStringLiteral("[.\\-/ ]"))));
                q.ParamByName(QStringLiteral("Crt")).SetAsInteger(Crt);
                q.ParamByName(QStringLiteral("CodigoMunicipio")).SetAsString(CodigoMunicipio.trimmed());
                q.ParamByName(QStringLiteral("Serie")).SetAsInteger(Serie);
                q.ParamByName(QStringLiteral("Proximo")).SetAsInteger(Proximo);
                q.ParamByName(QStringLiteral("Ambiente")).SetAsInteger(Ambiente);
                q.ParamByName(QStringLiteral("IdCsc")).SetAsString(IdCsc.trimmed());
                q.ParamByName(QStringLiteral("UrlConsulta")).SetAsString(UrlConsulta.trimmed());
                q.ParamByName(QStringLiteral("UrlChave")).SetAsString(UrlChave.trimmed());
                q.ParamByName(QStringLiteral("UrlAutorizacao")).SetAsString(UrlAutorizacao.trimmed());
                q.ParamByName(QStringLiteral("UrlRetAutorizacao")).SetAsString(UrlRetAutorizacao.trimmed());
                q.ParamByName(QStringLiteral("UrlConsultaProtocolo"))
                    .SetAsString(UrlConsultaProtocolo.trimmed());
                q.ParamByName(QStringLiteral("UrlStatusServico")).SetAsString(UrlStatusServico.trimmed());
                q.ParamByName(QStringLiteral("UrlEvento")).SetAsString(UrlEvento.trimmed());
                q.ParamByName(QStringLiteral("UrlInutilizacao")).SetAsString(UrlInutilizacao.trimmed());
                q.ParamByName(QStringLiteral("TempoAutorizacao")).SetAsInteger(TempoAutorizacao);
                q.ParamByName(QStringLiteral("PrazoContingencia")).SetAsInteger(PrazoContingencia);
                q.ParamByName(QStringLiteral("PrazoCancelamento")).SetAsInteger(PrazoCancelamento);
                Empresa(q, CodEmpresa, CodCnpj);
            });
    });
}

TConexaoSefaz TConfiguracaoFiscalModel::Conexao(const QString &url, int segundos) const {
    const TConfiguracao &local = Dm->Configuracao;
    TConexaoSefaz c;
    c.Url = url;
    c.Certificado = TCertificadoNfce{local.Certificado, local.SenhaCertificado()};
    c.ArquivoCa = local.CaServico;
    c.TempoSegundos = segundos > 0 ? segundos : TempoAutorizacao;
    return c;
}
