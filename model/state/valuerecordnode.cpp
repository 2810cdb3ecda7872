#include "model/state/valuerecordnode.h"

namespace hmi::model {

ValueRecordLeaf::ValueRecordLeaf(hmi::param::Param* parent, const QString& name)
    : hmi::param::IntLeaf(parent, name, 0)
    , m_record(makeValueRecord())
{
}

void ValueRecordLeaf::assignRecord(const ValueRecordLeaf& other)
{
    if (!other.m_record) {
        m_record.reset();
        return;
    }
    if (!m_record)
        m_record = makeValueRecord();
    m_record->assign(*other.m_record);
}

ValueRecordNode::ValueRecordNode(hmi::param::Param* parent, const QString& name)
    : ModelNode<ValueRecordNode>(parent, name)
    , record(this, QStringLiteral("record"))
    , recordFlag(this, QStringLiteral("recordFlag"), false)
{
}

} // namespace hmi::model
