/*
 * Checks the line through two points as a function of x, as its inverse and as a slope, then its
 * exact comparison with other curves. The points only fix the line: values outside the segment are
 * extrapolated, not refused. Segments with equal x or equal y lose one direction of evaluation,
 * and that direction throws.
 */
#include "base/linesegment2d.h"

#include <QtTest>

#include <cmath>
#include <stdexcept>

using namespace hmi;

namespace {
// Another curve class with the same shape must not compare equal.
class OtherCurve : public Curve2D
{
public:
    double valueAt(double x) const override { return 2 * x; }
    double inverseAt(double y) const override { return y / 2; }
    double derivativeAt(double) const override { return 2; }
    bool equals(const Curve2D* other) const override { return other == this; }
};
} // namespace

class TestLineSegment2D : public QObject
{
    Q_OBJECT
private slots:
    void evaluation()
    {
        // Arguments as x1, x2, y1, y2: the points (0, 0) and (2, 4).
        const LineSegment2D segment(0, 2, 0, 4);
        QCOMPARE(segment.first(), Vector2(0, 0));
        QCOMPARE(segment.second(), Vector2(2, 4));
        QCOMPARE(segment.valueAt(1), 2.0);
        QCOMPARE(segment.valueAt(-3), -6.0);
        QCOMPARE(segment.inverseAt(2), 1.0);
        QCOMPARE(segment.derivativeAt(7), 2.0);

        const LineSegment2D falling(Vector2(1, 5), Vector2(3, 1));
        // The slope is (1 - 5) / (3 - 1) = -2, so x = 2 gives 5 - 2 = 3, and y = 4 is reached at x
        // = 1.5.
        QCOMPARE(falling.valueAt(2), 3.0);
        QCOMPARE(falling.inverseAt(4), 1.5);
    }

    void degenerateSegments()
    {
        const LineSegment2D vertical(Vector2(1, 0), Vector2(1, 5));
        QVERIFY_EXCEPTION_THROWN(vertical.valueAt(1), std::logic_error);
        QVERIFY(std::isinf(vertical.derivativeAt(1)));
        // Only y to x is still defined here: every y lies at x = 1.
        QCOMPARE(vertical.inverseAt(2), 1.0);

        const LineSegment2D horizontal(Vector2(0, 3), Vector2(4, 3));
        QVERIFY_EXCEPTION_THROWN(horizontal.inverseAt(3), std::logic_error);
        QCOMPARE(horizontal.valueAt(10), 3.0);
    }

    void equality()
    {
        const LineSegment2D segment(Vector2(0, 0), Vector2(2, 4));
        const LineSegment2D same(0, 2, 0, 4);
        const LineSegment2D swapped(Vector2(2, 4), Vector2(0, 0));
        // Doubles near 4 are about 8.9e-16 apart, so adding 1e-15 really yields the next one; a
        // much smaller step would round back to 4.
        const LineSegment2D nearly(Vector2(0, 0), Vector2(2, 4 + 1e-15));
        const OtherCurve other;
        QVERIFY(segment.equals(&same));
        QVERIFY(!segment.equals(&swapped));
        QVERIFY(!segment.equals(&nearly));
        QVERIFY(!segment.equals(&other));
        QVERIFY(!segment.equals(nullptr));
    }
};

QTEST_APPLESS_MAIN(TestLineSegment2D)
#include "tst_linesegment2d.moc"
