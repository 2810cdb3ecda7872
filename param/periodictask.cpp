/*
 * Keeps the live tasks in one list behind a mutex: the constructor adds a task, the destructor
 * removes it. Starting or deleting all tasks walks a copy of that list. Expiries of a task's own
 * timer arrive as events and become ticks.
 */
#include "param/periodictask.h"

#include <QTimerEvent>

#include <mutex>

namespace hmi::param {

namespace {

// Tasks are made and deleted on their worker threads and started from the main thread.
struct TaskList
{
    std::mutex mutex;
    QList<PeriodicTask*> tasks;
};

TaskList& taskList()
{
    static TaskList list;
    return list;
}

} // namespace

PeriodicTask::PeriodicTask(QObject* parent, const QString& name, int intervalMs)
    : QObject(parent)
{
    setObjectName(name);
    if (intervalMs != 0)
        m_timer.start(intervalMs, this);
    TaskList& list = taskList();
    std::lock_guard<std::mutex> locker(list.mutex);
    list.tasks.append(this);
}

PeriodicTask::~PeriodicTask()
{
    m_timer.stop();
    TaskList& list = taskList();
    std::lock_guard<std::mutex> locker(list.mutex);
    list.tasks.removeAll(this);
}

QList<PeriodicTask*> PeriodicTask::tasks()
{
    TaskList& list = taskList();
    std::lock_guard<std::mutex> locker(list.mutex);
    return list.tasks;
}

void PeriodicTask::startAll()
{
    // The mutex is free again while the copy is walked: a start() that creates a task locks it
    // anew, and it is not recursive.
    for (PeriodicTask* task : tasks())
        task->start();
}

void PeriodicTask::deleteAll()
{
    for (PeriodicTask* task : tasks())
        task->deleteLater();
}

void PeriodicTask::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

} // namespace hmi::param
