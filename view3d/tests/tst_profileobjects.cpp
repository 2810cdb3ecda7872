// The arc and polygon profiles of an open file's part feature: corners, arc samples on
// their circles, cells that stay the same however often a profile is refreshed, and a
// profile turned over into an inner-wall part once only.

#include "profiletestsupport.h"
#include "vtktestsupport.h"

#include "base/logger.h"
#include "view3d/arcprofileobject.h"
#include "view3d/polygonprofileobject.h"

#include <vtkPoints.h>

#include <QtTest>

#include <cmath>

using namespace profiletest;
using hmi::view3d::ArcProfileObject;
using hmi::view3d::PartDimensions;
using hmi::view3d::PartProfileObject;
using hmi::view3d::PolygonProfileObject;

namespace {

PartDimensions dimsOf(double t, double halfLength)
{
    PartDimensions dims;
    dims.thickness = t;
    dims.backZ = halfLength;
    dims.frontZ = -halfLength;
    return dims;
}

QVector<double> pointList(vtkPoints* points)
{
    QVector<double> values;
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i)
        for (int c = 0; c < 3; ++c)
            values.append(points->GetPoint(i)[c]);
    return values;
}

} // namespace

class TestProfileObjects : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        documenttest::Fixture::initTestCase();
        setLogLevel(LogCritical + 1); // the unknown file below is logged on purpose
    }

    // Every sample taken where the arc has a root lies on the flank's circle of radius
    // plus half the side, centred shift out and inset in from the flank's surface.
    void arcSamplesLieOnTheirCircles_data()
    {
        QTest::addColumn<double>("side");
        QTest::newRow("plain") << 0.0;
        QTest::newRow("widened") << 4.0;
    }
    void arcSamplesLieOnTheirCircles()
    {
        QFETCH(double, side);
        const double t = 30.0;
        const QString fileId = openFile(t, 5);
        const ArcFlankValues flanks[4] = {{6, 0, 0, 8}, {5, 0, 1, 7}, {4, -1, 0, 6}, {7, 0, 2, 10}};
        for (int k = 0; k < 4; ++k)
            setArcFlank(fileId, k, flanks[k]);
        const PartDimensions dims = dimsOf(t, 40.0);
        ArcProfileObject profile(&side);
        profile.update(fileId, &dims);
        const double hs = 0.5 * side;
        vtkPoints* points = profile.points();
        for (int k = 0; k < 4; ++k) {
            const bool left = k % 2 == 0;
            const ArcFlankValues& v = flanks[k];
            const double r = v.extent + hs;
            const double cx = left ? -v.shift : v.shift;
            const double cy = k < 2 ? v.inset : -t - v.inset;
            int onCircle = 0;
            for (int s = 0; s < ArcProfileObject::samplesPerFlank; ++s) {
                for (int layer = 0; layer < 2; ++layer) {
                    const double* p = points->GetPoint(ArcProfileObject::flankFirstPoint[k] + 2 * s + layer);
                    QCOMPARE(p[2], layer == 0 ? dims.frontZ : dims.backZ);
                    if (r * r - (p[0] - cx) * (p[0] - cx) <= 1e-6)
                        continue;
                    const double distance = std::hypot(p[0] - cx, p[1] - cy);
                    QVERIFY2(std::abs(distance - r) < 1e-4,
                             qPrintable(QStringLiteral("flank %1 sample %2: %3 from the centre, radius %4")
                                            .arg(k).arg(s).arg(distance).arg(r)));
                    // The upper flanks' arcs run below their centres, the lower ones above.
                    QVERIFY(k < 2 ? p[1] <= cy + 1e-4 : p[1] >= cy - 1e-4);
                    ++onCircle;
                }
            }
            QVERIFY2(onCircle >= 2 * (ArcProfileObject::samplesPerFlank - 1), qPrintable(QString::number(k)));
        }
    }

    // A refresh draws the profile again from its construction cells: one and three
    // updates leave the same cells and points, for straight and arc lower flanks.
    void arcCellsStayTheSame_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("straight lower flanks") << 4;
        QTest::newRow("arc lower flanks") << 5;
    }
    void arcCellsStayTheSame()
    {
        QFETCH(int, kind);
        const QString fileId = openFile(20.0, kind);
        const PartDimensions dims = dimsOf(20.0, 30.0);
        const double side = 2.0;
        ArcProfileObject profile(&side);
        profile.update(fileId, &dims);
        const auto cellsNow = [&profile] {
            return QVector<QVector<vtkIdType>>{vtktest::cellList(profile.straightFaces()),
                                               vtktest::cellList(profile.arcFaces()),
                                               vtktest::cellList(profile.profileFaces()),
                                               vtktest::cellList(profile.edgeLines())};
        };
        const auto once = cellsNow();
        const QVector<double> pointsOnce = pointList(profile.points());
        profile.update(fileId, &dims);
        profile.refresh();
        QCOMPARE(cellsNow(), once);
        QCOMPARE(pointList(profile.points()), pointsOnce);
        // Straight lower flanks leave the lower samples unused at the origin.
        const bool straight = kind == 4;
        QCOMPARE(profile.straightFaces()->GetNumberOfCells(), straight ? 6 : 4);
        QVector<vtkIdType> referenced;
        for (const auto& cells : once)
            referenced += cells;
        for (int id = 48; id < 80; ++id) {
            QCOMPARE(referenced.contains(id), !straight);
            QCOMPARE(referenced.contains(id + 64), !straight);
        }
        if (straight)
            QCOMPARE(pointList(profile.points()).mid(48 * 3, 32 * 3), QVector<double>(32 * 3, 0.0));
    }

    // The straight-flank corners: openings at the half width, roots at the offsets, each
    // flank as deep as its run at its angle; the widened copy half its side further out.
    void polygonCorners_data()
    {
        QTest::addColumn<double>("side");
        QTest::newRow("plain") << 0.0;
        QTest::newRow("widened") << 6.0;
    }
    void polygonCorners()
    {
        QFETCH(double, side);
        const double t = 20.0;
        const QString fileId = openFile(t, 1);
        {
            ParamSysLocker locker;
            QVERIFY(featureOf(fileId)->width.setValue(16.0));
        }
        setStraightFlank(fileId, 0, 2.0, 45.0); // run 6: depth 6
        setStraightFlank(fileId, 1, 4.0, 45.0); // run 4: depth 4
        setStraightFlank(fileId, 2, 8.0, 30.0); // no run: vertical, depth 0
        setStraightFlank(fileId, 3, 5.0, 45.0); // run 3: depth 3
        const PartDimensions dims = dimsOf(t, 25.0);
        PolygonProfileObject profile(&side);
        profile.update(fileId, &dims);
        const double hs = 0.5 * side;
        const double expected[8][2] = {{-8 - hs, 0},  {8 + hs, 0},   {-2 - hs, -6},    {4 + hs, -4},
                                       {-8 - hs, -20}, {5 + hs, -17}, {-8 - hs, -20}, {8 + hs, -20}};
        for (int i = 0; i < 16; ++i) {
            const double* p = profile.points()->GetPoint(i);
            const auto& e = expected[i % 8];
            QVERIFY2(std::abs(p[0] - e[0]) < 1e-4 && std::abs(p[1] - e[1]) < 1e-4,
                     qPrintable(QStringLiteral("point %1: %2, %3").arg(i).arg(p[0]).arg(p[1])));
            QCOMPARE(p[2], i < 8 ? dims.frontZ : dims.backZ);
        }
    }

    // A part scanned from its inner wall turns its profile over into the wall: down by
    // the thickness, half a turn about x; refreshing it does not turn it again.
    void turnedOverOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("arc") << 5;
        QTest::newRow("polygon") << 2;
    }
    void turnedOverOnce()
    {
        QFETCH(int, kind);
        const QString fileId = openFile(12.0, kind);
        PartDimensions dims = dimsOf(12.0, 10.0);
        dims.flip = true;
        const double side = 0.0;
        std::unique_ptr<PartProfileObject> profile;
        if (kind == 5)
            profile = std::make_unique<ArcProfileObject>(&side);
        else
            profile = std::make_unique<PolygonProfileObject>(&side);
        for (int i = 0; i < 3; ++i) {
            profile->update(fileId, &dims);
            QCOMPARE(profile->position(), Vector3f(0, -12, 0));
            QCOMPARE(profile->rotation(), Vector3f(0, 180, 180));
        }
    }

    // An unknown file is logged and leaves the profile as it was.
    void unknownFileKeepsTheProfile()
    {
        const QString fileId = openFile(10.0, 5);
        const PartDimensions dims = dimsOf(10.0, 10.0);
        const double side = 0.0;
        ArcProfileObject profile(&side);
        profile.update(fileId, &dims);
        const QVector<double> before = pointList(profile.points());
        const auto cells = vtktest::cellList(profile.arcFaces());
        profile.update(QStringLiteral("no such file"), &dims);
        QCOMPARE(pointList(profile.points()), before);
        QCOMPARE(vtktest::cellList(profile.arcFaces()), cells);
    }
};

QTEST_MAIN(TestProfileObjects)
#include "tst_profileobjects.moc"
