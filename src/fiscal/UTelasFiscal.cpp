#include "UTelasFiscal.h"

#include "UConfiguracaoFiscal.h"
#include "UPainelFiscal.h"
#include "UTelas.h"

void RegistrarTelasFiscal() {
    Telas::Registrar(QStringLiteral("TFrmConfiguracaoFiscal"),
                     [](QWidget *dono) { return new TFrmConfiguracaoFiscal(dono); });
    Telas::Registrar(QStringLiteral("TFrmPainelFiscal"),
                     [](QWidget *dono) { return new TFrmPainelFiscal(dono); });
}
