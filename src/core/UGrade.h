#pragma once
// A grid bound to a memory table: read-only, whole-row selection, its highlighted row always the
// table's current row.
#include "UMemTable.h"
#include "UMemTableModel.h"

#include <QHeaderView>
#include <QTableView>
#include <functional>

namespace Grade {

// One column of a grid: the table's field, its title, a number mask and an alignment (both optional).
inline TMemTableModel::TColunaGrade Coluna(const QString &campo, const QString &titulo,
                                           const QString &mascara = {}, Qt::Alignment alinhamento = {}) {
    TMemTableModel::TColunaGrade c;
    c.Campo = campo;
    c.Titulo = titulo;
    c.Mascara = mascara;
    c.Alinhamento = alinhamento;
    return c;
}

// Column widths in pixels, left to right (the last column takes the rest of the grid).
inline void Larguras(QTableView *grade, std::initializer_list<int> larguras) {
    int i = 0;
    for (const int l : larguras)
        grade->setColumnWidth(i++, l);
}

// What a screen does with its grid.
struct TOpcoes {
    // The table's current row changed, whatever moved it (a click, a key, a search, a sort, a refill):
    // the screen shows that row's fields.
    std::function<void()> AoMudar;
    // Enter on the grid or a double click on a row (a look-up's "Confirmar"). Without it Enter moves on
    // as it does elsewhere on the window.
    std::function<void()> AoConfirmar;
    // A click on a column title sorts the table by that column (again: the other way round).
    bool Ordenavel = false;
};

// Binds a read-only, whole-row grid to `tabela`: the highlighted row is always the table's current
// row, whatever moved either (a click, arrows, Page Up/Down, Home/End, a search, a sort), so what the
// screen shows and acts on is the row the operator sees. Tab leaves the grid.
TMemTableModel *Ligar(QTableView *grade, TMemTable &tabela, std::vector<TMemTableModel::TColunaGrade> colunas,
                      TOpcoes opcoes);

// The binding with a screen's reaction to the row changing (the common case of a records screen).
inline TMemTableModel *Ligar(QTableView *grade, TMemTable &tabela,
                             std::vector<TMemTableModel::TColunaGrade> colunas = {},
                             std::function<void()> aoMudar = {}) {
    TOpcoes opcoes;
    opcoes.AoMudar = std::move(aoMudar);
    return Ligar(grade, tabela, std::move(colunas), std::move(opcoes));
}

// After a save and refill, makes the saved record the current row: the one whose `campo` is `codigo`,
// or for a new record (codigo 0) the one with the highest code, the last one the database numbered.
bool IrParaRegistro(TMemTable &tabela, const QString &campo, qint64 codigo);

} // namespace Grade
