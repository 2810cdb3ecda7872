#pragma once
// Two flags and three bounds of the "dev" subtree: low, middle and high. Older
// documents have no middle; reading one puts it halfway between low and high.

#include "param/devnodes.h"

namespace hmi::param {

class FlagsAndValues : public SubtreeNode<FlagsAndValues>
{
public:
    using SubtreeNode::SubtreeNode;

    void fromXml(const QDomElement& element) override;

    BoolValueLeaf enabled{this, QStringLiteral("enabled"), false};
    BoolValueLeaf locked{this, QStringLiteral("locked"), false};
    DoubleLeaf low{this, QStringLiteral("low"), devdefaults::lowerBound, PlainHolder};
    DoubleLeaf middle{this, QStringLiteral("middle"), 0.0, PlainHolder};
    DoubleLeaf high{this, QStringLiteral("high"), devdefaults::upperBound, PlainHolder};
};

} // namespace hmi::param
