#include "UTelasFiscal.h"

#include "UCancelamentoNfce.h"
#include "UConfiguracaoFiscal.h"
#include "UInutilizacaoNfce.h"
#include "UPainelFiscal.h"
#include "UTelas.h"

void RegistrarTelasFiscal() {
    Telas::Registrar(QStringLiteral("TFrmConfiguracaoFiscal"),
                     [](QWidget *dono) { return new TFrmConfiguracaoFiscal(dono); });
    Telas::Registrar(QStringLiteral("TFrmPainelFiscal"),
                     [](QWidget *dono) { return new TFrmPainelFiscal(dono); });
    Telas::Registrar(QStringLiteral("TFrmCancelamentoNfce"),
                     [](QWidget *dono) { return new TFrmCancelamentoNfce(dono); });
    Telas::Registrar(QStringLiteral("TFrmInutilizacaoNfce"),
                     [](QWidget *dono) { return new TFrmInutilizacaoNfce(dono); });
}
