#include "model/config/probeplacementnode.h"

#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

Param* probesAbove(Param* parent)
{
    if (!parent)
        return nullptr;
    try {
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(parent)))
            return config->probes();
    } catch (const NoOwnerNodeException&) {
    }
    return nullptr;
}

} // namespace

ProbePlacementNode::ProbePlacementNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , probe(this, QStringLiteral("probe"), probesAbove(parent), false, false)
{
}

} // namespace hmi::model
