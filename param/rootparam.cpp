#include "param/rootparam.h"

#include "param/devworkerthread.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QEvent>

namespace hmi::param {

RootParam::RootParam()
    : Param(nullptr, QLatin1String(rootName))
{
}

RootParam::~RootParam()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ParamSys::createRoot()
{
    ParamSysLocker locker;
    // A second root would orphan the first with everything below it.
    if (hasRoot())
        throw Exception(QCoreApplication::translate("hmi::param::ParamSys", "The tree has a root already"),
                        InternalError);
    setRootNode(new RootParam);
}

void ParamSys::destroyRoot()
{
    // The root may still hold the "dev" section, whose worker takes the tree lock: it is
    // stopped before the lock is taken, never waited for under it.
    stopDevWorker();
    ParamSysLocker locker;
    // Cleared only afterwards: the deferred deletions that the root delivers first may
    // still look the tree up from its root.
    delete rootNode();
    setRootNode(nullptr);
}

} // namespace hmi::param
