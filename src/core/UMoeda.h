#pragma once
// Money: a 64-bit count of ten-thousandths (four decimal places).
#include <QString>
#include <compare>
#include <cstdint>
#include <stdexcept>

// An amount beyond the 64-bit range of TMoeda: raised by its arithmetic instead of wrapping round.
class EEstouroMoeda : public std::overflow_error {
public:
    EEstouroMoeda() : std::overflow_error("Valor fora do limite.") {}
};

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

    static constexpr TMoeda FromCentavos(std::int64_t centavos) { return FromRaw(centavos) * 100; }

    // Sums, differences and products by a whole number are exact; a result beyond the 64-bit range
    // raises EEstouroMoeda.
    friend constexpr TMoeda operator+(TMoeda a, TMoeda b) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a.FValor, b.FValor, &r)) throw EEstouroMoeda();
        return FromRaw(r);
    }
    friend constexpr TMoeda operator-(TMoeda a, TMoeda b) {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a.FValor, b.FValor, &r)) throw EEstouroMoeda();
        return FromRaw(r);
    }
    friend constexpr TMoeda operator*(TMoeda a, std::int64_t n) {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a.FValor, n, &r)) throw EEstouroMoeda();
        return FromRaw(r);
    }
    friend constexpr TMoeda operator*(std::int64_t n, TMoeda a) { return a * n; }
    friend constexpr auto operator<=>(TMoeda, TMoeda) = default;

    // Rounded to whole cents, half away from zero (0,125 gives 0,13; -0,125 gives -0,13).
    TMoeda Centavos() const;
    bool EmCentavos() const { return FValor % 100 == 0; }
    // `percentual` percent of the amount, computed exactly and rounded once, half away from zero, to
    // whole cents (Centavo) or to ten-thousandths (DecimoMilesimo). 95,42 at 90% gives 85,88 in cents.
    enum class TArredondamento { Centavo, DecimoMilesimo };
    TMoeda Percentual(TMoeda percentual, TArredondamento arredondamento) const;

private:
    std::int64_t FValor = 0;
};
