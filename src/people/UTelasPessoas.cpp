/*
 * Ties four dialogs to their class names, each with a function that builds one for a given owner.
 * The name must match the caller's text exactly, as "TFrmConsultaLogin" does in the staff screen.
 */
#include "UTelasPessoas.h"

#include "UConsultaLogin.h"
#include "UConsultaVendedor.h"
#include "UTelas.h"
#include "UUsuario.h"
#include "UVendedor.h"

void RegistrarTelasPessoas() {
    Telas::Registrar(QStringLiteral("TFrmVendedor"), [](QWidget *dono) { return new TFrmVendedor(dono); });
    Telas::Registrar(QStringLiteral("TFrmConsultaVendedor"),
                     [](QWidget *dono) { return new TFrmConsultaVendedor(dono); });
    Telas::Registrar(QStringLiteral("TFrmConsultaLogin"),
                     [](QWidget *dono) { return new TFrmConsultaLogin(dono); });
    Telas::Registrar(QStringLiteral("TFrmUsuario"), [](QWidget *dono) { return new TFrmUsuario(dono); });
}
