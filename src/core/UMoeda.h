#pragma once
// Money: a 64-bit count of ten-thousandths (four decimal places).
#include <QString>
#include <compare>
#include <cstdint>

class TMoeda {
public:
    constexpr TMoeda() = default;
    // Rounds to the nearest ten-thousandth, ties to even (12.34567 -> 12.3457). The exact binary value of
    // the double decides: 0.00005 is a hair above the tie and gives 0.0001, 0.00015 a hair below and gives
    // 0.0001; an exact tie (0.03125 = 312.5 ten-thousandths) goes to the even count (0.0312). NaN gives 0;
    // values beyond the 64-bit range give the largest or smallest amount.
    static TMoeda FromDouble(double v);
    static constexpr TMoeda FromRaw(std::int64_t decimilesimos) {
        TMoeda m;
        m.FValor = decimilesimos;
        return m;
    }
    // Parses a decimal text with a point (as the database sends DECIMAL), e.g. "-12.3400"; false when
    // malformed or out of range. More than four decimals are rounded to four, ties to even.
    static bool FromDecimalText(const QString &texto, TMoeda &saida);
    // The same on bytes as the server sends them (no spaces around).
    static bool FromDecimalBytes(const char *texto, qsizetype tamanho, TMoeda &saida);

    constexpr std::int64_t Raw() const { return FValor; }
    double ToDouble() const;
    // Decimal text with a point and exactly four decimals, e.g. "-12.3457" (what the database receives).
    QString ToDecimalText() const;

    friend constexpr TMoeda operator+(TMoeda a, TMoeda b) { return FromRaw(a.FValor + b.FValor); }
    friend constexpr TMoeda operator-(TMoeda a, TMoeda b) { return FromRaw(a.FValor - b.FValor); }
    friend constexpr auto operator<=>(TMoeda, TMoeda) = default;

private:
    std::int64_t FValor = 0;
};
