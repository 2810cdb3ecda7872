/*
 * Ties a scan's amplitude curves to its curve settings, on top of the item map that holds the
 * curves. The settings are looked up from the parent's scan at each call and a failed lookup
 * throws, so no pointer to them is kept. Only m_enabled is a copy: it is taken from curveEnabled
 * at construction and again on every refresh, and the curves hear of it when it differs. Gains go
 * to the curves one by one, with a single notification at the end.
 */
#include "model/curves/sampledcurveset.h"

#include "base/exception.h"
#include "model/config/curvesettingsnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/curvesettingsaxis.h"
#include "model/curves/sampledcurve.h"
#include "model/curves/snappingcurve.h"
#include "param/paramsys.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

namespace {

Exception sampledCurveSetOrphan(const Param* node)
{
    return Exception(QCoreApplication::translate("hmi::model::SampledCurveSetNode",
                                                 "%1: the amplitude curves %2 belong to no scan with curve settings")
                         .arg(node->path(), node->objectName()),
                     ValueError);
}

// Serves the constructor's initialiser list, where requiredSettings() cannot be used yet because
// it asks the base for parent().
CurveSettingsNode& sampledCurveSetSettings(ScanEntry* entry)
{
    ScanNode* scan = scanOf(entry);
    auto* settings = scan ? scan->childAs<CurveSettingsNode>(CurveSettingsChild) : nullptr;
    if (!settings)
        throw Exception(QStringLiteral("%1 has no curve settings").arg(entry ? entry->path() : QString()), ValueError);
    return *settings;
}

} // namespace

// A scan without curve settings throws while the base's arguments are evaluated, so the base is
// never constructed for it.
SampledCurveSetNode::SampledCurveSetNode(ScanEntry* entry, const QString& name)
    : ScanItemMapBase(entry, name, &sampledCurveSetSettings(entry).curveKind,
                      QSharedPointer<CurveSettingsAxis>::create(entry), QSharedPointer<SnappingCurveFactory>::create())
{
    ParamSysLocker locker;
    CurveSettingsNode& settings = requiredSettings();
    addDependency(&settings.curveParameterD);
    addDependency(&settings.curveEnabled);
    addDependency(&settings.curveParameterB);
    addDependency(&settings.curveParameterA);
    // Set directly, not through setEnabled(), so no curve is told anything during construction.
    m_enabled = settings.curveEnabled.value();
}

SampledCurveSetNode::~SampledCurveSetNode() = default;

CurveSettingsNode& SampledCurveSetNode::requiredSettings() const
{
    ScanNode* scan = parent() ? scanOf(parent()) : nullptr;
    auto* settings = scan ? scan->childAs<CurveSettingsNode>(CurveSettingsChild) : nullptr;
    if (!settings)
        throw sampledCurveSetOrphan(this);
    return *settings;
}

SampledCurveSetNode& SampledCurveSetNode::copyTarget() const
{
    // Called for its exception alone: once it returns, parent() and its scan are known to exist
    // and the next line can dereference them.
    requiredSettings();
    auto* target = scanOf(parent())->childAs<SampledCurveSetNode>(SecondSampledCurvesChild);
    if (!target)
        throw sampledCurveSetOrphan(this);
    return *target;
}

bool SampledCurveSetNode::isCopyTarget() const
{
    ParamSysLocker locker;
    return &copyTarget() == this;
}

void SampledCurveSetNode::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Stored before the loop, so a curve that asks isEnabled() while handling pointsChanged() gets
    // the new value.
    m_enabled = enabled;
    for (int id : map().ids()) {
        if (CurveHandle curve = map().item(id))
            curve->pointsChanged();
    }
}

// Items that are no SampledCurve are skipped. A gain of -6 multiplies by 10^(-6/20), about 0.501,
// so an amplitude of 80 becomes about 40.1.
void SampledCurveSetNode::applyValue(double gain)
{
    for (int id : map().ids()) {
        if (auto curve = map().item(id).dynamicCast<SampledCurve>())
            curve->applyGain(gain);
    }
    stampAndNotify();
}

void SampledCurveSetNode::resetItems()
{
    // The second set is where the first one's curves are kept: copying onto itself and
    // clearing would lose them.
    if (isCopyTarget())
        return;
    // An empty first set copies nothing, so a second reset in a row does not replace the kept
    // curves with none.
    if (!hasNoPoints())
        copyItems(this, &copyTarget());
    // Must follow the copy, which reads the curves dropped here.
    clearItems();
}

void SampledCurveSetNode::refreshItems()
{
    ScanItemMapBase::refreshItems();
    ParamSysLocker locker;
    setEnabled(requiredSettings().curveEnabled.value());
}

bool SampledCurveSetNode::isApplicable() const
{
    // A set without curve settings throws here; it does not answer false.
    ParamSysLocker locker;
    return requiredSettings().curveKind.value() == 3;
}

bool SampledCurveSetNode::childRecord(int id, WorkBufferRecord& record) const
{
    ParamSysLocker locker;
    // The result is dropped on purpose: the call throws when there is no scan, which the next line
    // dereferences.
    requiredSettings();
    record = furtherCurveRecord(*scanOf(parent()), id);
    return true;
}

} // namespace hmi::model
