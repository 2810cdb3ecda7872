#pragma once
// The inspected part of a configuration.

#include "model/config/modelnode.h"
#include "param/valueleaf.h"

namespace hmi::model {

class PartNode : public ModelNode<PartNode>
{
public:
    static constexpr char storedClassName[] = "model::PartNode";
    static constexpr int storedVersion = 1;

    using ModelNode::ModelNode;

    hmi::param::DoubleLeaf thickness{this, QStringLiteral("thickness"), 10.0};
};

} // namespace hmi::model
