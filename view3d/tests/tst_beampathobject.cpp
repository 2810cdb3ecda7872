// The sound paths of a scan: which laws and elements are drawn, the points and lines they
// give, the centre element the rebuild reports, and the single-path kind.

#include "beamtestsource.h"

#include "view3d/beampathobject.h"

#include <QTest>

using namespace beamtest;

// Runs BeamPathObject on a hand-built source of two laws and compares its vertices, line cells and
// centre element with literal values. Each data row picks the number of rays, the show flags, law
// 1's centre element and the kind. twoLaws turns the counts into a source, the test sets the flags
// before it calls rebuild, then reads the results back. Law 1 is the selected law throughout.
Q_DECLARE_METATYPE(QVector<vtkIdType>)

namespace {

// Law 0: one active element with a one-point ray. Law 1: element 0 inactive, element 1
// active with two ray points, element 2 active without a ray.
TestBeamSource twoLaws(int rayCount, int centre, int kind)
{
    TestBeamSource source;
    source.kind = kind;
    BeamLawGeometry first;
    first.elements.append({Vector3f(0, 0, 0), true, pathThrough({Vector3f(0, -1, 0)})});
    first.centerElement = 0;
    BeamLawGeometry second;
    // The inactive element carries a ray of its own, so drawing it by mistake would add points
    // that no row expects.
    second.elements.append({Vector3f(10, 0, 0), false, pathThrough({Vector3f(10, -1, 0), Vector3f(10, -2, 0)})});
    second.elements.append({Vector3f(11, 0, 0), true, pathThrough({Vector3f(11, -1, 0), Vector3f(11, -2, 0)})});
    second.elements.append({Vector3f(12, 0, 0), true, {}});
    second.centerElement = centre;
    source.laws = {first, second};
    // Ray i is the single point (5, i, 0), away from the laws' own points, so the result shows
    // which ray was drawn.
    for (int i = 0; i < rayCount; ++i)
        source.rays.append(pathThrough({Vector3f(5, float(i), 0)}));
    return source;
}

} // namespace

class TestBeamPathObject : public QObject
{
    Q_OBJECT

private slots:
    void rebuild_data()
    {
        QTest::addColumn<int>("rayCount");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<bool>("showSelected");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<double>>("points");
        QTest::addColumn<QVector<vtkIdType>>("lines");
        QTest::addColumn<int>("current");
        // Law 1 alone: element 1 gives its position and two ray points, vertices 0 to 2, joined by
        // the cells (0, 1) and (1, 2). Element 2 has no ray, so it adds vertex 3 and no line.
        const QVector<double> selected = flatten({Vector3f(11, 0, 0), Vector3f(11, -1, 0), Vector3f(11, -2, 0),
                                                  Vector3f(12, 0, 0)});
        const QVector<vtkIdType> selectedLines{2, 0, 1, 2, 1, 2};
        QTest::newRow("more laws than rays") << 1 << false << true << 2 << 0 << QVector<double>()
                                             << QVector<vtkIdType>() << -1;
        QTest::newRow("selected law, active centre") << 2 << false << true << 2 << 0 << selected << selectedLines << 2;
        // Centre 0 is law 1's inactive element: the geometry stays the same, but no centre element
        // is reported.
        QTest::newRow("selected law, inactive centre")
            << 2 << false << true << 0 << 0 << selected << selectedLines << -1;
        QTest::newRow("nothing shown") << 2 << false << false << 2 << 0 << QVector<double>() << QVector<vtkIdType>()
                                       << -1;
        // Ids run on from law 0's two vertices.
        QTest::newRow("every law") << 2 << true << false << 1 << 0
                                   << flatten({Vector3f(0, 0, 0), Vector3f(0, -1, 0)}) + selected
                                   << QVector<vtkIdType>{2, 0, 1, 2, 2, 3, 2, 3, 4} << 1;
        // Kind 4 draws ray 0 even though law 1 is selected. One point makes no line.
        QTest::newRow("single path of one point")
            << 2 << false << true << 2 << 4 << flatten({Vector3f(5, 0, 0)}) << QVector<vtkIdType>() << 0;
    }
    void rebuild()
    {
        QFETCH(int, rayCount);
        QFETCH(bool, showAll);
        QFETCH(bool, showSelected);
        QFETCH(int, centre);
        QFETCH(int, kind);
        TestBeamSource source = twoLaws(rayCount, centre, kind);
        BeamPathObject paths(&source);
        paths.showAllBeams = showAll;
        paths.showSelectedBeam = showSelected;
        paths.selectedBeam = 1;
        QCOMPARE(paths.currentElement(), -1);
        QVERIFY(paths.rebuild());
        QTEST(coordinates(paths.points()), "points");
        QTEST(cellList(paths.lines()), "lines");
        QTEST(paths.currentElement(), "current");
    }

    // A rebuild replaces the geometry; an empty source keeps the last centre element.
    void rebuildReplaces()
    {
        TestBeamSource source = twoLaws(2, 1, 0);
        BeamPathObject paths(&source);
        paths.selectedBeam = 1;
        paths.rebuild();
        paths.rebuild();
        // Law 1 gives four vertices; a second rebuild that appended would leave eight.
        QCOMPARE(paths.points()->GetNumberOfPoints(), vtkIdType(4));
        QCOMPARE(paths.currentElement(), 1);
        // The object keeps a pointer to the source, so the next rebuild sees the change: two laws
        // without rays.
        source.rays.clear();
        paths.rebuild();
        QCOMPARE(paths.points()->GetNumberOfPoints(), vtkIdType(0));
        QCOMPARE(paths.lines()->GetNumberOfCells(), vtkIdType(0));
        QCOMPARE(paths.currentElement(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBeamPathObject)
#include "tst_beampathobject.moc"
