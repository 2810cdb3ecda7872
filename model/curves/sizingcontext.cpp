/*
 * Fetches what the sizing curves need from the scan, its settings, probes and part at each call,
 * so a changed configuration shows at the next question. Only the calibrated position and the
 * family loader are kept between calls. Missing settings, reference level or part throw, while an
 * unreachable probe becomes a fallback value: -1, 0 or an empty family. storeReferenceLevel() is
 * the one method that writes to the tree.
 */
#include "model/curves/sizingcontext.h"

#include "base/exception.h"
#include "model/config/curvefamilycache.h"
#include "model/config/keyedcurvetable.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/curvesettingsaxis.h"
#include "model/curves/sizingsettings.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/paramsys.h"

#include <algorithm>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The scan's children the context reads.
constexpr int sizingContextReferenceLevelChild = 24;

ValueLeaf<double>& sizingContextReferenceLevel(const ScanNode& scan)
{
    auto* leaf = dynamic_cast<ValueLeaf<double>*>(scan.child(sizingContextReferenceLevelChild));
    if (!leaf)
        throw Exception(QStringLiteral("The scan has no reference level"), ValueError);
    return *leaf;
}

} // namespace

struct SizingContext::Private
{
    // Generates the family when the second probe holds none of its own.
    CurveFamilyCache loader;
};

SizingContext::SizingContext(ScanEntry* entry)
    : ScanAxisMapping(entry)
    , d(std::make_unique<Private>())
{
}

SizingContext::~SizingContext() = default;

// Takes no lock itself; the accessors below lock first and then call it.
SizingSettingsNode& SizingContext::settings() const
{
    SizingSettingsNode* node = sizingSettingsOf(holder());
    if (!node)
        throw Exception(QStringLiteral("%1 has no sizing settings").arg(holder() ? holder()->path() : QString()),
                        NotFoundError);
    return *node;
}

// The position is a snapshot: it is not recomputed when the axis changes later, only by the next
// call.
void SizingContext::setPositionFromIndex(int index)
{
    m_position = valueAt(index);
}

double SizingContext::scanVelocity() const
{
    ParamSysLocker locker;
    return scan().velocity().value();
}

double SizingContext::scanOffset() const
{
    ParamSysLocker locker;
    const SizingSettingsNode& node = settings();
    return node.firstOffset.value() - node.secondOffset.value();
}

double SizingContext::scanReferenceLevel() const
{
    ParamSysLocker locker;
    return sizingContextReferenceLevel(scan()).value();
}

double SizingContext::scanReferenceLevelCopy() const
{
    ParamSysLocker locker;
    return settings().referenceLevelCopy.value();
}

// Throws where the reference has no target; probeFrequency() and minimumSpacing() turn that into
// their fallback values.
ProbeNode* SizingContext::firstProbe() const
{
    ProbeNode* probe = scan().probeRef().typedTarget();
    if (!probe)
        throw Exception(QStringLiteral("The scan's first probe reference designates no probe"), NotFoundError);
    return probe;
}

ProbeNode* SizingContext::secondProbe() const
{
    ProbeNode* probe = scan().secondProbeRef().typedTarget();
    if (!probe)
        throw Exception(QStringLiteral("The scan's second probe reference designates no probe"), NotFoundError);
    return probe;
}

double SizingContext::probeFrequency() const
{
    ParamSysLocker locker;
    try {
        return firstProbe()->doubleValue(ProbeDefinitions::Frequency);
    } catch (const Exception&) {
        // Negative, so that it cannot be mistaken for a real frequency.
        return -1.0;
    }
}

double SizingContext::minimumSpacing() const
{
    ParamSysLocker locker;
    try {
        return firstProbe()->doubleValue(ProbeDefinitions::PitchPrimary);
    } catch (const Exception&) {
        // With a spacing of 0, no distance between two points lies below it.
        return 0.0;
    }
}

double SizingContext::partCoefficient() const
{
    ParamSysLocker locker;
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(holder()));
    PartNode* part = config ? config->part() : nullptr;
    // A holder outside a configuration, a configuration without a part and a definition of another
    // type all end as a null leaf and share the exception below.
    auto* leaf = part ? dynamic_cast<ValueLeaf<double>*>(part->definition(PartDefinitions::PartValue1)) : nullptr;
    if (!leaf)
        throw Exception(QStringLiteral("%1 belongs to no part").arg(holder() ? holder()->path() : QString()),
                        InternalError);
    return leaf->value();
}

double SizingContext::settingsStoredLevel() const
{
    ParamSysLocker locker;
    return settings().storedLevel.value();
}

void SizingContext::storeReferenceLevel(double value)
{
    ParamSysLocker locker;
    SizingSettingsNode& node = settings();
    // Both the settings and this leaf are resolved before the first write, so when either is
    // missing the exception leaves all three values and the dependency as they were.
    ValueLeaf<double>& referenceLevel = sizingContextReferenceLevel(scan());
    node.storedLevel.setValue(value);
    // The dependency is taken off just around the writes and put back last; otherwise settingsKind
    // would hear the change of the reference level made here. Afterwards the reference and stored
    // levels are equal, so the shift in SizingCurve::rebuildFurtherCurve() is 0.
    node.settingsKind.removeDependencyOfMember(&referenceLevel);
    node.referenceLevelCopy.setValue(value);
    referenceLevel.setValue(value);
    node.settingsKind.addDependencyOfMember(&referenceLevel);
}

CurveFamily SizingContext::family() const
{
    try {
        ProbeNode* probe = secondProbe();
        KeyedCurveTable* own = probe->wedgeSelection();
        if (own && own->hasEntries()) {
            CurveFamily copy = own->value();
            // Separates the copy from the table's data while the caller still holds the lock, so
            // the caller can go on using the family after releasing it.
            copy.detach();
            return copy;
        }
        // Reached when the probe has no table or an empty one.
        return d->loader.curves(settings().diameter.current(), probe->doubleValue(ProbeDefinitions::PitchPrimary));
    } catch (const Exception&) {
        // Missing settings end here too, not just a missing probe, so an empty family does not say
        // which of them failed.
        return {};
    }
}

bool SizingContext::interpolateItems() const
{
    ParamSysLocker locker;
    return settings().curveSettingA.value();
}

double SizingContext::curveFactor(quint8 curve) const
{
    ParamSysLocker locker;
    return furtherCurveFactor(scan(), curve);
}

bool SizingContext::stepsEnabled() const
{
    ParamSysLocker locker;
    return settings().curveSettingB.value();
}

bool SizingContext::linearInterpolation() const
{
    // Sizing curves ask for parabolas of the logarithm; samplePoints() still joins two points, or
    // amplitudes without a logarithm, by straight lines.
    return false;
}

quint8 SizingContext::curveCount() const
{
    ParamSysLocker locker;
    // Clamped before the narrowing: a stored -1 becomes 0, where a bare conversion to quint8 would
    // make it 255.
    return quint8(std::clamp(settings().furtherCurveCount.value(), 0, int(SizingSettingsNode::furtherCurveMaximum)));
}

} // namespace hmi::model
