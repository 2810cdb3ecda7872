/*
 * Checks the free vector functions: distances, angles, points on segments and lines, axis
 * rotations and the change to view axes. The expected values are worked out by hand or, for
 * rotations, also taken from Eigen. Where a test has a matching _data slot, Qt Test runs that
 * first and then calls the test once per row, fetching the columns by name. The tests share no
 * state, so their order does not matter. Several also pin what zero vectors and segments without
 * length give: a non-finite result.
 */
#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>

#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::geometry;

// Needed before the first addColumn or QFETCH of these types. A column must be fetched as the very
// type it was added with, so Vector3 and Vector3f are declared separately.
Q_DECLARE_METATYPE(hmi::Vector3)
Q_DECLARE_METATYPE(hmi::Vector3f)

class tst_VectorHelpers : public QObject
{
    Q_OBJECT
private slots:
    void distancesAndAngles();
    void pointAtDistanceAlongTheSegment_data();
    void pointAtDistanceAlongTheSegment();
    void closestPointOnTheSegment_data();
    void closestPointOnTheSegment();
    void projectionOntoALine();
    void distinctPointsOnly();
    void viewAxes();
    void rotations_data();
    void rotations();
    void rotationsOfAKnownPoint_data();
    void rotationsOfAKnownPoint();
    void quarterTurns();
    void signedAngles_data();
    void signedAngles();
};

void tst_VectorHelpers::distancesAndAngles()
{
    QCOMPARE(distance3d(Vector3(0, 0, 0), Vector3(3, 4, 12)), 13.0);
    QCOMPARE(pointDistance(Vector3f(0, 0, 0), Vector3f(3, 4, 12)), 13.0f);
    QCOMPARE(distance2d(Vector2(1, 1), Vector2(4, 5)), 5.0);
    QCOMPARE(angleBetween(Vector3(1, 0, 0), Vector3(0, 0, 2)), M_PI / 2);
    QCOMPARE(angleBetween(Vector3(1, 0, 0), Vector3(-3, 0, 0)), M_PI);
    // QCOMPARE allows a relative error for doubles, so an expected 0.0 leaves no margin: the angle
    // must come out as exactly zero.
    QCOMPARE(angleBetween2d(Vector2(0, 1), Vector2(0, 2)), 0.0);
    QCOMPARE(angleBetween2d(Vector2(1, 0), Vector2(-1, 1)), 3 * M_PI / 4);
    QVERIFY(std::isnan(angleBetween(Vector3::Zero(), Vector3(1, 0, 0))));
    QVERIFY(std::isnan(angleBetween2d(Vector2::Zero(), Vector2(1, 0))));
}

void tst_VectorHelpers::pointAtDistanceAlongTheSegment_data()
{
    QTest::addColumn<Vector3f>("a");
    QTest::addColumn<Vector3f>("b");
    QTest::addColumn<double>("s");
    QTest::addColumn<Vector3f>("expected");
    // The segment is (3, 4, 0), 5 long, so its unit direction is (0.6, 0.8, 0). Distance 10 gives
    // (1 + 6, 1 + 8, 1), and -5 steps back from a to (-2, -3, 1): the distance is not clamped to
    // the segment.
    const Vector3f a(1, 1, 1);
    const Vector3f b(4, 5, 1);
    QTest::newRow("no distance") << a << b << 0.0 << a;
    QTest::newRow("the whole segment") << a << b << 5.0 << b;
    QTest::newRow("inside") << a << b << 2.5 << Vector3f(2.5f, 3, 1);
    QTest::newRow("beyond the end") << a << b << 10.0 << Vector3f(7, 9, 1);
    QTest::newRow("backwards") << a << b << -5.0 << Vector3f(-2, -3, 1);
}

void tst_VectorHelpers::pointAtDistanceAlongTheSegment()
{
    QFETCH(Vector3f, a);
    QFETCH(Vector3f, b);
    QFETCH(double, s);
    QFETCH(Vector3f, expected);
    QVERIFY((pointAtDistance(a, b, s) - expected).norm() < 1e-5f);
    QVERIFY((pointAtDistanceF(a, b, float(s)) - expected).norm() < 1e-5f);
    // Unguarded: callers pass distinct points.
    const Vector3f same = pointAtDistance(a, a, 1.0);
    QVERIFY(!std::isfinite(same.x()));
}

void tst_VectorHelpers::closestPointOnTheSegment_data()
{
    QTest::addColumn<Vector3f>("p");
    QTest::addColumn<Vector3f>("expected");
    QTest::newRow("beside the segment") << Vector3f(1, 1, 0) << Vector3f(1, 0, 0);
    // Along the segment from 0 to x = 5 the foot would fall at x = -3, and at x = 9 in the next
    // row; both are held to the nearer end.
    QTest::newRow("before its start") << Vector3f(-3, 2, 0) << Vector3f(0, 0, 0);
    QTest::newRow("beyond its end") << Vector3f(9, -1, 1) << Vector3f(5, 0, 0);
}

void tst_VectorHelpers::closestPointOnTheSegment()
{
    QFETCH(Vector3f, p);
    QFETCH(Vector3f, expected);
    QCOMPARE(closestPointOnSegment(p, Vector3f(0, 0, 0), Vector3f(5, 0, 0)), expected);
    // With equal ends there is no direction to project on, and the result must be non-finite for
    // each row's p.
    QVERIFY(!std::isfinite(closestPointOnSegment(p, Vector3f(1, 1, 1), Vector3f(1, 1, 1)).x()));
}

void tst_VectorHelpers::projectionOntoALine()
{
    // The direction has length 1. (3, 4) - (1, 1) = (2, 3), its dot product with (0.6, 0.8) is
    // 3.6, and the foot is (1 + 2.16, 1 + 2.88).
    const Vector2 foot = project(Vector2(3, 4), Vector2(1, 1), Vector2(0.6, 0.8));
    QVERIFY((foot - Vector2(3.16, 3.88)).norm() < 1e-12);
}

void tst_VectorHelpers::distinctPointsOnly()
{
    PointList2D points;
    appendDistinctPoint(Vector2(1, 2), points);
    // A point 1e-9 from the one in the list is dropped, while one 1e-3 away is kept; the tolerance
    // must lie between these two.
    appendDistinctPoint(Vector2(1, 2 + 1e-9), points);
    QCOMPARE(points.size(), 1);
    appendDistinctPoint(Vector2(1, 2 + 1e-3), points);
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.last(), Vector2(1, 2 + 1e-3));
}

void tst_VectorHelpers::viewAxes()
{
    // x stays, while y and z change places and both change sign.
    QCOMPARE(toViewPoint(Vector3(1, 2, 3)), Vector3f(1, -3, -2));
}

void tst_VectorHelpers::rotations_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("angle");
    QTest::addColumn<Vector3>("point");
    const Vector3 p(0.3, -1.7, 2.5);
    for (int axis = 0; axis < 3; ++axis) {
        for (double angle : {0.0, 0.4, -1.1, M_PI / 2, 3.0}) {
            QTest::addRow("axis %d, %g rad", axis, angle) << axis << angle << p;
        }
    }
}

void tst_VectorHelpers::rotations()
{
    QFETCH(int, axis);
    QFETCH(double, angle);
    QFETCH(Vector3, point);
    Vector3 rotated = point;
    if (axis == 0)
        rotateAboutX(rotated, angle);
    else if (axis == 1)
        rotateAboutY(rotated, angle);
    else
        rotateAboutZ(rotated, angle);
    // Eigen turns counterclockwise about the positive axis, so this fixes the sign of the angle as
    // well as its size.
    const Vector3 expected = Eigen::AngleAxisd(angle, Vector3::Unit(axis)) * point;
    QVERIFY2((rotated - expected).norm() < 1e-12, qPrintable(QString::number((rotated - expected).norm())));

    // The right-handed sense the sound-path code relies on: a depth vector tilts towards +x.
    Vector3 depth(0, 0, 4);
    rotateAboutY(depth, 0.5);
    QVERIFY((depth - Vector3(4 * std::sin(0.5), 0, 4 * std::cos(0.5))).norm() < 1e-12);
}

void tst_VectorHelpers::rotationsOfAKnownPoint_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<Vector3>("expected");
    // y = 2 cos 0.3 - 3 sin 0.3 = 1.02411 and z = 2 sin 0.3 + 3 cos 0.3 = 3.45705. The rows carry
    // five decimals, hence the 1e-5 tolerance in the test.
    QTest::newRow("about x") << 0 << Vector3(1, 1.02411, 3.45705);
    QTest::newRow("about y") << 1 << Vector3(1.84190, 2, 2.57049);
    QTest::newRow("about z") << 2 << Vector3(0.36430, 2.20619, 3);
}

// (1, 2, 3) turned by 0.3 rad, in double and, about x and y, in single precision.
void tst_VectorHelpers::rotationsOfAKnownPoint()
{
    QFETCH(int, axis);
    QFETCH(Vector3, expected);
    Vector3 v(1, 2, 3);
    Vector3f f(1, 2, 3);
    if (axis == 0) {
        rotateAboutX(v, 0.3);
        rotateAboutXf(f, 0.3);
    } else if (axis == 1) {
        rotateAboutY(v, 0.3);
        rotateAboutYf(f, 0.3);
    } else {
        rotateAboutZ(v, 0.3);
        // Here f is only the double result rounded to single precision, so that the shared check
        // below holds for this axis too.
        f = toFloat3(v);
    }
    QVERIFY2((v - expected).norm() < 1e-5, qPrintable(QString::number((v - expected).norm())));
    QVERIFY2((toDouble3(f) - expected).norm() < 1e-5, qPrintable(QString::number((toDouble3(f) - expected).norm())));
}

void tst_VectorHelpers::quarterTurns()
{
    const Vector3f start(1, 2, 3);
    Vector3f v = start;
    quarterTurnY(v);
    // (x, y, z) becomes (z, y, -x). The comparison is exact because components are only swapped
    // and negated; the general rotation below needs a tolerance.
    QCOMPARE(v, Vector3f(3, 2, -1));
    Vector3f turned = start;
    rotateAboutYf(turned, M_PI / 2);
    QVERIFY((turned - v).norm() < 1e-5f);
    quarterTurnYBack(v);
    QCOMPARE(v, start);
    for (int i = 0; i < 4; ++i)
        quarterTurnY(v);
    QCOMPARE(v, start);
    // 1 * 5 - 2 * 3 = -1: negative when the second vector lies clockwise from the first.
    QCOMPARE(cross2d(Vector2(1, 2), Vector2(3, 5)), -1.0);
}

void tst_VectorHelpers::signedAngles_data()
{
    QTest::addColumn<Vector3>("b");
    QTest::addColumn<Vector3>("n");
    QTest::addColumn<double>("angle");
    QTest::newRow("a quarter about +z") << Vector3(0, 1, 0) << Vector3(0, 0, 1) << M_PI / 2;
    QTest::newRow("a quarter about -z") << Vector3(0, 1, 0) << Vector3(0, 0, -1) << -M_PI / 2;
    // The cross product vanishes here, so n cannot give a sign; the result must be +pi.
    QTest::newRow("opposite") << Vector3(-1, 0, 0) << Vector3(0, 0, 1) << M_PI;
    QTest::newRow("parallel, longer") << Vector3(3, 0, 0) << Vector3(0, 0, 1) << 0.0;
}

void tst_VectorHelpers::signedAngles()
{
    QFETCH(Vector3, b);
    QFETCH(Vector3, n);
    QFETCH(double, angle);
    // An absolute tolerance, since the parallel row expects 0 and a relative one would leave it no
    // margin.
    QVERIFY(std::abs(signedAngle(Vector3(1, 0, 0), b, n) - angle) < 1e-12);
    QVERIFY(std::isnan(signedAngle(Vector3::Zero(), b, n)));
}


QTEST_APPLESS_MAIN(tst_VectorHelpers)
#include "tst_vectorhelpers.moc"
