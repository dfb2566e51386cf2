#pragma once
// A Qt item model over a memory table, so grids show it and follow its refills.
// By default every column is shown with its name as title and its text reading; a screen may choose
// the columns, their titles and a display format each (a number mask such as "#,##0.00").
#include "UMemTable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <functional>

class TMemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using TFormatador = std::function<QString(const TCampo &)>;
    struct TColunaGrade {
        QString Campo;
        QString Titulo;
        QString Mascara; // number mask (money columns on their exact value); empty: the field's text reading
        TFormatador Formatador; // wins over Mascara when set
        Qt::Alignment Alinhamento = {};
    };

    // The background of a whole row (a row that asks for attention); an invalid colour: the grid's own.
    using TCorLinha = std::function<QColor(const TMemTable &tabela, int linha)>;

    explicit TMemTableModel(TMemTable *tabela, QObject *pai = nullptr);
    // Chooses the columns shown (empty: every column of the table, as loaded).
    void DefinirColunas(std::vector<TColunaGrade> colunas);
    void DefinirCorLinha(TCorLinha cor);
    TMemTable *Tabela() const { return FTabela; }
    // The table's field shown in a column of the grid (empty for a column out of range).
    QString CampoDaColuna(int coluna) const;

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    // Part of a longer list: the grid asks for the next page as the operator scrolls to the end.
    bool canFetchMore(const QModelIndex &pai) const override;
    void fetchMore(const QModelIndex &pai) override;

private:
    int ColunaDaTabela(int coluna) const;
    void MapearColunas();
    QPointer<TMemTable> FTabela;
    std::vector<TColunaGrade> FColunas;
    TCorLinha FCorLinha;
    std::vector<int> FIndices; // table column of each chosen column (-1: not in the table), kept per load
};
