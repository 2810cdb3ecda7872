#pragma once
// Where a probe sits: the probe's beam node and the placements on a wedge. Names the
// probe of the configuration by its name.

#include "model/config/modelnode.h"
#include "model/config/probelist.h"

namespace hmi::model {

class ProbePlacementNode : public ModelNode<ProbePlacementNode>
{
public:
    static constexpr char storedClassName[] = "model::ProbePlacementNode";
    static constexpr int storedVersion = 2;

    ProbePlacementNode(hmi::param::Param* parent, const QString& name);

    ProbeRef probe;
};

} // namespace hmi::model
