#include "param/rootparam.h"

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
    setRootNode(new RootParam);
}

void ParamSys::destroyRoot()
{
    ParamSysLocker locker;
    // Cleared only afterwards: the deferred deletions that the root delivers first may
    // still look the tree up from its root.
    delete rootNode();
    setRootNode(nullptr);
}

} // namespace hmi::param
