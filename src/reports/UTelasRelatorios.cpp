#include "UTelasRelatorios.h"

#include "UTelas.h"

#ifdef VAREKO_REL_CATALOGO
#include "URelAbc.h"
#include "URelatorioEstoque.h"
#endif
#ifdef VAREKO_REL_CAIXA
#include "URelFechamento.h"
#endif
#ifdef VAREKO_REL_VENDAS
#include "URelCancelados.h"
#endif
#ifdef VAREKO_REL_VENDAS_CAIXA
#include "URelVendas.h"
#endif

// A screen joins when the subsystems whose data it reports are part of the build.
void RegistrarTelasRelatorios() {
#ifdef VAREKO_REL_CATALOGO
    Telas::Registrar(QStringLiteral("TFrmRelAbc"), [](QWidget *dono) { return new TFrmRelAbc(dono); });
    Telas::Registrar(QStringLiteral("RelatorioEstoque"),
                     [](QWidget *dono) { return new TRelatorioEstoque(dono); });
#endif
#ifdef VAREKO_REL_CAIXA
    Telas::Registrar(QStringLiteral("TFrmRelFechamento"),
                     [](QWidget *dono) { return new TFrmRelFechamento(dono); });
#endif
#ifdef VAREKO_REL_VENDAS
    Telas::Registrar(QStringLiteral("TFrmRelCancelados"),
                     [](QWidget *dono) { return new TFrmRelCancelados(dono); });
#endif
#ifdef VAREKO_REL_VENDAS_CAIXA
    Telas::Registrar(QStringLiteral("TFrmRelVendas"), [](QWidget *dono) { return new TFrmRelVendas(dono); });
#endif
}
