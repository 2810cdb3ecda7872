#include "base/threadedobject.h"

#include "base/logger.h"
#include "base/posixthread.h"

#include <QThread>

#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <iterator>
#include <sched.h>

namespace hmi {

// Guards the frame count and the reader's mark; broadcast whenever the mark changes.
class FrameGate : public MutexCondition
{
public:
    FrameGate()
        : MutexCondition("frameGate")
    {
    }
    qint64 count = 0;
    // -1: no reader attached; 0: a reader sets no limit; N > 0: the producer holds at frame N.
    qint64 mark = 0;
};

class PauseGate : public MutexCondition
{
public:
    PauseGate()
        : MutexCondition("pauseGate")
    {
    }
    bool paused = false;
};

namespace {

const double defaultPeriod = 1.0 / 25.0;
const double msPerSecond = 1000.0;
const double dutyPercent = 100.0;
const int minEventTimeoutMs = 300;
// Set once the first refusal of the raised priority has been logged.
std::atomic<bool> priorityRefusalLogged{false};

int backlogOf(qint64 count, qint64 mark)
{
    if (quint64(count) < quint64(mark))
        return 0;
    return int(quint32(quint64(count) - quint64(mark)));
}

} // namespace

const float ThreadedObject::maxRate = 10000.0f;
// A 100 MHz sampling clock and its divisions by 2, 4 and 8.
const double ThreadedObject::clockPeriods[4] = {10e-9, 20e-9, 40e-9, 80e-9};

ThreadedObject::ThreadedObject(const QString& name, const QString& fileName)
    : RegisteredObject(name, fileName)
    , m_trigger(std::make_unique<Semaphore>("trigger"))
    , m_started(std::make_unique<Semaphore>("started"))
    , m_frameGate(std::make_unique<FrameGate>())
    , m_period(defaultPeriod)
    , m_pauseGate(std::make_unique<PauseGate>())
{
    m_streams.reserve(maxStreams);
}

ThreadedObject::~ThreadedObject()
{
    shutDownThread();
    qDeleteAll(m_streams);
}

void ThreadedObject::prepareStart()
{
    if ((m_mode == 3 || m_mode == 4) && !m_config.restartAllowed())
        throw Exception(tr("%1 cannot run in mode %2 without a restart flag").arg(objectName()).arg(m_mode),
                        InternalError);
    if (m_joinPending) {
        if (!m_workerFinished.load() && !stopRequested())
            throw Exception(tr("%1 cannot start: its previous run has not ended").arg(objectName()), InternalError);
        // A stopped run ends promptly: every wait of the worker wakes on the stop, and the
        // reader's frames go with the run, as the new run detaches its reader anyway.
        shutDownThread();
    }
    // Streams changed since the frame size was computed would give ring slots smaller
    // than the frames; the ring keeps its length while it fits.
    if (streamsFrameSize() != m_frameSize) {
        const int ring = ringSize();
        recomputeFrameSize();
        if (ring > 0 && ring < ringSize())
            setRingSize(ring);
    }
    // An empty ring would make every frame number a division by zero.
    if (ringSize() < 1)
        throw Exception(tr("%1 cannot start: no frame fits its ring (frame size %2 bytes, budget %3 bytes)")
                            .arg(objectName())
                            .arg(m_frameSize)
                            .arg(memoryBudget()),
                        InternalError);
}

void ThreadedObject::start()
{
    prepareStart();
    m_idle = false;
    {
        ConditionLock lock(*m_pauseGate);
        m_pauseGate->paused = false;
        m_pauseGate->broadcast();
    }
    // No thread uses them now; fresh ones drop triggers left from the last run.
    m_trigger = std::make_unique<Semaphore>("trigger");
    m_started = std::make_unique<Semaphore>("started");
    m_stopRequested = false;
    m_workerFinished = false;
    m_startedPosted = false;
    m_runMode = m_mode;
    m_runRingSize = ringSize();
    m_runRestartAllowed = m_config.restartAllowed();
    m_runFrameInterval = m_frameInterval;
    m_runName = objectName();

    setFrameMark(-1);
    {
        ConditionLock lock(*m_frameGate);
        m_frameGate->count = 0;
    }
    emit backlogChanged(0);
    emit frameCountChanged(0);
    setStatus(Running);

    const int result = pthread_create(&m_thread, nullptr, &ThreadedObject::threadEntry, this);
    if (result != 0) {
        setStatus(Idle);
        throw Exception(tr("%1 cannot create its thread: error %2 (%3)")
                            .arg(objectName())
                            .arg(result)
                            .arg(QString::fromLocal8Bit(std::strerror(result))),
                        InternalError);
    }
    m_joinPending = true;
    while (!m_started->wait()) {
        // interrupted by a signal: the thread has not entered its loop yet
    }
}

void ThreadedObject::stop()
{
    if (!m_joinPending)
        return;
    // A run that has ended on its own keeps its idle status.
    replaceStatus(Running, Stopping);
    requestStop();
}

void ThreadedObject::requestStop()
{
    m_stopRequested = true;
    m_trigger->post();
    {
        ConditionLock lock(*m_pauseGate);
        m_pauseGate->paused = false;
        m_pauseGate->broadcast();
    }
    {
        ConditionLock lock(*m_frameGate);
        m_frameGate->broadcast();
    }
    {
        // Taken so that a sleeper between its check and its wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_sleepMutex);
    }
    m_sleepWake.notify_all();
}

void ThreadedObject::shutDownThread()
{
    if (!m_joinPending)
        return;
    stop();
    {
        // The reader's frames go with the object.
        ConditionLock lock(*m_frameGate);
        setFrameMarkLocked(-1);
    }
    joinNow();
}

void ThreadedObject::joinThread()
{
    if (m_joinPending && m_workerFinished.load())
        joinNow();
}

void ThreadedObject::joinNow()
{
    const int result = pthread_join(m_thread, nullptr);
    m_joinPending = false;
    if (result != 0)
        logWarning(QStringLiteral("The thread of %1 could not be joined: error %2 (%3)")
                       .arg(objectName())
                       .arg(result)
                       .arg(QString::fromLocal8Bit(std::strerror(result))));
}

void ThreadedObject::pause()
{
    ConditionLock lock(*m_pauseGate);
    m_pauseGate->paused = true;
    m_pauseGate->broadcast();
}

void ThreadedObject::resume()
{
    ConditionLock lock(*m_pauseGate);
    m_pauseGate->paused = false;
    m_pauseGate->broadcast();
}

bool ThreadedObject::trigger()
{
    // During a run the run's mode counts: a mode set meanwhile waits for the next start.
    const int mode = m_joinPending ? m_runMode : m_mode;
    if (mode != 1 && mode != 2)
        return false;
    m_trigger->post();
    return m_idle.load();
}

void ThreadedObject::setRate(float rate)
{
    if (rate > maxRate || rate == 0.0f)
        throw Exception(tr("%1 cannot run at %2 frames per second").arg(objectName()).arg(double(rate), 0, 'g'),
                        InternalError);
    m_period = 1.0 / double(rate);
}

void ThreadedObject::setMode(int mode)
{
    m_mode = mode;
    onConfigurationChanged();
}

bool ThreadedObject::isRunning() const
{
    const int current = status();
    return current == Running || current == Stopping;
}

qint64 ThreadedObject::frameCount() const
{
    ConditionLock lock(*m_frameGate);
    return m_frameGate->count;
}

void ThreadedObject::setFrameCount(qint64 count)
{
    int backlog = 0;
    {
        ConditionLock lock(*m_frameGate);
        m_frameGate->count = count;
        backlog = backlogOf(count, m_frameGate->mark);
    }
    emit backlogChanged(backlog);
    emit frameCountChanged(count);
}

int ThreadedObject::availableFrames() const
{
    ConditionLock lock(*m_frameGate);
    return backlogOf(m_frameGate->count, m_frameGate->mark);
}

void ThreadedObject::releaseFramesUpTo(qint64 frame)
{
    if (frame == 0) {
        setFrameMark(-1);
        return;
    }
    ConditionLock lock(*m_frameGate);
    // Once a stop is asked for, a reader can only detach: the ending run waits for that.
    if (!stopRequested())
        setFrameMark(frame);
}

void ThreadedObject::setFrameMark(qint64 mark)
{
    ConditionLock lock(*m_frameGate);
    setFrameMarkLocked(mark);
}

void ThreadedObject::setFrameMarkLocked(qint64 mark)
{
    m_frameGate->mark = mark;
    m_frameGate->broadcast();
}

FramePointer ThreadedObject::frame(qint64 n)
{
    const quint64 index = quint64(n) - 1;
    bool attached = false;
    {
        ConditionLock lock(*m_frameGate);
        // Attaching now would keep an ending run, and whoever waits for it, waiting for a
        // reader that may never let go. Checked under the gate, where shutDownThread()
        // detaches the reader after asking for the stop.
        if (stopRequested())
            return {};
        if (m_frameGate->mark == -1) {
            setFrameMark(0);
            attached = true;
        }
    }
    if (attached)
        emit backlogChanged(availableFrames());

    ConditionLock lock(*m_frameGate);
    if (stopRequested() || index < quint64(m_frameGate->mark) || index >= quint64(m_frameGate->count))
        return {};
    return frameData(int(index % quint64(m_runRingSize)));
}

void ThreadedObject::refuseWhileRunning(const char* operation) const
{
    if (m_joinPending && !m_workerFinished.load())
        throw Exception(tr("%1 cannot %2 while it runs").arg(objectName(), tr(operation)), InternalError);
}

int ThreadedObject::addStream(const StreamDescriptor& stream)
{
    refuseWhileRunning(QT_TR_NOOP("add a stream"));
    if (!isValidStream(stream))
        throw Exception(tr("Stream %1 of %2 is not valid").arg(m_streams.size()).arg(objectName()), InternalError);
    if (m_streams.size() >= maxStreams)
        throw Exception(tr("%1 takes at most %2 streams").arg(objectName()).arg(maxStreams), InternalError);
    auto* copy = new StreamDescriptor(stream);
    copy->settings = StreamSettings();
    copy->dutyValue = 0.0;
    m_streams.append(copy);
    onConfigurationChanged();
    return m_streams.size() - 1;
}

void ThreadedObject::updateStream(int index, const StreamSettings& settings)
{
    refuseWhileRunning(QT_TR_NOOP("change a stream"));
    if (index < 0 || index >= m_streams.size())
        throw Exception(tr("%1 has no stream %2").arg(objectName()).arg(index), InternalError);
    m_streams[index]->settings = settings;
    recomputeFrameInterval();
}

void ThreadedObject::clearStreams()
{
    refuseWhileRunning(QT_TR_NOOP("remove its streams"));
    qDeleteAll(m_streams);
    m_streams.clear();
    onConfigurationChanged();
}

int ThreadedObject::frameBufferSize(int streamIndex) const
{
    if (streamIndex < 0 || streamIndex >= m_streams.size())
        return 0;
    return streamFrameSize(*m_streams[streamIndex]);
}

int ThreadedObject::streamFrameSize(const StreamDescriptor& stream) const
{
    // Computed wide so that a huge stream cannot wrap round to a small frame; a size
    // beyond int never fits a ring anyway.
    const qint64 points = stream.sampleCount / (quint32(stream.decimationMinusOne) + 1);
    const qint64 size = 256 + (points * 2 + 16) * stream.channelCount();
    return int(qMin<qint64>(size, INT_MAX));
}

bool ThreadedObject::isValidStream(const StreamDescriptor& stream) const
{
    const bool knownClock = stream.clockIndex >= 0 && stream.clockIndex < int(std::size(clockPeriods));
    return stream.channelCount() > 0 && stream.sampleCount != 0 && knownClock;
}

int ThreadedObject::streamsFrameSize() const
{
    qint64 total = 0;
    for (const StreamDescriptor* stream : qAsConst(m_streams))
        total += streamFrameSize(*stream);
    return int(qMin<qint64>(total, INT_MAX));
}

void ThreadedObject::recomputeFrameSize()
{
    refuseWhileRunning(QT_TR_NOOP("resize its frames"));
    m_frameSize = streamsFrameSize();
    if (m_frameSize == 0)
        setRingSize(-1);
    else
        setRingSize(int(quint32(memoryBudget()) / quint32(m_frameSize)));
}

void ThreadedObject::setRingSize(int n)
{
    refuseWhileRunning(QT_TR_NOOP("resize its ring"));
    // Wide product: a 32-bit one could wrap round and let a huge ring pass.
    if (quint64(qint64(n) * m_frameSize) > quint64(quint32(memoryBudget())))
        throw Exception(tr("A ring of %1 frames does not fit the memory budget of %2").arg(n).arg(objectName()),
                        InternalError);
    setRingSizeProperty(n);
}

void ThreadedObject::recomputeFrameInterval()
{
    double interval = 0.0;
    for (StreamDescriptor* stream : qAsConst(m_streams)) {
        const double clockPeriod = clockPeriods[stream->clockIndex]; // checked by isValidStream
        const quint32 points = stream->sampleCount + quint32(stream->settings.offsetSamples);
        const double acquisition = double(points) * clockPeriod;
        const double duration =
            acquisition < stream->settings.minDuration ? stream->settings.minDuration : acquisition;
        interval += duration * stream->channelCount() * stream->settings.repetitions;
        stream->dutyValue = duration > 0.0 ? dutyPercent * clockPeriod * stream->sampleCount / duration : 0.0;
    }
    m_frameInterval = interval;
}

void ThreadedObject::refreshTiming()
{
    recomputeFrameInterval();
}

void ThreadedObject::setConfig(const UnitConfig& config)
{
    m_config = config;
}

void ThreadedObject::valueRange(int /*index*/, int a, int* low, int* high) const
{
    if (low)
        *low = -a;
    if (high)
        *high = INT_MAX;
}

void* ThreadedObject::threadEntry(void* object)
{
    auto* self = static_cast<ThreadedObject*>(object);
    self->threadMain();
    self->announceFinished();
    return nullptr;
}

void ThreadedObject::threadMain()
{
    // Log lines and debuggers name the thread after its object.
    QThread::currentThread()->setObjectName(m_runName);
    pthread_setname_np(pthread_self(), m_runName.left(15).toLocal8Bit().constData());
    raisePriority();
    try {
        if (m_runMode >= 3 && m_runMode <= 5)
            runEventDriven();
        else
            runPeriodic();
    } catch (...) {
        logThreadFailure();
    }
    // A loop that failed before it began must still release start().
    postStarted();
    try {
        onFinished();
    } catch (...) {
        logThreadFailure();
    }
}

void ThreadedObject::logThreadFailure() const
{
    QString reason;
    try {
        throw;
    } catch (const RunStopped&) {
        return;
    } catch (const Exception& e) {
        reason = e.message();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (int code) {
        reason = QString::fromLocal8Bit(std::strerror(code));
    } catch (...) {
        reason = QStringLiteral("an exception of unknown type");
    }
    logError(QStringLiteral("The thread of %1 ended on an error: %2").arg(m_runName, reason));
}

void ThreadedObject::raisePriority()
{
    const int lowest = sched_get_priority_min(SCHED_RR);
    const int highest = sched_get_priority_max(SCHED_RR);
    sched_param parameter{};
    parameter.sched_priority = int(lowest + 0.25 * (highest - lowest));
    // Needs a privilege that ordinary users lack; the run then goes on at normal priority.
    const int result = pthread_setschedparam(pthread_self(), SCHED_RR, &parameter);
    if (result != 0 && !priorityRefusalLogged.exchange(true))
        logDebug(QStringLiteral("Worker threads run at normal priority: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(result))));
}

void ThreadedObject::postStarted()
{
    if (m_startedPosted)
        return;
    m_startedPosted = true;
    m_started->post();
}

void ThreadedObject::announceFinished()
{
    // Before the idle status: whoever sees it may start again and join at once.
    m_workerFinished = true;
    QMetaObject::invokeMethod(this, "joinThread", Qt::QueuedConnection);
    setStatus(Idle);
}

void ThreadedObject::onFinished()
{
    {
        ConditionLock lock(*m_frameGate);
        m_frameGate->count = 0;
    }
    emit backlogChanged(0);
    emit frameCountChanged(0);
    // An attached reader may still be reading frames of the ring.
    ConditionLock lock(*m_frameGate);
    while (m_frameGate->mark != -1)
        lock.wait();
}

void ThreadedObject::runPeriodic()
{
    postStarted();
    for (;;) {
        waitWhilePaused();
        if (m_runMode != 0) {
            while (!m_trigger->wait()) {
                // interrupted by a signal
            }
        }
        throwIfStopRequested();
        produceFrame();
        work(0);
        if (m_runMode != 2)
            pace(period());
        m_idle = m_trigger->value() == 0;
    }
}

void ThreadedObject::runEventDriven()
{
    int timeoutMs = 0;
    if (m_runRestartAllowed) {
        const double twoFrames = 2.0 * m_runFrameInterval * msPerSecond;
        timeoutMs = twoFrames >= minEventTimeoutMs ? int(qMin<double>(twoFrames, INT_MAX)) : minEventTimeoutMs;
    }
    postStarted();
    for (;;) {
        throwIfStopRequested();
        try {
            work(timeoutMs);
        } catch (int code) {
            if (code != lateFrameCode)
                throw;
            if (!isPaused())
                produceFrame();
        }
    }
}

void ThreadedObject::throwIfStopRequested() const
{
    if (stopRequested())
        throw RunStopped();
}

void ThreadedObject::sleepMilliseconds(double milliseconds)
{
    if (milliseconds > 0.0) {
        // A day is plenty; it also keeps the conversion to the clock's ticks in range.
        const std::chrono::duration<double, std::milli> duration(qMin(milliseconds, 86400e3));
        std::unique_lock<std::mutex> lock(m_sleepMutex);
        m_sleepWake.wait_for(lock, duration, [this] { return stopRequested(); });
    }
    throwIfStopRequested();
}

bool ThreadedObject::isPaused()
{
    ConditionLock lock(*m_pauseGate);
    return m_pauseGate->paused;
}

void ThreadedObject::waitWhilePaused()
{
    ConditionLock lock(*m_pauseGate);
    while (m_pauseGate->paused && !stopRequested())
        lock.wait();
    throwIfStopRequested();
}

void ThreadedObject::waitForFrameRoom()
{
    ConditionLock lock(*m_frameGate);
    while (m_frameGate->mark != 0 && m_frameGate->mark == m_frameGate->count && !stopRequested())
        lock.wait();
    throwIfStopRequested();
}

void ThreadedObject::waitForFreeSlot(qint64 count)
{
    ConditionLock lock(*m_frameGate);
    // The slot last held frame number count - ring + 1; a mark releases the frames up to it.
    while (m_frameGate->mark >= 0 && count - m_runRingSize >= m_frameGate->mark && !stopRequested())
        lock.wait();
    throwIfStopRequested();
}

} // namespace hmi
