#pragma once
// The phased-array scan entry: the default element of a configuration's scan list.

#include "model/config/scannode.h"

namespace hmi::model {

class ScanKind0Node : public ModelNode<ScanKind0Node, ScanNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanKind0Node";
    static constexpr int storedVersion = 13;

    ScanKind0Node(hmi::param::Param* parent, const QString& name)
        : ModelNode(parent, name, hmi::param::ScanKind(0))
    {
    }
};

} // namespace hmi::model
