#include "UClienteController.h"

#include "URede.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

TClienteController::TClienteController(const TConfiguracao &configuracao)
    : BaseCep(configuracao.BaseCep), TimeoutSegundos(qBound(1, configuracao.TimeoutServicos, TimeoutMaximo)) {
}

QString TClienteController::DigitosCep(const QString &CEP) {
    static const QRegularExpression formato(QStringLiteral("^(\\d{5})-?(\\d{3})$"));
    const QRegularExpressionMatch m = formato.match(CEP.trimmed());
    if (!m.hasMatch()) return {};
    const QString digitos = m.captured(1) + m.captured(2);
    // only the ASCII digits 0-9 (\d also takes other scripts' digits)
    for (const QChar c : digitos)
        if (c < u'0' || c > u'9') return {};
    return digitos;
}

QUrl TClienteController::EnderecoConsulta(const QString &CEP) const {
    QString base = BaseCep.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    // The base may be given with the service's path ("https://viacep.com.br/ws/") or without it.
    if (base.endsWith(QStringLiteral("/ws"), Qt::CaseInsensitive)) base.chop(3);
    const QByteArray segmento = QUrl::toPercentEncoding(CEP);
    return QUrl::fromEncoded(base.toUtf8() + "/ws/" + segmento + "/json/", QUrl::StrictMode);
}

namespace {

// A member the answer gives: its text, empty when missing, empty or not text.
QString Texto(const QJsonObject &objeto, const QString &membro) {
    const QJsonValue v = objeto.value(membro);
    if (v.isString()) return v.toString().trimmed();
    if (v.isDouble()) return v.toVariant().toString();
    return {};
}

} // namespace

void TClienteController::PegarCEP(const QString &CEP) {
    const QString digitos = DigitosCep(CEP);
    if (digitos.isEmpty()) throw ECep();
    const QUrl url = EnderecoConsulta(digitos);
    if (!url.isValid()) throw ECep();
    Rede::TResposta resposta;
    try {
        resposta = Rede::Obter(url, TimeoutSegundos);
    } catch (const ERede &) {
        throw ECep();
    }
    if (resposta.Status != 200) return;
    QJsonParseError erro{};
    const QJsonDocument json = QJsonDocument::fromJson(resposta.Corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !json.isObject()) throw ECep();
    const QJsonObject objeto = json.object();
    // The service's answer for a CEP that does not exist: {"erro": true} (or "true").
    if (objeto.contains(QStringLiteral("erro"))) throw ECep();
    const QString endereco = Texto(objeto, QStringLiteral("logradouro"));
    const QString bairro = Texto(objeto, QStringLiteral("bairro"));
    const QString cidade = Texto(objeto, QStringLiteral("localidade"));
    const QString uf = Texto(objeto, QStringLiteral("uf"));
    if (endereco.isEmpty() && bairro.isEmpty() && cidade.isEmpty() && uf.isEmpty()) throw ECep();
    Endereco = endereco;
    Bairro = bairro;
    Cidade = cidade;
    UF = uf;
    const QString ibge = Texto(objeto, QStringLiteral("ibge"));
    static const QRegularExpression sete(QStringLiteral("^[0-9]{7}$"));
    Ibge = sete.match(ibge).hasMatch() ? ibge : QString();
}
