#include "model/state/viewcontaineritemnode.h"

#include "param/paramsys.h"

namespace hmi::model {

ViewContainerItemNode::ViewContainerItemNode(hmi::param::Param* parent, const QString& name)
    : ModelNode<ViewContainerItemNode, ViewItemNode>(parent, name)
    , containerSettings(this, QStringLiteral("containerSettings"))
{
    // The item's index counts the settings node now in place.
    hmi::param::ParamSysLocker locker;
    refreshItemIndex();
}

} // namespace hmi::model
