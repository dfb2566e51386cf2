#pragma once
// Watches the database server from a connection of its own (a second session of the program's
// user, with the program connection's settings as they are now), so that a screen's long call never
// makes a healthy server look offline and a hung server is seen within a few seconds. A node of a
// Galera cluster that answers but is not synced within the cluster's primary component counts as
// offline (TConexao::ServidorPronto). Each check
// runs on a worker thread with short connect and answer time-outs; the answer comes back on the
// owner's thread as the signal Verificada. A check that has not answered after `Atraso` counts as
// the server not answering. A failed check tells the program's connection to make sure of its own
// link before its next call, so that the first call after an outage does not fail on a dead link.
//
// The watcher never waits for a stuck check: destroying it lets the worker end on its own when its
// time-out runs out.
#include "U_Gateway.h"

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <memory>

class TSondaConexao : public QObject {
    Q_OBJECT
public:
    TSondaConexao(TConexao &principal, std::chrono::seconds resposta, QObject *dono = nullptr);
    ~TSondaConexao() override;

    // Starts one check unless one is under way; when the one under way is overdue, reports the
    // server as not answering. Never waits.
    void Sondar();
    // The last state seen (true before the first answer).
    bool Online() const { return FOnline; }

    std::chrono::milliseconds Atraso{4000};

signals:
    void Verificada(bool online);

private:
    struct TEstado;
    void Aplicar(bool online);

    TConexao &FPrincipal;
    unsigned FGeracao = 0;
    unsigned FResposta;
    std::shared_ptr<TEstado> F;
    QElapsedTimer FInicio;
    bool FOnline = true;
};
