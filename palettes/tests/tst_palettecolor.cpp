// The colour ramp editor driven as the user drives it: presses, drags and double-clicks
// at the pixels its geometry gives, on a 620 x 110 ramp (contents from 0 to 619, span
// 600, band rows 35 to 74).

#include "palettes/palettecolor.h"
#include "palettes/palettecolorslider.h"
#include "palettes/popupvalue.h"
#include "ui/filedialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using hmi::palettes::PaletteColor;
using hmi::palettes::PaletteColorSlider;
using hmi::palettes::PopupValue;

namespace {
constexpr int rampWidth = 620;
constexpr int rampHeight = 110;
// The ramp keeps 10 pixels free at either end, half a marker's width, so 620 pixels leave a span
// of 600.
constexpr int rampSpan = rampWidth - 20;
constexpr int bandRow = 50;
constexpr int markerRow = 25; // below the label strip, above the band

// A marker is 20 pixels wide and centred on its stop, so its left edge is the stop's x less 10:
// position 0.25 gives 150 here and 160 from rampX().
int markerLeft(double position)
{
    return static_cast<int>(position * rampSpan);
}
// The point of the ramp at position p: the marker's line and tip stand there.
int rampX(double position)
{
    return static_cast<int>(10 + position * rampSpan);
}
// Stretching leaves positions a rounding away from the decimal ones.
bool sameStops(const QGradientStops& actual, const QGradientStops& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int index = 0; index < actual.size(); ++index) {
        // Positions may differ by 1e-12, but colours must match exactly. Stretching 0.6 from the
        // range 0.2 to 1.0 computes 0.4 / 0.8 in floating point, which need not give exactly 0.5.
        if (qAbs(actual.at(index).first - expected.at(index).first) > 1e-12
            || actual.at(index).second != expected.at(index).second)
            return false;
    }
    return true;
}
QGradientStops threeStops()
{
    return {{0.0, Qt::green}, {0.5, Qt::yellow}, {1.0, Qt::red}};
}
} // namespace

// Each test builds its own ramp through showRamp() and works on it by synthetic mouse events or
// direct calls. It then checks the stops, the markers' geometry and labels, the modified flag and
// the signals against each other, since a change has to reach all of them.
class TestPaletteColor : public QObject
{
    Q_OBJECT
    std::unique_ptr<PaletteColor> m_ramp;

    // The ramp shown with a copy of stops.
    PaletteColor& showRamp(QGradientStops stops, bool symmetric = false)
    {
        // Assigning the new ramp destroys the previous one, so a second call within a test would
        // leave the first call's reference dangling.
        m_ramp = std::make_unique<PaletteColor>(nullptr, 100, 0);
        m_ramp->resize(rampWidth, rampHeight);
        // setStops() rewrites the list it is given. Taking stops by value keeps that away from the
        // caller's list, which endStopsAreNotDragged() passes as fetched test data.
        m_ramp->setStops(stops, symmetric);
        m_ramp->show();
        // QVERIFY cannot be used here, because it returns without a value from a function that
        // must return a reference. qFatal ends the whole test program instead.
        if (!QTest::qWaitForWindowExposed(m_ramp.get()))
            qFatal("The ramp was not shown");
        return *m_ramp;
    }
    static void moveTo(PaletteColor& ramp, int x, int y)
    {
        // The left button goes into the held buttons, not into the button that caused the event,
        // as for a real drag. sendEvent() delivers before it returns, so the caller can check the
        // ramp at once, and coordinates outside the widget, such as -5, arrive unchanged.
        QMouseEvent move(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&ramp, &move);
    }
    static QList<double> positions(PaletteColor& ramp)
    {
        QList<double> result;
        for (const QGradientStop& stop : ramp.stops())
            result << stop.first;
        return result;
    }

private slots:
    // Qt Test calls this after each test function and after each data row, also when a check
    // failed and the test returned early.
    void cleanup()
    {
        m_ramp.reset();
        // The provider set by a test captures that test's local variables by reference, so it must
        // not outlive the test.
        hmi::ui::setNumberDialogProvider({});
    }

    void setStopsStretchesAndRewritesTheCallersList()
    {
        PaletteColor& ramp = showRamp({{0.0, Qt::blue}, {1.0, Qt::white}});
        QGradientStops given{{1.0, Qt::red}, {0.2, Qt::green}, {0.6, Qt::yellow}};
        ramp.setStops(given, false);
        // The range 0.2 to 1.0 is stretched to 0 to 1, so 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5. The
        // caller's list keeps its order and gets the new positions, while the ramp holds its stops
        // sorted.
        QVERIFY(sameStops(given, {{1.0, Qt::red}, {0.0, Qt::green}, {0.5, Qt::yellow}}));
        QVERIFY(sameStops(ramp.stops(), {{0.0, Qt::green}, {0.5, Qt::yellow}, {1.0, Qt::red}}));
        const auto& middle = ramp.rampStops().at(1);
        // The marker covers x 300 to 319 and is 110 - 35 = 75 pixels high, so it reaches down to
        // row 74, the band's last.
        QCOMPARE(middle.marker->geometry(), QRect(markerLeft(middle.position), 0, 20, rampHeight - 35));
        QCOMPARE(middle.marker->popup()->text(), QStringLiteral("50"));
        QVERIFY(!ramp.isModified());

        // Two stops are enough for a spread: 0.2 and 0.6 become 0 and 1, which read -100 and 100
        // on the symmetric scale.
        QGradientStops symmetric{{0.2, Qt::green}, {0.6, Qt::yellow}};
        ramp.setStops(symmetric, true);
        QCOMPARE(ramp.minimum(), -100.0);
        QCOMPARE(ramp.rampStops().at(0).marker->value(), -100.0);
        QCOMPARE(ramp.rampStops().at(1).marker->value(), 100.0);
    }

    // In these rows the lowest and highest positions coincide or do not exist, so there is no
    // range to stretch to 0 to 1.
    void setStopsWithoutASpreadKeepsTheRamp_data()
    {
        QTest::addColumn<QGradientStops>("given");
        QTest::newRow("no stop") << QGradientStops();
        QTest::newRow("one stop") << QGradientStops({{0.3, Qt::blue}});
        QTest::newRow("all at one position") << QGradientStops({{0.4, Qt::blue}, {0.4, Qt::white}, {0.4, Qt::black}});
    }
    void setStopsWithoutASpreadKeepsTheRamp()
    {
        QFETCH(QGradientStops, given);
        PaletteColor& ramp = showRamp(threeStops());
        // The click adds a fourth stop and sets the modified flag first. A refused list that still
        // replaced the ramp or cleared the flag would then show up below.
        QTest::mouseClick(&ramp, Qt::LeftButton, {}, QPoint(rampX(0.25), bandRow));
        QVERIFY(ramp.isModified());
        const QGradientStops before = ramp.stops();
        QSignalSpy changed(&ramp, &PaletteColor::rampChanged);

        QGradientStops passed = given;
        // Asking for the symmetric scale as well checks that a refused list leaves the scale
        // alone: the minimum must stay 0, not become -100.
        ramp.setStops(passed, true);
        QCOMPARE(passed, given);
        QCOMPARE(ramp.stops(), before);
        QCOMPARE(ramp.minimum(), 0.0);
        QVERIFY(ramp.isModified());
        QCOMPARE(changed.count(), 0);
    }

    // A press on the band adds a stop in the colour the band shows there.
    void pressOnTheBandAddsAStop()
    {
        PaletteColor& ramp = showRamp(threeStops());
        // The colour has to be read before the press, because afterwards the new stop's marker
        // stands at this point.
        const QColor shown = ramp.grab().toImage().pixelColor(rampX(0.25), bandRow);
        QSignalSpy changed(&ramp, &PaletteColor::rampChanged);
        // The editor's title reads the flag when told of the change.
        QList<bool> modifiedWhenNotified;
        // The flag is recorded inside the signal, since reading it after the press could not tell
        // whether it was set before or after the notification.
        connect(&ramp, &PaletteColor::rampChanged, &ramp, [&] { modifiedWhenNotified << ramp.isModified(); });

        QTest::mousePress(&ramp, Qt::LeftButton, {}, QPoint(rampX(0.25), bandRow));
        QCOMPARE(ramp.stopCount(), 4);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(modifiedWhenNotified, QList<bool>({true}));
        const auto& added = ramp.rampStops().at(1);
        // The press at x 160 gives (160 - 10) / 600 = 0.25 exactly, so no tolerance is needed.
        QCOMPARE(added.position, 0.25);
        QCOMPARE(added.marker->color(), shown);
        QCOMPARE(added.marker->popup()->text(), QStringLiteral("25"));
        QVERIFY(added.marker->popup()->isVisible());
        QCOMPARE(added.marker->geometry().left(), markerLeft(0.25));
        QTest::mouseRelease(&ramp, Qt::LeftButton, {}, QPoint(rampX(0.25), bandRow));
        QCOMPARE(ramp.stopCount(), 4);

        // The ramp looks as before: the new stop lies on the gradient.
        QCOMPARE(ramp.colorAt(0.25), shown);
    }

    // The band's limits are exclusive: rows 35 and 74 and column 10 add nothing. Column 616 lies
    // past the ramp's end at 610.
    void pressesOffTheBandAddNothing_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::newRow("above the band") << QPoint(rampX(0.25), 35);
        QTest::newRow("below the band") << QPoint(rampX(0.25), 74);
        QTest::newRow("left of the ramp") << QPoint(10, bandRow);
        QTest::newRow("right of the ramp's end") << QPoint(rampWidth - 4, bandRow);
    }
    void pressesOffTheBandAddNothing()
    {
        QFETCH(QPoint, point);
        PaletteColor& ramp = showRamp(threeStops());
        QTest::mouseClick(&ramp, Qt::LeftButton, {}, point);
        QCOMPARE(ramp.stopCount(), 3);
        QVERIFY(!ramp.isModified());
    }

    void interiorStopFollowsTheDrag()
    {
        PaletteColor& ramp = showRamp(threeStops());
        QTest::mousePress(&ramp, Qt::LeftButton, {}, QPoint(rampX(0.5), markerRow));
        // The stop moves during the drag, not at the release: the move from x 310 to 160 must show
        // in position, marker and label while the button is still held.
        moveTo(ramp, rampX(0.25), markerRow);
        QCOMPARE(ramp.rampStops().at(1).position, 0.25);
        QCOMPARE(ramp.rampStops().at(1).marker->geometry().left(), markerLeft(0.25));
        QCOMPARE(ramp.rampStops().at(1).marker->popup()->text(), QStringLiteral("25"));
        QVERIFY(ramp.isModified());
        QTest::mouseRelease(&ramp, Qt::LeftButton, {}, QPoint(rampX(0.25), markerRow));
        QCOMPARE(ramp.stops(), QGradientStops({{0.0, Qt::green}, {0.25, Qt::yellow}, {1.0, Qt::red}}));
    }

    // A stop is deleted either by a move to or past an end of the ramp, x 10 or 611 here, or by a
    // release outside it. In the last two rows the stop survives until the release, so three stops
    // are expected before it. A moveX of -1 stands for no move at all.
    void draggingOffTheRampDeletesTheStop_data()
    {
        QTest::addColumn<int>("moveX");
        QTest::addColumn<int>("releaseX");
        QTest::addColumn<int>("countAfterMove");
        QTest::newRow("moved to the ramp's start") << rampX(0.0) << rampX(0.0) << 2;
        QTest::newRow("moved beyond its end") << rampX(1.0) + 1 << rampX(1.0) + 1 << 2;
        QTest::newRow("released left of the ramp") << -1 << 5 << 3;
        QTest::newRow("released beyond its end") << rampX(0.75) << rampWidth + 30 << 3;
    }
    void draggingOffTheRampDeletesTheStop()
    {
        QFETCH(int, moveX);
        QFETCH(int, releaseX);
        QFETCH(int, countAfterMove);
        PaletteColor& ramp = showRamp(threeStops());
        QTest::mousePress(&ramp, Qt::LeftButton, {}, QPoint(rampX(0.5), markerRow));
        if (moveX >= 0)
            moveTo(ramp, moveX, markerRow);
        QCOMPARE(ramp.stopCount(), countAfterMove);
        // In the first two rows the dragged stop is already gone when the release arrives, which
        // must not take another stop with it.
        QTest::mouseRelease(&ramp, Qt::LeftButton, {}, QPoint(releaseX, markerRow));
        QCOMPARE(ramp.stops(), QGradientStops({{0.0, Qt::green}, {1.0, Qt::red}}));
        QVERIFY(ramp.isModified());
        // Nothing is dragged any more.
        moveTo(ramp, rampX(0.5), markerRow);
        QCOMPARE(ramp.stopCount(), 2);
    }

    // Only interior stops are dragged; a two-stop ramp has none.
    void endStopsAreNotDragged_data()
    {
        QTest::addColumn<QGradientStops>("given");
        QTest::addColumn<double>("pressed");
        QTest::newRow("two stops, the first") << QGradientStops({{0.0, Qt::green}, {1.0, Qt::red}}) << 0.0;
        QTest::newRow("two stops, the last") << QGradientStops({{0.0, Qt::green}, {1.0, Qt::red}}) << 1.0;
        QTest::newRow("three stops, the first") << threeStops() << 0.0;
    }
    void endStopsAreNotDragged()
    {
        QFETCH(QGradientStops, given);
        QFETCH(double, pressed);
        PaletteColor& ramp = showRamp(given);
        const QGradientStops before = ramp.stops();
        const int x = markerLeft(pressed) + 10;
        QTest::mousePress(&ramp, Qt::LeftButton, {}, QPoint(x, markerRow));
        // The first move would shift a dragged stop to 0.3 and the second, left of the ramp, would
        // delete it. Neither may happen to an end stop.
        moveTo(ramp, rampX(0.3), markerRow);
        moveTo(ramp, -5, markerRow);
        QTest::mouseRelease(&ramp, Qt::LeftButton, {}, QPoint(-5, markerRow));
        QCOMPARE(ramp.stops(), before);
        QVERIFY(!ramp.isModified());
    }

    // A double-click on a value label asks for the position: the one way to move an end stop.
    void doubleClickOnTheLabelAsksForThePosition_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("answer");
        QTest::addColumn<double>("position");
        QTest::newRow("accepted") << true << 40.0 << 0.4;
        // The cancelled row still answers 40, so code that used the value without looking at the
        // accepted flag would move the stop and fail.
        QTest::newRow("cancelled") << false << 40.0 << 0.0;
    }
    void doubleClickOnTheLabelAsksForThePosition()
    {
        QFETCH(bool, accepted);
        QFETCH(double, answer);
        QFETCH(double, position);
        PaletteColor& ramp = showRamp(threeStops());
        QList<hmi::ui::NumberQuestion> asked;
        // The provider answers in place of the number dialog, so the double-click returns without
        // waiting for a user, and the question can be checked afterwards.
        hmi::ui::setNumberDialogProvider([&](const hmi::ui::NumberQuestion& question) {
            asked << question;
            return hmi::ui::NumberAnswer{accepted, answer};
        });
        // Row 8 lies in the label strip of the first marker; the same double-click at markerRow
        // would ask for a colour instead.
        QTest::mouseDClick(&ramp, Qt::LeftButton, {}, QPoint(markerLeft(0.0) + 10, 8));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("Enter the position"));
        QCOMPARE(asked.first().label, QStringLiteral("Position:"));
        // The question is put in units of the scale, 0 to 100, not as a position from 0 to 1; the
        // answer 40 becomes position 0.4.
        QCOMPARE(asked.first().value, 0.0);
        QCOMPARE(asked.first().minimum, 0.0);
        QCOMPARE(asked.first().maximum, 100.0);
        QCOMPARE(asked.first().decimals, 4);

        const auto& first = ramp.rampStops().first();
        // Unlike a list given to setStops(), an entered position is not stretched: the first stop
        // stays at 0.4 and leaves the ramp's start without a stop.
        QCOMPARE(first.position, position);
        QCOMPARE(first.marker->geometry().left(), markerLeft(position));
        QCOMPARE(first.marker->popup()->text(), QString::number(position * 100));
        QCOMPARE(ramp.isModified(), accepted);
    }

    // A double-click on a marker below its label runs the colour dialog, preset to the
    // marker's colour.
    void doubleClickOnTheMarkerAsksForTheColour_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QColor>("color");
        QTest::newRow("accepted") << true << QColor(Qt::blue);
        QTest::newRow("cancelled") << false << QColor(Qt::red);
    }
    void doubleClickOnTheMarkerAsksForTheColour()
    {
        QFETCH(bool, accepted);
        QFETCH(QColor, color);
        PaletteColor& ramp = showRamp(threeStops());
        QSignalSpy requested(&ramp, &PaletteColor::updateSliderColorRequest);
        QList<bool> modifiedWhenNotified;
        connect(&ramp, &PaletteColor::rampChanged, &ramp, [&] { modifiedWhenNotified << ramp.isModified(); });
        QColor preset;
        bool shown = false;
        // The double-click does not return until the colour dialog closes, so the timer must be
        // set beforehand; it fires in the dialog's own event loop. The lambda only records what it
        // sees, because a failing QVERIFY there would return from the lambda with the dialog still
        // open and the test would hang.
        QTimer::singleShot(0, &ramp, [&] {
            QColorDialog* dialog = ramp.colorDialog();
            shown = dialog->isVisible();
            preset = dialog->currentColor();
            // Blue is chosen in the cancelled row too, so that the check for red proves that
            // rejecting discards the choice.
            dialog->setCurrentColor(Qt::blue);
            if (accepted)
                dialog->accept();
            else
                dialog->reject();
        });
        QTest::mouseDClick(&ramp, Qt::LeftButton, {}, QPoint(markerLeft(1.0) + 10, markerRow));
        QVERIFY(shown);
        QCOMPARE(preset, QColor(Qt::red));
        QCOMPARE(requested.count(), 1);
        // The signal carries the index of the stop, here 2 for the last of three.
        QCOMPARE(requested.first().first().toInt(), 2);
        QCOMPARE(ramp.stops().last().second, color);
        QCOMPARE(ramp.isModified(), accepted);
        QCOMPARE(modifiedWhenNotified, accepted ? QList<bool>({true}) : QList<bool>());
    }

    // Green, yellow, red over 0..100 mirrored onto -100..100 and back; the markers keep
    // their values and nothing counts as an edit.
    void switchingTheScaleMirrorsTheRamp()
    {
        PaletteColor& ramp = showRamp(threeStops());
        QSignalSpy changed(&ramp, &PaletteColor::rampChanged);
        ramp.setScaleMode(1);
        QCOMPARE(ramp.minimum(), -100.0);
        // A stop at p goes to 0.5 + p / 2 and to its mirror image 0.5 - p / 2, so yellow at 0.5
        // lands on 0.75 and 0.25. Green at 0 meets its own image at 0.5 and stays one stop, which
        // makes five stops, not six.
        QCOMPARE(ramp.stops(), QGradientStops({{0.0, Qt::red},
                                               {0.25, Qt::yellow},
                                               {0.5, Qt::green},
                                               {0.75, Qt::yellow},
                                               {1.0, Qt::red}}));
        QStringList labels;
        for (const auto& stop : ramp.rampStops()) {
            labels << stop.marker->popup()->text();
            QCOMPARE(stop.marker->geometry().left(), markerLeft(stop.position));
        }
        // The labels follow -100 + 200 * position, so 0.25 reads -50.
        QCOMPARE(labels, QStringList({"-100", "-50", "0", "50", "100"}));
        ramp.setScaleMode(2);
        QCOMPARE(ramp.stopCount(), 5);

        ramp.setScaleMode(0);
        QCOMPARE(ramp.minimum(), 0.0);
        // One half of the mirrored ramp is spread over the whole width again: 0.5, 0.75 and 1.0
        // become 0, 0.5 and 1.
        QCOMPARE(ramp.stops(), threeStops());
        QCOMPARE(positions(ramp), QList<double>({0.0, 0.5, 1.0}));
        QCOMPARE(ramp.rampStops().at(1).marker->popup()->text(), QStringLiteral("50"));
        QCOMPARE(ramp.rampStops().at(1).marker->geometry().left(), markerLeft(0.5));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!ramp.isModified());
    }

    // The ticks stand under the band at equal steps, each label centred by the metrics of
    // the face it is drawn in.
    void ticksFollowTheScale_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("0..100") << 0 << QStringList({"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"});
        QTest::newRow("-100..100") << 1
                                   << QStringList({"-100", "-80", "-60", "-40", "-20", "0", "20", "40", "60", "80", "100"});
    }
    void ticksFollowTheScale()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, labels);
        PaletteColor& ramp = showRamp(threeStops());
        ramp.setScaleMode(mode);
        const QImage picture = ramp.grab().toImage();
        // The picture is written beside the test program for viewing; no check depends on it or on
        // the save succeeding.
        if (mode == 1)
            picture.save(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_palettecolor_ramp.png"));

        const QFontMetrics metrics(PaletteColor::tickFont());
        // The loop below indexes eleven ticks, so this count has to be checked before it.
        QCOMPARE(ramp.ticks().size(), 11);
        QStringList drawn;
        for (int index = 0; index < 11; ++index) {
            const auto& tick = ramp.ticks().at(index);
            drawn << tick.label;
            // The band spans 10..609, 600 pixels.
            const int x = 10 + index * 60;
            QCOMPARE(tick.x1, x);
            QCOMPARE(tick.x2, x);
            QCOMPARE(tick.y1, 76);
            QCOMPARE(tick.y2, 79);
            const QRect bounds = metrics.boundingRect(tick.label);
            // Half the text's width is taken off in whole pixels, so a label 15 pixels wide starts
            // 7 left of its tick.
            QCOMPARE(tick.labelX, x - bounds.width() / 2);
            QCOMPARE(tick.labelY, 74 + 34 - bounds.height());
            // Row 78 lies within the tick's rows 76 to 79, so this shows that the tick is really
            // painted, not just computed.
            QCOMPARE(picture.pixelColor(x, 78), QColor(Qt::black));
        }
        QCOMPARE(drawn, labels);
    }

    void resizingMovesTheMarkers()
    {
        PaletteColor& ramp = showRamp(threeStops());
        ramp.resize(820, 130);
        // The new span is 820 - 20 = 800, which puts the middle marker at 400 with a height of 130
        // - 35 = 95. markerLeft() cannot serve here, as it assumes a width of 620.
        QCOMPARE(ramp.rampStops().at(1).marker->geometry(), QRect(400, 0, 20, 95));
        QCOMPARE(ramp.rampStops().at(2).marker->geometry().left(), 800);
    }
};

// The macro supplies a main() with the application object that widgets need and runs the private
// slots as tests, pairing each with its _data function by name. The slots are found through the
// meta-object, which the moc file included below defines for this class.
QTEST_MAIN(TestPaletteColor)
#include "tst_palettecolor.moc"
