/*
 * Gives Telas a name and a factory for each report screen. The factories are captureless lambdas
 * that take the owner widget and return a new screen built with it, so registering hands over only
 * the means to build one.
 */
#include "UTelasRelatorios.h"

#include "UTelas.h"

#include "URelAbc.h"
#include "URelCancelados.h"
#include "URelFechamento.h"
#include "URelNotasFiscais.h"
#include "URelVendas.h"
#include "URelatorioEstoque.h"

void RegistrarTelasRelatorios() {
    Telas::Registrar(QStringLiteral("TFrmRelAbc"), [](QWidget *dono) { return new TFrmRelAbc(dono); });
    // This key differs from its class name, while the other five match theirs exactly.
    Telas::Registrar(QStringLiteral("RelatorioEstoque"),
                     [](QWidget *dono) { return new TRelatorioEstoque(dono); });
    Telas::Registrar(QStringLiteral("TFrmRelFechamento"),
                     [](QWidget *dono) { return new TFrmRelFechamento(dono); });
    Telas::Registrar(QStringLiteral("TFrmRelCancelados"),
                     [](QWidget *dono) { return new TFrmRelCancelados(dono); });
    Telas::Registrar(QStringLiteral("TFrmRelVendas"), [](QWidget *dono) { return new TFrmRelVendas(dono); });
    Telas::Registrar(QStringLiteral("TFrmRelNotasFiscais"),
                     [](QWidget *dono) { return new TFrmRelNotasFiscais(dono); });
}
