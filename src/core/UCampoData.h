#pragma once
// The behaviour every date field of the screens shares (a QDateEdit with its calendar):
// - it may be empty, and empty it shows nothing;
// - a date is typed whole, "ddmmaaaa": the first digit typed after entering or clicking into the
//   field starts from the day, wherever the cursor stands;
// - opened on an empty field, the calendar shows today;
// - a year before 1900 or after 2100 is refused on leaving the field (or on Enter) with a message,
//   and the field gets back the date it had on entering.
// Values are the program's days since 30/12/1899 (0 = no date).
// Masked date edits ("99/99/9999", empty "  /  /    ") get the same typing and the same year check.
#include <QString>

class QDateEdit;
class QLineEdit;

namespace CampoData {
constexpr int AnoMinimo = 1900;
constexpr int AnoMaximo = 2100;

// The message shown when a typed year is out of range.
QString MensagemAnoInvalido();

// Gives `campo` this behaviour (its format, calendar and range too) and empties it.
void Preparar(QDateEdit *campo);
bool Vazio(const QDateEdit *campo);
void Limpar(QDateEdit *campo);
// Shows the day of `dias` (the time is dropped); a value not after 30/12/1899 empties the field.
void Mostrar(QDateEdit *campo, double dias);
// The day shown (time 00:00), 0 when empty.
double Ler(const QDateEdit *campo);

// For a masked date edit: the first digit typed after entering or clicking goes to the day; a complete
// date whose year is out of range is refused on leaving (or on Enter) and the edit gets back its text.
void PrepararMascara(QLineEdit *campo);
} // namespace CampoData
