// The memory table: readers, nulls, navigation, locate, and the grid model following refills.
#include "UDataHora.h"
#include "UFormatacao.h"
#include "UMemTable.h"
#include "UMemTableModel.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
// Codigo Inteiro | Nome Texto | Valor Moeda | Data DataHora | Fator Real | Gerente Inteiro
TMemTable *Exemplo(TMemTable *t) {
    std::vector<TColuna> cols = {
        {QStringLiteral("Codigo"), TTipoCampo::Inteiro}, {QStringLiteral("Nome"), TTipoCampo::Texto},
        {QStringLiteral("Valor"), TTipoCampo::Moeda},    {QStringLiteral("Data"), TTipoCampo::DataHora},
        {QStringLiteral("Fator"), TTipoCampo::Real},     {QStringLiteral("Gerente"), TTipoCampo::Inteiro}};
    const auto m = [](double v) { return QVariant::fromValue<qlonglong>(TMoeda::FromDouble(v).Raw()); };
    std::vector<QVariant> cel = {
        1,          QStringLiteral("Arroz Tipo 1"),
        m(25.9),    DataHora::Encode(2026, 12, 15),
        1.5,        1,
        2,          QStringLiteral("arroz integral"),
        m(1234.5),  DataHora::Encode(2026, 12, 15, 8, 5, 9),
        0.25,       0,
        3,          QVariant(),
        QVariant(), QVariant(),
        QVariant(), QVariant(),
        4,          QStringLiteral("Feijão"),
        m(-3.456),  0.0,
        2.0,        1,
    };
    t->Carregar(std::move(cols), std::move(cel));
    return t;
}

// A list of ten (Codigo, Nome) rows served in pages of three, as the server serves a long list: its
// prefix search ignores case and accents (as the database's collation does).
class TFonteTeste : public TFonteLinhas {
public:
    QStringList Nomes{QStringLiteral("Ábaco"), QStringLiteral("abacaxi"), QStringLiteral("Banana"),
                      QStringLiteral("Caju"),  QStringLiteral("Cacau"),   QStringLiteral("Damasco"),
                      QStringLiteral("Figo"),  QStringLiteral("Goiaba"),  QStringLiteral("Uva"),
                      QStringLiteral("Umbu")};
    int Chamadas = 0;
    bool Falhar = false;
    int TamanhoPagina() const override { return 3; }
    bool Seguintes(const TMemTable &t, int ultima, TMemTable &pagina) override {
        return Desde(static_cast<int>(t.Campo(ultima, QStringLiteral("Codigo")).AsInteger()), pagina);
    }
    // The (up to) three rows before the window's first one.
    bool Anteriores(const TMemTable &t, int primeira, TMemTable &pagina) override {
        const int i = static_cast<int>(t.Campo(primeira, QStringLiteral("Codigo")).AsInteger()) - 1;
        return Entre(std::max(i - 3, 0), i, pagina);
    }
    bool Inicio(TMemTable &pagina) override { return Desde(0, pagina); }
    bool DesdePrefixo(const QString &, const QString &texto, TMemTable &pagina) override {
        const auto plano = [](QString x) {
            return x.normalized(QString::NormalizationForm_D)
                .remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
        };
        for (int i = 0; i < Nomes.size(); ++i)
            if (plano(Nomes[i]).startsWith(plano(texto), Qt::CaseInsensitive)) return Desde(i, pagina);
        return Desde(Nomes.size(), pagina);
    }
    bool DesdeValor(const QString &, const QVariant &valor, TMemTable &pagina) override {
        return Desde(valor.toInt() - 1, pagina);
    }
    bool Final(TMemTable &pagina) override { return Desde(Nomes.size() - 3, pagina); }
    // A page from index `i` on (codes are 1-based).
    bool Desde(int i, TMemTable &pagina) { return Entre(i, i + 3, pagina); }
    // Rows from index `de` up to `ate` (not included).
    bool Entre(int de, int ate, TMemTable &pagina) {
        ++Chamadas;
        if (Falhar) return false;
        std::vector<QVariant> c;
        for (int j = de; j < std::min(ate, static_cast<int>(Nomes.size())); ++j)
            c.insert(c.end(), {j + 1, Nomes[j]});
        pagina.Carregar({{QStringLiteral("Codigo"), TTipoCampo::Inteiro}, {QStringLiteral("Nome")}},
                        std::move(c));
        return true;
    }
};

// The first page of `fonte`'s list into `t`, which then reads the rest from it.
TFonteTeste *Paginar(TMemTable &t) {
    auto fonte = std::make_unique<TFonteTeste>();
    TFonteTeste *f = fonte.get();
    TMemTable pagina;
    f->Inicio(pagina);
    t.CarregarParcial(pagina, std::move(fonte));
    return f;
}

QStringList Nomes(const TMemTable &t) {
    QStringList r;
    for (int i = 0; i < t.RecordCount(); ++i)
        r << t.Campo(i, QStringLiteral("Nome")).AsString();
    return r;
}
} // namespace

class TstMemTable : public QObject {
    Q_OBJECT
private slots:
    void readersByKind() {
        TMemTable t;
        Exemplo(&t);
        QCOMPARE(t.RecordCount(), 4);
        QCOMPARE(t.RecNo(), 0);
        QCOMPARE(t.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("codigo")).AsString(), QStringLiteral("1"));
        QCOMPARE(t.FieldByName(QStringLiteral("Valor")).AsString(), QStringLiteral("25,9"));
        QCOMPARE(t.FieldByName(QStringLiteral("Valor")).AsCurrency(), TMoeda::FromRaw(259000));
        QCOMPARE(t.FieldByName(QStringLiteral("Valor")).AsFloat(), 25.9);
        QCOMPARE(t.FieldByName(QStringLiteral("Data")).AsString(), QStringLiteral("15/12/2026"));
        QCOMPARE(t.FieldByName(QStringLiteral("Fator")).AsString(), QStringLiteral("1,5"));
        QCOMPARE(t.FieldByName(QStringLiteral("Fator")).AsInteger(), 2); // rounded, ties to even
        QVERIFY(t.FieldByName(QStringLiteral("Gerente")).AsBoolean());
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("Data")).AsString(), QStringLiteral("15/12/2026 08:05:09"));
        QVERIFY(!t.FieldByName(QStringLiteral("Gerente")).AsBoolean());
        QCOMPARE(t.FieldByName(QStringLiteral("Valor")).AsString(), QStringLiteral("1234,5"));
        t.Next(); // the row of nulls
        for (const char *c : {"Nome", "Valor", "Data", "Fator", "Gerente"}) {
            const TCampo f = t.FieldByName(QString::fromLatin1(c));
            QVERIFY(f.IsNull());
            QCOMPARE(f.AsString(), QString());
            QCOMPARE(f.AsInteger(), 0);
            QCOMPARE(f.AsFloat(), 0.0);
            QCOMPARE(f.AsDateTime(), 0.0);
            QVERIFY(!f.AsBoolean());
        }
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("Data")).AsString(),
                 QStringLiteral("30/12/1899")); // the zero date
        QCOMPARE(t.FieldByName(QStringLiteral("Valor")).AsCurrency(), TMoeda::FromRaw(-34560));
        QVERIFY_THROWS_EXCEPTION(EConversao, t.FieldByName(QStringLiteral("NaoExiste")));
        QVERIFY_THROWS_EXCEPTION(EConversao, t.FieldByName(QStringLiteral("Nome")).AsInteger());
    }

    void textReaders_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qlonglong>("inteiro");
        QTest::addColumn<double>("real");
        QTest::addColumn<bool>("logico");
        QTest::newRow("digits") << "42" << 42LL << 42.0 << true;
        QTest::newRow("zero") << "0" << 0LL << 0.0 << false;
        QTest::newRow("spaces") << " 7 " << 7LL << 7.0 << true;
        QTest::newRow("empty") << "" << 0LL << 0.0 << false;
    }
    void textReaders() {
        QFETCH(QString, texto);
        QFETCH(qlonglong, inteiro);
        QFETCH(double, real);
        QFETCH(bool, logico);
        TMemTable t;
        t.Carregar({{QStringLiteral("Numero"), TTipoCampo::Texto}}, {texto});
        QCOMPARE(t.FieldByName(QStringLiteral("Numero")).AsInteger(), inteiro);
        QCOMPARE(t.FieldByName(QStringLiteral("Numero")).AsFloat(), real);
        QCOMPARE(t.FieldByName(QStringLiteral("Numero")).AsBoolean(), logico);
        QCOMPARE(t.FieldByName(QStringLiteral("Numero")).AsString(), texto);
    }

    void integersAsMoney() {
        // An integer beyond the money range (more than fifteen digits) gives the largest or smallest
        // amount instead of overflowing.
        TMemTable t;
        t.Carregar({{QStringLiteral("N"), TTipoCampo::Inteiro}},
                   {QVariant::fromValue<qlonglong>(922337203685477),
                    QVariant::fromValue<qlonglong>(1000000000000000),
                    QVariant::fromValue<qlonglong>(-1000000000000000)});
        QCOMPARE(t.FieldByName(QStringLiteral("N")).AsCurrency(), TMoeda::FromRaw(9223372036854770000));
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("N")).AsCurrency(), TMoeda::FromDouble(1e300));
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("N")).AsCurrency(), TMoeda::FromDouble(-1e300));
    }

    void closedTableHasNoFields() {
        TMemTable t;
        QVERIFY(!t.Active());
        QVERIFY(t.Eof() && t.IsEmpty());
        QVERIFY_THROWS_EXCEPTION(EConversao, t.FieldByName(QStringLiteral("x")));
    }

    void navigationOnRows() {
        TMemTable t;
        Exemplo(&t);
        QVERIFY(!t.Eof());
        int vistos = 0;
        for (t.First(); !t.Eof(); t.Next())
            ++vistos;
        QCOMPARE(vistos, 4);
        QCOMPARE(t.RecNo(), 3); // Next past the last row keeps the last row current
        t.Prior();
        QCOMPARE(t.RecNo(), 2);
        QVERIFY(!t.Eof());
        t.First();
        t.Prior();
        QVERIFY(t.Bof());
        QCOMPARE(t.RecNo(), 0);
        t.Last();
        QCOMPARE(t.FieldByName(QStringLiteral("Codigo")).AsInteger(), 4);
    }

    void trimEmptyStringTurnsEmptyTextsIntoNulls() {
        for (const bool aparar : {false, true}) {
            TMemTable t;
            t.TrimEmptyString = aparar;
            t.Carregar({{QStringLiteral("Nome"), TTipoCampo::Texto},
                        {QStringLiteral("Codigo"), TTipoCampo::Inteiro}},
                       {QStringLiteral(""), 0, QStringLiteral("x"), 1});
            QCOMPARE(t.FieldByName(QStringLiteral("Nome")).IsNull(), aparar);
            QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QString());
            QVERIFY(!t.FieldByName(QStringLiteral("Codigo")).IsNull());
            t.Next();
            QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("x"));
        }
    }

    void emptyResultKeepsColumns() {
        TMemTable t;
        t.Carregar(
            {{QStringLiteral("Codigo"), TTipoCampo::Inteiro}, {QStringLiteral("Nome"), TTipoCampo::Texto}},
            {});
        QVERIFY(t.Active() && t.IsEmpty() && t.Eof());
        QCOMPARE(t.RecNo(), -1);
        QCOMPARE(t.FieldByName(QStringLiteral("nome")).AsString(), QString());
        QCOMPARE(t.FieldByName(QStringLiteral("codigo")).AsInteger(), 0);
        QVERIFY(!t.Locate(QStringLiteral("Nome"), QString()));
    }

    void locate_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("linha");
        QTest::newRow("prefix, other case: first match") << "Nome"
                                                         << "ARROZ" << 0;
        QTest::newRow("longer prefix") << "nome"
                                       << "arroz i" << 1;
        QTest::newRow("accented") << "Nome"
                                  << "feijÃ" << 3;
        QTest::newRow("number column as text") << "Codigo"
                                               << "4" << 3;
        QTest::newRow("no match keeps row") << "Nome"
                                            << "macarrão" << 2;
        QTest::newRow("unknown column keeps row") << "Marca"
                                                  << "a" << 2;
        QTest::newRow("empty text matches the first row") << "Nome"
                                                          << "" << 0;
    }
    void locate() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(int, linha);
        TMemTable t;
        Exemplo(&t);
        t.SetRecNo(2);
        QCOMPARE(t.Locate(campo, texto), linha != 2);
        QCOMPARE(t.RecNo(), linha);
    }

    void refillReplacesStructureAndModelFollows() {
        TMemTable t;
        Exemplo(&t);
        TMemTableModel modelo(&t);
        QSignalSpy reset(&modelo, &QAbstractItemModel::modelReset);
        QCOMPARE(modelo.rowCount(), 4);
        QCOMPARE(modelo.columnCount(), 6);
        QCOMPARE(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        modelo.DefinirColunas(
            {{QStringLiteral("nome"), QStringLiteral("Descrição"), {}, {}, {}},
             {QStringLiteral("Valor"), QStringLiteral("Preço"), QStringLiteral("#,##0.00"), {}, {}}});
        QCOMPARE(modelo.columnCount(), 2);
        QCOMPARE(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Preço"));
        QCOMPARE(modelo.data(modelo.index(1, 1)).toString(), QStringLiteral("1.234,50"));
        QCOMPARE(modelo.data(modelo.index(2, 1)).toString(), QString()); // null stays blank
        t.Carregar({{QStringLiteral("Nome"), TTipoCampo::Texto}}, {QStringLiteral("só um")});
        QVERIFY(reset.count() >= 1);
        QCOMPARE(modelo.rowCount(), 1);
        QCOMPARE(modelo.data(modelo.index(0, 0)).toString(), QStringLiteral("só um"));
        QCOMPARE(modelo.data(modelo.index(0, 1)).toString(), QString()); // column gone
        t.Close();
        QCOMPARE(modelo.rowCount(), 0);
    }

    // A money column in a grid shows what the receipt prints for the same amount: its exact value, not
    // the nearest double (1,0050 is 1.00499999... as a double).
    // Part of a long list: the grid model asks for the next pages; Next at the last row loaded too;
    // a failed page leaves the table as it was.
    void partOfAListGrowsByPages() {
        TMemTable t;
        TFonteTeste *f = Paginar(t);
        TMemTableModel modelo(&t);
        QSignalSpy inseridas(&modelo, &QAbstractItemModel::rowsInserted);
        QVERIFY(t.Parcial() && t.HaMais());
        QCOMPARE(modelo.rowCount(), 3);
        QVERIFY(modelo.canFetchMore(QModelIndex()));
        modelo.fetchMore(QModelIndex());
        QCOMPARE(modelo.rowCount(), 6);
        QCOMPARE(inseridas.size(), 1);
        QCOMPARE(inseridas[0].at(1).toInt(), 3);
        QCOMPARE(inseridas[0].at(2).toInt(), 5);
        t.SetRecNo(5);
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Figo"));
        f->Falhar = true;
        QVERIFY(!t.CarregarMais());
        QCOMPARE(t.RecordCount(), 9);
        f->Falhar = false;
        QVERIFY(t.CarregarMais()); // the tenth and last row
        QVERIFY(!t.HaMais());
        QVERIFY(!modelo.canFetchMore(QModelIndex()));
        QCOMPARE(Nomes(t), f->Nomes);

        // a list that fits its first page is an ordinary table
        TMemTable curta;
        auto fonte = std::make_unique<TFonteTeste>();
        fonte->Nomes = QStringList{QStringLiteral("Um"), QStringLiteral("Dois")};
        TMemTable pagina;
        fonte->Inicio(pagina);
        curta.CarregarParcial(pagina, std::move(fonte));
        QVERIFY(!curta.Parcial());
        QCOMPARE(Nomes(curta), (QStringList{QStringLiteral("Um"), QStringLiteral("Dois")}));
    }

    // Locate beyond the rows loaded asks the source and the window starts there; a text that extends
    // the search that led to the window is answered from the rows loaded; the first row that begins
    // with the text as typed wins over the source's wider match (accents).
    void locateBeyondTheRowsLoaded() {
        TMemTable t;
        TFonteTeste *f = Paginar(t);
        QVERIFY(t.Locate(QStringLiteral("Nome"), QStringLiteral("ca")));
        QCOMPARE(Nomes(t),
                 (QStringList{QStringLiteral("Caju"), QStringLiteral("Cacau"), QStringLiteral("Damasco")}));
        QCOMPARE(t.RecNo(), 0);
        const int chamadas = f->Chamadas;
        QVERIFY(t.Locate(QStringLiteral("Nome"), QStringLiteral("CAC")));
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Cacau"));
        QCOMPARE(f->Chamadas, chamadas);
        QVERIFY(!t.Locate(QStringLiteral("Nome"), QStringLiteral("xyz")));
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Cacau"));
        QVERIFY(t.Locate(QStringLiteral("Nome"), QStringLiteral("u")));
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Uva"));
        // from a window past the list's start, "aba" is the source's "Ábaco" but the typed "abacaxi"
        QVERIFY(t.Locate(QStringLiteral("Nome"), QStringLiteral("aba")));
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("abacaxi"));
        // by value
        QVERIFY(t.Localizar(QStringLiteral("Codigo"), 9));
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Uva"));
    }

    // First and Last reach the list's ends whatever the window holds; a sort reads the whole list.
    void endsAndSortOfAPartOfAList() {
        TMemTable t;
        Paginar(t);
        t.Last();
        QCOMPARE(Nomes(t),
                 (QStringList{QStringLiteral("Goiaba"), QStringLiteral("Uva"), QStringLiteral("Umbu")}));
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Umbu"));
        QVERIFY(t.Eof() && !t.HaMais());
        t.First();
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Ábaco"));
        QVERIFY(t.Bof() && t.HaMais());
        t.Ordenar(QStringLiteral("Nome"), false);
        QVERIFY(!t.Parcial());
        QCOMPARE(t.RecordCount(), 10); // (the source is gone with the rest of the list read)
        QCOMPARE(t.Campo(0, QStringLiteral("Nome")).AsString(), QStringLiteral("Uva"));
    }

    // A window past the list's start (End, a search) takes the page before it in front: the current
    // record stays current and the grid model hears rows inserted at the top; Prior walks back to the
    // list's first row; a failed page leaves the window as it was.
    void pageBeforeTheWindowPutInFront() {
        TMemTable t;
        t.TrimEmptyString = true;
        TFonteTeste *f = Paginar(t);
        f->Nomes[4] = QString(); // an empty text among the rows put in front
        TMemTableModel modelo(&t);
        QSignalSpy inseridas(&modelo, &QAbstractItemModel::rowsInserted);
        QSignalSpy mudou(&t, &TMemTable::LinhaAtualMudou);
        QVERIFY(!t.HaAnteriores());
        QVERIFY(!t.CarregarAnteriores());
        QVERIFY(t.Locate(QStringLiteral("Nome"), QStringLiteral("goi")));
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Uva"));
        QVERIFY(t.HaAnteriores());
        f->Falhar = true;
        QVERIFY(!t.CarregarAnteriores());
        QCOMPARE(t.RecordCount(), 3);
        f->Falhar = false;
        mudou.clear();
        QVERIFY(t.CarregarAnteriores());
        QCOMPARE(Nomes(t), f->Nomes.mid(4, 6));
        QVERIFY(t.Campo(0, QStringLiteral("Nome")).IsNull());
        QCOMPARE(t.RecNo(), 4);
        QCOMPARE(t.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Uva"));
        QCOMPARE(mudou.size(), 0); // the same record
        QCOMPARE(modelo.rowCount(), 6);
        QCOMPARE(inseridas.size(), 1);
        QCOMPARE(inseridas[0].at(1).toInt(), 0);
        QCOMPARE(inseridas[0].at(2).toInt(), 2);
        QCOMPARE(modelo.data(modelo.index(4, 1)).toString(), QStringLiteral("Uva"));
        QVERIFY(t.HaAnteriores() && !t.Bof());
        // Prior, row by row, reaches the list's first row; the short page ends the rows before
        QStringList vistos{t.FieldByName(QStringLiteral("Nome")).AsString()};
        for (t.Prior(); !t.Bof(); t.Prior())
            vistos.prepend(t.FieldByName(QStringLiteral("Nome")).AsString());
        QCOMPARE(vistos, f->Nomes.mid(0, 9));
        QCOMPARE(t.RecNo(), 0);
        QVERIFY(!t.HaAnteriores() && t.HaMais());
        QCOMPARE(Nomes(t), f->Nomes);
        QCOMPARE(inseridas.size(), 3);
        // the window now starts at the list's start: First reads nothing
        const int chamadas = f->Chamadas;
        t.First();
        QCOMPARE(f->Chamadas, chamadas);

        // a page of rows exactly to the start leaves one more question, answered with no row
        TMemTable u;
        TFonteTeste *g = Paginar(u);
        QVERIFY(u.Localizar(QStringLiteral("Codigo"), 4));
        QVERIFY(u.CarregarAnteriores());
        QCOMPARE(Nomes(u), g->Nomes.mid(0, 6));
        QVERIFY(u.HaAnteriores());
        QVERIFY(!u.CarregarAnteriores());
        QVERIFY(!u.HaAnteriores());
        QCOMPARE(u.FieldByName(QStringLiteral("Codigo")).AsInteger(), 4);
    }

    void moneyColumnFormattedExactly_data() {
        QTest::addColumn<qlonglong>("bruto"); // ten-thousandths
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("1,0050") << 10050LL << QStringLiteral("#,##0.00") << QStringLiteral("1,01");
        QTest::newRow("1,0049") << 10049LL << QStringLiteral("#,##0.00") << QStringLiteral("1,00");
        QTest::newRow("-2,0050") << -20050LL << QStringLiteral("#,##0.00") << QStringLiteral("-2,01");
        QTest::newRow("thousands") << 12345678950LL << QStringLiteral("#,###,##0.00")
                                   << QStringLiteral("1.234.567,90");
        QTest::newRow("huge") << 9223372036854775807LL << QStringLiteral("#,##0.00")
                              << QStringLiteral("922.337.203.685.477,58");
    }
    void moneyColumnFormattedExactly() {
        QFETCH(qlonglong, bruto);
        QFETCH(QString, mascara);
        QFETCH(QString, esperado);
        TMemTable t;
        t.Carregar({{QStringLiteral("Valor"), TTipoCampo::Moeda}}, {QVariant::fromValue(bruto)});
        TMemTableModel modelo(&t);
        modelo.DefinirColunas({{QStringLiteral("Valor"), {}, mascara, {}, {}}});
        QCOMPARE(modelo.data(modelo.index(0, 0)).toString(), esperado);
        QCOMPARE(esperado, Formatacao::FormatFloat(mascara, TMoeda::FromRaw(bruto))); // as the receipt
    }
};

QTEST_GUILESS_MAIN(TstMemTable)
#include "tst_memtable.moc"
