#pragma once
// A law-range group: seven members of a scan that pick a sub-range of its depth or path
// (bounds from the scan's limits or from its laws' paths, a start and a length the user
// sets inside them, a first law and a law count, and the outline of the chosen laws).
// A scan holds three groups; one set of classes builds each of them from a row.

#include "model/config/lawranges.h"
#include "model/definitions/scancommondefinitions.h"
#include "param/derivedleafwithinput.h"
#include "param/derivednodes.h"
#include "param/valueleaf.h"

#include <functional>

namespace hmi::model {

// What a group reads of its scan. The scan answers under the tree lock.
class LawRangeScan
{
public:
    virtual ~LawRangeScan() = default;
    // The laws' paths after a refresh of the scan's law records; false when the records
    // are not valid.
    virtual bool lawPaths(LawPathList& paths) const = 0;
    virtual int lawCount() const = 0;
    virtual double lowerLimit() const = 0;
    virtual double upperLimit() const = 0;
    // Depths are measured along the rays into a curved part of this radius.
    virtual bool isCurved() const = 0;
    virtual double partRadius() const = 0;

    // The scan's nodes the members follow.
    virtual hmi::param::Param* lawRecordsNode() const = 0;
    virtual hmi::param::Param* lowerLimitNode() const = 0;
    virtual hmi::param::Param* upperLimitNode() const = 0;
    virtual hmi::param::Param* lawCountNode() const = 0;
    virtual hmi::param::Param* flagNode() const = 0;
};

// The leaf that chooses where a group's bounds come from: 1 the scan's limits, 0 and 2
// its laws' paths.
struct LawRangeModeSource
{
    hmi::param::Param* node = nullptr;
    std::function<int()> value;
};

struct LawRangeRow
{
    const char* prefix;
    LawCombination combination;
};
// Groups A, B and C.
extern const LawRangeRow lawRangeRows[3];

class LawRangeBound : public scancommon::RangeBound
{
public:
    LawRangeBound(hmi::param::Param* holder, const QString& name, const LawRangeScan* scan, int boundIndex,
                  LawCombination combination, LawRangeModeSource mode);
    void dependencyChanged(hmi::param::Param* source) override;

protected:
    bool recompute() const override;

private:
    hmi::param::Param* modeDependency(int mode) const;

    const LawRangeScan* m_scan;
    int m_boundIndex;
    LawCombination m_combination;
    LawRangeModeSource m_mode;
    int m_wiredMode;
};

// The start (role Start: held between the bounds) and the length (role Length: held
// below the high bound from the start) of a range: the user's input, bounded.
enum class LawRangeRole {
    Start,
    Length
};

template <LawRangeRole Role>
using LawRangeInputDefinition =
    std::conditional_t<Role == LawRangeRole::Start, scancommon::RangeStart, scancommon::RangeLength>;

template <LawRangeRole Role>
class LawRangeInput : public LawRangeInputDefinition<Role>
{
public:
    // `from` is the low bound for the start and the start for the length.
    LawRangeInput(hmi::param::Param* holder, const QString& name, LawRangeModeSource mode,
                  const hmi::param::DerivedLeaf<double>* from, LawRangeBound* high);
    QString infoText() const override;

protected:
    bool recompute() const override;

private:
    LawRangeModeSource m_mode;
    const hmi::param::DerivedLeaf<double>* m_from;
    LawRangeBound* m_high;
};

using LawRangeStart = LawRangeInput<LawRangeRole::Start>;
using LawRangeLength = LawRangeInput<LawRangeRole::Length>;
extern template class LawRangeInput<LawRangeRole::Start>;
extern template class LawRangeInput<LawRangeRole::Length>;

class LawRangeFirst : public scancommon::RangeFirstLaw
{
public:
    LawRangeFirst(hmi::param::Param* holder, const QString& name, const LawRangeScan* scan);
    // The last law cannot start a range of two; 0 for a scan of fewer than two laws.
    qint32 maximum() const override;

private:
    const LawRangeScan* m_scan;
};

class LawRangeCount : public scancommon::RangeLawCount
{
public:
    LawRangeCount(hmi::param::Param* holder, const QString& name, const LawRangeScan* scan, LawRangeFirst* first);
    qint32 maximum() const override;

protected:
    bool recompute() const override;

private:
    const LawRangeScan* m_scan;
    LawRangeFirst* m_first;
};

class LawRangeOutline : public scancommon::RangeOutline
{
public:
    struct Members
    {
        LawRangeStart* start;
        LawRangeLength* length;
        LawRangeFirst* first;
        LawRangeCount* count;
    };
    LawRangeOutline(hmi::param::Param* holder, const QString& name, const LawRangeScan* scan,
                    LawCombination combination, LawRangeModeSource mode, Members members);
    PointList2D outline();
    LawSegmentList lawSegments() const;

protected:
    bool recompute() override;

private:
    const LawRangeScan* m_scan;
    LawCombination m_combination;
    LawRangeModeSource m_mode;
    Members m_members;
    PointList2D m_outline;
};

// The seven members in their order, children of the scan's holder.
class LawRangeGroup
{
public:
    LawRangeGroup(hmi::param::Param* holder, const LawRangeRow& row, const LawRangeScan* scan,
                  const LawRangeModeSource& mode);

    LawRangeBound low;
    LawRangeBound high;
    LawRangeStart start;
    LawRangeLength length;
    LawRangeFirst first;
    LawRangeCount count;
    LawRangeOutline outline;
};

} // namespace hmi::model
