#pragma once
// A node holding one shared value record (what a view or cursor evaluates through) and
// a flag; created by class name through its own registry.
//
//     auto* node = new ValueRecordNode(parent, QStringLiteral("record"));
//     node->record.record()->setSegment(p1, p2);
//     const double y = node->record.valueAt(0.5);

#include "model/config/modelnode.h"
#include "model/document/valuerecord.h"
#include "param/leaf.h"
#include "param/valueleaf.h"

namespace hmi::model {

// An int leaf (0) carrying a shared value record of its own.
class ValueRecordLeaf : public hmi::param::IntLeaf
{
public:
    ValueRecordLeaf(hmi::param::Param* parent, const QString& name);

    // Copies other's record into this leaf's own record (value, flag, kind, shared source).
    void assignRecord(const ValueRecordLeaf& other);
    const ValueRecordPtr& record() const { return m_record; }
    double valueAt(double x) const { return m_record ? m_record->valueAt(x) : 0.0; }
    // Lets the record go; the last handle deletes it.
    void releaseRecord() { releaseValueSourcePtr(m_record); }

private:
    ValueRecordPtr m_record;
};

class ValueRecordNode : public ModelNode<ValueRecordNode>
{
public:
    static constexpr char storedClassName[] = "model::ValueRecordNode";
    static constexpr int storedVersion = 1;

    // The name of the record's value in elementValues.
    static constexpr char recordValueName[] = "recordValue";

    ValueRecordNode(hmi::param::Param* parent, const QString& name);

    // Each child's name and value, in order, then the record's value under
    // recordValueName (0.0 without a record); under the tree lock.
    hmi::param::NamedValueList elementValues() const;

    ValueRecordLeaf record;
    hmi::param::BoolValueLeaf recordFlag;
};

} // namespace hmi::model
