// The scan helpers that need no file: the diffraction depth source, the slope window, the
// packed point-table entries and their list utilities, and the description builder over
// sources of the test's own.

#include "base/exception.h"
#include "model/curves/axismapping.h"
#include "model/config/descriptionbuilder.h"
#include "model/config/pointtableitemmaps.h"
#include "model/config/slopewindow.h"
#include "model/config/tofddepthsource.h"
#include "model/config/tests/paramfixture.h"
#include "param/prefssection.h"
#include "param/valueleaf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// The argument order is that of the constructor, and the tests that vary one term by its index
// rely on it: 0 period, 1 offset, 2 reference, 3 correction, 4 separation, 5 velocity.
TofdDepthSource source(double period, double offset, double reference, double correction, double separation,
                       double velocity, bool convert = false)
{
    return TofdDepthSource(period, offset, reference, correction, separation, velocity, convert);
}

// Some other source, for the comparison.
class ConstantSource : public ValueSource
{
public:
    double valueAt(double) const override { return 1.0; }
    double valueAt2(double) const override { return 1.0; }
    double valueAt3(double) const override { return 1.0; }
    // The cast of a null pointer or of another source type gives null, which converts to false.
    bool equals(const ValueSource* other) const override { return dynamic_cast<const ConstantSource*>(other); }
};

// Turns the outcome of an action into one number a data row can hold: 0 when it returns normally,
// the code of a thrown Exception, or -1 for an exception of another type.
int exceptionCode(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.code();
    } catch (...) {
        return -1;
    }
    return 0;
}

// The margin comes last here so that it can default to 0, while the constructor takes it second.
SlopeWindow window(double slope, int xFirst, int xLast, double yLow, double yHigh, double margin = 0.0)
{
    const int x[2] = {xFirst, xLast};
    const double y[2] = {yLow, yHigh};
    return SlopeWindow(slope, margin, x, y);
}

// Nodes a builder reads, kept under one container; activity of the described objects is
// the container's decision.
class DescribedNodes : public Param
{
public:
    // Without a parent the container is the root of its own small tree. The leaves below name it
    // as their parent, which works because the Param base is constructed before the members.
    DescribedNodes()
        : Param(nullptr, QStringLiteral("described"))
    {
    }
    // Decides by the child's address, so the two flags can be switched without touching the
    // parameters themselves. The leaves stay active in every case.
    bool isChildActive(const Param* child) const override
    {
        if (child == &firstObject)
            return firstActive;
        if (child == &secondObject)
            return secondActive;
        return true;
    }

    TextLeaf pattern{this, QStringLiteral("pattern"), QString()};
    IntLeaf mode{this, QStringLiteral("mode"), 0};
    // Index 0 holds token 1; TestSource::tokenNode makes that shift.
    TextLeaf tokens[6] = {{this, QStringLiteral("t1"), QString()}, {this, QStringLiteral("t2"), QString()},
                          {this, QStringLiteral("t3"), QString()}, {this, QStringLiteral("t4"), QString()},
                          {this, QStringLiteral("t5"), QString()}, {this, QStringLiteral("t6"), QString()}};
    IntLeaf counter{this, QStringLiteral("counter"), 0};
    IntLeaf kind{this, QStringLiteral("kind"), 0};
    Param firstObject{this, QStringLiteral("first")};
    // Declared after its parent object, which must exist when the leaf is made and which is
    // destroyed after it. The numbers 11 to 22 do not turn up in the expected descriptions.
    IntLeaf firstA{&firstObject, QStringLiteral("a"), 11};
    IntLeaf firstB{&firstObject, QStringLiteral("b"), 12};
    Param secondObject{this, QStringLiteral("second")};
    IntLeaf secondA{&secondObject, QStringLiteral("a"), 21};
    IntLeaf secondB{&secondObject, QStringLiteral("b"), 22};
    bool firstActive = false;
    bool secondActive = false;
};

class TestSource : public DescriptionSource
{
public:
    // Keeps a plain pointer: the nodes belong to the test function and must outlive the source and
    // the builder that holds it.
    explicit TestSource(DescribedNodes* nodes)
        : m_nodes(nodes)
    {
    }
    // The argument is ignored here and in the functions down to describedObjects, so the answer
    // does not depend on which node the builder asks about.
    Param* patternNode(Param*) const override { return &m_nodes->pattern; }
    Param* modeNode(Param*) const override { return &m_nodes->mode; }
    // Tokens are numbered from 1 to 6; 0 or 7 would reach outside the array.
    Param* tokenNode(int token, Param*) const override { return &m_nodes->tokens[token - 1]; }
    Param* counterNode(Param*) const override { return &m_nodes->counter; }
    Param* kindNode(Param*) const override { return &m_nodes->kind; }
    std::pair<Param*, Param*> describedObjects(Param*) const override
    {
        return {&m_nodes->firstObject, &m_nodes->secondObject};
    }
    std::pair<Param*, Param*> describedMembers(Param* object) const override
    {
        // Looks the members up by name on whichever object is passed, so one function serves both
        // described objects.
        return {object->child(QStringLiteral("a")), object->child(QStringLiteral("b"))};
    }

private:
    DescribedNodes* m_nodes;
};

} // namespace

class TestScanHelpers : public ParamFixture
{
    Q_OBJECT

private slots:
    // --- diffraction depth --------------------------------------------------------------------

    void depths_data()
    {
        // The expected values follow from s = position * period + offset - reference + correction
        // and the path s * velocity. The depth is half the root of path² - separation², and the
        // rate is its derivative by position. For s = 10 the path is 59, so the depth is 0.5 *
        // sqrt(3481 - 1600) = 21.685.
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("correction");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("depth");
        QTest::addColumn<double>("rate");
        // Period 1, offset 0, separation 40, velocity 5.9.
        QTest::newRow("s = 10") << 0.0 << 0.0 << 10.0 << 0.5 * std::sqrt(59.0 * 59.0 - 40.0 * 40.0)
                                << 5.9 * 5.9 * 10.0 / (2.0 * std::sqrt(59.0 * 59.0 - 40.0 * 40.0));
        // The correction of 20 would make the path (4 - 5 + 20) * 5.9 = 112.1, well beyond the
        // separation. The depth is still 0, because the position itself lies before the reference
        // time.
        QTest::newRow("before the reference time") << 5.0 << 20.0 << 4.0 << 0.0 << 0.0;
        // The path is 6 * 5.9 = 35.4, less than 40, so the root would be taken of a negative
        // number; 0 is expected instead of NaN.
        QTest::newRow("path shorter than the separation") << 0.0 << 0.0 << 6.0 << 0.0 << 0.0;
        // Here the root is exactly 0 and would be the divisor of the rate, so the row pins the
        // rate to 0 at this boundary.
        QTest::newRow("path equal to the separation") << 3.0 << 40.0 / 5.9 << 3.0 << 0.0 << 0.0;
        // s is 9 - 3 + 4 = 10, which must give the same depth and rate as the first row.
        QTest::newRow("corrected from the reference") << 3.0 << 4.0 << 9.0 << 0.5 * std::sqrt(59.0 * 59.0 - 1600.0)
                                                      << 5.9 * 5.9 * 10.0 / (2.0 * std::sqrt(59.0 * 59.0 - 1600.0));
    }
    void depths()
    {
        QFETCH(double, reference);
        QFETCH(double, correction);
        QFETCH(double, position);
        QFETCH(double, depth);
        QFETCH(double, rate);
        const TofdDepthSource tofd = source(1.0, 0.0, reference, correction, 40.0, 5.9);
        QVERIFY(std::abs(tofd.valueAt(position) - depth) < 1e-6);
        QVERIFY(std::abs(tofd.valueAt2(position) - rate) < 1e-6);
        // Checks the table rather than the source: both rows with a positive depth have the path
        // 59, so their formulas must come to the same known figure.
        if (depth > 0.0)
            QVERIFY(std::abs(depth - 21.685) < 1e-3);
    }

    void positionsInvertDepths_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("correction");
        QTest::newRow("plain") << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("offset and reference") << 0.02 << 1.5 << 4.0 << 3.0;
        // With this correction the path at the reference time equals the separation, so depth 0
        // falls exactly on the reference time.
        QTest::newRow("correction at the separation") << 0.01 << 0.0 << 2.0 << 40.0 / 5.9;
    }
    void positionsInvertDepths()
    {
        QFETCH(double, period);
        QFETCH(double, offset);
        QFETCH(double, reference);
        QFETCH(double, correction);
        const TofdDepthSource tofd = source(period, offset, reference, correction, 40.0, 5.9);
        // Goes from a depth to its position and back. In the plain row the depth 21.685 needs the
        // path sqrt(43.37² + 40²) = 59, which is position 10.
        for (double depth : {0.5, 5.0, 21.685, 80.0}) {
            const double position = tofd.valueAt3(depth);
            QVERIFY2(std::abs(tofd.valueAt(position) - depth) < 1e-9, qPrintable(QString::number(depth)));
        }
        // Depth 0 and below: the position of the reference time when the correction
        // covers the separation, never an earlier one.
        const double atReference = (reference - offset) / period;
        QVERIFY(tofd.valueAt3(-3.0) >= atReference - 1e-9);
        // A negative depth is taken as 0, so both calls must agree.
        QCOMPARE(tofd.valueAt3(-3.0), tofd.valueAt3(0.0));
        // The exact comparison holds because the data row is built from the same expression.
        if (correction == 40.0 / 5.9)
            QVERIFY(std::abs(tofd.valueAt3(0.0) - atReference) < 1e-9);
    }

    void alternativeUnits()
    {
        const TofdDepthSource plain = source(1.0, 0.0, 0.0, 0.0, 40.0, 5.9, false);
        const TofdDepthSource converted = source(1.0, 0.0, 0.0, 0.0, 40.0, 5.9, true);
        IntLeaf* system = nullptr;
        {
            ParamSysLocker locker;
            // Keeps the address of the leaf beyond the lock; later changes to it take the lock
            // again.
            system = &dynamic_cast<PrefsSectionBase*>(locker.root()->child(QStringLiteral("prefs")))->unitSystem();
        }
        // Both sources are made before the setting changes. They agree now and differ after it,
        // which shows that the unit system is read on each call and not stored at construction.
        QCOMPARE(converted.valueAt(10.0), plain.valueAt(10.0));
        {
            ParamSysLocker locker;
            system->setValue(1);
        }
        // The depth 21.685 becomes about 0.8537; the rate is divided by the same factor because
        // the position keeps its unit.
        QVERIFY(std::abs(converted.valueAt(10.0) - plain.valueAt(10.0) / 25.4) < 1e-12);
        QVERIFY(std::abs(converted.valueAt2(10.0) - plain.valueAt2(10.0) / 25.4) < 1e-12);
        // The inverse takes its depth in the converted unit as well, so it has to undo the
        // division before it solves for the position.
        QVERIFY(std::abs(converted.valueAt3(converted.valueAt(10.0)) - 10.0) < 1e-9);
        QCOMPARE(plain.valueAt(10.0), source(1.0, 0.0, 0.0, 0.0, 40.0, 5.9).valueAt(10.0));
        ParamSysLocker locker;
        // The leaf sits in the shared parameter tree and not in an object of this test, so it is
        // set to 0 again for whatever reads it next.
        system->setValue(0);
    }

    void sourcesCompare()
    {
        const TofdDepthSource a = source(0.01, 1.0, 2.0, 3.0, 40.0, 5.9, true);
        QVERIFY(a.equals(&a));
        const TofdDepthSource same = source(0.01, 1.0, 2.0, 3.0, 40.0, 5.9, true);
        QVERIFY(a.equals(&same));
        const double base[6] = {0.01, 1.0, 2.0, 3.0, 40.0, 5.9};
        // Changes one term at a time, so a comparison that forgets a term fails with that term's
        // index.
        for (int i = 0; i < 6; ++i) {
            double values[6];
            std::copy(base, base + 6, values);
            values[i] += i == 4 ? 2e-8 : 1e-8; // the separation is halved
            const TofdDepthSource other(values[0], values[1], values[2], values[3], values[4], values[5], true);
            QVERIFY2(!a.equals(&other), qPrintable(QString::number(i)));
        }
        // A null pointer and a source of another class must compare as different, not throw or
        // crash.
        QVERIFY(!a.equals(nullptr));
        const ConstantSource constant;
        QVERIFY(!a.equals(&constant));
        // All six terms match here; the conversion flag alone must make the two differ.
        const TofdDepthSource unconverted = source(0.01, 1.0, 2.0, 3.0, 40.0, 5.9, false);
        QVERIFY(!a.equals(&unconverted));
    }

    // The period and the velocity are divisors: each must be a positive normal number;
    // the other terms must be finite. A separation of 0 is a source like any other.
    void unusableTermsAreRefused_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("code");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // The smallest positive double passes a plain test for being above 0, yet dividing by it
        // overflows to infinity. That is why the rule asks for a normal number.
        const double denormal = std::numeric_limits<double>::denorm_min();
        QTest::newRow("period 0") << 0 << 0.0 << int(FileError);
        QTest::newRow("period negative") << 0 << -0.01 << int(FileError);
        QTest::newRow("period denormal") << 0 << denormal << int(FileError);
        QTest::newRow("period NaN") << 0 << nan << int(FileError);
        QTest::newRow("period infinite") << 0 << inf << int(FileError);
        QTest::newRow("velocity 0") << 5 << 0.0 << int(FileError);
        QTest::newRow("velocity negative") << 5 << -5.9 << int(FileError);
        QTest::newRow("velocity denormal") << 5 << denormal << int(FileError);
        QTest::newRow("velocity NaN") << 5 << nan << int(FileError);
        QTest::newRow("velocity infinite") << 5 << inf << int(FileError);
        QTest::newRow("offset NaN") << 1 << nan << int(FileError);
        QTest::newRow("reference infinite") << 2 << inf << int(FileError);
        QTest::newRow("correction NaN") << 3 << nan << int(FileError);
        QTest::newRow("separation infinite") << 4 << -inf << int(FileError);
        // Code 0 means the constructor accepted the terms.
        QTest::newRow("separation 0") << 4 << 0.0 << 0;
        QTest::newRow("negative offset") << 1 << -3.0 << 0;
    }
    void unusableTermsAreRefused()
    {
        QFETCH(int, term);
        QFETCH(double, value);
        QFETCH(int, code);
        // Each of these terms is usable, so a refusal can come from nothing but the one replaced
        // below.
        double terms[6] = {1.0, 0.0, 0.0, 0.0, 40.0, 5.9};
        terms[term] = value;
        QCOMPARE(exceptionCode([&] { source(terms[0], terms[1], terms[2], terms[3], terms[4], terms[5]); }), code);
    }

    // --- slope window ----------------------------------------------------------------------------

    void windowWithoutAnchors()
    {
        const SlopeWindow w = window(0.5, 0, 50, -4.0, 6.0);
        // The y bounds are answered for positions outside 0 .. 50 too: without an anchor they do
        // not depend on x, and yBoundsAt does not check x against the limits.
        for (double x : {-100.0, 0.0, 25.0, 1e9})
            QCOMPARE(w.yBoundsAt(x), std::make_pair(-4.0, 6.0));
        QCOMPARE(w.xLimits(), std::make_pair(0, 50));
        QCOMPARE(w.xLimitsAt(3.0), std::make_pair(0, 50));
        QVERIFY(!w.isEmpty());
        // The first x lies after the last, which counts as an empty window and is not refused.
        QVERIFY(window(0.5, 5, 4, 0.0, 1.0).isEmpty());
    }

    void anchoredBounds_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // A = (10, 0), slope 0.5, y range -1.5 .. 10.
        QTest::newRow("at A") << 10.0 << 0.0 << 0.0;
        // The cone at distance 4 spans 0 ± 0.5 * 4 = -2 .. 2, and the window's own lower bound
        // cuts -2 to -1.5.
        QTest::newRow("x 14, clipped below") << 14.0 << -1.5 << 2.0;
        // The cone would allow -15 .. 15 here, so both ends come from the window's y range.
        QTest::newRow("far right") << 40.0 << -1.5 << 10.0;
        // The distance is -2, so the bounds cross: low is 1 and high is -1. A low above the high
        // is how an empty range is reported.
        QTest::newRow("left of A is empty") << 8.0 << 1.0 << -1.0;
    }
    void anchoredBounds()
    {
        QFETCH(double, x);
        QFETCH(double, low);
        QFETCH(double, high);
        // The margin of 1 narrows the x limits but not the y bounds, which is why x = 10 still has
        // the bounds 0 .. 0 although the limits start at 11.
        SlopeWindow w = window(0.5, 0, 100, -1.5, 10.0, 1.0);
        const double a[2] = {10.0, 0.0};
        w.setAnchorA(a);
        QCOMPARE(w.yBoundsAt(x), std::make_pair(low, high));
        QCOMPARE(w.xLimits(), std::make_pair(11, 100));
        // Reaching y = 1 from the anchor takes a distance of 1 / 0.5 = 2, so x starts at 12. For y
        // = 0 the cone asks for no distance and the margin decides, giving 11.
        QCOMPARE(w.xLimitsAt(1.0).first, 12);
        QCOMPARE(w.xLimitsAt(0.0).first, 11);
    }

    void secondAnchor()
    {
        SlopeWindow w = window(1.0, 0, 100, -100.0, 100.0, 2.0);
        const double a[2] = {0.0, 0.0};
        const double b[2] = {10.0, 20.0};
        w.setAnchorA(a);
        w.setAnchorB(b);
        // From A to B the line rises 20 over 10, which takes a slope of 2. With slope 1 the two
        // cones do not meet, although the margins alone would leave x from 2 to 8.
        QVERIFY(w.isEmpty());
        SlopeWindow steep = window(3.0, 0, 100, -100.0, 100.0, 2.0);
        steep.setAnchorA(a);
        steep.setAnchorB(b);
        QVERIFY(!steep.isEmpty());
        // The margin of 2 is taken from both sides: 0 + 2 and 10 - 2.
        QCOMPARE(steep.xLimits(), std::make_pair(2, 8));
        // At x 5: A allows -15 .. 15, B allows 5 .. 35.
        QCOMPARE(steep.yBoundsAt(5.0), std::make_pair(5.0, 15.0));
        const double inside[2] = {5.0, 10.0};
        const double above[2] = {5.0, 16.0};
        // Both cones allow this point, A up to 27 and B from 17 to 23. It is the x limit of 8 that
        // keeps it out.
        const double beyondMargin[2] = {9.0, 20.0};
        QVERIFY(steep.contains(inside));
        QVERIFY(!steep.contains(above));
        QVERIFY(!steep.contains(beyondMargin));
        QVERIFY(steep.insideConeA(inside));
        QVERIFY(!steep.insideConeA(a)); // left of the margin
    }

    void pointsMoveIntoTheWindow()
    {
        const SlopeWindow w = window(0.5, 0, 50, -4.0, 6.0);
        double far[2] = {100.0, 0.0};
        double before[2] = {-3.0, 0.0};
        double high[2] = {10.0, 9.0};
        double low[2] = {10.0, -7.0};
        // Moves the point in place. Each of the four points breaks one bound, so one coordinate
        // has to change.
        w.snapPoint(far);
        w.snapPoint(before);
        w.snapPoint(high);
        w.snapPoint(low);
        QCOMPARE(far[0], 50.0);
        QCOMPARE(before[0], 0.0);
        QCOMPARE(high[1], 6.0);
        QCOMPARE(low[1], -4.0);
        double point[2] = {10.0, 5.0};
        // Adds the step before it clamps: 5 + 3 = 8 becomes 6. The next call starts from the
        // clamped value, so 6 - 1.5 gives 4.5.
        w.clampY(point, 3.0);
        QCOMPARE(point[1], 6.0);
        w.clampY(point, -1.5);
        QCOMPARE(point[1], 4.5);
        // 10 + 45 is cut to the last x, 50, and the step back counts from there: 50 - 7 = 43.
        w.stepX(point, 45);
        QCOMPARE(point[0], 50.0);
        w.stepX(point, -7);
        QCOMPARE(point[0], 43.0);
    }

    void slopeMustBePositive_data()
    {
        QTest::addColumn<double>("slope");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.0;
        // Comparisons with NaN are false, so a check written as slope <= 0 would let it through.
        QTest::newRow("not a number") << std::nan("");
    }
    void slopeMustBePositive()
    {
        QFETCH(double, slope);
        QCOMPARE(exceptionCode([slope] { window(slope, 0, 1, 0.0, 1.0); }), int(ValueError));
    }

    // --- packed point tables -------------------------------------------------------------------

    void entryLayout()
    {
        // The extra byte at the end shows whether packing writes past the entry; it must still
        // hold 0xEE afterwards.
        unsigned char entry[pointTableEntrySize + 1];
        std::fill(std::begin(entry), std::end(entry), 0xEE);
        packPointEntry(entry, 0x1ABCDE, 0x5A5, 1.5);
        const unsigned char expected[pointTableEntrySize] = {0xDE, 0xBC, 0xBA, 0xB4, 0x01, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(entry), pointTableEntrySize),
                 QByteArray(reinterpret_cast<const char*>(expected), pointTableEntrySize));
        QCOMPARE(entry[pointTableEntrySize], 0xEE);
        const PointTableEntry unpacked = unpackPointEntry(entry);
        QCOMPARE(unpacked.position, 0x1ABCDE);
        QCOMPARE(unpacked.valueBits, 0x5A5);
        // The flag is not an argument of packPointEntry, so packing must set it by itself.
        QCOMPARE(unpacked.flag, 1);
        QCOMPARE(unpacked.slope, 1.5);
    }

    void entriesAreClamped_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("storedPosition");
        QTest::addColumn<int>("storedBits");
        // Negative values are held in 11 bits as two's complement: -3 is stored as 2048 - 3 =
        // 2045, or 0x7FD.
        QTest::newRow("in range") << 1000 << -3 << 1000 << 0x7FD;
        QTest::newRow("position beyond 21 bits") << (1 << 21) + 5 << 7 << (1 << 21) - 1 << 7;
        QTest::newRow("negative position") << -12 << 0 << 0 << 0;
        QTest::newRow("value above the range") << 5 << 5000 << 5 << 1023;
        // The lowest value that fits is -1024, whose bits are 2048 - 1024 = 1024. Seen as plain
        // bits it is one above the highest value, 1023.
        QTest::newRow("value below the range") << 5 << -5000 << 5 << 1024;
    }
    void entriesAreClamped()
    {
        QFETCH(int, position);
        QFETCH(int, value);
        QFETCH(int, storedPosition);
        QFETCH(int, storedBits);
        unsigned char entry[pointTableEntrySize] = {};
        // The clamping happens in two places: pointValueBits limits the value before it is packed,
        // and packPointEntry limits the position.
        packPointEntry(entry, position, pointValueBits(value), 0.0);
        const PointTableEntry unpacked = unpackPointEntry(entry);
        QCOMPARE(unpacked.position, storedPosition);
        QCOMPARE(unpacked.valueBits, storedBits);
    }

    void listUtilities()
    {
        AxisPointList list = {{0, 0, 1.0}, {0, 1, 2.0}, {0, 10, 3.0}};
        // Moves an index up when it is closer than the minimum to the one before it: 1 becomes 4,
        // while 10 is already 6 away and stays.
        spreadMinimum(list, 4);
        QCOMPARE(list, AxisPointList({{0, 0, 1.0}, {0, 4, 2.0}, {0, 10, 3.0}}));
        // Each distance is measured from the index already moved: 4 becomes 8, and 10 must then go
        // to 16 rather than 12.
        spreadMinimum(list, 8);
        QCOMPARE(list, AxisPointList({{0, 0, 1.0}, {0, 8, 2.0}, {0, 16, 3.0}}));
        // The limit itself is already outside, so the point at index 8 goes as well as the one at
        // 16.
        trimAtLimit(list, 8);
        QCOMPARE(list, AxisPointList({{0, 0, 1.0}}));
        AxisPointList empty;
        spreadMinimum(empty, 3);
        trimAtLimit(empty, 0);
        QVERIFY(empty.isEmpty());
    }

    void axisIndexes()
    {
        // Start 0, end 10, 11 points: the last coordinate is index 10.
        QCOMPARE(indexFromRange(10.0, 0.0, 10.0, 11), 10);
        QCOMPARE(indexFromRange(0.0, 0.0, 10.0, 11), 0);
        // Eleven points from 0 to 10 are one unit apart, and the index is the nearest one, so 4.6
        // gives 5 and 4.4 gives 4.
        QCOMPARE(indexFromRange(4.6, 0.0, 10.0, 11), 5);
        QCOMPARE(indexFromRange(4.4, 0.0, 10.0, 11), 4);
        // The result is held at the largest int, because converting a double this large to int is
        // undefined. It is not limited to the number of points.
        QCOMPARE(indexFromRange(1e300, 0.0, 10.0, 11), std::numeric_limits<int>::max());
    }

    // --- description builder -------------------------------------------------------------------

    void descriptions_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("firstActive");
        QTest::addColumn<bool>("secondActive");
        QTest::addColumn<QString>("expected");
        // Tokens hold "alpha", " _ ", "gamma", "", "e_p s", "zeta"; the objects are described
        // by the display texts of their members "a" and "b".
        QTest::newRow("marker") << "<name>" << 0 << 0 << false << false << "described";
        QTest::newRow("marker and counter") << "<name>" << 1 << 0 << false << false << "described_0007";
        // Text outside the tokens is not copied, so the mode's own part is left without a
        // separator before it.
        QTest::newRow("no token") << "plain" << 2 << 1 << false << false << "partConvex";
        // Token 2 is nothing but blanks and an underscore and drops out with no separator left
        // behind. Token 5 loses its underscore but keeps the inner blank.
        QTest::newRow("tokens in any case") << "<INFO1><info2><Info3><info5>" << 0 << 0 << false << false
                                            << "alpha_gamma_ep s";
        // The tokens come out by number, not in the order of the pattern.
        QTest::newRow("token order is fixed") << "<info6><info1>" << 0 << 0 << false << false << "alpha_zeta";
        QTest::newRow("counter") << "<info1>" << 1 << 0 << false << false << "alpha_0007";
        QTest::newRow("kind 2") << "" << 2 << 2 << false << false << "partConcave";
        // A kind other than 1 or 2 adds no word after the fixed one.
        QTest::newRow("kind out of range") << "" << 2 << 5 << false << false << "part";
        QTest::newRow("objects inactive") << "<info1>" << 3 << 0 << false << false << "alpha";
        QTest::newRow("second object") << "<info1>" << 3 << 0 << false << true << "alpha_I       ax       b";
        QTest::newRow("both objects") << "" << 3 << 0 << true << true << "S       ax       b_I       ax       b";
        // Both objects are active, but they are described in mode 3 and not here.
        QTest::newRow("other mode") << "<info3>" << 4 << 0 << true << true << "gamma";
    }
    void descriptions()
    {
        QFETCH(QString, pattern);
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(bool, firstActive);
        QFETCH(bool, secondActive);
        QFETCH(QString, expected);
        DescribedNodes nodes;
        {
            ParamSysLocker locker;
            nodes.pattern.setValue(pattern);
            nodes.mode.setValue(mode);
            nodes.kind.setValue(kind);
            nodes.counter.setValue(7);
            const char* texts[6] = {"alpha", " _ ", "gamma", "", "e_p s", "zeta"};
            for (int i = 0; i < 6; ++i)
                nodes.tokens[i].setValue(QString::fromLatin1(texts[i]));
        }
        nodes.firstActive = firstActive;
        nodes.secondActive = secondActive;
        // One object plays all four source roles of the builder.
        auto sources = QSharedPointer<TestSource>::create(&nodes);
        DescriptionBuilder builder(&nodes, sources, sources, sources, sources);
        // No folder is given, so there are no file names to count on from and the counter leaf's 7
        // is used as it stands.
        QCOMPARE(builder.build(QString()), expected);
        QCOMPARE(builder.build(QString()), expected); // parts start afresh
    }

    void counterFollowsTheFolder()
    {
        QTemporaryDir folder;
        // Just the two alpha files ending in .vlcfg may count. The 99 has another suffix and the
        // 50 another description, and either would show in the result if it were taken.
        for (const char* name : {"alpha_0003.vlcfg", "alpha_0012.vlcfg", "alpha_0099.vldata", "beta_0050.vlcfg"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        DescribedNodes nodes;
        {
            ParamSysLocker locker;
            nodes.pattern.setValue(QStringLiteral("<info1>"));
            nodes.tokens[0].setValue(QStringLiteral("alpha"));
            nodes.mode.setValue(1);
            nodes.counter.setValue(7);
        }
        auto sources = QSharedPointer<TestSource>::create(&nodes);
        DescriptionBuilder builder(&nodes, sources, sources, sources, sources);
        // The highest matching file is 12, so the next number is 13, which wins over the leaf's 7.
        QCOMPARE(builder.build(folder.path()), QStringLiteral("alpha_0013"));
        {
            ParamSysLocker locker;
            nodes.counter.setValue(40);
        }
        // The larger of the two numbers is used: 40 is beyond the 13 the folder asks for.
        QCOMPARE(builder.build(folder.path()), QStringLiteral("alpha_0040"));
        // A folder that does not exist adds nothing, and the leaf's number is left.
        QCOMPARE(builder.build(folder.filePath(QStringLiteral("none"))), QStringLiteral("alpha_0040"));
    }
};

// The test class has Q_OBJECT in a source file, so its moc output has to be included here after
// the class.
QTEST_GUILESS_MAIN(TestScanHelpers)
#include "tst_scanhelpers.moc"
