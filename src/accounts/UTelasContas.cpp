/*
 * Registers a factory for each accounts screen under its class name; every call builds a new
 * screen with the given parent.
 */
#include "UTelasContas.h"

#include "UContasPagar.h"
#include "UContasReceber.h"
#include "UTelas.h"

void RegistrarTelasContas() {
    Telas::Registrar(QStringLiteral("TFrmContasPagar"),
                     [](QWidget *dono) { return new TFrmContasPagar(dono); });
    Telas::Registrar(QStringLiteral("TFrmContasReceber"),
                     [](QWidget *dono) { return new TFrmContasReceber(dono); });
}
