/*
 * Turns coordinates on a scan's sampled axis into sample indices and back, and works out the gain
 * range left to a beam. No axis value is cached: each call goes from the holder to its scan, reads
 * numbered child leaves under the tree lock and computes from them, so edits to the scan show at
 * the next call. The conversions share a truncation that saturates at the int range. The gain
 * limits also need the worker registered for the configuration's device, which is asked in
 * instrument units and answers in them.
 */
#include "model/curves/axismapping.h"

#include "base/exception.h"
#include "base/registeredobject.h"
#include "model/config/familyonescanentry.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/scannodecommon.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/devsection.h"
#include "param/paramref.h"
#include "param/paramsys.h"

#include <cmath>
#include <limits>
#include <typeinfo>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The scan's children the axis reads.
enum AxisChild {
    // These numbers go to scan.child() and must agree with the scan's own numbering. A wrong one
    // is noticed only if the leaf it reaches holds another value type.
    AxisStartChild = 33,
    AxisEndChild = 35,
    GainChild = 38,
    PointCountChild = 40,
    EffectiveCountChild = 43,
    DisplayOffsetChild = 48,
    LawCountChild = 61,
};

template <typename T>
ValueLeaf<T>& axisMappingLeaf(const ScanNode& scan, int number)
{
    // A missing child and a leaf of another value type both end as null here, so T must match the
    // stored type exactly: qint32 for the counts, double for the rest.
    auto* leaf = dynamic_cast<ValueLeaf<T>*>(scan.child(number));
    if (!leaf)
        throw Exception(QStringLiteral("The scan has no axis value %1").arg(number), ValueError);
    return *leaf;
}

template <typename T>
T axisMappingValue(const ScanNode& scan, int number)
{
    return axisMappingLeaf<T>(scan, number).value();
}

// Truncation toward zero that never converts what an int cannot hold: no number gives
// 0, beyond the range the nearest end.
int axisMappingTruncated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// The worker registered under the name of the configuration's device.
RegisteredObject* axisMappingWorker(const Param* holder)
{
    // Any missing link in this chain, from configuration to device, gives null, which gainLimits()
    // turns into an exception.
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(holder));
    InspectionNode* inspection = config ? config->inspection() : nullptr;
    ParamRef* reference = inspection ? inspection->devReference() : nullptr;
    Param* device = reference ? reference->target() : nullptr;
    return device ? lookupByObjectName(device) : nullptr;
}

} // namespace

int indexFromRange(double x, double start, double end, int count)
{
    // Equal bounds would divide by zero. A reversed axis is allowed: from 100 to 0 with 101
    // points, x = 75 gives 25.5, so index 25.
    if (count < 1 || !std::isfinite(start) || !std::isfinite(end) || start == end)
        return 0;
    // From 0 to 100 with 101 points, x = 12.4 gives 12.9 and so index 12, while 12.5 gives 13. The
    // result is not limited to the axis: x = 200 gives 200, so callers must check the range.
    const double index = double(count - 1) * (x - start) / (end - start) + double(AxisMapping::roundingOffset);
    if (!std::isfinite(index))
        return 0;
    return axisMappingTruncated(index);
}

double leafMaximum(const ValueLeaf<double>& leaf)
{
    return leaf.maximum();
}

int roundedBeamOffset(double offset)
{
    if (!std::isfinite(offset))
        return std::isnan(offset) ? 0 : (offset < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());
    // The sign is set aside so that both directions round alike: 0.26 becomes 3.1 steps, cut to 3,
    // and -0.26 gives -3.
    const double sign = offset < 0.0 ? -1.0 : 1.0;
    // Whole steps, truncated; clamped first so that no conversion sees what it cannot hold.
    const double steps = std::trunc(std::min((std::abs(offset) + AxisMapping::beamOffsetRounding)
                                                 / AxisMapping::beamOffsetStep,
                                             double(std::numeric_limits<int>::max())));
    // One step is one instrument unit; the product is formed first so that it stays exact.
    return axisMappingTruncated(steps * (AxisMapping::beamOffsetStep * double(AxisMapping::gainUnitFactor)) * sign);
}

AxisMapping::AxisMapping(Param* holder)
    : m_holder(holder)
{
}

AxisMapping::~AxisMapping() = default;

bool AxisMapping::interpolateItems() const
{
    return false;
}

double AxisMapping::curveFactor(quint8 /*curve*/) const
{
    return 1.0;
}

bool AxisMapping::stepsEnabled() const
{
    return false;
}

bool AxisMapping::linearInterpolation() const
{
    return false;
}

quint8 AxisMapping::curveCount() const
{
    return 0;
}

ScanNode& AxisMapping::scan() const
{
    ScanNode* scan = scanOf(m_holder);
    if (!scan)
        throw Exception(QStringLiteral("%1 carries no scan for a sampled axis").arg(m_holder ? m_holder->path() : QString()),
                        ValueError);
    return *scan;
}

int AxisMapping::count() const
{
    ParamSysLocker locker;
    return axisMappingValue<qint32>(scan(), PointCountChild);
}

int AxisMapping::count2() const
{
    ParamSysLocker locker;
    return axisMappingValue<qint32>(scan(), EffectiveCountChild);
}

int AxisMapping::count3() const
{
    ParamSysLocker locker;
    return axisMappingValue<qint32>(scan(), LawCountChild);
}

double AxisMapping::minimum() const
{
    ParamSysLocker locker;
    return axisMappingValue<double>(scan(), AxisStartChild);
}

double AxisMapping::maximum() const
{
    ParamSysLocker locker;
    return axisMappingValue<double>(scan(), AxisEndChild);
}

int AxisMapping::indexOf(double x) const
{
    // Held across all three reads so that they describe the same state of the scan. The calls
    // inside lock again, so the lock has to allow nesting.
    ParamSysLocker locker;
    return indexFromRange(x, minimum(), maximum(), count());
}

double AxisMapping::valueAt(int index) const
{
    ParamSysLocker locker;
    const double start = minimum();
    const int points = count();
    if (points < 1)
        return start;
    // From 0 to 100 with 50 points one step is 2, so index 49 gives 98. The index is not checked,
    // and a negative one lands before the start.
    return start + index * (maximum() - start) / double(quint32(points));
}

int AxisMapping::currentIndex() const
{
    ParamSysLocker locker;
    // Cuts off the fraction where indexOf() rounds: an offset of 7.9 gives 7.
    return axisMappingTruncated(axisMappingValue<double>(scan(), DisplayOffsetChild));
}

void AxisMapping::gainLimits(int beam, double* lower, double* upper) const
{
    if (!m_holder)
        return;
    ParamSysLocker locker;
    ScanNode& axisScan = scan();
    const ValueLeaf<double>& gainLeaf = axisMappingLeaf<double>(axisScan, GainChild);
    const double gain = gainLeaf.value();
    // The room between the present gain and the leaf's maximum; it caps both outputs at the end.
    const double headroom = leafMaximum(gainLeaf) - gain;
    const bool multiBeam = axisScan.isKind0or1();
    RegisteredObject* worker = axisMappingWorker(m_holder);
    if (!worker)
        throw Exception(QString(), WrongTypeError);
    int units = axisMappingTruncated(gain * double(gainUnitFactor));
    if (multiBeam) {
        // The scans of kinds 0 and 1 carry one gain offset per beam: their level corrections.
        QVector<double> offsets;
        // A holder or scan part of another type makes a reference cast throw, and the limits then
        // come from the gain leaf alone, without asking the worker.
        try {
            auto& perBeam = dynamic_cast<FamilyOneScanEntry&>(*m_holder);
            auto& common = dynamic_cast<ScanNodeCommon&>(*perBeam.scanPart());
            offsets = common.levelCorrections.corrections();
        } catch (const std::bad_cast&) {
            if (lower)
                *lower = double(fallbackLowestGain) - gain;
            if (upper)
                *upper = headroom;
            return;
        }
        // A beam without an entry in the corrections keeps the scan's gain unchanged.
        if (beam >= 0 && beam < offsets.size())
            units = axisMappingTruncated(double(units) + double(roundedBeamOffset(offsets[beam])));
    }
    int lowest = 0;
    int highest = 0;
    worker->gainLimits(multiBeam, units, lowest, highest);
    // Either pointer may be null when only one limit is wanted. The worker's units become gain
    // again by the step: with a headroom of 54, a highest of 600 is 60.0 and is cut to 54.
    if (lower)
        *lower = std::min(headroom, lowest * beamOffsetStep);
    if (upper)
        *upper = std::min(headroom, highest * beamOffsetStep);
}

ScanAxisMapping::ScanAxisMapping(ScanEntry* entry)
    : AxisMapping(entry)
{
}

ScanEntry* ScanAxisMapping::entry() const
{
    // The downcast holds because the constructor accepts only a ScanEntry and the holder is never
    // replaced afterwards.
    return static_cast<ScanEntry*>(holder());
}

} // namespace hmi::model
