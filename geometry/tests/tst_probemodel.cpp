// A probe of a computation: the set-up check, the placement rotation and the second
// probe of a pair carried into its partner's frame.

#include "geometry/probemodel.h"

#include <Eigen/Geometry>

#include <QtTest>

using namespace hmi::geometry;

Q_DECLARE_METATYPE(hmi::geometry::PlacementAngles)

namespace {

focal::ProbeSetup placedProbe(const PlacementAngles& angles)
{
    focal::ProbeSetup probe;
    probe.rowCount = 1;
    probe.elementsPerRow = 16;
    probe.elementCount = 16;
    probe.elementLengthX = 0.5;
    probe.elementLengthY = 10;
    probe.gapX = 0.1;
    probe.hasWedge = true;
    probe.wedgeHeight1 = 20;
    probe.wedgeHeight2 = 10;
    // Agrees with the other wedge sizes: the height falls from 20 to 10 over a length of 40, and
    // 10 / 40 = 0.25.
    probe.wedgeAngle = std::atan(0.25);
    probe.wedgeLength = 40;
    probe.wedgeWidth = 30;
    // The elements lie about 25 mm from the pivot.
    probe.pivot = Point(-10, 5, 10);
    probe.placementAngles = angles;
    probe.position = Point(7, -3, 2);
    return probe;
}

// Both records must hold the same number of elements and corners, because the indices of a also
// address b. Of each element only the centre and one corner are compared. The normals are
// directions, but their difference goes into the same maximum as the distances.
double largestDistance(const GeometryRecord& a, const GeometryRecord& b)
{
    double largest = 0.0;
    for (int i = 0; i < a.elements.size(); ++i) {
        largest = std::max(largest, (a.elements[i].centre - b.elements[i].centre).norm());
        largest = std::max(largest, (a.elements[i].corner3 - b.elements[i].corner3).norm());
    }
    for (size_t i = 0; i < a.corners.size(); ++i)
        largest = std::max(largest, (a.corners[i] - b.corners[i]).norm());
    return std::max({largest, (a.centre - b.centre).norm(), (a.curvatureCentre - b.curvatureCentre).norm(),
                     (a.normal - b.normal).norm()});
}

} // namespace

// The slots share no state: each builds its own set-ups, models and geometry records. setUp fills
// the record it is given; with a null partner the probe stays in its own frame, and with a partner
// model it is carried into that model's frame.
class TestProbeModel : public QObject
{
    Q_OBJECT

private slots:
    void rotationAgainstAngleAxis_data()
    {
        QTest::addColumn<PlacementAngles>("angles");
        QTest::newRow("about z") << PlacementAngles{0, 0, 0.7};
        QTest::newRow("about x") << PlacementAngles{0.7, 0, 0};
        QTest::newRow("about y") << PlacementAngles{0, -0.4, 0};
        QTest::newRow("all three") << PlacementAngles{0.1, 0.2, 0.3};
        QTest::newRow("large") << PlacementAngles{2.5, -1.2, 3.0};
    }
    void rotationAgainstAngleAxis()
    {
        QFETCH(PlacementAngles, angles);
        // Applied to a column vector, the product turns about x first, then y, then z. The first
        // angle enters with a minus sign, so 0.7 in the row about x means a turn by -0.7; a lost
        // sign would show up there.
        const Eigen::Matrix3d expected = (Eigen::AngleAxisd(angles[2], Point::UnitZ())
                                          * Eigen::AngleAxisd(angles[1], Point::UnitY())
                                          * Eigen::AngleAxisd(-angles[0], Point::UnitX()))
                                             .toRotationMatrix();
        QVERIFY(placementRotation(angles).isApprox(expected, 1e-12));
    }

    // One probe stays in its own frame whatever its placement.
    void singleProbeStaysInItsFrame()
    {
        // The two set-ups differ only in their placement angles. Without a partner these must not
        // reach the geometry, so the whole records are compared, not just the element centres.
        const focal::ProbeSetup placed = placedProbe({0.1, 0.2, 0.3});
        const focal::ProbeSetup plain = placedProbe({0, 0, 0});
        GeometryRecord a;
        GeometryRecord b;
        ProbeModel first;
        ProbeModel second;
        QCOMPARE(first.setUp(placed, nullptr, true, a).code, 0);
        QCOMPARE(second.setUp(plain, nullptr, true, b).code, 0);
        QCOMPARE(a, b);
        QVERIFY(first.translationSum().isZero());
    }

    // Two probes placed alike coincide: the partner's placement is undone exactly.
    void identicalPairCoincides_data()
    {
        QTest::addColumn<PlacementAngles>("angles");
        QTest::newRow("none") << PlacementAngles{0, 0, 0};
        QTest::newRow("about z") << PlacementAngles{0, 0, 0.3};
        QTest::newRow("all three") << PlacementAngles{0.1, 0.2, 0.3};
        QTest::newRow("large") << PlacementAngles{0.9, -0.6, 2.0};
    }
    void identicalPairCoincides()
    {
        QFETCH(PlacementAngles, angles);
        const focal::ProbeSetup probeA = placedProbe(angles);
        const focal::ProbeSetup probeB = placedProbe(angles);
        GeometryRecord geometryA;
        GeometryRecord geometryB;
        ProbeModel modelB;
        ProbeModel modelA;
        // B has to be set up before A, since A's setUp takes modelB as the partner whose placement
        // is undone.
        QCOMPARE(modelB.setUp(probeB, nullptr, true, geometryB).code, 0);
        QCOMPARE(modelA.setUp(probeA, &modelB, true, geometryA).code, 0);
        const double distance = largestDistance(geometryA, geometryB);
        // Turning into the partner's frame goes through rotation matrices, so the points agree
        // only up to rounding. The translation and angles left between the two probes must still
        // vanish.
        QVERIFY2(distance < 1e-9, qPrintable(QString::number(distance)));
        QVERIFY(modelA.translationSum().isZero());
        QCOMPARE(modelA.angleSum(), PlacementAngles{});
    }

    // A second probe turned about z by t against an unturned partner, both pivots and
    // positions at the origin, is the partner's geometry turned by t.
    void pairPlacementTurnsAboutThePivot()
    {
        focal::ProbeSetup probeB = placedProbe({0, 0, 0});
        // With the pivot at the origin the turn brings in no offset of its own. A's shift of 3
        // lies along the turning axis, so the expected centre is B's centre turned by 0.5 plus (0,
        // 0, 3).
        probeB.pivot = Point::Zero();
        probeB.position = Point::Zero();
        focal::ProbeSetup probeA = probeB;
        probeA.placementAngles = {0, 0, 0.5};
        probeA.position = Point(0, 0, 3);
        GeometryRecord geometryA;
        GeometryRecord geometryB;
        ProbeModel modelB;
        ProbeModel modelA;
        modelB.setUp(probeB, nullptr, true, geometryB);
        modelA.setUp(probeA, &modelB, true, geometryA);
        const Eigen::Matrix3d turn = Eigen::AngleAxisd(0.5, Point::UnitZ()).toRotationMatrix();
        for (int i = 0; i < geometryA.elements.size(); ++i)
            QVERIFY(geometryA.elements[i].centre.isApprox(turn * geometryB.elements[i].centre + Point(0, 0, 3),
                                                          1e-12));
        // A normal is a direction: it takes the turn but not the shift.
        QVERIFY(geometryA.normal.isApprox(turn * geometryB.normal, 1e-12));
    }

    // Every row has 2 rows of 8, so the count must be 2 * 8 = 16; 15 and 0 give code 26. The wedge
    // heights have to agree only at angle 0: there a difference of 0.0001 is refused, while at 0.1
    // the same heights pass.
    void invalidSetups_data()
    {
        QTest::addColumn<quint32>("count");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("code");
        QTest::newRow("2 rows of 8") << 16u << 20.0 << 0.0 << 0;
        QTest::newRow("15 for 2 rows of 8") << 15u << 20.0 << 0.0 << 26;
        QTest::newRow("no elements") << 0u << 20.0 << 0.0 << 26;
        QTest::newRow("flat wedge, heights apart") << 16u << 20.0001 << 0.0 << 26;
        QTest::newRow("angled wedge, heights apart") << 16u << 20.0001 << 0.1 << 0;
    }
    void invalidSetups()
    {
        QFETCH(quint32, count);
        QFETCH(double, height);
        QFETCH(double, angle);
        QFETCH(int, code);
        focal::ProbeSetup probe = placedProbe({0, 0, 0});
        probe.arrayType = 1;
        probe.rowCount = 2;
        probe.elementsPerRow = 8;
        probe.elementCount = count;
        probe.wedgeHeight1 = 20;
        probe.wedgeHeight2 = height;
        probe.wedgeAngle = angle;
        GeometryRecord geometry;
        ProbeModel model;
        QCOMPARE(model.setUp(probe, nullptr, true, geometry), (focal::LawStatus{code, 0, 0}));
        // A refused set-up must leave the record without elements, so that a caller cannot go on
        // with half-built geometry.
        QCOMPARE(geometry.elements.size(), code == 0 ? 16 : 0);
    }
};

QTEST_APPLESS_MAIN(TestProbeModel)
#include "tst_probemodel.moc"
