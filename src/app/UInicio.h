#pragma once
// Start-up: style, title, settings and the data module, before any window exists.
#include "UConfiguracao.h"

#include <functional>

class QApplication;

// Sets the pt-BR locale and Qt's Portuguese translations, applies the light style and the title
// "Vareko", reads the settings and creates the data module DM, which opens the connection. On a
// settings or connection error shows the standard error box and returns false: the program must end
// without showing a window.
bool Iniciar(
    QApplication &app,
    const std::function<TConfiguracao()> &lerConfiguracao = [] { return TConfiguracao::Carregar(); });
// Frees the data module (end of the program).
void Finalizar();

// The command-line tools of the program (no window): --gravar-senha, --configurar, --testar-impressora,
// --verificar, --ajuda.
// Returns -1 when the arguments ask for none of them, else the exit code.
int ExecutarFerramenta(int argc, char **argv);
