/*
 * Checks that a 6 by 6 grid surface built from three corner points has the expected corners,
 * spacing and quad connectivity. Each data row supplies the three points and the expected far
 * corner; the test builds the grid twice into one poly data object, then reads points and cells
 * back from it.
 */
#include "view3d/gridsurface.h"

#include <vtkCellArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <QTest>

using namespace hmi;
using namespace hmi::view3d;

// QTest data columns and QFETCH pass values through Qt's meta-type system, so the vector type has
// to be declared to it, outside any namespace.
Q_DECLARE_METATYPE(hmi::Vector3f)

class TestGridSurface : public QObject
{
    Q_OBJECT

private slots:
    void grid_data()
    {
        QTest::addColumn<Vector3f>("p0");
        QTest::addColumn<Vector3f>("p1");
        QTest::addColumn<Vector3f>("p2");
        QTest::addColumn<Vector3f>("last");
        QTest::newRow("square") << Vector3f(-100, 0, -100) << Vector3f(100, 0, -100) << Vector3f(100, 0, 100)
                                << Vector3f(100, 0, 100);
        // Only p1.x, p2.z and p0's height count; the grid grows towards positive x and z.
        QTest::newRow("p1 left of p0") << Vector3f(0, 5, 0) << Vector3f(-60, 9, 9) << Vector3f(9, 9, 30)
                                       << Vector3f(60, 5, 30);
        // Zero extent: both steps are 0 and all 49 points coincide, yet the 36 quads are still
        // expected.
        QTest::newRow("one point") << Vector3f(1, 2, 3) << Vector3f(1, 2, 3) << Vector3f(1, 2, 3) << Vector3f(1, 2, 3);
    }
    void grid()
    {
        QFETCH(Vector3f, p0);
        QFETCH(Vector3f, p1);
        QFETCH(Vector3f, p2);
        QFETCH(Vector3f, last);
        GridSurface grid(6);
        // Fetched before any build, so the later comparison proves that rebuilding keeps the same
        // object and a holder's pointer stays valid.
        vtkPolyData* data = grid.polyData();
        // Built twice: the second build replaces the first.
        grid.build(p0 + Vector3f(7, 7, 7), p1, p2);
        grid.build(p0, p1, p2);
        QCOMPARE(data, grid.polyData());
        // Six cells a side need seven points a side: 7 * 7 = 49. Points appended by the second
        // build would raise this count.
        QCOMPARE(data->GetNumberOfPoints(), vtkIdType(49));
        QCOMPARE(data->GetNumberOfCells(), vtkIdType(36));
        double p[3];
        data->GetPoint(0, p);
        QCOMPARE(Vector3f(float(p[0]), float(p[1]), float(p[2])), p0);
        data->GetPoint(48, p);
        QVERIFY((Vector3f(float(p[0]), float(p[1]), float(p[2])) - last).norm() < 1e-4f);
        // Point (1, 2) lies one step along x and two along z.
        const float dx = (last.x() - p0.x()) / 6, dz = (last.z() - p0.z()) / 6;
        data->GetPoint(grid.pointIndex(1, 2), p);
        QVERIFY((Vector3f(float(p[0]), float(p[1]), float(p[2])) - (p0 + Vector3f(dx, 0, 2 * dz))).norm() < 1e-4f);

        auto legacy = vtkSmartPointer<vtkIdTypeArray>::New();
        data->GetPolys()->ExportLegacyFormat(legacy);
        // The legacy layout stores each quad as its point count, 4, followed by four point ids, so
        // the last quad starts at value 35 * 5 = 175.
        QCOMPARE(legacy->GetNumberOfValues(), vtkIdType(36 * 5));
        // The first quad (i = 1, j = 1) and the last (i = 6, j = 6).
        const vtkIdType first[5] = {4, 0, 7, 8, 1};
        const vtkIdType lastQuad[5] = {4, 40, 47, 48, 41};
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(legacy->GetValue(k), first[k]);
            QCOMPARE(legacy->GetValue(35 * 5 + k), lastQuad[k]);
        }
    }
};

QTEST_GUILESS_MAIN(TestGridSurface)
#include "tst_gridsurface.moc"
