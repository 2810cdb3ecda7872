// The exit and end points of a scan's laws: which laws give markers, one or two per law,
// their colours, and the single poly-vertex cell that holds them.

#include "beamtestsource.h"

#include "view3d/beampointobject.h"

#include <vtkUnsignedCharArray.h>

#include <QTest>

using namespace beamtest;

// Checks the markers that BeamPointObject builds from a source's laws. Each row lists laws made by
// the law helper with the points, colours and cell expected from them. The three lists run in
// step: marker k is point k, colour triple k and id k in the cell.
Q_DECLARE_METATYPE(QVector<vtkIdType>)
Q_DECLARE_METATYPE(QVector<hmi::view3d::BeamLawGeometry>)

namespace {

BeamLawGeometry law(const Vector3f& exit, const Vector3f& end, bool hidden = false)
{
    BeamLawGeometry geometry;
    geometry.exitPoint = exit;
    geometry.endPoint = end;
    geometry.hidden = hidden;
    return geometry;
}

// Reads the array value by value, so each marker gives three numbers in a row.
QVector<int> colourList(vtkUnsignedCharArray* colours)
{
    QVector<int> values;
    for (vtkIdType k = 0; k < colours->GetNumberOfValues(); ++k)
        values.append(colours->GetValue(k));
    return values;
}

// Yellow marks an exit point, blue-green an end point.
const QVector<int> yellow{255, 255, 0};
const QVector<int> blueGreen{52, 90, 99};

} // namespace

class TestBeamPointObject : public QObject
{
    Q_OBJECT

private slots:
    void rebuild_data()
    {
        QTest::addColumn<QVector<BeamLawGeometry>>("laws");
        QTest::addColumn<QVector<double>>("points");
        QTest::addColumn<QVector<int>>("colours");
        QTest::addColumn<QVector<vtkIdType>>("cells");
        const Vector3f a(1, 2, 3);
        const Vector3f b(1, -4, 3);
        QTest::newRow("second law hidden") << QVector<BeamLawGeometry>{law(a, b), law(b, a, true)}
                                           << flatten({a, b}) << yellow + blueGreen << QVector<vtkIdType>{2, 0, 1};
        // The first law's end equals its exit, so it gives one yellow marker. The second gives
        // two, and its end at a is kept although the first law already has a marker there: three
        // points in all.
        QTest::newRow("end on the exit") << QVector<BeamLawGeometry>{law(a, a), law(b, a)} << flatten({a, b, a})
                                         << yellow + yellow + blueGreen << QVector<vtkIdType>{3, 0, 1, 2};
        // A gap of 0.001 along one axis is enough for a separate end marker.
        QTest::newRow("apart in z only") << QVector<BeamLawGeometry>{law(a, Vector3f(1, 2, 3.001f))}
                                         << flatten({a, Vector3f(1, 2, 3.001f)}) << yellow + blueGreen
                                         << QVector<vtkIdType>{2, 0, 1};
        // With laws present but all hidden, the cell is still there and holds no ids, listed as a
        // lone count of 0; without laws there is no cell.
        QTest::newRow("every law hidden") << QVector<BeamLawGeometry>{law(a, b, true)} << QVector<double>()
                                          << QVector<int>() << QVector<vtkIdType>{0};
        QTest::newRow("no law") << QVector<BeamLawGeometry>() << QVector<double>() << QVector<int>()
                                << QVector<vtkIdType>();
    }
    void rebuild()
    {
        QFETCH(QVector<BeamLawGeometry>, laws);
        TestBeamSource source;
        source.laws = laws;
        BeamPointObject markers(&source);
        // Twice: the second rebuild replaces the first.
        markers.rebuild();
        QVERIFY(markers.rebuild());
        QTEST(coordinates(markers.points()), "points");
        QTEST(colourList(markers.pointColours()), "colours");
        QTEST(cellList(markers.vertices()), "cells");
    }
};

QTEST_GUILESS_MAIN(TestBeamPointObject)
#include "tst_beampointobject.moc"
