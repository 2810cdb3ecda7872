#pragma once
// A wedge of a probe, with the placements of probes on it.

#include "model/config/configregistries.h"
#include "model/config/probeplacementnode.h"

namespace hmi::model {

class WedgeNode : public ModelNode<WedgeNode>
{
public:
    static constexpr char storedClassName[] = "model::WedgeNode";
    static constexpr int storedVersion = 5;

    using ModelNode::ModelNode;

    NamedList<ProbePlacementNode, ProbePlacementNode, &placementRegistry> placements{this, QStringLiteral("placements")};
};

} // namespace hmi::model
