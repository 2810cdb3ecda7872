#pragma once
// The base of small background tasks: every live task is kept in one process-wide
// list, so that all of them can be started or deleted at once; a task built with an
// interval ticks on a timer of its own thread.

#include <QBasicTimer>
#include <QList>
#include <QObject>

namespace hmi::param {

class PeriodicTask : public QObject
{
    Q_OBJECT
public:
    // An interval of 0 ms gives no timer.
    PeriodicTask(QObject* parent, const QString& name, int intervalMs);
    ~PeriodicTask() override;

    virtual void start() = 0;
    // Called on every expiry of the timer.
    virtual void tick() {}

    // Starts every task that exists when the call begins, in creation order.
    static void startAll();
    // Schedules every task for deletion in its own thread.
    static void deleteAll();
    static QList<PeriodicTask*> tasks();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
};

} // namespace hmi::param
