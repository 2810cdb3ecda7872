#pragma once
// Where a probe sits on a wedge: names the probe of the configuration by its name.

#include "model/config/modelnode.h"
#include "param/paramref.h"

namespace hmi::model {

class ProbePlacementNode : public ModelNode<ProbePlacementNode>
{
public:
    static constexpr char storedClassName[] = "model::ProbePlacementNode";
    static constexpr int storedVersion = 2;

    ProbePlacementNode(hmi::param::Param* parent, const QString& name);

    hmi::param::ParamRef probe;
};

} // namespace hmi::model
