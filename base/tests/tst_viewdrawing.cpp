// Clipping a segment to a rectangle, and a palette's stops fitted into a window.

#include "base/viewdrawing.h"

#include <QColor>
#include <QtTest>

using ColourStops = QVector<QPair<double, int>>;
using hmi::combinePathPoints;
using hmi::fitGradientStops;

// Each _data slot fills a table, and Qt Test runs the slot of the same name once for each row.
class TestViewDrawing : public QObject
{
    Q_OBJECT

private slots:
    // The rectangle is (0, 0) to (10, 10) in every row.
    void segmentPoints_data()
    {
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("p2");
        QTest::addColumn<QVector<QPointF>>("expected");
        QTest::newRow("inside") << QPointF(2, 2) << QPointF(8, 3) << QVector<QPointF>{{2, 2}, {8, 3}};
        QTest::newRow("through") << QPointF(-5, 5) << QPointF(15, 5) << QVector<QPointF>{{0, 5}, {10, 5}};
        // The points follow the direction from p1 to p2, so swapping the ends swaps the result.
        QTest::newRow("through, from the far side")
            << QPointF(15, 5) << QPointF(-5, 5) << QVector<QPointF>{{10, 5}, {0, 5}};
        QTest::newRow("leaving") << QPointF(5, 5) << QPointF(5, 20) << QVector<QPointF>{{5, 5}, {5, 10}};
        QTest::newRow("entering") << QPointF(5, -10) << QPointF(5, 5) << QVector<QPointF>{{5, 0}, {5, 5}};
        QTest::newRow("outside, boxes apart") << QPointF(20, 20) << QPointF(30, 30) << QVector<QPointF>{};
        // The segment lies on x + y = -1. Its bounding box shares the square from (0, 0) to (1, 1)
        // with the rectangle, yet the line misses it, so a box test alone would not reject it.
        QTest::newRow("outside, boxes overlap") << QPointF(-2, 1) << QPointF(1, -2) << QVector<QPointF>{};
        // Touching the border at one end gives a single point, not the same point twice.
        QTest::newRow("end on the border") << QPointF(10, 5) << QPointF(20, 5) << QVector<QPointF>{{10, 5}};
        QTest::newRow("through a corner") << QPointF(-5, -5) << QPointF(15, 15) << QVector<QPointF>{{0, 0}, {10, 10}};
    }
    void segmentPoints()
    {
        QFETCH(QPointF, p1);
        QFETCH(QPointF, p2);
        QFETCH(QVector<QPointF>, expected);
        // The stale point must be gone afterwards, which shows that the output is replaced, not
        // appended to, even when nothing is visible.
        QVector<QPointF> points{{99, 99}};
        combinePathPoints(points, p1, p2, QPointF(0, 0), QPointF(10, 10));
        QCOMPARE(points, expected);
    }

    void fittedStops_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("oneSided");
        // position, red at that position (the palette runs from red 0 to red 255).
        QTest::addColumn<ColourStops>("expected");
        QTest::newRow("whole range") << 0.0 << 1.0 << true << ColourStops{{0.0, 0}, {1.0, 255}};
        QTest::newRow("upper half, one-sided") << 0.5 << 1.0 << true << ColourStops{{0.0, 0}, {0.5, 0}, {1.0, 255}};
        // Mirroring runs the palette outwards from the middle: red falls from 255 at 0 to 0 at
        // 0.5, then climbs back to 255 at 1.
        QTest::newRow("upper half, mirrored") << 0.5 << 1.0 << false << ColourStops{{0.0, 255}, {0.5, 0}, {1.0, 255}};
        // The last palette colour would land at 2, so the stops end at 1 with the colour halfway
        // along, 127.5 rounded to 128.
        QTest::newRow("beyond the range is cut") << 0.0 << 2.0 << true << ColourStops{{0.0, 0}, {1.0, 128}};
        QTest::newRow("reversed window unchanged") << 0.8 << 0.2 << true << ColourStops{{0.0, 0}, {1.0, 255}};
        QTest::newRow("infinite window unchanged") << 0.0 << qInf() << false << ColourStops{{0.0, 0}, {1.0, 255}};
    }
    void fittedStops()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, oneSided);
        QFETCH(ColourStops, expected);
        const QGradientStops stops{{0.0, QColor(0, 0, 0)}, {1.0, QColor(255, 0, 0)}};
        ColourStops fitted;
        // Red alone identifies a colour here, as green and blue are 0 in both palette stops.
        for (const QGradientStop& stop : fitGradientStops(stops, from, to, oneSided))
            fitted.append({stop.first, stop.second.red()});
        QCOMPARE(fitted, expected);
    }
};

QTEST_GUILESS_MAIN(TestViewDrawing)
#include "tst_viewdrawing.moc"
