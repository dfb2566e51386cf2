#pragma once
// The register's printed slips on the 48-column receipt printer: the withdrawal
// voucher and the register summary, as the lines sent to the printer (tags
// included).
#include "UMoeda.h"

#include <QString>
#include <QStringList>
#include <array>

namespace ComprovanteCaixa {
constexpr int Colunas = 48;
// Padded with spaces to 48 columns, half of the free width (rounded down) on
// the left; a longer text is cut at 48.
QString Centralizar(const QString &texto);

struct TSangria {
    QString Operador; // the logged user's name
    QString Motivo;
    QString Valor; // as shown on the screen
    QString Caixa;
};
QStringList Sangria(const TSangria &s, double agora);

// The booked totals in the order Dinheiro, Debito, Credito, Pix, Outros,
// Sangria, Troco.
QStringList Resumo(const std::array<TMoeda, 7> &totais, const QString &caixa, double agora);

// Sends the lines to the receipt printer: tags decoded, one copy, full cut.
// Throws on a printer error.
void Imprimir(const QStringList &linhas);
} // namespace ComprovanteCaixa
