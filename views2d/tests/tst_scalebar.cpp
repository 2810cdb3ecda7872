// The rulers and the colour scale offscreen: extents, step choice, tick values and their
// guards, tick lengths, labels and the unit, markers and their hit test, drags with the
// mouse, the colour scale's range slots, handle texts, gradient and context menu.

#include "views2d/colourscalebar.h"
#include "views2d/scalebar.h"

#include "ui/tests/uitestsupport.h"

#include "model/config/tofddepthsource.h"
#include "model/document/valuerecord.h"
#include "model/state/style.h"
#include "ui/actionregistry.h"
#include "base/unitlabels.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using hmi::model::StyleHandle;
using hmi::model::StyleKind;
using hmi::views2d::ColourScaleBar;
using hmi::views2d::MarkerHit;
using hmi::views2d::RulerLabel;
using hmi::views2d::RulerTick;
using hmi::views2d::ScaleBar;
using hmi::views2d::TickMark;

namespace {

// Drives real ruler and colour scale widgets offscreen through their setters and hand-made mouse
// events, then reads back pixels, texts, cursors and signal counts. Many tests come as a pair: the
// _data function lists named rows, and the function of the same name fetches one row, builds a
// fresh widget and compares. The helpers fix the order of preparation, with the side and size
// first and the markers after, so that a row can give its expectations in pixels. No widget is
// shared between tests; the tooltip belongs to the whole application, so the test that uses it
// hides it again.
constexpr int colourAxis = ScaleBar::colourAxis;

// A ruler of that side whose extent along its axis is extent pixels.
void sizeRuler(ScaleBar& ruler, int extent, int thickness = 24)
{
    // A ruler counts its extent from the first pixel to the last, so the widget is one pixel
    // longer than the extent: 200 asks for a width of 201. The side has to be set before this
    // call, as it decides which dimension is the length.
    if (ruler.isVertical())
        ruler.resize(thickness, extent + 1);
    else
        ruler.resize(extent + 1, thickness);
}

// A colour scale of that side and length, with its colour axis made a draggable range
// from low to high (fractions), as its view item prepares it.
void prepareColourScale(ColourScaleBar& scale, int side, int length, double low, double high)
{
    // The side comes first because isVertical() below depends on it, and a vertical scale runs
    // reversed. There is no extra pixel as in sizeRuler: a colour scale of length 200 has an
    // extent of 200.
    scale.setSide(side);
    if (scale.isVertical())
        scale.resize(20, length);
    else
        scale.resize(length, 20);
    scale.resetMarker(colourAxis);
    scale.setMarkerColour(colourAxis, Qt::cyan);
    // The ends are given as shares of the bar, not pixels, so a test may resize the scale
    // afterwards and the handles move with it. On 200 pixels 0.3 lies at 60, or at 140 on a
    // vertical scale.
    scale.setMarkerStartFraction(colourAxis, low);
    scale.setMarkerEndFraction(colourAxis, high);
    // Kind 2 gives the marker a start handle, an end handle and a body to drag. Kind 0, used in
    // the ruler tests, answers at its start handle.
    scale.setMarkerKind(colourAxis, 2);
    scale.setMarkerHandlesShown(colourAxis, true);
}

// A point on the bar at that pixel along its axis, half-way across.
QPoint along(const ScaleBar& bar, int pixel)
{
    // The middle of the thickness keeps the point inside the widget for either direction, so a row
    // needs just one number to say where to press.
    return bar.isVertical() ? QPoint(bar.width() / 2, pixel) : QPoint(pixel, bar.height() / 2);
}

// A move of the pointer with the left button held. QTest moves the platform cursor, which
// reaches no widget offscreen; the press and release go through QTest.
void dragTo(QWidget* widget, const QPoint& point)
{
    // The moved button is NoButton, as Qt has it for a move; the held one goes into the button
    // state. Every dragTo therefore looks like a drag, even after a release.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the caller can check markers and signals on the
    // next line without running the event loop.
    QApplication::sendEvent(widget, &move);
}

// Writes a hit as marker/part so that a row can state it as one string. Part 0 is the start
// handle, 1 the end handle and 2 the body; "5/3" stands for no marker and no part.
QString hitText(const MarkerHit& hit)
{
    return QStringLiteral("%1/%2").arg(hit.marker).arg(hit.part);
}

// The menu the widget's context menu opens, handed to act while it runs.
template <typename Act>
void withContextMenu(QWidget* widget, Act act)
{
    // Without this flag a menu that never opened would leave act uncalled, and the checks inside
    // it would pass unnoticed.
    bool seen = false;
    // The timer has to be queued before the event is sent: the menu holds up sendEvent while it is
    // open, and this call arrives through the event loop that the menu runs.
    QTimer::singleShot(0, widget, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            seen = true;
            act(menu);
            // Closing the menu ends its loop and lets sendEvent below return. act has finished by
            // then, so it must copy what it wants to check later out of the menu.
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &event);
    // A failure here returns from this helper alone. Qt Test still records it, but the calling
    // test goes on with its next line.
    QVERIFY(seen);
}

// A main window that also hands out an action registry, for tests of menu entries that run
// commands of the window. The registry is a plain member, so tests register their actions on it
// directly before the menu opens.
class RegistryWindow : public QMainWindow, public hmi::ui::ActionRegistryOwner
{
public:
    hmi::ui::ActionRegistry* actionRegistry() override { return &registry; }
    hmi::ui::ActionRegistry registry;
};

} // namespace

// Qt Test finds the tests as private slots and calls a slot once for each row of its _data
// partner. The widgets are locals of the test function, so no row sees the state another one left.
class TestScaleBar : public QObject
{
    Q_OBJECT

private slots:
    // --- geometry -------------------------------------------------------------------

    void extentAlongAxis_data()
    {
        // A ruler's extent is its length minus one and never below zero: 201 gives 200, and both 1
        // and 0 give 0. A colour scale counts its full length. Sides 0 and 1 are horizontal, 2 and
        // 3 vertical; side 7 is none of them and gives 0 whatever the size.
        QTest::addColumn<bool>("colourScale");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("extent");
        QTest::newRow("ruler width 1") << false << 0 << 1 << 0;
        QTest::newRow("ruler width 0") << false << 1 << 0 << 0;
        QTest::newRow("ruler width 201") << false << 0 << 201 << 200;
        QTest::newRow("ruler height 151") << false << 2 << 151 << 150;
        QTest::newRow("ruler of no side") << false << 7 << 151 << 0;
        QTest::newRow("scale width 200") << true << 1 << 200 << 200;
        QTest::newRow("scale height 150") << true << 3 << 150 << 150;
        QTest::newRow("scale width 0") << true << 0 << 0 << 0;
    }

    void extentAlongAxis()
    {
        QFETCH(bool, colourScale);
        QFETCH(int, side);
        QFETCH(int, length);
        QFETCH(int, extent);
        ColourScaleBar scale;
        ScaleBar ruler(nullptr, 0, StyleHandle(StyleKind::XAxis));
        // Both widgets are built and the row picks one through the base class, so the same call is
        // checked for the ruler's rule and for the colour scale's.
        ScaleBar& bar = colourScale ? static_cast<ScaleBar&>(scale) : ruler;
        bar.setSide(side);
        // Qt holds resize() to the minimum size, so the rows of length 0 need the minimum taken
        // away first.
        bar.setMinimumSize(0, 0);
        // Worked out from the side number rather than asked of the bar, so the test does not lean
        // on the code it checks. Side 7 counts as horizontal here and gets a width of 151.
        const bool vertical = side == 2 || side == 3;
        bar.resize(vertical ? 30 : length, vertical ? length : 30);
        QCOMPARE(bar.widgetExtentAlongAxis(), extent);
    }

    void fractionToPixel_data()
    {
        // The pixel is fraction times extent, or (1 - fraction) times extent when reversed: 0.25
        // of 200 is 50, reversed 150. Fractions outside 0 to 1 are not clamped: 1.5 reversed on 3
        // pixels gives -1.5. Rounding takes halves away from zero, 1.5 to 2 and -1.5 to -2.
        QTest::addColumn<int>("extent");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("pixel");
        QTest::addColumn<int>("rounded");
        QTest::newRow("quarter") << 200 << false << 0.25 << 50.0 << 50;
        QTest::newRow("quarter reversed") << 200 << true << 0.25 << 150.0 << 150;
        QTest::newRow("half pixel up") << 3 << false << 0.5 << 1.5 << 2;
        QTest::newRow("half pixel below 0") << 3 << false << -0.5 << -1.5 << -2;
        QTest::newRow("reversed beyond") << 3 << true << 1.5 << -1.5 << -2;
    }

    void fractionToPixel()
    {
        QFETCH(int, extent);
        QFETCH(bool, reversed);
        QFETCH(double, fraction);
        QFETCH(double, pixel);
        QFETCH(int, rounded);
        ScaleBar ruler(nullptr, 0, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, extent);
        ruler.setReversed(reversed);
        QCOMPARE(ruler.fractionToPixel(fraction), pixel);
        QCOMPARE(ruler.fractionToPixelRounded(fraction), rounded);
    }

    // --- step choice and tick values ----------------------------------------------------

    void chooseTickStep_data()
    {
        // With four steps on the ruler a slope of 6 gives a raw step of 1.5, half-way between 1
        // and 2, and the larger one wins.
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("step");
        // The ruler is 128 pixels long and asks for 32 pixels a step: raw = slope / 4.
        QTest::newRow("tie goes up") << 9 << 6.0 << 2.0;
        // The raw step is 5.6 / 4 = 1.4, which is nearer to 1 than to 2.
        QTest::newRow("nearer the lower") << 9 << 5.6 << 1.0;
        QTest::newRow("on a bound") << 9 << 2.0 << 0.5;
        // The same raw step of 0.12 / 4 = 0.03 is used in three rows: it becomes 0.02 for unit 9,
        // but 0.03125, which is 1/32, for units 12 and 8. So the unit selects the table of steps,
        // not just the text of the labels.
        QTest::newRow("unit 9, decimal steps") << 9 << 0.12 << 0.02;
        QTest::newRow("unit 12, binary steps") << 12 << 0.12 << 0.03125;
        QTest::newRow("unit 8, binary steps") << 8 << 0.12 << 0.03125;
        // A raw step of 250000 here, or 0.0000025 in the next row, has no neighbour in the table.
        // The answer is then 0, meaning no step, rather than the nearest end of the table.
        QTest::newRow("above the table") << 9 << 1e6 << 0.0;
        QTest::newRow("below the table") << 9 << 1e-5 << 0.0;
        // The sign of the slope is left out of the choice, so a falling range gets the same
        // positive step as the rising one.
        QTest::newRow("descending, as its rising twin") << 9 << -6.0 << 2.0;
    }

    void chooseTickStep()
    {
        QFETCH(int, unit);
        QFETCH(double, slope);
        QFETCH(double, step);
        ScaleBar ruler(nullptr, 0, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 128);
        ruler.setUnit(unit);
        QVERIFY(ruler.setRange(0.0, slope));
        QCOMPARE(ruler.chooseTickStep(0.0, 32.0), step);
    }

    void chooseTickStepWithoutRecord()
    {
        ScaleBar ruler(nullptr, 0, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 128);
        // No range has been set yet, so there is nothing to take a slope from. The ruler answers
        // 0, the same value that stands for "no step" elsewhere.
        QCOMPARE(ruler.chooseTickStep(0.0, 32.0), 0.0);
        // A flat range has no inverse: the record throws, the ruler answers 0.
        QVERIFY(ruler.setRange(5.0, 5.0));
        QCOMPARE(ruler.chooseTickStep(5.0, 32.0), 0.0);
    }

    void tickValues_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QVector<double>>("values");
        // A step that is zero, negative or not finite gives no values at all, and so do bounds
        // that are not finite or out of order. A loop that adds such a step would never reach the
        // end or would count the wrong way.
        QTest::newRow("zero step") << 0.0 << 10.0 << 0.0 << 100 << QVector<double>();
        QTest::newRow("negative step") << 0.0 << 10.0 << -1.0 << 100 << QVector<double>();
        QTest::newRow("step no number") << 0.0 << 10.0 << nan << 100 << QVector<double>();
        QTest::newRow("infinite step") << 0.0 << 10.0 << infinity << 100 << QVector<double>();
        QTest::newRow("start no number") << nan << 10.0 << 1.0 << 100 << QVector<double>();
        QTest::newRow("infinite end") << 0.0 << infinity << 1.0 << 100 << QVector<double>();
        QTest::newRow("bounds out of order") << 10.0 << 0.0 << 1.0 << 100 << QVector<double>();
        // 100 / 0.0001 asks for a million values where 201 are allowed. The result is an empty
        // list, not the first 201 values.
        QTest::newRow("a million for 201 pixels") << 0.0 << 100.0 << 1e-4 << 201 << QVector<double>();
        // From 0 to 10 by 1 there are eleven values, one above the limit of 10. The next row has
        // four values with a limit of 4 and keeps them all, so the limit itself is still allowed.
        QTest::newRow("one more than the pixels") << 0.0 << 10.0 << 1.0 << 10 << QVector<double>();
        QTest::newRow("one per pixel") << 0.0 << 3.0 << 1.0 << 4 << QVector<double>{0, 1, 2, 3};
        // The list starts at the multiple at or below the start and ends at the last one not above
        // the end: for 3 to 43 by 20 that is 0, 20, 40. The first value may thus lie outside the
        // range.
        QTest::newRow("from the multiple below") << 3.0 << 43.0 << 20.0 << 100 << QVector<double>{0, 20, 40};
        // The start is rounded down, not towards zero: -7 / 5 gives -2, so the first value is -10
        // and not -5.
        QTest::newRow("negative start") << -7.0 << 6.0 << 5.0 << 100 << QVector<double>{-10, -5, 0, 5};
        // Adding 0.1 three times to -0.3 in floating point ends near 2.8e-17, not at 0. The row
        // asks for a true zero, so the values cannot come from a running sum.
        QTest::newRow("zero kept exact") << -0.3 << 0.25 << 0.1 << 100
                                         << QVector<double>{-0.3, -0.2, -0.1, 0.0, 0.1, 0.2};
    }

    void tickValues()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, step);
        QFETCH(int, maxCount);
        QFETCH(QVector<double>, values);
        const QVector<double> ticks = ScaleBar::tickValues(start, end, step, maxCount);
        // Comparing the sizes first ends the test on a mismatch, so the loop below cannot index
        // beyond the expected values.
        QCOMPARE(ticks.size(), values.size());
        for (int i = 0; i < ticks.size(); ++i)
            QVERIFY2(qAbs(ticks[i] - values[i]) < 1e-12, qPrintable(QString::number(ticks[i])));
        // contains() compares exactly. The tolerance in the loop above would let a tiny remainder
        // pass for zero, and this check does not.
        if (values.contains(0.0))
            QVERIFY(ticks.contains(0.0));
    }

    void rulerTicks_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("hasTicks");
        QTest::newRow("0 to 100") << 0.0 << 100.0 << true;
        QTest::newRow("-50 to 50") << -50.0 << 50.0 << true;
        QTest::newRow("descending") << 100.0 << 0.0 << true;
        QTest::newRow("empty range") << 5.0 << 5.0 << false;
        QTest::newRow("no step in the table") << 0.0 << 1e12 << false;
        QTest::newRow("too fine for the table") << 0.0 << 1e-9 << false;
    }

    // Whatever the range, the ruler ends with ticks in order (a falling range's the other
    // way along the ruler), at most one per pixel, or none.
    void rulerTicks()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, hasTicks);
        ScaleBar ruler(nullptr, 0, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 200);
        QVERIFY(ruler.setRange(low, high));
        // The spy is connected after setRange, so it counts what the first call of ticks() sends.
        // That the count is one shows that the ticks are worked out on demand, not by the setter.
        QSignalSpy changed(&ruler, &ScaleBar::ticksChanged);
        const QList<RulerTick> ticks = ruler.ticks();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(!ticks.isEmpty(), hasTicks);
        // An extent of 200 covers the pixels 0 to 200, which makes 201 places.
        QVERIFY(ticks.size() <= 201);
        // A falling range puts its lower values at the higher pixels, so the expected direction
        // turns round. The strict comparison below also rules out two ticks on one pixel.
        const int direction = low > high ? -1 : 1;
        for (int i = 1; i < ticks.size(); ++i)
            QVERIFY((ticks[i].pixel - ticks[i - 1].pixel) * direction > 0);
        // Cached until a setter empties it.
        ruler.ticks();
        // This holds for the rows without ticks as well: an empty list counts as worked out, so
        // emptiness must not be used as the sign that the cache is stale.
        QCOMPARE(changed.count(), 1);
        // The unit takes part in the choice of the step, so changing it has to drop the cached
        // ticks; the next call of ticks() works them out and announces them again.
        ruler.setUnit(8);
        ruler.ticks();
        QCOMPARE(changed.count(), 2);
    }

    void tickPixels_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("reversed");
        QTest::newRow("bottom") << 0 << false;
        QTest::newRow("top reversed") << 1 << true;
        QTest::newRow("right") << 2 << false;
        QTest::newRow("left reversed") << 3 << true;
    }

    // Pixels follow the values, from the far end when reversed; vertical rulers list them
    // bottom to top.
    void tickPixels()
    {
        QFETCH(int, side);
        QFETCH(bool, reversed);
        ScaleBar ruler(nullptr, side, StyleHandle(StyleKind::XAxis));
        // 400 pixels for a range of 100 make four pixels per unit, so a tick at 25 belongs at
        // pixel 100, or at 300 when reversed.
        sizeRuler(ruler, 400);
        ruler.setReversed(reversed);
        QVERIFY(ruler.setRange(0.0, 100.0));
        const QList<RulerTick> ticks = ruler.ticks();
        QVERIFY(ticks.size() >= 3);
        for (const RulerTick& tick : ticks) {
            const int pixel = qRound(tick.value * 4.0);
            QCOMPARE(tick.pixel, reversed ? 400 - pixel : pixel);
        }
        const bool upwards = ruler.isVertical();
        // A horizontal ruler lists its ticks by rising value, a vertical one by falling value.
        // Reversing swaps the pixels but not the list, so the first pixel is the larger one when
        // exactly one of the two applies.
        QCOMPARE(ticks.first().pixel > ticks.last().pixel, upwards != reversed);
        QCOMPARE(ruler.tickPixels().size(), ticks.size());
    }

    // A TOFD pair's depths (a 50 mm pair at 5.92 mm/us, the trace from the window's start
    // over 10.23 us): each tick lies where a point midway under the pair at its depth
    // arrives, so the ticks crowd towards the lateral wave; before it the ruler reads 0 and
    // shows no other tick. A window that starts after the lateral wave has no such stretch.
    void depthScaleTicks_data()
    {
        // The lateral wave arrives at 50 / 5.92, about 8.45 us. A start of 5 us leaves a stretch
        // before it on the ruler, while a start of 9 us lies after it and cuts off the depths down
        // to about 9.2 mm.
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<double>("start");
        QTest::newRow("left, from before the lateral wave") << 3 << false << 5.0;
        QTest::newRow("right reversed") << 2 << true << 5.0;
        QTest::newRow("bottom, from after the lateral wave") << 0 << false << 9.0;
    }
    void depthScaleTicks()
    {
        QFETCH(int, side);
        QFETCH(bool, reversed);
        QFETCH(double, start);
        const double window = 10.23;
        const double velocity = 5.92;
        const double separation = 50.0;
        const int extent = 400;
        const QSharedPointer<const hmi::model::TofdDepthSource> depths(
            new hmi::model::TofdDepthSource(window, start, 0.0, 0.0, separation, velocity, false));
        hmi::model::ValueRecordPtr record = hmi::model::makeValueRecord();
        record->setSource(new hmi::model::DepthScaleSource(depths, 1.0));
        ScaleBar ruler(nullptr, side, StyleHandle(StyleKind::ZAxis));
        sizeRuler(ruler, extent);
        ruler.setReversed(reversed);
        QVERIFY(ruler.setValueRecord(record));
        // Gives the share of the ruler that a time should take, worked out apart from the ruler's
        // own conversion. From a start of 5 us the lateral wave lies at 3.45 / 10.23, about 0.34,
        // or 0.66 when reversed.
        const auto shareOfTime = [&](double time) {
            const double fraction = (time - start) / window;
            return reversed ? 1.0 - fraction : fraction;
        };
        const double lateralWave = separation / velocity;
        QList<RulerTick> inside;
        for (const RulerTick& tick : ruler.ticks()) {
            QVERIFY(std::isfinite(tick.value) && tick.value >= 0.0);
            // The sound runs down to the point and up again, each way the hypotenuse of half the
            // separation and the depth. For 25 mm that is 2 * 35.36 / 5.92, about 11.94 us.
            const double time = 2.0 * std::hypot(separation / 2.0, tick.value) / velocity;
            // The list may hold ticks that arrive before the window starts, such as shallow depths
            // when it starts at 9 us. They have no place on the ruler to compare with.
            if (time < start)
                continue;
            const QString at = QStringLiteral("%1 mm at %2").arg(tick.value).arg(tick.pixel);
            // One pixel is allowed because the tick is rounded to a whole pixel and the expected
            // place is not.
            QVERIFY2(std::abs(tick.pixel - extent * shareOfTime(time)) <= 1.0, qPrintable(at));
            if (tick.pixel >= 0 && tick.pixel <= extent)
                inside << tick;
        }
        QVERIFY(inside.size() >= 3);
        // The order of the list depends on the side, so the ticks are sorted by depth before the
        // gaps are compared.
        std::sort(inside.begin(), inside.end(), [](const RulerTick& a, const RulerTick& b) { return a.value < b.value; });
        const auto spacing = [](const RulerTick& a, const RulerTick& b) { return std::abs(a.pixel - b.pixel); };
        // Near the surface a change of depth hardly lengthens the path, so the shallow gap must be
        // clearly smaller than the deep one. The added pixel keeps mere rounding from satisfying
        // this; with three ticks or more the two gaps are different ones.
        QVERIFY(spacing(inside[0], inside[1]) + 1 < spacing(inside[inside.size() - 2], inside.last()));

        // Both results start at -1, which no check below accepts, so a call that returned true
        // without filling its result would be noticed.
        double value = -1.0;
        double share = -1.0;
        if (start < lateralWave) {
            QVERIFY(ruler.shareOfValue(0.0, share));
            QVERIFY(std::abs(share - shareOfTime(lateralWave)) < 1e-9);
            // Half-way between the start and the lateral wave, at about 6.72 us, the ruler reads
            // depth 0. Many shares thus lead to 0, but depth 0 leads back to one share only, that
            // of the lateral wave.
            QVERIFY(ruler.valueAtShare(shareOfTime(0.5 * (start + lateralWave)), value));
            QCOMPARE(value, 0.0);
        }
        // A depth of 25 mm arrives at about 11.94 us, inside both windows of the rows, so the
        // conversion can be checked there and back in every row.
        const double wall = 2.0 * std::hypot(separation / 2.0, 25.0) / velocity;
        QVERIFY(ruler.valueAtShare(shareOfTime(wall), value));
        QVERIFY(std::abs(value - 25.0) < 1e-9);
        QVERIFY(ruler.shareOfValue(25.0, share));
        QVERIFY(std::abs(share - shareOfTime(wall)) < 1e-9);
        QVERIFY(!ruler.labelPlacements().isEmpty());
    }

    // A range given from high to low runs the values the other way: the same ticks and
    // labels as the rising range, each at the mirrored pixel.
    void fallingRange_data()
    {
        // In these rows low is the value at the start of the ruler and is the larger number, as a
        // falling range is passed.
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("top 100 to 0") << 1 << 100.0 << 0.0;
        QTest::newRow("left 28.5 to 6.5") << 3 << 28.5 << 6.5;
        QTest::newRow("bottom 70 to 40") << 0 << 70.0 << 40.0;
    }

    void fallingRange()
    {
        QFETCH(int, side);
        QFETCH(double, low);
        QFETCH(double, high);
        ScaleBar rising(nullptr, side, StyleHandle(StyleKind::XAxis));
        ScaleBar falling(nullptr, side, StyleHandle(StyleKind::XAxis));
        sizeRuler(rising, 400);
        sizeRuler(falling, 400);
        // The arguments are swapped here to make the rising twin: for the row 70 to 40 this ruler
        // runs from 40 to 70.
        QVERIFY(rising.setRange(high, low));
        QVERIFY(falling.setRange(low, high));
        const QList<RulerTick> expected = rising.ticks();
        const QList<RulerTick> ticks = falling.ticks();
        QVERIFY(expected.size() >= 3);
        QCOMPARE(ticks.size(), expected.size());
        for (int i = 0; i < ticks.size(); ++i) {
            // The two lists match index by index, so the order of the list follows the values and
            // not the direction of the range.
            QCOMPARE(ticks[i].value, expected[i].value);
            // Each position is rounded on its own, and a half can go one way on the rising ruler
            // and the other way on its mirror, hence one pixel of play.
            QVERIFY(std::abs(ticks[i].pixel - (400 - expected[i].pixel)) <= 1);
        }
        QVERIFY(!falling.labelPlacements().isEmpty());
    }

    void hidingAnnouncesTicks()
    {
        QWidget parent;
        auto* ruler = new ScaleBar(&parent, 3, StyleHandle(StyleKind::ZAxis));
        // The ruler is shown along with its parent, so the hide() below is a real change. The spy
        // comes after this, which leaves out signals from the showing itself.
        parent.show();
        QSignalSpy changed(ruler, &ScaleBar::ticksChanged);
        ruler->hide();
        QCOMPARE(changed.count(), 1);
        QVERIFY(ruler->isHidden());
    }

    // Between two labelled ticks the intermediate ones go short, middle, short.
    void intermediateTicksAlternate_data()
    {
        // Starts at 3 and -41 check that the pattern hangs on the labelled ticks and not on the
        // start of the ruler.
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("low");
        QTest::newRow("bottom from 3") << 0 << 3.0;
        QTest::newRow("left from -41") << 3 << -41.0;
    }

    void intermediateTicksAlternate()
    {
        QFETCH(int, side);
        QFETCH(double, low);
        ScaleBar ruler(nullptr, side, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 800, 41);
        QVERIFY(ruler.setRange(low, low + 100.0));
        const QVector<TickMark> marks = ruler.tickMarks();
        const int labelled = ruler.ticks().size();
        QVERIFY(labelled >= 3);
        // The first mark in the list is taken as a labelled one and gives the length that
        // identifies the others. The last check of the test confirms that no mark is longer.
        const int longLength = marks.first().length;
        QVector<TickMark> sorted = marks;
        std::sort(sorted.begin(), sorted.end(), [](const TickMark& a, const TickMark& b) { return a.pixel < b.pixel; });
        // Walk from the first labelled tick on; after each one the pattern starts again.
        int place = -1;
        // Place stays at -1 until the first labelled tick, so the marks before it, which belong to
        // an incomplete interval, are left out.
        int intervals = 0;
        QVector<int> pattern;
        for (const TickMark& mark : sorted) {
            if (mark.length == longLength) {
                // From the second labelled tick on, the marks gathered since the previous one form
                // a whole interval: three of them, the outer two equal and shorter than the middle
                // one.
                if (place >= 0) {
                    QCOMPARE(pattern.size(), 3);
                    QVERIFY(pattern[0] < pattern[1]);
                    QCOMPARE(pattern[2], pattern[0]);
                    ++intervals;
                }
                place = 0;
                pattern.clear();
            } else if (place >= 0) {
                pattern.append(mark.length);
            }
        }
        // One interval fewer than the labelled ticks shows that each of them was recognised by its
        // length. Otherwise a missing one would merge two intervals or go unnoticed at an end.
        QCOMPARE(intervals, labelled - 1);
        QVERIFY(std::all_of(marks.begin(), marks.end(), [&](const TickMark& m) { return m.length <= longLength; }));
    }

    // --- labels -------------------------------------------------------------------------

    void labelsInsideTheRuler_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("reversed");
        // Each of the four sides gets a plain and a reversed row, eight in all, because both the
        // side and the direction shift where the first label lands.
        for (int side = 0; side < 4; ++side) {
            QTest::addRow("side %d", side) << side << false;
            QTest::addRow("side %d reversed", side) << side << true;
        }
    }

    // The unit follows the first label with room for it, once per paint, and every label
    // lies inside the ruler.
    void labelsInsideTheRuler()
    {
        QFETCH(int, side);
        QFETCH(bool, reversed);
        ScaleBar ruler(nullptr, side, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 600, 30);
        ruler.setUnit(hmi::LengthMm);
        ruler.setReversed(reversed);
        QVERIFY(ruler.setRange(3.0, 103.0));
        // The second round asks again without any change in between. The unit has to return on the
        // first label, so whether it has been placed must not be remembered from one paint to the
        // next.
        for (int paint = 0; paint < 2; ++paint) {
            const QVector<RulerLabel> labels = ruler.labelPlacements();
            QVERIFY(labels.size() >= 2);
            QVERIFY2(labels.first().text.endsWith(QLatin1String("mm")), qPrintable(labels.first().text));
            for (int i = 1; i < labels.size(); ++i)
                QVERIFY2(!labels[i].text.contains(QLatin1String("mm")), qPrintable(labels[i].text));
            // The whole box is checked, not just its position, so a label at either end of the
            // ruler has to fit completely.
            for (const RulerLabel& label : labels)
                QVERIFY2(ruler.rect().contains(label.box), qPrintable(label.text));
        }
    }

    void noLabelsWhenTheStyleHidesThem()
    {
        StyleHandle style(StyleKind::XAxis);
        // The flag is cleared before the ruler is given the style. It turns off the texts only;
        // the ticks must still be there, as checked below.
        style.style().auxFlag = false;
        ScaleBar ruler(nullptr, 0, style);
        sizeRuler(ruler, 600);
        QVERIFY(ruler.setRange(0.0, 100.0));
        QVERIFY(!ruler.ticks().isEmpty());
        QVERIFY(ruler.labelPlacements().isEmpty());
    }

    // --- markers --------------------------------------------------------------------------

    void markerHandleAt_data()
    {
        // Markers as "index:kind:start:end" in pixels of a 200-pixel ruler, all shown with
        // handles unless marked "-hidden" or "-plain".
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<int>("pixel");
        QTest::addColumn<QString>("hit");
        // Marker 1 of kind 2 from pixel 50 to 150 is the common case; the rows below change one
        // thing at a time against it.
        const QStringList range{"1:2:50:150"};
        // A handle answers some pixels around its place: 52 still meets the start at 50, and 146
        // the end at 150.
        QTest::newRow("start handle") << 0 << range << 52 << "1/0";
        QTest::newRow("end handle") << 0 << range << 146 << "1/1";
        QTest::newRow("body") << 0 << range << 100 << "1/2";
        QTest::newRow("outside") << 0 << range << 30 << "5/3";
        QTest::newRow("vertical body") << 2 << range << 100 << "1/2";
        QTest::newRow("hidden") << 0 << QStringList{"1:2:50:150-hidden"} << 50 << "5/3";
        QTest::newRow("handles not shown") << 0 << QStringList{"1:2:50:150-plain"} << 50 << "5/3";
        // The end is set at 150, but a marker of kind 0 has no handle there, so the press meets
        // nothing.
        QTest::newRow("single handle, no end") << 0 << QStringList{"1:0:50:150"} << 150 << "5/3";
        // Both start handles lie at 60. Kind 2 beats kind 0, although marker 1 is the lower index.
        QTest::newRow("higher kind wins") << 0 << QStringList{"1:0:60:60", "2:2:60:100"} << 60 << "2/0";
        // With equal kinds the later marker does not replace the earlier one, so overlapping
        // ranges give the one with the lower index.
        QTest::newRow("equal kinds keep the first") << 0 << QStringList{"1:2:60:100", "2:2:60:120"} << 60 << "1/0";
        // Pixel 100 lies on the body of marker 1 and on the handle of marker 3. The handle wins
        // even with the lower kind; otherwise a marker inside a wide range could not be grabbed.
        QTest::newRow("handle over body") << 0 << QStringList{"1:2:50:150", "3:0:100:100"} << 100 << "3/0";
        // Pixel 102 is within reach of both handles, at 100 and 104, and the start is preferred.
        QTest::newRow("start before end") << 0 << QStringList{"4:2:100:104"} << 102 << "4/0";
    }

    void markerHandleAt()
    {
        QFETCH(int, side);
        QFETCH(QStringList, markers);
        QFETCH(int, pixel);
        QFETCH(QString, hit);
        ScaleBar ruler(nullptr, side, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 200);
        for (const QString& text : markers) {
            // The part before the dash holds the numbers and is split at the colons into index,
            // kind, start and end. Text without a dash is taken whole.
            const QStringList fields = text.section(QLatin1Char('-'), 0, 0).split(QLatin1Char(':'));
            const int index = fields[0].toInt();
            ruler.setMarkerKind(index, fields[1].toInt());
            ruler.setMarkerStartFraction(index, fields[2].toDouble() / 200.0);
            ruler.setMarkerEndFraction(index, fields[3].toDouble() / 200.0);
            // A marker stays hidden until showMarker is called. The "-hidden" row still turns the
            // handles on below, so visibility is all that differs from the plain case.
            if (!text.endsWith(QLatin1String("-hidden")))
                ruler.showMarker(index);
            ruler.setMarkerHandlesShown(index, !text.endsWith(QLatin1String("-plain")));
        }
        QCOMPARE(hitText(ruler.markerHandleAt(along(ruler, pixel))), hit);
    }

    void rulerDrag_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("pressAt");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("cursorShape");
        // A range from 50 to 150, dragged by 30 pixels.
        QTest::newRow("start handle") << 0 << 50 << 80.0 << 150.0 << int(Qt::SizeHorCursor);
        // The cursor follows the direction of the ruler for a handle, horizontal or vertical, and
        // is the same on both for the whole marker.
        QTest::newRow("end handle") << 2 << 150 << 50.0 << 180.0 << int(Qt::SizeVerCursor);
        QTest::newRow("whole marker") << 0 << 100 << 80.0 << 180.0 << int(Qt::SizeAllCursor);
    }

    void rulerDrag()
    {
        QFETCH(int, side);
        QFETCH(int, pressAt);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, cursorShape);
        ScaleBar ruler(nullptr, side, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 200);
        ruler.setMarkerKind(1, 2);
        ruler.setMarkerStartFraction(1, 0.25);
        ruler.setMarkerEndFraction(1, 0.75);
        ruler.showMarker(1);
        ruler.setMarkerHandlesShown(1, true);
        QSignalSpy moved(&ruler, &ScaleBar::rangeChanged);

        // The right button must not start a drag, even exactly on a handle.
        QTest::mousePress(&ruler, Qt::RightButton, Qt::NoModifier, along(ruler, pressAt));
        QCOMPARE(ruler.dragMarker(), ScaleBar::noMarker);
        QTest::mousePress(&ruler, Qt::LeftButton, Qt::NoModifier, along(ruler, pressAt));
        QCOMPARE(ruler.dragMarker(), 1);
        QCOMPARE(int(ruler.cursor().shape()), cursorShape);
        // Two moves, to 10 and then 30 pixels from the press, have to shift the marker by 30 in
        // all. Adding each distance from the press would give 40 and end at 90 instead of 80.
        dragTo(&ruler, along(ruler, pressAt + 10));
        dragTo(&ruler, along(ruler, pressAt + 30));
        // One signal per move, with the marker's index as its argument, so a listener can follow
        // the drag while it runs.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.last().at(0).toInt(), 1);
        QCOMPARE(ruler.markerStartPixel(1), start);
        QCOMPARE(ruler.markerEndPixel(1), end);
        QTest::mouseRelease(&ruler, Qt::LeftButton, Qt::NoModifier, along(ruler, pressAt + 30));
        QCOMPARE(ruler.dragMarker(), ScaleBar::noMarker);
        QCOMPARE(ruler.dragPart(), int(ScaleBar::NoPart));
        QCOMPARE(ruler.cursor().shape(), Qt::ArrowCursor);
        // This move still reports the left button as held, yet nothing may follow it: the release
        // ended the drag, and the ruler goes by its own drag state.
        dragTo(&ruler, along(ruler, pressAt + 60));
        QCOMPARE(moved.count(), 2);
    }

    void originFollowsTheRange()
    {
        ScaleBar ruler(nullptr, 0, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 200);
        QVERIFY(ruler.setRange(0.0, 100.0));
        // The origin is given as a value on the ruler's scale: 25 of 100 lies at pixel 50 of 200.
        // It is kept as a value, so after the range shrinks to 50 the same origin moves to pixel
        // 100.
        ruler.setOrigin(25.0);
        QVERIFY(ruler.isMarkerVisible(ScaleBar::originMarker));
        QCOMPARE(ruler.markerStartPixel(ScaleBar::originMarker), 50.0);
        QVERIFY(ruler.setRange(0.0, 50.0));
        QCOMPARE(ruler.markerStartPixel(ScaleBar::originMarker), 100.0);
        // setRange returns false when the range is the one already set, so its result means
        // "changed".
        QVERIFY(!ruler.setRange(0.0, 50.0));
        ruler.clearOrigin();
        QVERIFY(!ruler.isMarkerVisible(ScaleBar::originMarker));
    }

    // The view item sets a ruler's origin and its colour again on every poll of the
    // encoder: only a marker that moves or takes another colour paints the ruler again.
    void originPaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<double>("origin");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("painted");
        QTest::newRow("the same origin and colour") << 25.0 << QColor(Qt::red) << false;
        // 25.1 lies at 50.2, which rounds to the same pixel 50 as before, so nothing on the screen
        // would differ. An origin of 40 moves to pixel 80 and has to be painted.
        QTest::newRow("the origin on the same pixel") << 25.1 << QColor(Qt::red) << false;
        QTest::newRow("another origin") << 40.0 << QColor(Qt::red) << true;
        QTest::newRow("another colour") << 25.0 << QColor(Qt::green) << true;
    }
    void originPaintsOnlyWhatChanged()
    {
        QFETCH(double, origin);
        QFETCH(QColor, colour);
        QFETCH(bool, painted);
        ScaleBar ruler(nullptr, 0, StyleHandle(StyleKind::XAxis));
        sizeRuler(ruler, 200);
        QVERIFY(ruler.setRange(0.0, 100.0));
        ruler.setOrigin(25.0);
        ruler.setMarkerColour(ScaleBar::originMarker, Qt::red);
        // Counts the paint events that reach the ruler. It is made before show(), so the wait
        // below can see the first paint.
        uitest::EventCounter paints(&ruler, QEvent::Paint);
        ruler.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ruler));
        QTRY_VERIFY(paints.count > 0);
        // Showing a window can bring more than one paint. The pause lets them pass before the
        // counter is set to zero, so what is counted later comes from the setters.
        QTest::qWait(50);
        paints.count = 0;
        for (int poll = 0; poll < 3; ++poll) {
            ruler.setOrigin(origin);
            ruler.setMarkerColour(ScaleBar::originMarker, colour);
            // A repaint asked for with update() waits in the event loop, so the loop has to run
            // before the count can say anything.
            QTest::qWait(20);
        }
        QCOMPARE(paints.count > 0, painted);
    }

    // The view item sets the colour range before it places the scale: the handles keep
    // their share of the bar through the resize and the turn to a vertical side.
    void markersKeepTheirFractions()
    {
        ColourScaleBar scale;
        prepareColourScale(scale, 1, 200, 0.2, 0.8);
        QCOMPARE(scale.markerStartPixel(colourAxis), 40.0);
        // The shares 0.2 and 0.8 stay and the pixels follow: 40 becomes 80 when the bar grows from
        // 200 to 400.
        scale.resize(400, 20);
        QCOMPARE(scale.markerStartPixel(colourAxis), 80.0);
        QCOMPARE(scale.markerEndPixel(colourAxis), 320.0);
        scale.resize(20, 100);
        // On a vertical side the scale runs from the bottom up, so on 100 pixels the low end at
        // 0.2 lands at 80 and the high end at 0.8 at 20.
        scale.setSide(2);
        QVERIFY(scale.reversed());
        QCOMPARE(scale.markerStartPixel(colourAxis), 80.0);
        QCOMPARE(scale.markerEndPixel(colourAxis), 20.0);
        // What the item stores for a vertical scale: 1 minus the normalised positions.
        QCOMPARE(1.0 - scale.markerStartFraction(colourAxis), 0.2);
        // The fractions read back count from the top of a vertical bar: the low handle at pixel 80
        // of 100 reads 0.8, although it was set as 0.2. A caller that stores them has to turn them
        // round, or low and high change places.
        QCOMPARE(1.0 - scale.markerEndFraction(colourAxis), 0.8);
    }

    void ticksDrawnFromTheViewEdge_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("reversed");
        for (int side = 0; side < 4; ++side)
            QTest::addRow("side %d", side) << side << (side % 2 == 1);
    }

    // Every labelled tick touches the edge next to the view; between ticks that edge shows
    // the background.
    void ticksDrawnFromTheViewEdge()
    {
        QFETCH(int, side);
        QFETCH(bool, reversed);
        const StyleHandle style(StyleKind::XAxis);
        ScaleBar ruler(nullptr, side, style);
        sizeRuler(ruler, 400, 25);
        ruler.setReversed(reversed);
        ruler.setTickColour(Qt::red);
        // The range begins and ends on round values, so the first tick lies at pixel 0 and no tick
        // falls outside the picture that is read below.
        QVERIFY(ruler.setRange(0.0, 100.0));
        // grab() paints the widget into a pixmap without showing it, so the pixels do not depend
        // on a window or a screen.
        const QImage picture = ruler.grab().toImage();
        // Used below as the coordinate of the far row or column, so it has to be the thickness
        // minus one: 24 for a ruler 25 thick.
        const int thickness = ruler.widgetExtentAcrossAxis();
        auto viewEdge = [&](int pixel) {
            // The edge next to the view depends on the side: a ruler below the view touches it
            // with its top row, one above with its bottom row, one to the right with its first
            // column and one to the left with its last.
            switch (side) {
            case 0:
                return QPoint(pixel, 0);
            case 1:
                return QPoint(pixel, thickness);
            case 2:
                return QPoint(0, pixel);
            default:
                return QPoint(thickness, pixel);
            }
        };
        const QList<RulerTick> ticks = ruler.ticks();
        QVERIFY(ticks.size() >= 3);
        for (const RulerTick& tick : ticks)
            QCOMPARE(QColor(picture.pixel(viewEdge(tick.pixel))), QColor(Qt::red));
        // The pixel half-way between two labelled ticks belongs to the middle one of the
        // intermediate ticks. One pixel further the edge is bare background.
        const int between = (ticks[0].pixel + ticks[1].pixel) / 2 + 1;
        QCOMPARE(QColor(picture.pixel(viewEdge(between))).rgb(), style.color().rgb());
    }

    void background_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void background()
    {
        QFETCH(bool, enabled);
        const StyleHandle style(StyleKind::ZAxis);
        ScaleBar ruler(nullptr, 0, style);
        sizeRuler(ruler, 100);
        ruler.setEnabled(enabled);
        // No range has been set, so no tick or label can cover the point that is read below.
        const QImage picture = ruler.grab().toImage();
        QCOMPARE(QColor(picture.pixel(50, 10)).rgb(), (enabled ? style.color() : style.darkColor()).rgb());
    }

    // --- colour scale -------------------------------------------------------------------

    void resetRange_data()
    {
        // A reset spreads the range over the whole bar. On a vertical scale low is at the bottom,
        // so the low end gets the largest pixel: 150 and 0 for a length of 150.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("horizontal 200") << 0 << 200 << 0.0 << 200.0;
        QTest::newRow("vertical 150, reversed") << 2 << 150 << 150.0 << 0.0;
    }

    void resetRange()
    {
        QFETCH(int, side);
        QFETCH(int, length);
        QFETCH(double, low);
        QFETCH(double, high);
        ColourScaleBar scale;
        prepareColourScale(scale, side, length, 0.3, 0.6);
        QSignalSpy changed(&scale, &ScaleBar::rangeChanged);
        scale.resetRange();
        QCOMPARE(scale.markerStartPixel(colourAxis), low);
        QCOMPARE(scale.markerEndPixel(colourAxis), high);
        // Both ends move, but listeners are told once, after which they find a complete range.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), colourAxis);
    }

    void widenThenNarrow_data()
    {
        // The handles are placed at the first length and the scale is then resized to the second,
        // which is how a row gets positions between two pixels.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("resizeTo");
        QTest::addColumn<double>("widenedLow");
        QTest::addColumn<double>("widenedHigh");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Handles at 60 and 140 of 200; a step of ceil(extent / 20) pixels.
        QTest::newRow("whole pixels") << 0 << 200 << 200 << 50.0 << 150.0 << 60.0 << 140.0;
        // On a vertical scale the low handle is at the larger pixel, so widening adds the step to
        // it: 140 becomes 150, and the high one goes from 60 to 50.
        QTest::newRow("vertical") << 3 << 200 << 200 << 150.0 << 50.0 << 140.0 << 60.0;
        // 201 wide: the handles sit at 60.3 and 140.7, truncated before they move by 11.
        QTest::newRow("fractions truncated") << 0 << 200 << 201 << 49.0 << 151.0 << 60.0 << 140.0;
    }

    void widenThenNarrow()
    {
        QFETCH(int, side);
        QFETCH(int, width);
        QFETCH(int, resizeTo);
        QFETCH(double, widenedLow);
        QFETCH(double, widenedHigh);
        QFETCH(double, low);
        QFETCH(double, high);
        ColourScaleBar scale;
        prepareColourScale(scale, side, width, 0.3, 0.7);
        if (scale.isVertical())
            scale.resize(20, resizeTo);
        else
            scale.resize(resizeTo, 20);
        QSignalSpy changed(&scale, &ScaleBar::rangeChanged);
        scale.widenRange();
        QCOMPARE(scale.markerStartPixel(colourAxis), widenedLow);
        QCOMPARE(scale.markerEndPixel(colourAxis), widenedHigh);
        // Narrowing starts from the whole pixels that widening left, 49 and 151 in the third row.
        // It ends at 60 and 140, so the fractions of 60.3 and 140.7 do not come back.
        scale.narrowRange();
        QCOMPARE(scale.markerStartPixel(colourAxis), low);
        QCOMPARE(scale.markerEndPixel(colourAxis), high);
        QCOMPARE(changed.count(), 2);
    }

    void handleText_data()
    {
        // A signed scale runs from -100 to 100 over the bar, an unsigned one from 0 to 100, so
        // pixel 100 of 200 reads 0 or 50. Vertical bars count from the bottom: pixel 150 is a
        // quarter of the way up. The texts are compared exactly, including the space before the
        // percent sign, which not every row has.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("unsignedValues");
        QTest::addColumn<double>("pixel");
        QTest::addColumn<bool>("low");
        QTest::addColumn<QString>("text");
        // A 200-pixel bar with a full scale of 100; other kinds a value record 0 to 50.
        QTest::newRow("signed middle") << 0 << 26 << false << 100.0 << true << "0%";
        QTest::newRow("signed end") << 0 << 26 << false << 200.0 << false << "100 %";
        QTest::newRow("signed start") << 0 << 26 << false << 0.0 << false << "-100 %";
        QTest::newRow("unsigned middle") << 0 << 26 << true << 100.0 << false << "50 %";
        QTest::newRow("vertical top") << 2 << 26 << false << 0.0 << true << "100 %";
        QTest::newRow("vertical quarter") << 3 << 26 << true << 150.0 << false << "25 %";
        QTest::newRow("length horizontal") << 0 << 2 << false << 100.0 << true << "25.0mm";
        // Pixel 50 from the top is three quarters of the way up, and 0.75 of the record's 50 gives
        // 37.5.
        QTest::newRow("length vertical") << 2 << 2 << false << 50.0 << true << "37.5mm";
    }

    void handleText()
    {
        QFETCH(int, side);
        QFETCH(int, unit);
        QFETCH(bool, unsignedValues);
        QFETCH(double, pixel);
        QFETCH(bool, low);
        QFETCH(QString, text);
        ColourScaleBar scale;
        prepareColourScale(scale, side, 200, 0.0, 1.0);
        scale.setUnit(unit);
        scale.setGradient({}, unsignedValues, 100.0);
        // The record is set in every row. The percentage rows must leave it aside and use the full
        // scale given to setGradient.
        QVERIFY(scale.setRange(0.0, 50.0));
        QCOMPARE(scale.handleText(pixel, low), text);
    }

    // A handle never reaches the other one; a refused move keeps the last position, so the
    // next one measures from the last accepted place.
    void dragColourHandles_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("pressAt");
        QTest::addColumn<QVector<int>>("moves");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("rangeSignals");
        // A range from 60 to 140 of 200 (vertical: 140 to 60, low below high).
        QTest::newRow("low handle") << 0 << 60 << QVector<int>{70} << 70.0 << 140.0 << 1;
        // Landing exactly on the other handle is refused too, so a range never shrinks to nothing
        // by dragging. A refused move sends no signal.
        QTest::newRow("low onto high") << 0 << 60 << QVector<int>{140} << 60.0 << 140.0 << 0;
        // 70 is accepted and 170 refused, so the move to 80 counts from 70 and adds 10. Had the
        // refused place been remembered, it would count -90 and put the handle at -20.
        QTest::newRow("low past high, then back") << 0 << 60 << QVector<int>{70, 170, 80} << 80.0 << 140.0 << 2;
        QTest::newRow("high onto low") << 0 << 140 << QVector<int>{60} << 60.0 << 140.0 << 0;
        // Dragging the body shifts both ends by the same 300 pixels and keeps the width of 80. The
        // ends are not held back at the end of the bar.
        QTest::newRow("whole range beyond the bar") << 0 << 100 << QVector<int>{400} << 360.0 << 440.0 << 1;
        // On a vertical scale low is at the larger pixel, so the test for "past the other handle"
        // has to turn round with the direction.
        QTest::newRow("vertical low up to high") << 2 << 140 << QVector<int>{60} << 140.0 << 60.0 << 0;
        QTest::newRow("vertical low up") << 2 << 140 << QVector<int>{100} << 100.0 << 60.0 << 1;
        QTest::newRow("vertical high down to low") << 2 << 60 << QVector<int>{140} << 140.0 << 60.0 << 0;
    }

    void dragColourHandles()
    {
        QFETCH(int, side);
        QFETCH(int, pressAt);
        QFETCH(QVector<int>, moves);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, rangeSignals);
        ColourScaleBar scale;
        prepareColourScale(scale, side, 200, 0.3, 0.7);
        scale.setUnit(ColourScaleBar::amplitudeKind);
        scale.setGradient({}, false, 100.0);
        QSignalSpy changed(&scale, &ScaleBar::rangeChanged);
        QTest::mousePress(&scale, Qt::LeftButton, Qt::NoModifier, along(scale, pressAt));
        QVERIFY(scale.dragMarker() == colourAxis);
        for (int pixel : moves)
            dragTo(&scale, along(scale, pixel));
        QCOMPARE(scale.markerStartPixel(colourAxis), low);
        QCOMPARE(scale.markerEndPixel(colourAxis), high);
        QCOMPARE(changed.count(), rangeSignals);
        // The release comes after the positions are checked and must clear the drag even when the
        // last move was refused.
        QTest::mouseRelease(&scale, Qt::LeftButton, Qt::NoModifier, along(scale, moves.last()));
        QCOMPARE(hitText({scale.dragMarker(), scale.dragPart()}), QStringLiteral("5/3"));
    }

    void hoverCursor_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("pixel");
        QTest::addColumn<int>("shape");
        // A range from 60 to 140 of 200 (vertical: 140 to 60).
        QTest::newRow("over the range") << 0 << 100 << int(Qt::SizeAllCursor);
        QTest::newRow("over a handle") << 0 << 140 << int(Qt::SizeHorCursor);
        QTest::newRow("over a vertical handle") << 3 << 60 << int(Qt::SizeVerCursor);
        QTest::newRow("over nothing") << 0 << 20 << int(Qt::ArrowCursor);
    }

    void hoverCursor()
    {
        QFETCH(int, side);
        QFETCH(int, pixel);
        QFETCH(int, shape);
        QWidget parent;
        auto* scale = new ColourScaleBar(&parent);
        prepareColourScale(*scale, side, 200, 0.3, 0.7);
        // A cursor that no row expects is set first, so the row over nothing shows that the arrow
        // is put back and not merely left as it was.
        scale->setCursor(Qt::CrossCursor);
        QMouseEvent hover(QEvent::MouseMove, along(*scale, pixel), scale->mapToGlobal(along(*scale, pixel)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Qt drops a move without buttons for a widget that has no mouse tracking, so a changed
        // cursor also shows that the scale has tracking turned on.
        QApplication::sendEvent(scale, &hover);
        QCOMPARE(int(scale->cursor().shape()), shape);
        QCOMPARE(scale->dragMarker(), ScaleBar::noMarker);
    }

    void dragShowsHandleValues()
    {
        ColourScaleBar scale;
        prepareColourScale(scale, 0, 200, 0.3, 0.7);
        scale.setUnit(ColourScaleBar::amplitudeKind);
        scale.setGradient({}, false, 100.0);
        scale.show();
        QTest::mousePress(&scale, Qt::LeftButton, Qt::NoModifier, along(scale, 100));
        // Pressed on the body, both ends move by 10 to 70 and 150. On a signed scale these read
        // -30 and 50, and the tooltip names both.
        dragTo(&scale, along(scale, 110));
        QCOMPARE(QToolTip::text(), QStringLiteral("-30% to 50 %"));
        QTest::mouseRelease(&scale, Qt::LeftButton, Qt::NoModifier, along(scale, 110));
        // The low handle now sits at 70 because of the first drag. Moved on its own to 80 it reads
        // -20, and only its value is shown.
        QTest::mousePress(&scale, Qt::LeftButton, Qt::NoModifier, along(scale, 70));
        dragTo(&scale, along(scale, 80));
        QCOMPARE(QToolTip::text(), QStringLiteral("-20%"));
        // A refused move shows nothing new.
        dragTo(&scale, along(scale, 170));
        QCOMPARE(QToolTip::text(), QStringLiteral("-20%"));
        QTest::mouseRelease(&scale, Qt::LeftButton, Qt::NoModifier, along(scale, 170));
        // The tooltip belongs to the application and not to this scale, so it is hidden lest it
        // stay for the next test.
        QToolTip::hideText();
    }

    void doubleClick_data()
    {
        // A double click on the body spreads the range over the whole bar, as resetRange does. On
        // a handle or beside the range it changes nothing and sends no signal.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("pixel");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("rangeSignals");
        // A range from 60 to 140 of 200.
        QTest::newRow("on the range") << 0 << 100 << 0.0 << 200.0 << 1;
        QTest::newRow("vertical, on the range") << 2 << 100 << 200.0 << 0.0 << 1;
        QTest::newRow("away from the range") << 0 << 20 << 60.0 << 140.0 << 0;
        QTest::newRow("on a handle") << 0 << 60 << 60.0 << 140.0 << 0;
    }

    void doubleClick()
    {
        QFETCH(int, side);
        QFETCH(int, pixel);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, rangeSignals);
        ColourScaleBar scale;
        prepareColourScale(scale, side, 200, 0.3, 0.7);
        QSignalSpy changed(&scale, &ScaleBar::rangeChanged);
        // mouseDClick sends ordinary presses and releases as well. They may start a drag but do
        // not move it, so the one signal comes from the reset alone.
        QTest::mouseDClick(&scale, Qt::LeftButton, Qt::NoModifier, along(scale, pixel));
        QCOMPARE(scale.markerStartPixel(colourAxis), low);
        QCOMPARE(scale.markerEndPixel(colourAxis), high);
        QCOMPARE(changed.count(), rangeSignals);
        // The double click includes a press on the marker; the drag it could begin must not be
        // left open.
        QCOMPARE(hitText({scale.dragMarker(), scale.dragPart()}), QStringLiteral("5/3"));
    }

    void gradient_data()
    {
        // The first colour is at the left or the bottom, the last at the right or the top. An
        // unsigned bar begins at the middle stop, half-way from black to white, which is a grey of
        // about 128.
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("unsignedValues");
        QTest::addColumn<QPoint>("firstEnd");
        QTest::addColumn<QPoint>("lastEnd");
        QTest::addColumn<int>("firstGrey");
        // Black to white over the stops; an unsigned bar shows the upper half only.
        QTest::newRow("horizontal signed") << 0 << false << QPoint(0, 10) << QPoint(199, 10) << 0;
        QTest::newRow("horizontal unsigned") << 1 << true << QPoint(0, 10) << QPoint(199, 10) << 128;
        QTest::newRow("vertical signed") << 2 << false << QPoint(10, 199) << QPoint(10, 0) << 0;
        QTest::newRow("vertical unsigned") << 3 << true << QPoint(10, 199) << QPoint(10, 0) << 128;
    }

    void gradient()
    {
        QFETCH(int, side);
        QFETCH(bool, unsignedValues);
        QFETCH(QPoint, firstEnd);
        QFETCH(QPoint, lastEnd);
        QFETCH(int, firstGrey);
        ColourScaleBar scale;
        scale.setSide(side);
        scale.resize(scale.isVertical() ? QSize(20, 200) : QSize(200, 20));
        scale.setGradient({{0.0, Qt::black}, {1.0, Qt::white}}, unsignedValues, 100.0);
        const QImage picture = scale.grab().toImage();
        // One pixel of the bar covers a little more than one grey step, 255 / 200, so the
        // outermost pixel need not have exactly the colour of the stop.
        QVERIFY(qAbs(qGray(picture.pixel(firstEnd)) - firstGrey) <= 3);
        QVERIFY(qGray(picture.pixel(lastEnd)) >= 250);
    }

    void contextMenu()
    {
        RegistryWindow window;
        auto* palettes = new QAction(QStringLiteral("Palettes"), nullptr);
        // The scale finds its command under this name in the registry of the window around it, so
        // the name has to be the scale's own constant.
        window.registry.registerAction(QString::fromLatin1(ColourScaleBar::palettesCommand), palettes, 0);
        QSignalSpy palettesTriggered(palettes, &QAction::triggered);
        // A window command that is switched off is offered switched off.
        auto* properties = new QAction(QStringLiteral("Properties"), nullptr);
        properties->setEnabled(false);
        window.registry.registerAction(QString::fromLatin1(ColourScaleBar::propertiesCommand), properties, 0);
        auto* scale = new ColourScaleBar(&window);
        window.setCentralWidget(scale);
        window.show();
        // Prepared after the window is shown, because showing lays out the central widget and
        // would replace the length of 200 that the pixels below rely on.
        prepareColourScale(*scale, 0, 200, 0.3, 0.7);

        QStringList texts;
        QList<bool> enabled;
        // The menu's actions are read and triggered while it is open; the comparisons wait until
        // it has closed and use the copies.
        withContextMenu(scale, [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                texts << action->text();
                enabled << action->isEnabled();
            }
            // Entry 2 narrows the range by ceil(200 / 20) = 10 pixels at each end, from 60 and 140
            // to 70 and 130. Entry 3 runs the Palettes action of the window.
            menu->actions().at(2)->trigger();
            menu->actions().at(3)->trigger();
        });
        QCOMPARE(texts.size(), 5);
        // The parentheses keep the commas of the list from being taken as separate arguments of
        // the macro.
        QCOMPARE(enabled, (QList<bool>{true, true, true, true, false}));
        QCOMPARE(scale->markerStartPixel(colourAxis), 70.0);
        QCOMPARE(scale->markerEndPixel(colourAxis), 130.0);
        QCOMPARE(palettesTriggered.count(), 1);
    }

    void contextMenuWithoutWindow()
    {
        ColourScaleBar scale;
        prepareColourScale(scale, 0, 200, 0.3, 0.7);
        scale.show();
        withContextMenu(&scale, [&](QMenu* menu) {
            // The menu has the same five entries without a registry around the scale; the command
            // that needs one is shown switched off, not left out, so the positions stay the same.
            QCOMPARE(menu->actions().size(), 5);
            QVERIFY(!menu->actions().at(3)->isEnabled());
            // Entry 0 works on the scale alone and needs no window: it spreads the range over the
            // whole bar, 0 to 200.
            menu->actions().at(0)->trigger();
        });
        QCOMPARE(scale.markerStartPixel(colourAxis), 0.0);
        QCOMPARE(scale.markerEndPixel(colourAxis), 200.0);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs every slot of the class. The
// .moc file is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestScaleBar)
#include "tst_scalebar.moc"
