#pragma once
// Text fields sized to the columns they are saved in: typing stops at the column's size, and a save
// is refused, naming the field, when a text would not fit (the database would refuse it whole).
#include <QLineEdit>
#include <QString>
#include <vector>

namespace TamanhoCampos {

struct TCampo {
    QLineEdit *Edit;
    int Tamanho;  // characters the column holds
    QString Nome; // the field as the operator reads it ("E-mail")
};
using TLista = std::vector<TCampo>;

// A smaller limit of the screen's own stays.
inline void Limitar(const TLista &campos) {
    for (const TCampo &c : campos)
        c.Edit->setMaxLength(std::min(c.Edit->maxLength(), c.Tamanho));
}

// "E-mail: no máximo 150 caracteres." for the first field whose text is longer than its column;
// empty when every text fits.
inline QString Excedido(const TLista &campos) {
    for (const TCampo &c : campos)
        if (c.Edit->text().size() > c.Tamanho)
            return QStringLiteral("%1: no máximo %2 caracteres.").arg(c.Nome).arg(c.Tamanho);
    return {};
}

} // namespace TamanhoCampos
