#pragma once
// The third record list of a common scan with the summaries drawn from it: the range of
// the recorded levels, of the recorded samples, and the span of the samples; besides
// them a flag, a setting and two values the capture uses.

#include "model/config/lawrecordlist.h"
#include "param/derivednodes.h"
#include "param/valueleaf.h"

#include <array>
#include <memory>

namespace hmi::model {

// The levels' lowest and highest (in level units), the samples' lowest and highest.
class RecordSummary : public hmi::param::DerivedParam
{
public:
    RecordSummary(hmi::param::Param* parent, const QString& name, LawRecordList* records);
    std::array<double, 4> values();

protected:
    bool recompute() override;

private:
    LawRecordList* m_records;
    std::array<double, 4> m_values{};
};

// A pair of doubles drawn from another node of the summary by a rule.
class SummaryRange : public hmi::param::DerivedParam
{
public:
    using Pair = std::array<double, 2>;
    using Rule = Pair (*)(hmi::param::DerivedParam& source);
    SummaryRange(hmi::param::Param* parent, const QString& name, hmi::param::DerivedParam* source, Rule rule);
    Pair values();

protected:
    bool recompute() override;

private:
    hmi::param::DerivedParam* m_source;
    Rule m_rule;
    Pair m_values{};
};

class ConfigSubNode : public hmi::param::Param
{
public:
    static constexpr double settingDefault = 1.0;
    ConfigSubNode(hmi::param::Param* parent, const QString& name, LawRecordList::ScanFacts scan);
    ~ConfigSubNode() override;

    LawRecordList& records() { return *m_records; }
    RecordSummary& summary() { return *m_summary; }
    SummaryRange& firstRange() { return *m_firstRange; }
    SummaryRange& secondRange() { return *m_secondRange; }
    SummaryRange& thirdRange() { return *m_thirdRange; }
    hmi::param::BoolValueLeaf& flag() { return *m_flag; }
    hmi::param::DoubleLeaf& setting() { return *m_setting; }

private:
    // Created in this order and deleted in the reverse one.
    std::unique_ptr<LawRecordList> m_records;
    std::unique_ptr<RecordSummary> m_summary;
    std::unique_ptr<SummaryRange> m_firstRange;
    std::unique_ptr<SummaryRange> m_secondRange;
    std::unique_ptr<SummaryRange> m_thirdRange;
    std::unique_ptr<hmi::param::BoolValueLeaf> m_flag;
    std::unique_ptr<hmi::param::DoubleLeaf> m_setting;
    std::unique_ptr<hmi::param::DoubleLeaf> m_valueA;
    std::unique_ptr<hmi::param::DoubleLeaf> m_valueB;
};

} // namespace hmi::model
