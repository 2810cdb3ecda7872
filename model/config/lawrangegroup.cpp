/*
 * Wires a scan's law ranges into the parameter tree and recomputes them with the arithmetic of
 * lawranges. The mode decides whether the two bounds come from the scan's limits or its laws; the
 * bounds hold the start, the start and the high bound hold the length, and the first law holds the
 * count. The outline reads the results and draws the chosen laws between start and end.
 * Constructors register their sources under the tree lock, so a group has to build its members in
 * declaration order: later ones register earlier ones as sources.
 */
#include "model/config/lawrangegroup.h"

#include "base/exception.h"
#include "param/paramsys.h"

#include <QCoreApplication>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

// The order is shared with LawChartGroup, so rows cannot be moved on their own. The prefix becomes
// part of each member's name: "rangeA" with "Low" gives "rangeALow".
const LawRangeRow lawRangeRows[3] = {
    {"rangeA", LawCombination::Intersection},
    {"rangeB", LawCombination::Intersection},
    {"rangeC", LawCombination::Union},
};

namespace {

QString memberName(const LawRangeRow& row, const char* suffix)
{
    return QLatin1String(row.prefix) + QLatin1String(suffix);
}

// The wiring, the recomputation and the info texts all use this test, so they agree on which modes
// read the laws.
bool takesLaws(int mode)
{
    return mode == 0 || mode == 2;
}

QString modeText(int mode, const char* limitsText, const char* lawsText)
{
    if (mode == 1)
        return QCoreApplication::translate("LawRange", limitsText);
    if (takesLaws(mode))
        return QCoreApplication::translate("LawRange", lawsText);
    return QString();
}

} // namespace

// --- bounds ------------------------------------------------------------------------------

LawRangeBound::LawRangeBound(Param* holder, const QString& name, const LawRangeScan* scan, int boundIndex,
                             LawCombination combination, LawRangeModeSource mode)
    : scancommon::RangeBound(holder, name)
    , m_scan(scan)
    , m_boundIndex(boundIndex)
    , m_combination(combination)
    , m_mode(std::move(mode))
{
    ParamSysLocker locker;
    addDependency(m_mode.node);
    // Remembers the mode whose source is registered below; dependencyChanged needs it to find the
    // source to remove.
    m_wiredMode = m_mode.value();
    if (Param* source = modeDependency(m_wiredMode))
        addDependency(source);
    // Modes 0 and 2 have just added this node as their mode source, so it must not be added a
    // second time.
    addDependencyOnce(m_scan->lawRecordsNode());
}

Param* LawRangeBound::modeDependency(int mode) const
{
    if (mode == 1)
        return m_boundIndex == 0 ? m_scan->lowerLimitNode() : m_scan->upperLimitNode();
    if (takesLaws(mode))
        return m_scan->lawRecordsNode();
    return nullptr;
}

// Swaps the mode's own source when the mode changes, then hands every notification to the base
// class. Going from 1 to 0 drops the limit node and keeps the law records; going from 0 to 1 adds
// the limit node; going from 0 to 2 changes no source.
void LawRangeBound::dependencyChanged(Param* source)
{
    if (source == m_mode.node) {
        const int mode = m_mode.value();
        if (mode != m_wiredMode) {
            Param* old = modeDependency(m_wiredMode);
            Param* wanted = modeDependency(mode);
            // The law records stay a source in every mode.
            if (old && old != m_scan->lawRecordsNode())
                removeDependency(old);
            if (wanted)
                addDependencyOnce(wanted);
            m_wiredMode = mode;
        }
    }
    scancommon::RangeBound::dependencyChanged(source);
}

// Mode 1 copies a scan limit and modes 0 and 2 combine the laws' depths. Any other mode reports
// success without storing, so the last stored value stays.
bool LawRangeBound::recompute() const
{
    const int mode = m_mode.value();
    if (mode == 1) {
        store(m_boundIndex == 0 ? m_scan->lowerLimit() : m_scan->upperLimit());
        return true;
    }
    if (!takesLaws(mode))
        return true;
    if (!parent())
        throw Exception(QStringLiteral("The law range bound %1 has no scan").arg(path()), 3);
    LawPathList paths;
    // Invalid records leave the stored value untouched, unlike an empty law list, which stores 0
    // below; both report failure.
    if (!m_scan->lawPaths(paths))
        return false;
    double bound = 0.0;
    if (!lawRangeBound(paths, m_boundIndex, m_combination, bound)) {
        store(0.0);
        return false;
    }
    store(bound);
    return true;
}

// --- start and length --------------------------------------------------------------------

template <LawRangeRole Role>
LawRangeInput<Role>::LawRangeInput(Param* holder, const QString& name, LawRangeModeSource mode,
                                   const hmi::param::DerivedLeaf<double>* from, LawRangeBound* high)
    : LawRangeInputDefinition<Role>(holder, name)
    , m_mode(std::move(mode))
    , m_from(from)
    , m_high(high)
{
    ParamSysLocker locker;
    // The length registers only the start, though its recomputation also reads the high bound; the
    // start in turn follows the mode and both bounds. The casts are there because a source is
    // registered through a non-const pointer, while this class only reads its value.
    if (Role == LawRangeRole::Start) {
        this->addDependency(m_mode.node);
        this->addDependency(const_cast<hmi::param::DerivedLeaf<double>*>(m_from));
        this->addDependency(m_high);
    } else {
        // A new length asks for 10 and recompute cuts it to fit: from start 0 with a high bound of
        // 8 it becomes 7.99.
        this->input().setValue(lawrange::spanDefault);
        this->addDependency(const_cast<hmi::param::DerivedLeaf<double>*>(m_from));
    }
}

template <LawRangeRole Role>
bool LawRangeInput<Role>::recompute() const
{
    // The input itself is not overwritten, so it takes effect again once the bounds allow it: a
    // start input of 15 gives 9.89 between 0 and 10, and 15 again between 0 and 20.
    const double x = this->input().value();
    this->store(Role == LawRangeRole::Start ? lawRangeStart(x, m_from->value(), m_high->value())
                                      : lawRangeLength(x, m_from->value(), m_high->value()));
    return true;
}

template <LawRangeRole Role>
QString LawRangeInput<Role>::infoText() const
{
    if (Role == LawRangeRole::Start)
        return modeText(m_mode.value(), "The start of the range on the scan's path.",
                        "The depth at which the range starts.");
    return modeText(m_mode.value(), "The length of the range along the scan's path.", "The depth the range covers.");
}

// The header declares both instantiations extern, so other units link to the ones made here; a new
// role would need its own line in both places.
template class LawRangeInput<LawRangeRole::Start>;
template class LawRangeInput<LawRangeRole::Length>;

// --- laws --------------------------------------------------------------------------------

LawRangeFirst::LawRangeFirst(Param* holder, const QString& name, const LawRangeScan* scan)
    : scancommon::RangeFirstLaw(holder, name, 0)
    , m_scan(scan)
{
    ParamSysLocker locker;
    addDependency(m_scan->lawCountNode());
}

// Laws count from 0: with 64 laws the highest first law is 62, which leaves laws 62 and 63.
qint32 LawRangeFirst::maximum() const
{
    // A scan of fewer than two laws still starts its range at the first one.
    return qMax(0, m_scan->lawCount() - 2);
}

LawRangeCount::LawRangeCount(Param* holder, const QString& name, const LawRangeScan* scan, LawRangeFirst* first)
    : scancommon::RangeLawCount(holder, name)
    , m_scan(scan)
    , m_first(first)
{
    ParamSysLocker locker;
    // The large default selects all remaining laws of a scan with up to 1024 of them, because
    // recompute cuts it to what is there.
    input().setValue(lawrange::countDefault);
    addDependency(m_scan->lawCountNode());
    addDependency(m_first);
}

// This limit ignores the first law; recompute takes that into account.
qint32 LawRangeCount::maximum() const
{
    return m_scan->lawCount();
}

bool LawRangeCount::recompute() const
{
    const qint64 count = lawRangeCount(input().value(), m_scan->lawCount(), m_first->value());
    // The result is held to the 32-bit range before it is narrowed. A first law beyond the last
    // one gives a negative count, for which lawSegments answers no segments.
    store(qint32(qBound<qint64>(std::numeric_limits<qint32>::min(), count, std::numeric_limits<qint32>::max())));
    return true;
}

// --- outline -----------------------------------------------------------------------------

LawRangeOutline::LawRangeOutline(Param* holder, const QString& name, const LawRangeScan* scan,
                                 LawCombination combination, LawRangeModeSource mode, Members members)
    : scancommon::RangeOutline(holder, name)
    , m_scan(scan)
    , m_combination(combination)
    , m_mode(std::move(mode))
    , m_members(members)
{
    // The start and the mode are not registered here: the length follows the start, and the start
    // follows the mode.
    ParamSysLocker locker;
    addSource(m_scan->lawRecordsNode());
    addSource(m_members.length);
    addSource(m_members.first);
    addSource(m_members.count);
    addSource(m_scan->flagNode());
}

PointList2D LawRangeOutline::outline()
{
    ParamSysLocker locker;
    refresh();
    return m_outline;
}

// An empty list can mean invalid members, invalid records or laws without paths. The caller cannot
// tell these apart, which is why recompute asks for the paths itself first.
LawSegmentList LawRangeOutline::lawSegments() const
{
    ParamSysLocker locker;
    LawPathList paths;
    if (!m_members.first->isValid() || !m_members.count->isValid() || !m_scan->lawPaths(paths))
        return {};
    // The qualified name is needed because this method hides the free function of the same name.
    return hmi::model::lawSegments(paths, m_members.first->value(), m_members.count->value());
}

bool LawRangeOutline::recompute()
{
    // Cleared first, so each early return below leaves an empty outline and not one from earlier
    // inputs.
    m_outline.clear();
    // The casts give the list's entries one common type, without which the loop's list could not
    // be deduced.
    for (const Param* source : {static_cast<const Param*>(m_members.length), static_cast<const Param*>(m_members.first),
                                static_cast<const Param*>(m_members.count)})
        if (!source->isValid())
            return false;
    // A scan without laws has nothing to outline; laws that give no segment do.
    LawPathList paths;
    if (!m_scan->lawPaths(paths))
        return false;
    if (paths.isEmpty())
        return true;
    const LawSegmentList segments = lawSegments();
    if (segments.isEmpty())
        return false;
    OutlineInput input;
    input.mode = m_mode.value();
    input.combination = m_combination;
    input.curved = m_scan->isCurved();
    // The radius is asked for only on a curved part; lawOutline does not use it otherwise.
    input.radius = input.curved ? m_scan->partRadius() : 0.0;
    input.lowerLimit = m_scan->lowerLimit();
    input.start = m_members.start->value();
    input.length = m_members.length->value();
    m_outline = lawOutline(segments, input);
    return true;
}

// --- the group ---------------------------------------------------------------------------

LawRangeGroup::LawRangeGroup(Param* holder, const LawRangeRow& row, const LawRangeScan* scan,
                             const LawRangeModeSource& mode)
    : low(holder, memberName(row, "Low"), scan, 0, row.combination, mode)
    , high(holder, memberName(row, "High"), scan, 1, row.combination, mode)
    , start(holder, memberName(row, "Start"), mode, &low, &high)
    , length(holder, memberName(row, "Length"), mode, &start, &high)
    , first(holder, memberName(row, "FirstLaw"), scan)
    , count(holder, memberName(row, "LawCount"), scan, &first)
    , outline(holder, memberName(row, "Outline"), scan, row.combination, mode,
              {&start, &length, &first, &count})
{
}

} // namespace hmi::model
