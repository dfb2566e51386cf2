#pragma once
// The CPF (Brazilian individual tax number) check of the federal revenue: eleven digits, the last two
// modulo-11 check digits of the nine before.
#include <QString>

namespace Cpf {
// Points, hyphen and spaces around are ignored. Anything but eleven digits, and eleven equal
// digits ("111.111.111-11", whose check digits add up), is invalid.
bool Valido(const QString &cpf);
} // namespace Cpf
