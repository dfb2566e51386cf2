#pragma once
// Enter moves the focus to the next control, like Tab, on the window it is installed on.
// On a push button Enter presses it; on an option (radio button) it keeps that option and moves on
// past its group; on a tick box it moves on without ticking; multi-line editors and controls that take Enter
// themselves (see AceitaEnter) keep their Enter.
#include <QObject>

class QWidget;

class TEnterComoTab : public QObject {
    Q_OBJECT
public:
    // Installs itself on `janela` (which owns it) and on every child created later.
    explicit TEnterComoTab(QWidget *janela);
    bool Ativo = true;
    // Marks a control as handling Enter itself (the filter then leaves it alone).
    static void AceitaEnter(QWidget *controle, bool aceita = true);

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
    static void Tab(QWidget *controle);
    QWidget *FJanela;
};
