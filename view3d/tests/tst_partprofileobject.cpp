/*
 * Checks that the cell helpers append VTK cells in the expected form and that a part profile can
 * repeat its last update. The helpers run on a bare vtkCellArray. A plain profile and a counting
 * subclass are then driven through update and refresh, and read back through their getters. Both
 * profiles are given the address of a side length on the test's stack, which is declared first and
 * so outlives them.
 */
#include "view3d/partprofileobject.h"

#include "vtktestsupport.h"

#include <vtkCellArray.h>
#include <vtkSmartPointer.h>

#include <QTest>

using namespace hmi;
using namespace hmi::view3d;

namespace {

// A profile whose update only counts, as the arc and polygon profiles rebuild there.
class CountingProfile : public PartProfileObject
{
public:
    using PartProfileObject::PartProfileObject;
    void update(const QString& fileId, const PartDimensions* partDims) override
    {
        // The override stores its own source, so the getters and a later refresh have a file and
        // dimensions to work from.
        rememberSource(fileId, partDims);
        ++updates;
    }
    int updates = 0;
};

} // namespace

class TestPartProfileObject : public QObject
{
    Q_OBJECT

private slots:
    void cellInsertion()
    {
        auto cells = vtkSmartPointer<vtkCellArray>::New();
        insertQuadCell(cells, 0, 1, 9, 8);
        // Each cell is listed as its point count followed by its point ids: 4 for the quad, then
        // 0, 1, 9, 8.
        QCOMPARE(vtktest::cellList(cells), (QVector<vtkIdType>{4, 0, 1, 9, 8}));
        insertLineCell(cells, 3, 5);
        QCOMPARE(cells->GetNumberOfCells(), vtkIdType(2));
        QCOMPARE(vtktest::cellList(cells), (QVector<vtkIdType>{4, 0, 1, 9, 8, 2, 3, 5}));
        // A cleared array starts again from its first cell.
        cells->Reset();
        insertQuadCell(cells, 0, 1, 9, 8);
        QCOMPARE(vtktest::cellList(cells), (QVector<vtkIdType>{4, 0, 1, 9, 8}));
    }

    void plainProfileDrawsNothing()
    {
        const double side = 4.0;
        PartProfileObject plain(&side);
        const PartDimensions dims;
        plain.update(QStringLiteral("file1"), &dims);
        plain.refresh();
        QCOMPARE(plain.partCount(), 0);
        QCOMPARE(plain.side(), 4.0);
        QVERIFY(plain.dimensionSet() == nullptr);
    }

    void refreshRepeatsTheLastUpdate()
    {
        const double side = 0.0;
        CountingProfile profile(&side);
        // With no source yet, doRefresh() returns 1 and update() is not called.
        QCOMPARE(profile.doRefresh(), 1);
        QCOMPARE(profile.updates, 0);
        const PartDimensions dims;
        profile.update(QStringLiteral("file1"), &dims);
        profile.refresh();
        // One direct call and one repeated by refresh() make two.
        QCOMPARE(profile.updates, 2);
        QCOMPARE(profile.fileId(), QStringLiteral("file1"));
        // Compared by address: the profile hands back the caller's own object, so the dimensions
        // have to stay alive while it may be refreshed.
        QCOMPARE(profile.partDimensions(), &dims);
    }
};

QTEST_GUILESS_MAIN(TestPartProfileObject)
#include "tst_partprofileobject.moc"
