#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>

#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::geometry;

class tst_VectorHelpers : public QObject
{
    Q_OBJECT
private slots:
    void distancesAndAngles();
    void pointTowardsAlongTheSegment();
    void distinctPointsOnly();
    void viewAxes();
    void rotations_data();
    void rotations();
    void signedAngle();
};

void tst_VectorHelpers::distancesAndAngles()
{
    QCOMPARE(distance3d(Vector3(0, 0, 0), Vector3(3, 4, 12)), 13.0);
    QCOMPARE(pointDistance(Vector3f(0, 0, 0), Vector3f(3, 4, 12)), 13.0);
    QCOMPARE(distance2d(Vector2(1, 1), Vector2(4, 5)), 5.0);
    QCOMPARE(angleBetween(Vector3(1, 0, 0), Vector3(0, 0, 2)), M_PI / 2);
    QCOMPARE(angleBetween(Vector3(1, 0, 0), Vector3(-3, 0, 0)), M_PI);
    QCOMPARE(angleBetween2d(Vector2(0, 1), Vector2(0, 2)), 0.0);
    QCOMPARE(angleBetween2d(Vector2(1, 0), Vector2(-1, 1)), 3 * M_PI / 4);
    QVERIFY(std::isnan(angleBetween(Vector3::Zero(), Vector3(1, 0, 0))));
    QVERIFY(std::isnan(angleBetween2d(Vector2::Zero(), Vector2(1, 0))));
}

void tst_VectorHelpers::pointTowardsAlongTheSegment()
{
    QCOMPARE(pointTowards(Vector3f(0, 0, 0), Vector3f(0, 0, 10), 2.5), Vector3f(0, 0, 2.5f));
    QCOMPARE(pointTowards(Vector3f(1, 1, 1), Vector3f(4, 5, 1), 10.0), Vector3f(7, 9, 1));
    const Vector3f same = pointTowards(Vector3f(1, 2, 3), Vector3f(1, 2, 3), 1.0);
    QVERIFY(std::isnan(same.x()) && std::isnan(same.y()) && std::isnan(same.z()));
}

void tst_VectorHelpers::distinctPointsOnly()
{
    PointList2D points;
    appendDistinctPoint(Vector2(1, 2), points);
    appendDistinctPoint(Vector2(1, 2 + 1e-9), points);
    QCOMPARE(points.size(), 1);
    appendDistinctPoint(Vector2(1, 2 + 1e-3), points);
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.last(), Vector2(1, 2 + 1e-3));
}

void tst_VectorHelpers::viewAxes()
{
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
    const Vector3 expected = Eigen::AngleAxisd(angle, Vector3::Unit(axis)) * point;
    QVERIFY2((rotated - expected).norm() < 1e-12, qPrintable(QString::number((rotated - expected).norm())));

    // The right-handed sense the sound-path code relies on: a depth vector tilts towards +x.
    Vector3 depth(0, 0, 4);
    rotateAboutY(depth, 0.5);
    QVERIFY((depth - Vector3(4 * std::sin(0.5), 0, 4 * std::cos(0.5))).norm() < 1e-12);
}

void tst_VectorHelpers::signedAngle()
{
    const Vector3 u(1, 0, 0);
    const Vector3 v(0, 1, 0);
    QCOMPARE(signedAngleAbout(u, v, Vector3::UnitZ()), M_PI / 2);
    QCOMPARE(signedAngleAbout(u, v, -Vector3::UnitZ()), -M_PI / 2);
    QCOMPARE(cross2d(Vector2(1, 0), Vector2(0, 1)), 1.0);
}

Q_DECLARE_METATYPE(hmi::Vector3)

QTEST_APPLESS_MAIN(tst_VectorHelpers)
#include "tst_vectorhelpers.moc"
