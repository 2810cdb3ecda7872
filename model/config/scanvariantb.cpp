/*
 * Turns a start, an end and a step, or the records of a table, into the position and group of a
 * scan, and writes them converted to the scan descriptor. Settings flow forward through small
 * rules: start, end and step give the snapped end, that and the table give the effective limits,
 * and these with the stored index and count give the current value and the group extent. Writing a
 * current value or an extent runs backwards: it is turned into an index or a count, and the shown
 * value is computed again from that. The constructor wires this order of recomputation.
 */
#include "model/config/scanvariantb.h"

#include "base/numeric.h"
#include "model/config/dualprobescan.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"

#include <QtMath>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace hmi::model {

using namespace hmi::param;

namespace rangescan {

namespace {

// A range this fraction of a step longer than whole steps still ends on its last step.
constexpr double snappedEndStepMargin = 1e-6;

} // namespace

// Moves the end up to the next grid point counted from start: 40 to 70 by 7 is 4.29 steps, so 5
// steps and an end of 75. On false, snapped keeps what the caller put in it.
bool snappedEnd(double start, double end, double step, double& snapped)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return false;
    // A range of a whole number of steps divides a rounding above that number (0.6 / 0.1
    // is 6.000000000000001); it ends on its end, not a step past it.
    const double count = std::ceil(std::abs(end - start) / step - snappedEndStepMargin);
    // Tested before the cast below, since converting a double beyond the int range is undefined.
    if (!std::isfinite(count) || count > double(std::numeric_limits<int>::max()))
        return false;
    snapped = start + double(int(count)) * step;
    return true;
}

// Rounds to the nearest index, leaving index untouched when q is not finite or reaches the limits
// of int.
bool roundedIndex(double q, int& index)
{
    if (!std::isfinite(q) || q >= double(std::numeric_limits<int>::max()) ||
        q <= double(std::numeric_limits<int>::min()))
        return false;
    index = qRound(q);
    return true;
}

} // namespace rangescan

namespace {

using namespace rangescan;

// A record index held within a table of size records.
int clampedRecord(qint64 index, int size)
{
    // The inner qMax keeps the bounds in order for an empty table, which then gives 0; callers
    // must still test for an empty table before they index it.
    return int(qBound<qint64>(0, index, qMax(size - 1, 0)));
}

bool snappedEndRule(const ScanNodeVariantB& scan, double& value)
{
    if (scan.isTableDriven()) {
        value = scan.rangeEnd.value();
        return true;
    }
    // A step that is not positive has no grid: the value stays and the leaf dirty.
    return snappedEnd(scan.rangeStart.value(), scan.rangeEnd.value(), scan.rangeStep.value(), value);
}

// The later of the range start and the first record: start 40 with a first record at 42 gives 42.
// Without records the start stands and counts as computed.
bool effectiveFirstRule(const ScanNodeVariantB& scan, double& value)
{
    const QVector<double> table = scan.tableValues();
    const double start = scan.rangeStart.value();
    value = !table.isEmpty() && table.first() > start ? table.first() : start;
    return true;
}

// The earlier of the snapped end and the last record. Unlike the first limit, an empty table
// counts as a failed computation here, with the snapped end as the fallback.
bool effectiveLastRule(const ScanNodeVariantB& scan, double& value)
{
    const double snapped = scan.rangeEndSnapped.value();
    const QVector<double> table = scan.tableValues();
    value = snapped;
    if (table.isEmpty())
        return false;
    value = qMin(snapped, table.last());
    return true;
}

// With a table the value is the indexed record itself, held within the table; otherwise it is
// counted from the effective first, so index 3 at 40 by 0.5 gives 41.5.
bool currentValueRule(const ScanNodeVariantB& scan, double& value)
{
    // Read as the index of a record: a negative index counts as the first.
    const qint64 index = qMax<qint64>(0, scan.indexLeaf().value());
    if (scan.isTableDriven()) {
        const QVector<double> table = scan.tableValues();
        value = table.isEmpty() ? scan.rangeStart.value() : table[clampedRecord(index, table.size())];
        return true;
    }
    value = scan.effectiveFirst.value() + double(index) * scan.rangeStep.value();
    return true;
}

// Distance from the first to the last record of the group. With records 40, 42, 44, 46, a current
// value of 42 and a count of 3 the group is records 1 to 3 and the extent 4.
bool groupExtentRule(const ScanNodeVariantB& scan, double& value)
{
    const QVector<double> table = scan.tableValues();
    if (table.isEmpty()) {
        value = 0.0;
        return true;
    }
    const int first = clampedRecord(scan.tableLowerBound(scan.currentValue.value()), table.size());
    const qint64 count = scan.countLeaf().value();
    // Added in 64 bits so that a large count cannot overflow before it is clamped to the last
    // record.
    const int last = clampedRecord(qint64(first) + count - 1, table.size());
    value = table[last] - table[first];
    return true;
}

} // namespace

// --- members ------------------------------------------------------------------------------------

RangeSettingLeaf::RangeSettingLeaf(Param* parent, const QString& name, ScanNodeVariantB* owner, double initial,
                                   bool gatedByCurvedCode)
    : DoubleLeaf(parent, name, 0.0, PlainHolder)
    , m_owner(owner)
    , m_gated(gatedByCurvedCode)
{
    // Written straight into both values, so building the leaf does not go through the setter and
    // does not touch the owning file.
    storedValue() = initial;
    committedValue() = initial;
}

// False means refused or already held within settingTolerance; RangeStepLeaf::dependencyChanged
// uses this to tell whether a new value was stored.
bool RangeSettingLeaf::setValue(const double& value)
{
    ParamSysLocker locker(false);
    if (!isStorable(value) || fuzzyEqual(storedValue(), value, settingTolerance) || isWriteProtected())
        return false;
    // Only a value that is stored changes the file: a refused write leaves its worker alone.
    touchOwningFile(this);
    return DoubleLeaf::setValue(value);
}

bool RangeSettingLeaf::isChildActive(const Param* child) const
{
    // A null child asks about the leaf itself. Questions about a child, and leaves built without
    // the gate, are left to the base.
    if (child || !m_gated)
        return DoubleLeaf::isChildActive(child);
    ParamSysLocker locker;
    return m_owner->commonCode() == curvedCode && DoubleLeaf::isChildActive(child);
}

RangeStepLeaf::RangeStepLeaf(Param* parent, const QString& name, ScanNodeVariantB* owner)
    : RangeSettingLeaf(parent, name, owner, 0.0)
{
    setValue(stepDefault);
}

// The step is locked while the scan has the curved code, where dependencyChanged may have set it
// to its minimum. A code that cannot be read counts as locked instead of passing the exception on.
bool RangeStepLeaf::isEditable() const
{
    ParamSysLocker locker;
    if (!RangeSettingLeaf::isEditable())
        return false;
    try {
        return owner()->commonCode() != curvedCode;
    } catch (const std::exception&) {
        return false;
    }
}

// While the table flag is set, a change of the flag or the mode resets the step: to its minimum
// for the curved code, to its default for codes 1, 2 and 5. Other codes keep the step.
void RangeStepLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker(false);
    ScanNodeVariantB* scan = owner();
    if (source == scan->child(32) || source == &scan->scanMode) {
        if (scan->childAs<BoolValueLeaf>(32)->value()) {
            const int code = scan->commonCode();
            bool changed = false;
            if (code == curvedCode)
                changed = setValue(minimum());
            else if (code == 1 || code == 2 || code == 5)
                changed = setValue(defaultValue());
            // The notification below is for the case where no new value was stored.
            if (changed)
                return;
        }
        notifyObservers(false);
        return;
    }
    RangeSettingLeaf::dependencyChanged(source);
}

ArcStepLeaf::ArcStepLeaf(Param* parent, const QString& name, ScanNodeVariantB* owner)
    : RangeSettingLeaf(parent, name, owner, 0.0, true)
{
    setValue(arcStepDefault);
}

// The arc step may not exceed the thickness of the part; without a configuration or a part the
// fixed maximum alone applies.
double ArcStepLeaf::maximum() const
{
    ParamSysLocker locker;
    PartNode* part = owner()->config() ? owner()->config()->part() : nullptr;
    return part ? qMin(arcStepMaximum, part->thickness()->value()) : arcStepMaximum;
}

RangeBoundLeaf::RangeBoundLeaf(Param* parent, const QString& name, ScanNodeVariantB* owner, double initial, bool end)
    : RangeSettingLeaf(parent, name, owner, end ? initial : 0.0)
    , m_end(end)
{
    // The end took its initial value in the base constructor; the start begins at 0.0 and takes
    // its own through the setter. The member m_end is already set by then.
    if (!end)
        setValue(initial);
}

double RangeBoundLeaf::step() const
{
    ParamSysLocker locker;
    return owner()->isTableDriven() ? 1.0 : owner()->rangeStep.value();
}

// The end may not go below the start, so its limit moves with the start; the constructor therefore
// makes the end depend on it.
double RangeBoundLeaf::minimum() const
{
    ParamSysLocker locker;
    return m_end ? owner()->rangeStart.value() : RangeSettingLeaf::minimum();
}

template <typename Base>
RangeDerived<Base>::RangeDerived(Param* parent, const QString& name, ScanNodeVariantB* owner, Rule rule)
    : Base(parent, name)
    , m_owner(owner)
    , m_rule(rule)
{
}

template <typename Base>
bool RangeDerived<Base>::recompute() const
{
    // Starts from the stored value, so a rule that fails without writing, such as the snapped end
    // with a step of 0, leaves the old value in place.
    double value = this->storedValue();
    const bool computed = m_rule(*m_owner, value);
    // A failed computation still shows its fallback while the leaf stays dirty.
    this->store(value);
    return computed;
}

// The member definitions of the template are in this source file, so each base it is used with
// needs its instance here to link.
template class RangeDerived<DerivedLeaf<double>>;
template class RangeDerived<rangescan::CurrentValue>;
template class RangeDerived<rangescan::GroupExtent>;
VORLAN_DEFINED_INSTANCE(RangeBoundLeaf, RangeScanDefinitions, RangeScanDefinitions::RangeStart)
VORLAN_DEFINED_INSTANCE(RangeStepLeaf, RangeScanDefinitions, RangeScanDefinitions::RangeStep)
VORLAN_DEFINED_INSTANCE(ArcStepLeaf, RangeScanDefinitions, RangeScanDefinitions::ArcStep)

CurrentValueLeaf::CurrentValueLeaf(Param* parent, const QString& name, ScanNodeVariantB* owner)
    : RangeDerived(parent, name, owner, &currentValueRule)
{
}

// Stores no value of its own: the request becomes an index. From 40 by 0.5 a request of 41.3 is
// 2.6 steps, rounds to index 3 and reads back as 41.5.
bool CurrentValueLeaf::setValue(const double& requested)
{
    ParamSysLocker locker(false);
    int index = 0;
    if (m_owner->isTableDriven()) {
        const int size = m_owner->tableValues().size();
        if (size == 0)
            return false;
        // The direction of the move from the present value selects the search; its result is
        // clamped to the records.
        const int found = requested - value() > 0 ? m_owner->findRecordFromStart(requested, 1)
                                                   : m_owner->findRecordFromEnd(requested, 1);
        index = clampedRecord(found, size);
    } else {
        const double step = m_owner->rangeStep.value();
        if (!(step > 0.0))
            return false;
        if (!roundedIndex((requested - m_owner->effectiveFirst.value()) / step, index))
            return false;
        // A request before the effective first ends on index 0.
        index = qMax(index, 0);
    }
    return m_owner->indexLeaf().setValue(index);
}

double CurrentValueLeaf::minimum() const
{
    ParamSysLocker locker;
    const QVector<double> table = m_owner->tableValues();
    if (m_owner->isTableDriven() && !table.isEmpty())
        return table.first();
    return m_owner->effectiveFirst.value();
}

double CurrentValueLeaf::maximum() const
{
    ParamSysLocker locker;
    const QVector<double> table = m_owner->tableValues();
    if (m_owner->isTableDriven() && !table.isEmpty())
        return table.last();
    return m_owner->effectiveLast.value();
}

double CurrentValueLeaf::step() const
{
    ParamSysLocker locker;
    return m_owner->rangeStep.value();
}

GroupExtentLeaf::GroupExtentLeaf(Param* parent, const QString& name, ScanNodeVariantB* owner)
    : RangeDerived(parent, name, owner, &groupExtentRule)
{
}

// Turns a width into a record count. With records 40, 42, 44, 46, a current value of 42 and the
// flag off, a width of 3 aims at 45, takes in 42 and 44, and stores a count of 2.
bool GroupExtentLeaf::setValue(const double& width)
{
    ParamSysLocker locker(false);
    const QVector<double> table = m_owner->tableValues();
    const double current = m_owner->currentValue.value();
    const int first = m_owner->tableLowerBound(current);
    const double target = current + width;
    // Starting one past the first record keeps the count at 1 or more when the loop below takes in
    // nothing, also for an empty table.
    int next = first + 1;
    if (!m_owner->childAs<BoolValueLeaf>(32)->value()) {
        while (next < table.size() && (table[next] <= target || fuzzyEqual(table[next], target, tableTolerance)))
            ++next;
    } else {
        const double change = width - value();
        // A change of no more than this fraction of the smallest step is ignored.
        if (std::abs(change) <= step() * extentThreshold)
            return false;
        next = change > 0 ? m_owner->findRecordFromStart(target, 1) : m_owner->findRecordFromEnd(target, 1);
    }
    const int count = qMax(next, 1) - first;
    return m_owner->countLeaf().input().setValue(count);
}

// The widest group runs from the record at the current value to the last one, so the maximum
// shrinks as the current value moves up.
double GroupExtentLeaf::maximum() const
{
    ParamSysLocker locker;
    const QVector<double> table = m_owner->tableValues();
    if (table.isEmpty())
        return 0.0;
    const int first = clampedRecord(m_owner->tableLowerBound(m_owner->currentValue.value()), table.size());
    return table.last() - table[first];
}

double GroupExtentLeaf::step() const
{
    return m_owner->smallestStep();
}

// --- the scan -----------------------------------------------------------------------------------

ScanNodeVariantB::ScanNodeVariantB(ScanEntry* entry, int kindCode)
    : ScanNodeCommon(entry, kindCode)
    , rangeOffset(entry, QStringLiteral("beamOffset"), this, 0.0, true)
    , rangeStep(entry, QStringLiteral("beamStep"), this)
    , arcStep(entry, QStringLiteral("arcStep"), this)
    , rangeStart(entry, QStringLiteral("beamStart"), this, startDefault, false)
    , rangeEnd(entry, QStringLiteral("beamEnd"), this, endDefault, true)
    , rangeEndSnapped(entry, QStringLiteral("beamEndSnapped"), this, &snappedEndRule)
    , effectiveFirst(entry, QStringLiteral("effectiveFirst"), this, &effectiveFirstRule)
    , effectiveLast(entry, QStringLiteral("effectiveLast"), this, &effectiveLastRule)
    , currentValue(entry, QStringLiteral("currentValue"), this)
    , groupExtent(entry, QStringLiteral("groupExtent"), this)
    , pointNode(entry, QStringLiteral("pointNode"))
{
    ParamSysLocker locker;
    Param* tableFlag = child(32);
    Param* table = &lawTable();
    // The offset and the arc step apply only with the curved code, so they follow the mode.
    rangeOffset.addDependency(&scanMode);
    rangeStep.addDependency(&scanMode);
    rangeStep.addDependency(tableFlag);
    arcStep.addDependency(&scanMode);
    rangeStart.addDependency(&rangeStep);
    rangeEnd.addDependency(&rangeStart);
    rangeEnd.addDependency(&rangeStep);
    // Sources are what a rule reads, directly or through another leaf. A rule that starts to read
    // a further leaf needs it added here, or its value is not marked for recomputation.
    for (Param* source : {static_cast<Param*>(&rangeStart), static_cast<Param*>(&rangeEnd),
                          static_cast<Param*>(&rangeStep), tableFlag})
        rangeEndSnapped.addSource(source);
    effectiveFirst.addSource(&rangeStart);
    effectiveFirst.addSource(table);
    effectiveLast.addSource(&rangeEndSnapped);
    effectiveLast.addSource(table);
    // The rule does not read effectiveLast; that source links in the table flag, by way of the
    // snapped end.
    for (Param* source : {static_cast<Param*>(&effectiveFirst), static_cast<Param*>(&effectiveLast),
                          static_cast<Param*>(&rangeStep), static_cast<Param*>(&indexLeaf())})
        currentValue.addSource(source);
    for (Param* source : {table, static_cast<Param*>(&currentValue), static_cast<Param*>(&rangeStep), tableFlag,
                          static_cast<Param*>(&countLeaf())})
        groupExtent.addSource(source);
}

ScanNodeVariantB::~ScanNodeVariantB() = default;

int ScanNodeVariantB::commonCode() const
{
    ParamSysLocker locker;
    return int(scanMode.value());
}

// The index behind the current value is the first law of the range. The cast lets rules that hold
// a const scan share this accessor with the setter that writes through it.
ValueLeaf<qint32>& ScanNodeVariantB::indexLeaf() const
{
    return const_cast<LawRangeFirst&>(rangeA.first);
}

// Readers take the value of this leaf, while the extent's setter writes to its input.
DerivedLeafWithInput<qint32>& ScanNodeVariantB::countLeaf() const
{
    return const_cast<LawRangeCount&>(rangeA.count);
}

// Copies one coordinate of each record into a new vector, so callers fetch it once and keep it.
QVector<double> ScanNodeVariantB::elementValues(int element) const
{
    const QVector<LawRecord> records = lawTable().records();
    QVector<double> values;
    values.reserve(records.size());
    for (const LawRecord& record : records)
        values << record.position[element];
    return values;
}

QVector<double> ScanNodeVariantB::tableValues() const
{
    return elementValues(1);
}

// Index of the first record at or above v, within tableTolerance: in 40, 42, 44 a v of 41 gives 1.
// When none qualifies it returns the size, which is no valid index, so callers clamp it.
int ScanNodeVariantB::tableLowerBound(double v) const
{
    const QVector<double> table = tableValues();
    for (int i = 0; i < table.size(); ++i)
        if (table[i] >= v || fuzzyEqual(table[i], v, tableTolerance))
            return i;
    return table.size();
}

// With the flag set this is the smallest difference between neighbouring records in coordinate 0,
// not the coordinate 1 used for the range: 10, 10.5, 10.8 gives 0.3. With fewer than two records
// it stays at stepSearchStart.
double ScanNodeVariantB::smallestStep() const
{
    ParamSysLocker locker;
    if (!childAs<BoolValueLeaf>(32)->value())
        return rangeStep.value();
    const QVector<double> values = elementValues(0);
    double smallest = stepSearchStart;
    for (int k = 1; k < values.size(); ++k)
        smallest = qMin(smallest, values[k] - values[k - 1]);
    return smallest;
}

// Needs partRadius and partExtent already filled in the record. It throws on anything it cannot
// measure, possibly after writing some fields, and isChildSetValid turns that into an invalid
// scan.
void ScanNodeVariantB::computeArcCounts(ScanDescriptor& record) const
{
    ParamSysLocker locker;
    const double radius = record.partRadius;
    if (!(radius > 0.0) || !std::isfinite(radius))
        throw std::range_error("computeArcCounts: the part has no radius to measure arcs on");
    auto* probe = dynamic_cast<ProbeNode*>(secondProbeRef().target());
    if (!probe)
        throw Exception(secondProbeRef().path() + QStringLiteral(": the reference designates no probe"), NotFoundError);
    WedgeNode* wedge = probe->wedge();
    const double arc = arcLengthOfChord(radius, wedge->length.value());
    double offset = wedge->primaryOffset.value();
    // For these skews the offset counts the other way: an arc of 30 and an offset of 5 give a
    // position of 35 instead of 25.
    if (probe->beam() && probe->beam()->isSkewA3orA4())
        offset = -offset;
    record.probeArcPosition = arc - offset;
    const Vector3 projected = probe->projectOntoCurvedPart();
    const double distance = std::sqrt(projected.x() * projected.x() + projected.z() * projected.z());
    const double toProbe = std::abs(record.probeArcPosition - arcLengthOfChord(radius, distance));
    const double step = arcStep.value();
    record.wedgeArcLength = arc;
    record.arcStepValue = step;
    // The extra one counts both ends of the extent: 10 by 4 is 3 steps and 4 positions. The count
    // to the probe has no such addition, so a distance of 9 by 4 gives 3.
    const double along = std::ceil(record.partExtent / step) + 1.0;
    const double counted = std::ceil(toProbe / step);
    // A step of 0 has already produced an infinity or a NaN above; it is caught here, before the
    // conversion to qint32.
    if (!(step > 0.0) || !std::isfinite(along) || !std::isfinite(counted) ||
        qMax(along, counted) > double(std::numeric_limits<qint32>::max()))
        throw std::range_error("computeArcCounts: the arc counts cannot be represented");
    record.arcCountAlong = qint32(along);
    record.arcCountToProbe = qint32(counted);
}

// True when the first probe's wedge has a mode other than 0 and the outer chord contact shape, on
// a part that passes the test above. A reference to no probe gives false, not an exception.
bool ScanNodeVariantB::flagSource() const
{
    ParamSysLocker locker;
    if (!partValueIs1or2())
        return false;
    auto* probe = dynamic_cast<ProbeNode*>(probeRef().tryTarget());
    if (!probe)
        return false;
    try {
        const WedgeNode* wedge = probe->wedge();
        return int(wedge->wedgeMode.value()) != 0 && wedge->contactShape.value() == outerChordContactShape;
    } catch (const Exception&) {
        // A probe without a wedge is in contact: no section.
    }
    return false;
}

// Each setting is checked before it is copied, and the first invalid one ends the work, so after
// false the record may be partly filled.
bool ScanNodeVariantB::isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                                       const ScanBeamArgument& beam) const
{
    ParamSysLocker locker;
    if (!ScanNodeCommon::isChildSetValid(record, first, second, beam))
        return false;
    constexpr double factor = recordFactorNumerator / recordFactorDenominator;
    if (!rangeStart.isValid())
        return false;
    record.convertedValueFirst = rangeStart.value() * factor;
    if (!rangeEnd.isValid())
        return false;
    // Validity is asked of the end as entered, but the record receives the snapped end.
    record.convertedValueSecond = rangeEndSnapped.value() * factor;
    if (!rangeStep.isValid())
        return false;
    record.convertedStep = rangeStep.value() * factor;
    if (isTableDriven()) {
        PartNode* part = config() ? config()->part() : nullptr;
        if (!part)
            return false;
        // Written before computeArcCounts, which reads both.
        record.partRadius = part->radius()->value();
        record.partExtent = part->thickness()->value();
        record.tableDrivenFlag = true;
        if (commonCode() == curvedCode) {
            try {
                computeArcCounts(record);
            } catch (const std::exception& error) {
                // A probe that cannot be measured on the part makes the scan invalid.
                logWarning(entry()->path() + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
                return false;
            }
            // An offset as long as the wedge's arc or longer leaves no positive position, and the
            // scan is invalid.
            if (record.probeArcPosition <= 0.0)
                return false;
        }
    }
    record.offsetValue = rangeOffset.value();
    return true;
}

} // namespace hmi::model
