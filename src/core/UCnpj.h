#pragma once
// The CNPJ (Brazilian company tax number) check of the federal revenue: two modulo-11 check digits.
#include <QString>

namespace Cnpj {
// Points, slash and hyphen are ignored; a shorter number is taken with zeros on the left. The 12
// first characters may be letters (the alphanumeric CNPJ: each character counts as its code minus
// 48), the last two are the check digits. Empty, all zeros, longer than 14 characters or with any
// other character is invalid.
bool Valido(const QString &cnpj);
} // namespace Cnpj
