#pragma once
// Small behaviours the screens give their controls: letter case and digits-only edits, actions on
// entering or leaving a control, the index of a radio group, and the platform's conversions of typed
// text with their messages.
#include <QString>
#include <functional>

class QGroupBox;
class QLineEdit;
class QWidget;

namespace Controles {
void Maiusculas(QLineEdit *edit); // typed letters become upper case
void Minusculas(QLineEdit *edit);
void SoDigitos(QLineEdit *edit);
// `acao` runs when the control loses the focus to another control, or gets it; not when the
// window itself loses or regains the focus (a message box, another window), nor while the screen
// holding the control is being destroyed (the action may use the screen freely).
void AoSair(QWidget *controle, std::function<void()> acao);
void AoEntrar(QWidget *controle, std::function<void()> acao);
// Leaving `controle` forward (Tab, or Enter as Tab) puts the focus on `proximo`.
void AoSairIrPara(QWidget *controle, QWidget *proximo);
// A radio group is a group box of radio buttons: the index of the checked one in their order, -1
// for none; DefinirOpcao(-1) clears the choice.
int IndiceOpcao(const QGroupBox *grupo);
void DefinirOpcao(QGroupBox *grupo, int indice);
} // namespace Controles

namespace Conversao {
// Throw EConversao with the platform's message ("'x' não é um valor inteiro válido").
int StrToInt(const QString &texto);
// Brazilian notation (decimal comma, thousands points in groups of three).
double StrToFloat(const QString &texto);
// The same, the message naming the field the text came from ("Frete: '' não é um valor numérico válido").
int StrToInt(const QString &texto, const QString &campo);
double StrToFloat(const QString &texto, const QString &campo);
// Never throw: `padrao` when the text is not a number.
int StrToIntDef(const QString &texto, int padrao);
} // namespace Conversao
