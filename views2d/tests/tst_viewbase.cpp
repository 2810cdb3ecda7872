// The view base over a real file: a test view kind with one fill routine is built,
// configured, started and refreshed through the plain chain (the recording's unit
// replayed into a configuration, frames from the file's frame source) and through the
// lead-stage chain (the stored recording read by the source stage), then shut down; the
// buffer-size rules, the view lock's order diagnostic and the shutdown's waits.

#include "views2d/tests/viewtestsupport.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "model/worker/replayunit.h"
#include "param/deventry.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>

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

} // namespace

class TestViewBase : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    int m_takenOnPurpose = 0;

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

    void cleanup()
    {
        hmi::model::closeAllFiles();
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
        // N 3, S 10, C0 4, C1 5, L 1: the bytes are sized before the view line length is
        // recomputed (from S, to 10), the line colours after.
        QTest::newRow("image samples") << int(BufferSizeRule::ImageSamples) << 60 << 0 << true << true;
        QTest::newRow("lines axis 1") << int(BufferSizeRule::LinesAxis1) << 30 << 15 << true << false;
        QTest::newRow("lines axis 0") << int(BufferSizeRule::LinesAxis0) << 24 << 12 << true << false;
        QTest::newRow("samples per line") << int(BufferSizeRule::SamplesPerLine) << 20 << 30 << false << true;
        QTest::newRow("all samples") << int(BufferSizeRule::AllSamples) << 60 << 30 << true << true;
        QTest::newRow("samples axis 0") << int(BufferSizeRule::SamplesAxis0) << 80 << 40 << false << true;
        QTest::newRow("samples axis 1") << int(BufferSizeRule::SamplesAxis1) << 100 << 50 << false << true;
        QTest::newRow("scan lines") << int(BufferSizeRule::ScanLines) << 20 << 40 << false << false;
        QTest::newRow("samples axis 1 only") << int(BufferSizeRule::SamplesAxis1Only) << 20 << 50 << false << false;
        QTest::newRow("bytes from lines") << int(BufferSizeRule::BytesFromLines) << 6 << 0 << false << false;
        QTest::newRow("view line axis 0") << int(BufferSizeRule::ViewLineAxis0) << 8 << 40 << false << false;
        QTest::newRow("view line by lines") << int(BufferSizeRule::ViewLineByLines) << 2 << 30 << false << false;
        QTest::newRow("view line count") << int(BufferSizeRule::ViewLineCount) << 2 << 40 << false << false;
    }

    void bufferSizeRules()
    {
        QFETCH(int, rule);
        QFETCH(int, bytes);
        QFETCH(int, colours);
        QFETCH(bool, followsLines);
        QFETCH(bool, followsSamples);
        FileNode* file = openFile(runFile("vlcfg"));
        TestView view(file->objectName(), firstScanId(file));
        view.setBufferSizeRule(BufferSizeRule(rule));
        view.grid().lineCount = 3;
        view.grid().samplesPerLine = 10;
        view.grid().count0 = 4;
        view.grid().count1 = 5;
        view.image().viewLineLength = 1;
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
        view.resize(32, 32, nullptr);
        for (int i = 0; i < 3; ++i)
            view.worker()->postRefresh();
        QCOMPARE(view.worker()->pendingRefreshes(), 3);
        view.start();
        QTRY_COMPARE_WITH_TIMEOUT(view.worker()->pendingRefreshes(), 0, flowTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(view.worker()->refreshesRun(), 1);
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
    // under ThreadSanitizer), no hang.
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
            view.reset();
            ++views;
        }
        setRunState(file, FileWorkerNode::Stopped);
        QVERIFY(views >= 4);
    }
};

QTEST_MAIN(TestViewBase)
#include "tst_viewbase.moc"
