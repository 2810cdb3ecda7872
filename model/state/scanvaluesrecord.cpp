#include "model/state/scanvaluesrecord.h"

#include "model/config/scanattachments.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scannode.h"
#include "model/config/scanentry.h"
#include "param/paramsys.h"

#include "base/exception.h"

#include <QCoreApplication>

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

// Every scan carries its record from the moment it is built: the cursors read it.
void scanvaluesrecordMake(ScanNode& scan, const QString& name)
{
    (new ScanValuesRecord(scan.entry(), name))->followScan(&scan);
}

// A traced beam path (x, y, z per point, the part's axes) as the cursors read it: in the
// path's axes, each point with the length travelled to it.
PathPolyline scanvaluesrecordPath(const QVector<double>& points)
{
    QVector<PathEntry> entries;
    entries.reserve(points.size() / 3);
    double length = 0.0;
    std::array<double, 3> previous{};
    for (int i = 0; i + 2 < points.size(); i += 3) {
        const std::array<double, 3> point{points[i], points[i + 1], points[i + 2]};
        if (!entries.isEmpty())
            length += std::sqrt((point[0] - previous[0]) * (point[0] - previous[0]) +
                                (point[1] - previous[1]) * (point[1] - previous[1]) +
                                (point[2] - previous[2]) * (point[2] - previous[2]));
        const std::array<double, 3> swapped = swapAxes(point);
        entries.append(PathEntry{length, {float(swapped[0]), float(swapped[1]), float(swapped[2])}});
        previous = point;
    }
    return PathPolyline(entries);
}

[[maybe_unused]] const bool scanvaluesrecordAttached =
    (addScanAttachment(ScanValuesRecord::nodeName, &scanvaluesrecordMake), true);

} // namespace

template <typename Record>
void RecordTableParam<Record>::setRecords(const QVector<Record>& records)
{
    ParamSysLocker locker;
    m_records = records;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
}

template <typename Record>
void RecordTableParam<Record>::markDue()
{
    ParamSysLocker locker;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
}

template class RecordTableParam<IndexGeometryRecord>;
template class RecordTableParam<double>;
template class RecordTableParam<PathPolyline>;

ScanValuesRecord::ScanValuesRecord(Param* parent, const QString& name)
    : Param(parent, name)
{
    ParamSysLocker locker;
    for (size_t i = 0; i < m_ints.size(); ++i)
        m_ints[i] = std::make_unique<hmi::param::IntLeaf>(this, QLatin1String(valuesIntNames[i]), 0);
    for (size_t i = 0; i < m_doubles.size(); ++i)
        m_doubles[i] = std::make_unique<hmi::param::DoubleLeaf>(this, QLatin1String(valuesDoubleNames[i]), 0.0);
    m_indexGeometry = std::make_unique<RecordTableParam<IndexGeometryRecord>>(this, QStringLiteral("indexGeometry"));
    m_secondTable = std::make_unique<RecordTableParam<double>>(this, QStringLiteral("secondTable"));
    m_pathList = std::make_unique<RecordTableParam<PathPolyline>>(this, QStringLiteral("pathList"));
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
    if (m_scan || !scan)
        return;
    m_scan = scan;
    // The outlines and the paths follow the laws (and the ranges they are drawn over).
    addDependency(&scan->beamTable());
    addDependency(scan->child(64));
    m_indexGeometry->setRefresher([this] { computeFromScan(); });
    m_pathList->setRefresher([this] { computeFromScan(); });
    m_due = true;
}

void ScanValuesRecord::dependencyChanged(Param* source)
{
    if (m_scan && (source == &m_scan->beamTable() || source == m_scan->child(64))) {
        m_due = true;
        m_indexGeometry->markDue();
        m_pathList->markDue();
    }
    Param::dependencyChanged(source);
}

void ScanValuesRecord::computeFromScan()
{
    ParamSysLocker locker;
    if (!m_due || !m_scan)
        return;
    m_due = false;
    BeamOutlineTable& outlines = m_scan->beamTable();
    outlines.refresh();
    QVector<IndexGeometryRecord> geometry;
    const QVector<BeamOutlineRecord> outlineRecords = outlines.first();
    geometry.reserve(outlineRecords.size());
    for (const BeamOutlineRecord& outline : outlineRecords) {
        IndexGeometryRecord record;
        static_assert(std::tuple_size<decltype(record.v)>::value == BeamOutlineRecord::FieldCount);
        std::copy(std::begin(outline.values), std::end(outline.values), record.v.begin());
        geometry << record;
    }
    auto* pathTable = m_scan->childAs<BeamPathTable>(64);
    pathTable->refresh();
    QVector<PathPolyline> paths;
    for (const QVector<double>& points : pathTable->first())
        paths << scanvaluesrecordPath(points);
    m_indexGeometry->storeComputed(geometry);
    m_pathList->storeComputed(paths);
    intMember(RecordCount).setValue(geometry.size());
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
