/*
 * Derives a chain of cached values from a list of records. The summary walks the list for its
 * extremes, two ranges each pick a pair out of the summary, and a third range turns the sample
 * pair into a span. Each derived node registers the node it draws on as its source, and its
 * values() takes the tree lock and refreshes before it answers, so reading the end of the chain
 * brings the links before it up to date.
 */
#include "model/config/configsubnode.h"

#include "param/paramsys.h"

#include <limits>

namespace hmi::model {

using hmi::param::DerivedParam;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

RecordSummary::RecordSummary(Param* parent, const QString& name, LawRecordList* records)
    : DerivedParam(parent, name)
    , m_records(records)
{
    ParamSysLocker locker;
    addSource(m_records);
}

std::array<double, 4> RecordSummary::values()
{
    ParamSysLocker locker;
    refresh();
    return m_values;
}

bool RecordSummary::recompute()
{
    const LawRecordVector records = m_records->records();
    // Zeros are set before the empty check, so an empty list yields four zeros and the infinities
    // used below never reach a reader.
    m_values = {};
    if (records.isEmpty())
        return true;
    constexpr double none = std::numeric_limits<double>::infinity();
    // Opposite infinities let the first record set all four entries. Levels 20 and 50 with samples
    // 7 and 3 give {20, 50, 3, 7}.
    std::array<double, 4> values{none, -none, none, -none};
    for (const StVectorPair& record : records) {
        const double level = rawToLevelValue(record.shortField);
        values[0] = qMin(values[0], level);
        values[1] = qMax(values[1], level);
        values[2] = qMin(values[2], double(record.intField));
        values[3] = qMax(values[3], double(record.intField));
    }
    m_values = values;
    return true;
}

SummaryRange::SummaryRange(Param* parent, const QString& name, DerivedParam* source, Rule rule)
    : DerivedParam(parent, name)
    , m_source(source)
    , m_rule(rule)
{
    ParamSysLocker locker;
    addSource(m_source);
}

SummaryRange::Pair SummaryRange::values()
{
    ParamSysLocker locker;
    refresh();
    return m_values;
}

bool SummaryRange::recompute()
{
    // The rule calls values() on the source, which locks again while this node's own values() may
    // hold the lock, so the tree lock has to stay recursive.
    m_values = m_rule(*m_source);
    return true;
}

namespace {

// The cast is unchecked: this rule and sampleRange() may only be paired with a RecordSummary,
// sampleSpan() only with a SummaryRange. The ConfigSubNode constructor makes that pairing.
SummaryRange::Pair levelRange(DerivedParam& source)
{
    const auto values = static_cast<RecordSummary&>(source).values();
    return {values[0], values[1]};
}

SummaryRange::Pair sampleRange(DerivedParam& source)
{
    const auto values = static_cast<RecordSummary&>(source).values();
    return {values[2], values[3]};
}

// The span is moved to start at zero: samples from 3 to 7 give {0, 4}, and an empty list gives {0,
// 0}.
SummaryRange::Pair sampleSpan(DerivedParam& source)
{
    const auto range = static_cast<SummaryRange&>(source).values();
    return {0.0, range[1] - range[0]};
}

} // namespace

ConfigSubNode::ConfigSubNode(Param* parent, const QString& name, LawRecordList::ScanFacts scan)
    : Param(parent, name)
{
    ParamSysLocker locker;
    m_records = std::make_unique<LawRecordList>(this, QStringLiteral("records"), nullptr, std::move(scan));
    m_summary = std::make_unique<RecordSummary>(this, QStringLiteral("summary"), m_records.get());
    m_firstRange = std::make_unique<SummaryRange>(this, QStringLiteral("firstRange"), m_summary.get(), &levelRange);
    m_secondRange = std::make_unique<SummaryRange>(this, QStringLiteral("secondRange"), m_summary.get(), &sampleRange);
    m_thirdRange = std::make_unique<SummaryRange>(this, QStringLiteral("thirdRange"), m_secondRange.get(), &sampleSpan);
    m_flag = std::make_unique<hmi::param::BoolValueLeaf>(this, QStringLiteral("flag"), false);
    m_setting = std::make_unique<hmi::param::DoubleLeaf>(this, QStringLiteral("setting"), 0.0);
    m_setting->setValue(settingDefault);
    m_valueA = std::make_unique<hmi::param::DoubleLeaf>(this, QStringLiteral("valueA"), 0.0);
    m_valueB = std::make_unique<hmi::param::DoubleLeaf>(this, QStringLiteral("valueB"), 0.0);
}

ConfigSubNode::~ConfigSubNode()
{
    // The ranges and the summary keep plain pointers to their sources, so each must go before the
    // node it observes.
    m_valueB.reset();
    m_valueA.reset();
    m_setting.reset();
    m_flag.reset();
    m_thirdRange.reset();
    m_secondRange.reset();
    m_firstRange.reset();
    m_summary.reset();
    m_records.reset();
}

} // namespace hmi::model
