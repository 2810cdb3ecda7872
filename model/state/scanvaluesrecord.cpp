#include "model/state/scanvaluesrecord.h"

#include "model/config/scanattachments.h"
#include "model/config/scannode.h"
#include "model/config/scanentry.h"
#include "param/paramsys.h"

#include "base/exception.h"

#include <QCoreApplication>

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
    new ScanValuesRecord(scan.entry(), name);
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
    return new ScanValuesRecord(entry, QLatin1String(nodeName));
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
