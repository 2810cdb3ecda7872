/*
 * Computes scan values from the first probe in the configuration's list: a squared ratio, a total
 * time, a mode factor and two flags. Each leaf's recompute adds the probe nodes it reads to its
 * own stamp, so that a change in them makes the leaf dirty, and then stores a result. Probe
 * numbers pass through probeModeBlock, which picks the primary or secondary leaves by block
 * number. Exceptions end inside recompute: the two double leaves store 0 and report failure, while
 * the flags store false and report success.
 */
#include "model/config/scanprobevalues.h"

#include "base/exception.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

namespace {

using ProbeValueRow = ProbeDefinitions::Row;

// The probe leaves each block reads, primary side first.
struct ModeBlockLeaves
{
    ProbeValueRow offset;
    ProbeValueRow divisor;
    ProbeValueRow factor;
    ProbeValueRow firstCount;
};
// Indexed by block number and filled by position. All four fields have the same type, so a swapped
// pair would compile without complaint and feed the formulas the wrong leaf.
constexpr ModeBlockLeaves modeBlockLeaves[2] = {
    {ProbeDefinitions::EdgeMarginPrimary, ProbeDefinitions::PitchPrimary, ProbeDefinitions::ElementSizePrimary,
     ProbeDefinitions::ElementCountPrimary},
    {ProbeDefinitions::EdgeMarginSecondary, ProbeDefinitions::PitchSecondary, ProbeDefinitions::ElementSizeSecondary,
     ProbeDefinitions::ElementCountSecondary},
};

// The probe's values the formulas read besides its blocks: the first probe's R, the
// per-sample time of t1, t4 and the value added to t5.
constexpr ProbeValueRow ratioProbeRow = ProbeDefinitions::Frequency;
// The same leaf as lengthAddendRow and as the block's delay and duration, so one change of it
// moves several terms of the total time.
constexpr ProbeValueRow sampleTimeRow = ProbeDefinitions::PulseWidth;
constexpr ProbeValueRow flaggedTimeRow = ProbeDefinitions::AuxiliaryLength;
constexpr ProbeValueRow lengthAddendRow = ProbeDefinitions::PulseWidth;

double probeScanDouble(const ScanNode& scan, int number)
{
    // The cast is to a reference, so a child of another type throws std::bad_cast, which the
    // recompute methods catch.
    return dynamic_cast<const ValueLeaf<double>&>(*scan.child(number)).value();
}

qint32 probeScanInt(const ScanNode& scan, int number)
{
    return dynamic_cast<const ValueLeaf<qint32>&>(*scan.child(number)).value();
}

// What the probe's values are read from, followed by the leaf that reads them.
void followProbeRows(StampParam& stamp, const ProbeNode& probe, std::initializer_list<ProbeValueRow> rows)
{
    for (ProbeValueRow row : rows)
        stamp.addDependencyOnce(probe.definition(row));
}

// Follows the six leaves that probeModeBlock reads. A leaf read there but left out here would
// change without making the result dirty. The block must be 0 or 1, since it indexes the table
// directly.
void followModeBlock(StampParam& stamp, const ProbeNode& probe, int block)
{
    const ModeBlockLeaves& rows = modeBlockLeaves[block];
    followProbeRows(stamp, probe,
                {rows.offset, rows.divisor, rows.factor, rows.firstCount, ProbeDefinitions::ElementOffset,
                 ProbeDefinitions::PulseWidth});
}

void followScanNumbers(StampParam& stamp, ScanNode* scan, std::initializer_list<int> numbers)
{
    for (int number : numbers)
        stamp.addDependencyOnce(scan->child(number));
}

} // namespace

// Counts 3 and 5 at rate 2000 with duration 0.5 give 8 / 2000 * 1000 + 0.5 = 4.5. A zero rate
// gives infinity, or no number when the counts add up to 0.
double ProbeTiming::durationFor(double rate) const
{
    // Added as doubles: the counts a file gives may lie anywhere in their type.
    return (double(firstCount) + double(secondCount)) / rate * ScanProbeConstants::timeScale + duration;
}

ProbeModeBlock probeModeBlock(const ProbeNode& probe, int block)
{
    // Checked before the number indexes the two-entry table.
    if (block != 0 && block != 1)
        throw Exception(QCoreApplication::translate("hmi::model::ProbeModeBlock", "A probe has no mode block %1.")
                            .arg(block),
                        5);
    ParamSysLocker locker(true);
    const ModeBlockLeaves& rows = modeBlockLeaves[block];
    ProbeModeBlock result;
    result.offset = probe.doubleValue(rows.offset);
    result.divisor = probe.doubleValue(rows.divisor);
    result.factor = probe.doubleValue(rows.factor);
    // Delay, second count and duration come from leaves that both blocks share; within the timing
    // only the first count depends on the side.
    result.timing.delay = probe.doubleValue(ProbeDefinitions::PulseWidth);
    result.timing.firstCount = probe.intValue(rows.firstCount);
    result.timing.secondCount = probe.intValue(ProbeDefinitions::ElementOffset);
    result.timing.duration = probe.doubleValue(ProbeDefinitions::PulseWidth);
    return result;
}

ConfigNode* configurationOf(const Param* node)
{
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(node));
    if (!config)
        throw ParamNotFoundException(QCoreApplication::translate("hmi::model::ScanProbeValues",
                                                                 "%1 belongs to no configuration")
                                         .arg(node->objectName()));
    return config;
}

namespace {

// The inspection's probe of node's configuration; the leaf's stamp follows the list and
// the probe's leaves of the block.
const ProbeNode& followedProbe(const Param* node, StampParam& follow, int block)
{
    ConfigNode* config = configurationOf(node);
    // Followed before inspectionProbe can throw: with an empty list the leaf still depends on the
    // list, so a probe added later can make it dirty.
    follow.addDependencyOnce(config->probes());
    const ProbeNode* probe = inspectionProbe(*config);
    followModeBlock(follow, *probe, block);
    return *probe;
}

} // namespace

ProbeNode* inspectionProbe(const ConfigNode& config)
{
    ParamSysLocker locker(true);
    ProbeList* probes = config.probes();
    // A missing list, an empty one and a null first element all end in the same exception, so
    // callers may dereference the result unchecked.
    ProbeNode* probe = probes && probes->elementCount() > 0 ? probes->element(0) : nullptr;
    if (!probe)
        throw ParamNotFoundException(QCoreApplication::translate("hmi::model::ScanProbeValues",
                                                                 "The configuration has no probe to inspect with"));
    return probe;
}

double ratioSquared(const RatioSquaredInputs& in)
{
    // Setting 12, offset 2, probe value 5, divisor 4 and pulse rate 500 give 10 * 10 * 5 / (4 *
    // (1000 / 500)) = 500 / 8 = 62.5. Squaring drops the sign, so a setting below the offset
    // counts like one above it.
    const double difference = in.setting - in.offset;
    return difference * difference * in.probeValue / (in.divisor * (ScanProbeConstants::timeScale / in.pulseRate));
}

// --- the squared ratio -----------------------------------------------------------------

ScanRatioSquaredLeaf::ScanRatioSquaredLeaf(Param* parent, const QString& name, ScanNode* scan)
    : UnguardedResult(parent, name)
    , m_scan(scan)
{
    ParamSysLocker locker;
    // Only the scan's side is followed here. Which probe leaves matter depends on the mode block,
    // so recompute adds those.
    followScanNumbers(stamp(), scan, {2, 7, 80});
    if (Param* settings = scan->inspectionSettings())
        stamp().addDependencyOnce(settings);
}

// Both modeFactor and recompute come through here, so an override changes the factor and the ratio
// together.
ProbeModeBlock ScanRatioSquaredLeaf::probeModeNode(const ProbeNode& probe) const
{
    return probeModeBlock(probe, m_scan->modeBlock());
}

double ScanRatioSquaredLeaf::modeFactor() const
{
    try {
        return probeModeNode(*inspectionProbe(*configurationOf(this))).factor;
    } catch (const std::exception&) {
        // Zero here, unlike ProbeModeFactor::of, which answers its fallback of 1 on failure.
        return 0.0;
    }
}

bool ScanRatioSquaredLeaf::recompute() const
{
    ParamSysLocker locker(true);
    // Recompute is const, yet following a node changes the stamp, hence the cast.
    auto& follow = const_cast<StampParam&>(stamp());
    try {
        const ProbeNode* probe = &followedProbe(this, follow, m_scan->modeBlock());
        const ProbeModeBlock block = probeModeNode(*probe);
        // This value comes from the probe the scan itself references, which need not be the
        // inspection's probe, so its leaf is followed separately.
        const ProbeNode* first = m_scan->probeRef().typedTarget();
        followProbeRows(follow, *first, {ratioProbeRow});
        auto* settings = dynamic_cast<ScanSettingsBlock*>(m_scan->inspectionSettings());
        if (!settings)
            throw ParamNotFoundException(QCoreApplication::translate("hmi::model::ScanProbeValues",
                                                                     "The scan has no inspection settings"));
        RatioSquaredInputs in;
        in.setting = settings->settingLimit()->value();
        // Offset and divisor go through virtual functions, so a derived leaf can replace either
        // and keep the formula.
        in.offset = offsetOf(block);
        in.probeValue = first->doubleValue(ratioProbeRow);
        in.divisor = divisorOf(block);
        in.pulseRate = probeScanDouble(*m_scan, 80);
        store(ratioSquared(in));
        return true;
    } catch (const std::exception&) {
        // Returning false leaves the leaf dirty, so the next read tries again even if no followed
        // node has changed.
        store(0.0);
        return false;
    }
}

// --- the total time --------------------------------------------------------------------

ScanTotalTimeLeaf::ScanTotalTimeLeaf(Param* parent, const QString& name, ScanNode* scan)
    : UnguardedResult(parent, name)
    , m_scan(scan)
{
    ParamSysLocker locker;
    // Holds each child that recompute reads by number. A new read there needs its number here too,
    // or the stored time goes stale.
    followScanNumbers(stamp(), scan, {2, 5, 12, 14, 33, 50, 61, 68, 70, 71});
}

bool ScanTotalTimeLeaf::recompute() const
{
    ParamSysLocker locker(true);
    auto& follow = const_cast<StampParam&>(stamp());
    try {
        // 1. The probe and its block (the first for kinds 0 and 1).
        const int blockNumber = m_scan->modeBlock();
        const ProbeNode* probe = &followedProbe(this, follow, blockNumber);
        // The block's own rows do not include the flagged time, so these are followed as well;
        // rows already followed are not added twice.
        followProbeRows(follow, *probe, {sampleTimeRow, flaggedTimeRow, lengthAddendRow});
        const ProbeTiming timing = probeModeBlock(*probe, blockNumber).timing;
        // 2. The rate, the sample count and the probe's time per sample.
        const double f = probeScanDouble(*m_scan, 12);
        const auto c = unsigned(probeScanInt(*m_scan, 50));
        TotalTimeInputs in;
        in.probeTime = probe->doubleValue(sampleTimeRow) * double(c);
        // 3. There and back to the start of the range.
        in.travel = 2.0 * (probeScanDouble(*m_scan, 33) / probeScanDouble(*m_scan, 14));
        // 4. to 6.
        const bool flag = probeScanInt(*m_scan, 61) == 1 && probeScanInt(*m_scan, 5) == 0;
        // One flag governs this term and the next: child 61 must be 1 and child 5 must be 0,
        // otherwise both are 0.
        in.optionalDelay = timing.optionalDelay(flag);
        in.flaggedTime = flag ? probe->doubleValue(flaggedTimeRow) : 0.0;
        // 7. and 8.
        in.alignedLength = m_scan->isKind0or1() ? probeScanDouble(*m_scan, 71) : 0.0;
        // The same rate f sets both the cycle and the length of the pulse within it.
        in.cycle = cycleTime(c, f, timing.durationFor(f));
        // 9. and 10.
        in.alignedEnd = probeScanDouble(*m_scan, 70);
        in.timeOffset = probeScanDouble(*m_scan, 68);
        in.probeValue = probe->doubleValue(lengthAddendRow);
        // A zero in child 14 makes the travel term infinite or no number; that is stored as it
        // comes and still counts as success.
        store(scanTotalTime(in));
        return true;
    } catch (const std::exception&) {
        store(0.0);
        return false;
    }
}

// --- the mode factor -------------------------------------------------------------------

double ProbeModeFactor::of(const ScanNode& scan)
{
    try {
        const ConfigNode* config = scan.config();
        if (!config)
            return constant();
        return probeModeBlock(*inspectionProbe(*config), scan.isBound() ? 0 : 1).factor;
    } catch (const std::exception&) {
        return constant();
    }
}

// --- the flags -------------------------------------------------------------------------

WedgeModeFlagLeaf::WedgeModeFlagLeaf(Param* parent, const QString& name)
    : DerivedLeaf<bool>(parent, name)
{
}

// For example, (1, true, 2) holds, while (1, true, 1) and (0, true, 2) do not.
bool WedgeModeFlagLeaf::holds(int shape, bool hasElements, int contactShape)
{
    return shape == partShape && hasElements && contactShape == cylinderContact;
}

bool WedgeModeFlagLeaf::recompute() const
{
    ParamSysLocker locker(true);
    auto& follow = const_cast<StampParam&>(stamp());
    try {
        ConfigNode* config = configurationOf(this);
        PartEnumLeaf* shape = config->part()->shape();
        follow.addDependencyOnce(shape);
        follow.addDependencyOnce(config->probes());
        // Only whether the shape is value 1 matters; anything else becomes 0, which holds rejects.
        const int shapeValue = shape->isValue1() ? partShape : 0;
        ProbeNode* probe = inspectionProbe(*config);
        auto* hasElements =
            dynamic_cast<DerivedLeaf<bool>*>(probe->geometry()->definition(ProbeGeometryDefinitions::HasElements));
        // Thrown within this function's own try block, so it ends as a stored false.
        if (!hasElements)
            throw ParamNotFoundException(QCoreApplication::translate("hmi::model::ScanProbeValues",
                                                                     "The probe's geometry has no element flag"));
        follow.addDependencyOnce(hasElements);
        // Read through its value: refreshed, and stamped anew, when dirty.
        const bool elements = hasElements->value();
        // The list is followed as well as the wedge's contact shape, so that a change of the list
        // also makes the flag dirty.
        follow.addDependencyOnce(probe->wedgeList());
        WedgeNode* wedge = probe->wedge();
        follow.addDependencyOnce(&wedge->contactShape);
        store(holds(shapeValue, elements, wedge->contactShape.value()));
    } catch (const std::exception&) {
        store(false);
    }
    // True even after a failure: false is then a settled answer, kept until a followed node
    // changes, whereas the double leaves stay dirty.
    return true;
}

ReferencedFlagLeaf::ReferencedFlagLeaf(Param* parent, const QString& name, const QString& referenceName,
                                       const QString& flagName)
    : DerivedLeaf<bool>(parent, name)
    , m_referenceName(referenceName)
    , m_flagName(flagName)
{
    ParamSysLocker locker;
    // Searches the siblings by name, so a reference that does not exist yet is simply not
    // followed; recompute follows it once it is found.
    if (Param* owner = parentParam())
        for (Param* child : owner->children())
            if (child->objectName() == referenceName)
                stamp().addDependency(child);
}

bool ReferencedFlagLeaf::recompute() const
{
    ParamSysLocker locker(true);
    auto& follow = const_cast<StampParam&>(stamp());
    bool flag = false;
    try {
        Param* owner = parentParam();
        auto* reference = owner ? dynamic_cast<ParamRef*>(owner->child(m_referenceName)) : nullptr;
        if (reference) {
            // Following the reference as well as the flag lets a change of target make this leaf
            // dirty.
            follow.addDependencyOnce(reference);
            Param* target = reference->target();
            if (auto* leaf = dynamic_cast<ValueLeaf<bool>*>(target->child(m_flagName))) {
                follow.addDependencyOnce(leaf);
                flag = leaf->value();
            }
        }
    } catch (const std::exception&) {
        flag = false;
    }
    store(flag);
    return true;
}

} // namespace hmi::model
