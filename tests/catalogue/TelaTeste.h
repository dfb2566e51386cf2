#pragma once
// Helpers of the screen tests: find a control by its name, type and leave as an operator would, and
// act on the modal window a screen opens (from a timer, while it runs).
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace TelaTeste {

template <typename T = QLineEdit> T *Campo(QWidget *tela, const char *nome) {
    T *w = tela->findChild<T *>(QString::fromLatin1(nome));
    if (!w) qFatal("control %s not found", nome);
    return w;
}

// Types `texto` key by key (accented letters too).
inline void Teclar(QWidget *w, const QString &texto) {
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces the edit's text by typing.
inline void Digitar(QLineEdit *e, const QString &texto) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    Teclar(e, texto);
}

// Tab out of the control (its "on leaving" runs).
inline void Sair(QWidget *w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Tab);
}

inline void Mostrar(QWidget *tela) {
    tela->show();
    tela->activateWindow();
    if (!QTest::qWaitForWindowActive(tela)) qWarning("window not active");
}

// Runs `acao` on the next modal dialog that opens (polling), then the test goes on; the dialog is
// closed by `acao` or, failing that, rejected.
inline void AoAbrirModal(std::function<void(QDialog &)> acao, int tentativas = 200) {
    QTimer::singleShot(10, [acao = std::move(acao), tentativas]() mutable {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d) {
            if (tentativas > 0) AoAbrirModal(std::move(acao), tentativas - 1);
            return;
        }
        acao(*d);
        if (d->isVisible()) d->reject();
    });
}

} // namespace TelaTeste
