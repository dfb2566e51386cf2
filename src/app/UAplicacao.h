#pragma once
// The application object. An error that escapes an event handler is shown in the application's
// standard error box (caption "Vareko", error icon) and the program goes on, as an operator expects.
#include <QApplication>

class TAplicacao : public QApplication {
    Q_OBJECT
public:
    TAplicacao(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};
