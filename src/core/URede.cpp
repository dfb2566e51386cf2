#include "URede.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

std::atomic<bool> HttpLocal{false};

bool Permitido(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    if (url.scheme() != u"http" || !HttpLocal.load()) return false;
    const QHostAddress endereco(url.host());
    return url.host() == u"localhost" || (!endereco.isNull() && endereco.isLoopback());
}

} // namespace

namespace Rede {

void PermitirHttpLocalParaTestes(bool permitir) {
    HttpLocal.store(permitir);
}

TResposta Obter(const QUrl &url, int timeoutSegundos) {
    if (!Permitido(url)) throw ERede(QStringLiteral("Endereço não permitido: %1").arg(url.toDisplayString()));
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    const int limite = qMax(1, timeoutSegundos) * 1000;
    pedido.setTransferTimeout(limite);
    // Redirects only to addresses as safe as the first (never from https to http).
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));

    QEventLoop laco;
    QTimer relogio;
    relogio.setSingleShot(true);
    QObject::connect(resposta.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QObject::connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
    relogio.start(limite + 1000); // the transfer time-out fires first; this one only guards the wait
    if (!resposta->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
    if (!resposta->isFinished()) {
        resposta->abort();
        throw ERede(QStringLiteral("Tempo esgotado: %1").arg(url.toDisplayString()));
    }

    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw ERede(resposta->errorString());
    TResposta r;
    r.Status = status.toInt();
    r.Corpo = resposta->readAll();
    return r;
}

} // namespace Rede
