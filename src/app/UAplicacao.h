#pragma once
// The application object. An error that escapes an event handler is shown in the application's
// standard error box (caption "Vareko", error icon) and the program goes on, as an operator expects.
#include <QApplication>
#include <functional>

class TAplicacao : public QApplication {
    Q_OBJECT
public:
    TAplicacao(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};

// Ends the program: the application's event loops stop and main() returns. Tests install their own
// ending (the previous one is returned) so that asking to end does not stop the test program.
void EncerrarPrograma();
std::function<void()> TrocarEncerramento(std::function<void()> novo);
