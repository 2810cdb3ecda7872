#pragma once
// The two small value nodes of the concrete scan classes: a pair (an integer and a
// double) and a triple of doubles, each value a leaf with its display holder. They have
// no behaviour beyond holding their values; the scans create them with the scan's entry
// as parent.

#include "model/config/modelnode.h"
#include "param/leafclasses.h"

namespace hmi::model {

class ScanPairNode : public ModelNode<ScanPairNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanPairNode";
    static constexpr int storedVersion = 1;

    ScanPairNode(hmi::param::Param* parent, const QString& name);

    hmi::param::ValueLeaf<qint32> baseValue;
    hmi::param::DoubleLeaf pairValue;
};

class ScanTripleNode : public ModelNode<ScanTripleNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanTripleNode";
    static constexpr int storedVersion = 1;

    ScanTripleNode(hmi::param::Param* parent, const QString& name);

    hmi::param::DoubleLeaf baseValue;
    hmi::param::DoubleLeaf secondValue;
    hmi::param::DoubleLeaf thirdValue;
};

} // namespace hmi::model
