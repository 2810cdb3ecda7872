// The curve axis strategies: the orientation chooses the strategy; points, segments,
// markers, bands and the window box land on the axes the strategy gives the amplitudes
// and the positions, with odd image sizes, both halves and the window's rounding.

#include "views2d/curveaxisstrategy.h"
#include "views2d/paintercontext.h"

#include <QObject>
#include <QtTest>

using namespace hmi::views2d;

namespace {

// Amplitude a at pixel 100 + a; sample i at pixel 10 × i.
QVector<int> ampTable()
{
    QVector<int> table(8);
    for (int a = 0; a < table.size(); ++a)
        table[a] = 100 + a;
    return table;
}

QVector<int> posTable(int n)
{
    QVector<int> table(n);
    for (int i = 0; i < n; ++i)
        table[i] = 10 * i;
    return table;
}

} // namespace

class TestCurveAxisStrategy : public QObject
{
    Q_OBJECT
private slots:
    // Orientations 0 and 1 put the amplitude on y, 2 and 3 on x: the point, the segment
    // (a2's pixel first on y, a1's first on x), the band and the position axis.
    void shapesByOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QLine>("segment");
        QTest::addColumn<QPolygonF>("band");
        QTest::addColumn<int>("positionLength");
        QTest::newRow("0") << 0 << QPoint(7, 103) << QLine(7, 105, 7, 102)
                           << QPolygonF({{2, 0}, {4, 0}, {4, 9}, {2, 9}}) << 5;
        QTest::newRow("1") << 1 << QPoint(7, 103) << QLine(7, 105, 7, 102)
                           << QPolygonF({{2, 0}, {4, 0}, {4, 9}, {2, 9}}) << 5;
        QTest::newRow("2") << 2 << QPoint(103, 7) << QLine(102, 7, 105, 7)
                           << QPolygonF({{0, 2}, {5, 2}, {5, 4}, {0, 4}}) << 9;
        QTest::newRow("3") << 3 << QPoint(103, 7) << QLine(102, 7, 105, 7)
                           << QPolygonF({{0, 2}, {5, 2}, {5, 4}, {0, 4}}) << 9;
    }
    void shapesByOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, point);
        QFETCH(QLine, segment);
        QFETCH(QPolygonF, band);
        QFETCH(int, positionLength);
        const CurveDisplaySettings display;
        const CurveTarget target{5, 9, &display};
        const QVector<int> amps = ampTable();
        const QVector<int> positions = posTable(4);
        const auto strategy = CurveAxisStrategy::forOrientation(orientation, &target, &amps, &positions);
        QPolygon polyline;
        strategy->addPoint(polyline, 3, 7);
        QCOMPARE(polyline, QPolygon({point}));
        QVector<QLine> lines;
        strategy->addSegment(lines, 2, 5, 7);
        QCOMPARE(lines, QVector<QLine>({segment}));
        QCOMPARE(strategy->band(2, 4), band);
        QCOMPARE(strategy->positionAxisLength(), positionLength);
        QCOMPARE(strategy->rectangle(1, 3, 2, 4), QPolygonF({{1, 2}, {3, 2}, {3, 4}, {1, 4}}));
    }

    // The amplitude half: truncated halves of odd sizes; on y the upper half is the top
    // of the image, on x its right.
    void halves_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("upperHalf");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("y, lower") << 0 << false << 4 << 9;
        QTest::newRow("y, upper") << 0 << true << 0 << 4;
        QTest::newRow("x, lower") << 2 << false << 0 << 2;
        QTest::newRow("x, upper") << 2 << true << 2 << 5;
    }
    void halves()
    {
        QFETCH(int, orientation);
        QFETCH(bool, upperHalf);
        QFETCH(int, first);
        QFETCH(int, last);
        CurveDisplaySettings display;
        display.upperHalf = upperHalf;
        const CurveTarget target{5, 9, &display};
        const QVector<int> amps = ampTable();
        const QVector<int> positions = posTable(4);
        const auto strategy = CurveAxisStrategy::forOrientation(orientation, &target, &amps, &positions);
        QCOMPARE(strategy->ampFirst(), first);
        QCOMPARE(strategy->ampLast(), last);
    }

    // The window's samples: d = n - 1 times each end, rounded half away from zero; an
    // empty window is one position; one entry gives index 0; ends beyond 0..1 (or no
    // number) stay inside the table, and an empty table gives position 0.
    void windowBox_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("posFirst");
        QTest::addColumn<int>("posLast");
        QTest::newRow("whole") << 5 << 0.0 << 1.0 << 0 << 40;
        QTest::newRow("half rounds up") << 5 << 0.125 << 0.625 << 10 << 30;
        QTest::newRow("below half") << 5 << 0.12 << 0.6 << 0 << 20;
        QTest::newRow("empty window") << 5 << 0.5 << 0.5 << 20 << 20;
        QTest::newRow("one entry") << 1 << 0.3 << 0.9 << 0 << 0;
        QTest::newRow("beyond the range") << 5 << -0.5 << 1.5 << 0 << 40;
        QTest::newRow("no number, infinite") << 5 << qQNaN() << qInf() << 0 << 40;
        QTest::newRow("empty table") << 0 << 0.0 << 1.0 << 0 << 0;
    }
    void windowBox()
    {
        QFETCH(int, entries);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, posFirst);
        QFETCH(int, posLast);
        CurveDisplaySettings display;
        display.windowStart = start;
        display.windowEnd = end;
        const CurveTarget target{5, 9, &display};
        const QVector<int> amps = ampTable();
        const QVector<int> positions = posTable(entries);
        for (int orientation : {0, 2}) {
            const auto strategy = CurveAxisStrategy::forOrientation(orientation, &target, &amps, &positions);
            int a1 = -1, a2 = -1, p1 = -1, p2 = -1;
            strategy->windowBox(a1, a2, p1, p2);
            QCOMPARE(a1, strategy->ampFirst());
            QCOMPARE(a2, strategy->ampLast());
            QCOMPARE(p1, posFirst);
            QCOMPARE(p2, posLast);
        }
    }

    // An amplitude beyond the table takes its last entry, not memory past it.
    void amplitudeBeyondTheTable()
    {
        const CurveDisplaySettings display;
        const CurveTarget target{5, 9, &display};
        const QVector<int> amps = ampTable();
        const QVector<int> positions = posTable(4);
        const auto strategy = CurveAxisStrategy::forOrientation(0, &target, &amps, &positions);
        QPolygon polyline;
        strategy->addPoint(polyline, 60000, 1);
        QCOMPARE(polyline, QPolygon({QPoint(1, 107)}));
    }

    // The marker runs across the whole amplitude axis at the position.
    void markerLine_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("along y") << 0 << QRect(3, 0, 1, 9);
        QTest::newRow("along x") << 2 << QRect(0, 3, 5, 1);
    }
    void markerLine()
    {
        QFETCH(int, orientation);
        QFETCH(QRect, drawn);
        QObject owner;
        PainterContext context(&owner, 5, 9);
        context.setBackground(0xff000000u);
        context.clear();
        context.setPen(0xffffffffu, 1, false);
        const CurveDisplaySettings display;
        const CurveTarget target{5, 9, &display};
        const QVector<int> amps = ampTable();
        const QVector<int> positions = posTable(4);
        CurveAxisStrategy::forOrientation(orientation, &target, &amps, &positions)->markerLine(context, 3);
        context.lock();
        const QImage image = context.frontImage()->copy();
        context.unlock();
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffffu) != 0)
                    area |= QRect(x, y, 1, 1);
        QCOMPARE(area, drawn);
    }
};

QTEST_MAIN(TestCurveAxisStrategy)
#include "tst_curveaxisstrategy.moc"
