#pragma once
// A registered worker that owns one POSIX thread and, on it, produces numbered
// frames of bytes in a cycle. The owner (as a rule the GUI thread) configures the
// streams that make up a frame, starts, pauses, triggers and stops the run; any
// thread may read the frames produced so far. The cycle itself (produce a frame,
// wait for work, pace) is supplied by a subclass through the protected hooks.
//
// Frames 1 .. frameCount() have been produced in the current run. A reader attaches
// with its first frame() call and detaches with releaseFramesUpTo(0); a run whose
// reader is still attached does not end until the reader detaches (or the object
// is destroyed, or started again). A release to frame N > 0 is also the frame at
// which the producer holds until the reader moves the mark. Once a stop is asked
// for, frame() answers null and a reader can only detach, so that no reader can
// keep the run, its destruction or the next start waiting.
//
// A run is stopped with a flag and a wake-up of every wait of the worker thread,
// never by cancelling the thread, so no stack is unwound behind the code's back.
// The thread is joined by a queued call in the owner's thread, or at once by the
// next start() or by the destructor.

#include "base/registeredobject.h"
#include "base/streamdescriptor.h"
#include "base/unitconfig.h"

#include <QByteArray>
#include <QList>
#include <QVariantHash>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace hmi {

class FrameGate;
class PauseGate;
class Semaphore;

// The bytes of one frame, or null when the frame is not available. Where the unit keeps
// its frames in blocks of their own, storage shares the frame's block: a holder of it
// can still read the frame after the unit has gone.
struct FramePointer
{
    const char* data = nullptr;
    QByteArray storage;
    explicit operator bool() const { return data != nullptr; }
};

class ThreadedObject : public RegisteredObject
{
    Q_OBJECT

public:
    static const int maxStreams = 8;
    static const float maxRate; // frames per second accepted by setRate
    static const double clockPeriods[4]; // seconds, indexed by StreamDescriptor::clockIndex

    ~ThreadedObject() override;

    // Raises Exception (code 5) when the run cannot start: a run is active and was not
    // stopped, mode 3 or 4 without a restart flag, no ring (no streams, or a frame larger
    // than the ring's budget), or a thread that cannot be created. A stopped run is
    // waited for. Returns once the new thread has entered its loop.
    virtual void start();
    // Ends the run without waiting for it; does nothing without a run.
    void stop();
    // The thread holds at its next cycle boundary while paused.
    void pause();
    void resume();
    // Releases one cycle in modes 1 and 2 and returns whether the previous cycle found
    // no trigger pending; other modes ignore it and answer false.
    bool trigger();

    // Raises Exception (code 5) for a rate of 0 or above maxRate.
    void setRate(float rate);
    double period() const { return m_period.load(); }
    int mode() const { return m_mode; }
    // Takes effect at the next start().
    void setMode(int mode);
    bool isRunning() const;
    // A thread of an earlier or the current run exists that has not been joined yet.
    bool hasThread() const { return m_joinPending; }

    qint64 frameCount() const override;
    // Counts a produced frame; worker thread.
    void setFrameCount(qint64 count);
    int availableFrames() const override;
    // 0 detaches the reader.
    void releaseFramesUpTo(qint64 frame);
    // Frame n (from 1), or null when it is not readable.
    FramePointer frame(qint64 n);

    // Stream and ring changes are refused (Exception, code 5) while a run is active:
    // the worker reads them without a lock.
    int addStream(const StreamDescriptor& stream);
    void updateStream(int index, const StreamSettings& settings);
    void clearStreams();
    const QList<StreamDescriptor*>& streams() const { return m_streams; }
    int frameBufferSize(int streamIndex) const;
    virtual int streamFrameSize(const StreamDescriptor& stream) const;
    virtual bool isValidStream(const StreamDescriptor& stream) const;
    virtual int frameSize() const { return m_frameSize; }
    // Sizes the ring to fill the memory budget; -1 without streams, 0 when one frame
    // is larger than the budget (start() then refuses).
    void recomputeFrameSize();
    // Raises Exception (code 5) when n frames do not fit the memory budget.
    void setRingSize(int n);

    double frameInterval() const override { return m_frameInterval; }
    // Also sets each stream's duty value.
    void recomputeFrameInterval();
    virtual void refreshTiming();

    virtual void setConfig(const UnitConfig& config);
    const UnitConfig& config() const { return m_config; }
    void setAuxiliaryHash(const QVariantHash& hash) { m_auxiliary = hash; }
    QVariantHash auxiliaryHash() const { return m_auxiliary; }

    // The range of a value the worker accepts.
    virtual void valueRange(int index, int a, int* low, int* high) const;

public slots:
    // Reaps the thread of an ended run; the thread queues it as it ends. It carries no
    // handle: a late call must not join a newer run's thread, which may have been
    // given the same handle, so it joins only a thread that has ended.
    void joinThread();

protected:
    ThreadedObject(const QString& name, const QString& fileName);

    // Unwinds the worker thread's stack out of a wait when the run is stopped; hooks let
    // it pass.
    struct RunStopped
    {
    };
    // work() raises it in modes 3 and 4 when a frame is late; the event-driven loop
    // then produces the frame.
    static const int lateFrameCode = 11;

    // The thread body: raises the priority, runs the loop of the mode, then onFinished().
    virtual void threadMain();
    // Clears the count and waits until an attached reader has detached.
    virtual void onFinished();
    virtual void runPeriodic();
    virtual void runEventDriven();
    virtual void produceFrame() {}
    virtual void work(int /*timeoutMs*/) {}
    virtual void pace(double /*periodSeconds*/) {}
    virtual void setFrameMark(qint64 mark);
    virtual FramePointer frameData(int /*slot*/) { return {}; }
    virtual void onConfigurationChanged() {}

    // Checks that a run may start, waits for a stopped run to end (a stopped object can
    // be started again at once) and brings a frame size left behind by stream changes up
    // to date.
    void prepareStart();
    // Stops a run, detaches its reader and joins its thread. A subclass whose hooks
    // use its own members calls it first in its destructor.
    void shutDownThread();

    // For the hooks, on the worker thread. Each raises RunStopped once stop() was called.
    int runMode() const { return m_runMode; }
    int runRingSize() const { return m_runRingSize; }
    bool stopRequested() const { return m_stopRequested.load(); }
    void throwIfStopRequested() const;
    void sleepMilliseconds(double milliseconds);
    bool isPaused();
    void waitWhilePaused();
    // Holds while a reader's mark stops the producer at the current frame.
    void waitForFrameRoom();
    // Holds while the ring slot of frame index `count` (from 0) still carries a frame an
    // attached reader has not released, so that no frame is overwritten while it is read.
    void waitForFreeSlot(qint64 count);

private:
    static void* threadEntry(void* object);
    void postStarted();
    void announceFinished();
    void requestStop();
    void joinNow();
    void raisePriority();
    // Inside a catch block: logs what escaped the thread's loop (a stop is no failure).
    void logThreadFailure() const;
    void refuseWhileRunning(const char* operation) const;
    int streamsFrameSize() const;
    void setFrameMarkLocked(qint64 mark);

    // Recreated by each start(), when no thread uses them.
    std::unique_ptr<Semaphore> m_trigger;
    std::unique_ptr<Semaphore> m_started;
    int m_frameSize = 0;
    double m_frameInterval = 0.0;
    std::unique_ptr<FrameGate> m_frameGate; // guards the count and the reader's mark
    pthread_t m_thread{};
    QList<StreamDescriptor*> m_streams;
    UnitConfig m_config;
    int m_mode = 2;
    std::atomic<double> m_period;
    std::unique_ptr<PauseGate> m_pauseGate;
    std::atomic<bool> m_idle{false};
    QVariantHash m_auxiliary;

    // Settings of the current run, fixed by start() before the thread exists.
    int m_runMode = 2;
    int m_runRingSize = 0;
    bool m_runRestartAllowed = false;
    double m_runFrameInterval = 0.0;
    QString m_runName;

    // Owner's thread: a thread exists that has not been joined yet.
    bool m_joinPending = false;
    bool m_startedPosted = false; // worker thread only
    std::atomic<bool> m_workerFinished{false};
    std::atomic<bool> m_stopRequested{false};
    // Interruptible sleeps of the worker thread.
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepWake;
};

} // namespace hmi
