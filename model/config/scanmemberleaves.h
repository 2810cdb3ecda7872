#pragma once
// Leaves of the nodes a scan owns (its value set and value group, its extent node, its
// third range node).

#include "model/document/linkedleaf.h"

namespace hmi::model {

// A double whose default is a constant of its member: built at 0.0 and then set to the
// default through the guarded setter, so that observers see the default as a change.
class ConstantDefaultLeaf : public hmi::param::DoubleLeaf
{
public:
    ConstantDefaultLeaf(hmi::param::Param* parent, const QString& name, double defaultValue,
                        int holderKind = hmi::param::NoHolder,
                        double minimum = hmi::param::ValueTraits<double>::lowest(),
                        double maximum = hmi::param::ValueTraits<double>::highest());
    double defaultValue() const override { return m_default; }
    double minimum() const override { return m_minimum; }
    double maximum() const override { return m_maximum; }

private:
    double m_default;
    double m_minimum;
    double m_maximum;
};

// The linked leaf of a scan's member node: it sits one level below the member node, so
// the scan list element it belongs to is its grandparent.

class ScanMemberLink : public LinkedLeaf
{
public:
    ScanMemberLink(hmi::param::Param* parent, const QString& name);
    // Detaches from the scan's two probe references first. A leaf without a parent (or
    // outside a scan) has nothing to detach from: that is logged, never thrown.
    ~ScanMemberLink() override;

    hmi::param::Param* scanOwner() const override;
};

// The status of a node that holds a link (Param::validityMode): 2, accepted without
// further test, while the link holds 0 (or is gone); otherwise the node's plain answer.
int linkedNodeStatus(const LinkedLeaf* link, int plainAnswer);

} // namespace hmi::model
