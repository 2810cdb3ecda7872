// The A-scan's correction curve on the sample recording and configuration: the adjustment
// with an echo that follows the correction (the gate measures it), its stop without an
// echo, the level lines with and without signed samples, the value scale, the label's
// place, and dragging a vertex in a configuration file but not in a data file.

#include "curvetestsupport.h"
#include "viewtestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/correctionadjustment.h"
#include "views2d/cursors/correctioncurvecursor.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/gatecursor.h"

#include "model/config/inspectionnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/correctioncurvenode.h"
#include "model/curves/tests/curvetestsupport.h"
#include "model/document/confignode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursorvariants.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewnode.h"
#include "param/paramref.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace viewtest;
using hmi::model::CorrectionCurveMapNode;
using hmi::model::CorrectionCurveNode;
using hmi::model::ExtendedCursorNode;

namespace {

struct HostedCurve : HostedView
{
    explicit HostedCurve(FileNode* file)
        : HostedView(file, AScanView::typeCode, QSize(400, 200), 0)
    {
        followLaw(*view, 3);
        ParamSysLocker locker(false);
        // Each row starts without curves.
        curves()->clearItems();
        settings()->enabled.setValue(true);
        showCurveGroup(*view, hmi::model::CorrectionCurveGroup);
        hmi::model::ViewItemWriteLock write(view->viewNode());
        view->viewNode()->editFlag.setValue(true);
    }
    AScanView* ascan() const { return static_cast<AScanView*>(view.get()); }
    hmi::model::ScanNode* scan() const { return view->viewNode()->scan(); }
    CorrectionCurveNode* settings() const { return hmi::model::correctionCurveSettingsOf(scan()->entry()); }
    CorrectionCurveMapNode* curves() const { return hmi::model::correctionCurvesOf(scan()->entry()); }
    CorrectionCurveCursor* addCurve()
    {
        const QString id = view->cursors().addCorrectionCurveCursor();
        view->cursors().updateCursors();
        return qobject_cast<CorrectionCurveCursor*>(view->cursors().at(view->cursors().indexOfId(id)));
    }
    GateCursor* addGate()
    {
        const QString id = view->cursors().addGateCursor(-1);
        view->cursors().updateCursors();
        return qobject_cast<GateCursor*>(view->cursors().at(view->cursors().indexOfId(id)));
    }
    // The gate on [start, end] at level, measuring one echo of amplitude (percent) at echo.
    void measure(GateCursor* gate, int echo, double amplitude, double level = 5.0)
    {
        {
            ParamSysLocker locker(false);
            auto* node = dynamic_cast<ExtendedCursorNode*>(gate->node());
            node->point(0)->stepIndex->setValue(10);
            node->point(1)->stepIndex->setValue(plate().samples - 10);
            node->point(0)->extractionLevel->setValue(level);
            node->point(1)->extractionLevel->setValue(level);
            node->point(0)->gateEnabled->setValue(true);
        }
        SampleBuffer buffer = SampleBuffer::zeros(quint32(plate().samples));
        const double code = std::round(amplitude * ascan()->grid().fullScaleCode / 100.0);
        buffer.set(quint32(echo), qint16(std::clamp(code, -32767.0, 32767.0)));
        gate->viewNotification({buffer}, 1, 0);
    }
    // The curve's vertices of the shown law.
    QString vertices(CorrectionCurveCursor* curve) const
    {
        ParamSysLocker locker;
        const int frame = curve->frameIndex();
        QStringList parts;
        if (curves()->contains(frame))
            for (const hmi::model::AxisPoint& point : curves()->item(frame)->points())
                parts << QStringLiteral("%1:%2").arg(point.index).arg(point.value, 0, 'f', 3);
        return parts.join(QLatin1Char(' '));
    }
};

double vertexValueAt(HostedCurve& hosted, CorrectionCurveCursor* curve, int index)
{
    ParamSysLocker locker;
    for (const hmi::model::AxisPoint& point : hosted.curves()->item(curve->frameIndex())->points())
        if (point.index == index)
            return point.value;
    return std::nan("");
}

QImage drawnBy(CursorBase* cursor)
{
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    cursor->draw(&painter);
    return image;
}

} // namespace

class TestCorrectionCurveCursor : public QObject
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

    // An echo B = B0 · 10^((A − A0) / 20) reaches the reference within 0.1 % at step 1;
    // step 2 leaves the correction as it is; step 3 finds the echo unchanged and stops.
    void adjustmentReachesTheReference_data()
    {
        QTest::addColumn<double>("b0");
        QTest::addColumn<double>("reference");
        QTest::newRow("low echo") << 20.0 << 80.0;
        QTest::newRow("high echo") << 95.0 << 40.0;
    }
    void adjustmentReachesTheReference()
    {
        QFETCH(double, b0);
        QFETCH(double, reference);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedCurve hosted(file);
        GateCursor* gate = hosted.addGate();
        CorrectionCurveCursor* curve = hosted.addCurve();
        QVERIFY(gate && curve);
        {
            ParamSysLocker locker;
            hosted.scan()->childAs<hmi::param::ValueLeaf<double>>(24)->setValue(reference);
        }
        QCoreApplication::processEvents();
        curve->slotSettingsChanged();
        const int echo = 120;
        hosted.measure(gate, echo, b0);
        // The echo as the gate measured it (its samples are whole codes).
        double measured = 0.0;
        {
            ParamSysLocker locker;
            measured = dynamic_cast<ExtendedCursorNode*>(gate->node())->gateReading().amplitude;
        }
        curve->startAdjustment(gate->node());
        const double a1 = 20.0 * std::log10(reference / measured);
        QVERIFY(std::abs(vertexValueAt(hosted, curve, echo) - a1) < 1e-9);
        QVERIFY(curve->stepTimer().isActive());
        QVERIFY(curve->stepTimer().interval() >= 200);
        QCOMPARE(curve->step(), 1);

        const double b1 = measured * std::pow(10.0, a1 / 20.0);
        QVERIFY(std::abs(b1 - reference) <= 0.001 * reference);
        hosted.measure(gate, echo, b1);
        curve->adjustmentStep();
        QCOMPARE(curve->step(), 2);
        QVERIFY(std::abs(curve->appliedValues()[2] - a1) < 0.01);
        QVERIFY(curve->stepTimer().isActive());

        hosted.measure(gate, echo, b1);
        curve->adjustmentStep();
        QCOMPARE(curve->step(), 2);
        // The first vertex holds the correction from the trace's start.
        ParamSysLocker locker;
        QVERIFY(hosted.curves()->item(curve->frameIndex())->size() >= 2);
    }

    // An echo of amplitude 0 (a gate at level 0 over an empty trace measures one) is no
    // echo: nothing goes into the curve and no step follows.
    void noEchoNoAdjustment()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedCurve hosted(file);
        GateCursor* gate = hosted.addGate();
        CorrectionCurveCursor* curve = hosted.addCurve();
        QVERIFY(gate && curve);
        hosted.measure(gate, 100, 0.0, 0.0);
        {
            ParamSysLocker locker;
            const auto reading = dynamic_cast<ExtendedCursorNode*>(gate->node())->gateReading();
            QVERIFY(reading.valid);
            QCOMPARE(reading.amplitude, 0.0);
        }
        curve->startAdjustment(gate->node());
        QCOMPARE(hosted.vertices(curve), QString());
        QVERIFY(!curve->stepTimer().isActive());
    }

    // Three level lines at L, L + T, L − T; with signed samples their three mirrors.
    void levelLines_data()
    {
        QTest::addColumn<int>("signMode");
        QTest::addColumn<int>("lines");
        QTest::newRow("signed samples") << 0 << 6;
        QTest::newRow("unsigned samples") << 1 << 3;
    }
    void levelLines()
    {
        QFETCH(int, signMode);
        QFETCH(int, lines);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedCurve hosted(file);
        {
            ParamSysLocker locker;
            hosted.scan()->childAs<hmi::param::ValueLeaf<qint32>>(hmi::model::SignedAmplitudeChild)->setValue(signMode);
            hosted.scan()->childAs<hmi::param::ValueLeaf<double>>(24)->setValue(50.0);
            hosted.settings()->tolerance.setValue(10.0);
        }
        CorrectionCurveCursor* curve = hosted.addCurve();
        QVERIFY(curve);
        drawnBy(curve);
        const QList<QLine>& drawn = curve->levelLines();
        QCOMPARE(drawn.size(), lines);
        const int full = int(hosted.ascan()->grid().fullScaleCode);
        ViewLocker locker(hosted.ascan());
        const QList<int> codes{full * 50 / 100, full * 60 / 100, full * 40 / 100, -full * 50 / 100,
                               -full * 60 / 100, -full * 40 / 100};
        for (int i = 0; i < lines; ++i) {
            QCOMPARE(drawn.at(i).y1(), hosted.ascan()->pixelOfTracePoint(codes.at(i), 0).y());
            QCOMPARE(drawn.at(i).y1(), drawn.at(i).y2());
            QVERIFY(drawn.at(i).x2() > drawn.at(i).x1());
        }
    }

    // A vertex of 3 R doubles R and S twice; values within ±R leave them.
    void valueScale_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("limit");
        QTest::newRow("within") << CorrectionCurveCursor::startValueLimit << CorrectionCurveCursor::startValueLimit;
        QTest::newRow("negative, within") << -CorrectionCurveCursor::startValueLimit
                                          << CorrectionCurveCursor::startValueLimit;
        QTest::newRow("three times") << 3 * CorrectionCurveCursor::startValueLimit
                                     << 4 * CorrectionCurveCursor::startValueLimit;
        QTest::newRow("negative, three times") << -3 * CorrectionCurveCursor::startValueLimit
                                               << 4 * CorrectionCurveCursor::startValueLimit;
    }
    void valueScale()
    {
        QFETCH(double, value);
        QFETCH(double, limit);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedCurve hosted(file);
        CorrectionCurveCursor* curve = hosted.addCurve();
        QVERIFY(curve);
        {
            ParamSysLocker locker;
            hmi::model::MapItemHandle set = hosted.curves()->addItem(curve->frameIndex());
            auto* points = CorrectionCurveMapNode::curveOf(set.data());
            points->insertPoint(points->makePoint(0, 0.0));
            points->insertPoint(points->makePoint(100, value));
        }
        curve->modelChanged();
        QCOMPARE(curve->valueLimit(), limit);
        QCOMPARE(curve->valueHalfRange(), CorrectionCurveCursor::startHalfRange * limit
                                              / CorrectionCurveCursor::startValueLimit);
        QCOMPARE(curve->vertexPixels().size(), 2);
    }

    // Left of the vertex and above it, unless it is within 40 pixels of the left edge or
    // within 19 of the top.
    void labelPlace_data()
    {
        QTest::addColumn<QPoint>("vertex");
        QTest::addColumn<QPoint>("label");
        QTest::newRow("inside") << QPoint(200, 100) << QPoint(160, 90);
        QTest::newRow("near the left edge") << QPoint(39, 100) << QPoint(41, 90);
        QTest::newRow("at 40 from the left") << QPoint(40, 100) << QPoint(0, 90);
        QTest::newRow("near the top") << QPoint(200, 18) << QPoint(160, 30);
        QTest::newRow("at 19 from the top") << QPoint(200, 19) << QPoint(160, 9);
    }
    void labelPlace()
    {
        QFETCH(QPoint, vertex);
        QFETCH(QPoint, label);
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedCurve hosted(file);
        CorrectionCurveCursor* curve = hosted.addCurve();
        QVERIFY(curve);
        QCOMPARE(hosted.ascan()->image().offsetX, 0);
        QCOMPARE(hosted.ascan()->image().offsetY, 0);
        QCOMPARE(curve->labelPosition(vertex), label);
    }

    // In a configuration file a drag takes the vertex to the pointer's sample at once and
    // changes its value by 2 per move; in a data file nothing moves.
    void dragging_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("moves");
        QTest::newRow("configuration file") << QStringLiteral("vlcfg") << true;
        QTest::newRow("data file") << QStringLiteral("vldata") << false;
    }
    void dragging()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, moves);
        FileNode* file = m_rows.open(runFile(suffix.toLatin1().constData()));
        HostedCurve hosted(file);
        QString device;
        {
            ParamSysLocker locker;
            device = file->config()->inspection()->devReference()->target()->objectName();
        }
        std::unique_ptr<curvetest::LimitWorker> worker;
        if (device != QLatin1String("sampleReplay"))
            worker = std::make_unique<curvetest::LimitWorker>(device, -400, 400);
        CorrectionCurveCursor* curve = hosted.addCurve();
        QVERIFY(curve);
        const int frame = curve->frameIndex();
        {
            ParamSysLocker locker;
            hmi::model::MapItemHandle set = hosted.curves()->addItem(frame);
            auto* points = CorrectionCurveMapNode::curveOf(set.data());
            points->insertPoint(points->makePoint(0, 4.0));
            points->insertPoint(points->makePoint(100, 4.0));
            points->insertPoint(points->makePoint(200, 4.0));
        }
        curve->modelChanged();
        QCOMPARE(curve->vertexPixels().size(), 3);
        const QPoint grabbed = curve->vertexPixels().at(1);
        curve->beginDrag(grabbed.x(), grabbed.y(), 1);
        // Below the vertex on the screen: lower values, one step of 2 per move.
        const QPoint target = grabbed + QPoint(20, 40);
        curve->dragTo(11, target.x(), target.y(), 1);
        curve->modelChanged();
        curve->dragTo(11, target.x(), target.y(), 1);
        const QString after = hosted.vertices(curve);
        if (!moves) {
            QCOMPARE(after, QStringLiteral("0:4.000 100:4.000 200:4.000"));
            return;
        }
        // The pointer is 20 pixels further along the sample axis: the vertex follows it at
        // once (on to the pointer's sample, short of the next vertex).
        const QStringList parts = after.split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 3);
        const int moved = parts.at(1).section(QLatin1Char(':'), 0, 0).toInt();
        QVERIFY2(moved > 100 && moved < 200, qPrintable(after));
        // Two moves below the vertex: 4 − 2 − 2.
        QCOMPARE(parts.at(1).section(QLatin1Char(':'), 1), QStringLiteral("0.000"));
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestCorrectionCurveCursor)
#include "tst_correctioncurvecursor.moc"
