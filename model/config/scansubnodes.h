#pragma once
// The sub-nodes a scan builds below its entry: the scan's sub-settings group, its
// extent, the value set and value group, the result and path nodes, the third range
// node and the path binding. The least forms here carry the members the scan reads;
// the classes are completed where their own settings are built (the extent node, the
// value set and group and the third range node already are, in their own headers).

#include "model/config/modelnode.h"
#include "model/config/scanextentnode.h"
#include "model/config/scanpathbinding.h"
#include "model/config/scansubsettings.h"
#include "model/config/scanvaluegroup.h"
#include "model/config/scanvalueset.h"
#include "model/config/thirdrangenode.h"

namespace hmi::model {

template <typename Self>
class ScanSubNodeBase : public ModelNode<Self>
{
public:
    static constexpr int storedVersion = 1;
    using ModelNode<Self>::ModelNode;
};

// A node that answers one integer: the value paired with an alternative.
template <typename Self>
class ScanIntegerNode : public ScanSubNodeBase<Self>
{
public:
    using ScanSubNodeBase<Self>::ScanSubNodeBase;
    virtual int integerValue() const { return number.value(); }

    hmi::param::IntLeaf number{this, QStringLiteral("number"), 0};
};

class ScanResultNode : public ScanIntegerNode<ScanResultNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanResultNode";
    using ScanIntegerNode::ScanIntegerNode;
};

// The second alternative: counts while its first two flags are set; the other two
// flags only enter as inputs.
class ScanSubNode : public ScanSubNodeBase<ScanSubNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanSubNode";
    using ScanSubNodeBase::ScanSubNodeBase;

    hmi::param::BoolValueLeaf firstFlag{this, QStringLiteral("firstFlag"), false};
    hmi::param::BoolValueLeaf secondFlag{this, QStringLiteral("secondFlag"), false};
    hmi::param::BoolValueLeaf thirdFlag{this, QStringLiteral("thirdFlag"), false};
    hmi::param::BoolValueLeaf fourthFlag{this, QStringLiteral("fourthFlag"), false};
};

class PathNode : public ScanIntegerNode<PathNode>
{
public:
    static constexpr char storedClassName[] = "model::PathNode";
    using ScanIntegerNode::ScanIntegerNode;
};


} // namespace hmi::model
