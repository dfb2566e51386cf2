#include "URelPeriodo.h"

#include "UCampoData.h"
#include "UDataHora.h"
#include "UMensagem.h"

#include <QDateEdit>

namespace RelPeriodo {

bool Checar(const QDateEdit &ini, const QDateEdit &fim, TPeriodo &periodo, QWidget *dono) {
    // An empty field is a date that cannot be read: no date (0).
    const double dIni = CampoData::Ler(&ini);
    const double dFim = CampoData::Ler(&fim);
    if (dIni <= 0 || dFim <= 0)
        Mensagem::Mostrar(QStringLiteral("Data Inválida!"), QStringLiteral("Pedido de Venda"), TIcone::Aviso,
                          dono);
    if (dFim < dIni) {
        Mensagem::Mostrar(QStringLiteral("Período Inválido!"), QStringLiteral("Pedido de Venda"),
                          TIcone::Aviso, dono);
        return false;
    }
    // Only the day counts: the first at 00:00:00, the last at 23:59:59.
    periodo.Dtaini = dIni > 0 ? DataHora::InicioDoDia(dIni) : dIni;
    periodo.Dtafim = dFim > 0 ? DataHora::FimDoDia(dFim) : dFim;
    return true;
}

bool Positivo(const TPeriodo &periodo) {
    return periodo.Dtaini > 0 && periodo.Dtafim > 0;
}

} // namespace RelPeriodo
