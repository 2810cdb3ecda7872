// The range bar: drag steps and their zones on the bare bar, and the bar bound to a view
// of a file, whose drags become the view's start and zoom.

#include "propertyscene.h"

#include "model/config/inspectionnode.h"
#include "model/document/rootsection.h"
#include "widgets/propertypaths.h"
#include "widgets/rangebarwidget.h"

#include <QSignalSpy>

#include <algorithm>
#include <cmath>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// 400 pixels for 100 units: 4 pixels a unit.
constexpr int barWidth = 400;
constexpr int barUnits = 100;

// Gives the bar its fixed size and waits until it is really on screen. The frame width is checked
// because each pixel number in the tests rests on 400 pixels for 100 units.
void showBar(RangeBarBase& bar)
{
    bar.resize(barWidth, 16);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.frameRect().width(), barWidth);
}

// A press at x, a move by dx, before the release.
void drag(RangeBarBase& bar, int x, int dx)
{
    const int y = bar.height() / 2;
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(x, y));
    // The move is built by hand so that it reports the left button as held; the button argument
    // itself is none, since a move presses nothing. sendEvent delivers it before returning, so the
    // caller can read the bar in mid-drag and has to send the release itself.
    QMouseEvent move(QEvent::MouseMove, QPointF(x + dx, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
}

// The view is looked up under the file's worker; the cast gives null if the child is no ViewNode.
// The lock ends with this function, so whoever reads values through the pointer takes the lock
// again, as storedRange does.
ViewNode* viewNode(const QString& fileId)
{
    ParamSysLocker locker;
    auto* file = qobject_cast<FileNode*>(openFileNode(fileId));
    return dynamic_cast<ViewNode*>(childNamed(file->worker()->itemsC, QStringLiteral("view1")));
}

void setPositionCount(const QString& fileId, int count)
{
    ParamSysLocker locker;
    qobject_cast<FileNode*>(openFileNode(fileId))->config()->inspection()->entryCount()->setValue(count);
}

// What the view holds after a write, copied out under the lock so that the checks can run without
// it.
struct StoredRange
{
    int start;
    int length;
    // Positions divided by length: 100 positions at a length of 40 are a zoom of 2.5.
    double zoom;
};

StoredRange storedRange(ViewNode* view)
{
    ParamSysLocker locker;
    // The leaf names do not tell their roles: rangeInputRef holds the start, rangeInputIndex the
    // length and rangeInput the zoom. The order here has to match the fields of StoredRange.
    return {view->settings.rangeInputRef.value(), view->settings.rangeInputIndex.value(),
            view->settings.rangeInput.value()};
}

} // namespace

class TestRangeBar : public Fixture
{
    Q_OBJECT

private slots:
    // This slot hides the one of the base class, so it calls it itself, after the root section is
    // in place.
    void initTestCase()
    {
        installRootSection();
        Fixture::initTestCase();
    }

    // Range [20, 60] is the handle from 80 to 239; a press picks a zone, a move drags it.
    void dragStepsAndZones_data()
    {
        QTest::addColumn<int>("low0");
        QTest::addColumn<int>("high0");
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("dx");
        // 0 is no drag, 1 shifts the whole range, 2 moves the low edge and 3 the high edge.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        // Signals between press and release; the release adds one more, which the test counts
        // separately.
        QTest::addColumn<int>("emitted");
        // 40 pixels at 4 pixels a unit are 10 units, so both ends move from 20 and 60 to 30 and
        // 70.
        QTest::newRow("middle shifts") << 20 << 60 << 160 << 40 << 1 << 30 << 70 << 1;
        // The move asks for 100 units, but a shift keeps the length of 40, so it ends at 60 to 100
        // instead of squeezing the range.
        QTest::newRow("shift stops at the end") << 20 << 60 << 160 << 400 << 1 << 60 << 100 << 1;
        QTest::newRow("shift stops at 0") << 20 << 60 << 160 << -400 << 1 << 0 << 40 << 1;
        // The low edge lies at pixel 80, and an edge can be caught up to 7 pixels away, even
        // outside the handle. 20 pixels then make 5 units.
        QTest::newRow("7 px left of the low edge") << 20 << 60 << 73 << 20 << 2 << 25 << 60 << 1;
        QTest::newRow("8 px left of the low edge: nothing") << 20 << 60 << 72 << 20 << 0 << 20 << 60 << 0;
        QTest::newRow("low edge below 0") << 20 << 60 << 80 << -400 << 2 << 0 << 60 << 1;
        // 200 pixels would put the low edge at 70, beyond the high edge at 60. Such a step is
        // refused as a whole, not cut short, while the drag mode stays 2.
        QTest::newRow("low edge past the high edge") << 20 << 60 << 80 << 200 << 2 << 20 << 60 << 0;
        QTest::newRow("high edge") << 20 << 60 << 239 << -40 << 3 << 20 << 50 << 1;
        QTest::newRow("high edge past the end") << 20 << 60 << 239 << 400 << 3 << 20 << 100 << 1;
        QTest::newRow("high edge below the low edge") << 20 << 60 << 239 << -400 << 3 << 20 << 60 << 0;
        // 160 pixels are 40 units, which would leave an empty range at 20; that is refused just
        // like crossing the other edge.
        QTest::newRow("high edge onto the low edge") << 20 << 60 << 239 << -160 << 3 << 20 << 60 << 0;
        // One pixel is a quarter of a unit and rounds to no step, so nothing is emitted although
        // the press did start a shift.
        QTest::newRow("less than half a unit") << 20 << 60 << 160 << 1 << 1 << 20 << 60 << 0;
        QTest::newRow("outside the handle") << 20 << 60 << 300 << 40 << 0 << 20 << 60 << 0;
        // 16 pixels wide: the two edge zones meet, there is no middle.
        QTest::newRow("narrow handle, middle") << 20 << 24 << 88 << 8 << 0 << 20 << 24 << 0;
        // The edges lie at 80 and 96. Pixel 88 is 8 away from both and belongs to neither zone,
        // while 89 is 7 away from the high edge and catches it; 8 pixels then move it by 2 units
        // to 26.
        QTest::newRow("narrow handle, high edge") << 20 << 24 << 89 << 8 << 3 << 20 << 26 << 1;
    }
    void dragStepsAndZones()
    {
        QFETCH(int, low0);
        QFETCH(int, high0);
        QFETCH(int, pressX);
        QFETCH(int, dx);
        QFETCH(int, mode);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, emitted);
        RangeBarBase bar;
        showBar(bar);
        QCOMPARE(bar.count(), barUnits);
        bar.setRange(low0, high0);
        // The spy starts after setRange, so only signals of the drag are counted.
        QSignalSpy changes(&bar, &RangeBarBase::rangeChanged);
        drag(bar, pressX, dx);
        // The button is still down here, which is the only time the mode can be read; the release
        // sets it back to 0.
        QCOMPARE(bar.dragMode(), mode);
        QCOMPARE(bar.low(), low);
        QCOMPARE(bar.high(), high);
        QCOMPARE(changes.count(), emitted);
        // Released where the move ended, so the release brings no further step. It still announces
        // the range once, even for a press that caught nothing.
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(pressX + dx, bar.height() / 2));
        QCOMPARE(bar.dragMode(), 0);
        QCOMPARE(changes.count(), emitted + 1);
        QCOMPARE(changes.last(), (QList<QVariant>{low, high}));
    }

    void showAllAnnounces()
    {
        RangeBarBase bar;
        showBar(bar);
        bar.setRange(20, 60);
        // Created after setRange, so the one signal expected below is that of showAll.
        QSignalSpy changes(&bar, &RangeBarBase::rangeChanged);
        bar.showAll();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.last(), (QList<QVariant>{0, barUnits}));
        QCOMPARE(bar.handleRect().left(), 0);
        QCOMPARE(bar.handleRect().width(), barWidth);
    }

    // A bar without units or without width takes no step and keeps its handle.
    void nothingToMapChangesNothing_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<bool>("shown");
        // Without units or without width there is no scale between pixels and units, so no
        // distance can be turned into a step.
        QTest::newRow("no units") << 0 << true;
        QTest::newRow("no width") << barUnits << false;
    }
    void nothingToMapChangesNothing()
    {
        QFETCH(int, units);
        QFETCH(bool, shown);
        RangeBarBase bar;
        if (shown)
            showBar(bar);
        else
            bar.resize(0, 16);
        bar.setCount(units);
        // Taken after setCount and before setRange, so the comparison at the end covers setRange
        // and the three steps.
        const QRect handle = bar.handleRect();
        QSignalSpy changes(&bar, &RangeBarBase::rangeChanged);
        bar.setRange(0, units);
        // The return value tells whether the range changed; these distances would be 10 units on a
        // normal bar.
        QVERIFY(!bar.shiftBy(40));
        QVERIFY(!bar.moveLowEdge(40));
        QVERIFY(!bar.moveHighEdge(-40));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(bar.handleRect(), handle);
    }

    // A range outside the axis is clamped to it, never inverted; the handle covers it.
    void rangeStaysOnTheAxis_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("units");
        // Both ends lie beyond 50 and land on it, which leaves the empty range 50 to 50.
        QTest::newRow("axis shrunk below the range") << 80 << 100 << 50;
        QTest::newRow("axis shrunk into the range") << 20 << 100 << 50;
        QTest::newRow("axis shrunk to nothing") << 20 << 40 << 0;
        QTest::newRow("range past the end") << 120 << 140 << barUnits;
        // The high end is settled first and limits the low one, so 60 to 40 becomes 40 to 40.
        QTest::newRow("inverted range") << 60 << 40 << barUnits;
        QTest::newRow("below the start") << -30 << -10 << barUnits;
    }
    void rangeStaysOnTheAxis()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, units);
        RangeBarBase bar;
        showBar(bar);
        // The range is set before the axis changes and again after it, so it meets both the old
        // and the new count.
        bar.setRange(low, high);
        bar.setCount(units);
        bar.setRange(low, high);
        const int end = std::max(0, units);
        const int expectedHigh = std::clamp(high, 0, end);
        QCOMPARE(bar.high(), expectedHigh);
        QCOMPARE(bar.low(), std::clamp(low, 0, expectedHigh));
        QVERIFY(bar.handleRect().width() >= 0);
        // With no units there is no scale to compare with. Otherwise, for 20 to 50 on 50 units,
        // the scale is 8 pixels a unit: left 160, width 240.
        if (units > 0) {
            const double scale = double(barWidth) / units;
            QCOMPARE(bar.handleRect().left(), qRound(bar.low() * scale));
            QCOMPARE(bar.handleRect().width(), qRound((bar.high() - bar.low()) * scale));
        }
    }

    // A range written to the view: the start, and the zoom that gives the length back.
    void applyRangeWritesTheView_data()
    {
        QTest::addColumn<int>("positions");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("within the limits") << 100 << 10 << 50 << 10 << 40;
        QTest::newRow("the whole axis") << 100 << 0 << 100 << 0 << 100;
        // A length of 2 is below the shortest one, 10 of 100 positions. The length becomes 10 and
        // the start remains 0 instead of taking the 30.
        QTest::newRow("too narrow: start kept, zoom at its maximum") << 100 << 30 << 32 << 0 << 10;
        // An empty or inverted range writes nothing, so the view still has its start of 0 and its
        // full length of 100.
        QTest::newRow("no length: refused") << 100 << 30 << 30 << 0 << 100;
        QTest::newRow("inverted: refused") << 100 << 50 << 30 << 0 << 100;
        QTest::newRow("file without positions") << 0 << 0 << 10 << 0 << 0;
    }
    void applyRangeWritesTheView()
    {
        QFETCH(int, positions);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, start);
        QFETCH(int, length);
        const QString fileId = propertytest::addFileWithViewAndCursors();
        setPositionCount(fileId, positions);
        ViewNode* view = viewNode(fileId);
        RangeBarWidget bar;
        bar.bind(fileId, QStringLiteral("view1"));
        // Binding gives the bar the number of positions of the file as its axis.
        QCOMPARE(bar.count(), positions);
        bar.applyRange(low, high);
        const StoredRange stored = storedRange(view);
        QCOMPARE(stored.start, start);
        QCOMPARE(stored.length, length);
        // Matters for the file without positions, whose length is 0: a quotient with that length
        // would not be finite.
        QVERIFY(std::isfinite(stored.zoom));
        // The bar shows what the view stored, not what was asked for: after 30 to 32 it reads 0 to
        // 10.
        QCOMPARE(bar.low(), start);
        QCOMPARE(bar.high(), std::min(positions, start + length));
    }

    // A drag of the high edge on a bound bar: the view's length reads the dragged one.
    void dragWritesTheLength()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        setPositionCount(fileId, barUnits);
        RangeBarWidget bar;
        showBar(bar);
        bar.bind(fileId, QStringLiteral("view1"));
        QCOMPARE(bar.high(), barUnits);
        // The press at pixel 399 catches the high edge; 240 pixels to the left are 60 units, which
        // takes it from 100 to 40.
        drag(bar, barWidth - 1, -240);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(barWidth - 241, bar.height() / 2));
        const StoredRange stored = storedRange(viewNode(fileId));
        QCOMPARE(stored.start, 0);
        QCOMPARE(stored.length, 40);
        QCOMPARE(stored.zoom, 2.5);
        QCOMPARE(bar.high(), 40);
    }

    // Neither an unknown view in a known file nor an unknown file binds the bar. It keeps its
    // initial 100 units and the range 10 to 30, and applyRange does not move it either.
    void unknownViewLeavesTheBar()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        RangeBarWidget bar;
        bar.bind(fileId, QStringLiteral("noView"));
        bar.bind(QStringLiteral("noFile"), QStringLiteral("view1"));
        bar.applyRange(0, 10);
        QCOMPARE(bar.count(), barUnits);
        QCOMPARE(bar.low(), 10);
        QCOMPARE(bar.high(), 30);
    }
};

QTEST_MAIN(TestRangeBar)
#include "tst_rangebar.moc"
