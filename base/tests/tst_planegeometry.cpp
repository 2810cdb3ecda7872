/*
 * Checks plane geometry: intersections of lines, segments and circles, clipping to a box, signed
 * arcs, rectangles, areas and convex hulls. Most slots read rows of points and compare through
 * near() with a tolerance of 1e-9, in list order, so the order of the returned points is tested
 * too. An expected point of (NaN, NaN) stands for "no point", which comparePoint turns into a
 * check that the optional result is unset. Degenerate input, such as equal points or parallel
 * lines, has rows of its own.
 */
#include "base/planegeometry.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace hmi;

// Needed for passing points and point lists through table columns and QFETCH.
Q_DECLARE_METATYPE(hmi::Vector2)
Q_DECLARE_METATYPE(hmi::PointList2D)

namespace {
// NaN cannot be mistaken for a real coordinate, but it has to be tested with std::isnan, since NaN
// == NaN is false.
constexpr double noCoordinate = std::numeric_limits<double>::quiet_NaN();

bool near(const Vector2& a, const Vector2& b)
{
    return (a - b).norm() < 1e-9;
}

// Returns bytes rather than a QString because QVERIFY2 takes its message as a C string.
QByteArray text(const PointList2D& points)
{
    QStringList parts;
    for (const Vector2& p : points)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return parts.join(QStringLiteral(" ")).toUtf8();
}

bool near(const PointList2D& a, const PointList2D& b)
{
    // The sizes must agree first, or the loop would read past the end of a shorter second list.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!near(a[i], b[i]))
            return false;
    }
    return true;
}

// A macro and not a function, so that a failure is reported at the line of the test using it and
// returns from that function.
#define COMPARE_POINTS(actual, expected) QVERIFY2(near(actual, expected), text(actual) + " != " + text(expected))

// A missing point is given as (NaN, NaN) in the tables.
void comparePoint(const OptionalPoint2D& actual, const Vector2& expected)
{
    // For an expected gap both ways of access are checked: the flag is off, and checkedValue
    // throws instead of handing out a meaningless point.
    if (std::isnan(expected.x())) {
        QVERIFY2(!actual.set, text({actual.value}));
        QVERIFY_EXCEPTION_THROWN(checkedValue(actual), std::logic_error);
    } else {
        QVERIFY(actual.set);
        COMPARE_POINTS(PointList2D{actual.value}, PointList2D{expected});
    }
}
} // namespace

class TestPlaneGeometry : public QObject
{
    Q_OBJECT
private slots:
    void intersections_data()
    {
        // Each row states two results for the same four points: where the endless lines through
        // them meet, and where the segments themselves do.
        QTest::addColumn<PointList2D>("ends"); // a1 a2 b1 b2
        QTest::addColumn<Vector2>("lines");
        QTest::addColumn<Vector2>("segments");
        const Vector2 none(noCoordinate, noCoordinate);
        QTest::newRow("crossing diagonals") << PointList2D{{0, 0}, {2, 2}, {0, 2}, {2, 0}} << Vector2(1, 1) << Vector2(1, 1);
        // The lines y = 0 and x = 2 meet at (2, 0), but the first segment ends at x = 1.
        QTest::newRow("lines meet beyond a segment")
            << PointList2D{{0, 0}, {1, 0}, {2, -1}, {2, 1}} << Vector2(2, 0) << none;
        // The ends belong to a segment, so a shared end counts as an intersection.
        QTest::newRow("touching at an end") << PointList2D{{0, 0}, {1, 0}, {1, 0}, {1, 5}} << Vector2(1, 0) << Vector2(1, 0);
        QTest::newRow("parallel") << PointList2D{{0, 0}, {1, 1}, {0, 1}, {1, 2}} << none << none;
        // Overlapping segments share many points and no single one, so they are treated like
        // parallel ones.
        QTest::newRow("collinear overlapping") << PointList2D{{0, 0}, {2, 0}, {1, 0}, {3, 0}} << none << none;
        // The directions differ by 1e-10, which counts as parallel; the computed crossing would
        // lie about 1e10 away.
        QTest::newRow("nearly parallel within tolerance")
            << PointList2D{{0, 0}, {1, 0}, {0, 1}, {1, 1 + 1e-10}} << none << none;
        // Equal ends give no direction, so there is no result although the point lies on the other
        // segment.
        QTest::newRow("degenerate segment") << PointList2D{{1, 1}, {1, 1}, {0, 0}, {2, 2}} << none << none;
    }
    void intersections()
    {
        QFETCH(PointList2D, ends);
        QFETCH(Vector2, lines);
        QFETCH(Vector2, segments);
        comparePoint(lineIntersection(ends[0], ends[1], ends[2], ends[3]), lines);
        comparePoint(segmentIntersection(ends[0], ends[1], ends[2], ends[3]), segments);

        const PointRecord record = intersectSegments({ends[0].x(), ends[0].y(), ends[1].x(), ends[1].y()},
                                                     {ends[2].x(), ends[2].y(), ends[3].x(), ends[3].y()});
        // Despite its name, intersectSegments is held to the result for endless lines: in the row
        // where the lines meet beyond a segment the record is valid and holds (2, 0). An invalid
        // record has both coordinates at 0, so valid must be read before them.
        QCOMPARE(record.valid, !std::isnan(lines.x()));
        if (record.valid)
            COMPARE_POINTS(PointList2D{Vector2(record.x, record.y)}, PointList2D{lines});
        else
            QVERIFY(record.x == 0 && record.y == 0);
    }

    void signedArcLengths_data()
    {
        QTest::addColumn<Vector2>("a");
        QTest::addColumn<Vector2>("b");
        QTest::addColumn<double>("length");
        QTest::newRow("quarter counter-clockwise") << Vector2(1, 0) << Vector2(0, 1) << M_PI / 2;
        QTest::newRow("quarter clockwise") << Vector2(0, 1) << Vector2(1, 0) << -M_PI / 2;
        // The radius comes from a alone, the length of b does not count: a quarter turn clockwise
        // at radius 2 is -pi / 2 * 2 = -pi.
        QTest::newRow("radius from a") << Vector2(2, 0) << Vector2(0, -5) << -M_PI;
        // Half a turn could go either way; the negative sign is the fixed choice.
        QTest::newRow("half turn counts as clockwise") << Vector2(1, 0) << Vector2(-1, 0) << -M_PI;
    }
    void signedArcLengths()
    {
        QFETCH(Vector2, a);
        QFETCH(Vector2, b);
        QFETCH(double, length);
        QCOMPARE(signedArcLength2(a, b), length);
        // Moving all three points by the same offset must not change the result, so the centre is
        // really subtracted.
        const Vector2 o(3, -4);
        QCOMPARE(signedArcLengthAround2(o, o + a, o + b), length);
        // The three points share one z, which keeps the 3D variant in a plane parallel to x and y,
        // where it must agree with the 2D one.
        const Vector3 o3(3, -4, 7);
        QCOMPARE(signedArcLengthAround3(o3, o3 + to3D(a), o3 + to3D(b)), length);
    }

    void distancesAndOrientation()
    {
        QCOMPARE(distanceToLineThrough(Vector2(0, 3), Vector2(-1, 0), Vector2(4, 0)), 3.0);
        QCOMPARE(distanceToLineThrough(Vector2(1, 1), Vector2(0, 0), Vector2(2, 2)), 0.0);
        // Two equal points define no line, and the result is NaN rather than an exception.
        QVERIFY(std::isnan(distanceToLineThrough(Vector2(1, 1), Vector2(0, 0), Vector2(0, 0))));
        // Positive means the third point lies to the left of the way from the first to the second,
        // negative to the right, and 0 on one line.
        QVERIFY(orientation(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)) > 0);
        QVERIFY(orientation(Vector2(0, 0), Vector2(1, 0), Vector2(0, -1)) < 0);
        QCOMPARE(orientation(Vector2(0, 0), Vector2(1, 1), Vector2(3, 3)), 0.0);
        QCOMPARE(distance2(Vector2(1, 1), Vector2(4, 5)), 5.0);
    }

    // Distances are scaled by the direction's length; a point on the line counts as
    // left of it; the foot of a point on a line through a with a unit direction.
    void lineSideDistanceAndProjection()
    {
        const Vector2 a(1, 1);
        const Vector2 d(2, 0);
        // The point is 3 above the line and the direction has length 2, so the result is 6. A
        // caller who wants the true distance must pass a unit direction. The next line shows that
        // the side does not affect the sign.
        QCOMPARE(lineDistance(Vector2(5, 4), a, d), 6.0);
        QCOMPARE(lineDistance(Vector2(5, -2), a, d), 6.0);
        QVERIFY(lineSide(Vector2(0, 2), a, d));
        QVERIFY(lineSide(Vector2(9, 1), a, d));
        QVERIFY(!lineSide(Vector2(0, 0.5), a, d));
        // The direction has length 1, as project expects here: the foot keeps the line's x of 1
        // and takes the point's y of 7.
        const Vector2 foot = project(Vector2(4, 7), a, Vector2(0, 1));
        QCOMPARE(foot.x(), 1.0);
        QCOMPARE(foot.y(), 7.0);
        const Vector2 diagonal = project(Vector2(2, 0), Vector2(0, 0), Vector2(1, 1).normalized());
        QVERIFY(qAbs(diagonal.x() - 1.0) < 1e-12 && qAbs(diagonal.y() - 1.0) < 1e-12);
    }

    void circleLine_data()
    {
        QTest::addColumn<Vector2>("q");
        QTest::addColumn<Vector2>("v");
        // Parameters are the values t for which q + t * v lies on the circle, in ascending order.
        // The column "forward" is the first point with t >= 0, "ahead" the first with t > 0, so
        // they differ only when the start is on the circle.
        QTest::addColumn<QVector<double>>("parameters");
        QTest::addColumn<Vector2>("forward");
        QTest::addColumn<Vector2>("ahead");
        const Vector2 none(noCoordinate, noCoordinate);
        // The unit circle around the origin.
        QTest::newRow("two crossings ahead") << Vector2(-2, 0) << Vector2(1, 0) << QVector<double>{1, 3} << Vector2(-1, 0)
                                             << Vector2(-1, 0);
        QTest::newRow("start on the circle snaps to 0")
            << Vector2(-1 + 1e-12, 0) << Vector2(1, 0) << QVector<double>{0, 2} << Vector2(-1 + 1e-12, 0) << Vector2(1, 0);
        // The crossings lie at t = -2 and t = 0. The start itself still counts as forward, but
        // nothing lies ahead.
        QTest::newRow("start on the circle, leaving it")
            << Vector2(-1, 0) << Vector2(-1, 0) << QVector<double>{-2, 0} << Vector2(-1, 0) << none;
        QTest::newRow("start inside") << Vector2(0, 0) << Vector2(0, 1) << QVector<double>{-1, 1} << Vector2(0, 1)
                                      << Vector2(0, 1);
        QTest::newRow("circle behind") << Vector2(2, 0) << Vector2(1, 0) << QVector<double>{-3, -1} << none << none;
        // A line that touches the circle yields one parameter, not the same one twice.
        QTest::newRow("tangent") << Vector2(-2, 1) << Vector2(1, 0) << QVector<double>{2} << Vector2(0, 1) << Vector2(0, 1);
        QTest::newRow("miss") << Vector2(-2, 1.5) << Vector2(1, 0) << QVector<double>{} << none << none;
    }
    void circleLine()
    {
        QFETCH(Vector2, q);
        QFETCH(Vector2, v);
        QFETCH(QVector<double>, parameters);
        QFETCH(Vector2, forward);
        QFETCH(Vector2, ahead);
        const QVector<double> actual = circleLineParameters(Vector2(0, 0), 1, q, v);
        // Ends the slot on a wrong count, before the loop uses the expected list with the same
        // index.
        QCOMPARE(actual.size(), parameters.size());
        for (int i = 0; i < actual.size(); ++i)
            QVERIFY2(std::abs(actual[i] - parameters[i]) < 1e-9, qPrintable(QString::number(actual[i])));
        comparePoint(firstForwardIntersection(Vector2(0, 0), 1, q, v), forward);
        comparePoint(firstCrossingAhead(Vector2(0, 0), 1, q, v), ahead);
    }

    // The table test above accepts 1e-9, but here the value has to be 0 itself. A tiny negative
    // parameter would place a start on the circle behind itself.
    void snappedParameterIsExactlyZero()
    {
        QCOMPARE(circleLineParameters(Vector2(0, 0), 1, Vector2(-1, 0), Vector2(1, 0)).first(), 0.0);
    }

    void rayDistances()
    {
        // Straight along the axis the ray meets the circle of radius c - a after a.
        QCOMPARE(rayDistance(0.5, 0, 2), 0.5);
        // Slanted, the projected length r puts the hit at (-2 + r, r tan(angle)) on the circle of radius 1.
        const double angle = M_PI / 12;
        // The ray starts at (-2, 0), and the circle around the origin has radius 2 - 1 = 1.
        const double r = rayDistance(1, angle, 2);
        QVERIFY(std::abs(std::hypot(-2 + r, r * std::tan(angle)) - 1) < 1e-12);
        // The line meets the circle twice, at r of about 1.04 and 2.69. Both satisfy the circle
        // equation above, so this bound is what demands the nearer one.
        QVERIFY(r > 0 && r < 1.5);
        // A ray that starts on the circle hits it where it starts.
        QCOMPARE(rayDistance(0, M_PI / 3, 2), 0.0);
        // A vertical ray at x = -2 misses the circle of radius 1.5, and a miss is reported as -1.
        // Check for it before using the distance.
        QCOMPARE(rayDistance(0.5, M_PI / 2, 2), -1.0);
    }

    void segmentCircle_data()
    {
        QTest::addColumn<Vector2>("a");
        QTest::addColumn<Vector2>("b");
        QTest::addColumn<PointList2D>("points");
        // The points come in the order of travel: starting at x = 2, the segment meets (1, 0)
        // first.
        QTest::newRow("through, from a to b") << Vector2(2, 0) << Vector2(-2, 0) << PointList2D{{1, 0}, {-1, 0}};
        QTest::newRow("from inside") << Vector2(0, 0) << Vector2(0, -3) << PointList2D{{0, -1}};
        // Extended, the line would reach the circle at (-1, 0), but the segment stops at x = -2.
        QTest::newRow("ends short of it") << Vector2(-3, 0) << Vector2(-2, 0) << PointList2D{};
        // An end on the circle counts; the line's other crossing, at (1, 0), lies beyond b.
        QTest::newRow("chord end on the circle") << Vector2(-1, 0) << Vector2(0, 0) << PointList2D{{-1, 0}};
    }
    void segmentCircle()
    {
        QFETCH(Vector2, a);
        QFETCH(Vector2, b);
        QFETCH(PointList2D, points);
        COMPARE_POINTS(segmentCircleIntersections(Vector2(0, 0), 1, a, b), points);
    }

    void clipToBox_data()
    {
        QTest::addColumn<Vector2>("p");
        QTest::addColumn<Vector2>("q");
        QTest::addColumn<PointList2D>("clipped");
        // The unit box.
        QTest::newRow("across, left crossing found last") << Vector2(-1, 0.5) << Vector2(2, 0.5)
                                                          << PointList2D{{0, 0.5}, {1, 0.5}};
        // The result follows the direction from p to q, whichever edge of the box is examined
        // first.
        QTest::newRow("across, reversed") << Vector2(2, 0.5) << Vector2(-1, 0.5) << PointList2D{{1, 0.5}, {0, 0.5}};
        QTest::newRow("inside") << Vector2(0.2, 0.2) << Vector2(0.8, 0.6) << PointList2D{{0.2, 0.2}, {0.8, 0.6}};
        QTest::newRow("from inside out") << Vector2(0.5, 0.5) << Vector2(0.5, 3) << PointList2D{{0.5, 0.5}, {0.5, 1}};
        QTest::newRow("from outside in") << Vector2(0.5, 3) << Vector2(0.5, 0.5) << PointList2D{{0.5, 1}, {0.5, 0.5}};
        // At a corner two edges are crossed in the same point, which must be returned once and not
        // twice.
        QTest::newRow("through two corners") << Vector2(2, 2) << Vector2(-1, -1) << PointList2D{{1, 1}, {0, 0}};
        QTest::newRow("along an edge") << Vector2(0, 0) << Vector2(1, 0) << PointList2D{{0, 0}, {1, 0}};
        // The segment lies on y = x + 1.5, which is already at 1.5 where the box begins at x = 0.
        // Comparing the extents alone would not rule it out.
        QTest::newRow("extents overlap, line misses") << Vector2(-1, 0.5) << Vector2(0.5, 2) << PointList2D{};
        QTest::newRow("far away") << Vector2(3, 3) << Vector2(4, 5) << PointList2D{};
        QTest::newRow("passing a corner") << Vector2(1, 2) << Vector2(2, 1) << PointList2D{};
        // The line x + y = 2 touches the box at (1, 1) only, so a clipped result can hold a single
        // point. In the row above, x + y = 3 passes the same corner at a distance.
        QTest::newRow("grazing a corner") << Vector2(0, 2) << Vector2(2, 0) << PointList2D{{1, 1}};
    }
    void clipToBox()
    {
        QFETCH(Vector2, p);
        QFETCH(Vector2, q);
        QFETCH(PointList2D, clipped);
        COMPARE_POINTS(clipSegmentToBox(p, q, Vector2(0, 0), Vector2(1, 1)), clipped);
    }

    void uniquePoints()
    {
        PointList2D list{{0, 0}};
        // A point 1e-7 from the one in the list counts as the same and is dropped, while 1e-5 away
        // is far enough to be added.
        appendUniquePoint(Vector2(1e-7, 0), list);
        QCOMPARE(list.size(), 1);
        appendUniquePoint(Vector2(1e-5, 0), list);
        QCOMPARE(list.size(), 2);
    }

    void rectangles()
    {
        // No points give an invalid rectangle, marked by a width of -1. A single point, in
        // contrast, gives a valid one of size 0, so a zero size must not be taken for "empty".
        Rect2D rect = polygonBoundingRect({});
        QVERIFY(!isValidRect(rect));
        QCOMPARE(rect.width, -1.0);

        rect = polygonBoundingRect({{2, 3}});
        QVERIFY(isValidRect(rect));
        QVERIFY(rect.x == 2 && rect.y == 3 && rect.width == 0 && rect.height == 0);

        rect = polygonBoundingRect({{2, 3}, {-1, 5}, {4, -2}, {0, 0}});
        QVERIFY(rect.x == -1 && rect.y == -2 && rect.width == 5 && rect.height == 7);

        invalidateRect(rect);
        // Invalidating leaves x and y as they were, so stale coordinates remain in the rectangle.
        QVERIFY(!isValidRect(rect) && rect.x == -1 && rect.y == -2);
        // Extending an invalid rectangle starts afresh at the given point; the old corner (-1, -2)
        // must not be drawn in.
        extendRect(rect, 7, 8);
        QVERIFY(rect.x == 7 && rect.y == 8 && rect.width == 0 && rect.height == 0);
        extendRect(rect, 9, 6);
        extendRect(rect, 5, 10);
        // After (7, 8), (9, 6) and (5, 10) the x range is 5 to 9 and the y range 6 to 10, so width
        // and height are both 4.
        QVERIFY(rect.x == 5 && rect.y == 6 && rect.width == 4 && rect.height == 4);
        extendRect(rect, 6, 7); // inside
        QVERIFY(rect.x == 5 && rect.y == 6 && rect.width == 4 && rect.height == 4);
    }

    void areas_data()
    {
        QTest::addColumn<PointList2D>("polygon");
        QTest::addColumn<double>("area");
        QTest::newRow("closed square") << PointList2D{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}} << 4.0;
        // The area is positive for either direction of travel: 3 * 4 / 2 = 6.
        QTest::newRow("clockwise triangle") << PointList2D{{0, 0}, {0, 3}, {4, 0}, {0, 0}} << 6.0;
        // The polygon has to repeat its first point at the end. Here the cross products add up to
        // -2 + 6 + 6 = 10, half of which is 5; the absent closing edge would contribute -2 and
        // give the true area of 4.
        QTest::newRow("open square misses its closing edge") << PointList2D{{1, 1}, {3, 1}, {3, 3}, {1, 3}} << 5.0;
        QTest::newRow("one point") << PointList2D{{5, 5}} << 0.0;
        QTest::newRow("collinear") << PointList2D{{0, 0}, {1, 1}, {2, 2}, {0, 0}} << 0.0;
    }
    void areas()
    {
        QFETCH(PointList2D, polygon);
        QFETCH(double, area);
        QCOMPARE(polygonArea(polygon), area);
    }

    void hulls_data()
    {
        // A hull starts at the smallest x, with the smallest y among equals, runs
        // counter-clockwise and repeats its first point at the end. A lone point is not repeated.
        QTest::addColumn<PointList2D>("points");
        QTest::addColumn<PointList2D>("hull");
        QTest::newRow("none") << PointList2D{} << PointList2D{};
        QTest::newRow("one") << PointList2D{{1, 2}} << PointList2D{{1, 2}};
        QTest::newRow("two") << PointList2D{{3, 0}, {1, 2}} << PointList2D{{1, 2}, {3, 0}, {1, 2}};
        QTest::newRow("square and centre") << PointList2D{{1, 1}, {0.5, 0.5}, {0, 0}, {0, 1}, {1, 0}}
                                           << PointList2D{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        // Points on one line leave a hull of no area, there and back between the outer two; the
        // inner point is dropped.
        QTest::newRow("collinear") << PointList2D{{2, 2}, {0, 0}, {1, 1}} << PointList2D{{0, 0}, {2, 2}, {0, 0}};
        // Repeated input points and points in the middle of an edge do not appear in the hull,
        // only the corners do.
        QTest::newRow("edge points and repeats")
            << PointList2D{{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 0}, {2, 2}, {0, 2}, {1, 2}}
            << PointList2D{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
        QTest::newRow("same x sorted by y") << PointList2D{{0, 3}, {0, -3}, {1, 0}}
                                            << PointList2D{{0, -3}, {1, 0}, {0, 3}, {0, -3}};
    }
    void hulls()
    {
        QFETCH(PointList2D, points);
        QFETCH(PointList2D, hull);
        // The list starts with a point that belongs to no expected hull, so leftover contents
        // would show up.
        PointList2D actual{{9, 9}}; // replaced, not appended to
        convexHull(points, actual);
        COMPARE_POINTS(actual, hull);
    }
};

// Runs without an application object, which these calculations do not need.
QTEST_APPLESS_MAIN(TestPlaneGeometry)
#include "tst_planegeometry.moc"
