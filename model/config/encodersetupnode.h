#pragma once
// The encoder setup of a configuration.

#include "model/config/modelnode.h"

namespace hmi::model {

class EncoderSetupNode : public ModelNode<EncoderSetupNode>
{
public:
    static constexpr char storedClassName[] = "model::EncoderSetupNode";
    static constexpr int storedVersion = 1;

    using ModelNode::ModelNode;
};

} // namespace hmi::model
