#include "model/config/scannode.h"

#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

// The probes of the configuration the scan is built in; none for a scan built alone.
Param* probesOf(Param* parent)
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

ScanNode::ScanNode(Param* parent, const QString& name, ScanKind kind)
    : ModelNode(parent, name)
    , kindLeaf(this, QStringLiteral("kind"), kind)
    , linkFlag(this, QStringLiteral("linked"), false)
    , firstReference(this, QStringLiteral("transmitter"), probesOf(parent), false, false)
    , secondReference(this, QStringLiteral("receiver"), probesOf(parent), false, false)
{
}

bool ScanNode::isKind0or1() const
{
    const int kind = int(kindLeaf.value());
    return kind == 0 || kind == 1;
}

bool ScanNode::isKind2or3() const
{
    const int kind = int(kindLeaf.value());
    return kind == 2 || kind == 3;
}

} // namespace hmi::model
