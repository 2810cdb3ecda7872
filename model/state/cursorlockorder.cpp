/*
 * Finds locks taken against the order by counting the cursor mutexes each thread holds and testing
 * that count when a view's lock or the tree lock is taken. The view side is tested as a
 * ViewLockScope is built, the tree side by a hook that the first CursorMutexLocker installs. Both
 * report through one handler slot shared by the threads.
 */
#include "model/state/cursorlockorder.h"

#include "param/paramsys.h"

#include <QtGlobal>

namespace hmi::model {

namespace {

void fatalOrder(const char* what)
{
    qFatal("Lock order broken: %s", what);
}

LockOrderHandler& handlerSlot()
{
    static LockOrderHandler handler = &fatalOrder;
    return handler;
}

// What the calling thread holds.
thread_local int viewLocks = 0;
// A count and not a flag, since the mutex is recursive: after two nested lockers and one release
// it is 1, and the mutex is still held.
thread_local int cursorMutexes = 0;

void broken(const char* what)
{
    if (lockOrderChecked())
        handlerSlot()(what);
}

// Every outermost acquisition of the tree lock asks it, once a cursor's mutex was taken.
void checkTreeAcquisition()
{
    if (cursorMutexes > 0)
        broken("the tree lock taken while holding a cursor's mutex");
}

void installTreeCheck()
{
    // The static's initializer runs once, even when several threads build their first locker
    // together.
    static const bool installed = [] {
        if (lockOrderChecked())
            hmi::param::ParamSys::setAcquireHook(&checkTreeAcquisition);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

LockOrderHandler setLockOrderHandler(LockOrderHandler handler)
{
    const LockOrderHandler previous = handlerSlot();
    handlerSlot() = handler ? handler : &fatalOrder;
    return previous;
}

bool lockOrderChecked()
{
#ifdef QT_NO_DEBUG
    return false;
#else
    return true;
#endif
}

ViewLockScope::ViewLockScope()
{
    // The mutex is tested first, so a thread that holds both a cursor's mutex and the tree lock
    // gets one report and not two.
    if (cursorMutexes > 0)
        broken("a view's lock taken while holding a cursor's mutex");
    else if (hmi::param::ParamSys::ownsLock())
        broken("a view's lock taken while holding the tree lock");
    ++viewLocks;
}

ViewLockScope::~ViewLockScope()
{
    --viewLocks;
}

CursorMutexLocker::CursorMutexLocker(QRecursiveMutex& mutex)
    : m_mutex(mutex)
{
    installTreeCheck();
    m_mutex.lock();
    // Raised only once the lock is held, so a thread still waiting does not count as a holder.
    ++cursorMutexes;
}

CursorMutexLocker::~CursorMutexLocker()
{
    --cursorMutexes;
    m_mutex.unlock();
}

} // namespace hmi::model
