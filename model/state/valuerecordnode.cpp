/*
 * Builds a node from two children, an int leaf that owns a value record and a flag, and lists
 * their values by name together with the record's.
 */
#include "model/state/valuerecordnode.h"

#include "param/paramsys.h"

namespace hmi::model {

ValueRecordLeaf::ValueRecordLeaf(hmi::param::Param* parent, const QString& name)
    : hmi::param::IntLeaf(parent, name, 0)
    , m_record(makeValueRecord())
{
}

void ValueRecordLeaf::assignRecord(const ValueRecordLeaf& other)
{
    // A source without a record empties this leaf too, after which valueAt gives 0.0.
    if (!other.m_record) {
        m_record.reset();
        return;
    }
    if (!m_record)
        m_record = makeValueRecord();
    // Fills the existing record instead of swapping it, so handles taken earlier from record() see
    // the new contents.
    m_record->assign(*other.m_record);
}

ValueRecordNode::ValueRecordNode(hmi::param::Param* parent, const QString& name)
    : ModelNode<ValueRecordNode>(parent, name)
    , record(this, QStringLiteral("record"))
    , recordFlag(this, QStringLiteral("recordFlag"), false)
{
}

hmi::param::NamedValueList ValueRecordNode::elementValues() const
{
    hmi::param::ParamSysLocker locker;
    hmi::param::NamedValueList list;
    for (const hmi::param::Param* child : children())
        list.append({child->objectName(), child->toVariant()});
    const ValueRecordPtr& shared = record.record();
    list << hmi::param::makeNameValueList(QLatin1String(recordValueName), shared ? shared->value() : 0.0);
    return list;
}

} // namespace hmi::model
