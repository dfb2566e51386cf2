#pragma once
// Field handling shared by the payables and receivables screens: date edits
// that may be left empty, integer and amount fields, upper-case and digits-only
// edits, and the check made on leaving an amount field.
#include "UMemTableModel.h"
#include "UMoeda.h"

#include <QString>

class QLineEdit;

namespace CamposContas {

// The text of an empty date edit.
QString DataVazia();
// A masked date edit ("dd/mm/yyyy"); empty it shows "  /  /    ". Typed and checked as every date
// field (CampoData::PrepararMascara).
void PrepararData(QLineEdit *edit);
// Shows the day of `dias`, or the empty mask when the value is not after
// 30/12/1899.
void MostrarData(QLineEdit *edit, double dias);
// The date typed, 0 when the edit shows the empty mask; EConversao when it is
// not a valid date.
double LerData(const QLineEdit *edit);
// The integer typed, 0 when empty; EConversao when it is not an integer.
int LerInteiro(const QLineEdit *edit);

// A number in Brazilian notation ("1.234,5", "2500", "-0,5") as an exact
// amount; false when it is not one.
bool LerNumero(const QString &texto, TMoeda &valor);
// An amount for saving: every dot removed, then read as a number; anything else
// counts as 0.
TMoeda LerValor(const QString &texto);

// Leaving the edit (to another control of the window): a number is rewritten as
// "#,##0.00"; anything else gets "Por favor, insira um valor numérico válido."
// and the focus goes back to it.
void FormatarValorAoSair(QLineEdit *edit);

// Grid columns: a date as "dd/mm/yyyy" (empty for no date) and an amount as "#,##0.00".
TMemTableModel::TColunaGrade ColunaData(const QString &campo, const QString &titulo);
TMemTableModel::TColunaGrade ColunaValor(const QString &campo, const QString &titulo);

// What a bill needs before it is saved: a description, a due date and an amount above 0. Empty
// when it has them; otherwise the message naming what is missing.
QString FaltaParaSalvar(const QString &descricao, double vencimento, TMoeda valor, const QString &nomeValor);

// What both controllers say after a save: "Dados gravados com sucesso." or "Erro ao gravados os dados.".
void AvisarGravacao(bool ok);

} // namespace CamposContas
