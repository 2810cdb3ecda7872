#include "model/config/scannode.h"

#include "model/document/confignode.h"

namespace hmi::model {

using namespace hmi::param;

ScanNode::ScanNode(Param* parent, const QString& name, ScanKind kind)
    : ModelNode(parent, name)
    , kindLeaf(this, QStringLiteral("kind"), kind)
    , linkFlag(this, QStringLiteral("linked"), false)
    , firstReference(this, QStringLiteral("transmitter"), probesOfConfiguration(parent), false, false)
    , secondReference(this, QStringLiteral("receiver"), probesOfConfiguration(parent), false, false)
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
