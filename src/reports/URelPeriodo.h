#pragma once
// The period of the report screens: two date pickers read as whole days, from 00:00:00 of the first
// to 23:59:59 of the last, with the screens' common checks.
class QDateEdit;
class QWidget;

namespace RelPeriodo {

struct TPeriodo {
    double Dtaini = 0; // 00:00:00 of the first day
    double Dtafim = 0; // 23:59:59 of the last day
};

// Checks 1 and 2: a date that cannot be read (an empty field) shows "Data Inválida!" (and the checks
// go on with it as no date); an end before the start shows "Período Inválido!" and gives false. Both
// captioned "Pedido de Venda", warning icon.
bool Checar(const QDateEdit &ini, const QDateEdit &fim, TPeriodo &periodo, QWidget *dono);
// Check 3: both dates after 30/12/1899.
bool Positivo(const TPeriodo &periodo);

} // namespace RelPeriodo
