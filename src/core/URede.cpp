/*
 * Builds service addresses and fetches them with a blocking GET. Endereco() chooses the scheme and
 * Obter() checks it again before sending, both consulting one process-wide flag that admits plain
 * http to loopback hosts. Obter() runs a local event loop until the reply finishes, then returns
 * status and body or throws ERede.
 */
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

bool Loopback(const QString &host) {
    const QHostAddress endereco(host);
    return host == u"localhost" || (!endereco.isNull() && endereco.isLoopback());
}

bool Permitido(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    return url.scheme() == u"http" && HttpLocal.load() && Loopback(url.host());
}

} // namespace

namespace Rede {

void PermitirHttpLocalParaTestes(bool permitir) {
    HttpLocal.store(permitir);
}

QUrl Endereco(const QString &host, const QString &caminho) {
    // The scheme is added only so that the strict parser can split the text: "servidor:8080"
    // passes, while "servidor/x" has a path and throws.
    const QUrl so(QStringLiteral("http://") + host, QUrl::StrictMode);
    const bool simples = so.isValid() && !so.host().isEmpty() && so.userInfo().isEmpty() &&
                         so.path().isEmpty() && !so.hasQuery() && !so.hasFragment();
    if (!simples) throw ERede(QStringLiteral("Endereço de serviço inválido: '%1'.").arg(host));
    QUrl url = so;
    url.setScheme(HttpLocal.load() && Loopback(so.host()) ? QStringLiteral("http") : QStringLiteral("https"));
    url.setPath(caminho);
    return url;
}

TResposta Obter(const QUrl &url, int timeoutSegundos) {
    if (!Permitido(url)) throw ERede(QStringLiteral("Endereço não permitido: %1").arg(url.toDisplayString()));
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    // Zero or negative seconds count as one, because a transfer time-out of 0 switches it off in
    // Qt.
    const int limite = qMax(1, timeoutSegundos) * 1000;
    pedido.setTransferTimeout(limite);
    // Redirects only to addresses as safe as the first (never from https to http).
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Declared after the manager, which is the reply's parent, so the reply is destroyed first and
    // not deleted twice.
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
    // No status means that no HTTP answer came; a 404 has one and goes back to the caller as a
    // normal result.
    if (!status.isValid()) throw ERede(resposta->errorString());
    TResposta r;
    r.Status = status.toInt();
    r.Corpo = resposta->readAll();
    return r;
}

} // namespace Rede
