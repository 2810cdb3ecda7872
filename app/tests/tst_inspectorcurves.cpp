// An inspector shows the A-scan's reference curves on a recording the sample generator
// made: the scan's curve mode and the view's switch are set in the view's properties, the
// gate is put over each hole's echo at the hole's frame, and the A-scan's menu records the
// curve's point there. The curve's points hold the file's largest sample in the gate (from
// the unit data's bytes) at its sample; the correction curve takes the vertex the menu adds.

#include "gatetesting.h"

#include "app/propertiesdock.h"
#include "model/curves/axispointcurve.h"
#include "model/curves/correctioncurvenode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/itemmapparam.h"
#include "model/curves/sampledcurve.h"
#include "model/curves/scanlevels.h"
#include "model/state/viewnode.h"
#include "views2d/cursors/computedcurvecursor.h"
#include "views2d/cursors/correctioncurvecursor.h"
#include "views2d/cursors/recordedcurvecursor.h"
#include "widgets/paramtreeview.h"
#include "widgets/parampathproxymodel.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wholeprogram;
using namespace gatetest;
using hmi::views2d::CursorBase;

namespace {

// The mode the inspector types for a curve: the one with which a scan asks for it.
constexpr int curveMode = 3;

// The value cell of the properties row of that label; invalid without one.
QModelIndex valueCellOf(hmi::widgets::ParamTreeView* tab, const QString& label)
{
    QAbstractItemModel* rows = tab->model();
    for (int top = 0; top < rows->rowCount(); ++top) {
        const QModelIndex group = rows->index(top, 0);
        if (group.data().toString() == label)
            return group.sibling(top, 1);
        for (int row = 0; row < rows->rowCount(group); ++row)
            if (rows->index(row, 0, group).data().toString() == label)
                return rows->index(row, 1, group);
    }
    return {};
}

// The labels of the properties' rows, the children after their group's, for a message.
QStringList rowLabelsOf(hmi::widgets::ParamTreeView* tab)
{
    QStringList labels;
    QAbstractItemModel* rows = tab->model();
    for (int top = 0; top < rows->rowCount(); ++top) {
        const QModelIndex group = rows->index(top, 0);
        labels << group.data().toString();
        for (int row = 0; row < rows->rowCount(group); ++row)
            labels << QStringLiteral("  ") + rows->index(row, 0, group).data().toString();
    }
    return labels;
}

// The row shown and clicked as a user clicks it: a switch toggles, a number opens its editor.
void clickCell(hmi::widgets::ParamTreeView* tab, const QModelIndex& cell)
{
    if (cell.parent().isValid())
        tab->expand(cell.parent().sibling(cell.parent().row(), 0));
    tab->scrollTo(cell);
    QCoreApplication::processEvents();
    const QPoint centre = tab->visualRect(cell).center();
    QTest::mouseClick(tab->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::qWait(100);
}

// Types a number into the row's editor: the click opens it, the digits and Return close it.
bool typeNumber(hmi::widgets::ParamTreeView* tab, const QString& label, int value)
{
    const QModelIndex cell = valueCellOf(tab, label);
    if (!cell.isValid() || !(cell.flags() & Qt::ItemIsEditable))
        return false;
    clickCell(tab, cell);
    QWidget* editor = tab->indexWidget(cell);
    if (!editor)
        return false;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int item = box->findText(QString::number(value));
        if (item < 0)
            return false;
        box->setCurrentIndex(item);
        emit box->activated(item);
    } else {
        auto* line = qobject_cast<QAbstractSpinBox*>(editor) ? editor->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(editor);
        if (!line)
            return false;
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QString::number(value));
        QTest::keyClick(line, Qt::Key_Return);
    }
    QTest::qWait(200);
    return true;
}

// Turns the row's switch on with a click; false when the row is missing or not offered.
bool switchOn(hmi::widgets::ParamTreeView* tab, const QString& label)
{
    const QModelIndex cell = valueCellOf(tab, label);
    if (!cell.isValid() || !(cell.flags() & Qt::ItemIsEditable))
        return false;
    if (cell.data(Qt::EditRole).toBool())
        return true;
    clickCell(tab, cell);
    return valueCellOf(tab, label).data(Qt::EditRole).toBool();
}

// Opens the view's context menu as a right click at the pixel would and triggers its
// entry of that command, in the menu or one of its submenus; false when the menu holds no
// such entry or it is disabled.
bool triggerFromMenu(QWidget* widget, const QPoint& at, QAction* wanted)
{
    bool triggered = false;
    QTimer::singleShot(0, [&triggered, wanted] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QList<QAction*> entries = menu->actions();
        for (int i = 0; i < entries.size(); ++i)
            if (QMenu* submenu = entries.at(i)->menu())
                entries << submenu->actions();
        const bool offered = entries.contains(wanted) && wanted->isEnabled() && wanted->isVisible();
        menu->close();
        if (offered) {
            wanted->trigger();
            triggered = true;
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QTest::qWait(300);
    return triggered;
}

// The points of the curve set the A-scan shows for the law, as the curve map keeps them.
hmi::model::AxisPointList recordedPointsOf(hmi::views2d::RecordedCurveCursor* curve, int law)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::ItemMapParam* map = curve->curveMap();
    if (!map || !map->contains(law))
        return {};
    hmi::model::MapItemHandle item = map->itemRef(law);
    auto* set = item ? dynamic_cast<hmi::model::SampledCurve*>(item->curve().data()) : nullptr;
    return set ? set->points() : hmi::model::AxisPointList();
}

// The holes the law's ray crosses within the recorded positions, with the frame at which
// it crosses each.
std::vector<std::pair<const sampledata::SideDrilledHole*, int>> holesOnLaw(const sampledata::PlateSetup& setup,
                                                                          const platetruth::Beam& beam)
{
    std::vector<std::pair<const sampledata::SideDrilledHole*, int>> holes;
    for (const sampledata::SideDrilledHole& h : setup.holes) {
        const int at = int(std::lround(platetruth::crossingPosition(beam, h) / setup.positionStep));
        if (at >= 0 && at < setup.positions)
            holes.emplace_back(&h, at);
    }
    return holes;
}

} // namespace

class TestInspectorCurves : public WholeProgramTest
{
    Q_OBJECT

    // The sectorial run open with its A-scan's pane current and its properties shown.
    struct Session
    {
        VorlanMainWindow* window = nullptr;
        ViewFrame ascan;
        hmi::app::AnalysisBar* frameBar = nullptr;
        hmi::app::AnalysisBar* lawBar = nullptr;
        hmi::widgets::ParamTreeView* properties = nullptr;
    };

    static constexpr int sectorialViews = 4;

    bool openSession(Session& session)
    {
        session.window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        if (!session.window)
            return false;
        const QList<ViewFrame> frames = waitForViews(session.window, sectorialViews);
        for (const ViewFrame& frame : frames)
            if (frame.typeCode == 1)
                session.ascan = frame;
        session.frameBar = frameBarOf(frames);
        if (!session.ascan.view || !session.frameBar)
            return false;
        session.lawBar = barOf(session.ascan, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
        // The A-scan's pane made current with a click, then the window's properties command.
        QTest::mouseClick(session.ascan.widget, Qt::LeftButton, Qt::NoModifier, freeCorner(session.ascan));
        QCoreApplication::processEvents();
        QAction* properties = command(session.window, "view_viewproperties");
        if (!session.lawBar || !properties || !properties->isEnabled())
            return false;
        properties->trigger();
        QTest::qWait(200);
        hmi::app::PropertiesDock* dock = session.window->propertiesDock();
        session.properties = dock && dock->isVisible() ? dock->viewTab() : nullptr;
        return session.properties && session.properties->hasRows();
    }

    // A pixel of the A-scan no cursor stands on at first: its top right corner.
    static QPoint freeCorner(const ViewFrame& ascan) { return QPoint(ascan.widget->width() - 4, 4); }

    // The curve shown as the inspector shows it: its mode in the scan (and the group's own
    // switch when it has one) in the view's properties, then the entry of the A-scan's
    // quick properties that the view offers once the scan asks for the curve.
    void showCurve(Session& session, const char* mode, const char* active, const char* display)
    {
        QAction* entry = command(session.window, display);
        QVERIFY(entry);
        QVERIFY2(!triggerFromMenu(session.ascan.widget, freeCorner(session.ascan), entry),
                 "the A-scan offers the curve before its scan asks for it");
        QVERIFY2(typeNumber(session.properties, QLatin1String(mode), curveMode),
                 qPrintable(QStringLiteral("the view's properties offer no \"%1\" to set: %2")
                                .arg(QLatin1String(mode), rowLabelsOf(session.properties).join(QLatin1String(" | ")))));
        if (active)
            QVERIFY2(switchOn(session.properties, QLatin1String(active)),
                     qPrintable(QStringLiteral("\"%1\" does not switch on").arg(QLatin1String(active))));
        QTest::qWait(200);
        QVERIFY2(triggerFromMenu(session.ascan.widget, freeCorner(session.ascan), entry),
                 qPrintable(QStringLiteral("the A-scan's quick properties offer no %1 once its scan asks for it").arg(entry->text())));
        QVERIFY(entry->isChecked());
        QTest::qWait(300);
    }

    // The window's gate command on the A-scan, the gate it puts there.
    CursorBase* addGate(Session& session)
    {
        QTest::mouseClick(session.ascan.widget, Qt::LeftButton, Qt::NoModifier, freeCorner(session.ascan));
        QCoreApplication::processEvents();
        QAction* add = command(session.window, "cursor_gate");
        if (!add || !add->isEnabled())
            return nullptr;
        add->trigger();
        QTest::qWait(200);
        settledPicture(session.ascan);
        return gateOf(session.ascan.view);
    }

    // The gate over the hole's echo at the hole's frame, at half the echo's height; the
    // file's samples of the law there.
    QVector<int> gateOnEcho(Session& session, CursorBase* gate, const sampledata::PlateSetup& setup,
                            const platetruth::Beam& beam, int law, const sampledata::SideDrilledHole& hole, int frame)
    {
        typeInto(session.frameBar, frame);
        settledPicture(session.ascan);
        const EchoSpan span = echoSpanOf(setup, beam, hole, frame);
        const QVector<int> codes = unitSamples(runFile(QStringLiteral("sectorial"), "kdu"), setup, frame, law);
        if (codes.size() != setup.samples)
            return {};
        const double echoLevel = 100.0 * largestCodeIn(codes, setup, span) / fullScaleCode;
        if (!(echoLevel > 5.0) || !dragGateOnto(session.ascan, gate, beam, span, echoLevel / 2.0))
            return {};
        settledPicture(session.ascan);
        return codes;
    }

    bool recordFromMenu(Session& session)
    {
        QAction* record = command(session.window, "cursor_recordcurve");
        return record && triggerFromMenu(session.ascan.widget, freeCorner(session.ascan), record);
    }

private slots:
    void initTestCase() { WholeProgramTest::initTestCase(); }
    void cleanupTestCase() { WholeProgramTest::cleanupTestCase(); }

    // The recorded curve takes the gate's peak at each hole's frame: the file's largest
    // sample in the gate's span, at its sample.
    void recordedCurveTakesEachHolesEcho()
    {
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const int law = platetruth::lawCountOf(setup) / 2;
        const platetruth::Beam& beam = beams[size_t(law)];
        const auto holes = holesOnLaw(setup, beam);
        QVERIFY2(holes.size() >= 2, "fewer than two holes lie on the law's scan");

        const auto closing = qScopeGuard([] { closeAllWindows(); });
        Session session;
        QVERIFY(openSession(session));
        typeInto(session.lawBar, law);
        QVERIFY2(!cursorOfKind(session.ascan.view, hmi::views2d::RecordedCurveKind), "a recorded curve stands unasked");
        showCurve(session, "Recorded curve mode", nullptr, "view_recordedcurve");
        if (QTest::currentTestFailed())
            return;
        auto* curve = qobject_cast<hmi::views2d::RecordedCurveCursor*>(
            cursorOfKind(session.ascan.view, hmi::views2d::RecordedCurveKind));
        QVERIFY2(curve, "the A-scan shows no recorded curve once its switch is on");
        CursorBase* gate = addGate(session);
        QVERIFY2(gate, "the gate command put no gate on the A-scan");

        // Each hole's echo recorded at its frame: the points, by sample, are the file's peaks.
        std::vector<std::pair<int, double>> expected;
        std::vector<int> peakIndexOfHole;
        for (const auto& [hole, frame] : holes) {
            const QVector<int> codes = gateOnEcho(session, gate, setup, beam, law, *hole, frame);
            QVERIFY2(!codes.isEmpty(), qPrintable(QStringLiteral("no gate over the echo of the hole at %1 mm").arg(hole->x)));
            const GateReading reading = gateReadingOf(gate);
            QVERIFY2(reading.valid && reading.first >= 0 && reading.first < reading.last && reading.last < setup.samples,
                     qPrintable(QStringLiteral("the gate spans samples %1 .. %2").arg(reading.first).arg(reading.last)));
            const int peak = peakIndexIn(codes, reading.first, reading.last);
            expected.emplace_back(peak, 100.0 * std::abs(codes[peak]) / fullScaleCode);
            peakIndexOfHole.push_back(peak);
            forgetBoxes();
            QVERIFY2(recordFromMenu(session), "the A-scan's menu offers no curve point to record");
            QVERIFY2(boxes().isEmpty(), qPrintable(QStringLiteral("recording said: %1").arg(boxes().join(QLatin1String(" | ")))));
            keepPicture(session.ascan.frame->grab().toImage(), QStringLiteral("recorded-curve-hole-%1").arg(hole->x));
        }
        std::sort(expected.begin(), expected.end());
        const hmi::model::AxisPointList points = recordedPointsOf(curve, law);
        QCOMPARE(int(points.size()), int(expected.size()));
        for (int i = 0; i < points.size(); ++i) {
            QVERIFY2(points.at(i).index == expected[size_t(i)].first && std::abs(points.at(i).value - expected[size_t(i)].second) < 0.02,
                     qPrintable(QStringLiteral("point %1 at sample %2 holds %3 %, the file's peak is %4 % at sample %5")
                                    .arg(i).arg(points.at(i).index).arg(points.at(i).value)
                                    .arg(expected[size_t(i)].second).arg(expected[size_t(i)].first)));
        }
        settledPicture(session.ascan);
        keepPicture(session.ascan.frame->grab().toImage(), QStringLiteral("recorded-curve"));

        // The inspector steps through the holes' frames again: the curve measures each trace
        // against itself. A hole's peak reaches the curve there, whichever way it swings (it
        // is the point), so the curve's reading is valid, at most the echo's length away,
        // and at least the curve's height.
        const double echoSamples = 2.0 * (3.0 * setup.pulseWidth + 0.25 / setup.frequency) * setup.samplingRate;
        for (size_t h = 0; h < holes.size(); ++h) {
            typeInto(session.frameBar, holes[h].second);
            settledPicture(session.ascan);
            const auto at = std::find_if(expected.cbegin(), expected.cend(), [&](const auto& e) { return e.first == peakIndexOfHole[h]; });
            QVERIFY(at != expected.cend());
            const hmi::views2d::MeasurementSample& reading = curve->keptSample(false);
            QVERIFY2(reading.valid && std::abs(reading.firstIndex - at->first) <= echoSamples && reading.extraValue >= 99.5,
                     qPrintable(QStringLiteral("at the hole at %1 mm the curve reads %2 % of itself at sample %3 (valid %4), "
                                               "the file's peak reaches it at sample %5")
                                    .arg(holes[h].first->x).arg(reading.extraValue).arg(reading.firstIndex)
                                    .arg(reading.valid).arg(at->first)));
        }
        verifyFinite(publishedOf(curve), "the recorded curve");
        verifyFinite(publishedOf(gate), "the gate beside the curve");
    }

    // The correction curve takes the vertex the menu adds after its last, and publishes
    // only numbers.
    void correctionCurveTakesAVertex()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        Session session;
        QVERIFY(openSession(session));
        showCurve(session, "Correction curve mode", "Correction curve enabled", "view_correctioncurve");
        if (QTest::currentTestFailed())
            return;
        auto* curve = qobject_cast<hmi::views2d::CorrectionCurveCursor*>(
            cursorOfKind(session.ascan.view, hmi::views2d::CorrectionCurveKind));
        QVERIFY2(curve, "the A-scan shows no correction curve once its switch is on");
        const int frame = curve->frameIndex();
        const auto pointsOfCurve = [&]() {
            hmi::param::ParamSysLocker locker;
            hmi::model::ItemMapParam* map = curve->curveMap();
            hmi::model::MapItemHandle item = map && map->contains(frame) ? map->itemRef(frame) : hmi::model::MapItemHandle();
            hmi::model::AxisPointCurve* points = hmi::model::CorrectionCurveMapNode::curveOf(item.data());
            return points ? points->points() : hmi::model::AxisPointList();
        };
        QVERIFY(pointsOfCurve().isEmpty());
        QVERIFY2(recordFromMenu(session), "the A-scan's menu offers no vertex to add");
        // An empty curve starts at the trace's start with no correction; the new vertex
        // follows it halfway to the trace's end, with the same correction.
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const hmi::model::AxisPointList points = pointsOfCurve();
        QCOMPARE(int(points.size()), 2);
        QCOMPARE(points.first().index, 0);
        QCOMPARE(points.first().value, 0.0);
        QVERIFY2(std::abs(points.last().index - setup.samples / 2) <= 1 && points.last().value == 0.0,
                 qPrintable(QStringLiteral("the added vertex stands at sample %1 of %2 with %3 dB")
                                .arg(points.last().index).arg(setup.samples).arg(points.last().value)));
        QCOMPARE(curve->selectedVertex(), 1);
        settledPicture(session.ascan);
        keepPicture(session.ascan.frame->grab().toImage(), QStringLiteral("correction-curve"));
        verifyFinite(publishedOf(curve), "the correction curve");
    }

    // The computed curve hands the gate's reading at a hole's echo to its curve set, which
    // computes the curve from the scan's family of curves; without one it refuses.
    void computedCurveTakesTheGatesEcho()
    {
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const int law = platetruth::lawCountOf(setup) / 2;
        const platetruth::Beam& beam = beams[size_t(law)];
        const auto holes = holesOnLaw(setup, beam);
        QVERIFY(!holes.empty());

        const auto closing = qScopeGuard([] { closeAllWindows(); });
        Session session;
        QVERIFY(openSession(session));
        typeInto(session.lawBar, law);
        showCurve(session, "Computed curve mode", nullptr, "view_computedcurve");
        if (QTest::currentTestFailed())
            return;
        auto* curve = qobject_cast<hmi::views2d::ComputedCurveCursor*>(
            cursorOfKind(session.ascan.view, hmi::views2d::ComputedCurveKind));
        QVERIFY2(curve, "the A-scan shows no computed curve once its switch is on");
        CursorBase* gate = addGate(session);
        QVERIFY(gate);
        const auto& [hole, frame] = holes.front();
        QVERIFY(!gateOnEcho(session, gate, setup, beam, law, *hole, frame).isEmpty());
        const auto levelNow = [&session]() {
            hmi::param::ParamSysLocker locker;
            return hmi::model::scanCurrentLevel(*session.ascan.view->viewNode()->scan());
        };
        const double level = levelNow();
        forgetBoxes();
        QVERIFY2(recordFromMenu(session), "the A-scan's menu offers no reference to take");
        QTest::qWait(200);
        // The recording's scan holds no family of curves to compute from: the curve set
        // refuses the echo with its own message, the take fails, and neither the level nor
        // the curve changes.
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(curve->status(), int(hmi::model::CurveParametersNode::Failed));
        QCOMPARE(levelNow(), level);
        {
            hmi::param::ParamSysLocker locker;
            hmi::model::ItemMapParam* map = curve->curveMap();
            hmi::model::MapItemHandle item = map && map->contains(law) ? map->itemRef(law) : hmi::model::MapItemHandle();
            auto* set = item ? dynamic_cast<hmi::model::SampledCurve*>(item->curve().data()) : nullptr;
            QVERIFY2(!set || set->points().isEmpty(), "a refused reference computed a curve");
        }
        settledPicture(session.ascan);
        keepPicture(session.ascan.frame->grab().toImage(), QStringLiteral("computed-curve"));
        verifyFinite(publishedOf(curve), "the computed curve");
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorCurves)
#include "tst_inspectorcurves.moc"
