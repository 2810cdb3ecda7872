#include "param/devworkerthread.h"

#include "base/logger.h"
#include "param/devscantask.h"

#include <QCoreApplication>

namespace hmi::param {

namespace {

DevWorkerThread* workerThread = nullptr;

template <typename Task>
void createTask(QObject* parent)
{
    new Task(parent);
}

using TaskCreator = void (*)(QObject* parent);
const TaskCreator devTaskCreators[] = {&createTask<DevScanTask>};

} // namespace

const char DevWorkerThread::threadName[] = "DevWorker";

DevWorkerThread::DevWorkerThread()
{
    setObjectName(QLatin1String(threadName));
    moveToThread(this);
}

DevWorkerThread::~DevWorkerThread() = default;

void DevWorkerThread::startAndWait()
{
    start(QThread::LowPriority);
    if (!isRunning())
        throw Exception(QStringLiteral("The thread %1 could not be started").arg(objectName()), InternalError);
    CancellationTypeGuard deferred;
    // Not bounded: the thread runs (checked above) and run() sets the flag on every
    // path before it enters its event loop.
    m_started.waitForFlag();
}

void DevWorkerThread::run()
{
    try {
        createDevTasks(this);
    } catch (const std::exception& e) {
        // The section goes on without the tasks rather than waiting for a flag never set.
        logError(QStringLiteral("The tasks of %1 could not be created: %2")
                     .arg(objectName(), QString::fromLocal8Bit(e.what())));
    }
    m_started.setAndWakeAll();
    exec();
    if (!m_stopRequested.load(std::memory_order_acquire))
        logWarning(QStringLiteral("%1 left its event loop without being stopped").arg(objectName()));
    PeriodicTask::deleteAll();
    // Deleted here rather than after run(), so that they are gone when the stop returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_runEnded.store(true, std::memory_order_release);
}

void DevWorkerThread::stopAndWait()
{
    m_stopRequested.store(true, std::memory_order_release);
    quit();
    // Not bounded: the tasks' slots never block, so the event loop ends at the quit
    // (also a quit sent before the loop began).
    wait();
    if (!m_runEnded.load(std::memory_order_acquire))
        logError(QStringLiteral("%1 ended without finishing its run").arg(objectName()));
}

DevWorkerThread* devWorkerThread()
{
    return workerThread;
}

void startDevWorker()
{
    if (workerThread)
        throw Exception(QStringLiteral("The thread %1 runs already").arg(workerThread->objectName()), InternalError);
    auto* thread = new DevWorkerThread;
    try {
        thread->startAndWait();
    } catch (...) {
        if (thread->isRunning())
            thread->stopAndWait();
        delete thread;
        throw;
    }
    workerThread = thread;
}

void stopDevWorker()
{
    DevWorkerThread* thread = workerThread;
    if (!thread)
        return;
    workerThread = nullptr;
    thread->stopAndWait();
    delete thread;
}

void createDevTasks(QObject* parent)
{
    for (TaskCreator create : devTaskCreators)
        create(parent);
}

} // namespace hmi::param
