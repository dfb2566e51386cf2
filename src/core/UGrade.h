#pragma once
// A grid bound to a memory table: read-only, whole-row selection, following and setting the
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

// Binds a read-only, whole-row grid to `tabela`: the grid shows the table's current row, moving in
// the grid moves the table, and a click on a row runs `aoClicar` (after the table moved there).
// Column widths in pixels, left to right (the last column takes the rest of the grid).
inline void Larguras(QTableView *grade, std::initializer_list<int> larguras) {
    int i = 0;
    for (const int l : larguras)
        grade->setColumnWidth(i++, l);
}

inline TMemTableModel *Ligar(QTableView *grade, TMemTable &tabela,
                             std::vector<TMemTableModel::TColunaGrade> colunas = {},
                             std::function<void()> aoClicar = {}) {
    auto *modelo = new TMemTableModel(&tabela, grade);
    if (!colunas.empty()) modelo->DefinirColunas(std::move(colunas));
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setWordWrap(false);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->setVisible(false);
    grade->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto mostrarLinha = [grade, &tabela] {
        const int linha = tabela.RecNo();
        if (linha < 0) return;
        const QModelIndex atual = grade->currentIndex();
        if (atual.isValid() && atual.row() == linha) return;
        grade->setCurrentIndex(grade->model()->index(linha, atual.isValid() ? atual.column() : 0));
    };
    QObject::connect(&tabela, &TMemTable::LinhaAtualMudou, grade, mostrarLinha);
    // After the model has reset itself (it connected first).
    QObject::connect(&tabela, &TMemTable::Recarregada, grade, mostrarLinha);
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, grade,
                     [&tabela](const QModelIndex &atual) {
                         if (atual.isValid() && atual.row() != tabela.RecNo()) tabela.SetRecNo(atual.row());
                     });
    if (aoClicar)
        QObject::connect(grade, &QAbstractItemView::clicked, grade,
                         [&tabela, acao = std::move(aoClicar)](const QModelIndex &i) {
                             if (!i.isValid()) return;
                             tabela.SetRecNo(i.row());
                             acao();
                         });
    mostrarLinha();
    return modelo;
}

} // namespace Grade
