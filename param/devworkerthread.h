#pragma once
// The worker thread of the "dev" section. The section starts it and waits until the
// thread has created its tasks (createDevTasks); the thread then runs its event loop,
// so the tasks' queued slots run there, until stopDevWorker() quits it, waits for it
// and deletes it with its tasks.

#include "base/posixthread.h"

#include <QThread>

#include <atomic>

namespace hmi::param {

class DevWorkerThread : public QThread
{
    Q_OBJECT
public:
    static const char threadName[];

    // Moves itself to its own thread, so that its queued slots run there.
    DevWorkerThread();
    // Reports (on the standard error stream) and goes on when the start condition
    // cannot be destroyed; the thread must have finished.
    ~DevWorkerThread() override;

    // Starts the thread at low priority and returns once run() has created the tasks.
    // Throws (code 5) when no thread can be started.
    void startAndWait();
    // Quits the event loop and waits until run() has ended, with the tasks deleted.
    void stopAndWait();

protected:
    void run() override;

private:
    // The flag is set once the tasks exist.
    FlagCondition m_started{"devWorkerStart"};
    // Our own hand-over at the stop, in both directions: QThread's is invisible to the
    // thread sanitizer (Qt is not instrumented), which would then report the tasks'
    // teardown on the worker as racing with the main thread.
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_runEnded{false};
};

// The worker thread of the section, null while there is none.
DevWorkerThread* devWorkerThread();
// Starts the section's worker thread; throws (code 5) while one exists already.
void startDevWorker();
// Quits the worker thread, waits until it has finished and deletes it; nothing without one.
void stopDevWorker();

// Creates the worker's tasks, from a fixed table, with the given parent.
void createDevTasks(QObject* parent);

} // namespace hmi::param
