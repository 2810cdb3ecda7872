/*
 * Climbs the parent chain to the nearest node of kind ownerNodeKind and turns a failed climb into
 * an exception carrying the start node's path.
 */
#include "model/document/ownerlookup.h"

#include "param/param.h"

namespace hmi::model {

NoOwnerNodeException::NoOwnerNodeException(const QString& path)
    : Exception(tr("%1 belongs to no configuration").arg(path), ValueError)
{
}

hmi::param::Param* findOwnerNode(const hmi::param::Param* node)
{
    if (!node)
        throw Exception(QCoreApplication::translate("hmi::model::NoOwnerNodeException",
                                                    "The owner of no node was looked up"),
                        InternalError);
    // The walk begins at the node itself, so an owner node is its own answer.
    for (auto* walk = const_cast<hmi::param::Param*>(node); walk; walk = walk->parentParam()) {
        if (walk->kind() == ownerNodeKind)
            return walk;
    }
    throw NoOwnerNodeException(node->path());
}

} // namespace hmi::model
