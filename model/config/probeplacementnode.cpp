#include "model/config/probeplacementnode.h"

#include "model/document/confignode.h"

namespace hmi::model {

using namespace hmi::param;

ProbePlacementNode::ProbePlacementNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , probe(this, QStringLiteral("probe"), probesOfConfiguration(parent), ProbeRef::AnyProbe, false)
{
}

} // namespace hmi::model
