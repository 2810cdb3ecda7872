// The views that show the frame their cursor stands on, on the sample recording: moved
// onto the frame where a law's own ray passes through a hole (found from the plate's
// description and Snell's law), by the leaves an analysis bar writes or through a cursor
// linked to another view's, the A-scan shows that frame's beam of the cursor's law as the
// file stores it and the sector view that frame, its strongest sample near the hole's
// depth where the closed-form echo time puts it; a move that keeps what a view shows
// makes it no new picture.

#include "viewtestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursorframe.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/truegeometryview.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/valueleaf.h"

#include <QCoreApplication>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace viewtest;

namespace {

// Where a law's own ray passes through a hole's centre: the recorded position nearest to
// it, and the sample of the hole's echo on that law there.
struct HoleShot
{
    int frame = -1;
    int law = -1;
    int echoSample = -1;
    double depth = 0.0;
};

HoleShot holeShot(int hole, int law)
{
    const sampledata::PlateSetup setup = plate();
    const sampledata::FocalLaw focal = sampledata::focalLaws(setup).at(size_t(law));
    const sampledata::SideDrilledHole target = setup.holes.at(size_t(hole));
    // Snell's law in the wedge gives where the ray enters the part, from the probe; along
    // its refracted angle it reaches the hole's depth a depth x tan(angle) further on.
    const sampledata::LawRay ray = sampledata::lawRay(setup, focal);
    const double angle = focal.angle * M_PI / 180.0;
    const double position = target.x - target.depth * std::tan(angle) - ray.entryX;
    HoleShot shot;
    shot.frame = int(std::lround(position / setup.positionStep));
    shot.law = law;
    shot.depth = target.depth;
    // The echo at the recorded position: the round trip to the hole's near surface, from
    // the law's first sample (which the wedge's round trip delays).
    const double entry = setup.positionOf(shot.frame) + ray.entryX;
    const double time = 2.0 * (ray.wedgeTime
                               + (std::hypot(target.x - entry, target.depth) - setup.holeRadius()) / setup.partVelocity());
    shot.echoSample = int(std::lround((time - sampledata::lawWindowStart(setup, focal)) * setup.samplingRate));
    return shot;
}

// The beam of a recorded position and law as the file stores it.
QVector<qint16> storedBeam(FileNode* file, int position, int law)
{
    const QVector<qint16> frame = storedFrame(file, position);
    const int samples = plate().samples;
    if (frame.size() < (law + 1) * samples)
        return {};
    return frame.mid(law * samples, samples);
}

QVector<qint16> shownSamples(ViewBase& view)
{
    ViewLocker locker(&view);
    const QList<SampleBuffer>& held = view.worker()->heldResults();
    if (held.isEmpty() || held.constFirst().isNull())
        return {};
    const SampleBuffer& first = held.constFirst();
    return QVector<qint16>(first.constData(), first.constData() + first.count());
}

// Writes a point's leaf as an analysis bar of that descriptor kind does (3 the law, 8 the
// scan cell).
void writeAnalysisLeaf(ViewBase& view, int kind, int value)
{
    ParamSysLocker locker(false);
    auto* leaf = dynamic_cast<hmi::param::ValueLeaf<qint32>*>(view.boundCursorNode()->point(0)->analysisLeaf(kind));
    QVERIFY(leaf);
    leaf->setValue(value);
}

// Both views settled: nothing queued for their workers, and a while for late notices.
void settle(ViewBase& first, ViewBase& second)
{
    (void)QTest::qWaitFor([&] {
        return first.worker()->pendingRecomputes() == 0 && second.worker()->pendingRecomputes() == 0
            && first.worker()->pendingRefreshes() == 0 && second.worker()->pendingRefreshes() == 0;
    }, flowTimeoutMs);
    QTest::qWait(300);
}

// Waits until the A-scan shows its cursor's beam and the sector view its cursor's frame,
// as the file stores them.
bool showsItsCursorsFrame(FileNode* file, ViewBase& ascan, TrueGeometryView& sector)
{
    auto& trace = static_cast<AScanView&>(ascan);
    return QTest::qWaitFor([&] {
        // A point on no law yet (-1) shows the first.
        return shownSamples(ascan) == storedBeam(file, int(trace.boundFrameNumber()), std::max(0, trace.boundLawIndex()))
            && sector.sampleImage() == storedFrame(file, int(boundCursorFrame(sector)));
    }, flowTimeoutMs);
}

enum class Move { AnalysisBar, LinkedCursor };

} // namespace

class TestCursorFrame : public QObject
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

    // Moved onto a hole's frame, the A-scan shows its cursor's beam there as stored and the
    // sector view that frame with the hole's echo where the closed form puts it, at the
    // hole's depth; moved again, both follow.
    void viewsFollowTheCursorOntoAHole_data()
    {
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("hole");
        QTest::newRow("analysis bar, second hole") << int(Move::AnalysisBar) << 1;
        QTest::newRow("analysis bar, last hole") << int(Move::AnalysisBar) << 3;
        QTest::newRow("linked cursor, third hole") << int(Move::LinkedCursor) << 2;
    }
    void viewsFollowTheCursorOntoAHole()
    {
        QFETCH(int, move);
        QFETCH(int, hole);
        // The recording's cursors stand on no law of their own (their scan has no index
        // geometry for a law to be chosen by): the A-scan shows the first.
        const int law = 0;
        const HoleShot shot = holeShot(hole, law);
        QVERIFY2(shot.frame > 0 && shot.frame + 1 < plate().positions, qPrintable(QString::number(shot.frame)));
        FileNode* file = m_rows.open(runFile("vldata"));
        const QVector<qint16> beam = storedBeam(file, shot.frame, law);
        QCOMPARE(beam.size(), plate().samples);
        // The truth holds: the stored beam's strongest sample is the hole's echo.
        const auto strongest = std::max_element(beam.cbegin(), beam.cend(), [](qint16 a, qint16 b) {
            return std::abs(int(a)) < std::abs(int(b));
        });
        QVERIFY2(std::abs(int(strongest - beam.cbegin()) - shot.echoSample) <= 5,
                 qPrintable(QStringLiteral("strongest at %1, echo at %2").arg(strongest - beam.cbegin()).arg(shot.echoSample)));

        HostedView ascan(file, AScanView::typeCode, QSize(320, 160));
        HostedView sector(file, TrueGeometryView::typeCode, QSize(400, 300));
        QVERIFY(ascan.view && sector.view);
        auto* geometry = static_cast<TrueGeometryView*>(sector.view.get());
        // Both show where their cursor stands first, before it moves: what they show after
        // is theirs to fetch.
        QVERIFY(showsItsCursorsFrame(file, *ascan.view, *geometry));
        QVERIFY(storedFrame(file, int(boundCursorFrame(*sector.view))) != storedFrame(file, shot.frame));

        if (Move(move) == Move::LinkedCursor) {
            // The A-scan's cursor takes the sector's scan cell through the link.
            ascan.view->linkCursors(sector.view.get(), ascan.view->boundCursorId(), sector.view->boundCursorId());
        } else {
            writeAnalysisLeaf(*ascan.view, 8, shot.frame);
        }
        writeAnalysisLeaf(*sector.view, 8, shot.frame);
        QCOMPARE(boundCursorFrame(*ascan.view), qint64(shot.frame));
        QCOMPARE(boundCursorFrame(*sector.view), qint64(shot.frame));
        QCOMPARE(std::max(0, static_cast<AScanView*>(ascan.view.get())->boundLawIndex()), law);

        QVERIFY(QTest::qWaitFor([&] { return shownSamples(*ascan.view) == beam; }, flowTimeoutMs));
        QVERIFY(QTest::qWaitFor([&] { return geometry->sampleImage() == storedFrame(file, shot.frame); }, flowTimeoutMs));
        // The sector view's strongest sample of the law near the hole's depth is the echo,
        // and its beam is coloured with it there.
        const LawPeaks peaks = geometry->peakPerLaw(shot.depth - 3.0, shot.depth + 3.0);
        QVERIFY(peaks.contains(law));
        QVERIFY2(std::abs(peaks.value(law).sample - shot.echoSample) <= 5,
                 qPrintable(QStringLiteral("peak at %1, echo at %2").arg(peaks.value(law).sample).arg(shot.echoSample)));
        QVERIFY(QTest::qWaitFor([&] {
            ViewLocker locker(sector.view.get());
            const QImage* colours = geometry->colourImage();
            if (!colours || law >= colours->height() || shot.echoSample >= colours->width())
                return false;
            const QRgb expected = sector.view->image().colourTable.at(amplitudeColourIndex(beam.at(shot.echoSample)));
            return (colours->pixel(shot.echoSample, law) & RGB_MASK) == (expected & RGB_MASK);
        }, flowTimeoutMs));

        // One frame on, both follow again.
        const int next = shot.frame + 1;
        writeAnalysisLeaf(*sector.view, 8, next);
        if (Move(move) == Move::AnalysisBar)
            writeAnalysisLeaf(*ascan.view, 8, next);
        QVERIFY(QTest::qWaitFor([&] { return shownSamples(*ascan.view) == storedBeam(file, next, law); }, flowTimeoutMs));
        QVERIFY(QTest::qWaitFor([&] { return geometry->sampleImage() == storedFrame(file, next); }, flowTimeoutMs));
    }

    // A move that keeps what a view shows makes it no new picture: the cursor moved within
    // its scan cell stands on the same frame. Moved on a cell, both views show the next.
    void movesThatKeepThePictureCostNothing()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        const HoleShot shot = holeShot(1, 0);
        HostedView ascan(file, AScanView::typeCode, QSize(320, 160));
        HostedView sector(file, TrueGeometryView::typeCode, QSize(400, 300));
        QVERIFY(ascan.view && sector.view);
        auto* geometry = static_cast<TrueGeometryView*>(sector.view.get());
        QVERIFY(showsItsCursorsFrame(file, *ascan.view, *geometry));
        writeAnalysisLeaf(*ascan.view, 8, shot.frame);
        writeAnalysisLeaf(*sector.view, 8, shot.frame);
        QVERIFY(showsItsCursorsFrame(file, *ascan.view, *geometry));
        settle(*ascan.view, *sector.view);

        const int ascanPictures = ascan.view->worker()->recomputesRun();
        const int sectorPictures = sector.view->worker()->recomputesRun();
        double before = 0.0;
        {
            ParamSysLocker locker(false);
            for (ViewBase* view : {ascan.view.get(), sector.view.get()}) {
                hmi::model::CursorMeasurements* point = view->boundCursorNode()->point(0);
                before = point->pointY->value();
                point->pointY->setValue(before + 0.3);
            }
        }
        {
            ParamSysLocker locker;
            QVERIFY(ascan.view->boundCursorNode()->point(0)->pointY->value() != before);
        }
        QCOMPARE(boundCursorFrame(*ascan.view), qint64(shot.frame));
        QCOMPARE(boundCursorFrame(*sector.view), qint64(shot.frame));
        settle(*ascan.view, *sector.view);
        QCOMPARE(ascan.view->worker()->recomputesRun(), ascanPictures);
        QCOMPARE(sector.view->worker()->recomputesRun(), sectorPictures);

        {
            ParamSysLocker locker(false);
            for (ViewBase* view : {ascan.view.get(), sector.view.get()})
                view->boundCursorNode()->point(0)->pointY->setValue(before + 1.0);
        }
        QCOMPARE(boundCursorFrame(*sector.view), qint64(shot.frame + 1));
        QVERIFY(showsItsCursorsFrame(file, *ascan.view, *geometry));
        QVERIFY(ascan.view->worker()->recomputesRun() > ascanPictures);
        QVERIFY(sector.view->worker()->recomputesRun() > sectorPictures);
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestCursorFrame)
#include "tst_cursorframe.moc"
