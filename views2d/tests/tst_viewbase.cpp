// The view base over a real file: a test view kind with one fill routine is built,
// configured, started and refreshed through the plain chain (the recording's unit
// replayed into a configuration, frames from the file's frame source) and through the
// lead-stage chain (the stored recording read by the source stage), then shut down; the
// buffer-size rules, the view lock's order diagnostic and the shutdown's waits.

#include "views2d/tests/viewtestsupport.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/displaylookups.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scannode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/style.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "model/worker/replayunit.h"
#include "param/deventry.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QElapsedTimer>
#include <QPolygonF>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

using namespace viewtest;
using hmi::model::FileNode;
using hmi::model::FileWorkerNode;
using hmi::model::ViewNode;
using hmi::param::ParamSysLocker;

namespace {

int countOf(const QByteArray& text, const char* needle)
{
    return text.count(needle);
}

// Marks in the extent table: a value kept from before, the law count, the index axis'
// samples.
constexpr int kept = -1;
constexpr int laws = -1;
constexpr int indexAxis = -2;

// A view kind whose first stage reads the sample image (code 3), its slices (4) or the
// frames (7), of any type code; the view-line buffer rule.
class ExtentView : public ViewBase
{
public:
    static QList<StageFactory*> stagesOf(int stageCode)
    {
        static NamedStageFactory image(QStringLiteral("FrameDecoder"), 3);
        static NamedStageFactory slices(QStringLiteral("FrameDecoder"), 4);
        static NamedStageFactory frames(QStringLiteral("FrameDecoder"), 7);
        return {stageCode == 3 ? &image : stageCode == 4 ? &slices : &frames};
    }

    ExtentView(const QString& fileId, const QString& scanId, int typeCode, int stageCode)
        : ViewBase(typeCode, fileId, scanId, false, false, baseStyle(), baseStyle(), QString(), stagesOf(stageCode))
    {
        setBufferSizeRule(BufferSizeRule::ViewLineCount);
    }
    ~ExtentView() override { shutdown(); }
};

// The test kind noting what reaches it before its cursors, and on which thread.
class NotingView : public TestView
{
public:
    using TestView::TestView;
    // The worker calls this kind's override: it stops before the kind's members go.
    ~NotingView() override { shutdown(); }

    void beforeCursorData(const CursorDataRecord& record) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        samples.append(record.buffers.isEmpty() ? -1 : int(record.buffers.constFirst().count()));
        onWorker.append(QThread::currentThread() == worker());
        values.append(record.valueA != 0 || record.valueB != 0);
    }

    int notedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return samples.size();
    }

    std::mutex mutex;
    QList<int> samples;
    QList<bool> onWorker;
    QList<bool> values;
};

} // namespace

// A window slot's expected fields, the mode and flag apart.
struct GateSlotFields
{
    bool present;
    int start;
    int end;
    int centre;
    int level;
};
Q_DECLARE_METATYPE(GateSlotFields)

class TestViewBase : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    int m_takenOnPurpose = 0;
    RowFile m_rows;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
    }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
        // Only the guard taken on purpose under the tree lock was reported.
        QCOMPARE(ViewLocker::takenUnderTreeLock(), m_takenOnPurpose);
    }

    void init() { m_rows.beginRow(); }

    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    void viewLockerNestsAndReportsTheTreeLock()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        {
            ViewLocker outer(&view);
            QCOMPARE(view.lockDepth, 1);
            {
                ViewLocker inner(&view);
                QCOMPARE(view.lockDepth, 2);
            }
            QCOMPARE(view.lockDepth, 1);
        }
        QCOMPARE(view.lockDepth, 0);
        QVERIFY(view.viewMutex.try_lock());
        view.viewMutex.unlock();

        const int before = ViewLocker::takenUnderTreeLock();
        CaptureStream capture(stderr);
        {
            ParamSysLocker locker;
            ViewLocker outer(&view);
            ViewLocker inner(&view);
        }
        ++m_takenOnPurpose;
        const QByteArray log = capture.text();
        QCOMPARE(ViewLocker::takenUnderTreeLock(), before + 1);
        QCOMPARE(countOf(log, "View lock taken while the tree lock is held"), 1);
    }

    // The view's node carries the view, its type and scan and follows the view's own
    // cursor, which goes with the view; a second view given that cursor leaves it.
    void constructionBindsTheNodes()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        const QString scanId = firstScanId(file);
        auto first = std::make_unique<TestView>(file->objectName(), scanId);
        QVERIFY(first->ownsBoundCursor());
        QCOMPARE(first->firstStageCode(), 7);
        QVERIFY(!first->isLeadStageMode());
        const QString cursorId = first->boundCursorId();
        auto second = std::make_unique<TestView>(file->objectName(), scanId, cursorId);
        QVERIFY(!second->ownsBoundCursor());
        QCOMPARE(second->boundCursorId(), cursorId);
        const QString firstId = first->viewId();
        const QString secondId = second->viewId();
        QVERIFY(firstId != secondId);
        {
            ParamSysLocker locker;
            for (TestView* view : {first.get(), second.get()}) {
                ViewNode* node = view->viewNode();
                QVERIFY(node);
                QCOMPARE(node->view.data(), static_cast<QObject*>(view));
                QCOMPARE(node->viewType.value(), 2);
                QCOMPARE(node->scanName.value(), scanId);
                QCOMPARE(node->followedCursor.requestedName(), cursorId);
            }
            QVERIFY(file->worker()->itemsA->tryChild(cursorId));
        }
        second.reset();
        {
            ParamSysLocker locker;
            QVERIFY(!file->worker()->itemsC->tryChild(secondId));
            QVERIFY(file->worker()->itemsA->tryChild(cursorId));
        }
        first.reset();
        ParamSysLocker locker;
        QVERIFY(!file->worker()->itemsC->tryChild(firstId));
        QVERIFY(!file->worker()->itemsA->tryChild(cursorId));
    }

    // A view whose node went away refuses to register its sources instead of asserting.
    void registerDependenciesWithoutNode()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        {
            ParamSysLocker locker;
            file->worker()->itemsC->removeElement(view.viewNode());
        }
        try {
            view.registerDependencies();
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 5);
        }
    }

    // Shut down before it has a host, with its busy flag stuck: one warning for the wait,
    // one when it gives up, and no crash.
    void shutdownWithoutHostAndStuckBusyFlag()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        auto view = std::make_unique<TestView>(file->objectName(), firstScanId(file));
        view->setShutdownLimitMs(300);
        view->setBusy(true);
        CaptureStream capture(stderr);
        QElapsedTimer clock;
        clock.start();
        view.reset();
        const qint64 took = clock.elapsed();
        const QByteArray log = capture.text();
        QVERIFY2(took >= 300 && took < 5000, qPrintable(QString::number(took)));
        QCOMPARE(countOf(log, "waits for its worker"), 1);
        QCOMPARE(countOf(log, "gave up waiting"), 1);
    }

    void bufferSizeRules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("colours");
        QTest::addColumn<bool>("followsLines");
        QTest::addColumn<bool>("followsSamples");
        // N 3, S 10, C0 4, C1 5 (the frame count), L 5: the bytes are sized before the view line length is
        // recomputed (to 1: the test kind's first stage reads frames), the line colours after.
        QTest::newRow("image samples") << int(BufferSizeRule::ImageSamples) << 60 << 0 << true << true;
        QTest::newRow("lines axis 1") << int(BufferSizeRule::LinesAxis1) << 30 << 15 << true << false;
        QTest::newRow("lines axis 0") << int(BufferSizeRule::LinesAxis0) << 24 << 12 << true << false;
        QTest::newRow("samples per line") << int(BufferSizeRule::SamplesPerLine) << 20 << 30 << false << true;
        QTest::newRow("all samples") << int(BufferSizeRule::AllSamples) << 60 << 30 << true << true;
        QTest::newRow("samples axis 0") << int(BufferSizeRule::SamplesAxis0) << 80 << 40 << false << true;
        QTest::newRow("samples axis 1") << int(BufferSizeRule::SamplesAxis1) << 100 << 50 << false << true;
        QTest::newRow("frame samples") << int(BufferSizeRule::FrameSamples) << 100 << 50 << false << true;
        QTest::newRow("scan lines") << int(BufferSizeRule::ScanLines) << 20 << 40 << false << false;
        QTest::newRow("samples axis 1 only") << int(BufferSizeRule::SamplesAxis1Only) << 20 << 50 << false << false;
        QTest::newRow("bytes from lines") << int(BufferSizeRule::BytesFromLines) << 6 << 0 << false << false;
        QTest::newRow("view line axis 0") << int(BufferSizeRule::ViewLineAxis0) << 40 << 4 << false << false;
        QTest::newRow("view line by lines") << int(BufferSizeRule::ViewLineByLines) << 10 << 3 << false << false;
        QTest::newRow("view line count") << int(BufferSizeRule::ViewLineCount) << 10 << 4 << false << false;
    }

    void bufferSizeRules()
    {
        QFETCH(int, rule);
        QFETCH(int, bytes);
        QFETCH(int, colours);
        QFETCH(bool, followsLines);
        QFETCH(bool, followsSamples);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.setBufferSizeRule(BufferSizeRule(rule));
        view.grid().lineCount = 3;
        view.grid().samplesPerLine = 10;
        view.grid().count0 = 4;
        view.grid().count1 = 5;
        view.image().viewLineLength = 5;
        QVERIFY(view.applyBufferSizeRule());
        QCOMPARE(view.bytesPerLine(), bytes);
        QCOMPARE(view.image().lineColours.size(), colours);
        QCOMPARE(ViewBase::ruleFollowsLines(BufferSizeRule(rule)), followsLines);
        QCOMPARE(ViewBase::ruleFollowsSamples(BufferSizeRule(rule)), followsSamples);
    }

    // Counts from a file that would size beyond the line storage are refused before
    // anything is allocated.
    void bufferSizeRuleRefusesHugeCounts()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.setBufferSizeRule(BufferSizeRule::AllSamples);
        view.grid().lineCount = 1 << 20;
        view.grid().samplesPerLine = 1 << 20;
        QVERIFY(!view.applyBufferSizeRule());
        QVERIFY(view.image().lineColours.isEmpty());
    }

    // The configuration's scan gives the grid its lines and samples; the orientation and
    // display modes of the view node arrive through the configuration collector.
    void configurationFollowsTheViewNode()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        QList<int> codes;
        auto view = makeView(file, &codes);
        QCOMPARE(view->grid().lineCount, lawCount());
        QCOMPARE(view->grid().samplesPerLine, plate().samples);
        QCOMPARE(view->bytesPerLine(), 2 * lawCount() * plate().samples);
        QCOMPARE(view->image().firstCode, 0);
        QCOMPARE(view->image().lastCode, 16376);
        codes.clear();
        {
            ParamSysLocker locker;
            ViewNode* node = view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->settings.mode1.setValue(2);
        }
        QTRY_COMPARE(view->image().orientation, 2);
        QVERIFY(codes.contains(int(ViewBase::OrientationChanged)));
    }

    // The scan's sample format reaches the grid through the configuration collector:
    // signed amplitudes span -16376 to 16376, unsigned ones 0 to 16376; a sample divisor
    // other than 1 is logged and leaves the ranges and the bytes per line as they were.
    void sampleFormatFromTheScan_data()
    {
        QTest::addColumn<int>("signedFlag");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<int>("firstCode");
        QTest::addColumn<int>("bytes");
        QTest::newRow("signed") << 0 << 1 << -16376 << 10;
        QTest::newRow("unsigned, third form") << 3 << 1 << 0 << 10;
        QTest::newRow("signed, divisor 2") << 0 << 2 << 0 << -1;
    }

    void sampleFormatFromTheScan()
    {
        QFETCH(int, signedFlag);
        QFETCH(int, divisor);
        QFETCH(int, firstCode);
        QFETCH(int, bytes);
        FileNode* file = openFile(runFile("vlcfg"));
        auto view = makeView(file);
        QCOMPARE(view->grid().signedAmplitude, 1);
        QCOMPARE(view->grid().sampleDivisor, 1);
        QCOMPARE(view->image().firstCode, 0);
        CaptureStream capture(stderr);
        {
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = view->viewNode()->scan();
            scan->signedAmplitude().setValue(signedFlag);
            scan->sampleDivisor().setValue(divisor);
        }
        QTRY_COMPARE(view->grid().signedAmplitude, signedFlag);
        QTRY_COMPARE(view->grid().sampleDivisor, divisor);
        const QByteArray log = capture.text();
        QCOMPARE(view->image().firstCode, firstCode);
        QCOMPARE(view->image().lastCode, 16376);
        QCOMPARE(countOf(log, "sample divisor 2 is not supported") > 0, divisor != 1);
        const int before = view->bytesPerLine();
        view->setBytesPerLine(10);
        QCOMPARE(view->bytesPerLine(), bytes == -1 ? before : bytes);
    }

    void dataWindowFromTheScan_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("level");
        QTest::addColumn<GateSlotFields>("expected");
        const int highest = std::numeric_limits<qint32>::max();
        QTest::newRow("not in use") << false << 1 << 120 << 40 << 130 << 500 << GateSlotFields{false, 0, 0, 0, 0};
        QTest::newRow("in use") << true << 1 << 120 << 40 << 130 << 500 << GateSlotFields{true, 120, 160, 130, 500};
        QTest::newRow("negative level") << true << 1 << 0 << 10 << 5 << -32768
                                        << GateSlotFields{true, 0, 10, 5, -32768};
        QTest::newRow("every second sample") << true << 2 << 121 << 40 << 131 << 500
                                             << GateSlotFields{true, 60, 80, 65, 500};
        QTest::newRow("end beyond 32 bits") << true << 1 << highest - 5 << 40 << 0 << 0
                                            << GateSlotFields{true, highest - 5, highest, 0, 0};
        QTest::newRow("stored outside the ranges") << true << 1 << -5 << -10 << -1 << 40000
                                                   << GateSlotFields{true, 0, 0, 0, 32767};
    }
    // The window of the data-layout record is the scan's data window, in the samples the
    // views get; when not in use it is absent with everything 0 but its mode.
    void dataWindowFromTheScan()
    {
        QFETCH(bool, inUse);
        QFETCH(int, divisor);
        QFETCH(int, start);
        QFETCH(int, width);
        QFETCH(int, centre);
        QFETCH(int, level);
        QFETCH(GateSlotFields, expected);
        FileNode* file = openFile(runFile("vlcfg"));
        auto view = makeView(file);
        DataLayoutRecord before;
        view->readDataLayout(before);
        QCOMPARE(before.window.present, false);
        QCOMPARE(before.window.mode, qint32(GateSlot::Crossing));
        {
            ParamSysLocker locker(false);
            hmi::model::ScanNode* scan = view->viewNode()->scan();
            scan->dataWindowFlag().setValue(inUse);
            scan->sampleDivisor().setValue(divisor);
            scan->dataWindowStart().setValue(start);
            scan->dataWindowWidth().setValue(width);
            scan->dataWindowCentre().setValue(centre);
            scan->dataWindowLevel().setValue(level);
        }
        DataLayoutRecord record;
        record.window.mode = 7;
        record.window.absolute = true;
        view->readDataLayout(record);
        GateSlot slot;
        slot.present = expected.present;
        slot.start = expected.start;
        slot.end = expected.end;
        slot.centre = expected.centre;
        slot.level = qint16(expected.level);
        slot.mode = GateSlot::Crossing;
        slot.absolute = false;
        QCOMPARE(record.window, slot);
        QCOMPARE(record.stride, before.stride);
        QCOMPARE(record.lineCount, lawCount());
    }

    // The extent by the type code's group, on the recording's configuration (a sectorial
    // scan) and the view's own cursor: 1 unless the first stage reads the sample image or
    // its slices; the line charts span the lines; top and end views the box's width or
    // height (at least 1, at most the image across the lines), with S and the sample
    // range; the plan views the lines, their samples along the index axis and the value
    // window of the view node; the merged views the image. A box point that is missing
    // leaves the extent. Before: L 7, S 5, samples 0..4, an image of 64 x 48.
    void extentGroups_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("stageCode");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        // -1: the law count.
        QTest::addColumn<int>("length");
        // -1: kept (5); -2: the index axis' length plus the scan's lateral extent.
        QTest::addColumn<int>("samples");
        // -1: kept (4).
        QTest::addColumn<int>("lastSample");
        QTest::newRow("default group") << 2 << 3 << 0 << 3 << 2.0 << 12.0 << 1 << kept << kept;
        QTest::newRow("top, frames") << 14 << 7 << 0 << 3 << 2.0 << 12.5 << 1 << kept << kept;
        QTest::newRow("line chart") << 43 << 3 << 0 << 3 << 0.0 << 0.0 << laws << kept << kept;
        QTest::newRow("line chart 46") << 46 << 4 << 0 << 3 << 0.0 << 0.0 << laws << kept << kept;
        QTest::newRow("top") << 14 << 3 << 0 << 3 << 2.0 << 12.5 << 11 << 11 << 10;
        QTest::newRow("top, no width") << 21 << 3 << 0 << 3 << 4.0 << 4.0 << 1 << 1 << 0;
        QTest::newRow("top, drawn backwards") << 21 << 3 << 0 << 3 << 10.0 << 4.0 << 1 << 1 << 0;
        QTest::newRow("top, wider than the image") << 28 << 4 << 0 << 3 << 0.0 << 100.0 << 48 << 48 << 47;
        QTest::newRow("top, lines along y") << 14 << 3 << 2 << 3 << 0.0 << 100.0 << 64 << 64 << 63;
        QTest::newRow("top, one point") << 14 << 3 << 0 << 1 << 2.0 << 12.5 << 7 << kept << kept;
        QTest::newRow("end") << 16 << 3 << 0 << 3 << 1.0 << 7.2 << 7 << 7 << 6;
        QTest::newRow("end slice") << 29 << 4 << 1 << 3 << 1.0 << 2.0 << 1 << 1 << 0;
        QTest::newRow("plan") << 7 << 3 << 0 << 3 << 0.0 << 0.0 << laws << indexAxis << kept;
        QTest::newRow("plan 40") << 40 << 4 << 0 << 3 << 0.0 << 0.0 << laws << indexAxis << kept;
        QTest::newRow("merged top") << 37 << 3 << 0 << 3 << 0.0 << 0.0 << 48 << 48 << 47;
        QTest::newRow("merged top 41, lines along y") << 41 << 3 << 3 << 3 << 0.0 << 0.0 << 64 << 64 << 63;
        QTest::newRow("merged plan") << 36 << 3 << 0 << 3 << 0.0 << 0.0 << 48 << indexAxis << 47;
    }

    void extentGroups()
    {
        QFETCH(int, typeCode);
        QFETCH(int, stageCode);
        QFETCH(int, orientation);
        QFETCH(int, points);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, length);
        QFETCH(int, samples);
        QFETCH(int, lastSample);
        using namespace hmi::model;
        FileNode* file = m_rows.open(runFile("vlcfg"));
        ExtentView view(file->objectName(), firstScanId(file), typeCode, stageCode);
        const ViewBase::ExtentGroup group = ViewBase::extentGroupOf(typeCode);
        int indexAxisSamples = 0;
        double lateralExtent = 0.0;
        {
            ParamSysLocker locker;
            auto* cursor = dynamic_cast<CursorNode*>(file->worker()->itemsA->child(view.boundCursorId()));
            QVERIFY(cursor);
            cursor->pointCount.setCount(uint(points));
            // Top views measure x from point 0 to point 2, end views z from point 0 to point 1.
            const bool end = group == ViewBase::ExtentGroup::End;
            const StyleHandle axis(end ? StyleKind::ZAxis : StyleKind::XAxis);
            axis.setCoordinate(cursor->point(0), first);
            QCOMPARE(axis.coordinateOf(cursor->point(0)), first);
            if (points > 2) {
                CursorMeasurements* other = cursor->point(end ? 1 : 2);
                axis.setCoordinate(other, second);
                QCOMPARE(axis.coordinateOf(other), second);
            }
            ViewNode* node = view.viewNode();
            ViewItemWriteLock write(node);
            node->value1.setValue(3.0);
            node->value2.setValue(4.0);
            ScanNode* scan = node->scan();
            scan->beamTable().refresh();
            const QVector<BeamOutlineRecord> records = scan->beamTable().first();
            lateralExtent = vectorExtentMax(records) - vectorExtentMin(records);
            const EncoderAxisNode* index = file->config()->encoderSetup()->axis(1);
            indexAxisSamples = int(std::trunc(index->end()->value() - index->start()->value() + lateralExtent));
        }
        QVERIFY(indexAxisSamples > 1);
        view.image().width = 64;
        view.image().height = 48;
        view.image().orientation = orientation;
        view.image().viewLineLength = 7;
        view.image().firstSample = 0;
        view.image().lastSample = 4;
        view.grid().samplesPerLine = 5;
        CaptureStream capture(stderr);
        view.recomputeLayout();
        const QByteArray log = capture.text();
        QCOMPARE(view.extent(), length == laws ? lawCount() : length);
        const int expectedSamples = samples == kept ? 5 : samples == indexAxis ? indexAxisSamples : samples;
        QCOMPARE(view.grid().samplesPerLine, expectedSamples);
        QCOMPARE(view.image().firstSample, 0);
        QCOMPARE(view.image().lastSample, lastSample == kept ? 4 : lastSample);
        QCOMPARE(countOf(log, "keeps its extent") > 0, points < 3);
        if (group == ViewBase::ExtentGroup::Plan || group == ViewBase::ExtentGroup::MergedPlan) {
            QCOMPARE(view.image().valueWindowStart, 3.0);
            QCOMPARE(view.image().valueWindowExtent, 7.0);
        }
        if (group == ViewBase::ExtentGroup::Plan)
            QCOMPARE(view.image().extentScale, float(lateralExtent / indexAxisSamples * 48));
    }

    void dataStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("arriving");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("0 nothing") << 0 << false << false;
        QTest::newRow("1 arriving") << 1 << true << false;
        QTest::newRow("2 available") << 2 << false << true;
        QTest::newRow("3 no action") << 3 << false << false;
        QTest::newRow("7 unknown") << 7 << false << false;
    }

    void dataStates()
    {
        QFETCH(int, state);
        QFETCH(bool, arriving);
        QFETCH(bool, refreshes);
        FileNode* file = openFile(runFile("vldata"));
        QList<int> codes;
        auto view = makeView(file, &codes);
        QVERIFY(view->isLeadStageMode());
        QTRY_VERIFY_WITH_TIMEOUT(view->worker()->recomputesRun() >= 1, flowTimeoutMs);
        view->setDataState(state == 0 ? 4 : 0); // a different stored state first, no refresh
        QTest::qWait(100);
        const int recomputes = view->worker()->recomputesRun();
        codes.clear();
        view->setDataState(state);
        QCOMPARE(codes.contains(int(ViewBase::DataArriving)), arriving);
        if (refreshes)
            QTRY_COMPARE_WITH_TIMEOUT(view->worker()->recomputesRun(), recomputes + 1, flowTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(view->worker()->recomputesRun() > recomputes, refreshes);
    }

    // The view follows its file's data-state leaf from its binding on: the loaded file's
    // state 2 is the view's once it is built; the leaf going 1 tells the host that data
    // are coming (code 8) and refreshes nothing; going 2 then refreshes.
    void dataStateFollowsTheFilesLeaf()
    {
        FileNode* file = openFile(runFile("vldata"));
        hmi::param::IntLeaf* leaf = nullptr;
        {
            ParamSysLocker locker;
            leaf = file->worker()->dataState();
            QCOMPARE(leaf->value(), int(hmi::model::FileWorkerNode::DataAvailable));
        }
        QList<int> codes;
        auto view = makeView(file, &codes);
        QCOMPARE(view->dataState(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(view->worker()->recomputesRun() >= 1, flowTimeoutMs);
        QTest::qWait(100);
        const int recomputes = view->worker()->recomputesRun();
        codes.clear();
        const auto setLeaf = [leaf](int state) {
            ParamSysLocker locker(false);
            QVERIFY(leaf->setValue(state));
        };
        setLeaf(hmi::model::FileWorkerNode::DataArriving);
        QTRY_COMPARE_WITH_TIMEOUT(view->dataState(), 1, flowTimeoutMs);
        QVERIFY(codes.contains(int(ViewBase::DataArriving)));
        QTest::qWait(100);
        QCOMPARE(view->worker()->recomputesRun(), recomputes);
        setLeaf(hmi::model::FileWorkerNode::DataAvailable);
        QTRY_COMPARE_WITH_TIMEOUT(view->dataState(), 2, flowTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(view->worker()->recomputesRun(), recomputes + 1, flowTimeoutMs);
        QCOMPARE(codes.count(int(ViewBase::DataArriving)), 1);
    }

    // A refresh asked of a view that is initialising or whose host is closing posts nothing.
    void refreshRequests_data()
    {
        QTest::addColumn<bool>("initialising");
        QTest::addColumn<bool>("closing");
        QTest::newRow("open") << false << false;
        QTest::newRow("initialising") << true << false;
        QTest::newRow("host closing") << false << true;
    }

    void refreshRequests()
    {
        QFETCH(bool, initialising);
        QFETCH(bool, closing);
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeView(file);
        QWidget& item = view->hostItem;
        QTRY_VERIFY_WITH_TIMEOUT(view->worker()->recomputesRun() >= 1, flowTimeoutMs);
        // A refresh still pending from the start would take the new one in.
        QTRY_COMPARE_WITH_TIMEOUT(view->worker()->pendingRefreshes(), 0, flowTimeoutMs);
        QTest::qWait(50);
        const int refreshes = view->worker()->refreshesRun();
        view->setInitialising(initialising);
        item.setProperty(ViewWidget::closingProperty, closing);
        view->requestRefresh();
        const int expected = refreshes + (initialising || closing ? 0 : 1);
        QTRY_COMPARE_WITH_TIMEOUT(view->worker()->refreshesRun(), expected, flowTimeoutMs);
        QTest::qWait(150);
        QCOMPARE(view->worker()->refreshesRun(), expected);
        item.setProperty(ViewWidget::closingProperty, false);
    }

    // Three refreshes queued before the worker serves them run once.
    void refreshesCoalesce()
    {
        FileNode* file = openFile(runFile("vldata"));
        TestView view(file->objectName(), firstScanId(file));
        view.setDataState(2);
        view.resize(32, 32, nullptr);
        for (int i = 0; i < 3; ++i)
            view.worker()->postRefresh();
        QCOMPARE(view.worker()->pendingRefreshes(), 3);
        view.start();
        QTRY_COMPARE_WITH_TIMEOUT(view.worker()->pendingRefreshes(), 0, flowTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(view.worker()->refreshesRun(), 1);
    }

    // A result that comes while the host resizes or shows nothing, or while the image
    // routines are suspended, is held back, and shown once that has passed without
    // anybody asking again: a view would otherwise stay empty until something moved.
    void heldResultShownOnceThePauseEnds_data()
    {
        QTest::addColumn<QString>("pause");
        QTest::addColumn<int>("dataState");
        QTest::newRow("host resizing") << "resizing" << 2;
        QTest::newRow("host updates off") << "updates" << 2;
        QTest::newRow("host display suspended") << "property" << 2;
        // In data state 3 resuming the routines asks for nothing new.
        QTest::newRow("image routines suspended") << "routines" << 3;
    }

    void heldResultShownOnceThePauseEnds()
    {
        QFETCH(QString, pause);
        QFETCH(int, dataState);
        FileNode* file = m_rows.open(runFile("vldata"));
        auto view = makeView(file);
        QTRY_COMPARE_WITH_TIMEOUT(view->applied.load(), plate().positions, flowTimeoutMs);
        view->setDataState(dataState);
        const auto setPaused = [&](bool on) {
            if (pause == QLatin1String("resizing"))
                view->setHostResizing(on);
            else if (pause == QLatin1String("updates"))
                view->hostWidget.setUpdatesEnabled(!on);
            else if (pause == QLatin1String("property"))
                view->hostWidget.setProperty("displaySuspended", on);
            else if (on)
                view->suspendRenderPlan();
            else
                view->resumeRenderPlan();
        };
        setPaused(true);
        const int applied = view->applied.load();
        const int recomputes = view->worker()->recomputesRun();
        view->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(view->worker()->recomputesRun() > recomputes, flowTimeoutMs);
        // The worker serves its queue in order: once this has run, the recompute has.
        std::atomic<bool> served{false};
        QMetaObject::invokeMethod(view->worker(), [&served] { served = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(served.load(), flowTimeoutMs);
        QTest::qWait(2 * ViewBase::heldResultRetryMs);
        QCOMPARE(view->applied.load(), applied);
        setPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(view->applied.load() > applied, flowTimeoutMs);
        QCOMPARE(view->drawnSamples(), lawCount() * plate().samples);
    }

    // With data the source stage reads every stored frame; each decodes to the whole frame.
    void leadChainDrawsTheStoredFrames()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeView(file);
        QVERIFY(view->isLeadStageMode());
        QTRY_COMPARE_WITH_TIMEOUT(view->worker()->stageCount(), 2, flowTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(view->applied.load(), plate().positions, flowTimeoutMs);
        QCOMPARE(view->drawnSamples(), lawCount() * plate().samples);
        view.reset();
    }

    // Every result the worker applies goes on, on the worker thread, to the cursors as a
    // record of the result's buffers with both values 0.
    void theWorkerHandsItsResultsToTheCursors()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeView<NotingView>(file);
        QTRY_COMPARE_WITH_TIMEOUT(view->applied.load(), plate().positions, flowTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(view->notedCount(), view->applied.load(), flowTimeoutMs);
        std::lock_guard<std::mutex> lock(view->mutex);
        for (int i = 0; i < view->samples.size(); ++i) {
            QCOMPARE(view->samples.at(i), lawCount() * plate().samples);
            QVERIFY(view->onWorker.at(i));
            QVERIFY(!view->values.at(i));
        }
    }

    // Without data the frames of the running unit reach the view through the file's
    // frame source.
    void plainChainDrawsReplayedFrames()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        auto view = makeView(file);
        QVERIFY(!view->isLeadStageMode());
        setRunState(file, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(view->applied.load() >= 3, flowTimeoutMs);
        QCOMPARE(view->drawnSamples(), lawCount() * plate().samples);
        QVERIFY(view->worker()->framesTaken() >= 3);
        view.reset();
        setRunState(file, FileWorkerNode::Stopped);
    }

    void framesMoveTheViewNode_data()
    {
        QTest::addColumn<bool>("following");
        QTest::newRow("the cursor follows the view") << true;
        QTest::newRow("the cursor stays") << false;
    }

    // Each frame the worker takes writes its scan and index positions, in units, into the
    // view node; the first point of the cursor the view follows takes the snapped pair
    // only while the cursor follows the view.
    void framesMoveTheViewNode()
    {
        QFETCH(bool, following);
        FileNode* file = openFile(runFile("vlcfg"));
        auto view = makeView(file);
        hmi::model::CursorNode* cursor = nullptr;
        hmi::model::PointPosition before;
        {
            ParamSysLocker locker;
            cursor = view->boundCursorNode();
            QVERIFY(cursor->followsView.setValue(following) || cursor->followsView.value() == following);
            before = cursor->point(0)->position();
        }
        m_unit->setPositionTable({{12500, 3000}});
        setRunState(file, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(view->worker()->framesTaken() >= 2, flowTimeoutMs);
        setRunState(file, FileWorkerNode::Stopped);
        m_unit->setPositionTable({});
        ParamSysLocker locker;
        const hmi::model::EncoderPositionNode& position = view->viewNode()->position;
        QCOMPARE(position.axis0Position->value(), 12.5);
        QCOMPARE(position.axis1Position->value(), 3.0);
        const hmi::model::PointPosition& point = cursor->point(0)->position();
        if (following) {
            // The scan coordinate takes the snapped scan position; the index coordinate is
            // held to the point's bounds.
            QCOMPARE(point.value2, position.axis0SnappedPosition->value());
            QVERIFY(point.value2 != before.value2);
        } else {
            QCOMPARE(point.value1, before.value1);
            QCOMPARE(point.value2, before.value2);
        }
    }

    void resultsMoveTheCurrentPosition_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<double>("period");
        QTest::addColumn<int>("scanCounts");
        QTest::addColumn<double>("scan");
        QTest::newRow("tracking, not wrapped") << true << false << 5.0 << 12500 << 12.5;
        QTest::newRow("wrapped by the period") << true << true << 5.0 << 12500 << 2.5;
        QTest::newRow("before the origin, wrapped one period on") << true << true << 5.0 << -12500 << 2.5;
        QTest::newRow("on a period boundary") << true << true << 2.5 << 12500 << 0.0;
        QTest::newRow("before the origin, not wrapped") << true << false << 5.0 << -12500 << -12.5;
        QTest::newRow("the cursor does not track") << false << true << 5.0 << 12500 << 0.0;
    }
    // Each result of a plain chain carries the scan and index positions of its frame: they
    // become the view's current position while the cursor the view follows tracks the
    // positions, the scan position wrapped as the file's encoder setup says.
    void resultsMoveTheCurrentPosition()
    {
        QFETCH(bool, tracking);
        QFETCH(bool, wrap);
        QFETCH(double, period);
        QFETCH(int, scanCounts);
        QFETCH(double, scan);
        FileNode* file = openFile(runFile("vlcfg"));
        {
            ParamSysLocker locker(false);
            hmi::model::EncoderSetupNode* setup = file->config()->encoderSetup();
            QVERIFY(setup->wrapFlag()->setValue(wrap) || !wrap);
            QVERIFY(setup->wrapPeriod()->setValue(period));
        }
        auto view = makeView(file);
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = view->boundCursorNode();
            QVERIFY(cursor->followsView.setValue(tracking) || cursor->followsView.value() == tracking);
        }
        double before[2] = {};
        {
            ViewLocker locker(view.get());
            before[0] = view->grid().position0;
            before[1] = view->grid().position1;
        }
        m_unit->setPositionTable({{scanCounts, 3000}});
        setRunState(file, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(view->applied.load() >= 2, flowTimeoutMs);
        setRunState(file, FileWorkerNode::Stopped);
        m_unit->setPositionTable({});
        ViewLocker locker(view.get());
        QCOMPARE(view->grid().position0, tracking ? scan : before[0]);
        QCOMPARE(view->grid().position1, tracking ? 3.0 : before[1]);
    }

    // The GUI thread destroys a view while it holds the tree lock and the worker waits
    // for that lock with a frame: the shutdown parks the lock for its wait.
    void destroyedUnderTheTreeLockWhileFramesFlow()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        auto view = makeView(file);
        setRunState(file, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(view->applied.load() >= 2, flowTimeoutMs);
        const int taken = ViewLocker::takenUnderTreeLock();
        {
            ParamSysLocker locker;
            // The newest frame handed to the worker again: long enough for the worker to
            // be waiting for the tree lock with it.
            view->requestRefresh();
            QThread::msleep(100);
            view.reset();
            QVERIFY(hmi::param::ParamSys::ownsLock());
        }
        QCOMPARE(ViewLocker::takenUnderTreeLock(), taken);
        setRunState(file, FileWorkerNode::Stopped);
    }

    // Views made, refreshed and destroyed over and over while frames flow: no race (run
    // under ThreadSanitizer), no hang, and no worker left on the file's frames by its
    // view's shutdown, however soon after its start that came.
    void viewsComeAndGoWhileFramesFlow()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        setRunState(file, FileWorkerNode::Running);
        QElapsedTimer clock;
        clock.start();
        int views = 0;
        while (clock.elapsed() < 2000 || views < 4) {
            auto view = makeView(file);
            QTRY_VERIFY_WITH_TIMEOUT(view->applied.load() >= 1 || views % 2 == 1, flowTimeoutMs);
            view->requestRefresh();
            view->requestCursorData();
            QCoreApplication::processEvents();
            ViewWorkerThread* worker = view->worker();
            view->shutdown();
            {
                ParamSysLocker locker;
                QVERIFY(!file->worker()->disconnectFrameReceiver(worker, SLOT(takeFrame(hmi::model::ChainHandle))));
            }
            view.reset();
            ++views;
        }
        setRunState(file, FileWorkerNode::Stopped);
        QVERIFY(views >= 4);
    }

    // --- geometry, orientation and axes ----------------------------------------------

    // A side below 2 is only recorded; without data, or with the host's updates disabled,
    // the size waits for relayoutIfNeeded; the first size applied creates the painter.
    void resizeRules_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dataState");
        QTest::addColumn<bool>("updatesDisabled");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("pending");
        QTest::newRow("1 x 300") << 1 << 300 << 1 << false << false << false;
        QTest::newRow("2 x 2, data coming") << 2 << 2 << 1 << false << true << false;
        QTest::newRow("no data yet") << 64 << 48 << 0 << false << false << true;
        QTest::newRow("host updates disabled") << 64 << 48 << 2 << true << false << true;
        QTest::newRow("data there") << 64 << 48 << 2 << false << true << false;
    }

    void resizeRules()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, dataState);
        QFETCH(bool, updatesDisabled);
        QFETCH(bool, applied);
        QFETCH(bool, pending);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.setHost(&view.hostWidget);
        view.setDataState(dataState);
        view.hostWidget.setUpdatesEnabled(!updatesDisabled);
        view.resize(width, height, nullptr);
        QCOMPARE(view.requestedWidth(), width);
        QCOMPARE(view.requestedHeight(), height);
        QCOMPARE(view.image().width, applied ? width : 0);
        QCOMPARE(view.image().height, applied ? height : 0);
        QCOMPARE(view.image().painter != nullptr, applied);
        if (applied)
            QCOMPARE(view.image().painter->size(), QSize(width, height));
        QCOMPARE(view.isRelayoutPending(), pending);
        if (!pending)
            return;
        view.setDataState(2);
        view.hostWidget.setUpdatesEnabled(true);
        view.relayoutIfNeeded();
        QVERIFY(!view.isRelayoutPending());
        QVERIFY(view.image().painter);
        QCOMPARE(view.image().painter->size(), QSize(width, height));
    }

    // 64 x 48, the horizontal style an x axis, the vertical one a metal path: 1 mirrors x,
    // 3 mirrors y, 2 and 3 swap the axes; an unknown orientation keeps the context's
    // mirroring (orientation 1's here) and the plain axes.
    void orientationMirrorsAndSwaps_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("contextX");
        QTest::addColumn<bool>("contextY");
        QTest::addColumn<bool>("mirrorsX");
        QTest::addColumn<bool>("mirrorsY");
        QTest::addColumn<int>("horizontalKind");
        QTest::addColumn<int>("verticalKind");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("0") << 0 << false << false << false << false << 0 << 4 << QPoint(10, 5);
        QTest::newRow("1") << 1 << true << false << true << false << 0 << 4 << QPoint(54, 5);
        QTest::newRow("2") << 2 << false << false << false << false << 4 << 0 << QPoint(10, 5);
        QTest::newRow("3") << 3 << false << true << false << true << 4 << 0 << QPoint(10, 43);
        QTest::newRow("7 unknown") << 7 << true << false << false << false << 0 << 4 << QPoint(10, 5);
    }

    void orientationMirrorsAndSwaps()
    {
        QFETCH(int, orientation);
        QFETCH(bool, contextX);
        QFETCH(bool, contextY);
        QFETCH(bool, mirrorsX);
        QFETCH(bool, mirrorsY);
        QFETCH(int, horizontalKind);
        QFETCH(int, verticalKind);
        QFETCH(QPoint, pixel);
        using hmi::model::StyleHandle;
        using hmi::model::StyleKind;
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file), QString(), 2, StyleHandle(StyleKind::XAxis),
                      StyleHandle(StyleKind::MetalPathAxis));
        view.grid().axisMode = 1;
        view.setHost(&view.hostWidget);
        view.setDataState(2);
        view.setOrientation(1, false);
        view.resize(64, 48, nullptr);
        view.setOrientation(orientation, false);
        view.resize(64, 48, nullptr);
        QCOMPARE(view.orientation(), orientation);
        QCOMPARE(view.isOrientationHorizontal(), orientation == 0 || orientation == 1);
        QCOMPARE(view.image().painter->mirrorX(), contextX);
        QCOMPARE(view.image().painter->mirrorY(), contextY);
        QCOMPARE(view.mirrorsX(), mirrorsX);
        QCOMPARE(view.mirrorsY(), mirrorsY);
        QCOMPARE(view.horizontalAxisStyle().kind(), horizontalKind);
        QCOMPARE(view.verticalAxisStyle().kind(), verticalKind);
        QCOMPARE(view.cursors().horizontalStyle().kind(), horizontalKind);
        QCOMPARE(view.cursors().verticalStyle().kind(), verticalKind);
        QCOMPARE(view.cursors().mirrorsX(), mirrorsX);
        QCOMPARE(view.cursors().mirrorsY(), mirrorsY);
        int x = 10, y = 5;
        view.mirrorPixel(x, y);
        QCOMPARE(QPoint(x, y), pixel);
    }

    // The style and unit a screen axis shows (here the horizontal one, orientation 0) by
    // the style's kind, the axis style mode, the grid's axis mode, units and step setting.
    void axisStylesAndUnits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("styleMode");
        QTest::addColumn<int>("axisMode");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("stepSetting");
        QTest::addColumn<int>("shownKind");
        QTest::addColumn<int>("unit");
        QTest::newRow("y axis, scan axes unencoded") << 6 << 0 << 0 << 0 << 2 << 8 << 44;
        QTest::newRow("y axis, encoded") << 6 << 0 << 1 << 0 << 2 << 6 << 2;
        QTest::newRow("y axis, encoded, units 1") << 6 << 0 << 1 << 1 << 2 << 6 << 8;
        QTest::newRow("metal path, step setting 2") << 4 << 0 << 1 << 0 << 2 << 4 << 21;
        QTest::newRow("metal path, step setting 3") << 4 << 0 << 1 << 1 << 3 << 4 << 21;
        QTest::newRow("metal path, step setting 1") << 4 << 0 << 1 << 0 << 1 << 4 << 2;
        QTest::newRow("metal path, step setting 1, units 1") << 4 << 0 << 1 << 1 << 1 << 4 << 8;
        QTest::newRow("metal path shown as depth") << 4 << 1 << 1 << 0 << 2 << 2 << 2;
        QTest::newRow("amplitude: its own unit") << 5 << 0 << 1 << 1 << 2 << 5 << 26;
        QTest::newRow("second x axis, units 1") << 7 << 0 << 1 << 1 << 2 << 7 << 8;
    }

    void axisStylesAndUnits()
    {
        QFETCH(int, kind);
        QFETCH(int, styleMode);
        QFETCH(int, axisMode);
        QFETCH(int, units);
        QFETCH(int, stepSetting);
        QFETCH(int, shownKind);
        QFETCH(int, unit);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file), QString(), 2, hmi::model::StyleHandle(kind));
        view.grid().axisMode = axisMode;
        view.grid().units = units;
        view.grid().axisStepSetting = stepSetting;
        view.setAxisStyleMode(styleMode);
        QCOMPARE(view.axisStyleMode(), styleMode);
        QCOMPARE(view.horizontalAxisStyle().kind(), shownKind);
        QCOMPARE(view.horizontalAxisUnit(), unit);
        QVERIFY(!view.isHorizontalAxisUnencoded());
    }

    // Axis style mode 1 with the view node's exchange flag gives the cursors the metal
    // path where an axis shows depth: the vertical axis first, one axis at most.
    void styleExchangeForTheCursors_data()
    {
        QTest::addColumn<int>("horizontalKind");
        QTest::addColumn<int>("verticalKind");
        QTest::addColumn<int>("styleMode");
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<int>("cursorHorizontal");
        QTest::addColumn<int>("cursorVertical");
        QTest::newRow("vertical depth") << 0 << 2 << 1 << true << 0 << 4;
        QTest::newRow("horizontal depth") << 2 << 0 << 1 << true << 4 << 0;
        QTest::newRow("both depth: the vertical one") << 2 << 2 << 1 << true << 2 << 4;
        QTest::newRow("flag off") << 0 << 2 << 1 << false << 0 << 2;
        QTest::newRow("mode 2") << 0 << 2 << 2 << true << 0 << 2;
    }

    void styleExchangeForTheCursors()
    {
        QFETCH(int, horizontalKind);
        QFETCH(int, verticalKind);
        QFETCH(int, styleMode);
        QFETCH(bool, exchange);
        QFETCH(int, cursorHorizontal);
        QFETCH(int, cursorVertical);
        using hmi::model::ViewRoleDefinitions;
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file), QString(), 2, hmi::model::StyleHandle(horizontalKind),
                      hmi::model::StyleHandle(verticalKind));
        {
            ParamSysLocker locker;
            ViewNode* node = view.viewNode();
            hmi::model::ViewItemWriteLock write(node);
            auto* flag = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node->settings,
                                                                                     ViewRoleDefinitions::StyleExchange);
            QVERIFY(flag);
            flag->setValue(exchange);
        }
        view.setAxisStyleMode(styleMode);
        QCOMPARE(view.cursors().horizontalStyle().kind(), cursorHorizontal);
        QCOMPARE(view.cursors().verticalStyle().kind(), cursorVertical);
    }

    // The host hears of a changed orientation (codes 0 and 5), never while the view is
    // initialising, and not of an unchanged one, forced or not.
    void setOrientationNotifies_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("initialising");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("unchanged") << 0 << false << false << QList<int>();
        QTest::newRow("unchanged, forced") << 0 << true << false << QList<int>();
        QTest::newRow("changed") << 2 << false << false << QList<int>{0, 5};
        QTest::newRow("changed while initialising") << 2 << false << true << QList<int>();
    }

    void setOrientationNotifies()
    {
        QFETCH(int, orientation);
        QFETCH(bool, force);
        QFETCH(bool, initialising);
        QFETCH(QList<int>, codes);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        QList<int> heard;
        view.setHostNotifier([&heard](int code) { heard.append(code); });
        view.setInitialising(initialising);
        view.setOrientation(orientation, force);
        QCOMPARE(heard, codes);
        QCOMPARE(view.orientation(), orientation);
    }

    // A view that keeps one picture per cell of the index axis clears it when the position
    // leaves the cell (the file holds no data); the view lock is taken after the tree
    // lock is released.
    void currentPositionCellTest_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("modeB");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("same cell") << 40 << 0 << 0.4 << false;
        QTest::newRow("next cell") << 40 << 0 << 1.7 << true;
        QTest::newRow("another type") << 2 << 0 << 1.7 << false;
        QTest::newRow("display mode B set") << 40 << 1 << 1.7 << false;
    }

    void currentPositionCellTest()
    {
        QFETCH(int, typeCode);
        QFETCH(int, modeB);
        QFETCH(double, to);
        QFETCH(bool, cleared);
        FileNode* file = openFile(runFile("vlcfg"));
        {
            ParamSysLocker locker;
            hmi::model::EncoderAxisNode* axis = hmi::model::encoderAxis1OfFile(file);
            axis->start()->setValue(0.0);
            axis->step()->setValue(1.0);
            QVERIFY(axis->indexOf(0.2) != axis->indexOf(1.7));
            QCOMPARE(axis->indexOf(0.2), axis->indexOf(0.4));
        }
        TestView view(file->objectName(), firstScanId(file), QString(), typeCode);
        view.setDisplayModeB(modeB);
        view.setCurrentPosition(0.2, 0.0, 0.0);
        view.image().background = 0x123456;
        view.image().lineColours = {1u, 2u};
        QList<int> heard;
        view.setHostNotifier([&heard](int code) { heard.append(code); });
        const int taken = ViewLocker::takenUnderTreeLock();
        view.setCurrentPosition(to, 3.0, 1.0);
        QCOMPARE(ViewLocker::takenUnderTreeLock(), taken);
        QCOMPARE(view.image().background == 0 && view.image().lineColours.isEmpty(), cleared);
        QCOMPARE(view.grid().position1, to);
        QCOMPARE(view.grid().position0, 3.0);
        QCOMPARE(view.grid().position2, 1.0);
        QCOMPARE(heard, (QList<int>{int(ViewBase::DataChanged), int(ViewBase::LayoutChanged)}));
    }

    // The screen axes' ranges (the view kind's range functions) turn axis values into
    // pixels for the outline and fractions into values for the rulers.
    void axisRangesPlaceTheOutline()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.setHost(&view.hostWidget);
        view.setDataState(2);
        view.resize(100, 50, nullptr);
        view.setAxisRanges(&axisValueRange, &visibleLineRange);
        view.grid().first0 = 0.0;
        view.grid().last0 = 9.0;
        view.grid().step0 = 1.0;
        view.image().firstLine = 0;
        view.image().lastLine = 10;
        view.setOutlinePoints(QPolygonF(QVector<QPointF>{QPointF(4.5, 5.0), QPointF(-0.5, 10.0)}), Qt::red);
        QCOMPARE(view.image().overlayPolygons.size(), 1);
        QCOMPARE(view.image().overlayPolygons.first(), QPolygonF(QVector<QPointF>{QPointF(50.0, 25.0), QPointF(0.0, 50.0)}));
        QCOMPARE(view.image().overlayColours, QList<QColor>{QColor(Qt::red)});
        QCOMPARE(view.axisValueSource(1)->valueAt(0.5), 4.5);
        QCOMPARE(view.axisValueSource(0)->valueAt(1.0), 10.0);
        double high = 0.0, low = 0.0;
        int extent = 0;
        bool horizontal = false;
        view.horizontalAxisInfo(high, low, extent, horizontal, view.image().painter.get());
        QCOMPARE(low, -0.5);
        QCOMPARE(high, 9.5);
        QCOMPARE(extent, 100);
        QVERIFY(horizontal);
        view.verticalAxisInfo(high, low, extent, horizontal, view.image().painter.get());
        QCOMPARE(low, 0.0);
        QCOMPARE(high, 10.0);
        QCOMPARE(extent, 50);
        QVERIFY(!horizontal);
    }

    // An axis without extent has no pixel for any value: the outline is emptied (the
    // mapping used to throw out of the outline's slot), whichever axis it is.
    void outlineWithoutAnAxisExtent_data()
    {
        QTest::addColumn<bool>("rangeFunctions");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("lastLine");
        QTest::newRow("no range functions") << false << 1.0 << 10;
        QTest::newRow("one position across") << true << 0.0 << 10;
        QTest::newRow("no visible lines down") << true << 1.0 << 0;
    }

    void outlineWithoutAnAxisExtent()
    {
        QFETCH(bool, rangeFunctions);
        QFETCH(double, step);
        QFETCH(int, lastLine);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.setHost(&view.hostWidget);
        view.setDataState(2);
        view.resize(100, 50, nullptr);
        if (rangeFunctions)
            view.setAxisRanges(&axisValueRange, &visibleLineRange);
        view.grid().first0 = 3.0;
        view.grid().last0 = step > 0.0 ? 9.0 : 3.0;
        view.grid().step0 = step;
        view.image().firstLine = 0;
        view.image().lastLine = lastLine;
        view.image().overlayPolygons = {QPolygonF(QVector<QPointF>{QPointF(1.0, 2.0), QPointF(3.0, 4.0)})};
        view.setOutlinePoints(QPolygonF(QVector<QPointF>{QPointF(4.5, 5.0), QPointF(3.0, 10.0)}), Qt::red);
        QCOMPARE(view.image().overlayPolygons, QList<QPolygonF>{QPolygonF()});
        QCOMPARE(view.image().overlayColours, QList<QColor>{QColor(Qt::red)});
    }

    // The amplitude codes of the scan information by the signed-amplitude flag; an
    // unknown flag leaves the caller's codes.
    void scanInfoAmplitudeCodes_data()
    {
        QTest::addColumn<int>("signedFlag");
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("lowest");
        QTest::newRow("signed") << 0 << 32752 << -32752;
        QTest::newRow("unsigned 1") << 1 << 32752 << 0;
        QTest::newRow("unsigned 3") << 3 << 32752 << 0;
        QTest::newRow("unknown 5") << 5 << -1 << -1;
    }

    void scanInfoAmplitudeCodes()
    {
        QFETCH(int, signedFlag);
        QFETCH(int, highest);
        QFETCH(int, lowest);
        FileNode* file = m_rows.open(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.grid().signedAmplitude = signedFlag;
        view.grid().indexAxisCount = 6;
        ScanInfo info;
        info.highestCode = info.lowestCode = -1;
        view.fillScanInfo(info);
        QCOMPARE(info.highestCode, highest);
        QCOMPARE(info.lowestCode, lowest);
        QCOMPARE(info.indexAxisCount, 6);
        ParamSysLocker locker;
        QCOMPARE(info.scanValue, view.viewNode()->scan()->velocity().value());
    }

    // The configuration gives the grid one line per focal law, at the law's angle.
    void lineAnglesFollowTheLaws()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        auto view = makeView(file);
        const std::vector<sampledata::FocalLaw> laws = sampledata::focalLaws(plate());
        QCOMPARE(view->grid().lineValues.size(), int(laws.size()));
        QCOMPARE(view->grid().lineAngles.size(), int(laws.size()));
        for (int i : {0, int(laws.size()) - 1}) {
            QVERIFY2(qAbs(view->grid().lineValues[i] - laws[size_t(i)].angle) < 1e-3, qPrintable(QString::number(i)));
            QVERIFY(qAbs(view->grid().lineAngles[i] - qDegreesToRadians(laws[size_t(i)].angle)) < 1e-5);
        }
    }

    // A style's depth write with the view flag asks the real view behind the cursor's
    // node: start + step × offset is added, the offset 0 from the view base, the view
    // kind's own where it gives one. Value 1, start 5, step 2.
    void depthWriteAsksTheView_data()
    {
        QTest::addColumn<bool>("kindAnswers");
        QTest::addColumn<double>("expected");
        QTest::newRow("the view base") << false << 6.0;
        QTest::newRow("a view kind with offset 3") << true << 12.0;
    }

    void depthWriteAsksTheView()
    {
        QFETCH(bool, kindAnswers);
        QFETCH(double, expected);
        using namespace hmi::model;
        FileNode* file = openFile(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        if (kindAnswers)
            view.kindOffset = 3.0;
        ParamSysLocker locker;
        auto* cursor = dynamic_cast<CursorNode*>(file->worker()->itemsA->child(view.boundCursorId()));
        QVERIFY(cursor);
        QCOMPARE(cursor->view(), view.viewNode());
        QVERIFY(cursor->point(0));
        CursorMeasurements* point = cursor->point(0);
        point->yIndex->setValue(4);
        ScanValuesRecord* values = ScanValuesRecord::of(view.viewNode()->scan());
        values->doubleMember(ScanValuesRecord::PathOrigin).setValue(5.0);
        values->doubleMember(ScanValuesRecord::SampleStep).setValue(2.0);
        StyleHandle depth(StyleKind::ZAxis);
        depth.setViewFlag(true);
        // Where the sector spans both depths, so that the point takes the one written.
        StyleHandle(StyleKind::XAxis).setCoordinate(point, 20.0);
        depth.setCoordinate(point, 1.0);
        QCOMPARE(point->position().value5, expected);
        QCOMPARE(view.askedOffsetAt, point->yIndex->value());
    }

    // With data the current position follows the bound cursor's first point (its
    // positions on the second and first axes); the host hears code 9 in either case.
    void followBoundCursor_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("follows");
        QTest::newRow("with data") << QStringLiteral("vldata") << true;
        QTest::newRow("without data") << QStringLiteral("vlcfg") << false;
    }

    void followBoundCursor()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, follows);
        FileNode* file = openFile(runFile(qPrintable(suffix)));
        TestView view(file->objectName(), firstScanId(file));
        double p1 = 0.0, p0 = 0.0;
        {
            ParamSysLocker locker;
            auto* cursor = dynamic_cast<hmi::model::CursorNode*>(file->worker()->itemsA->child(view.boundCursorId()));
            QVERIFY(cursor);
            cursor->point(0)->pointY->setValue(2.5);
            p1 = cursor->point(0)->pointX->value();
            p0 = cursor->point(0)->pointY->value();
        }
        QCOMPARE(p0, 2.5);
        view.grid().position1 = view.grid().position0 = -7.0;
        QList<int> heard;
        view.setHostNotifier([&heard](int code) { heard.append(code); });
        view.followBoundCursor();
        QCOMPARE(view.grid().position1, follows ? p1 : -7.0);
        QCOMPARE(view.grid().position0, follows ? p0 : -7.0);
        QCOMPARE(heard.last(), int(ViewBase::DataChanged));
        QCOMPARE(heard.count(int(ViewBase::DataChanged)), follows ? 2 : 1);
    }

    // The scan axes of the grid: from the encoder's axes when they are encoded (the scan
    // axis from its start, the index axis too in mode 2), from the view's window of the
    // recorded frames when not encoded and the file holds data, untouched otherwise. A
    // change of an axis reaches the grid through the scan-axes collector.
    void scanAxesFromTheEncoder_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("axisMode");
        QTest::newRow("by time, no data") << QStringLiteral("vlcfg") << 0 << 0;
        QTest::newRow("by time, with data") << QStringLiteral("vldata") << 0 << 0;
        QTest::newRow("scan axis encoded") << QStringLiteral("vlcfg") << 1 << 1;
        QTest::newRow("both axes encoded") << QStringLiteral("vlcfg") << 2 << 2;
    }

    void scanAxesFromTheEncoder()
    {
        QFETCH(QString, suffix);
        QFETCH(int, mode);
        QFETCH(int, axisMode);
        using hmi::model::EncoderAxisNode;
        FileNode* file = openFile(runFile(qPrintable(suffix)));
        hmi::model::EncoderSetupNode* setup = nullptr;
        {
            ParamSysLocker locker;
            setup = file->config()->encoderSetup();
            setup->mode()->setValue(hmi::param::EncoderModeEnum(mode));
            setup->axis(0)->start()->setValue(10.0);
            setup->axis(0)->step()->setValue(2.0);
            setup->axis(1)->start()->setValue(3.0);
            setup->axis(1)->step()->setValue(0.5);
        }
        TestView view(file->objectName(), firstScanId(file));
        view.registerDependencies();
        int firstIndex = 0, scanCount = 0, count = 0;
        double indexEnd = 0.0;
        {
            ParamSysLocker locker;
            ViewNode* node = view.viewNode();
            {
                // A window of half the positions, from the fifth: its first position and
                // its length differ, so neither can stand in for the other.
                hmi::model::ViewItemWriteLock write(node);
                node->settings.rangeInput.setValue(2.0);
                node->settings.rangeInputRef.setValue(4);
            }
            firstIndex = node->settings.rangeInputRef.value();
            scanCount = node->settings.rangeInputIndex.value();
            count = setup->axis(0)->count()->value();
            indexEnd = setup->axis(1)->end()->value();
        }
        view.readScanAxes();
        const DataGrid& g = view.grid();
        QCOMPARE(g.axisMode, axisMode);
        if (mode == 0 && suffix == QLatin1String("vlcfg")) {
            QCOMPARE(g.first0, 0.0);
            QCOMPARE(g.last0, 1.0);
            QCOMPARE(g.count0, 1);
            return;
        }
        QVERIFY(scanCount > 0);
        QVERIFY(firstIndex != scanCount);
        QCOMPARE(g.count0, scanCount);
        if (mode == 0) {
            QCOMPARE(g.first0, double(firstIndex));
            // The window's last frame: one cell per shown frame.
            QCOMPARE(g.last0, double(firstIndex + scanCount - 1));
            QCOMPARE(g.step0, 1.0);
            QCOMPARE(g.lineAxisPixelOffset, firstIndex);
            return;
        }
        QCOMPARE(g.first0, 10.0);
        QCOMPARE(g.step0, 2.0);
        QCOMPARE(g.last0, (count - 1) * 2.0 + 10.0);
        QCOMPARE(g.modeFlag, quint16(1));
        if (mode == 2) {
            QCOMPARE(g.first1, 3.0);
            QCOMPARE(g.step1, 0.5);
            QCOMPARE(g.last1, indexEnd);
        }
        {
            ParamSysLocker locker;
            setup->axis(0)->start()->setValue(20.0);
        }
        QTRY_COMPARE(view.grid().first0, 20.0);
    }

    // The part's thickness reaches the grid through the part-geometry collector.
    void partGeometryFollowsThePart()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.registerDependencies();
        double thickness = 0.0;
        {
            ParamSysLocker locker;
            hmi::model::PartNode* part = file->config()->part();
            part->thickness()->setValue(part->thickness()->value() + 1.0);
            thickness = part->thickness()->value();
        }
        QTRY_COMPARE(view.grid().extraValue1, thickness);
    }
};

QTEST_MAIN(TestViewBase)
#include "tst_viewbase.moc"
