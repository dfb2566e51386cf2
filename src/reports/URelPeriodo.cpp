#include "URelPeriodo.h"

#include "UDataHora.h"
#include "UMensagem.h"

#include <QDateEdit>

namespace RelPeriodo {

bool Checar(const QDateEdit &ini, const QDateEdit &fim, TPeriodo &periodo, QWidget *dono) {
    const QDate i = ini.date();
    const QDate f = fim.date();
    if (!i.isValid() || !f.isValid())
        Mensagem::Mostrar(QStringLiteral("Data Inválida!"), QStringLiteral("Pedido de Venda"), TIcone::Aviso,
                          dono);
    const double dIni = i.isValid() ? DataHora::FromQDate(i) : 0;
    const double dFim = f.isValid() ? DataHora::FromQDate(f) : 0;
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
