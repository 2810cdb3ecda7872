#include "model/state/scanvaluesrecord.h"

#include "model/config/scanattachments.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scannode.h"
#include "model/config/scanentry.h"
#include "model/config/scanvariantc.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr const char* valuesIntNames[] = {"kind", "scanInt", "unitBound", "recordCount", "stepCount", "levelSwitch",
                                          "scanFlag"};
constexpr const char* valuesDoubleNames[] = {"scanValue",  "widthBound", "lineStart", "lineEnd",    "originX",
                                             "originY",    "originZ",    "divisor",   "pathOrigin", "pathStep",
                                             "samplePeriod", "timeOffset", "referenceTime", "timeCorrection",
                                             "separation", "velocity", "levelFirst", "levelSecond", "levelThird",
                                             "sampleStep", "distanceLimit", "modeLow", "modeHigh", "modeStep"};
static_assert(std::size(valuesIntNames) == ScanValuesRecord::IntMemberCount);
static_assert(std::size(valuesDoubleNames) == ScanValuesRecord::DoubleMemberCount);

// The beam paths the first probe's laws trace (the scan's child of that number).
constexpr int scanvaluesrecordFirstPathsChild = 64;
constexpr double scanvaluesrecordRadiansPerDegree = M_PI / 180.0;

// The scan's settings its timing is computed from, by child number: the sampling rate
// (samples per microsecond), the sound velocity (m/s), the window's start and range
// (sound paths in mm at that velocity) and the samples of one recorded trace.
enum TimingSource { RateSource, VelocitySource, StartSource, RangeSource, SamplesSource, TimingSourceCount };
constexpr int scanvaluesrecordTimingChildren[TimingSourceCount] = {12, 14, 33, 34, 40};
// The scan's velocity in m/s as mm per microsecond.
constexpr double scanvaluesrecordMillimetresPerMicrosecond = 1.0e-3;

template <typename T>
T scanvaluesrecordRead(const QPointer<Param>& source)
{
    const auto* leaf = dynamic_cast<const hmi::param::ValueLeaf<T>*>(source.data());
    return leaf ? leaf->value() : T();
}

// Every scan carries its record from the moment it is built: the cursors read it.
void scanvaluesrecordMake(ScanNode& scan, const QString& name)
{
    (new ScanValuesRecord(scan.entry(), name))->followScan(&scan);
}

[[maybe_unused]] const bool scanvaluesrecordAttached =
    (addScanAttachment(ScanValuesRecord::nodeName, &scanvaluesrecordMake), true);

// One record per law: the law's outline, its angles in radians. The angle value is the
// law's steering angle, the value the scan maps back to a law, so that a point keeps its
// law when it goes from law to angle and back; a table without it keeps the outline's.
QVector<IndexGeometryRecord> scanvaluesrecordGeometry(ScanNode& scan)
{
    BeamOutlineTable& outlines = scan.beamTable();
    outlines.refresh();
    const QVector<BeamOutlineRecord> outlineRecords = outlines.first();
    const QVector<LawRecord> laws = scan.lawTable().records();
    const bool steered = laws.size() == outlineRecords.size();
    QVector<IndexGeometryRecord> geometry;
    geometry.reserve(outlineRecords.size());
    static_assert(std::tuple_size<decltype(IndexGeometryRecord::v)>::value == BeamOutlineRecord::FieldCount);
    for (int i = 0; i < outlineRecords.size(); ++i) {
        IndexGeometryRecord record;
        std::copy(std::begin(outlineRecords[i].values), std::end(outlineRecords[i].values), record.v.begin());
        for (const int angle : {3, 9})
            record.v[size_t(angle)] *= scanvaluesrecordRadiansPerDegree;
        record.v[18] = (steered ? laws[i].position[1] : record.v[18]) * scanvaluesrecordRadiansPerDegree;
        geometry << record;
    }
    return geometry;
}

// A traced beam path (x, y, z per point, the part's axes) as the cursors read it: in the
// path's axes, each point with the length travelled to it.
PathPolyline scanvaluesrecordPath(const QVector<double>& points)
{
    PathPolyline path;
    path.reserve(points.size() / 3);
    double length = 0.0;
    std::array<double, 3> previous{};
    for (int i = 0; i + 2 < points.size(); i += 3) {
        const std::array<double, 3> point{points[i], points[i + 1], points[i + 2]};
        // The lengths come from the part's points in double, not from the float copies.
        const double segment = path.isEmpty()
            ? 0.0
            : std::hypot(point[0] - previous[0], point[1] - previous[1], point[2] - previous[2]);
        length += segment;
        const std::array<double, 3> swapped = swapAxes(point);
        hmi::geometry::tracing::PathPoint entry;
        entry.point = Vector3f(float(swapped[0]), float(swapped[1]), float(swapped[2]));
        entry.cumulativeLength = length;
        entry.segmentLength = segment;
        path.append(entry);
        previous = point;
    }
    return path;
}

// Each law's path starts where the law leaves the wedge: the scan's start distance and
// its samples count from there, as its beam outline does, so that a sample's sound path
// finds its point on either.
QVector<PathPolyline> scanvaluesrecordPaths(ScanNode& scan)
{
    auto* table = scan.childAs<BeamPathTable>(scanvaluesrecordFirstPathsChild);
    table->refresh();
    QVector<PathPolyline> paths;
    for (const QVector<double>& points : table->first())
        paths << scanvaluesrecordPath(points);
    return paths;
}

// The record count: the index geometry's, until an owner sets a count of its own. It
// tells its observers when the geometry becomes due, and computes nothing itself.
class ScanValuesRecordCountLeaf : public hmi::param::IntLeaf
{
    using IntLeaf = hmi::param::IntLeaf;

public:
    ScanValuesRecordCountLeaf(Param* parent, const QString& name)
        : IntLeaf(parent, name, 0)
    {
    }
    void followGeometry(RecordTableParam<IndexGeometryRecord>* geometry)
    {
        m_geometry = geometry;
        addDependency(geometry);
    }
    qint32 value() const override
    {
        ParamSysLocker locker;
        if (m_ownerSet || !m_geometry)
            return IntLeaf::value();
        return m_geometry->count();
    }
    bool setValue(const qint32& value) override
    {
        ParamSysLocker locker;
        if (isWriteProtected())
            return false;
        const qint32 answered = this->value();
        m_ownerSet = true;
        if (IntLeaf::setValue(value))
            return true;
        // The stored value was the owner's already, but the answer was the geometry's.
        if (answered == value)
            return false;
        setSerial(hmi::param::nextSerial());
        notifyObservers(false);
        return true;
    }
    void dependencyChanged(Param* source) override
    {
        if (source == m_geometry.data() && !m_ownerSet) {
            setSerial(hmi::param::nextSerial());
            notifyObservers(false);
            return;
        }
        IntLeaf::dependencyChanged(source);
    }

private:
    // Guarded: the record deletes its tables before its leaves.
    QPointer<RecordTableParam<IndexGeometryRecord>> m_geometry;
    bool m_ownerSet = false;
};

} // namespace

template <typename Record>
void RecordTableParam<Record>::follow(Param* source, Compute compute)
{
    ParamSysLocker locker;
    if (m_source)
        removeDependency(m_source);
    m_source = source;
    m_compute = std::move(compute);
    m_due = true;
    if (source)
        addDependency(source);
}

template <typename Record>
void RecordTableParam<Record>::refresh()
{
    ParamSysLocker locker;
    if (!m_due || !m_compute)
        return;
    // A source that is gone leaves nothing to compute from.
    m_records = m_source ? m_compute() : QVector<Record>();
    m_due = false;
}

template <typename Record>
const QVector<Record>& RecordTableParam<Record>::records() const
{
    const_cast<RecordTableParam*>(this)->refresh();
    return m_records;
}

template <typename Record>
void RecordTableParam<Record>::setRecords(const QVector<Record>& records)
{
    ParamSysLocker locker;
    if (m_source)
        removeDependency(m_source);
    m_source = nullptr;
    m_compute = nullptr;
    m_due = false;
    m_records = records;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
}

template <typename Record>
void RecordTableParam<Record>::markDue()
{
    ParamSysLocker locker;
    if (!m_compute || m_due)
        return;
    m_due = true;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
}

template <typename Record>
void RecordTableParam<Record>::dependencyChanged(Param* source)
{
    if (m_compute && source == m_source) {
        // Told once until the next read: a load changes the laws' sources one by one.
        if (m_due)
            return;
        m_due = true;
        setSerial(hmi::param::nextSerial());
    }
    Param::dependencyChanged(source);
}

template <typename Record>
void RecordTableParam<Record>::revert()
{
    if (m_compute && isChanged())
        m_due = true;
    Param::revert();
}

template class RecordTableParam<IndexGeometryRecord>;
template class RecordTableParam<double>;
template class RecordTableParam<PathPolyline>;

ScanValuesRecord::ScanValuesRecord(Param* parent, const QString& name)
    : Param(parent, name)
{
    ParamSysLocker locker;
    for (size_t i = 0; i < m_ints.size(); ++i) {
        if (i == RecordCount)
            m_ints[i] = std::make_unique<ScanValuesRecordCountLeaf>(this, QLatin1String(valuesIntNames[i]));
        else
            m_ints[i] = std::make_unique<hmi::param::IntLeaf>(this, QLatin1String(valuesIntNames[i]), 0);
    }
    for (size_t i = 0; i < m_doubles.size(); ++i)
        m_doubles[i] = std::make_unique<hmi::param::DoubleLeaf>(this, QLatin1String(valuesDoubleNames[i]), 0.0);
    m_indexGeometry = std::make_unique<RecordTableParam<IndexGeometryRecord>>(this, QStringLiteral("indexGeometry"));
    m_secondTable = std::make_unique<RecordTableParam<double>>(this, QStringLiteral("secondTable"));
    m_pathList = std::make_unique<RecordTableParam<PathPolyline>>(this, QStringLiteral("pathList"));
    static_cast<ScanValuesRecordCountLeaf*>(m_ints[RecordCount].get())->followGeometry(m_indexGeometry.get());
}

ScanValuesRecord::~ScanValuesRecord()
{
    ParamSysLocker locker;
    m_pathList.reset();
    m_secondTable.reset();
    m_indexGeometry.reset();
    for (auto it = m_doubles.rbegin(); it != m_doubles.rend(); ++it)
        it->reset();
    for (auto it = m_ints.rbegin(); it != m_ints.rend(); ++it)
        it->reset();
}

double ScanValuesRecord::sampleEnd() const
{
    ParamSysLocker locker;
    return doubleMember(PathOrigin).value() + doubleMember(PathStep).value();
}

ScanValuesRecord* ScanValuesRecord::ofOrNull(const ScanNode* scan)
{
    // Every cursor point asks for the record several times per move: the name is made once
    // and looked up once.
    static const QString name = QLatin1String(nodeName);
    ParamSysLocker locker;
    ScanEntry* entry = scan ? scan->entry() : nullptr;
    return entry ? dynamic_cast<ScanValuesRecord*>(entry->tryChild(name)) : nullptr;
}

ScanValuesRecord* ScanValuesRecord::of(const ScanNode* scan)
{
    ScanValuesRecord* record = ofOrNull(scan);
    if (!record)
        throw Exception(QCoreApplication::translate("hmi::model::ScanValuesRecord", "The scan has no values record"),
                        WrongTypeError);
    return record;
}

ScanValuesRecord* ScanValuesRecord::attach(ScanNode* scan)
{
    ParamSysLocker locker;
    ScanEntry* entry = scan->entry();
    if (entry->hasChild(QLatin1String(nodeName)))
        return of(scan);
    auto* record = new ScanValuesRecord(entry, QLatin1String(nodeName));
    record->followScan(scan);
    return record;
}

void ScanValuesRecord::followScan(ScanNode* scan)
{
    ParamSysLocker locker;
    m_indexGeometry->follow(&scan->beamTable(), [scan] { return scanvaluesrecordGeometry(*scan); });
    m_pathList->follow(scan->child(scanvaluesrecordFirstPathsChild),
                       [scan] { return scanvaluesrecordPaths(*scan); });
    for (const QPointer<Param>& source : std::as_const(m_timingSources))
        if (source)
            removeDependency(source);
    m_timingSources.clear();
    for (const int child : scanvaluesrecordTimingChildren) {
        Param* source = scan->child(child);
        m_timingSources << source;
        addDependency(source);
    }
    if (m_separationSource)
        removeDependency(m_separationSource);
    m_separationSource = nullptr;
    if (auto* pair = dynamic_cast<ScanNodeVariantC*>(scan)) {
        m_separationSource = &pair->probeSeparation;
        addDependency(m_separationSource);
    }
    updateTiming();
}

void ScanValuesRecord::dependencyChanged(Param* source)
{
    if ((source && source == m_separationSource)
        || std::find(m_timingSources.cbegin(), m_timingSources.cend(), source) != m_timingSources.cend()) {
        updateTiming();
        return;
    }
    Param::dependencyChanged(source);
}

// The sample axis is the scan's window: sample 0 at its start, the last sample at its
// end, one step per sample period. The depth source reads a position along the trace
// as the value sources do, 0 at the first sample and 1 at the last: its period is the
// window's time and its offset the time of the first sample, so that its depth is the
// window's sound path. A pulse-echo scan has no reference time, correction or separation;
// a pitch-catch scan's separation is its probes', so that its depths are those under the
// middle of the pair.
void ScanValuesRecord::updateTiming()
{
    ParamSysLocker locker;
    if (m_timingSources.size() != TimingSourceCount)
        return;
    double rate = 0.0;
    double velocity = 0.0;
    double start = 0.0;
    double range = 0.0;
    qint32 samples = 0;
    double separation = 0.0;
    try {
        rate = scanvaluesrecordRead<double>(m_timingSources[RateSource]);
        velocity = scanvaluesrecordRead<double>(m_timingSources[VelocitySource]) * scanvaluesrecordMillimetresPerMicrosecond;
        start = scanvaluesrecordRead<double>(m_timingSources[StartSource]);
        range = scanvaluesrecordRead<double>(m_timingSources[RangeSource]);
        samples = scanvaluesrecordRead<qint32>(m_timingSources[SamplesSource]);
        if (const auto* pair = dynamic_cast<const hmi::param::DerivedLeaf<double>*>(m_separationSource.data()))
            separation = pair->value();
    } catch (const Exception& e) {
        // A scan half read (a load under way) is read again at its next change.
        logDebug(QStringLiteral("%1: the scan's timing is not read: %2").arg(path(), e.message()));
        return;
    }
    const bool timed = std::isfinite(rate) && rate > 0.0 && std::isfinite(velocity) && velocity > 0.0
                       && std::isfinite(start) && std::isfinite(range) && samples >= 2;
    const int steps = timed ? samples - 1 : 0;
    if (!std::isfinite(separation) || separation < 0.0)
        separation = 0.0;
    const QVector<double> timing = {rate, velocity, start, range, double(samples), separation};
    if (timing == m_writtenTiming)
        return;
    m_writtenTiming = timing;
    auto set = [this](DoubleMember member, double value) { doubleMember(member).setValue(value); };
    set(PathOrigin, timed ? start : 0.0);
    set(PathStep, timed ? range : 0.0);
    set(SampleStep, timed ? range / steps : 0.0);
    intMember(StepCount).setValue(steps);
    set(SamplePeriod, timed ? 2.0 * range / velocity : 0.0);
    set(TimeOffset, timed ? 2.0 * start / velocity : 0.0);
    set(ReferenceTime, 0.0);
    set(TimeCorrection, 0.0);
    set(Separation, timed ? separation : 0.0);
    set(Velocity, timed ? velocity : 0.0);
}

Param* ScanValuesRecord::referencedNode() const
{
    ParamSysLocker locker;
    const ScanNode* scan = scanOf(parentParam());
    if (!scan)
        throw Exception(QCoreApplication::translate("hmi::model::ScanValuesRecord", "The values record belongs to no scan"),
                        WrongTypeError);
    return scan->probeRef().target();
}

} // namespace hmi::model
