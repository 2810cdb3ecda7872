/*
 * Constructs the pair and triple nodes, making each value leaf a child of its node that starts at
 * zero with a plain holder; `baseValue` is an integer in the pair but a double in the triple.
 */
#include "model/config/scanvaluenodes.h"

namespace hmi::model {

using namespace hmi::param;

ScanPairNode::ScanPairNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , baseValue(this, QStringLiteral("baseValue"), 0, PlainHolder)
    , pairValue(this, QStringLiteral("pairValue"), 0.0, PlainHolder)
{
}

ScanTripleNode::ScanTripleNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , baseValue(this, QStringLiteral("baseValue"), 0.0, PlainHolder)
    , secondValue(this, QStringLiteral("secondValue"), 0.0, PlainHolder)
    , thirdValue(this, QStringLiteral("thirdValue"), 0.0, PlainHolder)
{
}

} // namespace hmi::model
