/*
 * Checks the numeric helpers against hand-worked values: comparison and rounding, polynomial
 * roots, Brent's root search, chords, small vector operations, refraction, labels and debug
 * output. Qt Test calls each private slot by itself, and a slot whose name ends in _data fills the
 * table from which the slot of the same name fetches one row per run. Linear and Cosine are the
 * functions handed to the root search. No slot leaves state behind for another, so their order
 * does not matter.
 */
#include "base/numeric.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace hmi;

namespace {
// Crosses zero exactly at the given root, so a test can put that root inside the search interval,
// on its end or outside it.
class Linear : public RootFunction
{
public:
    explicit Linear(double root) : m_root(root) {}
    double operator()(double x) const override { return x - m_root; }

private:
    double m_root;
};

// Changes sign between 0 and 3, from 1 to about -0.99, with its only zero there at pi / 2.
class Cosine : public RootFunction
{
public:
    double operator()(double x) const override { return std::cos(x); }
};

} // namespace

class TestNumeric : public QObject
{
    Q_OBJECT
private slots:
    void comparisonsAndRounding()
    {
        QVERIFY(fuzzyEqual(1.0, 1.0 + 1e-10, 1e-9));
        QVERIFY(!fuzzyEqual(1.0, 1.1, 0.05));
        QVERIFY(fuzzyIsZero(-1e-7, 1e-6));
        // The tolerance is a fraction of the smaller magnitude: 1 % of 100 allows a difference of
        // 1, so 100.5 passes and 102 fails.
        QVERIFY(fuzzyEqualRelative(100.0, 100.5, 0.01));
        QVERIFY(!fuzzyEqualRelative(100.0, 102.0, 0.01));
        QVERIFY(!fuzzyEqualRelative(0.0, 1e-300, 0.5)); // the smaller side decides
        // 7.5 / 5 is 1.5, a half, which goes away from zero to 2 and gives 10; the negative value
        // mirrors this.
        QCOMPARE(roundToMultiple(7.5, 5), 10.0);
        QCOMPARE(roundToMultiple(-7.5, 5), -10.0);
        // A multiple of 0 has no grid to round to, so the value comes back unchanged.
        QCOMPARE(roundToMultiple(3.2, 0), 3.2);
        QCOMPARE(roundToMultiple(0.37, 0.25), 0.25);
        QVERIFY(lessThan(1.0, 2.0) && !lessThan(2.0, 2.0));
        QCOMPARE(product(3.0, -2.5), -7.5);
    }

    // Halves away from zero, with no error of the rounding itself.
    void roundingToDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("half, up") << 0 << 2.5 << 3.0;
        QTest::newRow("half, negative") << 0 << -2.5 << -3.0;
        // The largest double below 0.5. Adding 0.5 to it yields 1.0 in double arithmetic, so
        // rounding by floor(x + 0.5) would wrongly give 1.
        QTest::newRow("just below a half") << 0 << 0.49999999999999994 << 0.0;
        // The result is a negative zero; the test checks its sign separately.
        QTest::newRow("just below a half, negative") << 0 << -0.49999999999999994 << -0.0;
        // From 2^52 on, neighbouring doubles are at least 1 apart, so these values are whole
        // already. Adding 0.5 here would be a tie that goes to the even neighbour, 2^52 + 2.
        QTest::newRow("2^52 + 1 stays") << 0 << 4503599627370497.0 << 4503599627370497.0;
        QTest::newRow("2^53 - 1 stays") << 0 << 9007199254740991.0 << 9007199254740991.0;
        // 1.125 is 9/8 and exact in binary, so this is a true half and not a decimal that merely
        // looks like one.
        QTest::newRow("exact half at two decimals") << 2 << 1.125 << 1.13;
        // Negative decimals round to the left of the point: 1250 / 100 is 12.5, which becomes 13
        // hundreds.
        QTest::newRow("hundreds") << -2 << 1250.0 << 1300.0;
        QTest::newRow("hundreds, negative") << -2 << -1249.0 << -1200.0;
        QTest::newRow("huge at two decimals") << 2 << 1e300 << 1e300;
        // A step of 10^400 overflows a double, and 5 is far less than half of it, so 0 is the
        // nearest multiple.
        QTest::newRow("step beyond every double") << -400 << 5.0 << 0.0;
        // The step 10^-400 underflows to 0; the value must survive rather than become NaN through
        // a division by that step.
        QTest::newRow("step below every double") << 400 << 5.0 << 5.0;
        QTest::newRow("infinite") << 2 << infinity << infinity;
    }
    void roundingToDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, rounded);
        const double result = roundToDecimals(value, decimals);
        // QCOMPARE accepts doubles that differ by a tiny relative amount and would hide an error
        // in the last digit. Hence the exact ==, plus signbit because 0.0 == -0.0 holds. Seventeen
        // digits tell any two doubles apart in the message.
        QVERIFY2(result == rounded && std::signbit(result) == std::signbit(rounded),
                 qPrintable(QString::number(result, 'g', 17)));
        QVERIFY(std::isnan(roundToDecimals(std::nan(""), decimals)));
    }

    // The order of the two roots is part of what is checked: +i comes before -i, and 2 before 1.
    void quadratic()
    {
        ComplexRoot a, b;
        solveQuadratic(1, 0, 1, a, b);
        QCOMPARE(a, ComplexRoot(0, 1));
        QCOMPARE(b, ComplexRoot(0, -1));
        solveQuadratic(1, -3, 2, a, b);
        QCOMPARE(a, ComplexRoot(2, 0));
        QCOMPARE(b, ComplexRoot(1, 0));
    }

    // The columns are the coefficients of x^3 + a x^2 + b x + c, with a leading 1 implied. For
    // instance (x - 1)(x - 2)(x - 3) gives -6, 11, -6.
    void cubicRealRoot_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::newRow("three real roots 1 2 3") << -6.0 << 11.0 << -6.0;
        QTest::newRow("one real root 2") << 0.0 << 0.0 << -8.0;
        QTest::newRow("triple root -1") << 3.0 << 3.0 << 1.0;
        QTest::newRow("x^3 + x") << 0.0 << 1.0 << 0.0;
    }
    void cubicRealRoot()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        const double x = solveCubicRealRoot(a, b, c);
        // Substituting the result back accepts whichever real root the solver picks, so the
        // three-root row need not name one.
        QVERIFY2(std::abs(x * x * x + a * x * x + b * x + c) < 1e-9, qPrintable(QString::number(x)));
    }

    void quartic_data()
    {
        // Coefficients run from x^3 down to the constant, after an implied leading 1: (x^2 -
        // 1)(x^2 - 4) is x^4 - 5x^2 + 4, hence 0, -5, 0, 4. A repeated root would have to be
        // listed as often as it occurs.
        QTest::addColumn<QVector<double>>("coefficients");
        QTest::addColumn<QVector<double>>("realRoots");
        QTest::addColumn<int>("complexCount");
        QTest::newRow("1 2 3 4") << QVector<double>{-10, 35, -50, 24} << QVector<double>{1, 2, 3, 4} << 0;
        QTest::newRow("biquadratic +-1 +-2") << QVector<double>{0, -5, 0, 4} << QVector<double>{-2, -1, 1, 2} << 0;
        QTest::newRow("x^4 + 1") << QVector<double>{0, 0, 0, 1} << QVector<double>{} << 4;
    }
    void quartic()
    {
        QFETCH(QVector<double>, coefficients);
        QFETCH(QVector<double>, realRoots);
        QFETCH(int, complexCount);
        ComplexRoot roots[4];
        solveQuartic(coefficients[0], coefficients[1], coefficients[2], coefficients[3], roots);
        int complex = 0;
        std::vector<double> real;
        for (const ComplexRoot& root : roots) {
            // Every returned root solves the equation.
            const ComplexRoot value = std::pow(root, 4) + coefficients[0] * std::pow(root, 3)
                                      + coefficients[1] * root * root + coefficients[2] * root + coefficients[3];
            QVERIFY2(std::abs(value) < 1e-6, qPrintable(QStringLiteral("%1 %2i").arg(root.real()).arg(root.imag())));
            // The comparison with 0 is exact, so a real root returned with even a tiny imaginary
            // part is counted as complex and fails the row.
            if (root.imag() != 0)
                ++complex;
            else
                real.push_back(root.real());
        }
        QCOMPARE(complex, complexCount);
        // The row lists its roots in ascending order, while the solver's order is left open.
        std::sort(real.begin(), real.end());
        // A failed comparison leaves the slot here, so the loop below cannot index past the end of
        // the shorter list.
        QCOMPARE(int(real.size()), realRoots.size());
        for (int i = 0; i < realRoots.size(); ++i)
            QVERIFY(std::abs(real[size_t(i)] - realRoots[i]) < 1e-6);
    }

    // The search needs a strict sign change between the ends. A root lying on an end, both ends
    // negative (-5 and -3 for the root 5), or a limit of 2 that is too small for a tolerance of
    // 1e-15 all end in a std::logic_error.
    void brent()
    {
        QVERIFY(std::abs(findRootBrent(Linear(1), 0, 2, 1e-9, 100) - 1) <= 1e-9);
        QVERIFY(std::abs(findRootBrent(Cosine(), 0, 3, 1e-12, 100) - M_PI / 2) <= 1e-9);
        QVERIFY_EXCEPTION_THROWN(findRootBrent(Linear(1), 1, 2, 1e-9, 100), std::logic_error);
        QVERIFY_EXCEPTION_THROWN(findRootBrent(Linear(5), 0, 2, 1e-9, 100), std::logic_error);
        QVERIFY_EXCEPTION_THROWN(findRootBrent(Cosine(), 0, 3, 1e-15, 2), std::logic_error);
    }

    void circlesAndChords()
    {
        // With radius 1 a chord of 2 is the diameter, so its arc is half the circle, pi. Anything
        // longer fits no such circle and throws.
        QCOMPARE(arcLengthOfChord(1, 2), M_PI);
        QVERIFY_EXCEPTION_THROWN(arcLengthOfChord(1, 2.0001), std::range_error);
        const Vector3 p(1, 2, 3);
        // With both ends equal the centre lies one radius from the point along the given
        // direction, whose length of 5 does not count: 3 + 2 = 5.
        QCOMPARE(chordCentreOffset(p, p, 2, Vector3(0, 0, 5)), Vector3(1, 2, 5));
        // Half the chord is 1 and the radius sqrt 2, so the centre is sqrt(2 - 1) = 1 away from
        // the chord's middle, on the side the direction points to.
        const Vector3 centre = chordCentreOffset(Vector3(-1, 0, 0), Vector3(1, 0, 0), std::sqrt(2.0), Vector3(0, 3, 0));
        QVERIFY((centre - Vector3(0, 1, 0)).norm() < 1e-12);
        QVERIFY_EXCEPTION_THROWN(chordCentreOffset(Vector3(-2, 0, 0), Vector3(2, 0, 0), 1, Vector3(0, 1, 0)),
                                 std::range_error);
        QVERIFY((fromPolar(M_PI / 2, 2) - Vector2(0, 2)).norm() < 1e-12);
    }

    void vectors()
    {
        QCOMPARE(cross2d(Vector2(1, 0), Vector2(0, 1)), 1.0);
        QCOMPARE(dot2(Vector2(1, 2), Vector2(3, 4)), 11.0);
        QCOMPARE(difference2(Vector2(1, 1), Vector2(3, 4)), Vector2(2, 3));
        QCOMPARE(angleBetween2(Vector2(1, 0), Vector2(-1, 0)), M_PI);
        QCOMPARE(angleBetween3(Vector3(2, 0, 0), Vector3(1, 0, 0)), 0.0);
        // A zero vector has no direction, so the angle is NaN and not an error.
        QVERIFY(std::isnan(angleBetween2(Vector2(0, 0), Vector2(1, 0))));
        QCOMPARE(reflect2(Vector2(1, -1), Vector2(0, 1)), Vector2(1, 1));
        // The borders belong to the box.
        QVERIFY(isInBox2(Vector2(1, 1), Vector2(0, 0), Vector2(1, 1)));
        QVERIFY(!isInBox2(Vector2(1.1, 1), Vector2(0, 0), Vector2(1, 1)));
        // The arguments are the point, a point of the line and the line's direction, not two
        // points of the line.
        QCOMPARE(distanceToLine2(Vector2(0, 3), Vector2(5, 0), Vector2(1, 0)), 3.0);
        QVERIFY(isOnLeftOfLine2(Vector2(0, 3), Vector2(5, 0), Vector2(1, 0)));
        QVERIFY(!isOnLeftOfLine2(Vector2(0, -3), Vector2(5, 0), Vector2(1, 0)));
        QVERIFY(isCounterClockwise2(Vector2(0, 1), Vector2(0, 0), Vector2(1, 0)));
        QVERIFY(!isCounterClockwise2(Vector2(1, 0), Vector2(0, 0), Vector2(0, 1)));
        QCOMPARE(to2D(to3D(Vector2(1, 2))), Vector2(1, 2));
        // The components are exact in float too, so the trip to float and back may be compared
        // without loss.
        QCOMPARE(toDouble3(toFloat3(Vector3(0.5, 1, 2))), Vector3(0.5, 1, 2));
        QCOMPARE(toDouble2(toFloat2(Vector2(0.25, 8))), Vector2(0.25, 8));
    }

    void refraction()
    {
        const Vector2 normal(0, 1);
        const Vector2 incoming = Vector2(1, -1).normalized();
        const Refraction same = refract2(incoming, normal, 1.0);
        QVERIFY(same.valid);
        QVERIFY((same.direction - incoming).norm() < 1e-12);

        const Refraction slower = refract2(incoming, normal, 0.5);
        QVERIFY(slower.valid);
        QVERIFY(std::abs(slower.direction.x() - 0.5 * incoming.x()) < 1e-12); // Snell: sines scale by eta

        // The incoming sine is about 0.99995; times 1.5 it exceeds 1, so no refracted ray exists
        // and valid is false.
        const Vector2 grazing = Vector2(1, -0.01).normalized();
        QVERIFY(!refract2(grazing, normal, 1.5).valid);
        // The normal has to point against the incoming ray; turned to the other side it makes the
        // result invalid.
        QVERIFY(!refract2(incoming, -normal, 1.0).valid);
    }

    void labelsAndDebugOutput()
    {
        // Indices 0 to 16 have a label of one to five characters; the neighbours on both sides
        // yield an empty string.
        for (int i = 0; i <= 16; ++i) {
            const int length = shortLabel(i).size();
            QVERIFY(length >= 1 && length <= 5);
        }
        QVERIFY(shortLabel(-1).isEmpty());
        QVERIFY(shortLabel(17).isEmpty());

        QString text;
        QDebug(&text) << Vector3(1, 2.5, -3);
        // The quotes show that the vector is streamed as one QString, and the trailing blank is
        // QDebug's automatic spacing.
        QCOMPARE(text, QStringLiteral("\"(1, 2.5, -3)\" "));
    }
};

// Creates a QCoreApplication only, so the test runs without a display. The .moc include after it
// is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestNumeric)
#include "tst_numeric.moc"
