#include "UTelasFiscal.h"

#include "UConfiguracaoFiscal.h"
#include "UTelas.h"

void RegistrarTelasFiscal() {
    Telas::Registrar(QStringLiteral("TFrmConfiguracaoFiscal"),
                     [](QWidget *dono) { return new TFrmConfiguracaoFiscal(dono); });
}
