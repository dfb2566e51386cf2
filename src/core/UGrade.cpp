#include "UGrade.h"

#include "UEnterComoTab.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace Grade {

namespace Detalhe {

// Lives on the grid: keeps the sort chosen by the operator across refills and turns Enter into the
// screen's confirmation.
class TLigacao : public QObject {
public:
    TLigacao(QTableView *grade, TMemTable &tabela, TMemTableModel *modelo, TOpcoes opcoes)
        : QObject(grade), FGrade(grade), FTabela(tabela), FModelo(modelo), FOpcoes(std::move(opcoes)) {}

    void MostrarLinha() {
        const int linha = FTabela.RecNo();
        if (linha < 0) return;
        const QModelIndex atual = FGrade->currentIndex();
        if (atual.isValid() && atual.row() == linha) return;
        FGrade->setCurrentIndex(FModelo->index(linha, atual.isValid() ? atual.column() : 0));
    }

    void OrdenarPor(int coluna) {
        const QString campo = FModelo->CampoDaColuna(coluna);
        if (campo.isEmpty() || !FTabela.TemCampo(campo)) return;
        FCrescente = campo.compare(FCampo, Qt::CaseInsensitive) == 0 ? !FCrescente : true;
        FCampo = campo;
        FTabela.Ordenar(FCampo, FCrescente);
        FGrade->horizontalHeader()->setSortIndicator(coluna,
                                                     FCrescente ? Qt::AscendingOrder : Qt::DescendingOrder);
    }

    // A refill comes in the database's order: the operator's sort is applied again, from its first row.
    void Recarregada() {
        if (FCampo.isEmpty() || !FTabela.TemCampo(FCampo)) return;
        FTabela.Ordenar(FCampo, FCrescente);
        FTabela.First();
    }

    const TOpcoes &Opcoes() const { return FOpcoes; }

    // Part of a longer list whose window starts past the list's start (after End or a search): going
    // up from the first rows loaded brings the rows before them, as many pages as the move needs.
    void TrazerAnteriores(int linhas) {
        while (FTabela.HaAnteriores() && FTabela.RecNo() < linhas)
            if (!FTabela.CarregarAnteriores()) return;
    }

    // The bar scrolled to its top (dragged, clicked or the wheel) while rows precede the window: the
    // window's first row stays at the top, the rows before it come above.
    void BarraNoTopo() {
        QScrollBar *barra = FGrade->verticalScrollBar();
        if (barra->sliderPosition() > barra->minimum() || !FTabela.HaAnteriores()) return;
        barra->setValue(barra->minimum());
        FTabela.CarregarAnteriores();
    }

    // A window that leaves the grid room fills it: with the rows after it, and when it reaches the
    // list's end (a search near the end) with the rows before it, as a whole list scrolled to its
    // end shows them; the end stays in sight.
    void Encher() {
        const int cabem = LinhasVisiveis();
        while (FTabela.HaMais() && FTabela.RecordCount() < cabem)
            if (!FTabela.CarregarMais()) break;
        if (FTabela.HaMais() || !FTabela.HaAnteriores() || FTabela.RecordCount() >= cabem) return;
        FEnchendo = true;
        while (FTabela.HaAnteriores() && FTabela.RecordCount() < cabem)
            if (!FTabela.CarregarAnteriores()) break;
        FEnchendo = false;
        FGrade->doItemsLayout();
        FGrade->verticalScrollBar()->setValue(FGrade->verticalScrollBar()->maximum());
    }

    // Rows put in front of the window: the grid keeps showing the rows it showed, so what the operator
    // sees does not jump; the highlight stays on the same record.
    void AntesDeAntepor(int quantas) {
        FTopo = FEnchendo ? -1 : FGrade->rowAt(0);
        FAntepostas = quantas;
    }
    void Antepostas() {
        if (FTopo < 0) return;
        FGrade->doItemsLayout(); // the scroll range of the longer window
        FGrade->scrollTo(FModelo->index(FTopo + FAntepostas, 0), QAbstractItemView::PositionAtTop);
    }

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override {
        if (alvo != FGrade || evento->type() != QEvent::KeyPress) return QObject::eventFilter(alvo, evento);
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && FOpcoes.AoConfirmar) {
            if (FTabela.RecNo() >= 0) FOpcoes.AoConfirmar();
            return true;
        }
        const bool sozinha = !(tecla->modifiers() & ~Qt::KeypadModifier);
        // Rows, not cells: Home and End (with Ctrl too) go to the first and the last record.
        if ((tecla->key() == Qt::Key_Home || tecla->key() == Qt::Key_End) &&
            !(tecla->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier))) {
            if (tecla->key() == Qt::Key_Home)
                FTabela.First();
            else
                FTabela.Last();
            return true;
        }
        // Up and Page Up then move as the grid moves them, over the rows brought in front.
        if (tecla->key() == Qt::Key_Up && sozinha) TrazerAnteriores(1);
        if (tecla->key() == Qt::Key_PageUp && sozinha) TrazerAnteriores(LinhasVisiveis());
        return QObject::eventFilter(alvo, evento);
    }

private:
    int LinhasVisiveis() const {
        const int altura = std::max(FGrade->verticalHeader()->defaultSectionSize(), 1);
        return std::max(FGrade->viewport()->height() / altura, 1);
    }
    QTableView *FGrade;
    TMemTable &FTabela;
    TMemTableModel *FModelo;
    TOpcoes FOpcoes;
    QString FCampo; // the column the operator sorted by, empty for the database's order
    bool FCrescente = true;
    int FTopo = -1; // the row at the grid's top before rows were put in front
    int FAntepostas = 0;
    bool FEnchendo = false;
};

} // namespace Detalhe

// Binds a read-only, whole-row grid to `tabela`: the highlighted row is always the table's current
// row, whatever moved either (a click, arrows, Page Up/Down, Home/End, a search, a sort), so what the
// screen shows and acts on is the row the operator sees. Tab leaves the grid.
TMemTableModel *Ligar(QTableView *grade, TMemTable &tabela, std::vector<TMemTableModel::TColunaGrade> colunas,
                      TOpcoes opcoes) {
    auto *modelo = new TMemTableModel(&tabela, grade);
    if (!colunas.empty()) modelo->DefinirColunas(std::move(colunas));
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setTabKeyNavigation(false);
    grade->setSortingEnabled(false); // the table itself is sorted, so rows of grid and table are one
    grade->setWordWrap(false);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->setVisible(false);
    grade->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto *ligacao = new Detalhe::TLigacao(grade, tabela, modelo, std::move(opcoes));
    // After the model has reset itself (it connected first).
    QObject::connect(&tabela, &TMemTable::Recarregada, ligacao, [ligacao] { ligacao->Recarregada(); });
    QObject::connect(&tabela, &TMemTable::LinhaAtualMudou, ligacao, [ligacao] {
        ligacao->MostrarLinha();
        if (ligacao->Opcoes().AoMudar) ligacao->Opcoes().AoMudar();
    });
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, ligacao,
                     [&tabela, modelo](const QModelIndex &atual) {
                         if (atual.isValid() && atual.row() != tabela.RecNo()) tabela.SetRecNo(atual.row());
                         // part of a longer list: reaching the last row loaded brings the next page
                         if (atual.isValid() && atual.row() == modelo->rowCount() - 1 &&
                             modelo->canFetchMore(QModelIndex()))
                             modelo->fetchMore(QModelIndex());
                     });
    // A click on the row already current still shows it (fields the operator may have cleared).
    QObject::connect(grade, &QAbstractItemView::clicked, ligacao, [ligacao, &tabela](const QModelIndex &i) {
        if (!i.isValid()) return;
        tabela.SetRecNo(i.row());
        if (ligacao->Opcoes().AoMudar) ligacao->Opcoes().AoMudar();
    });
    // (after the model has inserted the rows: it connected first)
    QObject::connect(&tabela, &TMemTable::AntesDeAntepor, ligacao,
                     [ligacao](int quantas) { ligacao->AntesDeAntepor(quantas); });
    QObject::connect(&tabela, &TMemTable::LinhasAntepostas, ligacao, [ligacao] { ligacao->Antepostas(); });
    // (once the table's change is over and the grid has laid out what it holds)
    const auto encher = [ligacao] { QTimer::singleShot(0, ligacao, [ligacao] { ligacao->Encher(); }); };
    QObject::connect(&tabela, &TMemTable::Recarregada, ligacao, encher);
    QObject::connect(&tabela, &TMemTable::LinhasAcrescentadas, ligacao, encher);
    QObject::connect(grade->verticalScrollBar(), &QAbstractSlider::actionTriggered, ligacao,
                     [ligacao] { ligacao->BarraNoTopo(); });
    grade->installEventFilter(ligacao);
    if (ligacao->Opcoes().AoConfirmar) {
        TEnterComoTab::AceitaEnter(grade);
        QObject::connect(grade, &QAbstractItemView::doubleClicked, ligacao,
                         [ligacao, &tabela](const QModelIndex &i) {
                             if (!i.isValid()) return;
                             tabela.SetRecNo(i.row());
                             ligacao->Opcoes().AoConfirmar();
                         });
    }
    if (ligacao->Opcoes().Ordenavel) {
        QHeaderView *titulos = grade->horizontalHeader();
        titulos->setSectionsClickable(true);
        titulos->setSortIndicatorShown(true);
        titulos->setSortIndicator(-1, Qt::AscendingOrder);
        QObject::connect(titulos, &QHeaderView::sectionClicked, ligacao,
                         [ligacao](int coluna) { ligacao->OrdenarPor(coluna); });
    }
    ligacao->MostrarLinha();
    return modelo;
}

// After a save and refill, makes the saved record the current row: the one whose `campo` is `codigo`,
// or for a new record (codigo 0) the one with the highest code, the last one the database numbered.
bool IrParaRegistro(TMemTable &tabela, const QString &campo, qint64 codigo) {
    if (!tabela.TemCampo(campo)) return false;
    if (codigo > 0) return tabela.Localizar(campo, codigo);
    int maior = -1;
    for (int linha = 0; linha < tabela.RecordCount(); ++linha)
        if (maior < 0 || tabela.Campo(linha, campo).AsInteger() > tabela.Campo(maior, campo).AsInteger())
            maior = linha;
    if (maior >= 0) tabela.SetRecNo(maior);
    return maior >= 0;
}

} // namespace Grade
