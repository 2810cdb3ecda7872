// The wedge block under a probe: the outline points, the elements on the top face and
// the curvature centre of the part under it.

#include "geometry/wedgesolid.h"

#include "geometry/tests/focalfixtures.h"

#include <QtTest>

#include <cmath>

using namespace hmi::geometry;

Q_DECLARE_METATYPE(focal::ProbeSetup)
Q_DECLARE_METATYPE(hmi::geometry::Point)

namespace {

focal::ProbeSetup block(double h1, double h2, double angle, double roof)
{
    focal::ProbeSetup probe = focalfixture::onWedge(focalfixture::linearArray(8), h1, h2, angle);
    probe.roofAngle = roof;
    return probe;
}

} // namespace

class TestWedgeSolid : public QObject
{
    Q_OBJECT

private slots:
    // Outline points P4..P8 (P0..P3 and P9 follow the footprint and the back height).
    void outline_data()
    {
        QTest::addColumn<focal::ProbeSetup>("probe");
        QTest::addColumn<QVector<Point>>("expected");
        QTest::newRow("plain block") << block(20, 20, 0, 0)
                                     << QVector<Point>{{40, 30, -20}, {40, 0, -20}, {0, 0, -20}, {0, 30, -20},
                                                       {0, 30, -20}};
        // tan A = 0.25: the top face comes down to the front height at x = 40 = L.
        const double a = std::atan(0.25);
        QTest::newRow("top face reaching the front height")
            << block(20, 10, a, 0)
            << QVector<Point>{{40, 30, -20}, {40, 0, -20}, {40, 0, -20}, {40, 30, -20}, {0, 30, -10}};
        // Heights 0.4 apart count as equal: the top face starts at the back.
        QTest::newRow("heights within the tolerance")
            << block(20.4, 20, a, 0)
            << QVector<Point>{{40, 30, -20.4}, {40, 0, -20.4}, {0, 0, -20.4}, {0, 30, -20.4}, {0, 30, -20}};
        // The front height lies beyond the block: P5 and P6 end at the block's front.
        QTest::newRow("top face leaving the block")
            << block(40, 10, a, 0)
            << QVector<Point>{{40, 30, -20}, {40, 0, -20}, {40, 0, -20}, {40, 30, -20}, {0, 30, -10}};
        // tan B = -0.2: the side y = W starts at u = 4 and reaches the front height past
        // the block (x7 = 64 > 40), so P7 stays on the front face.
        QTest::newRow("roof reaching the front height past the block")
            << block(20, 10, a, std::atan(-0.2))
            << QVector<Point>{{40, 30, -14}, {40, 0, -20}, {40, 0, -20}, {40, 30, -14}, {0, 30, -4}};
        // tan B = 0.1: u = 13, x7 = 28 inside the block.
        QTest::newRow("roof reaching the front height inside")
            << block(20, 10, a, std::atan(0.1))
            << QVector<Point>{{40, 30, -20}, {40, 0, -20}, {40, 0, -20}, {28, 30, -20}, {0, 30, -13}};
        // tan B = 0.5: u = 25 is above the front height already (x7 < 0).
        QTest::newRow("roof above the front height")
            << block(20, 10, a, std::atan(0.5))
            << QVector<Point>{{40, 30, -20}, {40, 0, -20}, {40, 0, -20}, {0, 30, -25}, {0, 30, -25}};
        QTest::newRow("flat wedge with a roof")
            << block(20, 20, 0, std::atan(0.1))
            << QVector<Point>{{40, 30, -23}, {40, 0, -20}, {0, 0, -20}, {0, 30, -23}, {0, 30, -23}};
    }
    void outline()
    {
        QFETCH(focal::ProbeSetup, probe);
        QFETCH(QVector<Point>, expected);
        GeometryRecord geometry;
        buildWedgeSolid(probe, geometry);
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(geometry.corners[size_t(4 + i)].isApprox(expected[i], 1e-9),
                     qPrintable(QStringLiteral("P%1").arg(4 + i)));
        QCOMPARE(geometry.corners[0], Point(40, 0, 0));
        QCOMPARE(geometry.corners[2], Point(0, 30, 0));
        QCOMPARE(geometry.corners[9], Point(0, 0, -probe.wedgeHeight2));
        QCOMPARE(geometry.centre, Point(20, 15, -0.5 * probe.wedgeHeight2));
    }

    // With a wedge angle and no roof, every element lies on the top face and faces
    // along its normal.
    void elementsOnTheTopFace()
    {
        focal::ProbeSetup probe = block(20, 10, std::atan(0.25), 0);
        probe.gridOffsetX = 3;
        probe.gridOffsetY = 5;
        GeometryRecord geometry;
        placeGridOnWedge(probe, geometry);
        buildWedgeSolid(probe, geometry);
        const Point normal = Point(0.25, 0, 1).normalized();
        QVERIFY(geometry.normal.isApprox(normal, 1e-12));
        for (const ElementRecord& element : geometry.elements) {
            const Point& c = element.centre;
            QVERIFY(std::fabs(c.z() + 10 + 0.25 * c.x()) < 1e-9);
            QVERIFY((element.normalTip - c).isApprox(normal, 1e-9));
            QVERIFY(std::fabs(c.y() - 10) < 1e-9);
        }
        QVERIFY(geometry.elements.first().centre.x() > 3);
    }

    void curvatureCentres_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<Point>("expected");
        const double across = std::sqrt(2500.0 - 225.0);
        const double along = std::sqrt(2500.0 - 400.0);
        QTest::newRow("flat") << 0 << Point(20, 15, 0);
        QTest::newRow("convex across the width") << 1 << Point(0, 15, across);
        QTest::newRow("concave across the width") << 3 << Point(0, 15, -across);
        QTest::newRow("convex along the length") << 2 << Point(20, 0, along);
        QTest::newRow("concave along the length") << 4 << Point(20, 0, -along);
        QTest::newRow("unknown shape") << 5 << Point(0, 0, 0);
    }
    void curvatureCentres()
    {
        QFETCH(int, shape);
        QFETCH(Point, expected);
        focal::ProbeSetup probe = block(20, 20, 0, 0);
        probe.surfaceShape = shape;
        probe.partRadius = 50;
        QVERIFY((curvatureCentre(probe) - expected).norm() < 1e-9);
    }

    void pairCurvatureCentres_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("axis");
        QTest::addColumn<Point>("expected");
        // P: 40 x 30 with spacing 2; Q: 60 x 10 with spacing 4.
        QTest::newRow("flat, whatever Q") << 0 << 0 << Point(20, 15, 0);
        QTest::newRow("across, side by side") << 1 << 0 << Point(0, 23, std::sqrt(3600.0 - 23 * 23));
        QTest::newRow("across, one behind the other") << 3 << 1 << Point(0, 15, -std::sqrt(3600.0 - 225));
        QTest::newRow("along, one behind the other") << 2 << 1 << Point(53, 0, std::sqrt(3600.0 - 53 * 53));
        QTest::newRow("along, side by side") << 4 << 0 << Point(20, 0, -std::sqrt(3600.0 - 400));
    }
    void pairCurvatureCentres()
    {
        QFETCH(int, shape);
        QFETCH(int, axis);
        QFETCH(Point, expected);
        focal::ProbeSetup p = block(20, 20, 0, 0);
        p.surfaceShape = shape;
        p.partRadius = 60;
        p.pairAxis = axis;
        p.pairSpacing = 2;
        focal::ProbeSetup q = p;
        q.wedgeLength = 60;
        q.wedgeWidth = 10;
        q.pairSpacing = 4;
        QVERIFY((pairCurvatureCentre(p, q) - expected).norm() < 1e-9);
    }
};

QTEST_APPLESS_MAIN(TestWedgeSolid)
#include "tst_wedgesolid.moc"
