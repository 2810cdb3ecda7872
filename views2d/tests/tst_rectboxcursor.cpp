// The rectangle and annotation box on views of the sample recording (x along the view,
// z down it, 200 x 100 pixels): placement over the data, hit regions and drags, the corner
// links, the measurement written into the box's node in one lock scope, and the name label.

#include "viewtestsupport.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/rectboxcursor.h"

#include "base/tests/capturestream.h"
#include "model/config/inspectionnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/state/annotationcursornode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numeric>

using namespace viewtest;
using hmi::model::AnnotationCursorNode;
using hmi::model::CursorNode;
using hmi::model::StyleHandle;
using hmi::model::StyleKind;

namespace {


QPointF corner(RectBoxCursor* box, int index)
{
    ParamSysLocker locker;
    CursorNode* node = box->node();
    return QPointF(node->styles.first.coordinateOf(node->point(index)),
                   node->styles.second.coordinateOf(node->point(index)));
}

void setCorner(RectBoxCursor* box, int index, QPointF value)
{
    ParamSysLocker locker(false);
    CursorNode* node = box->node();
    node->styles.first.setCoordinate(node->point(index), value.x());
    node->styles.second.setCoordinate(node->point(index), value.y());
}

struct BoxFixture
{
    explicit BoxFixture(int typeCode = 2, StyleKind horizontal = StyleKind::XAxis,
                        StyleKind vertical = StyleKind::ZAxis)
        : file(openFile(runFile("vldata")))
        , view(makeRangedView(file, horizontal, vertical, typeCode))
    {
    }

    RectBoxCursor* add(bool annotation)
    {
        const QString id = view->cursors().addRectBoxCursor(-1, annotation);
        if (id.isEmpty())
            return nullptr;
        view->cursors().updateCursors();
        return qobject_cast<RectBoxCursor*>(view->cursors().at(view->cursors().indexOfId(id)));
    }

    // The view's scan axis holds 40 frames of 64 samples; the box covers frames 10 to 30
    // and samples 10 to 50 of them.
    void spanFrames(RectBoxCursor* box)
    {
        {
            ViewLocker locker(view.get());
            DataGrid& grid = view->grid();
            grid.first0 = 0.0;
            grid.last0 = 40.0;
            grid.sampleStart = 0.0f;
            grid.sampleEnd = 64.0f;
            grid.samplesPerLine = 64;
        }
        setCorner(box, 0, QPointF(10.2, 10.3));
        setCorner(box, 3, QPointF(30.7, 50.1));
        view->cursors().updateCursors();
    }

    FileNode* file;
    std::unique_ptr<TestView> view;
};

bool lockHeldDuringWalk = false;
int walks = 0;
void watchWalk()
{
    ++walks;
    lockHeldDuringWalk = lockHeldDuringWalk || hmi::param::ParamSys::ownsLock();
}

} // namespace

class tst_RectBoxCursor : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        auto& preferences = hmi::model::DisplayPreferences::instance();
        preferences.targetPixelSize = 4;
        preferences.cursorLineWidth = 1;
    }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }

    void cleanup()
    {
        BoxCursorBase::setPassObserver(nullptr);
        hmi::model::closeAllFiles();
        QCoreApplication::processEvents();
    }

    // A plain box's node is an annotation cursor node, an annotation box's the annotation
    // entry that the annotation table lists.
    void nodeClasses()
    {
        BoxFixture fixture;
        RectBoxCursor* plain = fixture.add(false);
        RectBoxCursor* annotation = fixture.add(true);
        QVERIFY(plain && annotation);
        ParamSysLocker locker;
        QVERIFY(dynamic_cast<AnnotationCursorNode*>(plain->node()));
        QVERIFY(!dynamic_cast<hmi::model::AnnotationEntryNode*>(plain->node()));
        QVERIFY(dynamic_cast<hmi::model::AnnotationEntryNode*>(annotation->node()));
    }

    // The regions: a corner wins over the edges and the inside that contain it too, an
    // edge over the inside.
    void regionPriorities_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("cornerIndex");
        QTest::addColumn<int>("part");
        // Offsets from a corner pixel (0: point 0, 1: point 2, 2: point 1, 3: point 3) of a
        // box from (50, 30) to (150, 80), one unit a pixel.
        QTest::newRow("on point 0") << 0 << 0 << 0 << 8;
        QTest::newRow("near point 2") << -2 << 2 << 1 << 9;
        QTest::newRow("on point 1") << 1 << -1 << 2 << 7;
        QTest::newRow("on point 3") << 0 << 0 << 3 << 10;
        QTest::newRow("top edge") << 20 << 1 << 0 << 5;
        QTest::newRow("left edge") << 1 << 15 << 0 << 4;
        QTest::newRow("inside") << 20 << 15 << 0 << 2;
    }
    void regionPriorities()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, cornerIndex);
        QFETCH(int, part);
        BoxFixture fixture(2, StyleKind::XAxis, StyleKind::SecondXAxis);
        RectBoxCursor* box = fixture.add(true);
        QVERIFY(box);
        setCorner(box, 0, QPointF(50.0, 30.0));
        setCorner(box, 3, QPointF(150.0, 80.0));
        fixture.view->cursors().updateCursors();
        box->updatePixelPositions();
        const QPoint p0 = box->cornerPixels()[0];
        const QPoint p3 = box->cornerPixels()[3];
        QVERIFY(std::abs(p3.x() - p0.x()) > 30 && std::abs(p3.y() - p0.y()) > 20);
        const QPoint at = box->cornerPixels()[size_t(cornerIndex)] + QPoint(dx, dy);
        QCOMPARE(fixture.view->cursors().hoverPartAt(at), part);
    }

    // Dragging the corner at point 0 moves point 0; points 1 and 2 follow, point 3 stays.
    // Dragging the inside puts point 0 under the pointer and keeps point 3.
    void dragsMovePointZero_data()
    {
        QTest::addColumn<int>("part");
        QTest::newRow("corner at point 0") << 8;
        QTest::newRow("inside") << 2;
    }
    void dragsMovePointZero()
    {
        QFETCH(int, part);
        BoxFixture fixture(2, StyleKind::XAxis, StyleKind::SecondXAxis);
        RectBoxCursor* box = fixture.add(true);
        QVERIFY(box);
        // Corner 0 dragged to x 23, where the plate's sector spans the depth it takes.
        setCorner(box, 0, QPointF(35.0, 30.0));
        setCorner(box, 3, QPointF(150.0, 80.0));
        fixture.view->cursors().updateCursors();
        box->updatePixelPositions();
        const QPointF before3 = corner(box, 3);
        const QPoint p0 = box->cornerPixels()[0];
        box->beginDrag(p0.x() + 10, p0.y() + 10, 0);
        box->dragTo(part, p0.x() - 12, p0.y() - 8, 0);
        fixture.view->cursors().updateCursors();
        box->updatePixelPositions();
        QVERIFY(std::abs(box->cornerPixels()[0].x() - (p0.x() - 12)) <= 1);
        QVERIFY(std::abs(box->cornerPixels()[0].y() - (p0.y() - 8)) <= 1);
        QCOMPARE(corner(box, 3).x(), before3.x());
        QCOMPARE(corner(box, 1).x(), corner(box, 0).x());
        QCOMPARE(corner(box, 2).y(), corner(box, 0).y());
        QCOMPARE(corner(box, 2).x(), before3.x());
        // The test's two axes both follow the point's x (the second x of a point inside the
        // plate's sector is drawn from it), so the links join the corners' values into one
        // chain: only the corner drag, which puts the far corner back, keeps its y.
        if (part == 8) {
            QCOMPARE(corner(box, 3), before3);
            QCOMPARE(corner(box, 1).y(), before3.y());
        }
    }

    // An axis style that addresses no coordinate (a saved layout can carry one) is logged
    // at the critical level and the corners are left unlinked; nothing aborts.
    void unknownStyleKindSkipsTheLinks()
    {
        BoxFixture fixture;
        RectBoxCursor* box = fixture.add(false);
        QVERIFY(box);
        {
            hmi::param::ParamSysLocker locker;
            box->node()->styles.first = StyleHandle(hmi::model::Style(9, 0xff000000u, 0, 0.0));
        }
        CaptureStream capture(stderr);
        fixture.view->cursors().updateCursors();
        const QByteArray log = capture.text();
        QVERIFY2(log.contains("cannot be linked along axis styles of kinds 9 and 2"), log.constData());
    }

    // The name label's text: above the box, or below its top edge near the top of the view.
    void nameLabelRows_data()
    {
        QTest::addColumn<int>("topRow");
        QTest::addColumn<int>("textRow");
        QTest::newRow("row 3") << 3 << 13;
        QTest::newRow("row 10") << 10 << 28;
        QTest::newRow("row 100") << 100 << 90;
    }
    void nameLabelRows()
    {
        QFETCH(int, topRow);
        QFETCH(int, textRow);
        const QPoint origin = BoxNameLabel::textOrigin(QPoint(20, topRow), QPoint(80, topRow + 30));
        QCOMPARE(origin.y(), textRow);
        QCOMPARE(origin.x(), 80 - 40 + 7);
    }

    // A pass over a snapshot: the tree lock is free while the samples are walked, and the
    // maximum, its decibels, the minimum, mean, standard deviation, bonding ratio and the
    // extent reach the node together. A box whose maximum is 0 gets no infinite decibel
    // value.
    void measurementReachesTheNode_data()
    {
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("floor");
        QTest::addColumn<double>("maximum");
        QTest::newRow("peak of 16384 over 3277") << 16384 << 3277 << 16384 * 100.0 / 16377.0;
        QTest::newRow("all samples 0") << 0 << 0 << 0.0;
    }
    void measurementReachesTheNode()
    {
        QFETCH(int, peak);
        QFETCH(int, floor);
        QFETCH(double, maximum);
        BoxFixture fixture(7, StyleKind::XAxis, StyleKind::ZAxis);
        RectBoxCursor* box = fixture.add(true);
        QVERIFY(box);
        constexpr double bondingReference = 30.0;
        {
            ParamSysLocker locker(false);
            fixture.file->config()->inspection()->bondingRatioReference()->setValue(bondingReference);
        }
        // Forty frames of 64 samples of the floor over the view's scan axis, the peak in
        // the middle.
        QList<SampleBuffer> frames;
        for (int f = 0; f < 40; ++f) {
            SampleBuffer frame = SampleBuffer::zeros(64);
            for (quint32 j = 0; j < 64; ++j)
                frame.set(j, qint16(floor));
            if (f == 20)
                frame.set(30, qint16(peak));
            frames.append(frame);
        }
        fixture.spanFrames(box);
        lockHeldDuringWalk = false;
        walks = 0;
        BoxCursorBase::setPassObserver(&watchWalk);
        box->computeMeasurements(frames, 3);
        QCOMPARE(walks, 1);
        QVERIFY(!lockHeldDuringWalk);

        ParamSysLocker locker;
        auto* node = dynamic_cast<AnnotationCursorNode*>(box->node());
        QVERIFY(node);
        QVERIFY(!node->evalAmplitude1.isUnset());
        QCOMPARE(node->evalAmplitude1.value(), maximum);
        const double decibels = node->evalAmplitudeDb.value();
        QVERIFY(std::isfinite(decibels));
        if (peak > 0)
            QVERIFY(std::abs(decibels - 20.0 * std::log10(maximum / 100.0)) < 1e-9);
        else
            QCOMPARE(decibels, node->evalAmplitudeDb.minimum());
        // 21 frames (10 to 30) x 41 samples (10 to 50), one of them the peak.
        const double n = 21.0 * 41.0;
        const double low = floor * 100.0 / 16377.0;
        const double mean = ((n - 1.0) * low + maximum) / n;
        const double deviation = std::sqrt(((n - 1.0) * (low - mean) * (low - mean) + (maximum - mean) * (maximum - mean)) / n);
        const double atOrBelow = (low <= bondingReference ? n - 1.0 : 0.0) + (maximum <= bondingReference ? 1.0 : 0.0);
        QVERIFY(std::abs(node->evalAmplitude2.value() - mean) < 1e-9);
        for (const hmi::model::AnnotationValueLeaf* value :
             {static_cast<hmi::model::AnnotationValueLeaf*>(&node->minimumAmplitude),
              static_cast<hmi::model::AnnotationValueLeaf*>(&node->standardDeviation),
              static_cast<hmi::model::AnnotationValueLeaf*>(&node->bondingRatio)})
            QVERIFY2(!value->isUnset(), qPrintable(value->objectName()));
        QVERIFY(std::abs(node->minimumAmplitude.value() - low) < 1e-9);
        QVERIFY(std::abs(node->standardDeviation.value() - deviation) < 1e-9);
        QVERIFY(std::abs(node->bondingRatio.value() - 100.0 * atOrBelow / n) < 1e-9);
    }

    // On a depth view the box's second record takes the deepest sample inside it and the
    // third the shallowest (the first frame's, as an earlier equal minimum stays; the last
    // frame's, as a later equal maximum wins).
    void depthViewRecords()
    {
        BoxFixture fixture(7, StyleKind::XAxis, StyleKind::ZAxis);
        fixture.view->setDepthData(true);
        RectBoxCursor* box = fixture.add(true);
        QVERIFY(box);
        // Sample j of every frame lies at index j of its beam: deeper down the frame.
        QVector<int> indexes(64);
        std::iota(indexes.begin(), indexes.end(), 0);
        QList<SampleBuffer> frames;
        for (int f = 0; f < 40; ++f) {
            SampleBuffer frame = SampleBuffer::zeros(64);
            for (quint32 j = 0; j < 64; ++j)
                frame.set(j, 1000);
            frame.sideForWrite(SampleBuffer::FirstSide) = indexes;
            frames.append(frame);
        }
        fixture.spanFrames(box);
        box->computeMeasurements(frames, 3);

        ParamSysLocker locker;
        auto* node = dynamic_cast<AnnotationCursorNode*>(box->node());
        QVERIFY(node);
        QVERIFY(node->evalMeasurements2.validFlag());
        QVERIFY(node->evalMeasurements3.validFlag());
        // The two records stand where points placed at the same indexes stand.
        const auto placedAt = [node](int first, int second) {
            node->evalMeasurements1.setPositionFromView(first, second);
            return node->evalMeasurements1.position();
        };
        const hmi::model::PointPosition deepest = node->evalMeasurements2.position();
        const hmi::model::PointPosition shallowest = node->evalMeasurements3.position();
        const hmi::model::PointPosition at50 = placedAt(50, 0);
        QCOMPARE(deepest.index0, at50.index0);
        QCOMPARE(deepest.index1, at50.index1);
        const hmi::model::PointPosition at10 = placedAt(10, 0);
        QCOMPARE(shallowest.index0, at10.index0);
        QCOMPARE(shallowest.index1, at10.index1);
        QVERIFY(deepest.index0 != shallowest.index0 || deepest.index1 != shallowest.index1);
    }

    // Data kind 4: the maximum's index tables give its beam (T1) and its place along the
    // beam (T3 - T2). While the view follows no second cursor the sample is placed by those
    // indexes; once it follows one, in scan units: the beam's two position coordinates and
    // the depth at that share of the beam. A beam outside the scan's table places nothing.
    void dataKindFourPlacement_data()
    {
        QTest::addColumn<bool>("secondCursor");
        QTest::addColumn<int>("beam");
        QTest::newRow("no second cursor") << false << 3;
        QTest::newRow("a second cursor") << true << 3;
        QTest::newRow("a second cursor, last beam") << true << -1;
        QTest::newRow("a second cursor, beam outside") << true << 100000;
    }
    void dataKindFourPlacement()
    {
        QFETCH(bool, secondCursor);
        QFETCH(int, beam);
        BoxFixture fixture(7, StyleKind::XAxis, StyleKind::ZAxis);
        RectBoxCursor* box = fixture.add(true);
        QVERIFY(box);
        QVector<hmi::model::LawRecord> laws;
        int samplesPerBeam = 0;
        {
            ParamSysLocker locker;
            laws = box->node()->scan()->lawTable().records();
            samplesPerBeam = box->node()->scan()->samplePoints().value();
        }
        QVERIFY(laws.size() > 3 && samplesPerBeam > 20);
        if (beam < 0)
            beam = laws.size() - 1;
        if (secondCursor) {
            const QString other = fixture.view->cursors().addRectBoxCursor(-1, false);
            QVERIFY(!other.isEmpty());
            ParamSysLocker locker;
            hmi::model::ViewNode* node = fixture.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->secondaryCursor.setChildName(other);
            QVERIFY(!node->secondaryCursor.isUnset());
        }
        // The peak at frame 20, sample 30; its tables put it 20 steps down the beam.
        constexpr int along = 20;
        QList<SampleBuffer> frames;
        for (int f = 0; f < 40; ++f) {
            SampleBuffer frame = SampleBuffer::zeros(64);
            for (quint32 j = 0; j < 64; ++j)
                frame.set(j, 1000);
            frame.sideForWrite(SampleBuffer::FirstSide) = QVector<int>(64, beam);
            frame.sideForWrite(SampleBuffer::ThirdSide) = QVector<int>(64, 7);
            frame.sideForWrite(SampleBuffer::FourthSide) = QVector<int>(64, 7 + along);
            if (f == 20)
                frame.set(30, 16384);
            frames.append(frame);
        }
        fixture.spanFrames(box);
        hmi::model::PointPosition before;
        {
            ParamSysLocker locker;
            before = dynamic_cast<AnnotationCursorNode*>(box->node())->firstMeasurementNode()->position();
        }
        box->computeMeasurements(frames, 4);

        ParamSysLocker locker;
        auto* node = dynamic_cast<AnnotationCursorNode*>(box->node());
        QVERIFY(node);
        // The statistics are published either way.
        QCOMPARE(node->evalAmplitude1.value(), 16384 * 100.0 / 16377.0);
        hmi::model::CursorMeasurements* maximum = node->firstMeasurementNode();
        if (beam >= laws.size()) {
            QVERIFY(maximum->position() == before);
            return;
        }
        const hmi::model::PointPosition found = maximum->position();
        if (!secondCursor) {
            node->evalMeasurements3.setPositionFromView(along, beam);
            const hmi::model::PointPosition expected = node->evalMeasurements3.position();
            QCOMPARE(found.index0, expected.index0);
            QCOMPARE(found.index1, expected.index1);
            return;
        }
        const hmi::model::LawRecord& law = laws.at(beam);
        const double depth = law.exitPoint[2] + (law.endPoint[2] - law.exitPoint[2]) * along / samplesPerBeam;
        QVERIFY2(std::abs(found.value3 - law.position[0]) < 1e-9 && std::abs(found.value4 - law.position[1]) < 1e-9
                     && std::abs(found.value5 - depth) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2, %3), not (%4, %5, %6)")
                                .arg(found.value3)
                                .arg(found.value4)
                                .arg(found.value5)
                                .arg(law.position[0])
                                .arg(law.position[1])
                                .arg(depth)));
    }

    // A strip view's box hears of the snapshot's two integer fields through its view's
    // cursor list, and measures only when the first is not 0 and the second at most the
    // first.
    void stripViewMeasuresThroughTheList_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("measured");
        QTest::newRow("5, 5") << 5 << 5 << true;
        QTest::newRow("5, 2") << 5 << 2 << true;
        QTest::newRow("0, 0") << 0 << 0 << false;
        QTest::newRow("3, 4") << 3 << 4 << false;
    }
    void stripViewMeasuresThroughTheList()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, measured);
        BoxFixture fixture(36, StyleKind::XAxis, StyleKind::ZAxis);
        RectBoxCursor* box = fixture.add(true);
        QVERIFY(box);
        QList<SampleBuffer> frames;
        for (int f = 0; f < 40; ++f) {
            SampleBuffer frame = SampleBuffer::zeros(64);
            frame.set(30, 16384);
            frames.append(frame);
        }
        fixture.spanFrames(box);
        fixture.view->deliverCursorData(CursorDataRecord{frames, first, second});

        ParamSysLocker locker;
        auto* node = dynamic_cast<AnnotationCursorNode*>(box->node());
        QVERIFY(node);
        QCOMPARE(!node->evalAmplitude1.isUnset(), measured);
        if (measured)
            QCOMPARE(node->evalAmplitude1.value(), 16384 * 100.0 / 16377.0);
    }

    // A plain box on the view of lateral and depth axes (the true-geometry view) is placed,
    // as it is added, over the lateral and the depth extent of the scan's first and last
    // beams: point 0 at the lower ends, point 3 at the upper ones, 1 and 2 the other two
    // corners (neither the group move of point 1 nor the order of the corners, not yet in
    // place, holds point 0 back). The corner links of the next passes keep them there,
    // although corners 1 and 2 lie outside the fan of beams.
    void plainBoxFitsTheData()
    {
        BoxFixture fixture(0, StyleKind::XAxis, StyleKind::ZAxis);
        const QString id = fixture.view->cursors().addRectBoxCursor(-1, false);
        auto* box = qobject_cast<RectBoxCursor*>(fixture.view->cursors().at(fixture.view->cursors().indexOfId(id)));
        QVERIFY(box);
        QVector<hmi::model::LawRecord> laws;
        {
            ParamSysLocker locker;
            laws = box->node()->scan()->lawTable().records();
        }
        QVERIFY(laws.size() >= 2);
        const hmi::model::LawRecord& a = laws.first();
        const hmi::model::LawRecord& b = laws.last();
        const double left = std::min({a.exitPoint[0], a.endPoint[0], b.exitPoint[0], b.endPoint[0]});
        const double right = std::max({a.exitPoint[0], a.endPoint[0], b.exitPoint[0], b.endPoint[0]});
        const double top = std::min({a.exitPoint[2], a.endPoint[2], b.exitPoint[2], b.endPoint[2]});
        const double bottom = std::max({a.exitPoint[2], a.endPoint[2], b.exitPoint[2], b.endPoint[2]});
        QVERIFY(right > left && bottom > top);
        const std::pair<int, QPointF> expected[] = {
            {0, {left, top}}, {1, {left, bottom}}, {2, {right, top}}, {3, {right, bottom}}};
        for (const char* pass : {"placed", "linked", "updated"}) {
            if (qstrcmp(pass, "linked") == 0)
                box->linkCorners();
            else if (qstrcmp(pass, "updated") == 0)
                fixture.view->cursors().updateCursors();
            for (const auto& [index, at] : expected) {
                const QPointF c = corner(box, index);
                QVERIFY2(std::abs(c.x() - at.x()) < 1e-9 && std::abs(c.y() - at.y()) < 1e-9,
                         qPrintable(QStringLiteral("%1: corner %2 at (%3, %4), not (%5, %6)")
                                        .arg(QLatin1String(pass))
                                        .arg(index)
                                        .arg(c.x())
                                        .arg(c.y())
                                        .arg(at.x())
                                        .arg(at.y())));
            }
        }
    }

    // A box on a list view gathers the view's point cursors (kind 9) whose first point
    // lies in it, edges included: their ids, the area of their hull and their bounds; it
    // outlines them in yellow when there are two or more, and a box with none inside
    // clears its list.
    void listViewMembers_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QVector<int>>("members");
        QTest::newRow("three inside, one outside")
            << QVector<QPointF>{{35, 35}, {55, 35}, {95, 45}, {35, 55}} << QVector<int>{0, 1, 3};
        QTest::newRow("one on the edge") << QVector<QPointF>{{60, 40}, {5, 5}} << QVector<int>{0};
        QTest::newRow("none inside") << QVector<QPointF>{{5, 5}, {95, 60}} << QVector<int>{};
    }
    void listViewMembers()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(QVector<int>, members);
        BoxFixture fixture(23, StyleKind::XAxis, StyleKind::ZAxis);
        RectBoxCursor* box = fixture.add(true);
        QVERIFY(box);
        QStringList ids;
        for (int i = 0; i < points.size(); ++i)
            ids << fixture.view->cursors().addHyperbolicCursor(-1);
        QVERIFY(!ids.contains(QString()));
        fixture.view->cursors().updateCursors();
        {
            // The depth first: a lateral position is then found at that depth (the
            // recording's points lie on its beams, so every point here lies in its fan).
            ParamSysLocker locker(false);
            const auto place = [](CursorNode* node, int index, const QPointF& at) {
                node->styles.second.setCoordinate(node->point(index), at.y());
                node->styles.first.setCoordinate(node->point(index), at.x());
            };
            CursorNode* node = box->node();
            hmi::model::CursorUpdateScope scope(*node, 3);
            const QPointF corners[4] = {{30, 30}, {30, 55}, {60, 30}, {60, 55}};
            for (int i : {0, 3, 1, 2})
                place(node, i, corners[i]);
            for (int i = 0; i < points.size(); ++i)
                place(fixture.view->cursors().at(fixture.view->cursors().indexOfId(ids[i]))->node(), 0, points[i]);
            // An earlier pass left members that are gone now.
            dynamic_cast<AnnotationCursorNode*>(node)->memberCursorIds.setValue({QStringLiteral("gone")});
        }
        box->computeMeasurements({SampleBuffer::zeros(4)}, 0);

        {
            ParamSysLocker locker;
            auto* node = dynamic_cast<AnnotationCursorNode*>(box->node());
            // The first points as the box reads them (a point may sit a little off where it
            // was put, on the beam nearest to it).
            QStringList expectedIds;
            QVector<QPointF> inside;
            for (int i : std::as_const(members)) {
                CursorNode* member = fixture.view->cursors().at(fixture.view->cursors().indexOfId(ids[i]))->node();
                const QPointF at(node->styles.first.coordinateOf(member->point(0)),
                                 node->styles.second.coordinateOf(member->point(0)));
                QVERIFY(std::abs(at.x() - points[i].x()) < 1.0 && std::abs(at.y() - points[i].y()) < 1.0);
                expectedIds << ids[i];
                inside << at;
            }
            QCOMPARE(node->memberCursorIds.value(), expectedIds);
            if (!inside.isEmpty()) {
                // Three points: the hull is their triangle.
                const double area = inside.size() == 3
                    ? std::abs((inside[1].x() - inside[0].x()) * (inside[2].y() - inside[0].y())
                               - (inside[2].x() - inside[0].x()) * (inside[1].y() - inside[0].y())) / 2.0
                    : 0.0;
                QVERIFY(std::abs(node->evalBoxValue.value() - area) < 1e-9);
                double left = inside[0].x(), right = left, top = inside[0].y(), bottom = top;
                for (const QPointF& p : std::as_const(inside)) {
                    left = std::min(left, p.x());
                    right = std::max(right, p.x());
                    top = std::min(top, p.y());
                    bottom = std::max(bottom, p.y());
                }
                // View type 23 shows data axes 0 and 1.
                QCOMPARE(node->boundStart0.value(), left);
                QCOMPARE(node->boundEnd0.value(), right);
                QCOMPARE(node->boundStart1.value(), top);
                QCOMPARE(node->boundEnd1.value(), bottom);
            }
        }

        QImage image(viewWidth, viewHeight, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            box->draw(&painter);
        }
        int yellow = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                yellow += image.pixel(x, y) == QColor(Qt::yellow).rgb() ? 1 : 0;
        QCOMPARE(yellow > 0, members.size() > 1);
    }
};

QTEST_MAIN(tst_RectBoxCursor)
#include "tst_rectboxcursor.moc"
