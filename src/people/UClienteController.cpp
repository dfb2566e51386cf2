/*
 * Asks a web service for a CEP and copies street, city and state from its JSON answer. PegarCEP
 * gets the address from EnderecoConsulta, fetches it through Rede and reads each member with
 * Texto. An invalid address, an ERede or an unusable answer all end as ECep, so callers have one
 * exception to handle.
 */
#include "UClienteController.h"

#include "URede.h"
#include "U_Dm.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

TClienteController::TClienteController() {
    // Without a data module the base address stays empty and the time-out stays at 10 seconds.
    if (DM) {
        BaseCep = DM->Configuracao.BaseCep;
        TimeoutSegundos = DM->Configuracao.TimeoutServicos;
    }
}

QUrl TClienteController::EnderecoConsulta(const QString &CEP) const {
    QString base = BaseCep;
    // The path added below starts with "/", so a base ending in one would give "//ws/".
    while (base.endsWith(u'/'))
        base.chop(1);
    // The CEP goes as typed, but as one path segment: a typed "/", "?" or "#" cannot reach another
    // address of the service, and "." or ".." (which would) give no address at all.
    if (CEP == u"." || CEP == u"..") return {};
    const QByteArray segmento = QUrl::toPercentEncoding(CEP);
    return QUrl::fromEncoded(base.toUtf8() + "/ws/" + segmento + "/json/", QUrl::StrictMode);
}

namespace {

QString Texto(const QJsonObject &objeto, const QString &membro) {
    const QJsonValue v = objeto.value(membro);
    if (v.isString()) return v.toString();
    // A numeric member is taken as its text; a missing one, null, a boolean, an array or an object
    // raises ECep.
    if (v.isDouble()) return v.toVariant().toString();
    throw ECep();
}

} // namespace

void TClienteController::PegarCEP(const QString &CEP) {
    const QUrl url = EnderecoConsulta(CEP);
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
    Endereco = Texto(objeto, QStringLiteral("logradouro"));
    Cidade = Texto(objeto, QStringLiteral("localidade"));
    UF = Texto(objeto, QStringLiteral("uf"));
}
