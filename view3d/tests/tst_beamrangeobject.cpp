// The gate ranges of a scan along its sound paths: the dashed path of each record's law,
// the stretch between the record's start and end in its colour, the cross at its level,
// and the records that draw nothing (a law the scan does not have, a path without length,
// the second probe of the odd kinds).

#include "beamtestsource.h"

#include "view3d/beamrangeobject.h"

#include <vtkUnsignedCharArray.h>

#include <QTest>

#include <cmath>

using namespace beamtest;

Q_DECLARE_METATYPE(hmi::view3d::GateRecord)

namespace {

// Two laws whose rays run 50 along x in steps of 10 (the second at z = 5), and a normal
// path 8 long straight down.
TestBeamSource twoRays()
{
    TestBeamSource source;
    for (int i = 0; i < 2; ++i) {
        source.laws.append(BeamLawGeometry());
        source.rays.append(straightPath(Vector3f(0, 0, 5.0f * float(i)), Vector3f(10, 0, 0), 6));
    }
    source.normal = straightPath(Vector3f(0, 0, 0), Vector3f(0, -2, 0), 5);
    return source;
}

GateRecord record(int law, double start, double end, double level = 0.0)
{
    GateRecord r;
    r.pointSetting = law;
    r.start = start;
    r.end = end;
    r.level = level;
    r.red = 255;
    r.green = 51;
    r.blue = 51;
    return r;
}

QVector<int> colourList(vtkUnsignedCharArray* colours)
{
    QVector<int> values;
    for (vtkIdType k = 0; k < colours->GetNumberOfValues(); ++k)
        values.append(colours->GetValue(k));
    return values;
}

QVector<int> red(int cells)
{
    QVector<int> values;
    for (int i = 0; i < cells; ++i)
        values << 255 << 51 << 51;
    return values;
}

double lineLength(vtkPoints* points, vtkIdType a, vtkIdType b)
{
    double p[3];
    double q[3];
    points->GetPoint(a, p);
    points->GetPoint(b, q);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

} // namespace

class TestBeamRangeObject : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<double>("trim");
        QTest::addColumn<GateRecord>("gate");
        QTest::addColumn<QVector<double>>("range");
        // The dashes of the drawn path, one line each on a straight path.
        QTest::addColumn<int>("dashes");
        const QVector<double> fiveTo25 = flatten({Vector3f(5, 0, 0), Vector3f(10, 0, 0), Vector3f(20, 0, 0),
                                                  Vector3f(25, 0, 0)});
        QTest::newRow("within the path") << 0 << false << false << 0.0 << record(0, 5, 25) << fiveTo25 << 25;
        QTest::newRow("second law") << 0 << false << false << 0.0 << record(1, 12, 18)
                                    << flatten({Vector3f(12, 0, 5), Vector3f(18, 0, 5)}) << 25;
        QTest::newRow("end beyond the path") << 0 << false << false << 0.0 << record(0, 45, 70)
                                             << flatten({Vector3f(45, 0, 0), Vector3f(50, 0, 0)}) << 25;
        QTest::newRow("both beyond the path") << 0 << false << false << 0.0 << record(0, 60, 70) << QVector<double>()
                                              << 25;
        QTest::newRow("end before start") << 0 << false << false << 0.0 << record(0, 20, 10) << QVector<double>()
                                          << 25;
        // Lengths stay those of the untrimmed path: 15 cut off, the range starts there.
        QTest::newRow("trimmed path") << 0 << false << false << 15.0 << record(0, 5, 25)
                                      << flatten({Vector3f(15, 0, 0), Vector3f(20, 0, 0), Vector3f(25, 0, 0)}) << 18;
        QTest::newRow("law the scan does not have") << 0 << false << false << 0.0 << record(2, 5, 25)
                                                    << QVector<double>() << 0;
        QTest::newRow("negative law") << 0 << false << false << 0.0 << record(-1, 5, 25) << QVector<double>() << 0;
        // The normal path, whatever the record's law.
        QTest::newRow("extra path") << 6 << false << true << 0.0 << record(7, 1, 3)
                                    << flatten({Vector3f(0, -1, 0), Vector3f(0, -2, 0), Vector3f(0, -3, 0)}) << 4;
        QTest::newRow("odd kind, second probe") << 3 << true << false << 0.0 << record(0, 5, 25) << QVector<double>()
                                                << 0;
        QTest::newRow("even kind, second probe") << 4 << true << false << 0.0 << record(0, 5, 25) << fiveTo25 << 25;
    }
    void ranges()
    {
        QFETCH(int, kind);
        QFETCH(bool, second);
        QFETCH(bool, extra);
        QFETCH(double, trim);
        QFETCH(GateRecord, gate);
        QFETCH(QVector<double>, range);
        QFETCH(int, dashes);
        TestBeamSource source = twoRays();
        source.kind = kind;
        source.second = second;
        source.trim = trim;
        BeamRangeObject gates(&source, extra);
        gates.setGates({gate});
        gates.rebuild();
        QVERIFY(gates.rebuild());
        QCOMPARE(coordinates(gates.rangePoints()), range);
        const int cells = std::max(0, range.size() / 3 - 1);
        QCOMPARE(int(gates.rangeLines()->GetNumberOfCells()), cells);
        QCOMPARE(colourList(gates.rangeColours()), red(cells));
        QCOMPARE(int(gates.pathLines()->GetNumberOfCells()), dashes);
        QCOMPARE(gates.markerPoints()->GetNumberOfPoints(), vtkIdType(0));
    }

    void markers_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QVector<double>>("cross");
        const double m = BeamRangeObject::markerHalfSize;
        QTest::newRow("no level") << 0.0 << QVector<double>();
        QTest::newRow("level 30") << 30.0
                                  << QVector<double>{30 - m, 0, 5, 30 + m, 0, 5, 30, -m, 5, 30, m, 5, 30, 0, 5 - m,
                                                     30, 0, 5 + m};
        QTest::newRow("level beyond the path")
            << 80.0 << QVector<double>{50 - m, 0, 5, 50 + m, 0, 5, 50, -m, 5, 50, m, 5, 50, 0, 5 - m, 50, 0, 5 + m};
    }
    void markers()
    {
        QFETCH(double, level);
        QFETCH(QVector<double>, cross);
        TestBeamSource source = twoRays();
        BeamRangeObject gates(&source, false);
        gates.setGates({record(1, 10, 20, level)});
        gates.rebuild();
        QCOMPARE(coordinates(gates.markerPoints()), cross);
        const QVector<vtkIdType> arms{2, 0, 1, 2, 2, 3, 2, 4, 5};
        QCOMPARE(cellList(gates.markerLines()), cross.isEmpty() ? QVector<vtkIdType>() : arms);
        QCOMPARE(colourList(gates.markerColours()), red(cross.isEmpty() ? 0 : 3));
    }

    // The path is drawn dashed by its own pieces: a dash of the fixed length, a gap of the
    // same length, in turn along the whole path and round its bends.
    void dashedPath()
    {
        TestBeamSource source;
        source.laws.append(BeamLawGeometry());
        // 10.5 along x, then 10 down: the sixth dash turns the corner.
        source.rays.append(pathThrough({Vector3f(0, 0, 0), Vector3f(10.5f, 0, 0), Vector3f(10.5f, -10, 0)}));
        BeamRangeObject gates(&source, false);
        gates.setGates({record(0, 0, 0)});
        gates.rebuild();
        const QVector<vtkIdType> cells = cellList(gates.pathLines());
        vtkPoints* points = gates.pathPoints();
        // One line per dash, two at the corner.
        QCOMPARE(gates.pathLines()->GetNumberOfCells(), vtkIdType(11 + 1));
        double drawn = 0.0;
        for (int k = 0; k < cells.size(); k += 3) {
            QCOMPARE(cells[k], vtkIdType(2));
            const double length = lineLength(points, cells[k + 1], cells[k + 2]);
            QVERIFY2(length <= BeamRangeObject::dashLength + 1e-5, qPrintable(QString::number(length)));
            drawn += length;
        }
        // Dashes from 0, 2, ..., 20: the last one ends with the path at 20.5.
        QVERIFY2(std::abs(drawn - 10.5) < 1e-4, qPrintable(QString::number(drawn)));
        double corner[3];
        points->GetPoint(cells[5 * 3 + 2], corner);
        QCOMPARE(QVector<double>(corner, corner + 3), (QVector<double>{10.5, 0, 0}));
    }

    // A path of no length is skipped, and its record with it.
    void pathWithoutLength()
    {
        TestBeamSource source;
        source.laws.append(BeamLawGeometry());
        source.rays.append(pathThrough({Vector3f(1, 2, 3)}));
        BeamRangeObject gates(&source, false);
        gates.setGates({record(0, 0, 10, 5)});
        gates.rebuild();
        QCOMPARE(gates.pathPoints()->GetNumberOfPoints(), vtkIdType(0));
        QCOMPARE(gates.rangePoints()->GetNumberOfPoints(), vtkIdType(0));
        QCOMPARE(gates.markerPoints()->GetNumberOfPoints(), vtkIdType(0));
    }
};

QTEST_GUILESS_MAIN(TestBeamRangeObject)
#include "tst_beamrangeobject.moc"
