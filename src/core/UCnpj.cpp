#include "UCnpj.h"

namespace Cnpj {

namespace {
int Digito(const QString &base, int pesoInicial) {
    int soma = 0;
    int peso = pesoInicial;
    for (const QChar c : base) {
        soma += (c.unicode() - u'0') * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}
} // namespace

bool Valido(const QString &cnpj) {
    QString n = cnpj;
    n.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    if (n.isEmpty() || n.size() > 14) return false;
    n = n.rightJustified(14, QLatin1Char('0')).toUpper();
    for (int i = 0; i < 14; ++i) {
        const QChar c = n[i];
        const bool digito = c >= u'0' && c <= u'9';
        const bool letra = c >= u'A' && c <= u'Z';
        if (!(digito || (letra && i < 12))) return false;
    }
    if (n == QString(14, QLatin1Char('0'))) return false;
    const int d1 = Digito(n.left(12), 5);
    const int d2 = Digito(n.left(12) + QChar(u'0' + d1), 6);
    return n[12] == QChar(u'0' + d1) && n[13] == QChar(u'0' + d2);
}

} // namespace Cnpj
