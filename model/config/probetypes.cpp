/*
 * Fixes, at construction, the leaves a probe's type decides: element counts, pitches, offset and
 * shape. Each constructor runs after its base's, so a single-element probe first receives the
 * linear array's settings and then narrows them; invalidateProbeType follows once the type's own
 * values stand. The equal-sided probe also copies its primary element size to the secondary one
 * when a dependency reports.
 */
#include "model/config/probetypes.h"

#include "model/config/probelist.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;
using D = ProbeDefinitions;

LinearArrayProbe::LinearArrayProbe(Param* parent, const QString& name, bool singleElement)
    : ModelNode(parent, name, singleElement)
{
    ParamSysLocker locker;
    childAs<IntLeaf>(D::ElementCountSecondary)->setValue(1);
    childAs<DoubleLeaf>(D::PitchSecondary)->setValue(0.0);
    invalidateProbeType();
}

DualRowArrayProbe::DualRowArrayProbe(Param* parent, const QString& name)
    : ModelNode(parent, name, false)
{
    ParamSysLocker locker;
    childAs<IntLeaf>(D::ElementCountSecondary)->setValue(2);
    invalidateProbeType();
}

SingleElementProbe::SingleElementProbe(Param* parent, const QString& name)
    : ModelNode(parent, name, true)
{
    ParamSysLocker locker;
    addDependency(definition(D::AssignedSlot));
    childAs<IntLeaf>(D::ElementCountPrimary)->setValue(1);
    childAs<DoubleLeaf>(D::PitchPrimary)->setValue(0.0);
    childAs<IntLeaf>(D::ElementOffset)->setValue(0);
    invalidateProbeType();
}

QString SingleElementProbe::label() const
{
    ParamSysLocker locker(true);
    QString slotText;
    const ProbeSlotLeaf* slot = assignedSlot();
    const ProbeScanCheckEnum current = slot->value();
    // The entry is matched by value; without a match the label ends in the space alone.
    for (const NamedValue& entry : slot->values(false))
        if (ValueTraits<ProbeScanCheckEnum>::fromVariant(entry.second) == current)
            slotText += entry.first;
    return ProbeNode::label() + QStringLiteral(" ") + slotText;
}

EqualSidedElementProbe::EqualSidedElementProbe(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    childAs<ValueLeaf<ProbeWedgeLinkEnum>>(D::ElementShape)->setValue(ProbeWedgeLinkEnum(1));
    addDependency(definition(D::ElementSizePrimary));
    invalidateProbeType();
    // Makes the first copy, so the two sizes agree before any edit of the primary one.
    dependencyChanged(this);
}

void EqualSidedElementProbe::dependencyChanged(Param* source)
{
    // During destruction the leaves are left alone, but the base still hears of the change.
    if (!isDestroying()) {
        ParamSysLocker locker;
        childAs<DoubleLeaf>(D::ElementSizeSecondary)->setValue(doubleValue(D::ElementSizePrimary));
    }
    SingleElementProbe::dependencyChanged(source);
}

} // namespace hmi::model
