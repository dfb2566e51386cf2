#include "UFormatacao.h"

#include "UMoeda.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

// Digits are produced with std::to_chars / std::from_chars, which never look at the locale, and the
// separators are placed here.

namespace {

// A non-negative decimal number as digit strings; `fracao` holds every decimal there is (exact).
struct Decimal {
    std::string inteiro; // no leading zeros; empty for zero
    std::string fracao;
};

std::string SemZerosAEsquerda(const std::string &s) {
    const auto p = s.find_first_not_of('0');
    return p == std::string::npos ? std::string() : s.substr(p);
}

// The exact decimal expansion of a finite, non-negative double. A double is M * 2^(e - 53) with M below
// 2^53, so it has at most 53 - e decimals (never more than 1074).
Decimal Exato(double v) {
    Decimal d;
    if (v == 0) return d;
    int e = 0;
    std::frexp(v, &e);
    const int casas = std::min(std::max(0, 53 - e), 1074);
    char buf[1500];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, casas);
    const std::string s(buf, r.ptr);
    const auto ponto = s.find('.');
    d.inteiro = SemZerosAEsquerda(s.substr(0, ponto));
    if (ponto != std::string::npos) d.fracao = s.substr(ponto + 1);
    return d;
}

Decimal Exato(TMoeda m) {
    const std::int64_t raw = m.Raw();
    const std::uint64_t a = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    Decimal d;
    d.inteiro = SemZerosAEsquerda(std::to_string(a / 10000));
    std::string f = std::to_string(a % 10000);
    d.fracao = std::string(4 - f.size(), '0') + f;
    return d;
}

// Keeps `casas` decimals, rounding half away from zero (the magnitude goes up when the first dropped
// digit is 5 or more; the digits are exact, so this is the true half).
Decimal Arredonda(Decimal d, int casas) {
    if (static_cast<int>(d.fracao.size()) <= casas) {
        d.fracao.append(casas - d.fracao.size(), '0');
        return d;
    }
    const bool sobe = d.fracao[casas] >= '5';
    d.fracao.resize(casas);
    if (!sobe) return d;
    std::string todos = d.inteiro + d.fracao;
    int k = static_cast<int>(todos.size()) - 1;
    for (; k >= 0 && todos[k] == '9'; --k)
        todos[k] = '0';
    if (k >= 0)
        ++todos[k];
    else
        todos.insert(todos.begin(), '1');
    d.inteiro = SemZerosAEsquerda(todos.substr(0, todos.size() - casas));
    d.fracao = todos.substr(todos.size() - casas);
    return d;
}

bool Zero(const Decimal &d) {
    return d.inteiro.empty() && d.fracao.find_first_not_of('0') == std::string::npos;
}

// Writes a rounded number: at least `minInteiros` integer digits, points between groups of three when
// asked, and a comma before the decimals. A value that rounded to zero gets no sign.
QString Monta(bool negativo, const Decimal &d, int minInteiros, bool milhar) {
    std::string inteiro = d.inteiro;
    if (static_cast<int>(inteiro.size()) < minInteiros) inteiro.insert(0, minInteiros - inteiro.size(), '0');
    std::string s;
    if (negativo && !Zero(d)) s += '-';
    for (std::size_t k = 0; k < inteiro.size(); ++k) {
        if (milhar && k > 0 && (inteiro.size() - k) % 3 == 0) s += '.';
        s += inteiro[k];
    }
    if (!d.fracao.empty()) {
        s += ',';
        s += d.fracao;
    }
    return QString::fromLatin1(s);
}

struct Mascara {
    int minInteiros = 0;
    bool milhar = false;
    int casas = 0;
};

// Only the placeholders count: '0' before the point (minimum integer digits), ',' before the point
// (thousands), '0' or '#' after the point (decimals). Any other character is ignored.
Mascara LeMascara(const QString &mascara) {
    Mascara m;
    const qsizetype ponto = mascara.indexOf(u'.');
    const qsizetype fim = ponto < 0 ? mascara.size() : ponto;
    for (qsizetype k = 0; k < fim; ++k) {
        if (mascara[k] == u'0')
            ++m.minInteiros;
        else if (mascara[k] == u',')
            m.milhar = true;
    }
    if (ponto >= 0)
        for (qsizetype k = ponto + 1; k < mascara.size(); ++k)
            if (mascara[k] == u'0' || mascara[k] == u'#') ++m.casas;
    return m;
}

QString NaoFinito(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

namespace Formatacao {

QString FormatFloat(const QString &mascara, double valor) {
    if (mascara.isEmpty()) return FloatToStr(valor);
    if (!std::isfinite(valor)) return NaoFinito(valor);
    const Mascara m = LeMascara(mascara);
    return Monta(std::signbit(valor), Arredonda(Exato(std::fabs(valor)), m.casas), m.minInteiros, m.milhar);
}

QString FormatFloat(const QString &mascara, TMoeda valor) {
    if (mascara.isEmpty()) return FloatToStr(valor.ToDouble());
    const Mascara m = LeMascara(mascara);
    return Monta(valor.Raw() < 0, Arredonda(Exato(valor), m.casas), m.minInteiros, m.milhar);
}

QString FormatN(double valor, int decimais, int largura) {
    QString s;
    if (!std::isfinite(valor))
        s = NaoFinito(valor);
    else
        s = Monta(std::signbit(valor), Arredonda(Exato(std::fabs(valor)), std::max(0, decimais)), 1, true);
    return s.rightJustified(largura, u' ');
}

// Fifteen significant digits, trailing zeros dropped; plain notation while the decimal exponent lies
// between -4 and 14, scientific ("1,5E20", "1E-5") outside it.
QString FloatToStr(double valor) {
    if (!std::isfinite(valor)) return NaoFinito(valor);
    if (valor == 0) return QStringLiteral("0");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::scientific, 14);
    const std::string s(buf, r.ptr); // d.dddddddddddddde[+-]xx
    const auto e = s.find('e');
    std::string digitos = s.substr(0, 1) + s.substr(2, e - 2);
    const int exp10 = std::atoi(s.c_str() + e + 1);
    digitos.erase(digitos.find_last_not_of('0') + 1);

    std::string t = valor < 0 ? "-" : "";
    if (exp10 < -4 || exp10 >= 15) {
        t += digitos[0];
        if (digitos.size() > 1) t += ',' + digitos.substr(1);
        t += 'E' + std::to_string(exp10);
    } else if (exp10 < 0) {
        t += "0," + std::string(-exp10 - 1, '0') + digitos;
    } else {
        if (static_cast<int>(digitos.size()) <= exp10 + 1) {
            t += digitos + std::string(exp10 + 1 - digitos.size(), '0');
        } else {
            t += digitos.substr(0, exp10 + 1) + ',' + digitos.substr(exp10 + 1);
        }
    }
    return QString::fromLatin1(t);
}

namespace {
// A plain point typed as the decimal separator ("12.50", "0.5", "1234.5") becomes the decimal comma:
// a single point, no comma, and not a proper thousands group. "1.234" stays one thousand two hundred
// and thirty-four, as a Brazilian reads it.
QString PontoDecimal(const QString &t) {
    if (t.count(u'.') != 1 || t.contains(u',')) return t;
    static const QRegularExpression milhar(
        QStringLiteral("^[+-]?[1-9][0-9]{0,2}\\.[0-9]{3}([eE][+-]?[0-9]+)?$"));
    if (milhar.match(t).hasMatch()) return t;
    QString r = t;
    r.replace(u'.', u',');
    return r;
}
} // namespace

// Grammar: [sign] integer [',' digits] [('e'|'E') [sign] digits], where the integer is either plain
// digits or 1-3 digits (not starting with 0) followed by '.'-separated groups of exactly three; at least
// one digit before the exponent. The exponent makes FloatToStr's output readable back.
namespace {
// The number as C text ("-1234.56", "1e5"): the thousands points are dropped and the decimal comma
// becomes a point. False when malformed or empty.
bool TextoDecimal(const QString &texto, std::string &num, bool expoente) {
    const QString t = PontoDecimal(texto.trimmed());
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto digito = [&](qsizetype k) { return k < n && t[k] >= u'0' && t[k] <= u'9'; };
    num.clear();
    auto copia = [&]() { num += static_cast<char>(t[i++].unicode()); };

    if (i < n && (t[i] == u'-' || t[i] == u'+')) {
        if (t[i] == u'-') num += '-';
        ++i;
    }
    int digitos = 0;
    const qsizetype inicio = i;
    while (digito(i)) {
        copia();
        ++digitos;
    }
    if (i < n && t[i] == u'.') {
        const qsizetype primeiro = i - inicio;
        if (primeiro < 1 || primeiro > 3 || t[inicio] == u'0') return false;
        while (i < n && t[i] == u'.') {
            ++i;
            for (int k = 0; k < 3; ++k) {
                if (!digito(i)) return false;
                copia();
                ++digitos;
            }
        }
        if (digito(i)) return false;
    }
    if (i < n && t[i] == u',') {
        ++i;
        num += '.';
        while (digito(i)) {
            copia();
            ++digitos;
        }
    }
    if (digitos == 0) return false;
    if (expoente && i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        num += 'e';
        if (i < n && (t[i] == u'-' || t[i] == u'+')) {
            if (t[i] == u'-') num += '-';
            ++i;
        }
        if (!digito(i)) return false;
        while (digito(i))
            copia();
    }
    return i == n;
}
} // namespace

bool StrToFloat(const QString &texto, double &valor) {
    std::string num;
    if (!TextoDecimal(texto, num, true)) return false;
    double r = 0;
    const char *fim = num.data() + num.size();
    const auto res = std::from_chars(num.data(), fim, r, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != fim) return false;
    valor = r;
    return true;
}

bool StrToMoeda(const QString &texto, TMoeda &valor) {
    std::string num;
    if (!TextoDecimal(texto, num, false)) return false;
    // "12," and ",5" read as 12 and 0,5, as StrToFloat reads them
    if (!num.empty() && num.back() == '.') num.pop_back();
    const bool negativo = !num.empty() && num.front() == '-';
    if (num.size() > size_t(negativo) && num[negativo] == '.') num.insert(negativo, 1, '0');
    return TMoeda::FromDecimalBytes(num.data(), static_cast<qsizetype>(num.size()), valor);
}

double StrToFloatDef(const QString &texto, double padrao) {
    double v = 0;
    return StrToFloat(texto, v) ? v : padrao;
}

QString FormatarMoeda(double valor) {
    return FormatFloat(QStringLiteral("#,###,##0.00"), valor);
}

QString FormatarMoeda(TMoeda valor) {
    return FormatFloat(QStringLiteral("#,###,##0.00"), valor);
}

} // namespace Formatacao
