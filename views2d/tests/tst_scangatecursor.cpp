// The A-scan's own gate on the sample recording: where its settings put it, how a user
// move goes back into them (and only a move), that it follows changes of the settings
// made in any thread, that it exists exactly while its switch is on, and that it neither
// places itself nor writes back from a factor or settings that give no finite position.

#include "viewtestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/scangatecursor.h"

#include "model/config/scannode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/scangatesettings.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewnode.h"

#include <QtTest>

#include <cstring>
#include <thread>

using namespace viewtest;
using hmi::model::ExtendedCursorNode;
using hmi::model::ScanGateSettings;
using hmi::model::ScanValuesRecord;

namespace {

// The gate's settings and the sample axis it is laid on.
struct GateRow
{
    double axisStart = 10.0;
    double factor = 5.0;
    double start = 2.0;
    double width = 4.0;
    double level = 30.0;
};

// The raw bits of the three settings: "unchanged" means not a bit of them changed.
using SettingBits = std::array<quint64, 3>;

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct GateScene : HostedView
{
    explicit GateScene(FileNode* file, const GateRow& row = {})
        : HostedView(file, AScanView::typeCode, QSize(400, 200), 0)
    {
        // One record per law, one step per sample; the steps are exact binary fractions
        // (1/8) of the path, so that positions on a sample read back exactly.
        ParamSysLocker locker(false);
        hmi::model::ScanNode* scan = view->viewNode()->scan();
        scan->rangeStart().setValue(row.axisStart);
        auto* values = ScanValuesRecord::of(scan);
        values->intMember(ScanValuesRecord::StepCount).setValue(plate().samples);
        values->intMember(ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
        values->doubleMember(ScanValuesRecord::PathOrigin).setValue(row.axisStart);
        values->doubleMember(ScanValuesRecord::PathStep).setValue(plate().samples / 8.0);
        values->doubleMember(ScanValuesRecord::Velocity).setValue(row.factor);
        QVector<double> edges;
        for (int i = 0; i <= lawCount() + 1; ++i)
            edges.append(double(i));
        values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
        hmi::model::ViewItemWriteLock write(view->viewNode());
        const ScanGateSettings s = settings();
        s.start->setValue(row.start);
        s.width->setValue(row.width);
        s.level->setValue(row.level);
    }

    ScanGateSettings settings() const { return ScanGateSettings::of(*view->viewNode()); }
    void setFactor(double factor)
    {
        ParamSysLocker locker;
        ScanValuesRecord::of(view->viewNode()->scan())->doubleMember(ScanValuesRecord::Velocity).setValue(factor);
    }
    // The switch, then one turn of the event loop: the view makes or removes the gate.
    void switchGate(bool on, bool hidden = false)
    {
        {
            ParamSysLocker locker;
            hmi::model::ViewItemWriteLock write(view->viewNode());
            settings().flag->setValue(on);
            settings().hidden->setValue(hidden);
        }
        QCoreApplication::processEvents();
    }
    // The switch on, and the gate the view made, with its pixels; null when none was made.
    ScanGateCursor* shownGate()
    {
        switchGate(true);
        ScanGateCursor* shown = gate();
        if (shown)
            shown->updatePixelPositions();
        return shown;
    }
    ScanGateCursor* gate() const
    {
        return qobject_cast<ScanGateCursor*>(view->cursors().findByKind(ScanGateKind));
    }
    int gateCount() const
    {
        int n = 0;
        for (int i = 0; i < view->cursors().count(); ++i)
            n += view->cursors().at(i)->kind() == ScanGateKind ? 1 : 0;
        return n;
    }
    SettingBits bits() const
    {
        ParamSysLocker locker;
        const ScanGateSettings s = settings();
        return {bitsOf(s.start->value()), bitsOf(s.width->value()), bitsOf(s.level->value())};
    }
    double start() const { return value([](const ScanGateSettings& s) { return s.start->value(); }); }
    double width() const { return value([](const ScanGateSettings& s) { return s.width->value(); }); }
    template <typename Read>
    double value(Read read) const
    {
        ParamSysLocker locker;
        return read(settings());
    }
};

ExtendedCursorNode* gateNode(ScanGateCursor* gate)
{
    return dynamic_cast<ExtendedCursorNode*>(gate->node());
}

// Point 0's and point 1's path along the sample axis, then the two levels.
QVector<double> pointsOf(ScanGateCursor* gate)
{
    ParamSysLocker locker;
    ExtendedCursorNode* node = gateNode(gate);
    return {node->point(0)->pathDistance->value(), node->point(1)->pathDistance->value(),
            node->point(0)->extractionLevel->value(), node->point(1)->extractionLevel->value()};
}

} // namespace

Q_DECLARE_METATYPE(GateRow)

class TestScanGateCursor : public QObject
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

    // The gate's ends lie at the axis start plus half the settings' times along the
    // sample axis (W + s·f/2 and W + (s + w)·f/2), both at the settings' level; the
    // cursor is kind 15 in colour 12 without absolute detection.
    void placement_data()
    {
        QTest::addColumn<GateRow>("row");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::newRow("W 10, f 5, s 2, w 4") << GateRow{10.0, 5.0, 2.0, 4.0, 30.0} << 15.0 << 25.0;
        QTest::newRow("at the axis start") << GateRow{10.0, 5.0, 0.0, 2.0, 12.5} << 10.0 << 15.0;
        QTest::newRow("another factor") << GateRow{10.0, 2.0, 3.0, 6.0, -20.0} << 13.0 << 19.0;
    }
    void placement()
    {
        QFETCH(GateRow, row);
        QFETCH(double, first);
        QFETCH(double, last);
        GateScene scene(m_rows.open(runFile("vldata")), row);
        ScanGateCursor* gate = scene.shownGate();
        QVERIFY(gate);
        QVERIFY(gate->isPlacedFromScan());
        QCOMPARE(pointsOf(gate), (QVector<double>{first, last, row.level, row.level}));
        ParamSysLocker locker;
        ExtendedCursorNode* node = gateNode(gate);
        QCOMPARE(node->kindValue(), int(ScanGateKind));
        QCOMPARE(node->color.value(), ScanGateCursor::colorIndex);
        QVERIFY(!node->absoluteDetection.value());
    }

    // Making the gate and a thousand geometry updates leave its settings as they were, to
    // the bit, also where the settings lie between two samples of the axis; the updates
    // leave the points alone too (a point written anew would ask for another update).
    void creationAndUpdatesKeepSettings_data()
    {
        QTest::addColumn<GateRow>("row");
        QTest::newRow("on samples") << GateRow{10.0, 5.0, 2.0, 4.0, 30.0};
        QTest::newRow("between samples") << GateRow{10.0, 5.0, 2.345, 3.21, 27.3};
    }
    void creationAndUpdatesKeepSettings()
    {
        QFETCH(GateRow, row);
        GateScene scene(m_rows.open(runFile("vldata")), row);
        const SettingBits before = scene.bits();
        ScanGateCursor* gate = scene.shownGate();
        QVERIFY(gate);
        auto serials = [gate] {
            ParamSysLocker locker;
            ExtendedCursorNode* node = gateNode(gate);
            return QVector<quint64>{node->point(0)->serial(), node->point(1)->serial(),
                                    node->point(0)->pathDistance->serial(), node->point(1)->pathDistance->serial()};
        };
        gate->updatePixelPositions();
        const QVector<quint64> placed = serials();
        for (int i = 0; i < 1000; ++i)
            gate->updatePixelPositions();
        QCoreApplication::processEvents();
        QCOMPARE(scene.bits(), before);
        QCOMPARE(serials(), placed);
    }

    // A user move of the end writes the width back and leaves the start; the settings'
    // change, queued back to the gate, keeps the end where the user put it.
    void moveWritesBack()
    {
        GateScene scene(m_rows.open(runFile("vldata")));
        ScanGateCursor* gate = scene.shownGate();
        QVERIFY(gate);
        const QPoint end = gate->pixel(2);
        gate->beginDrag(end.x(), end.y(), 0);
        {
            // Where the drag puts the end: on the sample at 30.
            ParamSysLocker locker;
            gateNode(gate)->point(1)->pathDistance->setValue(30.0);
        }
        gate->updatePixelPositions();
        QCOMPARE(scene.width(), 6.0);
        QCOMPARE(scene.start(), 2.0);
        QCoreApplication::processEvents();
        gate->updatePixelPositions();
        QCOMPARE(pointsOf(gate).mid(0, 2), (QVector<double>{15.0, 30.0}));
    }

    // Dragging the end square onto or before the start writes the narrowest width, never a
    // negative one; the keyboard's level step writes the level.
    void narrowestWidthAndLevelStep()
    {
        GateScene scene(m_rows.open(runFile("vldata")));
        ScanGateCursor* gate = scene.shownGate();
        QVERIFY(gate);
        const QPoint end = gate->pixel(2);
        const QPoint start = gate->pixel(1);
        QVERIFY(end.x() > start.x());
        gate->beginDrag(end.x(), end.y(), 0);
        gate->dragTo(6, 0, end.y(), 0);
        gate->updatePixelPositions();
        QCOMPARE(scene.width(), ScanGateCursor::minimumWidth);
        QCOMPARE(scene.start(), 2.0);

        gate->setLastPointActive(false);
        gate->stepAlongScan(true);
        gate->updatePixelPositions();
        ParamSysLocker locker;
        const double level = scene.settings().level->value();
        QVERIFY2(level > 30.0, qPrintable(QString::number(level)));
        QCOMPARE(level, gateNode(gate)->point(0)->extractionLevel->value());
    }

    // The view's data offset moves what the view shows of its axes and the measuring
    // gates, never the scan's gate: its pixels, ranges and point pixels stay as they were
    // without the offset. A drag puts the end under the pointer all the same, and a
    // keyboard step moves it as far as without the offset.
    void dataOffsetLeavesItInPlace()
    {
        GateScene scene(m_rows.open(runFile("vldata")));
        ScanGateCursor* gate = scene.shownGate();
        QVERIFY(gate);
        const QString measuringId = scene.view->cursors().addGateCursor(-1);
        scene.view->cursors().updateCursors();
        CursorBase* measuring = scene.view->cursors().at(scene.view->cursors().indexOfId(measuringId));
        QVERIFY(measuring);
        struct Shown
        {
            QPoint start, end, measuring, startOfPoint;
            float from = 0.0f, to = 0.0f, shownFrom = 0.0f, amplitudeFrom = 0.0f, amplitudeTo = 0.0f;
        };
        auto shown = [&] {
            gate->updatePixelPositions();
            measuring->updatePixelPositions();
            Shown s;
            s.start = gate->pixel(1);
            s.end = gate->pixel(2);
            s.measuring = measuring->pixel(1);
            gate->rangeX(s.from, s.to);
            gate->rangeY(s.amplitudeFrom, s.amplitudeTo);
            float shownTo = 0.0f;
            scene.view->horizontalValueRange(s.shownFrom, shownTo);
            // A drag's start reads the axes afresh.
            gate->beginDrag(0, 0, 0);
            ParamSysLocker locker;
            int x = 0;
            int y = 0;
            gate->pixelOf(gateNode(gate)->point(0), x, y);
            s.startOfPoint = QPoint(x, y);
            return s;
        };
        const Shown plain = shown();
        QCOMPARE(plain.shownFrom, plain.from);
        const int offset = 200;
        scene.view->setDataOffset(offset);
        const Shown moved = shown();
        QCOMPARE(moved.start, plain.start);
        QCOMPARE(moved.end, plain.end);
        QCOMPARE(moved.startOfPoint, plain.startOfPoint);
        QCOMPARE(moved.from, plain.from);
        QCOMPARE(moved.to, plain.to);
        QCOMPARE(moved.amplitudeFrom, plain.amplitudeFrom);
        QCOMPARE(moved.amplitudeTo, plain.amplitudeTo);
        // What the offset does move: the shown axis and the measuring gate.
        QVERIFY(moved.shownFrom < plain.from);
        QVERIFY2(moved.measuring.x() > plain.measuring.x() + 10,
                 qPrintable(QStringLiteral("%1 -> %2").arg(plain.measuring.x()).arg(moved.measuring.x())));

        // The end dragged to a pixel takes the value the axes without the offset show
        // there (to the pixel), and the start stays.
        const int target = 300;
        const double pixelWidth = double(moved.to - moved.from) / scene.view->image().width;
        const double underPointer = moved.from + pixelWidth * target;
        const double startBefore = pointsOf(gate)[0];
        gate->beginDrag(moved.end.x(), moved.end.y(), 0);
        gate->dragTo(6, target, moved.end.y(), 0);
        gate->updatePixelPositions();
        QVERIFY2(std::abs(pointsOf(gate)[1] - underPointer) <= pixelWidth,
                 qPrintable(QStringLiteral("%1 for %2").arg(pointsOf(gate)[1]).arg(underPointer)));
        QCOMPARE(pointsOf(gate)[0], startBefore);

        const double before = pointsOf(gate)[0];
        gate->setLastPointActive(false);
        gate->nudge(4, 1);
        gate->updatePixelPositions();
        const double step = pointsOf(gate)[0] - before;
        scene.view->setDataOffset(0);
        gate->updatePixelPositions();
        const double again = pointsOf(gate)[0];
        gate->nudge(4, 1);
        gate->updatePixelPositions();
        QVERIFY(step > 0.0);
        QCOMPARE(pointsOf(gate)[0] - again, step);
    }

    // A change of the settings made in another thread reaches the gate after one turn of
    // the event loop: both ends move, and both take a new level.
    void settingsChangedInAnotherThread()
    {
        GateScene scene(m_rows.open(runFile("vldata")));
        ScanGateCursor* gate = scene.shownGate();
        QVERIFY(gate);
        std::thread writer([&scene] {
            ParamSysLocker locker;
            hmi::model::ViewItemWriteLock write(scene.view->viewNode());
            const ScanGateSettings s = scene.settings();
            s.start->setValue(4.0);
            s.level->setValue(45.0);
        });
        writer.join();
        QCoreApplication::processEvents();
        QCOMPARE(pointsOf(gate), (QVector<double>{20.0, 30.0, 45.0, 45.0}));
        // No user move: the geometry updates leave the new settings alone.
        gate->updatePixelPositions();
        QCOMPARE(scene.start(), 4.0);
        QCOMPARE(scene.width(), 4.0);
    }

    // The view holds one scan gate while the switch is on and the view does not show the
    // synchronised trace; the factory refuses a second one and any while the switch is off.
    void existsWhileSwitchedOn()
    {
        GateScene scene(m_rows.open(runFile("vldata")));
        CursorList& list = scene.view->cursors();
        QVERIFY(list.addScanGateCursor().isNull());
        QCOMPARE(scene.gateCount(), 0);
        scene.switchGate(true);
        QCOMPARE(scene.gateCount(), 1);
        QVERIFY(list.addScanGateCursor().isNull());
        scene.switchGate(true);
        QCOMPARE(scene.gateCount(), 1);
        scene.switchGate(true, true);
        QCOMPARE(scene.gateCount(), 0);
        scene.switchGate(true);
        QCOMPARE(scene.gateCount(), 1);
        scene.switchGate(false);
        QCOMPARE(scene.gateCount(), 0);
    }

    // Settings the gate cannot be placed by (a factor of 0, a factor that puts its end beyond
    // the doubles) place nothing from them, and a user move then writes nothing back; a factor
    // that drops to 0 after the placement stops the write-back too.
    void unplaceableSettings_data()
    {
        QTest::addColumn<GateRow>("row");
        QTest::addColumn<double>("laterFactor");
        QTest::addColumn<bool>("placed");
        QTest::newRow("factor 0") << GateRow{10.0, 0.0, 2.0, 4.0, 30.0} << 0.0 << false;
        QTest::newRow("end beyond the doubles") << GateRow{10.0, 1e308, 2.0, 4.0, 30.0} << 1e308 << false;
        QTest::newRow("factor 0 after the placement") << GateRow{10.0, 5.0, 2.0, 4.0, 30.0} << 0.0 << true;
    }
    void unplaceableSettings()
    {
        QFETCH(GateRow, row);
        QFETCH(double, laterFactor);
        QFETCH(bool, placed);
        GateScene scene(m_rows.open(runFile("vldata")), row);
        const SettingBits before = scene.bits();
        ScanGateCursor* gate = scene.shownGate();
        QVERIFY(gate);
        const bool placedAtCreation = gate->isPlacedFromScan();
        scene.setFactor(laterFactor);
        gate->updatePixelPositions();
        const QPoint a = gate->pixel(1);
        const QPoint b = gate->pixel(2);
        const QPoint middle((a.x() + b.x()) / 2, a.y());
        gate->beginDrag(b.x(), b.y(), 0);
        gate->dragTo(6, b.x() + 40, b.y(), 0);
        gate->updatePixelPositions();
        gate->beginDrag(middle.x(), middle.y(), 0);
        gate->dragTo(2, middle.x() + 20, middle.y() - 20, 0);
        gate->updatePixelPositions();
        QCoreApplication::processEvents();
        QCOMPARE(scene.bits(), before);
        QCOMPARE(placedAtCreation, placed);
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};


QTEST_MAIN(TestScanGateCursor)
#include "tst_scangatecursor.moc"
