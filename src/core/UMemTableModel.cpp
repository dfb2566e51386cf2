/*
 * Presents a TMemTable to Qt views by turning the table's signals into the begin/end calls a model
 * must make. Cell values are read from the table on request; what is kept here is the column
 * choice, the row colour function and an index of field positions. A chosen grid column goes
 * through that index to a table column before data() reads the cell, so the index has to be
 * rebuilt whenever the choice or the table's fields change. With no columns chosen, grid and table
 * columns coincide.
 */
#include "UMemTableModel.h"

#include "UFormatacao.h"

TMemTableModel::TMemTableModel(TMemTable *tabela, QObject *pai) : QAbstractTableModel(pai), FTabela(tabela) {
    // A refill may move or drop fields, so their positions are looked up again inside the reset,
    // before a view reads a cell.
    connect(tabela, &TMemTable::Recarregada, this, [this] {
        beginResetModel();
        MapearColunas();
        endResetModel();
    });
    // Qt wants beginInsertRows before the row count changes and endInsertRows after it, so the
    // table has to emit the two signals around each append, in this order.
    connect(tabela, &TMemTable::AntesDeAcrescentar, this,
            [this](int primeira, int ultima) { beginInsertRows(QModelIndex(), primeira, ultima); });
    connect(tabela, &TMemTable::LinhasAcrescentadas, this, [this] { endInsertRows(); });
    // Prepended rows take the positions from 0: with quantas = 50 the views are told of rows 0 to
    // 49, and the existing rows shift down by 50.
    connect(tabela, &TMemTable::AntesDeAntepor, this,
            [this](int quantas) { beginInsertRows(QModelIndex(), 0, quantas - 1); });
    connect(tabela, &TMemTable::LinhasAntepostas, this, [this] { endInsertRows(); });
    // The field index is kept here, since it depends on the fields and not on the order of the
    // rows.
    connect(tabela, &TMemTable::Reordenada, this, [this] {
        beginResetModel();
        endResetModel();
    });
    MapearColunas();
}

QString TMemTableModel::CampoDaColuna(int coluna) const {
    // columnCount() is 0 once the table has been destroyed, so this check also guards the use of
    // FTabela below.
    if (coluna < 0 || coluna >= columnCount()) return {};
    if (!FColunas.empty()) return FColunas[static_cast<size_t>(coluna)].Campo;
    return FTabela->Colunas()[static_cast<size_t>(coluna)].Nome;
}

void TMemTableModel::MapearColunas() {
    FIndices.clear();
    if (!FTabela) return;
    for (const TColunaGrade &c : FColunas)
        FIndices.push_back(FTabela->IndiceCampo(c.Campo));
}

void TMemTableModel::DefinirColunas(std::vector<TColunaGrade> colunas) {
    beginResetModel();
    FColunas = std::move(colunas);
    MapearColunas();
    endResetModel();
}

void TMemTableModel::DefinirCorLinha(TCorLinha cor) {
    beginResetModel();
    FCorLinha = std::move(cor);
    endResetModel();
}

int TMemTableModel::rowCount(const QModelIndex &pai) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return pai.isValid() || !FTabela ? 0 : FTabela->RecordCount();
}

bool TMemTableModel::canFetchMore(const QModelIndex &pai) const {
    return !pai.isValid() && FTabela && FTabela->HaMais();
}

void TMemTableModel::fetchMore(const QModelIndex &pai) {
    if (!pai.isValid() && FTabela) FTabela->CarregarMais();
}

int TMemTableModel::columnCount(const QModelIndex &pai) const {
    if (pai.isValid() || !FTabela) return 0;
    return FColunas.empty() ? FTabela->FieldCount() : static_cast<int>(FColunas.size());
}

int TMemTableModel::ColunaDaTabela(int coluna) const {
    if (FColunas.empty()) return coluna;
    return FIndices[static_cast<size_t>(coluna)];
}

QVariant TMemTableModel::data(const QModelIndex &indice, int papel) const {
    if (!FTabela || !indice.isValid() || indice.row() >= FTabela->RecordCount()) return {};
    // The colour is answered before the column is looked up, so a row is painted whole, even under
    // a column whose field the table lacks.
    if (papel == Qt::BackgroundRole) {
        const QColor cor = FCorLinha ? FCorLinha(*FTabela, indice.row()) : QColor();
        return cor.isValid() ? QVariant(cor) : QVariant();
    }
    const int coluna = ColunaDaTabela(indice.column());
    if (coluna < 0) return {};
    const TColuna &def = FTabela->Colunas()[static_cast<size_t>(coluna)];
    const TCampo campo(FTabela, coluna, indice.row());
    if (papel == Qt::TextAlignmentRole) {
        if (!FColunas.empty() && FColunas[static_cast<size_t>(indice.column())].Alinhamento)
            return QVariant::fromValue(FColunas[static_cast<size_t>(indice.column())].Alinhamento);
        const bool numero =
            def.Tipo == TTipoCampo::Inteiro || def.Tipo == TTipoCampo::Real || def.Tipo == TTipoCampo::Moeda;
        return QVariant::fromValue(Qt::AlignVCenter | (numero ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (papel != Qt::DisplayRole) return {};
    try {
        if (!FColunas.empty()) {
            const TColunaGrade &grade = FColunas[static_cast<size_t>(indice.column())];
            // The formatter is called for null fields too, so it has to cope with them; the mask
            // below is skipped for them.
            if (grade.Formatador) return grade.Formatador(campo);
            if (!grade.Mascara.isEmpty() && !campo.IsNull()) {
                // Money is formatted on its exact value, as the receipts do (1,0050 gives "1,01"; through
                // a double it would be 1.00499... and give "1,00").
                if (def.Tipo == TTipoCampo::Moeda)
                    return Formatacao::FormatFloat(grade.Mascara, campo.AsCurrency());
                return Formatacao::FormatFloat(grade.Mascara, campo.AsFloat());
            }
        }
        return campo.AsString();
    } catch (const EConversao &) {
        return campo.AsVariant().toString();
    }
}

QVariant TMemTableModel::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel != Qt::DisplayRole || !FTabela) return {};
    if (orientacao == Qt::Vertical) return secao + 1;
    if (!FColunas.empty()) {
        if (secao < 0 || secao >= static_cast<int>(FColunas.size())) return {};
        const TColunaGrade &grade = FColunas[static_cast<size_t>(secao)];
        return grade.Titulo.isEmpty() ? grade.Campo : grade.Titulo;
    }
    if (secao < 0 || secao >= FTabela->FieldCount()) return {};
    return FTabela->Colunas()[static_cast<size_t>(secao)].Nome;
}
