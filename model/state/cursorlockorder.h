#pragma once
// The order cursor code takes its locks in: a view's lock, then the tree lock, then a
// cursor's mutex. A thread that holds the tree lock never takes a view's lock, and one
// that holds a cursor's mutex takes neither of the others. Debug builds check it where the
// locks are taken:
//
//     QMutexLocker drawing(&view->m_drawMutex);
//     ViewLockScope viewOrder;                  // right after taking the view's lock
//     ParamSysLocker tree;
//     CursorMutexLocker cursorLock(cursor->m_mutex);
//
// A broken order goes to the handler: by default a fatal message naming it. The tree lock's
// side is checked at its every outermost acquisition (ParamSys::setAcquireHook), once a
// cursor's mutex has been taken through CursorMutexLocker.

#include <QRecursiveMutex>

namespace hmi::model {

using LockOrderHandler = void (*)(const char* what);
// Installs handler (null restores the default) and answers the one it replaces.
LockOrderHandler setLockOrderHandler(LockOrderHandler handler);
// Whether the order is checked (debug builds).
bool lockOrderChecked();

// Marks the span in which the calling thread holds a view's lock.
class ViewLockScope
{
public:
    ViewLockScope();
    ~ViewLockScope();
    ViewLockScope(const ViewLockScope&) = delete;
    ViewLockScope& operator=(const ViewLockScope&) = delete;
};

// Holds a cursor's mutex for its scope.
class CursorMutexLocker
{
public:
    explicit CursorMutexLocker(QRecursiveMutex& mutex);
    ~CursorMutexLocker();
    CursorMutexLocker(const CursorMutexLocker&) = delete;
    CursorMutexLocker& operator=(const CursorMutexLocker&) = delete;

private:
    QRecursiveMutex& m_mutex;
};

} // namespace hmi::model
