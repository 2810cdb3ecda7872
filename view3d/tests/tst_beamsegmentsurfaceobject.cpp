// The segment surface of a scan: each law's curve from its origin along its ray up to
// its path length in the coverage kinds, the window paths elsewhere, and the conditions
// that leave it empty. It never draws edge lines.

#include "beamtestsource.h"

#include "view3d/beamsegmentsurfaceobject.h"

#include <QTest>

using namespace beamtest;

class TestBeamSegmentSurfaceObject : public QObject
{
    Q_OBJECT

private slots:
    void curves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("coverage");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QVector<double>>("reaches");
        QTest::addColumn<int>("rayCount");
        QTest::addColumn<int>("quads");
        // The corners of the last quadrilateral (empty when there is none).
        QTest::addColumn<QVector<double>>("lastQuad");
        // Law i: origin (i, 1, 0), ray from (i, 0, 0) down in unit steps to (i, -4, 0);
        // length 2.5 ends halfway between -1 and -2.
        QTest::newRow("reach within the paths")
            << 4 << 1 << false << QVector<double>{2.5, 2.5, 2.5} << 3 << 6
            << flatten({Vector3f(2, -1, 0), Vector3f(1, -1, 0), Vector3f(1, -1.5f, 0), Vector3f(2, -1.5f, 0)});
        QTest::newRow("reach beyond the paths")
            << 5 << 1 << false << QVector<double>{100, 100, 100} << 3 << 10
            << flatten({Vector3f(2, -3, 0), Vector3f(1, -3, 0), Vector3f(1, -4, 0), Vector3f(2, -4, 0)});
        QTest::newRow("one law without reach") << 6 << 1 << false << QVector<double>{2.5, 0.0, 2.5} << 3 << 0
                                               << QVector<double>();
        QTest::newRow("fewer rays than laws") << 4 << 1 << false << QVector<double>{2.5, 2.5, 2.5} << 2 << 0
                                              << QVector<double>();
        QTest::newRow("coverage off") << 4 << 0 << false << QVector<double>{2.5, 2.5, 2.5} << 3 << 0
                                      << QVector<double>();
        // The second probe does not hide the segments.
        QTest::newRow("second probe") << 4 << 1 << true << QVector<double>{2.5, 2.5} << 2 << 3
                                      << flatten({Vector3f(1, -1, 0), Vector3f(0, -1, 0), Vector3f(0, -1.5f, 0),
                                                  Vector3f(1, -1.5f, 0)});
        // Windows: (0, 0, 5) and (1, 0, 5) down three points.
        QTest::newRow("windows outside the coverage kinds")
            << 0 << 0 << false << QVector<double>{2.5, 2.5, 2.5} << 3 << 2
            << flatten({Vector3f(1, -1, 5), Vector3f(0, -1, 5), Vector3f(0, -2, 5), Vector3f(1, -2, 5)});
    }
    void curves()
    {
        QFETCH(int, kind);
        QFETCH(int, coverage);
        QFETCH(bool, second);
        QFETCH(QVector<double>, reaches);
        QFETCH(int, rayCount);
        QFETCH(int, quads);
        QFETCH(QVector<double>, lastQuad);
        TestBeamSource source;
        source.kind = kind;
        source.coverage = coverage;
        source.second = second;
        for (int i = 0; i < reaches.size(); ++i) {
            source.laws.append(BeamLawGeometry());
            source.pathLengths.append(reaches[i]);
            source.origins.append(Vector3f(float(i), 1, 0));
            if (i < rayCount)
                source.rays.append(straightPath(Vector3f(float(i), 0, 0), Vector3f(0, -1, 0), 5));
        }
        for (int k = 0; k < 2; ++k)
            source.windows[k] = straightPath(Vector3f(float(k), 0, 5), Vector3f(0, -1, 0), 3);
        BeamSegmentSurfaceObject segments(&source);
        segments.rebuild();
        QVERIFY(segments.rebuild());
        QCOMPARE(segments.surfaceQuads()->GetNumberOfCells(), vtkIdType(quads));
        const QVector<double> points = coordinates(segments.surfacePoints());
        QCOMPARE(points.size(), 12 * quads);
        QCOMPARE(points.mid(points.size() - lastQuad.size()), lastQuad);
        QCOMPARE(segments.edgePoints()->GetNumberOfPoints(), vtkIdType(0));
    }

    // Each curve starts at its law's origin: the first quadrilateral's first two corners.
    void curvesStartAtTheOrigins()
    {
        TestBeamSource source;
        source.kind = 4;
        for (int i = 0; i < 2; ++i) {
            source.laws.append(BeamLawGeometry());
            source.pathLengths.append(2.0);
            source.origins.append(Vector3f(float(i), 1, 0));
            source.rays.append(straightPath(Vector3f(float(i), 0, 0), Vector3f(0, -1, 0), 5));
        }
        BeamSegmentSurfaceObject segments(&source);
        segments.rebuild();
        QCOMPARE(coordinates(segments.surfacePoints()).mid(0, 6), flatten({Vector3f(1, 1, 0), Vector3f(0, 1, 0)}));
    }
};

QTEST_GUILESS_MAIN(TestBeamSegmentSurfaceObject)
#include "tst_beamsegmentsurfaceobject.moc"
