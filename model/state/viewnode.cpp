#include "model/state/viewnode.h"

#include "model/config/scanentry.h"
#include "param/paramsys.h"

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

ViewSettingsNode::ViewSettingsNode(Param* parent, const QString& name)
    : Param(parent, name)
    , countSetting(this, QStringLiteral("countSetting"), 0)
{
}

ViewNode::ViewNode(Param* parent, const QString& name)
    : ViewItemNode(parent, name)
    , viewType(this, QStringLiteral("viewType"), 0)
    , followedCursor(this, QStringLiteral("followedCursor"))
    , secondaryCursor(this, QStringLiteral("secondaryCursor"))
    , scanName(this, QStringLiteral("scanName"))
    , settings(this, QStringLiteral("settings"))
    , position(this, QStringLiteral("position"))
{
}

ViewNode::~ViewNode() = default;

void ViewNode::setScan(ScanEntry* entry)
{
    ParamSysLocker locker;
    m_scan = entry;
    scanName.setValue(entry ? entry->objectName() : QString());
}

ScanNode* ViewNode::scan() const
{
    ParamSysLocker locker;
    return m_scan ? m_scan->scanObject() : nullptr;
}

} // namespace hmi::model
