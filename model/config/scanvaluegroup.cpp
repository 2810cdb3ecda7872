/*
 * Ties the value group's members to the scan and to one another, and answers its items' questions
 * about unit, limits and default. The thickness and `groupValue1` feed `derivedValue`, whose
 * changes reach `groupValue5` and `linkedValue`; in unit mode 2 the items in turn read
 * `linkedValue`. The constructor registers these paths and binds `enabled` to the scan's probes,
 * and the destructor takes that binding back. With a null scan, the links inside the group remain
 * and those to the scan are left out.
 */
#include "model/config/scanvaluegroup.h"

#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/config/scanvalueitems_impl.h"
#include "model/document/confignode.h"

namespace hmi::model {

using namespace hmi::param;

// The header declares this instantiation extern, so other units link against the one made here.
template class ScanValueItemLeaf<ScanValueGroup>;

namespace {
// The items' first values, by index.
constexpr double groupItemInitials[] = {6.0, 12.0, 18.0};
constexpr double groupSharePercent = 100.0;

DoubleLeaf* groupThicknessOf(const ScanNode* scan)
{
    return scan && scan->config() ? scan->config()->part()->thickness() : nullptr;
}
} // namespace

GroupDerivedLeaf::GroupDerivedLeaf(Param* parent, const QString& name, DoubleLeaf* share, DoubleLeaf* thickness)
    : DerivedLeaf(parent, name, PlainHolder)
    , m_share(share)
    , m_thickness(thickness)
{
    ParamSysLocker locker;
    if (m_thickness)
        addSource(m_thickness);
    addSource(m_share);
}

bool GroupDerivedLeaf::recompute() const
{
    ParamSysLocker locker;
    const double share = m_share->value();
    // With a thickness of 8 and a share of 25 the result is 8 * 25 / 100 = 2; without a thickness
    // it is 25.
    store(m_thickness ? m_thickness->value() * share / groupSharePercent : share);
    return true;
}

const QList<QStringList>& ScanValueGroup::enabledPaths()
{
    static const QList<QStringList> paths = {{QStringLiteral("probeType")}};
    return paths;
}

ScanValueGroup::ScanValueGroup(Param* parent, const QString& name, ScanNode* scan)
    : ModelNode(parent, name)
    , enabled(this, QStringLiteral("enabled"), false)
    , groupValue4(this, QStringLiteral("groupValue4"), scan ? scan->range().value() : 0.0)
    , derivedValue(this, QStringLiteral("derivedValue"), &groupValue1, groupThicknessOf(scan))
    , groupValue6(this, QStringLiteral("groupValue6"), scan ? scan->rangeStart().value() : 0.0, PlainHolder)
    , m_scan(scan)
{
    ParamSysLocker locker;
    if (m_scan) {
        for (IntLeaf* setting : m_scan->enablingSettings())
            enabled.addDependency(setting);
        m_scan->bindProbeReferences(&enabled, enabledPaths());
        groupValue4.addDependency(&m_scan->range());
        groupValue6.addDependency(&m_scan->rangeStart());
    }
    groupValue5.addDependency(&groupMode);
    groupValue5.addDependency(&derivedValue);
    linkedValue.addDependency(&derivedValue);
    linkedValue.addDependency(&enabled);
    groupValue6.addDependency(&enabled);
    // Each item's leaf registers with `enabled`, `activeCount`, `unitMode` and `linkedValue` as it
    // is constructed, so those members must exist before the items value0, value1 and value2 are
    // added.
    for (int i = 0; i < initialItemCount; ++i)
        values.addElement(QLatin1String(itemNamePrefix) + QString::number(i), QString());
    link = std::make_unique<ScanMemberLink>(this, QStringLiteral("link"));
    // Created after the link, so that the link stays the seventeenth member.
    moveChildToEnd(&lastFlag);
}

ScanValueGroup::~ScanValueGroup()
{
    // `enabled` is destroyed only after this body, so the scan drops its reference while the leaf
    // still exists. The scan itself must outlive the group.
    ParamSysLocker locker;
    if (m_scan)
        m_scan->unbindProbeReferences(&enabled);
}

bool ScanValueGroup::isChildActive(const Param* child) const
{
    // The editability test first: a group protected in the running transaction is off.
    return ModelNode::isChildActive(child) && !isWriteProtected();
}

int ScanValueGroup::validityMode(QString& message) const
{
    return linkedNodeStatus(link.get(), ModelNode::validityMode(message));
}

double ScanValueGroup::itemInitial(qint32 index)
{
    // Indexes 0, 1 and 2 give 6, 12 and 18; an item added later, such as index 3, starts at 6
    // again.
    return initialByIndex(groupItemInitials, index);
}

bool ScanValueGroup::unitModeIsLinked() const
{
    ParamSysLocker locker;
    return unitMode.value() == 2;
}

double ScanValueGroup::itemDefault(qint32 /*index*/) const
{
    // Held across both reads, so that mode and linked value belong together; unitModeIsLinked()
    // locks again inside, which relies on the lock being nestable.
    ParamSysLocker locker;
    return unitModeIsLinked() ? linkedValue.value() : itemDefaultValue;
}

double ScanValueGroup::itemMinimum(double /*plain*/) const
{
    return unitModeIsLinked() ? linkedValue.minimum() : 1.0;
}

double ScanValueGroup::itemMaximum(double /*plain*/) const
{
    return unitModeIsLinked() ? linkedValue.maximum() : itemMaximumValue;
}

int ScanValueGroup::itemUnitCode(int mode)
{
    switch (mode) {
    case 0: return LogRatio;
    case 1: return Ratio;
    case 2: return LengthMm;
    default: return 0;
    }
}

// Tells whether a mode change crosses between ratio and length, where the old number has no
// meaning in the new unit. From LogRatio to mode 1 the value is kept, from LogRatio to mode 2 or
// from LengthMm to mode 0 it is reset; other old units never cause a reset.
bool ScanValueGroup::resetsItem(int oldUnit, int mode)
{
    if (oldUnit == LogRatio || oldUnit == Ratio)
        return mode == 2;
    if (oldUnit == LengthMm || oldUnit == LengthIn)
        return mode != 2;
    return false;
}

} // namespace hmi::model
