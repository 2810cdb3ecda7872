#include "model/config/inspectionnode.h"

#include "param/devsection.h"

namespace hmi::model {

using namespace hmi::param;

InspectionNode::InspectionNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , devReference(this, QStringLiteral("devReference"), devSection(), false, false)
    , storageReference(this, QStringLiteral("storageReference"), devSection(), false, false)
{
}

QString InspectionNode::defaultEntryName()
{
    return QString::fromLatin1(DevEntry::startupEntryName);
}

} // namespace hmi::model
