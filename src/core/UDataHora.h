#pragma once
// Date-times as a double counting days since 30/12/1899; the fraction is the time of day; 0 means no date.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace DataHora {
constexpr double Nenhuma = 0.0;
double FromQDateTime(const QDateTime &dt); // local, naive date-time; an invalid one gives 0
double FromQDate(const QDate &d);
QDateTime ToQDateTime(double dias); // to the millisecond, rounded to the nearest one
QDate ToQDate(double dias);
// The day and the milliseconds since its midnight, the time rounded to the millisecond (a time that
// rounds up to 24:00 is midnight of the next day); false when the value is no date at all.
bool Decode(double dias, QDate &data, int &ms);
double Agora(); // now, local time
double Encode(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0, int ms = 0);
bool TemHora(double dias); // the time of day is not zero
// "dd/mm/yyyy", followed by " hh:nn:ss" only when the time is not zero (0 gives "30/12/1899").
QString ToText(double dias);
// Always "dd/mm/yyyy" (the short date), and always "dd/mm/yyyy hh:nn:ss" (short date and long time).
QString ToDateText(double dias);
QString ToDateTimeText(double dias);
// Parses "dd/mm/yyyy" or "dd/mm/yyyy hh:nn[:ss]"; false when malformed or not a real date.
bool FromText(const QString &texto, double &dias);
// Report periods: 00:00:00 of the day, and 23:59:59 of the day.
double InicioDoDia(double dias);
double FimDoDia(double dias);
} // namespace DataHora
