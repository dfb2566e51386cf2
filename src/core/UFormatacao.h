#pragma once
// Brazilian number formats: decimal comma, point for thousands, whatever the machine's locale.
#include <QString>

class TMoeda;

namespace Formatacao {
// The masks the screens use: "#,##0.00", "#,###,##0.00", "#,0.00", "0.00" (and any mask of the form
// [#,]...0[.0...]: ',' anywhere before the point asks for thousands separators, the count of '0'/'#'
// after the point gives the decimals, all of them shown as '0'). Rounds half away from zero on the
// decimal value of the double, as a cashier would. Negative values get a leading '-'.
// An empty mask gives FloatToStr. NaN and infinities give "NAN", "INF" and "-INF".
QString FormatFloat(const QString &mascara, double valor);
// The same on the exact decimal value of a money amount (1.005 as money gives "1,01" with two decimals).
QString FormatFloat(const QString &mascara, TMoeda valor);
// Format("%w.dn") equivalent: thousands separators, d decimals, right-aligned in at least w characters.
QString FormatN(double valor, int decimais = 2, int largura = 0);
// The shortest general notation with up to 15 significant digits: 12.5 -> "12,5", 3 -> "3",
// 0.0001 -> "0,0001", 0.00001 -> "1E-5", 1e20 -> "1E20".
QString FloatToStr(double valor);
// Parses a number with the decimal comma; thousands points are allowed only in proper groups of three
// ("1.234,56", "-0,5", "12", "1.234" = 1234). A single point that cannot be a thousands group, with no
// comma, is taken as the decimal point ("12.50" = 12,5; "0.123" and "1234.567" likewise); "1.234.56"
// and "1,2,3" are malformed. Surrounding spaces are ignored. False when malformed or empty.
bool StrToFloat(const QString &texto, double &valor);
double StrToFloatDef(const QString &texto, double padrao);
// The same grammar without an exponent, read exactly into a money amount (no floating point on the
// way): "1.234,56" is 1234,56 to the ten-thousandth. More than four decimals are rounded to four.
// False when malformed, empty or beyond the range of money.
bool StrToMoeda(const QString &texto, TMoeda &valor);
// Money as the receipts print it: "1.234,56".
QString FormatarMoeda(double valor);
QString FormatarMoeda(TMoeda valor);
} // namespace Formatacao
