/*
 * Checks a CPF by its characters, length and two check digits.
 */
#include "UCpf.h"

namespace Cpf {

bool Valido(const QString &cpf) {
    QString digitos;
    for (const QChar c : cpf.trimmed()) {
        if (c >= u'0' && c <= u'9')
            digitos += c;
        else if (c != u'.' && c != u'-')
            return false;
    }
    if (digitos.size() != 11) return false;
    if (digitos.count(digitos.at(0)) == 11) return false;
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (digitos.at(i).unicode() - u'0') * (n + 1 - i);
        // For "123.456.789-09" the first sum is 210, remainder 1, digit 0; the second is 255,
        // remainder 2, digit 11 - 2 = 9.
        const int resto = soma % 11;
        const int dv = resto < 2 ? 0 : 11 - resto;
        if (digitos.at(n).unicode() - u'0' != dv) return false;
    }
    return true;
}

} // namespace Cpf
