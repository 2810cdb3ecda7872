// The A-scan's measuring gate on the sample recording: where new gates go, what one trace
// gives (peak, first crossing, tracking, level tracking, a disabled gate), the hit regions
// that move its ends, its level step, its marks, and where and what its reading label shows.

#include "viewtestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/gatecursor.h"
#include "views2d/cursors/gatelabel.h"

#include "model/config/scannode.h"
#include "model/curves/scanlevels.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "model/state/gatepublishedvalues.h"
#include "model/state/scangatesettings.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewnode.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace viewtest;
using hmi::model::ExtendedCursorNode;

namespace {

// (position, sample) pairs over a trace of zeros.
using Places = QVector<QPair<int, int>>;

struct HostedAScan : HostedView
{
    explicit HostedAScan(FileNode* file)
        : HostedView(file, AScanView::typeCode, QSize(400, 200), 0)
    {
        // The recording's scan has no index geometry of its own: one record per law, one
        // step per sample over the shown range, so that the points' sample indexes follow
        // their positions along the view's sample axis.
        ParamSysLocker locker(false);
        auto* values = hmi::model::ScanValuesRecord::of(view->viewNode()->scan());
        values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(plate().samples);
        values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
        values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(view->viewNode()->scan()->range().value());
        QVector<double> edges;
        for (int i = 0; i <= lawCount() + 1; ++i)
            edges.append(double(i));
        values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
    }
    AScanView* ascan() const { return static_cast<AScanView*>(view.get()); }

    // A gate made through the list and through one update pass; null when refused.
    GateCursor* addGate()
    {
        const QString id = view->cursors().addGateCursor(-1);
        view->cursors().updateCursors();
        return qobject_cast<GateCursor*>(view->cursors().at(view->cursors().indexOfId(id)));
    }
};

ExtendedCursorNode* gateNode(GateCursor* gate)
{
    return dynamic_cast<ExtendedCursorNode*>(gate->node());
}

// Puts the gate on [start, end] at a level, with its switches.
void setGate(GateCursor* gate, int start, int end, double level, bool enabled = true, bool absolute = false,
             bool tracking = false, bool levelTracking = false)
{
    ParamSysLocker locker(false);
    ExtendedCursorNode* node = gateNode(gate);
    node->point(0)->stepIndex->setValue(start);
    node->point(1)->stepIndex->setValue(end);
    node->point(0)->extractionLevel->setValue(level);
    node->point(1)->extractionLevel->setValue(level);
    node->point(0)->gateEnabled->setValue(enabled);
    node->absoluteDetection.setValue(absolute);
    node->tracking.setValue(tracking);
    node->levelTracking.setValue(levelTracking);
}

QList<SampleBuffer> traceOf(const Places& places, int length)
{
    SampleBuffer buffer = SampleBuffer::zeros(quint32(length));
    for (const auto& place : places)
        buffer.set(quint32(place.first), qint16(place.second));
    return {buffer};
}

// The gate drawn on a white picture of the hosted A-scan's size.
QImage drawnBy(GateCursor* gate)
{
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    gate->draw(&painter);
    return image;
}

} // namespace

class TestGateCursor : public QObject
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

    // New gates on one view: three per cycle at 1, 2 and 3 quarters of the shown range, a
    // third of it wide, 10 higher each cycle up to 80; with the scan's own gate all at the
    // axis start, 5 higher per cycle; never past the axis end.
    void placement_data()
    {
        QTest::addColumn<int>("gates");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("range");
        QTest::addColumn<bool>("scanGate");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("level");
        QTest::newRow("first") << 0 << 10.7 << 100.0 << false << 35 << 68 << 25;
        QTest::newRow("second") << 1 << 10.7 << 100.0 << false << 60 << 93 << 25;
        QTest::newRow("third ends at the axis end") << 2 << 10.7 << 100.0 << false << 85 << 110 << 25;
        QTest::newRow("fourth starts the cycle again, 10 higher") << 3 << 10.7 << 100.0 << false << 35 << 68 << 35;
        QTest::newRow("seventh") << 6 << 10.7 << 100.0 << false << 35 << 68 << 45;
        QTest::newRow("level 75 stays") << 15 << 0.0 << 100.0 << false << 25 << 58 << 75;
        QTest::newRow("levels stop at 80") << 18 << 0.0 << 100.0 << false << 25 << 58 << 80;
        QTest::newRow("short range") << 2 << 0.0 << 10.0 << false << 7 << 10 << 25;
        QTest::newRow("scan gate: at the start") << 2 << 10.7 << 100.0 << true << 10 << 43 << 25;
        QTest::newRow("scan gate: 5 higher per cycle") << 4 << 10.7 << 100.0 << true << 10 << 43 << 30;
        QTest::newRow("scan gate: up to 80") << 60 << 10.7 << 100.0 << true << 10 << 43 << 80;
    }
    void placement()
    {
        QFETCH(int, gates);
        QFETCH(double, start);
        QFETCH(double, range);
        QFETCH(bool, scanGate);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, level);
        const GatePlacement p = GateCursor::placement(gates, start, range, scanGate);
        QCOMPARE(p.start, first);
        QCOMPARE(p.end, last);
        QCOMPARE(p.level, level);
    }

    // Gates added to the A-scan through the list: kind 5 on a measuring node in colour 4,
    // staggered along the metal path in cycles of three, 10 higher each cycle (the node of
    // the cursor the view follows, of kind 5 as well, is no gate on the view); an update
    // pass gives the end the start's level; refused on a view that is no A-scan.
    void addedGates()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        QVector<double> starts;
        QVector<double> ends;
        QVector<double> levels;
        for (int n = 0; n < 4; ++n) {
            GateCursor* gate = hosted.addGate();
            QVERIFY(gate);
            ParamSysLocker locker;
            ExtendedCursorNode* node = gateNode(gate);
            QVERIFY(node);
            QCOMPARE(node->kindValue(), 5);
            QCOMPARE(node->color.value(), GateCursor::colorIndex);
            starts << node->point(0)->pathDistance->value();
            ends << node->point(1)->pathDistance->value();
            levels << node->point(0)->extractionLevel->value();
        }
        QVERIFY(starts[0] < starts[1] && starts[1] < starts[2]);
        QCOMPARE(starts[3], starts[0]);
        for (int n = 0; n < 4; ++n)
            QVERIFY(ends[n] > starts[n]);
        QCOMPARE(levels, (QVector<double>{25.0, 25.0, 25.0, 35.0}));

        GateCursor* gate = qobject_cast<GateCursor*>(hosted.view->cursors().at(0));
        {
            ParamSysLocker locker;
            gateNode(gate)->point(0)->extractionLevel->setValue(40.0);
        }
        hosted.view->cursors().updateCursors();
        {
            ParamSysLocker locker;
            QCOMPARE(gateNode(gate)->point(1)->extractionLevel->value(), 40.0);
        }

        HostedView bscan(file, 2);
        QVERIFY(bscan.view);
        QVERIFY(bscan.view->cursors().addGateCursor(-1).isNull());
    }

    // With the scan's own gate on, new gates all start at the start of the shown axis, 5
    // higher every three gates.
    void addedGatesWithTheScanGate()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        double axisStart = 0.0;
        {
            ParamSysLocker locker;
            hmi::model::ViewNode* node = hosted.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            hmi::model::ScanGateSettings::of(*node).flag->setValue(true);
            axisStart = node->scan()->rangeStart().value();
        }
        QVector<double> starts;
        QVector<double> levels;
        for (int n = 0; n < 4; ++n) {
            GateCursor* gate = hosted.addGate();
            QVERIFY(gate);
            ParamSysLocker locker;
            starts << gateNode(gate)->point(0)->pathDistance->value();
            levels << gateNode(gate)->point(0)->extractionLevel->value();
        }
        QCOMPARE(starts, QVector<double>(4, starts[0]));
        QVERIFY2(starts[0] <= axisStart, qPrintable(QString::number(starts[0])));
        QCOMPARE(levels, (QVector<double>{25.0, 25.0, 25.0, 30.0}));
    }

    // A gate's end given a place beyond the end of its law's samples stays a valid point
    // of that law, past the gate's start: the point model keeps the gate's points in the
    // scan instead of dropping the end off the data, where the ordering of the two ends
    // would pull it back onto the start.
    void endKeepsItsLaw_data()
    {
        QTest::addColumn<double>("depth");
        QTest::newRow("inside the law") << 5.0;
        QTest::newRow("past the law's end") << 15.0;
    }
    void endKeepsItsLaw()
    {
        QFETCH(double, depth);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        // Whatever the view's styles say: the gate keeps its points in the scan itself.
        hmi::model::StylePair styles = *hosted.view->cursors().stylePair();
        styles.flag1 = false;
        hosted.view->cursors().setStylePair(styles);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        ParamSysLocker locker(false);
        ExtendedCursorNode* node = gateNode(gate);
        node->point(0)->stepIndex->setValue(10);
        // x 1.5 lies in the second law's record (records span x from 0, one unit wide).
        node->point(1)->setPosition(1.5, 0.0, depth);
        const hmi::model::PointPosition& end = node->point(1)->position();
        QVERIFY(end.flag);
        QCOMPARE(end.index0, 1);
        QVERIFY2(end.index1 > node->point(0)->stepIndex->value(), qPrintable(QString::number(end.index1)));
    }

    // One trace through the gate: the peak is the first of the largest samples at or above
    // the level, the crossing the first sample at or above it; the gate reads the trace
    // only between its ends; a tracking gate re-centres on the peak (at 0 near the start,
    // ending before the last sample near the end, at 0 when as wide as the trace), and with
    // level tracking its level moves halfway to the peak.
    void evaluation_data()
    {
        QTest::addColumn<Places>("places");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("switches"); // 1 absolute, 2 tracking, 4 level tracking, 8 disabled
        QTest::addColumn<int>("peak");     // -1: no valid first measurement
        QTest::addColumn<int>("peakCode");
        QTest::addColumn<int>("crossing"); // -1: no valid second measurement
        QTest::addColumn<int>("newStart");
        QTest::addColumn<double>("newLevel"); // -1: halfway from the level to the peak

        const int n = plate().samples;
        const Places echoes{{20, 2000}, {60, 9000}, {70, 9000}, {90, 12000}};
        QTest::newRow("peak and crossing inside the gate")
            << echoes << 10 << 80 << 5.0 << 0 << 60 << 9000 << 20 << 10 << 5.0;
        QTest::newRow("level above the crossing before the peak")
            << echoes << 10 << 80 << 20.0 << 0 << 60 << 9000 << 60 << 10 << 20.0;
        QTest::newRow("nothing reaches the level") << echoes << 10 << 80 << 80.0 << 0 << -1 << 0 << -1 << 10 << 80.0;
        QTest::newRow("the echo past the end is not read")
            << echoes << 10 << 89 << 5.0 << 0 << 60 << 9000 << 20 << 10 << 5.0;
        QTest::newRow("absolute: a negative echo")
            << Places{{30, -15000}, {40, 9000}} << 10 << 80 << 20.0 << 1 << 30 << -15000 << 30 << 10 << 20.0;
        QTest::newRow("disabled: both invalid") << echoes << 10 << 80 << 5.0 << 8 << -1 << 0 << -1 << 10 << 5.0;
        // A new gate has no reading yet: tracking, it searches the whole trace.
        QTest::newRow("tracking centres on the peak, found anywhere")
            << echoes << 30 << 70 << 5.0 << 2 << 90 << 12000 << 20 << 70 << 5.0;
        QTest::newRow("tracking near the start")
            << Places{{12, 9000}} << 10 << 50 << 5.0 << 2 << 12 << 9000 << 12 << 0 << 5.0;
        QTest::newRow("tracking near the end")
            << Places{{n - 3, 9000}} << n - 30 << n - 10 << 5.0 << 2 << n - 3 << 9000 << n - 3 << n - 21 << 5.0;
        QTest::newRow("tracking with level tracking")
            << Places{{50, 16000}} << 40 << 60 << 10.0 << 6 << 50 << 16000 << 50 << 40 << -1.0;
        QTest::newRow("tracking a gate as wide as the trace starts at 0")
            << Places{{n / 2, 9000}} << 0 << n << 5.0 << 2 << n / 2 << 9000 << n / 2 << 0 << 5.0;
    }
    void evaluation()
    {
        QFETCH(Places, places);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(double, level);
        QFETCH(int, switches);
        QFETCH(int, peak);
        QFETCH(int, peakCode);
        QFETCH(int, crossing);
        QFETCH(int, newStart);
        QFETCH(double, newLevel);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        setGate(gate, start, end, level, true, switches & 1, switches & 2, switches & 4);
        if (switches & 8) {
            // The first trace switches a gate on; one switched off after it stays off.
            gate->viewNotification(traceOf(places, plate().samples), 1, 0);
            ParamSysLocker locker(false);
            gateNode(gate)->point(0)->gateEnabled->setValue(false);
        }
        gate->viewNotification(traceOf(places, plate().samples), 1, 0);

        const MeasurementSample& first = gate->keptSample(false);
        const MeasurementSample& second = gate->keptSample(true);
        ParamSysLocker locker;
        ExtendedCursorNode* node = gateNode(gate);
        QCOMPARE(first.valid, peak >= 0);
        QCOMPARE(node->measurementValid.value(), peak >= 0);
        if (peak >= 0) {
            QCOMPARE(first.firstIndex, peak);
            // The A-scan's full scale is 100 %; a rectified one reads the height it draws.
            const bool rectified = hosted.ascan()->grid().signedAmplitude != 0;
            QCOMPARE(first.value, (rectified ? std::abs(peakCode) : peakCode) * 100.0 / hosted.ascan()->grid().fullScaleCode);
            QCOMPARE(node->measurementA.sizingAmplitude->value(), first.value);
        } else {
            QCOMPARE(node->measurementA.sizingAmplitude->value(), 0.0);
        }
        QCOMPARE(second.valid, crossing >= 0);
        if (crossing >= 0)
            QCOMPARE(second.firstIndex, crossing);
        QCOMPARE(node->point(0)->stepIndex->value(), newStart);
        if (newLevel < 0)
            newLevel = level + (first.value - level) * 0.5;
        QCOMPARE(node->point(0)->extractionLevel->value(), newLevel);
        QCOMPARE(node->point(1)->extractionLevel->value(), newLevel);
    }

    // Without a reference curve on the view the gate's further reading is its peak sample
    // over the scan's current level (its gain), corrected by the level offset of the
    // gate's beam; no peak reads the window's first sample.
    void levelReadingWithoutACurve_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("sample");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("quotient");
        QTest::newRow("peak over the gain") << 20.0 << 9000 << 5.0 << 450;
        QTest::newRow("cut toward zero") << 7.0 << 9000 << 5.0 << 1285;
        QTest::newRow("negative gain") << -7.0 << 9000 << 5.0 << -1285;
        QTest::newRow("no peak: the first sample") << 20.0 << 9000 << 95.0 << 0;
        QTest::newRow("gain 0 reads 0") << 0.0 << 9000 << 5.0 << 0;
    }
    void levelReadingWithoutACurve()
    {
        QFETCH(double, gain);
        QFETCH(int, sample);
        QFETCH(double, level);
        QFETCH(int, quotient);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        setGate(gate, 10, 80, level);
        double offset = 0.0;
        {
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = gateNode(gate)->scan();
            scan->childAs<hmi::param::ValueLeaf<double>>(38)->setValue(gain);
            offset = hmi::model::scanLevelOffset(*scan, gateNode(gate)->point(0)->pathIndex->value());
        }
        QVERIFY(std::isfinite(offset));
        gate->viewNotification(traceOf({{40, sample}}, plate().samples), 1, 0);
        const MeasurementSample& first = gate->keptSample(false);
        const double alpha = 100.0 / hosted.ascan()->grid().fullScaleCode;
        QCOMPARE(first.extraValue, quotient * alpha * std::pow(10.0, -offset / 20.0));
    }

    // A pass with another data mode leaves the gate's readings alone.
    void otherDataModesAreNotMeasured()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        setGate(gate, 10, 80, 5.0);
        gate->viewNotification(traceOf({{30, 9000}}, plate().samples), 1, 0);
        QVERIFY(gate->keptSample(false).valid);
        gate->viewNotification(traceOf({}, plate().samples), 2, 0);
        QVERIFY(gate->keptSample(false).valid);
        QCOMPARE(gate->keptSample(false).firstIndex, 30);
        gate->viewNotification({}, 1, 0);
        QVERIFY(!gate->keptSample(false).valid);
    }

    // The gate is grabbed as a whole over its line and by a square at each end, which
    // moves only that end and only along the sample axis (the squares win over the line);
    // the square of the end wins where both squares overlap.
    void hitRegions()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        setGate(gate, 100, 300, 3.0);
        gate->updatePixelPositions();
        const QPoint a = gate->pixel(1);
        const QPoint b = gate->pixel(2);
        QCOMPARE(a.y(), b.y());
        QVERIFY(b.x() > a.x() + 20);
        const QPoint middle((a.x() + b.x()) / 2, a.y());
        const CursorList& list = hosted.view->cursors();
        QCOMPARE(list.hoverPartAt(middle), 2);
        QCOMPARE(list.hoverPartAt(a), 4);
        QCOMPARE(list.hoverPartAt(b), 6);
        QCOMPARE(list.hoverPartAt(QPoint(middle.x(), a.y() + 30)), 0);
        {
            QMutexLocker guard(&gate->mutex());
            QCOMPARE(gate->hitRegions().size(), 3);
        }
        // An end square moves its end along the sample axis only.
        auto state = [&] {
            ParamSysLocker locker;
            ExtendedCursorNode* node = gateNode(gate);
            return QVector<double>{double(node->point(0)->stepIndex->value()), double(node->point(1)->stepIndex->value()),
                                   node->point(0)->extractionLevel->value(), node->point(1)->extractionLevel->value()};
        };
        const QVector<double> placed = state();
        gate->beginDrag(a.x(), a.y(), 0);
        gate->dragTo(4, a.x(), a.y() - 20, 0);
        QCOMPARE(state(), placed);
        gate->beginDrag(b.x(), b.y(), 0);
        gate->dragTo(6, b.x() + 10, b.y() + 20, 0);
        const QVector<double> moved = state();
        QCOMPARE(moved[0], placed[0]);
        QVERIFY(moved[1] > placed[1]);
        QCOMPARE(moved[2], placed[2]);
        QCOMPARE(moved[3], placed[3]);

        // Both ends on one sample: the end's square wins.
        setGate(gate, 100, 100, 3.0);
        gate->updatePixelPositions();
        QCOMPARE(list.hoverPartAt(gate->pixel(1)), 6);
    }

    // Dragging the gate by its line takes the level along with the pointer.
    void wholeGateDrag()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        setGate(gate, 100, 300, 3.0);
        gate->updatePixelPositions();
        const QPoint a = gate->pixel(1);
        const QPoint middle((a.x() + gate->pixel(2).x()) / 2, a.y());
        gate->beginDrag(middle.x(), middle.y(), 0);
        gate->dragTo(2, middle.x(), middle.y() - 20, 0);
        gate->updatePixelPositions();
        QVERIFY2(std::abs(gate->pixel(1).y() - (a.y() - 20)) <= 1, qPrintable(QString::number(gate->pixel(1).y())));
        QCOMPARE(gate->pixel(2).y(), gate->pixel(1).y());
        ParamSysLocker locker;
        QVERIFY(gateNode(gate)->point(0)->extractionLevel->value() > 3.0);
    }

    // The arrow keys move the level by one pixel of the amplitude axis, both ends together,
    // and leave the ends where they are; with the last point active they move the end one
    // pixel along the sample axis and leave the level.
    void keyboardSteps()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        setGate(gate, 100, 300, 5.0);
        gate->updatePixelPositions();
        const QPoint before = gate->pixel(2);
        gate->stepAlongScan(true);
        {
            ParamSysLocker locker;
            ExtendedCursorNode* node = gateNode(gate);
            QVERIFY(node->point(0)->extractionLevel->value() > 5.0);
            QVERIFY(node->point(0)->extractionLevel->value() < 6.0);
            QCOMPARE(node->point(1)->extractionLevel->value(), node->point(0)->extractionLevel->value());
            QCOMPARE(node->point(0)->stepIndex->value(), 100);
            QCOMPARE(node->point(1)->stepIndex->value(), 300);
        }
        gate->updatePixelPositions();
        QCOMPARE(gate->pixel(2).x(), before.x());
        const int raised = gate->pixel(2).y();
        QVERIFY(raised < before.y());

        // With the last point active: the end, one pixel along the sample axis.
        gate->setLastPointActive(true);
        double level = 0.0;
        {
            ParamSysLocker locker;
            level = gateNode(gate)->point(0)->extractionLevel->value();
        }
        gate->stepAlongScan(true);
        gate->updatePixelPositions();
        ParamSysLocker locker;
        ExtendedCursorNode* node = gateNode(gate);
        QCOMPARE(node->point(0)->stepIndex->value(), 100);
        QVERIFY2(node->point(1)->stepIndex->value() > 300, qPrintable(QString::number(node->point(1)->stepIndex->value())));
        QCOMPARE(node->point(0)->extractionLevel->value(), level);
        QCOMPARE(gate->pixel(2).y(), raised);
        QVERIFY(std::abs(gate->pixel(2).x() - (before.x() + 1)) <= 1);
    }

    // The mirrored level line is drawn only with absolute detection on a signed trace; the
    // diamond only while the measurement is valid, on the peak in peak mode and on the
    // first crossing in crossing mode.
    void marks()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        {
            ParamSysLocker locker;
            hosted.view->viewNode()->scan()->signedAmplitude().setValue(0);
        }
        QTRY_COMPARE(hosted.ascan()->grid().signedAmplitude, 0);
        auto picture = [&] { return drawnBy(gate); };
        auto marked = [](const QImage& image, const QPoint& p) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (image.rect().contains(p + QPoint(dx, dy)) && image.pixel(p + QPoint(dx, dy)) != qRgb(255, 255, 255))
                        return true;
            return false;
        };
        // The view shows minus to plus full scale: a level of 30 % and its mirror lie 30 %
        // of the 200 pixels' half above and below the middle.
        setGate(gate, 100, 300, 30.0);
        gate->updatePixelPositions();
        const QPoint mirroredMiddle = (gate->mirroredEnd(0) + gate->mirroredEnd(1)) / 2;
        QVERIFY(QRect(0, 0, 400, 200).contains(mirroredMiddle));
        QVERIFY2(std::abs(mirroredMiddle.y() - gate->pixel(1).y() - 60) <= 2,
                 qPrintable(QStringLiteral("the level at %1, its mirror at %2").arg(gate->pixel(1).y()).arg(mirroredMiddle.y())));
        QVERIFY(!marked(picture(), mirroredMiddle));
        setGate(gate, 100, 300, 30.0, true, true);
        QVERIFY(marked(picture(), mirroredMiddle));

        // A peak of about 67 % at 250 and a first crossing of the level at 150, at 55 %.
        setGate(gate, 100, 300, 30.0);
        gate->viewNotification(traceOf({{150, 9000}, {250, 11000}}, plate().samples), 1, 0);
        QPoint peak;
        QPoint crossing;
        {
            ViewLocker locker(hosted.view.get());
            peak = hosted.ascan()->pixelOfTracePoint(11000, 250);
            crossing = hosted.ascan()->pixelOfTracePoint(9000, 150);
        }
        QVERIFY(QRect(0, 0, 400, 200).contains(peak) && QRect(0, 0, 400, 200).contains(crossing));
        QImage shown = picture();
        QVERIFY(marked(shown, peak));
        QVERIFY(!marked(shown, crossing));
        {
            ParamSysLocker locker;
            gateNode(gate)->gateDisplayMode.setValue(ExtendedCursorNode::FirstCrossingMode);
        }
        shown = picture();
        QVERIFY(!marked(shown, peak));
        QVERIFY(marked(shown, crossing));
        // Nothing reaches the level: no diamond.
        gate->viewNotification(traceOf({}, plate().samples), 1, 0);
        shown = picture();
        QVERIFY(!marked(shown, peak) && !marked(shown, crossing));
    }

    // The ends are marked by ticks across the sample axis; while the last point is active
    // the end is a square instead of its tick.
    void endMarks()
    {
        auto& preferences = hmi::model::DisplayPreferences::instance();
        const unsigned kept = preferences.targetPixelSize;
        preferences.targetPixelSize = 4;
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        preferences.targetPixelSize = kept;
        QVERIFY(gate);
        QCOMPARE(gate->endMarkStyle(), int(FreehandCursor::TickEnds));
        QCOMPARE(gate->handleHalfSize(), 4);
        setGate(gate, 100, 300, 30.0);
        gate->updatePixelPositions();
        const QPoint p1 = gate->pixel(1);
        const QPoint p2 = gate->pixel(2);
        QVERIFY(QRect(10, 10, 380, 180).contains(p1) && QRect(10, 10, 380, 180).contains(p2));
        auto picture = [&] { return drawnBy(gate); };
        auto drawn = [](const QImage& image, const QPoint& p) { return image.pixel(p) != qRgb(255, 255, 255); };
        QImage image = picture();
        for (const QPoint& end : {p1, p2}) {
            QVERIFY(drawn(image, end + QPoint(0, -3)));
            QVERIFY(drawn(image, end + QPoint(0, 3)));
        }
        QVERIFY(!drawn(image, p2 + QPoint(4, -2)));
        gate->setLastPointActive(true);
        image = picture();
        QVERIFY(drawn(image, p1 + QPoint(0, -3)));
        QVERIFY(!drawn(image, p2 + QPoint(0, -3)));
        QVERIFY(drawn(image, p2 + QPoint(4, -2)));
        QVERIFY(drawn(image, p2 + QPoint(-4, 2)));
    }

    // The label's baseline origin by the gate's two ends on a 400 x 200 view.
    void labelOrigin_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<int>("textWidth");
        QTest::newRow("flat, room to the right") << QPoint(50, 80) << QPoint(150, 80) << QPoint(157, 85) << 0;
        QTest::newRow("flat, ends given right to left") << QPoint(150, 80) << QPoint(50, 80) << QPoint(157, 85) << 0;
        QTest::newRow("flat at the top") << QPoint(50, 3) << QPoint(150, 3) << QPoint(157, 17) << 0;
        QTest::newRow("flat, starting left of the view") << QPoint(-80, 80) << QPoint(-20, 80) << QPoint(7, 85) << 0;
        QTest::newRow("flat near the right edge") << QPoint(200, 80) << QPoint(300, 80) << QPoint(135, 67) << 0;
        QTest::newRow("flat near the right edge, near the top")
            << QPoint(200, 10) << QPoint(300, 10) << QPoint(135, 33) << 0;
        QTest::newRow("flat near the right edge, above the view")
            << QPoint(200, -20) << QPoint(300, -20) << QPoint(135, -6) << 0;
        QTest::newRow("flat, both ends within 53 of the edge")
            << QPoint(350, 80) << QPoint(390, 80) << QPoint(282, 67) << 0;
        QTest::newRow("flat, left end far left") << QPoint(30, 80) << QPoint(390, 80) << QPoint(7, 67) << 0;
        QTest::newRow("one pixel") << QPoint(60, 60) << QPoint(60, 60) << QPoint(67, 65) << 0;
        QTest::newRow("upright") << QPoint(100, 20) << QPoint(100, 90) << QPoint(107, 105) << 0;
        QTest::newRow("upright near the bottom") << QPoint(100, 20) << QPoint(100, 180) << QPoint(107, 172) << 0;
        QTest::newRow("upright near the right edge") << QPoint(300, 20) << QPoint(300, 90) << QPoint(282, 105) << 0;
        QTest::newRow("slanted") << QPoint(10, 20) << QPoint(100, 90) << QPoint(7, 12) << 0;
        // A reading wider than the room kept for a label is placed by its width and stays
        // inside the view.
        QTest::newRow("wide, room for a short one only") << QPoint(50, 80) << QPoint(200, 80) << QPoint(7, 67) << 240;
        QTest::newRow("wide, room for it") << QPoint(50, 80) << QPoint(100, 80) << QPoint(107, 85) << 200;
        QTest::newRow("wide, near the right edge") << QPoint(350, 80) << QPoint(390, 80) << QPoint(158, 67) << 240;
        QTest::newRow("wide, upright near the right edge") << QPoint(300, 20) << QPoint(300, 90) << QPoint(198, 105) << 200;
    }
    void labelOrigin()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(QPoint, origin);
        QFETCH(int, textWidth);
        QCOMPARE(GateLabel::textOrigin(a, b, 400, 200, textWidth), origin);
    }

    // The label's text: the name, then the reading; the extra reading beside it in the peak
    // mode, the crossing's position in the crossing mode, only while the switch is on.
    void labelText()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        auto* label = dynamic_cast<GateLabel*>(gate->positionLabel(2));
        QVERIFY(label);
        QVERIFY(!gate->positionLabel(0) && !gate->positionLabel(1));
        QString name;
        {
            ParamSysLocker locker;
            name = gateNode(gate)->primaryTextLeaf.value();
            gateNode(gate)->extraValue.setValue(4.5);
        }
        QVERIFY(!name.isEmpty());
        QString plain;
        QVERIFY(label->compose(plain));
        // A gate that measured nothing yet shows its name alone, no separator after it.
        QCOMPARE(plain, name);
        const QString reading;
        {
            ParamSysLocker locker;
            gateNode(gate)->extraReading.setValue(true);
        }
        QString withExtra;
        QVERIFY(label->compose(withExtra));
        QVERIFY2(withExtra.startsWith(name + QStringLiteral(": ") + reading + QStringLiteral(" (")), qPrintable(withExtra));
        QVERIFY2(withExtra.contains(QStringLiteral("4.5")), qPrintable(withExtra));
        {
            ParamSysLocker locker;
            gateNode(gate)->gateDisplayMode.setValue(ExtendedCursorNode::FirstCrossingMode);
        }
        QString atCrossing;
        QVERIFY(label->compose(atCrossing));
        QVERIFY2(atCrossing.startsWith(name + QStringLiteral(": ") + reading + QStringLiteral(" @ ")),
                 qPrintable(atCrossing));
        {
            ParamSysLocker locker;
            gateNode(gate)->extraReading.setValue(false);
        }
        QString again;
        QVERIFY(label->compose(again));
        QCOMPARE(again, plain);
    }

    // A gate publishes its readings under its display name beside the base's values: the
    // eighteen, the beam value once the scan's level settings are on and the gate is named
    // again; a new name leaves none of the old, and the values go with the gate.
    void publishedReadings()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedAScan hosted(file);
        GateCursor* gate = hosted.addGate();
        QVERIFY(gate);
        const hmi::model::GateValueRows rows = hmi::model::gateValueRows();
        auto own = [&](const QString& name) {
            QStringList names;
            for (const QString& published : cursortest::poolNames(file))
                if (published.startsWith(name))
                    names << published;
            return names;
        };
        auto expected = [&](const QString& name, int count) {
            QStringList names;
            for (int i = 0; i < count; ++i)
                names << name + QLatin1String(rows.rows[i].suffix);
            return names;
        };
        const QString name = gate->displayName();
        QVERIFY(!name.isEmpty());
        const QStringList before = own(name);
        for (const QString& value : expected(name, hmi::model::gateValueAlwaysCount))
            QVERIFY2(before.contains(value), qPrintable(value));
        QVERIFY(!before.contains(name + QStringLiteral("_B")));
        QCOMPARE(gate->derivedNodes().size(), before.size());

        {
            ParamSysLocker locker;
            hmi::model::ScanValuesRecord::of(hosted.view->viewNode()->scan())
                ->intMember(hmi::model::ScanValuesRecord::LevelSwitch)
                .setValue(1);
        }
        gate->renumber(9);
        const QString renamed = gate->displayName();
        QVERIFY(renamed != name && !renamed.startsWith(name));
        QCOMPARE(own(name), QStringList());
        const QStringList after = own(renamed);
        for (const QString& value : expected(renamed, hmi::model::gateValueAlwaysCount + 1))
            QVERIFY2(after.contains(value), qPrintable(value));
        QCOMPARE(after.size(), before.size() + 1);
        const QStringList all = cursortest::poolNames(file);
        QStringList sorted = all;
        sorted.sort();
        QCOMPARE(all, sorted);

        hosted.view->cursors().removeCursorById(gate->id());
        QCOMPARE(own(renamed), QStringList());
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestGateCursor)
#include "tst_gatecursor.moc"
