#pragma once
// A probe's table of curves keyed by a number: an ordered map from a double key to a
// polyline with one value (EigenPointList). While it holds entries its probe's
// "locked" flag is on. Stored as the element's text in the curve-table form of
// base/pointlistcodec.h.

#include "base/eigenpointlist.h"
#include "model/config/modelnode.h"
#include "param/computedvalue.h"

namespace hmi::param {
template <>
struct StoredValueTypeName<hmi::EigenPointListMap>
{
    static constexpr char text[] = "EigenPointListMap";
};
} // namespace hmi::param

namespace hmi::model {

using CurveRecord = hmi::EigenPointList;
using CurveTable = hmi::EigenPointListMap;

class KeyedCurveTable : public ModelNode<KeyedCurveTable, hmi::param::ContainerParam<CurveTable>>
{
public:
    static constexpr char storedClassName[] = "model::KeyedCurveTable";
    static constexpr int storedVersion = 1;
    // The owner's leaf that mirrors whether the table holds entries.
    static constexpr char lockedFlagName[] = "locked";

    using ModelNode::ModelNode;

    // Replaces the table; false when it equals the current one or is write-protected.
    // The table, its key range and the owner's flag change under one lock. Without an
    // owner the table is stored and the call throws (code 3).
    virtual bool setEntries(const CurveTable& table);
    void clear() { setEntries(CurveTable()); }
    bool hasEntries() const;
    // The largest and smallest keys, keys within the tolerance of zero left out; only
    // meaningful while the table has entries.
    double maximumKey() const;
    double minimumKey() const;

    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    bool altersChildXml() const override { return true; }
    // A text that cannot be read is refused with an error in the log: the table keeps
    // its value.
    void fromXml(const QDomElement& element) override;
    void revert() override;

private:
    void updateKeyRange();
    void updateOwnerFlag();

    double m_maximumKey = 0.0;
    double m_minimumKey = 0.0;
};

} // namespace hmi::model
