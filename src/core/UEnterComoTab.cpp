#include "UEnterComoTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

namespace {
const char *const PropriedadeAceitaEnter = "varekoAceitaEnter";
}

TEnterComoTab::TEnterComoTab(QWidget *janela) : QObject(janela), FJanela(janela) {
    // A filter on the application sees key presses of every control before they do; it acts only
    // on the controls of its own window.
    qApp->installEventFilter(this);
}

void TEnterComoTab::AceitaEnter(QWidget *controle, bool aceita) {
    controle->setProperty(PropriedadeAceitaEnter, aceita);
}

bool TEnterComoTab::eventFilter(QObject *alvo, QEvent *evento) {
    if (!Ativo || evento->type() != QEvent::KeyPress) return false;
    auto *tecla = static_cast<QKeyEvent *>(evento);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return false;
    if (tecla->modifiers() & ~Qt::KeypadModifier) return false;
    auto *controle = qobject_cast<QWidget *>(alvo);
    if (!controle || controle->window() != FJanela || controle == FJanela) return false;
    if (controle->property(PropriedadeAceitaEnter).toBool()) return false;
    if (qobject_cast<QPlainTextEdit *>(controle) || qobject_cast<QTextEdit *>(controle)) return false;
    if (auto *opcao = qobject_cast<QRadioButton *>(controle)) {
        // An option is chosen with the arrows; Enter keeps the one under the focus and moves on past
        // its group, as Tab does.
        if (!opcao->isChecked()) opcao->click();
        Tab(opcao);
        for (int i = 0; i < 64; ++i) {
            auto *outra = qobject_cast<QRadioButton *>(QApplication::focusWidget());
            if (!outra || outra == opcao || outra->parentWidget() != opcao->parentWidget()) break;
            Tab(outra);
        }
        return true;
    }
    if (qobject_cast<QCheckBox *>(controle)) { // ticked with the space bar; Enter moves on
        Tab(controle);
        return true;
    }
    if (auto *botao = qobject_cast<QAbstractButton *>(controle)) {
        botao->click();
        return true;
    }
    Tab(controle);
    return true;
}

void TEnterComoTab::Tab(QWidget *controle) {
    // Tab, as if the operator had pressed it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(controle, &tab);
}
