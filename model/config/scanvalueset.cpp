#include "model/config/scanvalueset.h"

#include "model/config/axisgroup.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/scanvalueitems_impl.h"

namespace hmi::model {

using namespace hmi::param;

template class ScanValueItemLeaf<ScanValueSet>;

namespace {
// The items' first values, by index.
constexpr double setItemInitials[] = {1.0, 2.0, 3.0};

// The scan above a node; code 3 when the node has no parent.
ScanNode* valueSetScanAbove(const Param* node)
{
    Param* parent = node->parent();
    if (!parent) {
        const char* const context = "hmi::model::ScanValueSet";
        throw Exception(node->objectName() + QStringLiteral(" (") + node->path()
                            + QCoreApplication::translate(context, "): the value set belongs to no scan")
                            + QCoreApplication::translate(context, "; what the scan limits cannot be found"),
                        ValueError);
    }
    return scanOf(parent);
}
} // namespace

ScanValueEnabledLeaf::ScanValueEnabledLeaf(Param* parent, const QString& name, ScanNode* scan)
    : BoolValueLeaf(parent, name, false)
    , m_scan(scan)
{
    if (!m_scan)
        return;
    ParamSysLocker locker;
    for (IntLeaf* setting : m_scan->enablingSettings())
        addDependency(setting);
}

void ScanValueEnabledLeaf::dependencyChanged(Param* source)
{
    if (m_scan) {
        ParamSysLocker locker;
        for (IntLeaf* setting : m_scan->enablingSettings())
            if (setting->value() != 1)
                setValue(false);
    }
    BoolValueLeaf::dependencyChanged(source);
}

double ScanValueLevelLeaf::minimum() const
{
    // Asked only to find the set's scan; a level never goes below 0.
    valueSetScanAbove(parentParam());
    return 0.0;
}

double ScanValueLevelLeaf::maximum() const
{
    // A level never reaches beyond the scan's axis.
    const ScanNode* scan = valueSetScanAbove(parentParam());
    return scan ? AxisGroup(*scan).sourceValue() : DoubleLeaf::maximum();
}

ScanValueSet::ScanValueSet(Param* parent, const QString& name, ScanNode* scan)
    : ModelNode(parent, name)
    , enabled(this, QStringLiteral("enabled"), scan)
{
    ParamSysLocker locker;
    values.addElement(QLatin1String(itemNamePrefix) + QString::number(0), QString());
    link = std::make_unique<ScanValueLink>(this, QStringLiteral("link"));
    // Created after the link, so that the link stays the ninth member.
    moveChildToEnd(&lastFlag);
}

ScanValueSet::~ScanValueSet()
{
    link.reset();
}

ScanNode* ScanValueSet::scan() const
{
    return valueSetScanAbove(this);
}

int ScanValueSet::validityMode(QString& message) const
{
    return linkedNodeStatus(link.get(), ModelNode::validityMode(message));
}

double ScanValueSet::itemInitial(qint32 index)
{
    return initialByIndex(setItemInitials, index);
}

int ScanValueSet::itemUnitCode(int mode)
{
    return mode == 0 ? LogRatio : Ratio;
}

} // namespace hmi::model
