// The coverage surface of a scan: which curves outline it in each scan kind, the
// quadrilaterals between neighbouring curves with their corner order, the fan's edge
// lines, and the conditions that leave it empty.

#include "beamtestsource.h"

#include "view3d/beamcoverageobject.h"

#include <QTest>

using namespace beamtest;

Q_DECLARE_METATYPE(QVector<vtkIdType>)

namespace {

// Curve i runs down from (i, 0, 0) in unit steps.
QVector<PathPolyline> curvesOfLengths(const QVector<int>& lengths)
{
    QVector<PathPolyline> curves;
    for (int i = 0; i < lengths.size(); ++i)
        curves.append(straightPath(Vector3f(float(i), 0, 0), Vector3f(0, -1, 0), lengths[i]));
    return curves;
}

} // namespace

class TestBeamCoverageObject : public QObject
{
    Q_OBJECT

private slots:
    void curvesOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("coverage");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("trim");
        QTest::addColumn<QVector<int>>("rays");
        QTest::addColumn<int>("fans");
        QTest::addColumn<int>("edges");
        QTest::addColumn<int>("quads");
        QTest::addColumn<int>("edgePoints");
        QTest::addColumn<int>("edgeLines");
        const QVector<int> three{5, 5, 5};
        QTest::newRow("single path") << 4 << 1 << false << true << 0.0 << three << 0 << 0 << 8 << 0 << 0;
        // 1.5 cut off: each ray keeps the point at 1.5 and three more.
        QTest::newRow("single path trimmed") << 4 << 1 << false << true << 1.5 << three << 0 << 0 << 6 << 0 << 0;
        QTest::newRow("unequal rays") << 4 << 1 << false << true << 0.0 << QVector<int>{5, 3, 5} << 0 << 0 << 4 << 0
                                      << 0;
        QTest::newRow("single ray") << 4 << 1 << false << true << 0.0 << QVector<int>{5} << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("coverage off") << 4 << 0 << false << true << 0.0 << three << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("second probe") << 4 << 1 << true << true << 0.0 << three << 0 << 0 << 0 << 0 << 0;
        // Ten fan curves of four points; curves 0 and 9 as edges.
        QTest::newRow("sweep") << 5 << 1 << false << true << 0.0 << three << 10 << 0 << 27 << 8 << 6;
        QTest::newRow("sweep kind 6") << 6 << 1 << false << true << 0.0 << three << 10 << 0 << 27 << 8 << 6;
        QTest::newRow("fan of fewer curves") << 5 << 1 << false << true << 0.0 << three << 3 << 0 << 0 << 0 << 0;
        QTest::newRow("outline") << 0 << 1 << false << true << 0.0 << three << 0 << 2 << 2 << 0 << 0;
        // The coverage index only counts in the coverage kinds.
        QTest::newRow("outline, index 0") << 0 << 0 << false << true << 0.0 << three << 0 << 2 << 2 << 0 << 0;
        QTest::newRow("outline of one curve") << 0 << 1 << false << true << 0.0 << three << 0 << 1 << 0 << 0 << 0;
        QTest::newRow("outline of three curves") << 0 << 1 << false << true << 0.0 << three << 0 << 3 << 2 << 0 << 0;
        QTest::newRow("invalid configuration") << 0 << 1 << false << false << 0.0 << three << 0 << 2 << 0 << 0 << 0;
        QTest::newRow("second probe, outline") << 0 << 1 << true << true << 0.0 << three << 0 << 2 << 0 << 0 << 0;
    }
    void curvesOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(int, coverage);
        QFETCH(bool, second);
        QFETCH(bool, valid);
        QFETCH(double, trim);
        QFETCH(QVector<int>, rays);
        QFETCH(int, fans);
        QFETCH(int, edges);
        QFETCH(int, quads);
        TestBeamSource source;
        source.kind = kind;
        source.coverage = coverage;
        source.second = second;
        source.valid = valid;
        source.trim = trim;
        source.rays = curvesOfLengths(rays);
        source.fans = curvesOfLengths(QVector<int>(fans, 4));
        source.edges = curvesOfLengths(QVector<int>(edges, 3));
        BeamCoverageObject coverageObject(&source);
        coverageObject.rebuild();
        QVERIFY(coverageObject.rebuild());
        QCOMPARE(coverageObject.surfaceQuads()->GetNumberOfCells(), vtkIdType(quads));
        QCOMPARE(coverageObject.surfacePoints()->GetNumberOfPoints(), vtkIdType(4 * quads));
        QTEST(int(coverageObject.edgePoints()->GetNumberOfPoints()), "edgePoints");
        QTEST(int(coverageObject.edgeLines()->GetNumberOfCells()), "edgeLines");
    }

    // Corners (curve c point k-1, curve c-1 point k-1, curve c-1 point k, curve c point k),
    // four points of its own per quadrilateral; a trimmed ray starts at its cut.
    void quadrilateralCorners()
    {
        TestBeamSource source;
        source.kind = 4;
        source.trim = 0.5;
        source.rays = curvesOfLengths({3, 2});
        BeamCoverageObject coverage(&source);
        coverage.rebuild();
        QCOMPARE(coordinates(coverage.surfacePoints()),
                 flatten({Vector3f(1, -0.5f, 0), Vector3f(0, -0.5f, 0), Vector3f(0, -1, 0), Vector3f(1, -1, 0)}));
        QCOMPARE(cellList(coverage.surfaceQuads()), (QVector<vtkIdType>{4, 0, 1, 2, 3}));
    }

    // The fan's edges: curve 0, then curve 9, ids running on, no line between them.
    void sweepEdges()
    {
        TestBeamSource source;
        source.kind = 5;
        source.fans = curvesOfLengths(QVector<int>(10, 2));
        BeamCoverageObject coverage(&source);
        coverage.rebuild();
        QCOMPARE(coordinates(coverage.edgePoints()),
                 flatten({Vector3f(0, 0, 0), Vector3f(0, -1, 0), Vector3f(9, 0, 0), Vector3f(9, -1, 0)}));
        QCOMPARE(cellList(coverage.edgeLines()), (QVector<vtkIdType>{2, 0, 1, 2, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestBeamCoverageObject)
#include "tst_beamcoverageobject.moc"
