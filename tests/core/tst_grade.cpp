// The grid binding: whatever moves the highlight or the table, both stay on one record; a click on a
// column title sorts the table itself; Enter confirms, Esc closes, Tab leaves the grid.
#include "UEnterComoTab.h"
#include "UGrade.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Codigo | Nome | Valor (money): six rows, names out of order, one null name.
void Carregar(TMemTable &t) {
    const auto m = [](double v) { return QVariant::fromValue<qlonglong>(TMoeda::FromDouble(v).Raw()); };
    t.Carregar({{QStringLiteral("Codigo"), TTipoCampo::Inteiro},
                {QStringLiteral("Nome"), TTipoCampo::Texto},
                {QStringLiteral("Valor"), TTipoCampo::Moeda}},
               {1, QStringLiteral("Maçã"), m(9.5),    //
                2, QStringLiteral("abacaxi"), m(10),  //
                3, QStringLiteral("Banana"), m(2.25), //
                4, QVariant(), m(100),                //
                5, QStringLiteral("Ábaco"), m(-1),    //
                6, QStringLiteral("banana"), m(2.25)});
}

// A look-up as screens build it: a search field and a grid on a dialog that turns Enter into Tab.
struct TTela {
    QDialog Janela;
    QLineEdit *Busca = new QLineEdit(&Janela);
    QTableView *Grade = new QTableView(&Janela);
    TMemTable Tabela{QStringLiteral("Teste")};
    int Confirmados = 0;
    qint64 Confirmado = 0; // the code the last confirmation saw as current
    int Mudancas = 0;

    explicit TTela(bool confirma = true) {
        auto *l = new QVBoxLayout(&Janela);
        l->addWidget(Busca);
        l->addWidget(Grade);
        new TEnterComoTab(&Janela);
        Carregar(Tabela);
        Grade::TOpcoes o;
        o.AoMudar = [this] { ++Mudancas; };
        if (confirma)
            o.AoConfirmar = [this] {
                ++Confirmados;
                Confirmado = Tabela.FieldByName(QStringLiteral("Codigo")).AsInteger();
            };
        o.Ordenavel = true;
        Grade::Ligar(
            Grade, Tabela,
            {Grade::Coluna(QStringLiteral("Codigo"), QStringLiteral("Código")),
             Grade::Coluna(QStringLiteral("Nome"), QStringLiteral("Nome")),
             Grade::Coluna(QStringLiteral("Valor"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"))},
            std::move(o));
        QObject::connect(Busca, &QLineEdit::textChanged, &Janela,
                         [this](const QString &texto) { Tabela.Locate(QStringLiteral("Nome"), texto); });
        Janela.resize(400, 300);
        Janela.show();
        if (!QTest::qWaitForWindowExposed(&Janela)) qWarning("window not exposed");
        Grade->setFocus();
    }
    // The code on the highlighted row, read from what the grid shows.
    qint64 Destacado() const {
        return Grade->model()->index(Grade->currentIndex().row(), 0).data().toLongLong();
    }
    qint64 Atual() const { return Tabela.FieldByName(QStringLiteral("Codigo")).AsInteger(); }
    QList<qint64> Ordem() const {
        QList<qint64> r;
        for (int i = 0; i < Tabela.RecordCount(); ++i)
            r << Tabela.Campo(i, QStringLiteral("Codigo")).AsInteger();
        return r;
    }
};
// The codes 1 to 60 of a long list, served in pages of five as the server serves them.
class TNumeros : public TFonteLinhas {
public:
    int TamanhoPagina() const override { return 5; }
    bool Seguintes(const TMemTable &t, int ultima, TMemTable &p) override {
        return Entre(Codigo(t, ultima) + 1, Codigo(t, ultima) + 5, p);
    }
    bool Anteriores(const TMemTable &t, int primeira, TMemTable &p) override {
        return Entre(std::max(Codigo(t, primeira) - 5, 1), Codigo(t, primeira) - 1, p);
    }
    bool Inicio(TMemTable &p) override { return Entre(1, 5, p); }
    bool DesdePrefixo(const QString &, const QString &, TMemTable &) override { return true; }
    bool DesdeValor(const QString &, const QVariant &v, TMemTable &p) override {
        return Entre(v.toInt(), v.toInt() + 4, p);
    }
    bool Final(TMemTable &p) override { return Entre(56, 60, p); }
    static int Codigo(const TMemTable &t, int linha) {
        return static_cast<int>(t.Campo(linha, QStringLiteral("Codigo")).AsInteger());
    }
    static bool Entre(int de, int ate, TMemTable &p) {
        std::vector<QVariant> c;
        for (int i = de; i <= std::min(ate, 60); ++i)
            c.push_back(i);
        p.Carregar({{QStringLiteral("Codigo"), TTipoCampo::Inteiro}}, std::move(c));
        return true;
    }
};
} // namespace

class TstGrade : public QObject {
    Q_OBJECT
private slots:
    // Every way of moving leaves highlight and table on the same record.
    void keysAndSearchMoveTheTable_data() {
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<QString>("busca");
        QTest::addColumn<qint64>("codigo");
        QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << QString() << qint64(3);
        QTest::newRow("end") << QList<int>{Qt::Key_End} << QString() << qint64(6);
        QTest::newRow("end, up") << QList<int>{Qt::Key_End, Qt::Key_Up} << QString() << qint64(5);
        QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << QString() << qint64(6);
        QTest::newRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Home} << QString() << qint64(1);
        QTest::newRow("search") << QList<int>{} << QStringLiteral("BAN") << qint64(3);
        QTest::newRow("keys, then search") << QList<int>{Qt::Key_End} << QStringLiteral("aba") << qint64(2);
    }
    void keysAndSearchMoveTheTable() {
        QFETCH(QList<int>, teclas);
        QFETCH(QString, busca);
        QFETCH(qint64, codigo);
        TTela t;
        QCOMPARE(t.Destacado(), 1);
        for (const int tecla : teclas)
            QTest::keyClick(t.Grade, static_cast<Qt::Key>(tecla));
        if (!busca.isEmpty()) QTest::keyClicks(t.Busca, busca);
        QCOMPARE(t.Destacado(), codigo);
        QCOMPARE(t.Atual(), codigo);
        QVERIFY(t.Grade->selectionModel()->isRowSelected(t.Grade->currentIndex().row(), {}));
        QVERIFY(t.Mudancas > 0);
    }

    // A click on a title sorts the table itself (pt-BR order, case and accents aside, nulls first,
    // ties in their order), again the other way round; the record current before stays current.
    void titleClickSortsTheTable() {
        TTela t;
        QTest::keyClick(t.Grade, Qt::Key_Down); // on 2 "abacaxi"
        QHeaderView *titulos = t.Grade->horizontalHeader();
        const auto clicar = [&](int coluna) {
            QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                              QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
        };
        clicar(1);
        QCOMPARE(t.Ordem(), (QList<qint64>{4, 2, 5, 3, 6, 1}));
        QCOMPARE(titulos->sortIndicatorSection(), 1);
        QCOMPARE(t.Atual(), 2);
        QCOMPARE(t.Destacado(), 2);
        clicar(1);
        QCOMPARE(t.Ordem(), (QList<qint64>{1, 3, 6, 5, 2, 4}));
        QCOMPARE(titulos->sortIndicatorOrder(), Qt::DescendingOrder);
        clicar(2); // money by value, not by its text
        QCOMPARE(t.Ordem(), (QList<qint64>{5, 3, 6, 1, 2, 4}));
        // keys after a sort walk the sorted order
        QTest::keyClick(t.Grade, Qt::Key_Home);
        QTest::keyClick(t.Grade, Qt::Key_Down);
        QCOMPARE(t.Atual(), 3);
        QCOMPARE(t.Destacado(), 3);
        // a refill keeps the operator's sort and starts on its first row
        Carregar(t.Tabela);
        QCOMPARE(t.Ordem(), (QList<qint64>{5, 3, 6, 1, 2, 4}));
        QCOMPARE(t.Atual(), 5);
        QCOMPARE(t.Destacado(), 5);
    }

    // Enter (and a double click) confirms the highlighted row; Tab leaves the grid; Esc closes.
    void enterConfirmsEscCloses() {
        TTela t;
        QTest::keyClick(t.Grade, Qt::Key_Down);
        QTest::keyClick(t.Grade, Qt::Key_Down);
        QTest::keyClick(t.Grade, Qt::Key_Return);
        QCOMPARE(t.Confirmados, 1);
        QCOMPARE(t.Confirmado, 3);
        QTest::keyClick(t.Grade, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(t.Confirmados, 2);
        const QRect linha4 = t.Grade->visualRect(t.Grade->model()->index(3, 1));
        QTest::mouseClick(t.Grade->viewport(), Qt::LeftButton, {}, linha4.center());  // as a mouse does:
        QTest::mouseDClick(t.Grade->viewport(), Qt::LeftButton, {}, linha4.center()); // click, then double
        QCOMPARE(t.Confirmado, 4);

        QTest::keyClick(t.Grade, Qt::Key_Tab);
        QVERIFY(!t.Grade->hasFocus());
        QCOMPARE(t.Atual(), 4);

        t.Grade->setFocus();
        QVERIFY(t.Janela.isVisible());
        QTest::keyClick(t.Grade, Qt::Key_Escape);
        QVERIFY(!t.Janela.isVisible());
        QCOMPARE(t.Janela.result(), int(QDialog::Rejected));
    }

    // Without a confirmation, Enter on the grid moves on as elsewhere on the window.
    void enterMovesOnWithoutConfirmation() {
        TTela t(false);
        QTest::keyClick(t.Grade, Qt::Key_Down);
        QTest::keyClick(t.Grade, Qt::Key_Return);
        QVERIFY(!t.Grade->hasFocus());
        QCOMPARE(t.Atual(), 2);
    }

    // On part of a long list whose window starts past its start (a jump to code 40), the wheel at the
    // top and Page Up reach the rows above as on the whole list; the grid keeps showing what it
    // showed; a window at the list's end fills the grid with the rows above it.
    void scrollingUpPastTheWindow() {
        QTableView grade;
        TMemTable tabela;
        TMemTable primeira;
        TNumeros::Entre(1, 5, primeira);
        tabela.CarregarParcial(primeira, std::make_unique<TNumeros>());
        Grade::Ligar(&grade, tabela);
        grade.resize(200, 200);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        const auto codigo = [&](int linha) { return TNumeros::Codigo(tabela, linha); };
        const auto continua = [&] {
            for (int i = 1; i < tabela.RecordCount(); ++i)
                if (codigo(i) != codigo(i - 1) + 1) return false;
            return true;
        };
        QVERIFY(tabela.Localizar(QStringLiteral("Codigo"), 40));
        QTest::qWait(10);
        QCOMPARE(codigo(grade.rowAt(0)), 40);
        QWheelEvent roda(QPointF(50, 50), grade.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                         QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grade.viewport(), &roda);
        QCOMPARE(codigo(0), 35);
        QCOMPARE(codigo(grade.rowAt(0)), 40); // the rows above are there, the view has not jumped
        QCOMPARE(codigo(tabela.RecNo()), 40);
        QCOMPARE(grade.currentIndex().row(), tabela.RecNo());
        grade.setFocus();
        QTest::keyClick(&grade, Qt::Key_PageUp);
        QVERIFY(codigo(tabela.RecNo()) < 39);
        QCOMPARE(grade.currentIndex().row(), tabela.RecNo());
        QVERIFY(continua());

        QVERIFY(tabela.Localizar(QStringLiteral("Codigo"), 58));
        QTest::qWait(10);
        const int cabem = grade.viewport()->height() / grade.verticalHeader()->defaultSectionSize();
        QVERIFY(tabela.RecordCount() >= cabem);
        QCOMPARE(codigo(tabela.RecordCount() - 1), 60);
        QCOMPARE(codigo(tabela.RecNo()), 58);
        // the list's end in sight, the match too
        const QRect vista = grade.viewport()->rect();
        QVERIFY(
            vista.contains(grade.visualRect(grade.model()->index(tabela.RecordCount() - 1, 0)).topLeft()));
        QVERIFY(vista.contains(grade.visualRect(grade.currentIndex()).topLeft()));
        QVERIFY(continua());
    }

    // The table's own moves (a locate after a save, a refill) move the highlight too.
    void tableMovesTheHighlight() {
        TTela t;
        QVERIFY(t.Tabela.Localizar(QStringLiteral("Codigo"), 5));
        QCOMPARE(t.Destacado(), 5);
        QVERIFY(!t.Tabela.Localizar(QStringLiteral("Codigo"), 99));
        QCOMPARE(t.Destacado(), 5);
        QVERIFY(Grade::IrParaRegistro(t.Tabela, QStringLiteral("Codigo"), 0)); // the highest code
        QCOMPARE(t.Destacado(), 6);
        Carregar(t.Tabela);
        QCOMPARE(t.Destacado(), 1);
        t.Tabela.Close();
        QCOMPARE(t.Grade->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TstGrade)
#include "tst_grade.moc"
