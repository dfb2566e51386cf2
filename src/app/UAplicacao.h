#pragma once
// The application object. An error that escapes an event handler is shown in the application's
// standard error box (caption "Vareko", error icon) and the program goes on, as an operator expects.
// The program ends only when the operator ends it (EncerrarPrograma), never because the last visible
// window closed: the main window hangs below the hidden login window, so closing a message box would
// otherwise look to Qt like the last window going away.
// The C library's numeric locale stays "C" whatever the desktop's language, so that every library
// that writes numbers with printf (spreadsheets, PDF) writes them in machine form; what a person reads
// is formatted by the program's own pt-BR formats.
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
