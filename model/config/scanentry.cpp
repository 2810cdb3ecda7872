#include "model/config/scanentry.h"

#include "model/config/scannode.h"
#include "model/config/scansubnodes.h"

namespace hmi::model {

using namespace hmi::param;

ScanEntry::ScanEntry(Param* parent, const QString& name, int family)
    : ModelNode(parent, name)
    , m_family(family)
{
}

int ScanEntry::classCode() const
{
    return m_scan ? m_scan->scanKindCode() : noneCode();
}

bool ScanEntry::isChildActive(const Param* child) const
{
    ParamSysLocker locker;
    if (child && m_scan && !m_scan->isChildActive(child))
        return false;
    return ModelNode::isChildActive(child);
}

void ScanEntry::bindProbeReferences(Param* target, const QList<QStringList>& paths)
{
    scanObject()->bindProbeReferences(target, paths);
}

void ScanEntry::unbindAllProbeReferences(Param* target, const QList<QStringList>& paths)
{
    scanObject()->unbindAllProbeReferences(target, paths);
}

void ScanEntry::unbindProbeReferences(Param* target)
{
    scanObject()->unbindProbeReferences(target);
}

int ScanEntry::forwardScanValue(double value, int column) const
{
    return scanObject()->findNearestRecord(value, column);
}

int ScanEntry::findRecordFromEnd(double value, int column) const
{
    return scanObject()->findRecordFromEnd(value, column);
}

int ScanEntry::findRecordFromStart(double value, int column) const
{
    return scanObject()->findRecordFromStart(value, column);
}

namespace {

int probeNumber(ParamRef& reference)
{
    Param* probe = reference.target();
    auto* number = dynamic_cast<IntLeaf*>(probe->childAt(0));
    return number ? number->value() : -1;
}

} // namespace

bool ScanEntry::usesProbeNumber(int number) const
{
    ParamSysLocker locker;
    ScanNode* scan = scanObject();
    return probeNumber(scan->probeRef()) == number || probeNumber(scan->secondProbeRef()) == number;
}

int ScanEntry::activeSelection() const
{
    ParamSysLocker locker;
    ScanNode* scan = scanObject();
    if (scan->childAs<ScanValueGroup>(82)->enabled.value())
        return scan->childAs<ScanResultNode>(83)->integerValue();
    auto* sub = scan->childAs<ScanSubNode>(85);
    if (sub->firstFlag.value() && sub->secondFlag.value())
        return scan->childAs<PathNode>(86)->integerValue();
    auto* range = scan->childAs<ThirdRangeNode>(88);
    if (range->rangeCMode.value() && range->rangeCSelected.value())
        return scan->childAs<ScanPathBinding>(89)->integerValue();
    return 0;
}

} // namespace hmi::model
