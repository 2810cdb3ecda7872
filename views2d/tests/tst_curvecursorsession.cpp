// What a person does with the A-scan's three curves on the sample. In the configuration file
// the correction curve's vertex is dragged with the mouse, two points are recorded from the
// gate into the recorded curve and the computed curve takes its reference from the gate. In
// the data file the same curves are shown, and neither the mouse nor the vertex and clear
// commands change them.

#include "curvetestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/computedcurvecursor.h"
#include "views2d/cursors/correctioncurvecursor.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/recordedcurvecursor.h"
#include "views2d/viewwidget.h"

#include "model/config/curvesettingsnode.h"
#include "model/config/inspectionnode.h"
#include "model/curves/correctioncurvenode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/itemmapparam.h"
#include "model/curves/sizingcurve.h"
#include "model/curves/tests/curvetestsupport.h"
#include "model/document/confignode.h"
#include "model/state/displaypreferences.h"
#include "param/paramref.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace viewtest;
using hmi::model::CorrectionCurveMapNode;

namespace {

constexpr int law = 1;

using Points = QVector<QPair<int, double>>; // sample, value

Points pointsOf(hmi::model::ItemMapParam* map, int frame)
{
    ParamSysLocker locker;
    Points out;
    if (map && map->contains(frame))
        for (const hmi::model::AxisPoint& p : map->item(frame)->points())
            out.append({p.index, p.value});
    return out;
}

// The cursor's picture on a clear image: the number of pixels it painted.
int paintedPixels(CursorBase* cursor)
{
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        cursor->draw(&painter);
    }
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) != 0;
    return painted;
}

// The sample's A-scan on a widget with its three curves (the list's factories, as the view's
// option settings ask for them) and a gate over [100, 600] of the law.
struct Session : HostedView
{
    explicit Session(FileNode* file)
        : HostedView(file, AScanView::typeCode, QSize(400, 200), 0)
    {
        widget.setView(view.get());
        widget.resize(400, 200);
        followLaw(*view, law);
        {
            ParamSysLocker locker(false);
            hmi::model::ScanNode* scan = view->viewNode()->scan();
            hmi::model::correctionCurvesOf(scan->entry())->clearItems();
            hmi::model::correctionCurveSettingsOf(scan->entry())->enabled.setValue(true);
            hmi::model::CurveSettingsNode* curve = RecordedCurveCursor::settingsOf(*scan);
            curve->curveKind.setValue(RecordedCurveCursor::recordedCurveKindValue);
            curve->curveParameterD.setValue(0);
            ComputedCurveCursor::settingsOf(*scan)->settingsKind.setValue(ComputedCurveCursor::computedCurveKindValue);
            hmi::model::ViewItemWriteLock write(view->viewNode());
            view->viewNode()->editFlag.setValue(true);
            device = file->config()->inspection()->devReference()->target()->objectName();
        }
        for (const auto group : {hmi::model::CorrectionCurveGroup, hmi::model::RecordedCurveGroup, hmi::model::ComputedCurveGroup})
            showCurveGroup(*view, group);
        // Correction values are held within the device's gain limits.
        if (device != QLatin1String("sampleReplay"))
            worker = std::make_unique<curvetest::LimitWorker>(device, -400, 400);
        CursorList& list = view->cursors();
        correction = qobject_cast<CorrectionCurveCursor*>(cursor(list.addCorrectionCurveCursor()));
        recorded = qobject_cast<RecordedCurveCursor*>(cursor(list.addRecordedCurveCursor()));
        computed = qobject_cast<ComputedCurveCursor*>(cursor(list.addComputedCurveCursor()));
        gate = gateReading(*view, law, 200, 0, 10.0);
        if (gate) {
            // Wide enough for echoes that do not snap onto each other's point.
            ParamSysLocker locker(false);
            gate->node()->point(0)->stepIndex->setValue(100);
            gate->node()->point(1)->stepIndex->setValue(600);
        }
        list.updateCursors();
    }
    ~Session() { widget.setView(nullptr); }

    CursorBase* cursor(const QString& id) const
    {
        const int index = view->cursors().indexOfId(id);
        return index < 0 ? nullptr : view->cursors().at(index);
    }
    CorrectionCurveMapNode* correctionCurves() const
    {
        ParamSysLocker locker;
        return hmi::model::correctionCurvesOf(view->viewNode()->scan()->entry());
    }
    void setCorrectionVertices(const Points& points)
    {
        ParamSysLocker locker(false);
        hmi::model::MapItemHandle set = correctionCurves()->addItem(correction->frameIndex());
        auto* curve = CorrectionCurveMapNode::curveOf(set.data());
        for (const auto& p : points)
            curve->insertPoint(curve->makePoint(p.first, p.second));
    }
    Points correctionVertices() const
    {
        ParamSysLocker locker;
        Points out;
        CorrectionCurveMapNode* curves = correctionCurves();
        if (curves->contains(correction->frameIndex()))
            for (const hmi::model::AxisPoint& p : curves->item(correction->frameIndex())->points())
                out.append({p.index, p.value});
        return out;
    }
    // The gate measures a trace whose one echo is amplitude percent at sample.
    void echo(int sample, double amplitude)
    {
        SampleBuffer trace = SampleBuffer::zeros(quint32(plate().samples));
        trace.set(quint32(sample), qint16(std::lround(amplitude / 100.0 * view->grid().fullScaleCode)));
        gate->viewNotification({trace}, 1, 1);
    }
    // Presses the left button on from, moves in two steps to to and releases there.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent first(QEvent::MouseMove, from + (to - from) / 2, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &first);
        QMouseEvent last(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &last);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
    }
    // The correction curve made current and its middle vertex dragged 20 pixels along the
    // samples and 40 down.
    void dragMiddleVertex()
    {
        correction->modelChanged();
        QCOMPARE(correction->vertexPixels().size(), 3);
        const QPoint grabbed = correction->vertexPixels().at(1);
        drag(grabbed, grabbed + QPoint(20, 40));
    }

    QString device;
    std::unique_ptr<curvetest::LimitWorker> worker;
    CorrectionCurveCursor* correction = nullptr;
    RecordedCurveCursor* recorded = nullptr;
    ComputedCurveCursor* computed = nullptr;
    CursorBase* gate = nullptr;
};

} // namespace

class TestCurveCursorSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vlcfg")), "the SampleData fixture's configuration is missing");
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::DisplayPreferences::instance().targetPixelSize = 5;
        ComputedCurveCursor::setRetryIntervalMs(1);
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

    void inAConfigurationFile()
    {
        ShownMessages messages;
        Session session(m_rows.open(runFile("vlcfg")));
        QVERIFY(session.correction && session.recorded && session.computed && session.gate);

        // The correction curve's middle vertex follows the mouse: on along the samples,
        // lower in value.
        session.setCorrectionVertices({{0, 4.0}, {100, 4.0}, {200, 4.0}});
        session.dragMiddleVertex();
        const Points corrected = session.correctionVertices();
        QCOMPARE(corrected.size(), 3);
        QVERIFY2(corrected.at(1).first > 100 && corrected.at(1).first < 200,
                 qPrintable(QString::number(corrected.at(1).first)));
        QVERIFY2(corrected.at(1).second < 4.0, qPrintable(QString::number(corrected.at(1).second)));

        // Two echoes of the gate recorded one after the other.
        session.echo(200, 40.0);
        session.recorded->recordGatePoint();
        session.echo(400, 25.0);
        session.recorded->recordGatePoint();
        const Points recorded = pointsOf(session.recorded->curveMap(), law);
        QCOMPARE(recorded.size(), 2);
        QCOMPARE(recorded.at(0).first, 200);
        QCOMPARE(recorded.at(1).first, 400);
        QVERIFY(recorded.at(0).second > recorded.at(1).second);
        QVERIFY(messages.texts.isEmpty());

        // The computed curve takes the gate's echo as its reference and is computed anew.
        coverSample(*session.view, 400);
        session.echo(400, 50.0);
        session.computed->recordReference();
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts, QStringList{hmi::model::SizingCurve::calibratedText()});
        QCOMPARE(session.computed->status(), 1);
        QVERIFY(pointsOf(session.computed->curveMap(), law).size() >= 3);
        QVERIFY(paintedPixels(session.computed) > 0);
    }

    void inADataFile()
    {
        Session session(m_rows.open(runFile("vldata")));
        QVERIFY(session.correction && session.recorded && session.computed && session.gate);
        const Points vertices{{0, 4.0}, {100, 4.0}, {200, 4.0}};
        session.setCorrectionVertices(vertices);
        const Points points{{50, 60.0}, {150, 40.0}, {300, 20.0}};
        {
            hmi::model::MapItemHandle set = session.recorded->addCurveSet(law);
            ParamSysLocker locker(false);
            for (const auto& p : points)
                set->insertAtIndex(p.first, p.second);
        }

        // Shown: both curves are painted.
        QVERIFY(paintedPixels(session.correction) > 0);
        QVERIFY(paintedPixels(session.recorded) > 0);

        // Not edited: a drag of the correction vertex, the recorded curve's vertex delete and
        // clear leave them as they are.
        session.dragMiddleVertex();
        QCOMPARE(session.correctionVertices(), vertices);
        session.recorded->modelChanged();
        session.recorded->setCurrentFlag(true);
        session.recorded->deleteSelectedVertex();
        session.recorded->clearCurveSet();
        QCOMPARE(pointsOf(session.recorded->curveMap(), law), points);
        // The gate's echo becomes a recorded point all the same: a reference curve is
        // recorded from a recording of the reference block's holes.
        session.echo(250, 30.0);
        session.recorded->recordGatePoint();
        const Points recorded = pointsOf(session.recorded->curveMap(), law);
        QCOMPARE(recorded.size(), points.size() + 1);
        QCOMPARE(recorded.at(2).first, 250);
        QVERIFY2(std::abs(recorded.at(2).second - 30.0) < 0.01, qPrintable(QString::number(recorded.at(2).second)));
        // The stored points keep their samples; a scan level other than the curve's
        // reference moved them all by one factor first.
        const Points kept = recorded.mid(0, 2) + recorded.mid(3);
        for (int i = 0; i < points.size(); ++i) {
            QCOMPARE(kept.at(i).first, points.at(i).first);
            QVERIFY(std::abs(kept.at(i).second / points.at(i).second - kept.at(0).second / points.at(0).second) < 1e-9);
        }
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestCurveCursorSession)
#include "tst_curvecursorsession.moc"
