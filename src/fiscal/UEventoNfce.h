#pragma once
// The cancellation of an authorised NFC-e (event 110111) and the voiding of a range of numbers, as
// the state's service takes them: signed with the till's certificate and sent synchronously, bounded
// by the connection's time-out. Nothing here touches the database or a window, so it may run on a
// worker thread (EmSegundoPlano); the caller records what the service registered.
#include "UWebServiceNfce.h"

#include <QByteArray>
#include <QDateTime>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QThread>

// What the service said of an event or a voiding.
struct TResultadoEventoNfce {
    bool Respondido = false; // the service answered with a status (CStat, XMotivo)
    bool Registrado = false; // it registered the event (135, 155) or the voiding (102)
    bool Incerto = false;    // sent and no answer: it may have been registered
    int CStat = 0;
    QString XMotivo;
    QString NProt;      // the protocol of what was registered
    QString DhRegistro; // when the service registered it, as it wrote it
    QByteArray Xml;     // the retEvento / retInutNFe as received (what the record keeps)
    QString Erro;       // why there is no answer (certificate, network), in Portuguese
};

namespace EventoNfce {
// The cancellation of note `chave`, authorised under protocol `nProt`. A "duplicidade de evento"
// (573) is resolved by consulting the note's protocol (`consulta`): when the service says the note
// is cancelled, the cancellation already registered is taken as the answer.
TResultadoEventoNfce Cancelar(const TConexaoSefaz &evento, const TConexaoSefaz &consulta, int tpAmb,
                              const QString &chave, const QString &nProt, const QString &justificativa,
                              const QDateTime &quando);
// The voiding of numbers `inicial` to `final` of series `serie` (model 65) of the company `cnpj`, in
// state `cUf`, year `ano`.
TResultadoEventoNfce Inutilizar(const TConexaoSefaz &c, int tpAmb, int cUf, int ano, const QString &cnpj,
                                int serie, int inicial, int final, const QString &justificativa);

// The cancellation (retEvento of event 110111, registered) found in the answer of a protocol
// consultation (retConsSitNFe/procEventoNFe); empty when there is none.
QByteArray RetEventoCancelamento(const QByteArray &consulta);

// Runs `f` on a worker thread of its own and waits for it in a local event loop: the window keeps
// painting while the operator's input waits. `f` must not touch the data module or a widget.
template <typename F> auto EmSegundoPlano(F f) -> decltype(f()) {
    decltype(f()) resultado{};
    QThread *t = QThread::create([&] { resultado = f(); });
    QEventLoop laco;
    QObject::connect(t, &QThread::finished, &laco, &QEventLoop::quit);
    t->start();
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    t->wait();
    delete t;
    return resultado;
}
} // namespace EventoNfce
