#pragma once
// A probe of the configuration with its wedges. kindTest() tells on which side of the
// configuration's kind a probe counts; the default probe counts on the first.

#include "model/config/configregistries.h"
#include "model/config/wedgenode.h"

namespace hmi::model {

class ProbeNode : public ModelNode<ProbeNode>
{
public:
    static constexpr char storedClassName[] = "model::ProbeNode";
    static constexpr int storedVersion = 1;

    using ModelNode::ModelNode;

    virtual bool kindTest() const { return false; }

    NamedList<WedgeNode, WedgeNode, &wedgeRegistry> wedges{this, QStringLiteral("wedges"), 1};
};

using ProbeListNode = NamedList<ProbeNode, ProbeNode, &probeRegistry>;

} // namespace hmi::model
