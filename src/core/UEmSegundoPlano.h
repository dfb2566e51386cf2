#pragma once
// Work that may take seconds (a call to a remote service) done on a worker thread while the calling
// thread keeps its window alive: timers run and the window repaints, but keys and clicks wait until
// the work is over and then reach the window as typed. The work must not touch the caller's objects
// (its database connection above all) while it runs.
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <optional>

template <typename F> auto EmSegundoPlano(F trabalho) -> decltype(trabalho()) {
    using TResultado = decltype(trabalho());
    if (!QCoreApplication::instance()) return trabalho();
    std::optional<TResultado> resultado;
    std::exception_ptr falha;
    QThread *linha = QThread::create([&] {
        try {
            resultado.emplace(trabalho());
        } catch (...) {
            falha = std::current_exception();
        }
    });
    QEventLoop laco;
    QObject::connect(linha, &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    linha->start();
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    linha->wait();
    delete linha;
    if (falha) std::rethrow_exception(falha);
    return std::move(*resultado);
}
