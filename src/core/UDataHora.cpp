#include "UDataHora.h"

#include <QRegularExpression>
#include <QTime>

#include <cmath>

// The integral part counts days from 30/12/1899 and the absolute value of the fraction is the time of
// day, also for negative values: -1.25 is 29/12/1899 06:00. Values that are not finite, or further than
// a billion days away, are no date at all (invalid QDate/QDateTime, empty text).

namespace {

constexpr qint64 DiaZero = 2415019; // Julian day of 30/12/1899
constexpr qint64 MsPorDia = 86400000;
constexpr double LimiteDias = 1e9;

// Day (as a Julian day) and milliseconds since midnight, the time rounded to the nearest millisecond; a
// time that rounds up to 24:00 is midnight of the following day.
bool Separa(double dias, qint64 &jd, int &ms) {
    if (!std::isfinite(dias) || std::fabs(dias) > LimiteDias) return false;
    const double inteiro = std::trunc(dias);
    qint64 dia = static_cast<qint64>(inteiro);
    qint64 m = std::llround(std::fabs(dias - inteiro) * MsPorDia);
    if (m >= MsPorDia) {
        m -= MsPorDia;
        ++dia;
    }
    jd = DiaZero + dia;
    ms = static_cast<int>(m);
    return true;
}

double Junta(qint64 jd, int ms) {
    const double dia = static_cast<double>(jd - DiaZero);
    const double fracao = static_cast<double>(ms) / MsPorDia;
    return dia < 0 ? dia - fracao : dia + fracao;
}

QString DoisDigitos(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString TextoData(qint64 jd) {
    const QDate d = QDate::fromJulianDay(jd);
    const int ano = d.year();
    QString a = QString::number(std::abs(ano)).rightJustified(4, u'0');
    if (ano < 0) a.prepend(u'-');
    return DoisDigitos(d.day()) + u'/' + DoisDigitos(d.month()) + u'/' + a;
}

// Seconds are cut, not rounded, as a clock shows them.
QString TextoHora(int ms) {
    const int s = ms / 1000;
    return DoisDigitos(s / 3600) + u':' + DoisDigitos(s / 60 % 60) + u':' + DoisDigitos(s % 60);
}

} // namespace

namespace DataHora {

// Only the date and the clock time count, whatever time zone `dt` carries.
double FromQDateTime(const QDateTime &dt) {
    if (!dt.isValid()) return Nenhuma;
    return Junta(dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
}

double FromQDate(const QDate &d) {
    return d.isValid() ? Junta(d.toJulianDay(), 0) : Nenhuma;
}

// A clock time skipped by a daylight-saving change (Brazil used to skip 00:00-01:00) has no local
// QDateTime; it is read with the offset in force the day before, which lands just past the gap on the
// same day (00:00 becomes 01:00), instead of giving an invalid value.
QDateTime ToQDateTime(double dias) {
    qint64 jd = 0;
    int ms = 0;
    if (!Separa(dias, jd, ms)) return QDateTime();
    const QDate data = QDate::fromJulianDay(jd);
    const QTime hora = QTime::fromMSecsSinceStartOfDay(ms);
    const QDateTime local(data, hora);
    if (local.isValid()) return local;
    const qint64 relogio = QDateTime(data, hora, Qt::UTC).toMSecsSinceEpoch();
    const int deslocamento =
        QDateTime::fromMSecsSinceEpoch(relogio - MsPorDia, Qt::UTC).toLocalTime().offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(relogio - qint64(deslocamento) * 1000, Qt::LocalTime);
}

bool Decode(double dias, QDate &data, int &ms) {
    qint64 jd = 0;
    if (!Separa(dias, jd, ms)) return false;
    data = QDate::fromJulianDay(jd);
    return data.isValid();
}

QDate ToQDate(double dias) {
    qint64 jd = 0;
    int ms = 0;
    return Separa(dias, jd, ms) ? QDate::fromJulianDay(jd) : QDate();
}

double Agora() {
    return FromQDateTime(QDateTime::currentDateTime());
}

// An impossible date or time gives 0 (no date).
double Encode(int ano, int mes, int dia, int hora, int minuto, int segundo, int ms) {
    const QDate d(ano, mes, dia);
    if (!d.isValid() || !QTime::isValid(hora, minuto, segundo, ms)) return Nenhuma;
    return Junta(d.toJulianDay(), QTime(hora, minuto, segundo, ms).msecsSinceStartOfDay());
}

// After rounding to the millisecond.
bool TemHora(double dias) {
    qint64 jd = 0;
    int ms = 0;
    return Separa(dias, jd, ms) && ms != 0;
}

QString ToText(double dias) {
    qint64 jd = 0;
    int ms = 0;
    if (!Separa(dias, jd, ms)) return QString();
    return ms == 0 ? TextoData(jd) : TextoData(jd) + u' ' + TextoHora(ms);
}

QString ToDateText(double dias) {
    qint64 jd = 0;
    int ms = 0;
    return Separa(dias, jd, ms) ? TextoData(jd) : QString();
}

QString ToDateTimeText(double dias) {
    qint64 jd = 0;
    int ms = 0;
    return Separa(dias, jd, ms) ? TextoData(jd) + u' ' + TextoHora(ms) : QString();
}

// Day and month take one or two digits, the year four; the time, when present, follows after spaces as
// h[h]:nn or h[h]:nn:ss. Surrounding spaces are ignored.
bool FromText(const QString &texto, double &dias) {
    static const QRegularExpression re(QStringLiteral(
        "^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})(?: +([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(texto.trimmed());
    if (!m.hasMatch()) return false;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const int hora = m.captured(4).toInt(); // an absent group gives 0
    const int minuto = m.captured(5).toInt();
    const int segundo = m.captured(6).toInt();
    if (!d.isValid() || !QTime::isValid(hora, minuto, segundo)) return false;
    dias = Junta(d.toJulianDay(), QTime(hora, minuto, segundo).msecsSinceStartOfDay());
    return true;
}

// Both follow the same millisecond rounding as ToQDate, so a value a hair before midnight belongs to
// the next day. Something that is no date gives 0.
double InicioDoDia(double dias) {
    qint64 jd = 0;
    int ms = 0;
    return Separa(dias, jd, ms) ? Junta(jd, 0) : Nenhuma;
}

double FimDoDia(double dias) {
    qint64 jd = 0;
    int ms = 0;
    return Separa(dias, jd, ms) ? Junta(jd, 86399000) : Nenhuma;
}

} // namespace DataHora
