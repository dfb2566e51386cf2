#pragma once
// Drives a modal window from a test: `QuandoModal(acao)` runs `acao` on the next modal dialog that
// becomes active (other than `alemDe`), polling from the event loop that the modal exec runs, so a
// test can press a button that opens a dialog and act on it before the press returns.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace TesteModal {
struct TEspera {
    std::function<void(QDialog &)> Acao;
    QElapsedTimer Relogio;
    QPointer<QWidget> Exceto;
};
inline void Passo(const std::shared_ptr<TEspera> &e) {
    auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (modal && modal != e->Exceto.data() && modal->isVisible()) {
        e->Acao(*modal);
        return;
    }
    if (e->Relogio.elapsed() > 10000) return; // nothing opened: the test's own checks fail
    QTimer::singleShot(10, [e] { Passo(e); });
}
} // namespace TesteModal

inline void QuandoModal(std::function<void(QDialog &)> acao, QWidget *alemDe = nullptr) {
    auto e = std::make_shared<TesteModal::TEspera>();
    e->Acao = std::move(acao);
    e->Exceto = alemDe;
    e->Relogio.start();
    QTimer::singleShot(0, [e] { TesteModal::Passo(e); });
}
