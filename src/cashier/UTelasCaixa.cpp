/*
 * Ties the class names of the register screens to factories that build each one for a given owner.
 * The names are plain strings, so the compiler does not notice when one stops matching the name
 * used to open the screen.
 */
#include "UTelasCaixa.h"

#include "UAberturaCaixa.h"
#include "UCaixa.h"
#include "UConsultaCaixa.h"
#include "UFechamentoCaixa.h"
#include "USangria.h"
#include "UTelas.h"

void RegistrarTelasCaixa() {
    Telas::Registrar(QStringLiteral("TFrmCaixa"), [](QWidget *dono) { return new TFrmCaixa(dono); });
    Telas::Registrar(QStringLiteral("TFrmConsultaCaixa"),
                     [](QWidget *dono) { return new TFrmConsultaCaixa(dono); });
    Telas::Registrar(QStringLiteral("TFrmAberturaCaixa"),
                     [](QWidget *dono) { return new TFrmAberturaCaixa(dono); });
    Telas::Registrar(QStringLiteral("TFrmSangria"), [](QWidget *dono) { return new TFrmSangria(dono); });
    Telas::Registrar(QStringLiteral("TFrmFechamentoCaixa"),
                     [](QWidget *dono) { return new TFrmFechamentoCaixa(dono); });
}
