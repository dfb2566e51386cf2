/*
 * Runs one detached worker thread per watcher. The worker sleeps until Sondar asks for a check,
 * calls ServidorPronto on its own connection and queues the answer to the watcher's thread, where
 * Aplicar records and signals it. Both sides hold TEstado through a shared_ptr, so whichever ends
 * last frees it. Sondar has to be called repeatedly: a call either starts a check or looks at how
 * long the current one has taken.
 */
#include "USondaConexao.h"

#include "URegistro.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Shared by the watcher and its worker, so that either may end first.
struct TSondaConexao::TEstado {
    // Once the thread has started only the worker uses it, so a check can block on it without
    // holding Trava.
    TConexao Conexao;
    std::mutex Trava;
    std::condition_variable Pedido;
    std::optional<TParametrosConexao> NovosParametros; // the program's settings changed
    bool Pedida = false;
    bool Parar = false;
    // Set from the request until the answer, whereas Pedida is cleared as soon as the worker takes
    // the request.
    bool Ocupada = false;
    TSondaConexao *Dono = nullptr; // cleared when the watcher goes away
    TConexao *Principal = nullptr; // idem
};

TSondaConexao::TSondaConexao(TConexao &principal, std::chrono::seconds resposta, QObject *dono)
    : QObject(dono), FPrincipal(principal), FResposta(static_cast<unsigned>(resposta.count())),
      F(std::make_shared<TEstado>()) {
    F->Dono = this;
    F->Principal = &principal;
    F->Conexao.Registrar = false; // its changes are told once, as the light changes
    std::thread([estado = F] {
        for (;;) {
            {
                std::unique_lock<std::mutex> trava(estado->Trava);
                // The condition also covers a request made before the worker began to wait, and
                // wake-ups without a request.
                estado->Pedido.wait(trava, [&] { return estado->Pedida || estado->Parar; });
                if (estado->Parar) return;
                estado->Pedida = false;
                if (estado->NovosParametros) {
                    estado->Conexao.Configurar(std::move(*estado->NovosParametros));
                    estado->NovosParametros.reset();
                }
            }
            bool ok = false;
            try {
                // Runs with Trava released, so neither Sondar nor the destructor waits for the
                // network.
                ok = estado->Conexao.ServidorPronto();
            } catch (...) {
                ok = false; // the next check connects again
            }
            std::lock_guard<std::mutex> trava(estado->Trava);
            estado->Ocupada = false;
            if (estado->Parar) return;
            // Trava is held here, and the destructor needs it to clear these pointers, so neither
            // object can be let go between the test and the use.
            if (!ok && estado->Principal) estado->Principal->MarcarSuspeita();
            // Queued with the watcher as context: Qt drops the call if the watcher is destroyed
            // before it is delivered.
            if (TSondaConexao *vigia = estado->Dono)
                QMetaObject::invokeMethod(
                    vigia, [vigia, ok] { vigia->Aplicar(ok); }, Qt::QueuedConnection);
        }
    }).detach();
}

TSondaConexao::~TSondaConexao() {
    std::lock_guard<std::mutex> trava(F->Trava);
    F->Dono = nullptr;
    F->Principal = nullptr;
    F->Parar = true;
    F->Pedido.notify_all();
}

void TSondaConexao::Sondar() {
    {
        std::lock_guard<std::mutex> trava(F->Trava);
        if (!F->Ocupada) {
            // FInicio is invalid until the first check starts, so the first call hands over the
            // settings whatever the generation number.
            if (FPrincipal.Geracao() != FGeracao || FInicio.isValid() == false) {
                // the settings are read here, on the thread that changes them
                FGeracao = FPrincipal.Geracao();
                TParametrosConexao p = FPrincipal.Parametros();
                p.TimeoutConexao = p.TimeoutLeitura = p.TimeoutEscrita = FResposta;
                F->NovosParametros = std::move(p);
            }
            F->Ocupada = true;
            F->Pedida = true;
            FInicio.start();
            F->Pedido.notify_one();
            return;
        }
    }
    // the check under way has not answered: neither has the server
    if (FOnline && FInicio.elapsed() >= Atraso.count()) Aplicar(false);
}

// Signals every answer but logs only a change. An answer that arrives after Sondar gave up on it
// still comes through here, and can bring the state back to Online.
void TSondaConexao::Aplicar(bool online) {
    if (online != FOnline)
        Registro::Escrever(QStringLiteral("conexão"),
                           online ? QStringLiteral("o servidor voltou a responder (Online)")
                                  : QStringLiteral("o servidor não responde (Offline)"));
    FOnline = online;
    emit Verificada(online);
}
