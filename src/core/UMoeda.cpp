#include "UMoeda.h"

#include <cmath>
#include <limits>

namespace {
constexpr std::int64_t MaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MinRaw = std::numeric_limits<std::int64_t>::min();
} // namespace

// v * 10000 is exact in the x87 extended format (53-bit significand times the 10 significant bits of
// 10000), so nearbyintl sees the double's exact value and ties go to the even count under the default
// rounding mode. NaN gives 0; values beyond the 64-bit range stick to its ends.
TMoeda TMoeda::FromDouble(double v) {
    if (std::isnan(v)) return TMoeda();
    const long double r = std::nearbyintl(static_cast<long double>(v) * 10000.0L);
    if (r >= 9223372036854775808.0L) // 2^63
        return FromRaw(MaxRaw);
    if (r <= -9223372036854775808.0L) return FromRaw(MinRaw);
    return FromRaw(static_cast<std::int64_t>(r));
}

// Accepts an optional sign, at least one digit, and optionally a point followed by at least one digit.
// More than four decimals are rounded to four, ties to even (as FromDouble does); an amount beyond the
// 64-bit range is malformed.
namespace {
// The parser over any character sequence (the text of an edit, or the bytes the server sends).
template <class Seq> bool LerDecimal(const Seq &t, qsizetype n, TMoeda &saida) {
    qsizetype i = 0;
    bool negativo = false;
    if (i < n && (t[i] == '-' || t[i] == '+')) {
        negativo = t[i] == '-';
        ++i;
    }
    auto digito = [&](qsizetype k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    if (!digito(i)) return false;

    // Magnitude in ten-thousandths; the negative end of the range is one larger than the positive one.
    const std::uint64_t limite = negativo ? std::uint64_t(MaxRaw) + 1 : std::uint64_t(MaxRaw);
    std::uint64_t inteiro = 0;
    while (digito(i)) {
        const int d = static_cast<int>(t[i] - '0');
        if (inteiro > (limite - d) / 10) return false;
        inteiro = inteiro * 10 + d;
        ++i;
    }
    if (inteiro > limite / 10000) return false;
    std::uint64_t valor = inteiro * 10000;

    int decimais = 0;
    bool arredonda = false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digito(i)) return false;
        std::uint64_t fracao = 0;
        int primeiroResto = -1;    // first digit beyond the fourth decimal
        bool restoNaoZero = false; // any non-zero digit after that one
        while (digito(i)) {
            const int d = static_cast<int>(t[i] - '0');
            if (decimais < 4)
                fracao = fracao * 10 + d;
            else if (primeiroResto < 0)
                primeiroResto = d;
            else if (d != 0)
                restoNaoZero = true;
            ++decimais;
            ++i;
        }
        for (int k = decimais; k < 4; ++k)
            fracao *= 10;
        if (valor > limite - fracao) return false;
        valor += fracao;
        if (primeiroResto > 5 || (primeiroResto == 5 && (restoNaoZero || (valor % 2) != 0))) arredonda = true;
    }
    if (i != n) return false;
    if (arredonda) {
        if (valor == limite) return false;
        ++valor;
    }
    saida =
        TMoeda::FromRaw(negativo ? static_cast<std::int64_t>(0 - valor) : static_cast<std::int64_t>(valor));
    return true;
}
} // namespace

bool TMoeda::FromDecimalText(const QString &texto, TMoeda &saida) {
    struct TCaracteres {
        const QChar *p;
        int operator[](qsizetype k) const { return p[k].unicode(); }
    };
    const QString t = texto.trimmed();
    return LerDecimal(TCaracteres{t.constData()}, t.size(), saida);
}

bool TMoeda::FromDecimalBytes(const char *texto, qsizetype tamanho, TMoeda &saida) {
    return LerDecimal(texto, tamanho, saida);
}

double TMoeda::ToDouble() const {
    // Exact for |FValor| < 2^53; one correctly rounded division gives the nearest double.
    return static_cast<double>(FValor) / 10000.0;
}

QString TMoeda::ToDecimalText() const {
    const bool negativo = FValor < 0;
    const std::uint64_t m =
        negativo ? 0 - static_cast<std::uint64_t>(FValor) : static_cast<std::uint64_t>(FValor);
    QString s = QString::number(m / 10000) + u'.' + QString::number(m % 10000).rightJustified(4, u'0');
    return negativo ? u'-' + s : s;
}

namespace {
__extension__ typedef __int128 TInt128; // the exact product of two amounts

// numerador / divisor rounded half away from zero (divisor > 0); EEstouroMoeda beyond the 64-bit range.
std::int64_t DividirArredondando(TInt128 numerador, TInt128 divisor) {
    const bool negativo = numerador < 0;
    const TInt128 m = negativo ? -numerador : numerador;
    TInt128 q = m / divisor;
    if ((m % divisor) * 2 >= divisor) ++q;
    if (negativo) q = -q;
    if (q > MaxRaw || q < MinRaw) throw EEstouroMoeda();
    return static_cast<std::int64_t>(q);
}
} // namespace

TMoeda TMoeda::Centavos() const {
    return FromRaw(DividirArredondando(FValor, 100)) * 100;
}

TMoeda TMoeda::Percentual(TMoeda percentual, TArredondamento arredondamento) const {
    // amount x (percentual / 100): both in ten-thousandths, so the exact product in ten-thousandths is
    // FValor x percentual.FValor / 1 000 000; in cents it is that divided by 100 more.
    const TInt128 produto = static_cast<TInt128>(FValor) * percentual.FValor;
    if (arredondamento == TArredondamento::Centavo)
        return FromCentavos(DividirArredondando(produto, 100000000));
    return FromRaw(DividirArredondando(produto, 1000000));
}
