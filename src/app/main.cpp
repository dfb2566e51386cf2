#include "UAplicacao.h"
#include "UInicio.h"
#include "ULogin.h"
#include "UMemoria.h"
#include "URegistroTelas.h"
#include "U_Dm.h"

#include <QLocale>

int main(int argc, char **argv) {
    if (const int codigo = ExecutarFerramenta(argc, argv); codigo >= 0) return codigo;

    Memoria::AplicarPolitica();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAplicacao app(argc, argv);
    if (!Iniciar(app)) return 1;
    RegistrarTelas();

    int saida = 1;
    {
        // The login window is the program's main window: creating it loads the company and checks
        // for updates; the program ends when it (or the main window after a login) closes.
        TFrmLogin login;
        FrmLogin = &login;
        if (!login.SemEmpresa()) {
            login.show();
            saida = TAplicacao::exec();
        }
        FrmLogin = nullptr;
    }
    Finalizar();
    return saida;
}
