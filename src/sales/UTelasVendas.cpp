#include "UTelasVendas.h"

#include "ULoginCancelamentos.h"
#include "UPedido.h"
#include "UTelas.h"
#include "UTipoPagamento.h"

void RegistrarTelasVendas() {
    Telas::Registrar(QStringLiteral("TFrmPedido"), [](QWidget *dono) { return new TFrmPedido(dono); });
    Telas::Registrar(QStringLiteral("TFrmTipoPagamento"),
                     [](QWidget *dono) { return new TFrmTipoPagamento(dono); });
    Telas::Registrar(QStringLiteral("TFrmLoginCancelamentos"),
                     [](QWidget *dono) { return new TFrmLoginCancelamentos(dono); });
}
