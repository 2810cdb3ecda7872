// The element grid of a probe: centres and corners from the set-up, the element orders,
// the centroid and the inside-the-wedge test.

#include "geometry/elementgrid.h"

#include <QtTest>

using namespace hmi::geometry;

// Lets the point type be used as a test data column.
Q_DECLARE_METATYPE(hmi::geometry::Point)

namespace {

// The pitch is length plus gap, 0.6 along x and 10.2 along y. The first element has its low edges
// at x = 0 and y = 1.
focal::ProbeSetup gridProbe(quint32 rows, quint32 columns, qint32 order = 0)
{
    focal::ProbeSetup probe;
    probe.rowCount = rows;
    probe.elementsPerRow = columns;
    probe.elementCount = rows * columns;
    probe.elementLengthX = 0.5;
    probe.elementLengthY = 10.0;
    probe.gapX = 0.1;
    probe.gapY = 0.2;
    probe.firstElementX = 0.0;
    probe.firstElementY = 1.0;
    probe.elementOrder = order;
    return probe;
}

} // namespace

class TestElementGrid : public QObject
{
    Q_OBJECT

private slots:
    void linearArray()
    {
        const focal::ProbeSetup probe = gridProbe(1, 16);
        GeometryRecord geometry;
        buildElementGrid(probe, geometry);
        QCOMPARE(geometry.elements.size(), 16);
        // Half an element in from the first edges: 0 + 0.25 and 1 + 5.
        QCOMPARE(geometry.elements.first().centre, Point(0.25, 6.0, 0.0));
        // Fifteen pitches further on: 0.25 + 15 * 0.6 = 9.25. The sum picks up rounding, hence the
        // tolerance.
        QVERIFY(geometry.elements.last().centre.isApprox(Point(9.25, 6.0, 0.0), 1e-12));
        // The elements lie at z = 0, so the tip is one unit away along the normal.
        QCOMPARE(geometry.elements.last().normalTip.z(), 1.0);
        QCOMPARE(geometry.elements[3].corner1.x(), geometry.elements[3].centre.x() - 0.25);
        QCOMPARE(geometry.elements[3].corner3.y(), geometry.elements[3].centre.y() - 5.0);
        // The centroid is midway between the first and last centre, (0.25 + 9.25) / 2 = 4.75.
        QVERIFY(geometry.centre.isApprox(Point(4.75, 6.0, 0.0), 1e-12));
        QCOMPARE(geometry.normal, Point(0.0, 0.0, 1.0));
    }

    // Each row lists the grid cell (row, column) that new numbers 0..5 take on a 2 x 3 grid.
    void orders_data()
    {
        // The order works as three flags: 1 reverses the columns, 2 reverses the rows and 4
        // numbers down the columns first. Order 5, for example, starts in the last column and runs
        // down it.
        QTest::addColumn<int>("order");
        QTest::addColumn<QVector<QPoint>>("cells");
        const auto cells = [](std::initializer_list<std::pair<int, int>> list) {
            QVector<QPoint> out;
            // The pairs are written as row and column, while QPoint takes x first, so the column
            // goes into x.
            for (const auto& [r, c] : list)
                out << QPoint(c, r);
            return out;
        };
        QTest::newRow("natural") << 0 << cells({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}});
        QTest::newRow("columns reversed") << 1 << cells({{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}});
        QTest::newRow("rows reversed") << 2 << cells({{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}});
        QTest::newRow("both reversed") << 3 << cells({{1, 2}, {1, 1}, {1, 0}, {0, 2}, {0, 1}, {0, 0}});
        QTest::newRow("by column") << 4 << cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}});
        QTest::newRow("by column, columns reversed") << 5 << cells({{0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}, {1, 0}});
        QTest::newRow("by column, rows reversed") << 6 << cells({{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 2}});
        QTest::newRow("by column, both reversed") << 7 << cells({{1, 2}, {0, 2}, {1, 1}, {0, 1}, {1, 0}, {0, 0}});
        // An order outside 0..7 falls back to the natural one.
        QTest::newRow("past the last order") << 8 << cells({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}});
    }
    void orders()
    {
        QFETCH(int, order);
        QFETCH(QVector<QPoint>, cells);
        GeometryRecord natural;
        buildElementGrid(gridProbe(2, 3), natural);
        GeometryRecord ordered;
        buildElementGrid(gridProbe(2, 3, order), ordered);
        QCOMPARE(ordered.elements.size(), 6);
        for (int n = 0; n < 6; ++n) {
            // The natural grid runs row by row with three columns, so cell (1, 2) is element 1 * 3
            // + 2 = 5. With the columns reversed, new number 0 is cell (0, 2), natural element 2.
            const ElementRecord& source = natural.elements.at(cells[n].y() * 3 + cells[n].x());
            QCOMPARE(ordered.elements[n].centre, source.centre);
            QCOMPARE(ordered.elements[n].corner2, source.corner2);
            // Position and corners move with the element, but its index must be the new number.
            QCOMPARE(ordered.elements[n].index, n);
        }
        // Reordering adds the same centres in another sequence, which can change the last digits.
        QVERIFY(ordered.centre.isApprox(natural.centre, 1e-12));
    }

    // The copy holds a second reference to the element vector, so any write access in
    // applyElementOrder would detach it and end the sharing. Order 0 must therefore return without
    // touching the elements.
    void naturalOrderKeepsTheVector()
    {
        const focal::ProbeSetup probe = gridProbe(2, 3);
        GeometryRecord geometry;
        buildElementGrid(probe, geometry);
        const GeometryRecord copy = geometry;
        applyElementOrder(probe, geometry);
        QVERIFY(geometry.elements.isSharedWith(copy.elements));
    }

    void copyIsIndependentOnWrite()
    {
        GeometryRecord source;
        buildElementGrid(gridProbe(1, 4), source);
        GeometryRecord copy = source;
        QVERIFY(copy.elements.isSharedWith(source.elements));
        // Non-const access detaches the copy's vector before the write, which leaves the source at
        // 0.25.
        copy.elements[0].centre.x() = 99.0;
        QCOMPARE(source.elements[0].centre.x(), 0.25);
        QVERIFY(copy != source);
        copy.reset();
        QVERIFY(copy == GeometryRecord());
        QVERIFY(copy.elements.isEmpty());
        // A reset also clears the normal, which a built grid sets to (0, 0, 1).
        QCOMPARE(copy.normal, Point::Zero());
    }

    // The block spans y 0..30 (P5, P7) and z -20..0 (P5, P0).
    void outsideWedge_data()
    {
        QTest::addColumn<Point>("centre");
        QTest::addColumn<bool>("outside");
        QTest::newRow("inside") << Point(5, 15, -10) << false;
        // A centre exactly on the boundary still counts as inside.
        QTest::newRow("on the top edge") << Point(5, 30, -20) << false;
        QTest::newRow("beyond the width") << Point(5, 30.01, -10) << true;
        QTest::newRow("before the width") << Point(5, -0.01, -10) << true;
        QTest::newRow("above the top") << Point(5, 15, -20.01) << true;
        QTest::newRow("below the contact face") << Point(5, 15, 0.01) << true;
    }
    void outsideWedge()
    {
        QFETCH(Point, centre);
        QFETCH(bool, outside);
        GeometryRecord geometry;
        // Only these three corners are set, as they alone give the y and z limits: y from corner 5
        // to 7, z from corner 5 to 0.
        geometry.corners[0] = Point(40, 0, 0);
        geometry.corners[5] = Point(40, 0, -20);
        geometry.corners[7] = Point(30, 30, -20);
        // With no elements there is nothing to be outside, even though the block has its size.
        QVERIFY(!elementsOutsideWedge(geometry));
        geometry.elements.append(elementAt(1, 10, 0.5, 1, 0));
        geometry.elements[0].centre.z() = -5;
        geometry.elements.append(elementAt(0, 0, 0.5, 1, 1));
        // The first element stays inside in every row, so the answer depends on this second one
        // and a check of the first alone would fail.
        geometry.elements[1].centre = centre;
        QCOMPARE(elementsOutsideWedge(geometry), outside);
    }
};

QTEST_APPLESS_MAIN(TestElementGrid)
#include "tst_elementgrid.moc"
