// The memory table: readers, nulls, navigation, locate, and the grid model following refills.
#include "UDataHora.h"
#include "UFormatacao.h"
#include "UMemTable.h"
#include "UMemTableModel.h"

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
