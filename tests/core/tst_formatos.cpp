/*
 * Pins how money, numbers and dates turn into text and back, in the Brazilian style with a comma
 * for decimals and points between thousands. Money is a 64-bit count of ten-thousandths, and a
 * date is a double counting days from 30/12/1899 with the time as its fraction. Qt Test runs a
 * slot once for each row that its _data partner adds, and the slot fetches the columns by name.
 * Many slots also feed the result back through the opposite conversion. The parsers must leave
 * their output alone when they refuse a text, so the outputs are preset to values no row expects.
 */
#include "UControles.h"
#include "UDataHora.h"
#include "UFormatacao.h"
#include "UMemTable.h"
#include "UMoeda.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Formatacao;

namespace {
// As a count of ten-thousandths this limit is 922337203685477.5807; the negative limit below
// reaches one count further, to .5808.
constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
constexpr qint64 MinRaw = std::numeric_limits<qint64>::min();
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// Lets the date rows speak in parts of a millisecond, the unit to which day counts are rounded.
constexpr double Ms = 1.0 / 86400000;   // one millisecond in days
// The end of a day is its last whole second, with no milliseconds, so it matches what the text
// "23:59:59" gives.
constexpr double Fim = 86399.0 / 86400; // 23:59:59 as a fraction of a day
} // namespace

// QCOMPARE is fuzzy on doubles (about 4 ms on today's dates); these values must match to the bit.
#define COMPARA_EXATO(atual, esperado)                                                                       \
    do {                                                                                                     \
        const double a_ = (atual), e_ = (esperado);                                                          \
        QVERIFY2(a_ == e_, qPrintable(QString::asprintf("%.17g != %.17g", a_, e_)));                         \
    } while (0)

class TstFormatos : public QObject {
    Q_OBJECT

private slots:
    void moedaFromDouble_data();
    void moedaFromDouble();
    void moedaTexto_data();
    void moedaTexto();
    void formatFloat_data();
    void formatFloat();
    void formatMoeda_data();
    void formatMoeda();
    void formatN_data();
    void formatN();
    void floatToStr_data();
    void floatToStr();
    void strToFloat_data();
    void strToFloat();
    void conversaoNomeiaCampo();
    void dataHora_data();
    void dataHora();
    void periodo_data();
    void periodo();
    void fromText_data();
    void fromText();
    void encode_data();
    void encode();
    void naoData();
    void horarioDeVerao();
};

// ---- TMoeda ----

void TstFormatos::moedaFromDouble_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<qint64>("raw");
    // In ten-thousandths this is 123456.7, which rounds to 123457.
    QTest::newRow("12.34567") << 12.34567 << qint64(123457);
    QTest::newRow("-12.34567") << -12.34567 << qint64(-123457);
    QTest::newRow("zero") << 0.0 << qint64(0);
    QTest::newRow("minus zero") << -0.0 << qint64(0);
    // The sum is held as slightly more than 0.3, and rounding to whole ten-thousandths removes the
    // excess.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << qint64(3000);
    // Exact binary ties (x.5 ten-thousandths): to the even count.
    QTest::newRow("tie 312.5 -> 312") << 0.03125 << qint64(312);
    // 0.09375 is exact in binary and gives 937.5, so it goes to the even 938, just as 312.5 above
    // goes down to 312.
    QTest::newRow("tie 937.5 -> 938") << 0.09375 << qint64(938);
    QTest::newRow("tie -312.5 -> -312") << -0.03125 << qint64(-312);
    // Decimal ties that the double does not hold exactly: its exact value decides.
    QTest::newRow("0.00005 is above the tie") << 0.00005 << qint64(1);
    // The double nearest to 0.00015 is a little under it, so the count is 1. The same digits given
    // as text are an exact tie and give 2, as moedaTexto_data shows.
    QTest::newRow("0.00015 is below the tie") << 0.00015 << qint64(1);
    // Here the double lies a little over 2.5 ten-thousandths and gives 3, where an exact tie would
    // have gone to the even 2.
    QTest::newRow("0.00025 is above the tie") << 0.00025 << qint64(3);
    QTest::newRow("-12.34565 is below the tie") << -12.34565 << qint64(-123456);
    QTest::newRow("big") << 123456789012.3456 << qint64(1234567890123456);
    QTest::newRow("clamp high") << 1e300 << MaxRaw;
    QTest::newRow("clamp low") << -1e300 << MinRaw;
    // This value passes the limit by less than two hundredths, so the clamp must act right at the
    // edge and not only for enormous numbers.
    QTest::newRow("just past max") << 922337203685477.6 << MaxRaw;
    QTest::newRow("+inf") << Inf << MaxRaw;
    QTest::newRow("-inf") << -Inf << MinRaw;
    // NaN has no nearest count and becomes zero, whereas the infinities go to the two limits.
    QTest::newRow("nan") << NaN << qint64(0);
}

void TstFormatos::moedaFromDouble() {
    QFETCH(double, valor);
    QFETCH(qint64, raw);
    QCOMPARE(TMoeda::FromDouble(valor).Raw(), raw);
}

void TstFormatos::moedaTexto_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("volta"); // ToDecimalText of the result
    QTest::newRow("four decimals") << "-12.3400" << true << qint64(-123400) << "-12.3400";
    QTest::newRow("zero") << "0.0000" << true << qint64(0) << "0.0000";
    // An integer count has no negative zero, so the sign is lost and the text comes back without
    // it.
    QTest::newRow("minus zero") << "-0.0000" << true << qint64(0) << "0.0000";
    QTest::newRow("integer") << "12" << true << qint64(120000) << "12.0000";
    QTest::newRow("one decimal") << "12.5" << true << qint64(125000) << "12.5000";
    QTest::newRow("negative below one") << "-0.5" << true << qint64(-5000) << "-0.5000";
    QTest::newRow("plus and spaces") << " +7.0001 " << true << qint64(70001) << "7.0001";
    QTest::newRow("leading zeros") << "0007.10" << true << qint64(71000) << "7.1000";
    QTest::newRow("extra decimals round") << "1.23456" << true << qint64(12346) << "1.2346";
    // Text is decimal, so this is an exact tie of 0.5 and goes to the even 0; the next row's 1.5
    // goes to 2.
    QTest::newRow("extra tie to even 0") << "0.00005" << true << qint64(0) << "0.0000";
    QTest::newRow("extra tie to even 2") << "0.00015" << true << qint64(2) << "0.0002";
    // A single digit far to the right breaks the tie, so the parser cannot decide on the fifth
    // decimal alone.
    QTest::newRow("extra above tie") << "0.000050001" << true << qint64(1) << "0.0001";
    QTest::newRow("extra negative tie") << "-0.00035" << true << qint64(-4) << "-0.0004";
    // The count 99999.5 rounds to 100000, and the carry runs through all four decimals into the
    // integer part.
    QTest::newRow("carry into integer") << "9.99995" << true << qint64(100000) << "10.0000";
    QTest::newRow("max") << "922337203685477.5807" << true << MaxRaw << "922337203685477.5807";
    // The negative limit is one count larger than the positive one, so a parser that builds the
    // positive number first and then negates it would overflow here.
    QTest::newRow("min") << "-922337203685477.5808" << true << MinRaw << "-922337203685477.5808";
    // The extra 5 makes a tie at ...5808.5, which goes to the even ...5808 and still fits.
    QTest::newRow("min after tie") << "-922337203685477.58085" << true << MinRaw << "-922337203685477.5808";
    QTest::newRow("over max") << "922337203685477.5808" << false << qint64(0) << "";
    // The digits kept are exactly the maximum, but the tie at ...5807.5 goes up to the even
    // ...5808, one past the limit. The range has to be checked after rounding.
    QTest::newRow("over max by rounding") << "922337203685477.58075" << false << qint64(0) << "";
    QTest::newRow("under min") << "-922337203685477.5809" << false << qint64(0) << "";
    QTest::newRow("huge integer") << "99999999999999999999" << false << qint64(0) << "";
    // Money text is stricter than typed numbers: "1.", ".5" and exponents are refused here, while
    // StrToFloat takes "5,", ",5" and "1,5E3".
    for (const char *ruim : {"", " ", "-", "+", ".", "1.", ".5", "-.5", "1,5", "1e3", "abc", "1.2.3", "--1",
                             "1 2", "12.34x", "0x10", "\xd9\xa1"})
        QTest::addRow("malformed '%s'", ruim) << QString::fromUtf8(ruim) << false << qint64(0) << "";
}

void TstFormatos::moedaTexto() {
    QFETCH(QString, texto);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    QFETCH(QString, volta);
    // The value 42 is no row's result, so finding it afterwards proves that a refused text wrote
    // nothing.
    TMoeda m = TMoeda::FromRaw(42);
    QCOMPARE(TMoeda::FromDecimalText(texto, m), ok);
    // The same parse on the bytes the server sends (which never carry spaces around).
    const QByteArray bytes = texto.toUtf8();
    TMoeda b = TMoeda::FromRaw(42);
    // Only the text version trims. The row " +7.0001 " is therefore accepted as text and refused
    // as bytes.
    QCOMPARE(TMoeda::FromDecimalBytes(bytes.constData(), bytes.size(), b), ok && texto == texto.trimmed());
    if (!ok) {
        QCOMPARE(m.Raw(), qint64(42)); // untouched
        QCOMPARE(b.Raw(), qint64(42));
        return;
    }
    // For the row with spaces the bytes were refused and b still holds 42, so there is nothing to
    // compare.
    if (texto == texto.trimmed()) QCOMPARE(b.Raw(), raw);
    QCOMPARE(m.Raw(), raw);
    QCOMPARE(m.ToDecimalText(), volta);
    TMoeda de_volta;
    QVERIFY(TMoeda::FromDecimalText(volta, de_volta));
    QCOMPARE(de_volta.Raw(), m.Raw());
    // Doubles near the limits are 0.125 apart, so the maximum turns into ...477.625, which is
    // above the range. The clamp in FromDouble is what brings it back to the same count.
    QCOMPARE(TMoeda::FromDouble(m.ToDouble()).Raw(), m.Raw()); // through double and back
}

// ---- FormatFloat / FormatarMoeda ----

void TstFormatos::formatFloat_data() {
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    const QString receita = "#,###,##0.00";
    // The three masks differ in where the commas stand, yet must print alike: a comma in the
    // integer part only switches grouping on, and groups are always of three.
    for (const QString &m : {QString("#,##0.00"), receita, QString("#,0.00")}) {
        auto linha = [&](const char *nome, double v, const char *esp) {
            QTest::addRow("%s %s", qPrintable(m), nome) << m << v << QString(esp);
        };
        linha("zero", 0, "0,00");
        linha("minus zero", -0.0, "0,00");
        linha("small", 1.5, "1,50");
        linha("hundreds", 999.5, "999,50");
        linha("thousands", 1234.5, "1.234,50");
        linha("millions", 1234567.891, "1.234.567,89");
        linha("negative", -1234.5, "-1.234,50");
        linha("negative millions", -1234567.891, "-1.234.567,89");
        // A mask writes every digit, while FloatToStr turns the same 1e15 into "1E15".
        linha("1e15", 1e15, "1.000.000.000.000.000,00");
        // 0.125 is exact in binary, so this is a true tie, and FormatFloat rounds it away from
        // zero. TMoeda::FromDouble sends its ties to the even count instead, so the two roundings
        // must not be merged.
        linha("tie 0.125 up", 0.125, "0,13");
        linha("tie -0.125 away", -0.125, "-0,13");
        // The double nearest to 1.005 is slightly less than it, so two decimals give 1,00. The
        // exact value decides, not the digits typed in the source.
        linha("1.005 is below", 1.005, "1,00");
        linha("2.675 is below", 2.675, "2,67");
        linha("0.005 is above", 0.005, "0,01");
        linha("-0.005 is above", -0.005, "-0,01");
        // The sign has to be chosen after rounding, or this would print as "-0,00".
        linha("negative rounds to zero", -0.004, "0,00");
        // Rounding adds a digit in front, so the thousands point can be placed only once the
        // rounded digits are known.
        linha("carry over a group", 999.995, "1.000,00");
        linha("carry to a million", 999999.999, "1.000.000,00");
    }
    // Without a comma in the mask there is no grouping, however large the number.
    QTest::newRow("0.00 thousands") << "0.00" << 1234567.891 << "1234567,89";
    QTest::newRow("0.00 negative") << "0.00" << -1234.5 << "-1234,50";
    QTest::newRow("0.00 zero") << "0.00" << 0.0 << "0,00";
    QTest::newRow("0.00 tie 0.125") << "0.00" << 0.125 << "0,13";
    QTest::newRow("0.00 1.005") << "0.00" << 1.005 << "1,00";
    QTest::newRow("0.00 2.675") << "0.00" << 2.675 << "2,67";
    QTest::newRow("0.00 below one") << "0.00" << 0.5 << "0,50";
    QTest::newRow("no decimals tie") << "#,##0" << 2.5 << "3";
    QTest::newRow("no decimals negative tie") << "#,##0" << -1234.5 << "-1.235";
    // 1234.0625 is exact, so the third decimal is another true tie and goes up to 063.
    QTest::newRow("three decimals") << "#,##0.000" << 1234.0625 << "1.234,063";
    // A # after the point behaves like a 0, so trailing zeros stay.
    QTest::newRow("hash decimals as zeros") << "0.##" << 3.0 << "3,00";
    QTest::newRow("two integer digits") << "00.0" << 5.25 << "05,3";
    // With no 0 before the point, a zero integer part is not written at all.
    QTest::newRow("no integer digit") << "#.00" << 0.5 << ",50";
    QTest::newRow("tiny") << "0.00" << 1e-300 << "0,00";
    // An empty mask falls back to FloatToStr, with no grouping and no fixed number of decimals.
    QTest::newRow("empty mask is FloatToStr") << "" << 12.5 << "12,5";
    QTest::newRow("nan") << "#,##0.00" << NaN << "NAN";
    QTest::newRow("-inf") << "#,##0.00" << -Inf << "-INF";
}

void TstFormatos::formatFloat() {
    QFETCH(QString, mascara);
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    const QString s = Formatacao::FormatFloat(mascara, valor);
    QCOMPARE(s, esperado);
    // FormatarMoeda must give the same text as this one mask, so those rows serve both functions.
    if (mascara == "#,###,##0.00") QCOMPARE(FormatarMoeda(valor), esperado);
    // The screens read back what they wrote.
    if (std::isfinite(valor)) {
        // The texts are compared and not the doubles, because decimals were dropped. For example
        // "-1.235", written with "#,##0", has to read back as -1235 and not as a decimal.
        double lido = 0;
        QVERIFY(StrToFloat(s, lido));
        QCOMPARE(Formatacao::FormatFloat(mascara, lido), esperado);
    }
}

void TstFormatos::formatMoeda_data() {
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("esperado");
    // Money holds 1.0050 exactly, so this is a true tie and gives 1,01, where the double 1.005
    // above gives 1,00. Passing the value through a double would lose that cent.
    QTest::newRow("1.005 exact") << "#,##0.00" << qint64(10050) << "1,01";
    QTest::newRow("-1.005 exact") << "#,##0.00" << qint64(-10050) << "-1,01";
    QTest::newRow("2.675 exact") << "0.00" << qint64(26750) << "2,68";
    // Forty-nine ten-thousandths is under half a cent and prints as zero without a sign; the next
    // row, at fifty, rounds away to -0,01.
    QTest::newRow("below half") << "#,##0.00" << qint64(-49) << "0,00";
    QTest::newRow("half") << "#,##0.00" << qint64(-50) << "-0,01";
    QTest::newRow("millions") << "#,###,##0.00" << qint64(12345678900) << "1.234.567,89";
    QTest::newRow("four decimals") << "#,##0.0000" << qint64(-123457) << "-12,3457";
    QTest::newRow("max") << "#,##0.00" << MaxRaw << "922.337.203.685.477,58";
    // The most negative count has no positive counterpart in 64 bits, so its magnitude cannot be
    // had by simply negating it.
    QTest::newRow("min") << "#,##0.00" << MinRaw << "-922.337.203.685.477,58";
}

void TstFormatos::formatMoeda() {
    QFETCH(QString, mascara);
    QFETCH(qint64, raw);
    QFETCH(QString, esperado);
    QCOMPARE(Formatacao::FormatFloat(mascara, TMoeda::FromRaw(raw)), esperado);
    // The money overload of FormatarMoeda is held to the same mask as the double one.
    if (mascara == "#,###,##0.00") QCOMPARE(FormatarMoeda(TMoeda::FromRaw(raw)), esperado);
}

void TstFormatos::formatN_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<int>("decimais");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("default") << 1234.5 << 2 << 0 << "1.234,50";
    // The text "1.234,50" has 8 characters, so a width of 12 puts 4 spaces in front of it.
    QTest::newRow("padded") << 1234.5 << 2 << 12 << "    1.234,50";
    // The width is a minimum: a longer text is never cut, since a number with digits missing would
    // read as another number.
    QTest::newRow("narrow width") << 1234.5 << 2 << 3 << "1.234,50";
    QTest::newRow("zero") << 0.0 << 2 << 0 << "0,00";
    QTest::newRow("below one") << 0.5 << 2 << 0 << "0,50";
    QTest::newRow("negative") << -1234567.891 << 2 << 14 << " -1.234.567,89";
    // The sign disappears with the rounding before the padding is counted, so "0,00" gets two
    // spaces and not one.
    QTest::newRow("negative to zero") << -0.001 << 2 << 6 << "  0,00";
    QTest::newRow("tie 0.125") << 0.125 << 2 << 0 << "0,13";
    QTest::newRow("2.675") << 2.675 << 2 << 0 << "2,67";
    QTest::newRow("no decimals") << 1234567.5 << 0 << 0 << "1.234.568";
    QTest::newRow("three decimals") << 12.3456 << 3 << 0 << "12,346";
}

void TstFormatos::formatN() {
    QFETCH(double, valor);
    QFETCH(int, decimais);
    QFETCH(int, largura);
    QFETCH(QString, esperado);
    QCOMPARE(FormatN(valor, decimais, largura), esperado);
}

// ---- FloatToStr / StrToFloat ----

void TstFormatos::floatToStr_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("12.5") << 12.5 << "12,5";
    QTest::newRow("integer") << 3.0 << "3";
    QTest::newRow("round thousands") << 1000.0 << "1000";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("minus zero") << -0.0 << "0";
    QTest::newRow("negative") << -1234.5678 << "-1234,5678";
    // Fifteen significant digits hide the binary excess of the sum, so it prints as 0,3.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0,3";
    QTest::newRow("1/3") << 1.0 / 3 << "0,333333333333333";
    QTest::newRow("2/3") << 2.0 / 3 << "0,666666666666667";
    // This is the smallest power of ten written plainly; at 0.00001 the text changes to an
    // exponent.
    QTest::newRow("0.0001 plain") << 0.0001 << "0,0001";
    QTest::newRow("0.00012345 plain") << 0.00012345 << "0,00012345";
    QTest::newRow("0.00001 scientific") << 0.00001 << "1E-5";
    QTest::newRow("negative scientific") << -2.5e-7 << "-2,5E-7";
    QTest::newRow("15 digits plain") << 123456789012345.0 << "123456789012345";
    QTest::newRow("1e15 scientific") << 1e15 << "1E15";
    // At 15 digits this rounds up to 1e15, so the choice between plain and exponent form must look
    // at the rounded value.
    QTest::newRow("rounds up to 1e15") << 999999999999999.9 << "1E15";
    QTest::newRow("1e20") << 1e20 << "1E20";
    QTest::newRow("1.5e20") << 1.5e20 << "1,5E20";
    QTest::newRow("1e-300") << 1e-300 << "1E-300";
    QTest::newRow("max") << std::numeric_limits<double>::max() << "1,79769313486232E308";
    QTest::newRow("nan") << NaN << "NAN";
    QTest::newRow("inf") << Inf << "INF";
}

void TstFormatos::floatToStr() {
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(FloatToStr(valor), esperado);
    // The largest double is left out because its 15-digit text is rounded up and lies beyond what
    // a double can hold. NaN and the infinities are left out as texts that are not numbers.
    if (std::isfinite(valor) && std::fabs(valor) < 1e308) {
        double lido = 0;
        QVERIFY(StrToFloat(esperado, lido));
        // Texts are compared because 15 digits do not always restore the same bits: 1/3 reads back
        // as a slightly different double but prints the same.
        QCOMPARE(FloatToStr(lido), esperado);
    }
}

void TstFormatos::strToFloat_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("valor");
    QTest::newRow("grouped") << "1.234,56" << true << 1234.56;
    QTest::newRow("millions") << "-1.234.567,5" << true << -1234567.5;
    QTest::newRow("negative below one") << "-0,5" << true << -0.5;
    QTest::newRow("integer") << "12" << true << 12.0;
    // A lone point followed by exactly three digits groups thousands, so "1.234" is 1234 and not a
    // little over one.
    QTest::newRow("groups without decimals") << "1.234" << true << 1234.0;
    QTest::newRow("ungrouped") << "1234567,89" << true << 1234567.89;
    QTest::newRow("spaces") << "  12,5\t" << true << 12.5;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("no integer digits") << ",5" << true << 0.5;
    QTest::newRow("trailing comma") << "5," << true << 5.0;
    QTest::newRow("0,1") << "0,1" << true << 0.1;
    QTest::newRow("leading zeros") << "007" << true << 7.0;
    QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
    QTest::newRow("negative exponent") << "-2,5e-7" << true << -2.5e-7;
    // a single point that cannot group thousands is a decimal point typed the foreign way
    QTest::newRow("point 12.50") << "12.50" << true << 12.5;
    QTest::newRow("point 12.5") << "12.5" << true << 12.5;
    // Four digits after the point cannot be a group, so the point is read as the decimal mark.
    QTest::newRow("point 1.2345") << "1.2345" << true << 1.2345;
    // A first group holds at most three digits, so the four before this point rule out grouping
    // even though three digits follow it.
    QTest::newRow("point 1234.567") << "1234.567" << true << 1234.567;
    // A group led by a lone zero makes no sense as thousands, so this is read as a decimal.
    QTest::newRow("point 0.123") << "0.123" << true << 0.123;
    QTest::newRow("point -0.5") << "-0.5" << true << -0.5;
    QTest::newRow("point .5") << ".5" << true << 0.5;
    QTest::newRow("point 1.234 is thousands") << "-1.234" << true << -1234.0;
    // Once a text has a comma or a second point, its points must group correctly: "12.50,1" and
    // "1.234.56" fail where "12.50" alone passes. "1e999" is well formed but too large for a
    // double, and it is refused rather than read as infinity.
    for (const char *ruim : {"",    "   ", "1,2,3", "1.234.56", "1.2.3",     "12.50,1", "-",   ",",
                             "-,",  "abc", "1,5x",  "1 234",    "e5",        "1E",      "1E+", "1e999",
                             "--1", "+-1", "12.a",  ".",        "1.234,5.6", "\xd9\xa1"})
        QTest::addRow("malformed '%s'", ruim) << QString::fromUtf8(ruim) << false << 0.0;
}

void TstFormatos::strToFloat() {
    QFETCH(QString, texto);
    QFETCH(bool, ok);
    QFETCH(double, valor);
    double lido = -99;
    QCOMPARE(StrToFloat(texto, lido), ok);
    COMPARA_EXATO(lido, ok ? valor : -99.0); // untouched on failure
    // StrToFloatDef must agree with StrToFloat on what is valid and give the default only for a
    // refused text.
    COMPARA_EXATO(StrToFloatDef(texto, -7), ok ? valor : -7.0);
}

// A refused text names the field it came from; an accepted one reads as StrToFloat reads it.
void TstFormatos::conversaoNomeiaCampo() {
    COMPARA_EXATO(Conversao::StrToFloat(QStringLiteral("12.50"), QStringLiteral("Frete")), 12.5);
    COMPARA_EXATO(Conversao::StrToFloat(QStringLiteral("1.234,56"), QStringLiteral("Frete")), 1234.56);
    // Spaces around a whole number are ignored, as they are for decimals.
    QCOMPARE(Conversao::StrToInt(QStringLiteral(" 7 "), QStringLiteral("Estoque Máximo")), 7);
    // Runs a conversion and returns its message, or an empty string when nothing is thrown, so a
    // conversion that wrongly succeeds fails the comparison.
    const auto mensagem = [](auto &&converter) {
        try {
            converter();
        } catch (const EConversao &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // An empty text is refused and shown as a pair of quotes, so the operator can see that the
    // field was blank.
    QCOMPARE(mensagem([] { Conversao::StrToFloat(QString(), QStringLiteral("Frete")); }),
             QStringLiteral("Frete: '' não é um valor numérico válido"));
    QCOMPARE(mensagem([] { Conversao::StrToFloat(QStringLiteral("abc"), QStringLiteral("Seguro")); }),
             QStringLiteral("Seguro: 'abc' não é um valor numérico válido"));
    QCOMPARE(mensagem([] { Conversao::StrToInt(QStringLiteral("1x0"), QStringLiteral("Estoque Máximo")); }),
             QStringLiteral("Estoque Máximo: '1x0' não é um valor inteiro válido"));
}

// ---- DataHora ----

void TstFormatos::dataHora_data() {
    QTest::addColumn<double>("dias");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("canonico"); // FromQDateTime of data and hora
    // ToText leaves the time out at midnight, which is why this row's text is the date alone.
    QTest::newRow("zero") << 0.0 << QDate(1899, 12, 30) << QTime(0, 0) << "30/12/1899" << 0.0;
    QTest::newRow("one") << 1.0 << QDate(1899, 12, 31) << QTime(0, 0) << "31/12/1899" << 1.0;
    QTest::newRow("1900") << 2.0 << QDate(1900, 1, 1) << QTime(0, 0) << "01/01/1900" << 2.0;
    QTest::newRow("2000") << 36526.0 << QDate(2000, 1, 1) << QTime(0, 0) << "01/01/2000" << 36526.0;
    QTest::newRow("noon of day 0") << 0.5 << QDate(1899, 12, 30) << QTime(12, 0) << "30/12/1899 12:00:00"
                                   << 0.5;
    QTest::newRow("fraction") << 45000.75 << QDate(2023, 3, 15) << QTime(18, 0) << "15/03/2023 18:00:00"
                              << 45000.75;
    // 12:34:56 is 12*3600 + 34*60 + 56 = 45296 seconds of the day's 86400.
    QTest::newRow("seconds") << 45000 + 45296.0 / 86400 << QDate(2023, 3, 15) << QTime(12, 34, 56)
                             << "15/03/2023 12:34:56" << 45000 + 45296.0 / 86400;
    QTest::newRow("day -1") << -1.0 << QDate(1899, 12, 29) << QTime(0, 0) << "29/12/1899" << -1.0;
    // Before day 0 the whole part counts back and the fraction still counts forward: -1.25 is day
    // -1 plus a quarter of a day, 06:00 on the 29th. Rounding down with floor would give the 28th
    // at 18:00.
    QTest::newRow("-1.25 is 06:00") << -1.25 << QDate(1899, 12, 29) << QTime(6, 0) << "29/12/1899 06:00:00"
                                    << -1.25;
    QTest::newRow("-1.75 is 18:00") << -1.75 << QDate(1899, 12, 29) << QTime(18, 0) << "29/12/1899 18:00:00"
                                    << -1.75;
    QTest::newRow("year 1") << -693593.5 << QDate(1, 1, 1) << QTime(12, 0) << "01/01/0001 12:00:00"
                            << -693593.5;
    QTest::newRow("9999") << 2958465.0 << QDate(9999, 12, 31) << QTime(0, 0) << "31/12/9999" << 2958465.0;
    // Rounding to the millisecond, around midnight.
    QTest::newRow("last ms") << 45000 + 86399999 / 86400000.0 << QDate(2023, 3, 15) << QTime(23, 59, 59, 999)
                             << "15/03/2023 23:59:59" << 45000 + 86399999 / 86400000.0;
    QTest::newRow("under half ms") << 45000 + 0.4 * Ms << QDate(2023, 3, 15) << QTime(0, 0) << "15/03/2023"
                                   << 45000.0;
    // One millisecond makes the time part appear, although the text has no milliseconds and shows
    // 00:00:00.
    QTest::newRow("over half ms") << 45000 + 0.6 * Ms << QDate(2023, 3, 15) << QTime(0, 0, 0, 1)
                                  << "15/03/2023 00:00:00" << 45000 + Ms;
    // The value is less than a thousandth of a millisecond short of midnight, so the rounding must
    // carry into the date as well. A date cut from the whole part alone would stay on the 15th.
    QTest::newRow("ms rounds to next day")
        << 45000.99999999999 << QDate(2023, 3, 16) << QTime(0, 0) << "16/03/2023" << 45001.0;
    // The fraction here is almost a full day after the 29th, so the carry leads forward to day 0
    // and not back to day -2.
    QTest::newRow("negative rounds to next day")
        << -1.99999999999 << QDate(1899, 12, 30) << QTime(0, 0) << "30/12/1899" << 0.0;
    QTest::newRow("leap day") << 45351.5 << QDate(2024, 2, 29) << QTime(12, 0) << "29/02/2024 12:00:00"
                              << 45351.5;
}

void TstFormatos::dataHora() {
    QFETCH(double, dias);
    QFETCH(QDate, data);
    QFETCH(QTime, hora);
    QFETCH(QString, texto);
    QFETCH(double, canonico);
    QCOMPARE(DataHora::ToQDate(dias), data);
    const QDateTime dt = DataHora::ToQDateTime(dias);
    QCOMPARE(dt.date(), data);
    QCOMPARE(dt.time(), hora);
    QCOMPARE(DataHora::ToText(dias), texto);
    QCOMPARE(DataHora::TemHora(dias), hora != QTime(0, 0));
    QCOMPARE(DataHora::ToDateText(dias), texto.left(10));
    // ToDateTimeText always writes the time, even at midnight, unlike ToText.
    QCOMPARE(DataHora::ToDateTimeText(dias), texto.left(10) + u' ' + hora.toString(u"hh:mm:ss"));
    COMPARA_EXATO(DataHora::FromQDateTime(QDateTime(data, hora)), canonico);
    COMPARA_EXATO(DataHora::FromQDateTime(QDateTime(data, hora, Qt::UTC)), canonico); // the clock time counts
    // Three ways of building the value must meet in the same bits, since a difference in the last
    // one would break equality between dates.
    COMPARA_EXATO(DataHora::Encode(data.year(), data.month(), data.day(), hora.hour(), hora.minute(),
                                   hora.second(), hora.msec()),
                  canonico);
    COMPARA_EXATO(DataHora::FromQDate(data), DataHora::InicioDoDia(dias));
}

void TstFormatos::periodo_data() {
    QTest::addColumn<double>("dias");
    QTest::addColumn<double>("inicio");
    QTest::addColumn<double>("fim");
    QTest::newRow("midday") << 45000.5 << 45000.0 << 45000 + Fim;
    QTest::newRow("start already") << 45000.0 << 45000.0 << 45000 + Fim;
    QTest::newRow("end already") << 45000 + Fim << 45000.0 << 45000 + Fim;
    QTest::newRow("day 0") << 0.0 << 0.0 << Fim;
    // The end of a negative day is -1 - Fim, a smaller number than its start of -1. Adding Fim to
    // the start would land on another day, and comparing the two as plain numbers gives the
    // reverse of the time order.
    QTest::newRow("negative day") << -1.25 << -1.0 << -1 - Fim;
    // The value already rounds to the next day, so both limits belong to 45001, in agreement with
    // ToQDate.
    QTest::newRow("a hair before midnight") << 45000.99999999999 << 45001.0 << 45001 + Fim;
}

void TstFormatos::periodo() {
    QFETCH(double, dias);
    QFETCH(double, inicio);
    QFETCH(double, fim);
    COMPARA_EXATO(DataHora::InicioDoDia(dias), inicio);
    COMPARA_EXATO(DataHora::FimDoDia(dias), fim);
    QCOMPARE(DataHora::ToQDateTime(DataHora::FimDoDia(dias)).time(), QTime(23, 59, 59));
    QCOMPARE(DataHora::ToQDate(DataHora::FimDoDia(dias)), DataHora::ToQDate(dias));
    // What the report screens build from text must agree.
    double lido = 0;
    QVERIFY(DataHora::FromText(DataHora::ToDateText(dias) + " 23:59:59", lido));
    COMPARA_EXATO(lido, fim);
    QVERIFY(DataHora::FromText(DataHora::ToDateText(dias) + " 00:00:00", lido));
    COMPARA_EXATO(lido, inicio);
}

void TstFormatos::fromText_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("dias");
    QTest::newRow("date") << "15/03/2023" << true << 45000.0;
    QTest::newRow("hh:nn") << "15/03/2023 12:00" << true << 45000.5;
    QTest::newRow("hh:nn:ss") << "15/03/2023 06:00:00" << true << 45000.25;
    QTest::newRow("end of day") << "15/03/2023 23:59:59" << true << 45000 + Fim;
    // Day, month and hour may have one digit, and extra spaces are allowed around and between the
    // parts.
    QTest::newRow("short parts and spaces") << " 1/1/1900  6:00 " << true << 2.25;
    QTest::newRow("day 0") << "30/12/1899" << true << 0.0;
    QTest::newRow("before 1899") << "29/12/1899 18:00:00" << true << -1.75;
    QTest::newRow("leap day") << "29/02/2024" << true << 45351.0;
    // The limits are strict: 24:00 and a second of 60 do not roll over, a year needs four digits
    // and minutes need two, so "1:5" fails although "6:00" passes. An hour without minutes is
    // refused too.
    for (const char *ruim :
         {"", "  /  /    ", "31/02/2023", "29/02/2023", "15/13/2023", "00/01/2023", "15/03/23",
          "15/03/2023 24:00", "15/03/2023 12:60", "15/03/2023 12:00:60", "15/03/2023 12", "15/03/2023 1:5",
          "15-03-2023", "15/03/2023x", "2023-03-15", "15/03/2023T12:00"})
        QTest::addRow("bad '%s'", ruim) << QString::fromLatin1(ruim) << false << 0.0;
}

void TstFormatos::fromText() {
    QFETCH(QString, texto);
    QFETCH(bool, ok);
    QFETCH(double, dias);
    double lido = -99;
    QCOMPARE(DataHora::FromText(texto, lido), ok);
    COMPARA_EXATO(lido, ok ? dias : -99.0);
    if (ok) {
        // ToText has returned its text before FromText writes, so the same variable can be both
        // source and target.
        QVERIFY(DataHora::FromText(DataHora::ToText(lido), lido));
        COMPARA_EXATO(lido, dias);
    }
}

void TstFormatos::encode_data() {
    QTest::addColumn<QList<int>>("partes");
    QTest::addColumn<double>("dias");
    QTest::newRow("date") << QList<int>{2023, 3, 15} << 45000.0;
    QTest::newRow("date and time") << QList<int>{2023, 3, 15, 18, 0, 0, 0} << 45000.75;
    QTest::newRow("before 1899") << QList<int>{1899, 12, 29, 6} << -1.25;
    // Invalid parts give 0.0 and are not carried into the next month or day. That is also the
    // value of 30/12/1899, so the result alone does not tell the two apart.
    QTest::newRow("no 29 Feb 2023") << QList<int>{2023, 2, 29} << 0.0;
    QTest::newRow("month 13") << QList<int>{2023, 13, 1} << 0.0;
    QTest::newRow("hour 24") << QList<int>{2023, 3, 15, 24} << 0.0;
    QTest::newRow("ms 1000") << QList<int>{2023, 3, 15, 0, 0, 0, 1000} << 0.0;
}

void TstFormatos::encode() {
    QFETCH(QList<int>, partes);
    QFETCH(double, dias);
    // Rows list only the parts they need; resize fills the missing time parts with zeros.
    partes.resize(7);
    COMPARA_EXATO(
        DataHora::Encode(partes[0], partes[1], partes[2], partes[3], partes[4], partes[5], partes[6]), dias);
}

void TstFormatos::naoData() {
    COMPARA_EXATO(DataHora::FromQDateTime(QDateTime()), DataHora::Nenhuma);
    COMPARA_EXATO(DataHora::FromQDate(QDate()), DataHora::Nenhuma);
    // Besides NaN and the infinities, 1e15 is an ordinary finite double but far outside the dates
    // that can be represented, so a test for finiteness would not be enough.
    for (double v : {NaN, Inf, -Inf, 1e15}) {
        QVERIFY(!DataHora::ToQDateTime(v).isValid());
        QVERIFY(!DataHora::ToQDate(v).isValid());
        QVERIFY(DataHora::ToText(v).isEmpty());
        QVERIFY(!DataHora::TemHora(v));
        // The day limits answer Nenhuma for such values, so a bad date cannot pass for a real
        // period.
        COMPARA_EXATO(DataHora::InicioDoDia(v), DataHora::Nenhuma);
        COMPARA_EXATO(DataHora::FimDoDia(v), DataHora::Nenhuma);
    }
}

// 04/11/2018 began at 01:00 in Sao Paulo (the clocks jumped from 00:00): the date must not be lost.
void TstFormatos::horarioDeVerao() {
    const QByteArray tzAntes = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // The guard puts the time zone back even when a failed check returns early. An unset variable
    // comes back as a null array, so it is unset again and not left empty.
    const auto restaura = qScopeGuard([&] {
        if (tzAntes.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", tzAntes);
    });
    const double dia = DataHora::Encode(2018, 11, 4);
    // Midnight of this day does not exist on the local clock, so a QDateTime built plainly from
    // the date and 00:00 could come out invalid or moved. The checks ask for a valid value on the
    // same date and leave its time open.
    const QDateTime dt = DataHora::ToQDateTime(dia);
    QVERIFY(dt.isValid());
    QCOMPARE(dt.date(), QDate(2018, 11, 4));
    QCOMPARE(DataHora::ToQDate(dia), QDate(2018, 11, 4));
    QCOMPARE(DataHora::ToText(DataHora::FromQDateTime(dt)).left(10), "04/11/2018");
    // Two hours after the start lies beyond the skipped hour, so the clock time must come out
    // unchanged and not pushed on by another hour.
    QCOMPARE(DataHora::ToQDateTime(dia + 2.0 / 24).time(), QTime(2, 0)); // after the gap: as it is
}

// Only a QCoreApplication is started, so a test that creates a widget does not belong here, even
// though a header for controls is included.
QTEST_GUILESS_MAIN(TstFormatos)
#include "tst_formatos.moc"
