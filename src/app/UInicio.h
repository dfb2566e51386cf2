#pragma once
// Start-up: style, title, settings and the data module, before any window exists.
#include "UConfiguracao.h"
#include "U_Gateway.h"

#include <functional>

class QApplication;

// Sets the pt-BR locale and Qt's Portuguese translations, applies the light style and the title
// "Vareko", reads the settings and creates the data module DM, which opens the connection. On a
// settings or connection error shows the standard error box and returns false: the program must end
// without showing a window. A server that is down or does not answer is waited for instead: a small
// window says so and tries again every `segundosEntreTentativas` seconds until the server answers (the
// start goes on) or the operator gives up (false, no further box). `parametrosDe` makes the
// connection's parameters from the settings (tools and tests may give their own).
bool Iniciar(
    QApplication &app,
    const std::function<TConfiguracao()> &lerConfiguracao = [] { return TConfiguracao::Carregar(); },
    const std::function<TParametrosConexao(const TConfiguracao &)> &parametrosDe = {},
    int segundosEntreTentativas = 5);
// Frees the data module (end of the program).
void Finalizar();

// The command-line tools of the program (no window): --gravar-senha, --configurar, --testar-impressora,
// --verificar, --ajuda.
// Returns -1 when the arguments ask for none of them, else the exit code.
int ExecutarFerramenta(int argc, char **argv);
