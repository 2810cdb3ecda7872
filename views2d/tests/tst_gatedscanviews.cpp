// The gate-driven kinds (the Thickness B-scan 4 and its siblings 5 and 6) on the sample
// recording with real gate cursors made on an A-scan: the gates their data layout takes
// from the view node's two cursor references, the changes that reach them, the display
// switch and its routines, the colour names, the metal-path interval and the Thickness
// B-scan's picture, each line checked against the stored frame by a search of its own.
// The pictures are saved to GRAB_DIR.

#include "gatetestsupport.h"
#include "viewtestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/axisranges.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/gatecursor.h"
#include "views2d/gatedscanviews.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/samples/samplebuffer.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/derivednodes.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace viewtest;
using hmi::model::ExtendedCursorNode;
using hmi::model::ViewNode;
using hmi::model::ViewRoleDefinitions;

namespace {

// The recording's scan has no index geometry of its own: one record per law, one step
// per sample, so that points keep the laws and sample indexes written into them.
void giveLawGeometry(ViewBase& view)
{
    ParamSysLocker locker(false);
    auto* values = hmi::model::ScanValuesRecord::of(view.viewNode()->scan());
    values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(plate().samples);
    values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
    values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(view.viewNode()->scan()->range().value());
    QVector<double> edges;
    for (int i = 0; i <= lawCount() + 1; ++i)
        edges.append(double(i));
    values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
}

// An A-scan of the recording with gates made through its cursor list.
struct HostedAScan : HostedView
{
    explicit HostedAScan(FileNode* file)
        : HostedView(file, AScanView::typeCode, QSize(400, 200), 0)
    {
        giveLawGeometry(*view);
    }
    ExtendedCursorNode* addGate()
    {
        const QString id = view->cursors().addGateCursor(-1);
        view->cursors().updateCursors();
        ParamSysLocker locker;
        return dynamic_cast<ExtendedCursorNode*>(view->cursors().at(view->cursors().indexOfId(id))->node());
    }
};

struct Gate
{
    int start;
    int end;
    double level;
    int mode;
    bool absolute;
};

void setGate(ExtendedCursorNode* node, const Gate& gate)
{
    ParamSysLocker locker(false);
    node->point(0)->stepIndex->setValue(gate.start);
    node->point(1)->stepIndex->setValue(gate.end);
    node->point(0)->extractionLevel->setValue(gate.level);
    node->point(1)->extractionLevel->setValue(gate.level);
    node->gateDisplayMode.setValue(gate.mode);
    node->absoluteDetection.setValue(gate.absolute);
}

ViewNode* nodeOf(ViewBase& view)
{
    ParamSysLocker locker;
    return view.viewNode();
}

void follow(ViewBase& view, hmi::model::CursorNode* gate)
{
    ViewNode* node = nodeOf(view);
    hmi::model::ViewItemWriteLock write(node);
    QVERIFY(node->followCursor(gate));
}

void setSecondary(ViewBase& view, const QString& name)
{
    ViewNode* node = nodeOf(view);
    hmi::model::ViewItemWriteLock write(node);
    node->secondaryCursor.setChildName(name);
}

hmi::param::Param* role(ViewBase& view, ViewRoleDefinitions::Row row)
{
    ParamSysLocker locker;
    return hmi::model::viewRoleSetting<hmi::param::Param>(nodeOf(view)->settings, row);
}

void setRole(ViewBase& view, ViewRoleDefinitions::Row row, const QVariant& value)
{
    ViewNode* node = nodeOf(view);
    hmi::model::ViewItemWriteLock write(node);
    role(view, row)->setFromVariant(value);
    QCOMPARE(role(view, row)->toVariant(), value);
}

// The orientation the node keeps (a configuration applied again reads it back) and the
// view shows.
void orient(ViewBase& view, int orientation)
{
    {
        ViewNode* node = nodeOf(view);
        hmi::model::ViewItemWriteLock write(node);
        node->settings.mode1.setValue(orientation);
        QCOMPARE(node->settings.mode1.value(), orientation);
    }
    view.setOrientation(orientation, true);
}

GateDrivenState& gatesOf(ViewBase& view)
{
    if (auto* v = dynamic_cast<ThicknessBScanView*>(&view))
        return v->gates();
    if (auto* v = dynamic_cast<GatedScanViewKind5*>(&view))
        return v->gates();
    return dynamic_cast<GatedScanViewKind6&>(view).gates();
}

// Lets the queued notices of the tree and the views' slots run.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The first best sample of [start, end] (a peak) or the first at or above the level (a
// crossing), -1 when none is at or above it: the searches written out over a trace.
int search(const QVector<qint16>& trace, const GateSlot& gate)
{
    const int last = std::min(gate.end, trace.size() - 1);
    if (gate.mode == GateSlot::Crossing) {
        for (int i = std::max(0, gate.start); i <= last; ++i)
            if (trace[i] >= gate.level)
                return i;
        return -1;
    }
    int best = -1;
    for (int i = std::max(0, gate.start); i <= last; ++i)
        if (best < 0 || trace[i] > trace[best])
            best = i;
    return best >= 0 && trace[best] >= gate.level ? best : -1;
}

} // namespace

class TestGatedScanViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_rows.beginRow(); }
    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    // A gate into a slot: the level at the factor rounded half up (a negative level too),
    // held to 16 bits; detection mode 1 a crossing, any other mode a peak; the present
    // flag left to the caller.
    void gateSlots_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("slotMode");
        QTest::addColumn<int>("code");
        QTest::newRow("peak") << 0 << 50.0 << 163.77 << int(GateSlot::Peak) << 8189;
        QTest::newRow("crossing") << 1 << 25.0 << 163.77 << int(GateSlot::Crossing) << 4094;
        QTest::newRow("mode 2 is a peak") << 2 << 10.0 << 1.0 << int(GateSlot::Peak) << 10;
        QTest::newRow("mode -1 is a peak") << -1 << 10.0 << 1.0 << int(GateSlot::Peak) << 10;
        QTest::newRow("negative half rounds up") << 0 << -2.5 << 1.0 << int(GateSlot::Peak) << -2;
        QTest::newRow("positive half rounds up") << 0 << 2.5 << 1.0 << int(GateSlot::Peak) << 3;
        QTest::newRow("held to 16 bits") << 0 << 300.0 << 163.77 << int(GateSlot::Peak) << 32767;
        QTest::newRow("held below") << 0 << -300.0 << 163.77 << int(GateSlot::Peak) << -32768;
    }
    void gateSlots()
    {
        QFETCH(int, mode);
        QFETCH(double, level);
        QFETCH(double, factor);
        GateSlot slot;
        slot.present = true;
        fillGateSlot(slot, GateCursorValues{12, 40, level, mode, true}, factor);
        QVERIFY(slot.present);
        QCOMPARE(slot.start, 12);
        QCOMPARE(slot.end, 40);
        QTEST(int(slot.mode), "slotMode");
        QTEST(int(slot.level), "code");
        QVERIFY(slot.absolute);
    }

    // The data layout of each kind: the followed gate as the second gate, the second
    // reference's gate as the first gate (present) or none; a followed cursor that is no
    // gate leaves the base's second gate; a gate of one point starts and ends on it; the
    // display mode 1 orders the lines by law.
    void recordFromTheGates_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("setup");
        for (int code : {4, 5, 6}) {
            for (const char* setup : {"followed only", "both gates", "no gate followed", "second unused",
                                      "one point", "law order"})
                QTest::addRow("%d, %s", code, setup) << code << QString::fromLatin1(setup);
        }
    }
    void recordFromTheGates()
    {
        QFETCH(int, code);
        QFETCH(QString, setup);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan ascan(file);
        ExtendedCursorNode* first = ascan.addGate();
        ExtendedCursorNode* second = ascan.addGate();
        QVERIFY(first && second);
        setGate(first, {100, 180, 40.0, 1, true});
        setGate(second, {300, 420, -2.5 / 163.77, 0, false});
        HostedView hosted(file, code);
        QVERIFY(hosted.view);
        ViewBase& view = *hosted.view;
        DataLayoutRecord base;
        view.ViewBase::readDataLayout(base);
        if (setup != QLatin1String("no gate followed"))
            follow(view, first);
        if (setup == QLatin1String("both gates"))
            setSecondary(view, second->objectName());
        if (setup == QLatin1String("second unused"))
            setSecondary(view, QLatin1String(hmi::model::SecondaryCursorRef::placeholderName));
        if (setup == QLatin1String("law order"))
            setRole(view, ViewRoleDefinitions::DisplayMode, 1);
        settle();
        DataLayoutRecord record;
        if (setup == QLatin1String("one point")) {
            // Read before the A-scan's gate hears of it, and given back its end.
            {
                ParamSysLocker locker(false);
                first->pointCount.setCount(1u);
            }
            view.readDataLayout(record);
            ParamSysLocker locker(false);
            first->pointCount.setCount(2u);
        } else {
            view.readDataLayout(record);
        }
        if (setup == QLatin1String("no gate followed")) {
            QVERIFY(record.secondGate == base.secondGate);
        } else {
            GateSlot expected = base.secondGate;
            expected.start = 100;
            expected.end = setup == QLatin1String("one point") ? 100 : 180;
            expected.level = qint16(std::floor(40.0 * view.grid().fullScaleCode / 100.0 + 0.5));
            expected.mode = GateSlot::Crossing;
            expected.absolute = true;
            QVERIFY2(record.secondGate == expected, qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                   .arg(record.secondGate.start)
                                                                   .arg(record.secondGate.end)
                                                                   .arg(record.secondGate.level)
                                                                   .arg(record.secondGate.mode)));
        }
        if (setup == QLatin1String("both gates")) {
            QVERIFY(record.firstGate.present);
            QCOMPARE(record.firstGate.start, 300);
            QCOMPARE(record.firstGate.end, 420);
            QCOMPARE(record.firstGate.level, qint16(-2));
            QCOMPARE(record.firstGate.mode, int(GateSlot::Peak));
            QVERIFY(!record.firstGate.absolute);
            QVERIFY(gatesOf(view).hasSecondaryGate());
        } else {
            QVERIFY(!record.firstGate.present);
            QVERIFY(!gatesOf(view).hasSecondaryGate());
        }
        QCOMPARE(record.lawOrder, setup == QLatin1String("law order"));
    }

    // What reaches the view: a change of each leaf the view reads of its gates, of its
    // colours and display switch marks the configuration stamp, whose queued notice
    // follows the gates again; a gate the view does not follow does not.
    void changesThatReachTheView_data()
    {
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<bool>("reaches");
        for (const char* leaf : {"followed start", "followed end", "followed level", "followed mode",
                                 "followed absolute", "second start", "second level", "colour", "display"})
            QTest::newRow(leaf) << QString::fromLatin1(leaf) << true;
        QTest::newRow("other gate") << QStringLiteral("other start") << false;
        QTest::newRow("followed end's level") << QStringLiteral("followed end level") << false;
    }
    void changesThatReachTheView()
    {
        QFETCH(QString, leaf);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan ascan(file);
        ExtendedCursorNode* followed = ascan.addGate();
        ExtendedCursorNode* second = ascan.addGate();
        ExtendedCursorNode* other = ascan.addGate();
        HostedView hosted(file, ThicknessBScanView::typeCode);
        follow(*hosted.view, followed);
        setSecondary(*hosted.view, second->objectName());
        settle();
        GateDrivenState& gates = gatesOf(*hosted.view);
        const int reapplied = gates.reapplications();
        QSignalSpy spy(gates.configStamp(), &hmi::param::Param::signalChanged);
        {
            ParamSysLocker locker(false);
            ExtendedCursorNode* gate = leaf.startsWith(QLatin1String("second")) ? second
                                       : leaf.startsWith(QLatin1String("other")) ? other
                                                                                  : followed;
            if (leaf.endsWith(QLatin1String("start")))
                gate->point(0)->stepIndex->setValue(gate->point(0)->stepIndex->value() + 3);
            else if (leaf.endsWith(QLatin1String("end")))
                gate->point(1)->stepIndex->setValue(gate->point(1)->stepIndex->value() + 3);
            else if (leaf == QLatin1String("followed end level"))
                gate->point(1)->extractionLevel->setValue(61.0);
            else if (leaf.endsWith(QLatin1String("level")))
                gate->point(0)->extractionLevel->setValue(61.0);
            else if (leaf.endsWith(QLatin1String("mode")))
                gate->gateDisplayMode.setValue(1 - gate->gateDisplayMode.value());
            else if (leaf.endsWith(QLatin1String("absolute")))
                gate->absoluteDetection.setValue(!gate->absoluteDetection.value());
        }
        if (leaf == QLatin1String("colour"))
            setRole(*hosted.view, ViewRoleDefinitions::Colour2, QStringLiteral("Cyan"));
        if (leaf == QLatin1String("display"))
            setRole(*hosted.view, ViewRoleDefinitions::GateDisplay, true);
        settle();
        QFETCH(bool, reaches);
        QCOMPARE(spy.count() > 0, reaches);
        // The second gate stayed: nothing was applied again.
        QCOMPARE(gates.reapplications(), reapplied);
    }

    // The second reference's gate: while there is one the metal path counts from its
    // start, [0, high - low] of the absolute interval; the view applies its configuration
    // once when it comes and once when it goes. The Y axis is the same either way.
    void secondGateMovesTheMetalPathOrigin_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        QTest::newRow("thickness, 0") << 4 << 0;
        QTest::newRow("thickness, 3") << 4 << 3;
        QTest::newRow("5, 1") << 5 << 1;
        QTest::newRow("6, 2") << 6 << 2;
    }
    void secondGateMovesTheMetalPathOrigin()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan ascan(file);
        ExtendedCursorNode* followed = ascan.addGate();
        ExtendedCursorNode* second = ascan.addGate();
        HostedView hosted(file, code, QSize(64, 48));
        ViewBase& view = *hosted.view;
        orient(view, orientation);
        follow(view, followed);
        settle();
        GateDrivenState& gates = gatesOf(view);
        const bool metalPathAcross = orientation == 2 || orientation == 3;
        const auto ranges = [&](float& metalLow, float& metalHigh, float& yLow, float& yHigh) {
            float hLow = -7, hHigh = -7, vLow = -7, vHigh = -7;
            view.horizontalValueRange(hLow, hHigh);
            view.verticalValueRange(vLow, vHigh);
            metalLow = metalPathAcross ? hLow : vLow;
            metalHigh = metalPathAcross ? hHigh : vHigh;
            yLow = metalPathAcross ? vLow : hLow;
            yHigh = metalPathAcross ? vHigh : hHigh;
        };
        float low = 0, high = 0, yLow = 0, yHigh = 0;
        ranges(low, high, yLow, yHigh);
        float expectedLow = -7, expectedHigh = -7, expectedYLow = -7, expectedYHigh = -7;
        sampleAxisRange(view.grid(), view.image(), expectedLow, expectedHigh);
        // Kind 6 lays one pixel per position of the row along the Y axis.
        (code == GatedScanViewKind6::typeCode ? rowPositionRange : axisValueRange)(view.grid(), view.image(),
                                                                                 expectedYLow, expectedYHigh);
        QVERIFY(expectedLow != -7 && expectedLow != 0.0f && expectedHigh > expectedLow);
        QVERIFY(!gates.hasSecondaryGate());
        QCOMPARE(low, expectedLow);
        QCOMPARE(high, expectedHigh);
        QCOMPARE(yLow, expectedYLow);
        QCOMPARE(yHigh, expectedYHigh);

        setSecondary(view, second->objectName());
        settle();
        QVERIFY(gates.hasSecondaryGate());
        QCOMPARE(gates.reapplications(), 1);
        ranges(low, high, yLow, yHigh);
        QCOMPARE(low, 0.0f);
        QCOMPARE(high, expectedHigh - expectedLow);
        QCOMPARE(yLow, expectedYLow);
        QCOMPARE(yHigh, expectedYHigh);

        setSecondary(view, QLatin1String(hmi::model::SecondaryCursorRef::placeholderName));
        settle();
        QVERIFY(!gates.hasSecondaryGate());
        QCOMPARE(gates.reapplications(), 2);
        ranges(low, high, yLow, yHigh);
        QCOMPARE(low, expectedLow);
        QCOMPARE(high, expectedHigh);
    }

    // The Thickness B-scan's rulers show the metal path as depth, whose view flag tells
    // whether it counts from the second gate; the Y axis stays.
    void thicknessRulerStyles()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan ascan(file);
        ExtendedCursorNode* followed = ascan.addGate();
        ExtendedCursorNode* second = ascan.addGate();
        HostedView hosted(file, ThicknessBScanView::typeCode, QSize(64, 48), 0);
        ViewBase& view = *hosted.view;
        follow(view, followed);
        settle();
        using S = hmi::model::StyleKind;
        QCOMPARE(view.verticalAxisStyle().kind(), int(S::ZAxis));
        QVERIFY(!view.verticalAxisStyle().viewFlag());
        QVERIFY(view.horizontalAxisStyle().kind() != int(S::ZAxis));
        setSecondary(view, second->objectName());
        settle();
        QCOMPARE(view.verticalAxisStyle().kind(), int(S::ZAxis));
        QVERIFY(view.verticalAxisStyle().viewFlag());
        orient(view, 2);
        QCOMPARE(view.horizontalAxisStyle().kind(), int(S::ZAxis));
        QVERIFY(view.horizontalAxisStyle().viewFlag());
    }

    // The display switch, through its own notice, chooses the picture's routines.
    void displaySwitchChoosesTheRoutines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modeB");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<quintptr>("off");
        QTest::addColumn<quintptr>("on");
        const auto r = [](RenderLayer layer) { return quintptr(layer); };
        QTest::newRow("thickness") << 4 << 0 << 0 << quintptr(0) << r(&amplitudeImageLayer);
        QTest::newRow("5, mode off") << 5 << 0 << 0 << quintptr(0) << r(&amplitudeImageLayer);
        QTest::newRow("5, mode on, 0") << 5 << 1 << 0 << quintptr(0) << r(&rowBandAxis1Layer);
        QTest::newRow("5, mode on, 3") << 5 << 1 << 3 << quintptr(0) << r(&columnBandAxis1Layer);
        QTest::newRow("6") << 6 << 0 << 0 << r(&amplitudeImageLayer) << r(&thresholdImageLayer);
    }
    void displaySwitchChoosesTheRoutines()
    {
        QFETCH(int, code);
        QFETCH(int, modeB);
        QFETCH(int, orientation);
        QFETCH(quintptr, off);
        QFETCH(quintptr, on);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedView hosted(file, code, QSize(64, 48), orientation);
        ViewBase& view = *hosted.view;
        view.setDisplayModeB(modeB);
        view.rebuildImageRoutines();
        const auto holds = [&](quintptr routine) {
            return routine == 0 || view.imageRoutines().contains(RenderLayer(routine));
        };
        QVERIFY(!gatesOf(view).displayFlag());
        QVERIFY(holds(off));
        QVERIFY(on == off || !view.imageRoutines().contains(RenderLayer(on)));
        setRole(view, ViewRoleDefinitions::GateDisplay, true);
        settle();
        QVERIFY(gatesOf(view).displayFlag());
        QVERIFY(holds(on));
        QVERIFY(off == 0 || !view.imageRoutines().contains(RenderLayer(off)));
        // Kind 6 draws its gated picture only from two-byte samples.
        if (code == 6) {
            auto& strip = dynamic_cast<GatedScanViewKind6&>(view);
            strip.setTwoByteSamples(false);
            strip.rebuildImageRoutines();
            QVERIFY(!strip.imageRoutines().contains(&thresholdImageLayer));
            QVERIFY(!strip.imageRoutines().contains(&amplitudeImageLayer));
        }
    }

    // The four colours from their names: the no-colour name -1, a name outside the list
    // black, the others their colour.
    void coloursFromTheNames()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedView hosted(file, GatedScanViewKind6::typeCode);
        ViewBase& view = *hosted.view;
        setRole(view, ViewRoleDefinitions::Colour1, QStringLiteral("None"));
        setRole(view, ViewRoleDefinitions::Colour2, QStringLiteral("Turquoise"));
        setRole(view, ViewRoleDefinitions::Colour3, QStringLiteral("Light Blue"));
        DataLayoutRecord record;
        view.readDataLayout(record);
        // The fourth keeps its default name.
        const std::array<qint32, 4> expected{{-1, 0, 0x0080FF, 0xFFF000}};
        QCOMPARE(gatesOf(view).colours(), expected);
    }

    // The Thickness B-scan on the recording: each shown position's line is the followed
    // law's A-scan from the first gate's echo to the second's (from sample 0 without a
    // first gate), the rest no result; a gate that finds nothing leaves the whole line
    // without a result.
    void thicknessPicture_data()
    {
        QTest::addColumn<bool>("firstGate");
        QTest::addColumn<int>("secondMode");
        QTest::addColumn<double>("secondLevel");
        QTest::addColumn<int>("orientation");
        QTest::newRow("two peaks") << true << 0 << 0.0 << 0;
        QTest::newRow("peak to crossing") << true << 1 << 20.0 << 2;
        QTest::newRow("no first gate") << false << 0 << 0.0 << 1;
        QTest::newRow("level above every echo") << true << 0 << 99.0 << 0;
    }
    void thicknessPicture()
    {
        QFETCH(bool, firstGate);
        QFETCH(int, secondMode);
        QFETCH(double, secondLevel);
        QFETCH(int, orientation);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan ascan(file);
        ExtendedCursorNode* followed = ascan.addGate();
        ExtendedCursorNode* second = ascan.addGate();
        const int samples = plate().samples;
        const int law = lawCount() / 2;
        setGate(second, {samples / 20, samples / 4, 0.0, 0, false});
        setGate(followed, {samples / 4 + 10, samples - 10, secondLevel, secondMode, false});
        {
            // The gates stand on the law the A-scan shows: the A-scan's cursor is put there.
            ParamSysLocker locker(false);
            ascan.view->boundCursorNode()->point(0)->pathIndex->setValue(law);
        }
        ascan.view->cursors().updateCursors();
        HostedView hosted(file, ThicknessBScanView::typeCode, QSize(160, 120));
        auto& view = dynamic_cast<ThicknessBScanView&>(*hosted.view);
        orient(view, orientation);
        view.applyPalette(QLatin1String(ViewBase::defaultPaletteName), 0.0, 10000.0, 0.0, true);
        follow(view, followed);
        if (firstGate)
            setSecondary(view, second->objectName());
        setRole(view, ViewRoleDefinitions::GateDisplay, true);
        settle();
        DataLayoutRecord record;
        view.readDataLayout(record);
        QVERIFY(!record.window.present);
        QCOMPARE(int(record.selectedBeam), law);
        QCOMPARE(record.firstGate.present, firstGate);

        const QList<qint64> frames = view.neededFrames();
        QVERIFY(!frames.isEmpty());
        QVector<qint16> expected;
        int measured = 0;
        for (qint64 frame : frames) {
            const QVector<qint16> stored = storedFrame(file, int(frame));
            // A position the recording has no frame for stays without data.
            if (stored.isEmpty()) {
                expected += QVector<qint16>(samples, qint16(ScanImageView::noDataSample));
                continue;
            }
            QCOMPARE(stored.size(), lawCount() * samples);
            const QVector<qint16> trace = stored.mid(law * samples, samples);
            const int p1 = firstGate ? search(trace, record.firstGate) : 0;
            const int p2 = search(trace, record.secondGate);
            QVector<qint16> line(samples, noResultSample);
            if (p1 >= 0 && p2 >= p1) {
                std::copy(trace.begin() + p1, trace.begin() + p2, line.begin());
                measured += p2 > p1 ? 1 : 0;
            }
            expected += line;
        }
        QCOMPARE(measured > 0, secondLevel < 50.0);
        view.refresh();
        QVector<qint16> held;
        const bool arrived = QTest::qWaitFor(
            [&] {
                ViewLocker locker(&view);
                const QList<SampleBuffer>& results = view.worker()->heldResults();
                if (results.isEmpty())
                    return false;
                const SampleBuffer& result = results.constFirst();
                held = QVector<qint16>(result.constData(), result.constData() + result.count());
                return held == expected;
            },
            flowTimeoutMs);
        QVERIFY2(arrived, qPrintable(QStringLiteral("%1 values held, %2 expected").arg(held.size()).arg(expected.size())));
        QCOMPARE(view.positionsShown(), frames.size());
        // The picture shows the lines: a pixel holds a value of its line or none.
        QVERIFY(QTest::qWaitFor([&] {
            ViewLocker locker(&view);
            const QVector<int>& pixels = view.pixelValues();
            return !pixels.isEmpty() && std::any_of(pixels.begin(), pixels.end(), [](int v) {
                return v != 0 && v < ScanImageView::noDataSample;
            }) == (measured > 0);
        }, flowTimeoutMs));
        ViewLocker locker(&view);
        PainterContext* context = view.image().painter.get();
        QVERIFY(context);
        QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
        context->lock();
        const QImage grab = context->frontImage()->copy();
        context->unlock();
        QVERIFY(grab.save(QStringLiteral(GRAB_DIR "/thickness-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
    }

    // The scaled view: its record's own scales, and per shown position the A-scan of the
    // followed cursor's law as stored while the law override is on, of the first law
    // while it is off.
    void scaledScanView_data()
    {
        QTest::addColumn<bool>("lawOverride");
        QTest::newRow("following the law") << true;
        QTest::newRow("first law") << false;
    }
    void scaledScanView()
    {
        QFETCH(bool, lawOverride);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedView hosted(file, ScaledScanView::typeCode, QSize(120, 90));
        auto& view = dynamic_cast<ScaledScanView&>(*hosted.view);
        {
            ViewLocker locker(&view);
            const float* scales = view.renderParams().scales;
            QCOMPARE(scales[0], 1.0f);
            QCOMPARE(scales[1], 0.33333331f);
            QCOMPARE(scales[2], 3.0f);
            QCOMPARE(scales[3], 1.0f);
        }
        const int law = lawCount() - 2;
        giveLawGeometry(view);
        {
            ParamSysLocker locker(false);
            hmi::model::CursorMeasurements* point = view.boundCursorNode()->point(0);
            // A new point is on no record yet: onto the first, then to the law.
            point->setPositionFromView(0, 0);
            point->xIndex->setValue(0);
            point->pathIndex->setValue(law);
            QCOMPARE(view.boundCursorNode()->point(0)->pathIndex->value(), law);
        }
        setRole(view, ViewRoleDefinitions::LawOverride, lawOverride);
        settle();
        DataLayoutRecord record;
        view.readDataLayout(record);
        const int shownLaw = lawOverride ? law : 0;
        QCOMPARE(int(record.selectedBeam), shownLaw);
        const int samples = plate().samples;
        QVector<qint16> expected;
        for (qint64 frame : view.neededFrames()) {
            const QVector<qint16> stored = storedFrame(file, int(frame));
            expected += stored.isEmpty() ? QVector<qint16>(samples, qint16(ScanImageView::noDataSample))
                                         : stored.mid(shownLaw * samples, samples);
        }
        view.refresh();
        QVERIFY(QTest::qWaitFor(
            [&] {
                ViewLocker locker(&view);
                const QList<SampleBuffer>& results = view.worker()->heldResults();
                return !results.isEmpty()
                    && QVector<qint16>(results.constFirst().constData(),
                                       results.constFirst().constData() + results.constFirst().count())
                    == expected;
            },
            flowTimeoutMs));
    }

    // A measured point lands on the pixel whose line is its position and whose value its
    // sample: the Thickness B-scan and kinds 5 and 6 place the followed gate's first point
    // (the line from sample 0, or with a first gate from its echo, which a crossing at level
    // 0 finds at the gate's start), the scaled view its cursor's first point, on the law
    // the view shows. Kind 6 lays every recorded position of the row, one pixel each, and
    // its line is the law's A-scan up to the followed gate's echo.
    void measurementOnItsPixel_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("firstGate");
        QTest::addColumn<int>("orientation");
        for (int orientation = 0; orientation <= 3; ++orientation) {
            QTest::addRow("thickness, %d", orientation) << 4 << false << orientation;
            QTest::addRow("thickness from the first gate, %d", orientation) << 4 << true << orientation;
            QTest::addRow("5, %d", orientation) << 5 << false << orientation;
            QTest::addRow("scaled, %d", orientation) << 26 << false << orientation;
            QTest::addRow("6, %d", orientation) << 6 << false << orientation;
            QTest::addRow("6 from the first gate, %d", orientation) << 6 << true << orientation;
        }
    }
    void measurementOnItsPixel()
    {
        QFETCH(int, code);
        QFETCH(bool, firstGate);
        QFETCH(int, orientation);
        FileNode* file = m_rows.open(runFile("vldata"));
        const int samples = plate().samples;
        const int law = 1;
        const int sample = samples / 3;
        const int gateStart = samples / 8;
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        ExtendedCursorNode* followed = addGate(*ascan.view, {sample, samples - 10, 0.0, 0, false});
        ExtendedCursorNode* first = addGate(*ascan.view, {gateStart, samples / 4, 0.0, 1, true});
        QVERIFY(followed && first);
        // Ten positions across, two samples per pixel along.
        const int across = 40;
        const int along = samples / 2;
        const bool turned = orientation >= 2;
        DrawnView drawn(file, code, turned ? along : across, turned ? across : along, orientation);
        ViewBase& view = *drawn.view;
        // Kept by the node: the second gate's coming applies the configuration again.
        orient(view, orientation);
        if (code != ScaledScanView::typeCode) {
            follow(view, followed);
            setRole(view, ViewRoleDefinitions::GateDisplay, true);
        }
        if (firstGate)
            setSecondary(view, first->objectName());
        setRole(view, ViewRoleDefinitions::LawOverride, true);
        {
            // The gates stand on the law the A-scan shows: the A-scan's cursor is put there.
            ParamSysLocker locker(false);
            ascan.view->boundCursorNode()->point(0)->pathIndex->setValue(law);
        }
        ascan.view->cursors().updateCursors();
        settle();
        hmi::model::CursorMeasurements* point = nullptr;
        int position = 0;
        {
            ParamSysLocker locker;
            point = view.boundCursorNode()->point(0);
            point->setPositionFromView(sample, law);
            QCOMPARE(point->pathIndex->value(), law);
            QCOMPARE(point->stepIndex->value(), sample);
            QVERIFY(point->hasData->value());
            position = point->yIndex->value();
        }
        auto* rows = dynamic_cast<GatedScanViewKind6*>(&view);
        // Kind 6 shows the row's positions from 0 on, one per pixel along the scan axis.
        const int firstShown = rows ? 0 : std::max(0, position - 3);
        QVERIFY(drawn.showWindow(std::max(0, position - 3), 10));
        settle();
        DataLayoutRecord record;
        view.readDataLayout(record);
        QCOMPARE(int(record.selectedBeam), law);
        QCOMPARE(record.firstGate.present, firstGate);
        const QList<qint64> frames = rows ? rows->rowPositionFrames() : drawn.scanView()->cursorRowFrames();
        const int lineCount = rows ? across : 10;
        QCOMPARE(frames.size(), lineCount);
        QVERIFY(position - firstShown < lineCount);
        const QVector<qint16> stored = storedFrame(file, int(frames.at(position - firstShown)));
        QCOMPARE(stored.size(), lawCount() * samples);
        const QVector<qint16> trace = stored.mid(law * samples, samples);
        // The line the point stands on, as the picture holds it: the law's A-scan from the
        // first gate's start (from sample 0 without one).
        const int origin = firstGate ? gateStart : 0;
        // Kind 6 follows its gates, not the law its cursor's point stands on: asked again.
        if (rows)
            view.refresh();
        QVector<qint16> lines;
        QVERIFY(QTest::qWaitFor(
            [&] {
                lines = drawn.held();
                ViewLocker locker(&view);
                return lines.size() == lineCount * samples && !view.image().indexMap.isEmpty()
                       && lines.at((position - firstShown) * samples) == trace.at(origin);
            },
            flowTimeoutMs));
        if (rows) {
            // The whole line: the A-scan from the origin up to the followed gate's echo, no
            // result past it.
            const int echo = search(trace, record.secondGate);
            QVERIFY(echo > sample);
            QVector<qint16> line(samples, noResultSample);
            std::copy(trace.begin() + origin, trace.begin() + echo, line.begin());
            QCOMPARE(lines.mid((position - firstShown) * samples, samples), line);
            drawn.saveGrab(QStringLiteral("kind6-orientation%1").arg(orientation));
        }
        QCOMPARE(view.orientation(), orientation);
        int x = -1;
        int y = -1;
        view.measurementToPixel(*point, x, y);
        const QPoint shown = laidOutAt(view, x, y, samples);
        QVERIFY2(shown.x() == position - firstShown && std::abs(shown.y() - (sample - origin)) <= 2,
                 qPrintable(QStringLiteral("sample %1 at position %2: pixel (%3, %4) shows line %5, value %6 (%7 x %8)")
                                .arg(sample)
                                .arg(position - firstShown)
                                .arg(x)
                                .arg(y)
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(view.image().width)
                                .arg(view.image().height)));
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestGatedScanViews)
#include "tst_gatedscanviews.moc"
