#pragma once
// Blocking HTTPS requests to the web services (postal codes, updates). The caller waits on the
// user-interface thread until the answer arrives or the time-out passes; the operator's input is
// held back meanwhile, other events (repaints) go on.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <stdexcept>

class ERede : public std::runtime_error {
public:
    explicit ERede(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

namespace Rede {

struct TResposta {
    int Status = 0; // the HTTP status
    QByteArray Corpo;
};

// GET `url`. An answer with any HTTP status comes back; no answer (no connection, TLS failure,
// time-out) and an address that is not https raise ERede.
TResposta Obter(const QUrl &url, int timeoutSegundos);

// The address of `caminho` ("/update.php") on the service host `host` (a host name, optionally with
// ":port"): always https, except plain http to a loopback host while the tests allow it. ERede when
// `host` is not a plain host name.
QUrl Endereco(const QString &host, const QString &caminho);

// For the tests' own local server only: allows plain http when the host is a loopback address.
// The program never calls it.
void PermitirHttpLocalParaTestes(bool permitir);

} // namespace Rede
