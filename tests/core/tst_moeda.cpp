// Money arithmetic in whole numbers of ten-thousandths: sums and products exact, rounding only where
// asked and once, and no result that silently wraps round the 64-bit range.
#include "UFormatacao.h"
#include "UMoeda.h"

#include <QTest>

#include <limits>

namespace {
// Reads an amount written in a test table. A text that cannot be read ends the whole program
// through qFatal, because it is a mistake in the table and not a result under test. Texts that are
// meant to be refused go straight to StrToMoeda, as in lerTexto.
TMoeda Ler(const QString &texto) {
    TMoeda m;
    if (!Formatacao::StrToMoeda(texto, m)) qFatal("bad amount in the table: %s", qPrintable(texto));
    return m;
}
} // namespace

// Amounts are checked as text: ToDecimalText shows all four places with a point, while
// FormatarMoeda shows two with a comma. A value can therefore differ from its printed form, as
// 95.4180 and 95,42 do.
class TstMoeda : public QObject {
    Q_OBJECT

private slots:
    // a, operation, b -> the exact result and how a receipt prints it.
    //   "+" "-": sum and difference; "x": a (a whole number) times b; "x¢": the same rounded to cents;
    //   "%¢" and "%": b percent of a, rounded once to cents or to ten-thousandths; "¢": a in cents.
    void contas_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("exato");
        QTest::addColumn<QString>("impresso");
        const auto linha = [](const char *nome, const char *a, const char *op, const char *b,
                              const char *exato, const char *impresso) {
            QTest::newRow(nome) << QString::fromUtf8(a) << QString::fromUtf8(op) << QString::fromUtf8(b)
                                << QString::fromUtf8(exato) << QString::fromUtf8(impresso);
        };
        linha("0,10 + 0,20", "0,10", "+", "0,20", "0.3000", "0,30");
        linha("3 x 33,33", "3", "x", "33,33", "99.9900", "99,99");
        // 79515 ten-thousandths times 12 is 954180, kept as 95.4180; only the printing rounds to
        // 95,42. The next row rounds the value itself, so its exact text ends in 00.
        linha("12 x 7,9515", "12", "x", "7,9515", "95.4180", "95,42");
        linha("12 x 7,9515 in cents", "12", "x¢", "7,9515", "95.4200", "95,42");
        linha("1.234,56", "1.234,56", "+", "0", "1234.5600", "1.234,56");
        linha("change 2,03", "5,00", "-", "2,97", "2.0300", "2,03");
        linha("change 8,24", "190", "-", "181,76", "8.2400", "8,24");
        linha("negative difference", "10", "-", "10,01", "-0.0100", "-0,01");
        // 90% of 95.42 is 85.878, which rounds to 85.88.
        linha("90% of 95,42", "95,42", "%¢", "90", "85.8800", "85,88");
        // Half of 0.25 is 0.125, exactly between two cents, and the tie goes up to 0.13. Rounding
        // to the even cent would give 0.12.
        linha("50% of 0,25 (a tie)", "0,25", "%¢", "50", "0.1300", "0,13");
        // Half of 15 ten-thousandths is 7.5, which becomes 8; on paper that is still 0,00.
        linha("50% of 0,0015 in 1/10000", "0,0015", "%", "50", "0.0008", "0,00");
        linha("0,125 in cents", "0,125", "¢", "", "0.1300", "0,13");
        // Ties move away from zero on both sides: -0.125 gives -0.13, the mirror image of the row
        // above.
        linha("-0,125 in cents", "-0,125", "¢", "", "-0.1300", "-0,13");
        // One ten-thousandth below the tie, so it rounds down.
        linha("0,1249 in cents", "0,1249", "¢", "", "0.1200", "0,12");
        linha("0,005 in cents", "0,005", "¢", "", "0.0100", "0,01");
    }
    void contas() {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, exato);
        QFETCH(QString, impresso);
        using A = TMoeda::TArredondamento;
        TMoeda r;
        // For "x" and "x¢" a is a plain count read with toLongLong, not an amount. The two forms
        // put the count on opposite sides of the operator, so both operand orders are exercised.
        // The last branch serves "¢", which has no b.
        if (op == u"+")
            r = Ler(a) + Ler(b);
        else if (op == u"-")
            r = Ler(a) - Ler(b);
        else if (op == u"x")
            r = a.toLongLong() * Ler(b);
        else if (op == u"x¢")
            r = (Ler(b) * a.toLongLong()).Centavos();
        else if (op == u"%¢")
            r = Ler(a).Percentual(Ler(b), A::Centavo);
        else if (op == u"%")
            r = Ler(a).Percentual(Ler(b), A::DecimoMilesimo);
        else
            r = Ler(a).Centavos();
        QCOMPARE(r.ToDecimalText(), exato);
        QCOMPARE(Formatacao::FormatarMoeda(r), impresso);
    }

    void estouro() {
        // The ends of the range in raw units; one raw unit is 0.0001, so max is
        // 922337203685477.5807.
        const TMoeda max = TMoeda::FromRaw(std::numeric_limits<std::int64_t>::max());
        const TMoeda min = TMoeda::FromRaw(std::numeric_limits<std::int64_t>::min());
        const TMoeda um = TMoeda::FromRaw(1);
        QVERIFY_THROWS_EXCEPTION(EEstouroMoeda, max + um);
        QVERIFY_THROWS_EXCEPTION(EEstouroMoeda, min - um);
        // The true result is 2^63 + 1. The lower end has no positive counterpart in 64 bits, so a
        // subtraction done by negating the right side would go wrong here.
        QVERIFY_THROWS_EXCEPTION(EEstouroMoeda, um - min);
        QVERIFY_THROWS_EXCEPTION(EEstouroMoeda, max * 2);
        // The product is 2^63, one more than the largest raw value.
        QVERIFY_THROWS_EXCEPTION(EEstouroMoeda, min * -1);
        // 9 999 boxes of 357 913 942 units at the largest price a DECIMAL(18,4) column holds
        QVERIFY_THROWS_EXCEPTION(EEstouroMoeda,
                                 Ler(QStringLiteral("99.999.999.999.999,9999")) * 357913942 * 9999);
        // The raw maximum ends in 5807; the last two digits, 07, are below half a cent, so it
        // rounds down to 5800.
        QCOMPARE(max.Centavos().Raw(), std::int64_t(9223372036854775800)); // rounding never leaves the range
        QVERIFY_THROWS_EXCEPTION(
            EEstouroMoeda, max.Percentual(Ler(QStringLiteral("200")), TMoeda::TArredondamento::Centavo));
        // the ends themselves are reachable
        QCOMPARE((max - um) + um, max);
        QCOMPARE((min + um) - um, min);
        // 100% gives back the same amount although raw value times percentage is far beyond 64
        // bits: the step before the division has to be held in something wider or split up.
        QCOMPARE(max.Percentual(Ler(QStringLiteral("100")), TMoeda::TArredondamento::DecimoMilesimo), max);
    }

    void lerTexto_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("valor");
        const auto linha = [](const char *nome, const char *texto, bool ok, const char *valor) {
            QTest::newRow(nome) << QString::fromUtf8(texto) << ok << QString::fromUtf8(valor);
        };
        // Beside a comma the points mark groups of three digits and are dropped.
        linha("grouped", "1.234.567,89", true, "1234567.8900");
        linha("plain", " 1234,5 ", true, "1234.5000");
        linha("trailing comma", "12,", true, "12.0000");
        linha("leading comma", ",5", true, "0.5000");
        linha("negative", "-0,5", true, "-0.5000");
        linha("three decimals kept", "31,758", true, "31.7580");
        // The fifth decimal is a tie between 0.1234 and 0.1235, and the even digit wins. This
        // differs from Centavos and Percentual, which take ties away from zero.
        linha("beyond four decimals, ties to even", "0,12345", true, "0.1234");
        linha("a plain point as the decimal separator", "12.5", true, "12.5000");
        // Point and comma are accepted together in the first row, but here the digits after the
        // point do not form a group of three.
        linha("point and comma together", "12.50,1", false, "");
        linha("exponent", "1e5", false, "");
        linha("empty", "", false, "");
        linha("words", "dez", false, "");
        // The raw value would be 9223372036854775808, one past the maximum; reading reports this
        // with false, where the arithmetic throws.
        linha("beyond the range", "922.337.203.685.477,5808", false, "");
    }
    void lerTexto() {
        QFETCH(QString, texto);
        QFETCH(bool, ok);
        QFETCH(QString, valor);
        // Starts at 0.0007, which no row expects, so a call that returned true without setting m
        // would be noticed. After a false result m is not looked at.
        TMoeda m = TMoeda::FromRaw(7);
        QCOMPARE(Formatacao::StrToMoeda(texto, m), ok);
        if (ok) QCOMPARE(m.ToDecimalText(), valor);
    }
};

QTEST_GUILESS_MAIN(TstMoeda)
#include "tst_moeda.moc"
