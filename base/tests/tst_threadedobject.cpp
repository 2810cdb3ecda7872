/*
 * Takes a worker with a thread of its own through start, trigger, pause, reading, stop, restart
 * and destruction, and checks its frame size and timing arithmetic. TickWorker writes each frame's
 * number into a small ring, which tests read back through frame(), while releaseFramesUpTo() moves
 * the mark that holds the producer or, with 0, detaches the reader. A run ends in two steps: the
 * status becomes Idle, then a queued call joins the thread, which takes a running event loop. A
 * stop() is held up while a reader stays attached. Tests that look for leftover threads therefore
 * take the thread count before they create the worker.
 */
#include "base/threadedobject.h"

#include "base/logger.h"

#include "unitfixtures.h"

#include <QtTest>

#include <atomic>
#include <climits>
#include <cstring>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace hmi;

namespace {

// This is both the length of TickWorker's array and the cap its constructor puts on the ring size;
// the two must agree, or slots would lie outside the array.
const int ringFrames = 4;
// This bounds how long a wait may take before it fails; a passing wait ends as soon as its
// condition holds.
const int timeoutMs = 3000;

// The smallest producer: each frame is its own number, kept in a ring of four.
class TickWorker : public ThreadedObject
{
public:
    // A sample count of 0 builds a worker without streams. Otherwise recomputeFrameSize() derives
    // a ring from the memory budget, which for small frames is far more than four, so it is cut
    // down to the array. A smaller ring is left alone: a frame larger than the budget gives 0,
    // which start() must refuse.
    explicit TickWorker(quint32 sampleCount = 4)
        : ThreadedObject(QStringLiteral("tick"), QString())
    {
        if (sampleCount != 0) {
            addStream(makeStream(sampleCount, 1));
            recomputeFrameSize();
            if (ringSize() > ringFrames)
                setRingSize(ringFrames);
        }
    }
    ~TickWorker() override
    {
        // The thread calls this class's overrides and writes to m_ring, so it has to be gone
        // before the destructor ends and those members are destroyed. Leaving this to the base
        // class would be too late.
        shutDownThread();
        if (afterShutDown)
            afterShutDown();
    }

    // Written by the worker's thread and read by the test's, hence atomic. It is not set back, so
    // it speaks for the first run only.
    std::atomic<bool> loopEntered{false};
    // Runs in the destructor once the thread is gone, before the object is.
    std::function<void()> afterShutDown;
    // How long the thread takes to wind down before it waits for its reader to detach.
    std::chrono::milliseconds finishDelay{0};

protected:
    void runPeriodic() override
    {
        loopEntered = true;
        ThreadedObject::runPeriodic();
    }
    void runEventDriven() override
    {
        loopEntered = true;
        ThreadedObject::runEventDriven();
    }
    // Waiting for room comes first, because the write may reuse the slot of an earlier frame. The
    // count still stands at the previous frame, so the new number is one higher. In a ring of
    // four, frame 5 goes to slot (5 - 1) % 4 = 0, where frame 1 was.
    void produceFrame() override
    {
        waitForFrameRoom();
        const qint64 number = frameCount() + 1;
        m_ring[(number - 1) % runRingSize()] = number;
    }
    // From mode 3 up the frame is made here; in lower modes this method only counts. The count is
    // raised last, so that a reader who sees the new count finds the frame already written.
    void work(int /*timeoutMs*/) override
    {
        waitWhilePaused();
        if (runMode() >= 3) {
            sleepMilliseconds(1);
            produceFrame();
        }
        setFrameCount(frameCount() + 1);
    }
    // The period comes in seconds and the sleep takes milliseconds: 0.02 becomes 20.
    void pace(double periodSeconds) override { sleepMilliseconds(periodSeconds * 1000.0); }
    void onFinished() override
    {
        std::this_thread::sleep_for(finishDelay);
        ThreadedObject::onFinished();
    }
    // The frame points straight into the ring without a copy, so its number holds only until the
    // slot is written again.
    FramePointer frameData(int slot) override { return {reinterpret_cast<const char*>(&m_ring[slot]), {}}; }

private:
    qint64 m_ring[ringFrames] = {};
};

// Needs a frame that is not empty, since the pointer is not checked. The bytes are copied rather
// than read through a cast pointer, which asks nothing of their alignment.
qint64 frameNumber(FramePointer frame)
{
    qint64 number = 0;
    std::memcpy(&number, frame.data, sizeof number);
    return number;
}

// Without delivering events, so that the thread's queued join does not run.
bool waitForIdleWithoutEvents(const ThreadedObject& worker)
{
    QDeadlineTimer deadline(timeoutMs);
    while (worker.status() != RegisteredObject::Idle && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks once more, so that a worker that became idle just as the deadline ran out still counts.
    return worker.status() == RegisteredObject::Idle;
}

// The order follows the end of a run: idle first, then joined, then gone from the thread count.
// The QTRY macros deliver events while they wait, and without that the queued join would not run.
void waitUntilEnded(ThreadedObject& worker, int threadsBefore)
{
    QTRY_COMPARE_WITH_TIMEOUT(worker.status(), int(RegisteredObject::Idle), timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!worker.hasThread(), timeoutMs); // joined by its queued call
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, timeoutMs);
}

// Returns 0 when nothing was thrown, so one comparison covers both success and refusal. Exceptions
// of other types pass through to the caller.
int codeOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const Exception& e) {
        return e.code();
    }
    return 0;
}

} // namespace

class TestThreadedObject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Names of the tests' own keep paths and settings derived from them apart from those of a
        // real application.
        QCoreApplication::setOrganizationName(QStringLiteral("qmr-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_threadedobject"));
        setLogLevel(LogError);
    }

    // The rows pair mode 3 with allowRestart and mode 4 with allowRestartAlt; mode 5 starts with
    // neither flag.
    void startRefusesWhatCannotRun_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("allowRestart");
        QTest::addColumn<bool>("allowRestartAlt");
        QTest::addColumn<quint32>("sampleCount"); // 0: no stream
        QTest::addColumn<bool>("starts");
        QTest::newRow("mode 3 without a restart flag") << 3 << false << false << 4u << false;
        QTest::newRow("mode 4 without a restart flag") << 4 << false << false << 4u << false;
        QTest::newRow("mode 3 with allowRestart") << 3 << true << false << 4u << true;
        QTest::newRow("mode 4 with allowRestartAlt") << 4 << false << true << 4u << true;
        QTest::newRow("mode 5") << 5 << false << false << 4u << true;
        QTest::newRow("no stream") << 2 << false << false << 0u << false;
        // 256 + (s * 2 + 16) bytes against the budget of 64 MiB.
        QTest::newRow("frame as large as the budget") << 2 << false << false << 33554296u << true;
        // One sample more makes the frame 67108866 bytes, two over the budget of 67108864, so not
        // even a single frame fits.
        QTest::newRow("frame larger than the budget") << 2 << false << false << 33554297u << false;
    }

    void startRefusesWhatCannotRun()
    {
        QFETCH(int, mode);
        QFETCH(bool, allowRestart);
        QFETCH(bool, allowRestartAlt);
        QFETCH(quint32, sampleCount);
        QFETCH(bool, starts);
        const int threadsBefore = threadCount();
        TickWorker worker(sampleCount);
        UnitConfig config;
        config.allowRestart = allowRestart;
        config.allowRestartAlt = allowRestartAlt;
        worker.setConfig(config);
        worker.setMode(mode);
        worker.setRate(1000);

        QCOMPARE(codeOf([&] { worker.start(); }), starts ? 0 : int(InternalError));
        QCOMPARE(worker.isRunning(), starts);
        if (starts) {
            QVERIFY(worker.loopEntered); // start() returned after the thread's hand-shake
            worker.stop();
        }
        // This also runs after a refusal, where it shows that the failed start left no thread
        // behind and the status at Idle.
        waitUntilEnded(worker, threadsBefore);
    }

    void stopEndsEveryWait_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("waitingFor");
        QTest::newRow("a trigger") << 2 << "trigger";
        QTest::newRow("the end of a pause") << 0 << "pause";
        QTest::newRow("the next period") << 1 << "period";
    }

    // If stop() failed to wake the thread, the status would not reach Idle in time. The slow rate
    // gives a period of 1 / 0.01 = 100 s, far beyond the timeout, so a period that simply ran out
    // cannot pass for a stop.
    void stopEndsEveryWait()
    {
        QFETCH(int, mode);
        QFETCH(QString, waitingFor);
        const int threadsBefore = threadCount();
        TickWorker worker;
        worker.setMode(mode);
        worker.setRate(waitingFor == QLatin1String("period") ? 0.01f : 1000.0f); // 100 s per period
        worker.start();
        if (waitingFor == QLatin1String("pause")) {
            worker.pause();
        } else if (waitingFor == QLatin1String("period")) {
            // Mode 1 needs a trigger for its cycle. A count of 1 shows that the cycle was counted,
            // so the long period lies ahead when stop() is called.
            worker.trigger();
            QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 1, timeoutMs);
        }
        worker.stop();
        waitUntilEnded(worker, threadsBefore);
    }

    void endingWaitsForTheAttachedReader()
    {
        const int threadsBefore = threadCount();
        TickWorker worker;
        worker.start();
        // Asking for a frame attaches the reader even though the answer is empty.
        QVERIFY(!worker.frame(1)); // attaches, nothing produced yet
        worker.stop();
        // Delivers events for a while, so that a worker that did not wait for its reader would
        // have time to reach Idle and fail the next check.
        QTest::qWait(50);
        QCOMPARE(worker.status(), int(RegisteredObject::Stopping));

        // The mark 0 detaches the reader, and this works from a thread other than the one that
        // attached it.
        std::thread reader([&] { worker.releaseFramesUpTo(0); });
        reader.join();
        waitUntilEnded(worker, threadsBefore);
    }

    void destructionStopsAndJoins_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("state");
        QTest::newRow("running") << 0 << "running";
        QTest::newRow("reader attached") << 0 << "reader";
        QTest::newRow("paused") << 0 << "paused";
        QTest::newRow("held at the reader's mark") << 2 << "mark";
        QTest::newRow("event-driven, reader attached") << 5 << "reader";
        QTest::newRow("ended, not yet joined") << 2 << "ended";
    }

    // The destructor gets no stop() beforehand, except in the "ended" state, and must still get
    // the thread out of whatever it is waiting for. Here an attached reader must not hold up the
    // end for good, because nobody detaches it.
    void destructionStopsAndJoins()
    {
        QFETCH(int, mode);
        QFETCH(QString, state);
        const int threadsBefore = threadCount();
        auto worker = std::make_unique<TickWorker>();
        worker->setMode(mode);
        worker->setRate(1000);
        worker->start();
        if (state == QLatin1String("reader")) {
            worker->frame(1);
        } else if (state == QLatin1String("paused")) {
            worker->pause();
        } else if (state == QLatin1String("mark")) {
            // With the mark at 1, the first trigger's frame is counted and the second trigger
            // leaves the producer waiting for room. A count of 1 is therefore where it is held.
            worker->releaseFramesUpTo(1);
            worker->trigger();
            worker->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(worker->frameCount(), 1, timeoutMs);
        } else if (state == QLatin1String("ended")) {
            worker->stop();
            // Waiting without events keeps the queued join pending, which leaves the joining to
            // the destructor.
            QVERIFY(waitForIdleWithoutEvents(*worker));
            QVERIFY(worker->hasThread()); // its queued join has not run
        }
        worker.reset();
        QVERIFY(!threadedObjectRegistry()->contains(QStringLiteral("tick")));
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, timeoutMs);
    }

    // Each run counts from 0 again, which is why every pass expects 1 and not 1, 2, 3. The wait
    // for the count delivers events, so a join queued by the previous run may arrive during the
    // next one and must leave the new thread alone.
    void aStoppedWorkerStartsAgain()
    {
        TickWorker worker;
        worker.setMode(2);
        for (int run = 0; run < 3; ++run) {
            worker.start();
            worker.trigger();
            QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 1, timeoutMs);
            worker.stop();
            // Started again before its queued join runs: start() joins the ended thread itself.
            QVERIFY(waitForIdleWithoutEvents(worker));
            QVERIFY(worker.hasThread());
        }
        worker.start();
        // Holds without waiting, because in mode 2 no cycle runs before a trigger.
        QCOMPARE(worker.frameCount(), 0);
        QVERIFY_EXCEPTION_THROWN(worker.start(), Exception); // a run is active
    }

    void stoppedWorkerStartsAtOnce_data()
    {
        QTest::addColumn<bool>("polled");
        QTest::newRow("no reader") << false;
        QTest::newRow("a reader polls") << true;
    }

    // Calls start() right after stop(), without waiting for Idle, twenty times over. The loop ends
    // at the first refusal, so refused keeps the code of that one.
    void stoppedWorkerStartsAtOnce()
    {
        QFETCH(bool, polled);
        TickWorker worker;
        worker.setMode(0);
        worker.setRate(1000);
        // Declared after the worker it refers to, so that it is destroyed first even when a check
        // returns early.
        std::unique_ptr<PollingReader> reader;
        if (polled)
            reader = std::make_unique<PollingReader>(worker);
        int refused = 0;
        const bool ended = endsWithin(
            timeoutMs,
            [&] {
                for (int run = 0; run < 20 && refused == 0; ++run) {
                    refused = codeOf([&] { worker.start(); });
                    worker.stop();
                }
            },
            [&] {
                // Taking the reader away and detaching releases a run whose end is held up by an
                // attached reader.
                reader.reset();
                worker.releaseFramesUpTo(0);
            });
        // Resetting again does nothing if the reader is already gone; otherwise it ends the
        // polling before the results are checked.
        reader.reset();
        QVERIFY(ended);
        QCOMPARE(refused, 0);
    }

    void destructionEndsWhileAReaderPolls_data()
    {
        QTest::addColumn<bool>("releasing");
        QTest::newRow("reading") << false;
        QTest::newRow("reading and releasing") << true;
    }

    void destructionEndsWhileAReaderPolls()
    {
        QFETCH(bool, releasing);
        const int threadsBefore = threadCount();
        auto worker = std::make_unique<TickWorker>();
        worker->setMode(0);
        worker->setRate(1000);
        worker->start();
        PollingReader reader(*worker, releasing);
        // Two frames seen by the reader show that it is attached and reading before destruction
        // begins.
        QTRY_VERIFY_WITH_TIMEOUT(reader.frames() >= 2, timeoutMs);
        QVERIFY(destructionEndsWhilePolled(worker, reader, timeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, timeoutMs);
    }

    // start() has to work out the frame size itself: 280 bytes for the first stream and 256 +
    // (2000 + 16) * 2 = 4288 for the second make 4568. It must keep the ring size that was set,
    // since a ring derived from the budget would outgrow the worker's array.
    void startSizesFramesToTheStreams()
    {
        TickWorker worker;
        const int ring = worker.ringSize();
        worker.addStream(makeStream(1000, 2)); // no recomputeFrameSize() after it
        worker.start();
        QCOMPARE(worker.frameSize(), worker.frameBufferSize(0) + worker.frameBufferSize(1));
        QCOMPARE(worker.ringSize(), ring);
    }

    void triggersReleaseOneCycleEach_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 1, paced") << 1;
        QTest::newRow("mode 2") << 2;
    }

    // Triggers sent in quick succession are counted, not merged, so three of them give three
    // cycles.
    void triggersReleaseOneCycleEach()
    {
        QFETCH(int, mode);
        TickWorker worker;
        worker.setMode(mode);
        worker.setRate(1000);
        worker.start();
        for (int i = 0; i < 3; ++i)
            worker.trigger();
        QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 3, timeoutMs);
        // At 1000 cycles per second this is time for some thirty more, so a cycle without a
        // trigger would show up.
        QTest::qWait(30);
        QCOMPARE(worker.frameCount(), 3);
    }

    // Two cycles without any trigger show that the run is going by itself.
    void triggerIsIgnoredByAFreeRunningRun()
    {
        TickWorker worker;
        worker.setMode(0);
        worker.setRate(1000);
        worker.start();
        // Once cycles have found no trigger pending, a posted trigger would answer true.
        QTRY_VERIFY_WITH_TIMEOUT(worker.frameCount() >= 2, timeoutMs);
        QVERIFY(!worker.trigger());
        // The run's mode counts, not one set meanwhile for the next run.
        worker.setMode(2);
        QVERIFY(!worker.trigger());
    }

    // Relies on the default mode, in which cycles wait for triggers. Triggers sent during the
    // pause are kept: the count stays at 0, and after resume() both cycles run.
    void pauseHoldsAtTheCycleBoundary()
    {
        TickWorker worker;
        worker.start();
        worker.pause();
        worker.trigger();
        worker.trigger();
        QTest::qWait(40);
        QCOMPARE(worker.frameCount(), 0);
        worker.resume();
        QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 2, timeoutMs);
    }

    // The reader's results are plain variables, which is sound because they are checked only after
    // join(). Just four frames are made, as many as the ring holds, so no slot is used twice while
    // the reader is behind.
    void readerTakesFramesFromAnotherThread()
    {
        TickWorker worker;
        worker.start();
        QCOMPARE(worker.availableFrames(), 0); // no reader attached
        QList<qint64> numbers;
        bool firstWasEmpty = false;
        bool outsideWasEmpty = false;
        std::atomic<bool> attached{false};
        std::thread reader([&] {
            firstWasEmpty = !worker.frame(1);
            attached = true;
            QDeadlineTimer deadline(timeoutMs);
            // The number moves on only when a frame was obtained, so an early request is repeated.
            // The deadline lets the thread end even if a frame never comes.
            for (qint64 n = 1; n <= ringFrames && !deadline.hasExpired();) {
                if (const FramePointer frame = worker.frame(n)) {
                    numbers << frameNumber(frame);
                    ++n;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            outsideWasEmpty = !worker.frame(0) && !worker.frame(ringFrames + 1);
            worker.releaseFramesUpTo(0);
        });
        // The triggers have to wait for the first read, which otherwise might already find frame
        // 1.
        QTRY_VERIFY_WITH_TIMEOUT(attached.load(), timeoutMs);
        for (int i = 0; i < ringFrames; ++i)
            worker.trigger();
        reader.join();
        QVERIFY(firstWasEmpty);
        QCOMPARE(numbers, (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(outsideWasEmpty);
        QCOMPARE(worker.availableFrames(), 0); // detached again
    }

    // A mark at the count holds the producer: with the mark at 2, four triggers give two frames
    // and the other two triggers stay pending. Raising the mark to 3 lets exactly one more
    // through.
    void markHoldsTheProducer()
    {
        TickWorker worker;
        worker.start();
        worker.releaseFramesUpTo(2);
        for (int i = 0; i < 4; ++i)
            worker.trigger();
        QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 2, timeoutMs);
        QTest::qWait(30);
        QCOMPARE(worker.frameCount(), 2);
        QVERIFY(!worker.frame(2)); // released
        QCOMPARE(worker.availableFrames(), 0);

        worker.releaseFramesUpTo(3);
        QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 3, timeoutMs);
        QTest::qWait(30);
        QCOMPARE(worker.frameCount(), 3);

        // A mark below the count leaves the frames above it readable and lets the producer on.
        worker.releaseFramesUpTo(1);
        QVERIFY(!worker.frame(1));
        QCOMPARE(frameNumber(worker.frame(2)), 2);
        QCOMPARE(frameNumber(worker.frame(3)), 3);
        // The last pending trigger now makes frame 4. It goes to slot (4 - 1) % 4 = 3, so frames 2
        // and 3 are not overwritten.
        QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 4, timeoutMs);
        worker.releaseFramesUpTo(0);
    }

    // Direct connections run the lambdas in the emitting thread, so the lists are filled from two
    // threads and need the mutex. The worker is declared after the mutex and the lists, so it is
    // destroyed before them and can still emit signals in its destructor.
    void signalsFollowTheRun()
    {
        // Recorded where they are emitted: the worker's own signals come from its thread.
        std::mutex mutex;
        QList<int> statuses;
        QList<qint64> counts;
        TickWorker worker;
        connect(&worker, &RegisteredObject::statusChanged, this, [&](int status) {
            std::lock_guard<std::mutex> lock(mutex);
            statuses << status;
        }, Qt::DirectConnection);
        connect(&worker, &RegisteredObject::frameCountChanged, this, [&](qint64 count) {
            std::lock_guard<std::mutex> lock(mutex);
            counts << count;
        }, Qt::DirectConnection);
        worker.start();
        worker.trigger();
        worker.trigger();
        QTRY_COMPARE_WITH_TIMEOUT(worker.frameCount(), 2, timeoutMs);
        worker.stop();
        QTRY_COMPARE_WITH_TIMEOUT(worker.status(), int(RegisteredObject::Idle), timeoutMs);
        // Declared after the worker, so the lock is released before the worker's destructor runs
        // and may emit signals that take it again.
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(statuses, (QList<int>{1, 2, 0}));
        // The count returns to 0 when the run ends, hence a 0 at both ends of the list.
        QCOMPARE(counts, (QList<qint64>{0, 1, 2, 0}));
    }

    // The refused streams have no channels, no samples or a clock index of 4. They take up no
    // place, since the first accepted stream still gets index 0.
    void streamsAreCheckedAndCounted()
    {
        TickWorker worker(0);
        QCOMPARE(codeOf([&] { worker.addStream(makeStream(4, 0)); }), int(InternalError));
        QCOMPARE(codeOf([&] { worker.addStream(makeStream(0, 1)); }), int(InternalError));
        QCOMPARE(codeOf([&] { worker.addStream(makeStream(4, 1, 0.0f, 0, 4)); }), int(InternalError));
        for (int i = 0; i < ThreadedObject::maxStreams; ++i)
            QCOMPARE(worker.addStream(makeStream(4, 1)), i);
        QCOMPARE(codeOf([&] { worker.addStream(makeStream(4, 1)); }), int(InternalError));
        QCOMPARE(worker.streams().size(), ThreadedObject::maxStreams);

        worker.clearStreams();
        worker.recomputeFrameSize();
        // Without streams there is no frame size to divide the budget by, and the ring size is -1
        // instead.
        QCOMPARE(worker.ringSize(), -1);
        QCOMPARE(worker.frameSize(), 0);
    }

    // Decimation divides the samples in whole numbers: 100 / 3 gives 33, so the buffer is 256 + 82
    // = 338 bytes. Results too large for an int are held at INT_MAX; in the last row, 32-bit
    // arithmetic would end at 270 bytes.
    void frameSizeFollowsTheStreams_data()
    {
        QTest::addColumn<quint32>("sampleCount");
        QTest::addColumn<int>("decimationMinusOne");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bytes");
        QTest::newRow("plain") << 100u << 0 << 2 << 256 + (200 + 16) * 2;
        QTest::newRow("decimated by 3") << 100u << 2 << 1 << 256 + (33 * 2 + 16);
        // A 32-bit computation would wrap round to a small frame here.
        QTest::newRow("beyond int") << 0xFFFFFFFFu << 0 << 1 << INT_MAX;
    }

    void frameSizeFollowsTheStreams()
    {
        QFETCH(quint32, sampleCount);
        QFETCH(int, decimationMinusOne);
        QFETCH(int, channels);
        QFETCH(int, bytes);
        TickWorker worker(0);
        worker.addStream(makeStream(sampleCount, channels, 0.0f, quint8(decimationMinusOne)));
        worker.addStream(makeStream(4, 1));
        QCOMPARE(worker.frameBufferSize(0), bytes);
        // An index past the last stream gives 0 and does not raise an error.
        QCOMPARE(worker.frameBufferSize(2), 0);
        worker.recomputeFrameSize();
        // The second stream adds 280 bytes, so the plain row has 688 + 280 = 968, and 64 MiB hold
        // 69327 such frames. A sum held at INT_MAX exceeds the budget and gives a ring of 0.
        const qint64 total = qMin<qint64>(qint64(bytes) + worker.frameBufferSize(1), INT_MAX);
        QCOMPARE(worker.frameSize(), int(total));
        QCOMPARE(worker.ringSize(), int(quint32(worker.memoryBudget()) / quint32(total)));
    }

    // A frame has 280 bytes, so at most 239674 fit into 64 MiB. The wrapping count is 15339169,
    // whose product with 280 is 24 bytes above 2^32 and would look like 24 in 32 bits.
    void ringMustFitTheBudget()
    {
        TickWorker worker;
        const int frame = worker.frameSize();
        const int most = worker.memoryBudget() / frame;
        worker.setRingSize(most);
        QCOMPARE(worker.ringSize(), most);
        QCOMPARE(codeOf([&] { worker.setRingSize(most + 1); }), int(InternalError));
        // n * frame wraps round in 32 bits to a product below the budget.
        const int wrapping = int((quint64(1) << 32) / quint64(frame)) + 1;
        QCOMPARE(codeOf([&] { worker.setRingSize(wrapping); }), int(InternalError));
        QCOMPARE(worker.ringSize(), most);

        // The ring must come back within the worker's array of four before the thread starts
        // writing to it.
        worker.setRingSize(2);
        worker.start();
        // During a run even a smaller ring is refused, as are changes to the streams, and the size
        // stays as it was.
        QCOMPARE(codeOf([&] { worker.setRingSize(1); }), int(InternalError));
        QCOMPARE(codeOf([&] { worker.addStream(makeStream(4, 1)); }), int(InternalError));
        QCOMPARE(codeOf([&] { worker.clearStreams(); }), int(InternalError));
        QCOMPARE(worker.ringSize(), 2);
    }

    // The period is 1 / rate with its sign kept, so -2 is accepted and gives -0.5.
    void rateSetsThePeriod_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<double>("period"); // NaN: refused
        QTest::newRow("50") << 50.0f << 0.02;
        QTest::newRow("maximum") << ThreadedObject::maxRate << 1.0 / ThreadedObject::maxRate;
        QTest::newRow("negative") << -2.0f << -0.5;
        QTest::newRow("zero") << 0.0f << qQNaN();
        QTest::newRow("above the maximum") << ThreadedObject::maxRate * 2 << qQNaN();
    }

    void rateSetsThePeriod()
    {
        QFETCH(float, rate);
        QFETCH(double, period);
        TickWorker worker;
        const double before = worker.period();
        // NaN marks the refused rates and needs isnan(), because it compares unequal even to
        // itself.
        if (std::isnan(period)) {
            try {
                worker.setRate(rate);
                QFAIL("not refused");
            } catch (const Exception& e) {
                QCOMPARE(e.code(), int(InternalError));
                QVERIFY(e.message().contains(QLatin1String("tick")));
                QVERIFY(e.message().contains(QString::number(double(rate), 'g')));
            }
            QCOMPARE(worker.period(), before);
        } else {
            worker.setRate(rate);
            QCOMPARE(worker.period(), period);
        }
    }

    // A channel's 1000 points take 1e-5 at clock index 0 and four times that at index 2. An offset
    // of 1000 samples doubles the time and halves the duty. A minimum of 4e-5 applies to each
    // channel, which gives 8e-5 for two and a duty of 1 / 4, or 25; a NaN minimum has no effect.
    void frameIntervalSumsTheStreams_data()
    {
        QTest::addColumn<int>("clockIndex");
        QTest::addColumn<int>("offsetSamples");
        QTest::addColumn<int>("repetitions");
        QTest::addColumn<double>("minDuration");
        QTest::addColumn<double>("interval"); // of 1000 points on 2 channels
        QTest::addColumn<double>("duty");
        QTest::newRow("acquisition only") << 0 << 0 << 1 << 0.0 << 2e-5 << 100.0;
        QTest::newRow("slower clock") << 2 << 0 << 1 << 0.0 << 8e-5 << 100.0;
        QTest::newRow("offset") << 0 << 1000 << 1 << 0.0 << 4e-5 << 50.0;
        QTest::newRow("repetitions") << 0 << 0 << 3 << 0.0 << 6e-5 << 100.0;
        QTest::newRow("minimum duration") << 0 << 0 << 1 << 4e-5 << 8e-5 << 25.0;
        QTest::newRow("minimum duration NaN") << 0 << 0 << 1 << qQNaN() << 2e-5 << 100.0;
    }

    void frameIntervalSumsTheStreams()
    {
        QFETCH(int, clockIndex);
        QFETCH(int, offsetSamples);
        QFETCH(int, repetitions);
        QFETCH(double, minDuration);
        QFETCH(double, interval);
        QFETCH(double, duty);
        TickWorker worker(0);
        worker.recomputeFrameInterval();
        QCOMPARE(worker.frameInterval(), 0.0);
        worker.addStream(makeStream(1000, 2, 0.0f, 0, clockIndex));
        StreamSettings settings;
        settings.offsetSamples = offsetSamples;
        settings.repetitions = repetitions;
        settings.minDuration = minDuration;
        // updateStream() brings the interval up to date itself, with no refreshTiming() in
        // between.
        worker.updateStream(0, settings);
        QVERIFY(qFuzzyCompare(worker.frameInterval(), interval));
        QVERIFY(qFuzzyCompare(worker.streams().at(0)->dutyValue, duty));

        worker.addStream(makeStream(1000, 1));
        worker.refreshTiming();
        QVERIFY(qFuzzyCompare(worker.frameInterval(), interval + 1e-5));
        // Two streams have the indexes 0 and 1, so 2 is refused.
        QCOMPARE(codeOf([&] { worker.updateStream(2, settings); }), int(InternalError));
    }
};

// Creates a QCoreApplication without a GUI, whose event delivery the queued joins depend on.
QTEST_GUILESS_MAIN(TestThreadedObject)
#include "tst_threadedobject.moc"
