/*
 * Holds a view's recursive mutex for a scope and counts nesting per view, so only the outermost
 * guard checks the lock order.
 */
#include "views2d/viewlocker.h"

#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/paramsys.h"

#include <QStringList>

#include <atomic>

namespace hmi::views2d {

namespace {

// Atomic because guards on different views hold different mutexes.
std::atomic<int> g_takenUnderTreeLock{0};

} // namespace

ViewLocker::ViewLocker(ViewBase* view)
    : m_view(view)
{
    m_view->viewMutex.lock();
    if (++m_view->lockDepth == 1 && hmi::param::ParamSys::ownsLock()) {
        ++g_takenUnderTreeLock;
        logError(QStringLiteral("View lock taken while the tree lock is held: the view lock comes first"));
        logError(hmi::stackTrace(30).join(QStringLiteral(" <- ")));
    }
}

ViewLocker::~ViewLocker()
{
    // Must precede the unlock, since the mutex protects the depth.
    --m_view->lockDepth;
    m_view->viewMutex.unlock();
}

int ViewLocker::takenUnderTreeLock()
{
    return g_takenUnderTreeLock.load();
}

} // namespace hmi::views2d
