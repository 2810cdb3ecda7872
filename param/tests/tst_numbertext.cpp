/*
 * Checks that the number texts made by doubleText and integerText are byte for byte the ones Qt
 * writes. Qt serves as the reference: no expected text is spelled out, each value goes through
 * both writers and the results are compared. Named rows cover chosen edge cases, and loops over
 * generated values cover the ranges between them. Values that are not finite have no text to
 * compare and are checked by the returned size alone.
 */
#include "param/numbertext.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace hmi::param;

namespace {
// Results are compared as bytes because QCOMPARE on two doubles is tolerant and would let a wrong
// last digit or a lost sign of zero pass.
QByteArray writtenDouble(double value)
{
    char text[numberTextCapacity];
    const int size = doubleText(value, text);
    // A negative size must not reach QByteArray, which would then search the uninitialised buffer
    // for a terminating null. The empty result matches no text of Qt's, so a finite value that is
    // refused fails its comparison.
    return size < 0 ? QByteArray() : QByteArray(text, size);
}

// The reference text: the fewest digits that still read back as the same double.
QByteArray qtDouble(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

// Takes any bit pattern, so the result may be NaN or infinite; callers with arbitrary bits have to
// check. Copying the bytes avoids reading an integer through a double pointer, which is undefined.
double fromBits(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

// Qt Test runs a slot ending in _data first, then the slot of the same name once for each row. The
// slots share no state.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    // The values where the layout changes (exponent form against decimal form, a third
    // exponent digit, leading zeros), the extremes and the zeros.
    void doublesAsQtWritesThem_data()
    {
        QTest::addColumn<double>("value");
        const double denormalMinimum = std::numeric_limits<double>::denorm_min();
        // Rows hold no expected text, since the test asks Qt for it; a new case needs only a name
        // and a value.
        const struct
        {
            const char* name;
            double value;
        } rows[] = {
            {"zero", 0.0},
            {"negative zero", -0.0},
            {"one", 1.0},
            {"tenth", 0.1},
            {"sum of tenths", 0.1 + 0.2},
            {"negative", -1.5},
            {"with fraction", 123456789.123},
            {"1e5, still decimal", 1e5},
            {"1e6, exponent", 1e6},
            {"1.5e16", 1.5e16},
            {"17 digits, decimal", 12345678901234568.0},
            {"12 digits", 123456789012.0},
            {"1e10", 1e10},
            {"1.2e10", 1.2e10},
            {"1e-4, still decimal", 1e-4},
            {"0.000123", 0.000123},
            {"1e-5, exponent", 1e-5},
            {"-1.25e-5", -1.25e-5},
            {"1e99", 1e99},
            {"1e100", 1e100},
            {"1e300", 1e300},
            {"-1e-300", -1e-300},
            {"largest", std::numeric_limits<double>::max()},
            {"lowest", std::numeric_limits<double>::lowest()},
            {"smallest normal", std::numeric_limits<double>::min()},
            {"largest subnormal", fromBits(0x000FFFFFFFFFFFFFull)},
            {"smallest subnormal", denormalMinimum},
            {"negative subnormal", -3 * denormalMinimum},
            {"epsilon", std::numeric_limits<double>::epsilon()},
            {"2^53 + 2", 9007199254740994.0},
            // Values of few decimals, whose digits are found without the general conversion,
            // and their neighbours that need it.
            {"1.1, whose tenfold rounds up", 1.1},
            {"0.3, whose tenfold rounds down", 0.3},
            {"1.25", 1.25},
            {"nine decimals", 0.123456789},
            {"ten decimals", 0.1234567891},
            {"integer with zeros", 120000.0},
            {"2^50 - 1", 1125899906842623.0},
            {"2^50", 1125899906842624.0},
            {"2^50 - 1 in tenths", 112589990684262.3},
            {"next after 1.25", std::nextafter(1.25, 2.0)},
            {"next before 0.1", std::nextafter(0.1, 0.0)},
            {"next after 1e15", std::nextafter(1e15, 2e15)},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.value;
    }
    void doublesAsQtWritesThem()
    {
        QFETCH(double, value);
        QCOMPARE(writtenDouble(value), qtDouble(value));
    }

    // No text is made for what is no number: the caller takes Qt's.
    void nonFiniteValuesAreLeftToQt()
    {
        for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
            char text[numberTextCapacity];
            QCOMPARE(doubleText(value, text), -1);
        }
    }

    // Doubles of every exponent and of the decimal values users type, against Qt's text.
    void manyDoublesAsQtWritesThem()
    {
        // The fixed seed repeats the same generator sequence on each run, so a failure can be
        // reproduced.
        std::mt19937_64 random(20261218);
        std::uniform_real_distribution<double> typed(-1e6, 1e6);
        for (int i = 0; i < 20000; ++i) {
            double value = fromBits(random());
            // Random bits also hit the NaN and infinity patterns, for which doubleText gives no
            // text.
            if (std::isfinite(value))
                QCOMPARE(writtenDouble(value), qtDouble(value));
            // Rounds to three decimals: 1234.56789 becomes 1234568 and then 1234.568.
            value = std::round(typed(random) * 1000) / 1000;
            QCOMPARE(writtenDouble(value), qtDouble(value));
        }
        // Decimals as typed, of every number of places up to ten and every size up to
        // and past 2^50, and one step of doubles off them.
        for (int i = 0; i < 20000; ++i) {
            const int places = int(random() % 11);
            const double scale = std::pow(10.0, places);
            // The shift leaves 53 bits, which a double holds exactly. Dividing by 2^0 to 2^53
            // spreads the sizes: a division by 2^3 gives integers below 2^50, one by 2^53 always
            // gives 0.
            const double integral = std::floor(std::ldexp(double(random() >> 11), -int(random() % 54)));
            for (double value : {integral / scale, std::nextafter(integral / scale, 0.0),
                                 std::nextafter(integral / scale, 1e300)}) {
                QCOMPARE(writtenDouble(value), qtDouble(value));
                QCOMPARE(writtenDouble(-value), qtDouble(-value));
            }
        }
        // The range overshoots at both ends: 10^-325 underflows to zero, so both zeros are
        // compared, and at 308 the mantissas 2.5 and 9.99 overflow to infinity and are skipped.
        for (int exponent = -325; exponent <= 308; ++exponent)
            for (double mantissa : {1.0, 2.5, 9.99, 1.0 / 3}) {
                const double value = mantissa * std::pow(10.0, exponent);
                if (!std::isfinite(value))
                    continue;
                QCOMPARE(writtenDouble(value), qtDouble(value));
                QCOMPARE(writtenDouble(-value), qtDouble(-value));
            }
    }

    void integersAsQtWritesThem_data()
    {
        QTest::addColumn<qint64>("value");
        // The casts are needed because a row's value must have exactly the column's type.
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("minus one") << qint64(-1);
        QTest::newRow("int minimum") << qint64(std::numeric_limits<qint32>::min());
        QTest::newRow("int maximum") << qint64(std::numeric_limits<qint32>::max());
        QTest::newRow("unsigned maximum") << qint64(std::numeric_limits<quint32>::max());
        // This value has no positive counterpart in 64 bits, so simply negating it would overflow.
        QTest::newRow("64-bit minimum") << std::numeric_limits<qint64>::min();
        QTest::newRow("64-bit maximum") << std::numeric_limits<qint64>::max();
    }
    void integersAsQtWritesThem()
    {
        QFETCH(qint64, value);
        char text[numberTextCapacity];
        const int size = integerText(value, text);
        // The returned size alone delimits the text; no terminating null is relied on.
        QCOMPARE(QByteArray(text, size), QString::number(value).toLatin1());
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
