/*
 * Builds the parameters of one scan from a table of rows and holds the rules that compute them.
 * Each row gives a child's number, its creator and its inputs; buildChildren walks the rows in
 * order and links each child to inputs that already exist. Leaves and rules then reach their
 * siblings through the scan by number, so a number ties together a row, the rules that read it and
 * the leaves that react to it. The constructor builds the children, completeConstruction adds what
 * needs the finished scan, and destroyChildren takes everything down in reverse.
 */
#include "model/config/scannode.h"

#include "base/numeric.h"
#include "model/config/curvesettingsnode.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scanboundleaves.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scanprobevalues.h"
#include "model/config/scanentry.h"
#include "model/config/inspectionnode.h"
#include "model/config/overlayoutline.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/pointtableitemmaps.h"
#include "model/config/scanattachments.h"
#include "model/config/scankinds.h"
#include "model/config/scancomputeddefinitions.h"
#include "model/config/scansubnodes.h"
#include "model/config/scantypeleaf.h"
#include "model/config/scanwiring.h"
#include "model/config/wedgenode.h"
#include "model/curves/correctioncurvenode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/sampledcurveset.h"
#include "model/curves/sizingcurveset.h"
#include "model/curves/sizingsettings.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/productlimits.h"
#include "model/definitions/scanoptiondefinitions.h"
#include "param/derivedleaf_impl.h"
#include "param/displayunits.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>

#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace hmi::param {
// An explicit instantiation has to stand in a namespace that encloses its template, which is why
// this line is outside hmi::model.
template class DerivedLeaf<ScanKind>;
}

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr double fuzzyTolerance = 1e-9;

// The probe's element count, which the element indexes follow.
constexpr char elementCountName[] = "elementCountTotal";

bool isZero(double value)
{
    return fuzzyIsZero(value, fuzzyTolerance);
}

// A double as an int: the lowest int when it is not finite or outside the int range, so
// that the range check refuses it.
int toIntOrLowest(double value)
{
    // The upper test is against 2147483648, which a double holds exactly, so 2147483647.5 still
    // passes and truncates to the highest int. Converting a double whose truncated value does not
    // fit an int is undefined, so the tests must come before the cast; a value that is not a
    // number is caught by the first of them.
    if (!std::isfinite(value) || value < double(INT_MIN) || value >= double(INT_MAX) + 1.0)
        return INT_MIN;
    return int(value);
}

} // namespace

// --- closed forms -------------------------------------------------------------------------

int effectiveCount(int selector, int automatic)
{
    // Selectors 0 to 7 name a power of two directly: 3 gives 8 and 7 gives 128. Selector 8 passes
    // on the automatic factor as it is, even when that is the lowest int. Other selectors give 0,
    // for which pointCount answers 0 points.
    if (selector >= 0 && selector <= 7)
        return 1 << selector;
    if (selector == 8)
        return automatic;
    return 0;
}

// Starts from the whole power of two in the ratio of points to range, then raises it until the
// points left after the division fit the maximum. With 20000 points, a maximum of 8192 and a ratio
// that truncates to 3, b starts at 1; 20000 >> 1 is 10000, still too many, so b becomes 2 and the
// answer is 4. A zero range makes the ratio infinite or undefined, which becomes the lowest int
// and is handed back as such.
int automaticFactor(int points, double range, int maximumPoints)
{
    const int r = toIntOrLowest(double(points) / (range * double(ScanNode::constantA)));
    if (r < 0)
        return INT_MIN;
    int b = 0;
    for (int bits = r; bits > 1; bits >>= 1)
        ++b;
    // A ratio of 128 or more keeps its own power, so the result may exceed 128 here. The loop
    // below stops at b = 7, so it gives at most 128 even when the points still exceed the maximum.
    if (b > 6)
        return b >= 31 ? INT_MIN : 1 << b;
    while (b < 7 && (uint(points) >> b) > uint(maximumPoints))
        ++b;
    return 1 << b;
}

// Converts the time of the way there and back over the range into samples at the given rate,
// shares them among groups of n, and rounds the result to a multiple of 4. The lowest int marks a
// count that does not fit the type; 0 marks missing input.
int pointCount(double rate, int n, double velocity, double range)
{
    // These tests also keep the divisions below from meeting a zero velocity or a zero n. The rate
    // has a tighter tolerance than the velocity, so very small rates are still counted.
    if (isZero(velocity) || n == 0 || fuzzyIsZero(rate, 1e-12))
        return 0;
    const int k = toIntOrLowest((2.0 * range / velocity) / double(ScanNode::timeScale) * rate
                                + double(ScanNode::halfStep));
    if (k == INT_MIN)
        return INT_MIN;
    // The quotient is one more than k / n rounded down, even when n divides k exactly. With k =
    // 1001 and n = 4 it is 1005 / 4 = 251, which the next line rounds up to 252; k = 1000 gives
    // the same 251 and 252.
    const quint64 q = (quint64(uint(k)) + quint64(uint(n))) / quint64(uint(n));
    const quint64 rounded = (q + 3) & ~quint64(3);
    // The sums are made in 64 bits, so they cannot wrap before this test compares them with the
    // int range.
    return rounded > quint64(INT_MAX) ? INT_MIN : int(rounded);
}

// The sample part grows with the mode's factor, and a fixed part plus a share for each beam is
// added. For 10 beams of 1000 points in mode 1 this is 10 * 1000 * 2 + 256 + 160 = 20416. A mode
// other than 0 and 1 has the factor 0, so only the fixed part and the beams' shares remain.
double frameSize(int beams, int points, int sampleMode)
{
    const double factor = sampleMode == 0 ? 1.0 : sampleMode == 1 ? 2.0 : 0.0;
    return double(beams) * double(points) * factor + 256.0 + 16.0 * double(beams);
}

namespace {

// The lowest and highest boundary abscissa of the first and last beams; 0 without beams.
std::pair<double, double> beamBoundaryExtent(const QVector<BeamOutlineRecord>& table)
{
    if (table.isEmpty())
        return {0.0, 0.0};
    const BeamOutlineRecord& first = table.first();
    const BeamOutlineRecord& last = table.last();
    const double candidates[] = {last.values[BeamOutlineRecord::Boundary1X], first.values[BeamOutlineRecord::Boundary1X],
                                 last.values[BeamOutlineRecord::Boundary2X], first.values[BeamOutlineRecord::Boundary2X]};
    // The extent is seeded from a candidate and not from 0, otherwise beams lying wholly between
    // 12 and 40 would report a minimum of 0.
    std::pair<double, double> extent(candidates[0], candidates[0]);
    for (double candidate : candidates) {
        if (candidate < extent.first)
            extent.first = candidate;
        if (candidate > extent.second)
            extent.second = candidate;
    }
    return extent;
}

} // namespace

double vectorExtentMin(const QVector<BeamOutlineRecord>& table)
{
    return beamBoundaryExtent(table).first;
}

double vectorExtentMax(const QVector<BeamOutlineRecord>& table)
{
    return beamBoundaryExtent(table).second;
}

// The zeroing of all the values has to come first, because it would otherwise wipe the markers.
// Values 12 to 14 and 15 to 17 are two points of three numbers each, which count as missing until
// something fills them.
BeamOutlineRecord::BeamOutlineRecord()
{
    for (double& value : values)
        value = 0.0;
    for (int i = 0; i < 3; ++i) {
        values[12 + i] = missingPoint;
        values[15 + i] = missingPoint;
    }
}

// --- leaf classes -------------------------------------------------------------------------

template class ScanSettingLeaf<qint32>;
template class ScanSettingLeaf<bool>;
template class ScanSettingLeaf<double>;
template class ScanSettingLeaf<ScanPresetEnum>;

// Whether phased array or conventional probes are offered is settled once, here, from the scan's
// bound flag. The scan must therefore know that flag before it builds its children, which its
// member initialisers ensure.
ProbeReferenceLeaf::ProbeReferenceLeaf(Param* parent, const QString& name, ScanNode* scan)
    : ProbeRef(parent, name, probesOfConfiguration(parent),
               scan->isBound() ? ProbeRef::PhasedArrayProbes : ProbeRef::ConventionalProbes)
    , m_scan(scan)
{
}

void ProbeReferenceLeaf::dependencyChanged(Param* source)
{
    // The base's reaction may change this leaf and so bring a notification back here while the
    // first is still being handled; the nested one is dropped. The flag is cleared on the
    // exception path as well, or the leaf would ignore every later notification.
    if (m_reentered)
        return;
    m_reentered = true;
    try {
        ProbeRef::dependencyChanged(source);
    } catch (...) {
        m_reentered = false;
        throw;
    }
    m_reentered = false;
}

// While the mode flag is clear the second reference mirrors the first. A copy that changed the
// value ends the handling here; the base's reaction runs only when there was nothing to copy, when
// the write changed nothing or when the second probe is in use.
void FollowingProbeReferenceLeaf::dependencyChanged(Param* source)
{
    if (!m_scan->usesSecondProbe()) {
        const QString first = m_scan->probeRef().value();
        if (value() != first && setValue(first))
            return;
    }
    ProbeRef::dependencyChanged(source);
}

ScanFlagLeaf::ScanFlagLeaf(Param* parent, const QString& name, ScanNode* scan)
    : DerivedLeaf(parent, name)
    , m_scan(scan)
{
    if (ConfigNode* config = scan->config())
        addSource(config->part()->shape());
    // The range scan's answer reads the wedge's contact shape (its kind goes with the list).
    scan->bindProbeReferences(&stamp(), {{QStringLiteral("probeType")}, {QStringLiteral("wedges")}, {QStringLiteral("beam")},
                                         wedgeChildPath("contactShape")});
}

// The references hold the stamp as a target, so it has to be released while they still exist. That
// holds because destroyChildren works backwards through the owned children and reaches number 9
// before 8 and 7.
ScanFlagLeaf::~ScanFlagLeaf()
{
    m_scan->unbindProbeReferences(&stamp());
}

bool ScanFlagLeaf::recompute() const
{
    store(m_scan->flagSource());
    return true;
}

// --- element indexes, ranges and span -------------------------------------------------------

namespace {

// The element count of the probe a reference designates; -1 (no bound) when unresolved.
int elementCountOf(ProbeRef& reference)
{
    // The -1 works as "no bound" because the callers turn it into an unsigned number, where it is
    // the highest value or, less one, close to it, and then take the smaller of two limits.
    if (!reference.tryTarget())
        return -1;
    try {
        return reference.typedTarget()->elementCountTotal()->value();
    } catch (const Exception&) {
    }
    return -1;
}

// The probe parts a scan's element indexes follow.
const QStringList& elementCountPaths()
{
    static const QStringList paths{QString::fromLatin1(elementCountName)};
    return paths;
}

} // namespace

ElementIndexLeaf::ElementIndexLeaf(Param* parent, const QString& name, ScanNode* scan, bool second)
    : ScanSettingLeaf(parent, name, scan, 0)
    , m_second(second)
{
    // Three links are needed: the path follows the element count of the current probe, the
    // reference itself tells of a change to another probe, and the companion tells of a moved
    // first element, on which the maximum depends.
    reference()->bindPaths(this, elementCountPaths());
    addDependency(reference());
    addDependency(companion());
}

ElementIndexLeaf::~ElementIndexLeaf()
{
    if (ParamRef* ref = reference())
        ref->unbind(this);
}

ProbeRef* ElementIndexLeaf::reference() const
{
    return m_second ? static_cast<ProbeRef*>(&scan()->secondProbeRef()) : &scan()->probeRef();
}

// The pairs are 52 with 53 and 54 with 55: the first element of a range and its last. This leaf is
// the last element, so its companion is the number just below its own.
IntLeaf* ElementIndexLeaf::companion() const
{
    return scan()->childAs<IntLeaf>(m_second ? 54 : 52);
}

// The last element may reach as far as the scan limit allows from the first one, but not past the
// probe. With first element 16, a limit of 32 and 64 elements the bounds are 47 and 63, so 47
// holds; with first element 48 they are 79 and 63, so 63 holds. Kinds 2 and 3 keep the bound 0 and
// so have only element 0.
qint32 ElementIndexLeaf::maximum() const
{
    ParamSysLocker locker;
    uint bound = 0;
    // Unsigned: a first element a file gives may lie anywhere in its type, and the sum
    // must wrap as the bound always has instead of overflowing.
    if (scan()->isKind0or1())
        bound = uint(companion()->value()) + uint(scan()->secondScanLimit()) - 1u;
    const uint count = uint(elementCountOf(*reference())) - 1u;
    return qint32(qMin(bound, count));
}

bool ElementIndexLeaf::setValue(const qint32& value)
{
    ParamSysLocker locker;
    const bool changed = ScanSettingLeaf::setValue(value);
    // Remembers whether the index was put at its limit, because dependencyChanged then moves it
    // along with the limit. With first element 0 and a scan limit of 128, index 63 on a probe of
    // 64 elements becomes 127 on a probe of 128, while index 40 stays at 40.
    m_sticky = this->value() >= maximum();
    return changed;
}

void ElementIndexLeaf::dependencyChanged(Param* source)
{
    if (m_reentered)
        return;
    m_reentered = true;
    bool wrote = false;
    try {
        Param* probe = reference()->tryTarget();
        // Only the reference, the probe it designates or a direct child of that probe count as a
        // probe change. A moved first element arrives here too, but does not clamp the last one.
        const bool fromProbe = source == reference() || (probe && (source == probe || source->parentParam() == probe));
        if (fromProbe) {
            const qint32 top = maximum();
            // The writes in this method go to the base setter, so m_sticky keeps what the last
            // direct write decided: an index cut down to a smaller probe does not start to follow
            // its limit. A top of -1 comes from both bounds having wrapped, as with no elements
            // and a limit of 0, and is no index to move to.
            if (m_sticky && top != -1) {
                wrote = ScanSettingLeaf::setValue(top);
            } else if (!m_sticky && value() > top) {
                wrote = ScanSettingLeaf::setValue(top);
                // Cutting the last element can leave the first one beyond its own maximum. The
                // first then takes the same value, and the range shrinks to a single element
                // instead of running backwards.
                IntLeaf* other = companion();
                if (other->value() > other->maximum())
                    other->setValue(value());
            }
        } else if (m_second && !scan()->usesSecondProbe()) {
            // With one probe in use the second range's last element copies child 53, in step with
            // the second reference, which copies the first.
            wrote = ScanSettingLeaf::setValue(scan()->childAs<IntLeaf>(53)->value());
        }
    } catch (...) {
        m_reentered = false;
        throw;
    }
    m_reentered = false;
    // A write has already told the observers. Without one they still have to hear of the change,
    // since the maximum may have moved although the value did not.
    if (!wrote)
        notifyObservers(false);
}

// The index and span leaves answer the scan's limits as a whole; their own bounds follow
// the probe, which a new scan's defaults do not fit yet.
int ElementIndexLeaf::checkRange(QString& message) const
{
    return scan()->validateLimits(message) ? 2 : 0;
}

int ElementRangeLeaf::checkRange(QString& message) const
{
    return m_scan->validateLimits(message, this) ? 2 : 0;
}

int ElementSpanLeaf::checkRange(QString& message) const
{
    return scan()->validateLimits(message) ? 2 : 0;
}

ElementRangeLeaf::ElementRangeLeaf(Param* parent, const QString& name, ScanNode* scan, bool first)
    : scan::ElementRange(parent, name)
    , m_scan(scan)
    , m_first(first)
{
}

// Counts the elements from the first to the last, both included. First 16 and last 47 give an end
// of 48 and a count of 32; first 48 and last 47 give an empty range of 0, which is accepted. First
// 50 and last 47 wrap to a count far above 48, so 0 is stored and the answer is false, which
// leaves the value to be computed again.
bool ElementRangeLeaf::recompute() const
{
    const int firstUsed = m_scan->childAs<IntLeaf>(m_first ? 52 : 54)->value();
    const int lastUsed = m_scan->childAs<IntLeaf>(m_first ? 53 : 55)->value();
    // Unsigned throughout: a last element at the top of the int range wraps instead of
    // overflowing, and a first element past the end, or a negative one, gives a count
    // above the end.
    const quint32 end = quint32(lastUsed) + 1u;
    const quint32 count = end - quint32(firstUsed);
    if (count > end) {
        store(0);
        return false;
    }
    store(qint32(count));
    return true;
}

qint32 ElementRangeLeaf::maximum() const
{
    ParamSysLocker locker;
    // An unresolved probe counts as the highest unsigned number here, so the scan limit alone
    // decides. Kinds 2 and 3 keep the limit of 1 element.
    const uint count = uint(elementCountOf(m_first ? static_cast<ProbeRef&>(m_scan->probeRef()) : m_scan->secondProbeRef()));
    uint limit = 1;
    if (m_scan->isKind0())
        limit = uint(m_scan->firstScanLimit());
    else if (m_scan->isKind1())
        limit = uint(m_scan->secondScanLimit());
    return qint32(qMin(count, limit));
}

ElementSpanLeaf::ElementSpanLeaf(Param* parent, const QString& name, ScanNode* scan, bool bound)
    : ScanSettingLeaf(parent, name, scan, bound ? 8 : 1)
{
}

qint32 ElementSpanLeaf::maximum() const
{
    ParamSysLocker locker;
    // The span must fit every range it moves along. With ranges of 32 and 16 elements and a scan
    // limit of 64, a kind 1 scan gets 16, while the other kinds look at the first range only and
    // get 32.
    qint32 top = scan()->childAs<ElementRangeLeaf>(56)->value();
    if (scan()->isKind1())
        top = qMin(top, scan()->childAs<ElementRangeLeaf>(57)->value());
    return qMin(top, qint32(scan()->firstScanLimit()));
}

void ElementSpanLeaf::dependencyChanged(Param* source)
{
    const qint32 top = maximum();
    // A kind 1 scan keeps a span that still fits. The other kinds go to the new maximum on each
    // notification, so a smaller span set by hand does not outlast the next one. Nothing is
    // written while the entry is invalid.
    if (!(scan()->isKind1() && value() <= top) && scan()->entry()->isValid() && setValue(top))
        return;
    ScanSettingLeaf::dependencyChanged(source);
}

// The constructor goes by the kind code the scan was given, while defaultValue asks isKind2or3.
// Both must divide the kinds in the same way, or a new leaf would differ from its own default.
KindDefaultLeaf::KindDefaultLeaf(Param* parent, const QString& name, ScanNode* scan)
    : ScanSettingLeaf(parent, name, scan, scan->scanKindCode() >= 2 ? singleBeamDefault : multiBeamDefault)
{
}

double KindDefaultLeaf::defaultValue() const
{
    return scan()->isKind2or3() ? singleBeamDefault : multiBeamDefault;
}

void RangeStartLeaf::dependencyChanged(Param* source)
{
    // Setting the table flag withdraws this leaf from the offer, as isChildActive tells, yet child
    // 35 goes on adding it to the range. It is therefore brought to 0, so that no hidden start
    // shifts the range's end.
    if (source == scan()->child(32) && scan()->childAs<BoolValueLeaf>(32)->value() && setValue(0.0))
        return;
    ScanSettingLeaf::dependencyChanged(source);
}

void KindOneFlagLeaf::dependencyChanged(Param* source)
{
    // A flag that is not offered must not stay set: isChildActive decides on children 33 and 36 to
    // 39 by its value alone, without asking for the scan's kind again.
    if (!isSelfActive() && setValue(false))
        return;
    ScanSettingLeaf::dependencyChanged(source);
}

void DataOffsetLeaf::dependencyChanged(Param* source)
{
    // The offset returns to its default when the configuration's data flag changes and the offset
    // is no longer offered. Other notifications leave it alone, even while it is inactive.
    if (scan()->config() && source == scan()->config()->hasData() && !isSelfActive() && setValue(defaultValue()))
        return;
    ScanSettingLeaf::dependencyChanged(source);
}

namespace {

// The double leaf of that name in the subtree below root, first found breadth first.
DoubleLeaf* findDoubleLeaf(Param* root, const QString& name)
{
    QList<Param*> pending{root};
    while (!pending.isEmpty()) {
        Param* node = pending.takeFirst();
        // A node that bears the name but is no double leaf does not end the search; its children
        // are queued like any other's. With duplicate names the one nearest to the root wins.
        if (node->objectName() == name) {
            if (auto* leaf = dynamic_cast<DoubleLeaf*>(node))
                return leaf;
        }
        pending += node->children();
    }
    return nullptr;
}

} // namespace

QString NamedSourceLeaf::sourceName() const
{
    ParamSysLocker locker;
    return m_sourceName;
}

bool NamedSourceLeaf::setSourceName(const QString& name)
{
    ParamSysLocker locker;
    if (name == m_sourceName)
        return false;
    m_sourceName = name;
    // A followed source that changes the value has already announced the change. Otherwise the new
    // name alone is the change, and it needs a new serial and a notification because toXml writes
    // it with the leaf.
    if (!followSource()) {
        setSerial(nextSerial());
        notifyObservers();
    }
    return true;
}

DoubleLeaf* NamedSourceLeaf::sourceLeaf() const
{
    ParamSysLocker locker;
    if (m_sourceName.isEmpty())
        return nullptr;
    FileNode* file = nullptr;
    try {
        // A leaf that is not yet, or no longer, below a file has nothing to search, so the
        // exception is turned into "no source" and the value stays.
        file = findOwningFile(this);
    } catch (const Exception&) {
        return nullptr;
    }
    return file ? findDoubleLeaf(file, m_sourceName) : nullptr;
}

bool NamedSourceLeaf::followSource()
{
    DoubleLeaf* named = sourceLeaf();
    // The texts are compared and not the doubles, so two values that are written alike cause no
    // further write. The test against this leaf itself is needed because the search covers the
    // whole file and may find the leaf that is asking.
    if (!named || named == this || named->toString() == toString())
        return false;
    return setValue(named->value());
}

void NamedSourceLeaf::dependencyChanged(Param* source)
{
    // While notifications are blocked the value is not pulled from the source; the base reaction
    // deals with the notification alone.
    if (!notificationsBlocked() && followSource())
        return;
    ScanSettingLeaf::dependencyChanged(source);
}

QDomElement NamedSourceLeaf::toXml(XmlContext& context) const
{
    QDomElement element = ScanSettingLeaf::toXml(context);
    ParamSysLocker locker;
    if (!m_sourceName.isEmpty())
        element.setAttribute(QLatin1String(sourceAttribute), m_sourceName);
    return element;
}

void NamedSourceLeaf::fromXml(const QDomElement& element)
{
    ScanSettingLeaf::fromXml(element);
    ParamSysLocker locker;
    // An element without the attribute gives an empty name and so ends any following set up
    // before. The source is not consulted here: the value read from the element stands until the
    // next notification.
    m_sourceName = element.attribute(QLatin1String(sourceAttribute));
}

// --- counts ----------------------------------------------------------------------------------

PointCountLeaf::PointCountLeaf(Param* parent, const QString& name, ScanNode* scan, bool followsEffectiveCount)
    : scan::PointCount(parent, name)
    , m_scan(scan)
    , m_followsEffectiveCount(followsEffectiveCount)
{
}

qint32 PointCountLeaf::maximum() const
{
    // Child 40 is the raw count and has no limit, because automaticFactor has to see by how much
    // it exceeds what is allowed. Child 49 takes the product's limit for the scan's kind, or 8192
    // when the product gives none.
    if (!m_followsEffectiveCount)
        return std::numeric_limits<qint32>::max();
    const QVariant limit = m_scan->setting(m_scan->isKind2or3() ? "maxSingleBeamPoints" : "maxMultiBeamPoints");
    return limit.isValid() ? limit.toInt() : 8192;
}

bool PointCountLeaf::recompute() const
{
    // Child 40 counts with n = 1 and must not read child 43: that one depends on child 41, which
    // is computed from child 40. Child 49 stands at the end of this chain and may use the
    // effective count.
    const int n = m_followsEffectiveCount ? m_scan->childAs<DerivedLeaf<qint32>>(43)->value() : 1;
    store(pointCount(m_scan->childAs<DerivedLeaf<double>>(12)->value(), n, m_scan->velocity().value(),
                     m_scan->range().value()));
    return true;
}

CountSelectorLeaf::CountSelectorLeaf(Param* parent, const QString& name, ScanNode* scan)
    : scan::CountSetting(parent, name, scan, ScanPresetEnum(8))
{
}

QString CountSelectorLeaf::toString() const
{
    // Only the automatic choice has a text of its own, which shows the factor in force, such as
    // "Automatic (4)". The text therefore changes with child 41 although the selector stays at 8.
    if (int(value()) != 8)
        return ScanSettingLeaf::toString();
    const int automatic = scan()->childAs<DerivedLeaf<qint32>>(41)->value();
    return QCoreApplication::translate("hmi::model::CountSelectorLeaf", "Automatic (%1)").arg(automatic, 0, 10, QLatin1Char(' '));
}

QDomElement CountSelectorLeaf::toXml(hmi::param::XmlContext& context) const
{
    QDomElement element = scan::CountSetting::toXml(context);
    const QString attribute = QLatin1String(xml::valueAttribute);
    // The shown text is translated and carries a computed number, so it could not be read back
    // reliably. The attribute is overwritten with the plain text of the enum value.
    if (element.hasAttribute(attribute))
        element.setAttribute(attribute, ScanSettingLeaf::toString());
    return element;
}

void CountSelectorLeaf::fromXml(const QDomElement& element)
{
    const uint stored = readXmlVersion(element);
    const QString attribute = QLatin1String(xml::valueAttribute);
    // Elements of a version below 2 may use an old word for the automatic choice, which is
    // replaced by the present text of value 8. The change is made on a deep copy, because
    // QDomElement objects share their node and writing to this one would alter the caller's
    // document.
    if (stored != uint(version()) && stored < 2 && element.attribute(attribute) == QLatin1String(legacyAutomaticWord)) {
        QDomElement copy = element.cloneNode(true).toElement();
        copy.setAttribute(attribute, enumToString(ScanPresetEnum(8)));
        ScanSettingLeaf::fromXml(copy);
        return;
    }
    ScanSettingLeaf::fromXml(element);
}

// --- tables -----------------------------------------------------------------------------------

namespace {

// The probe's parameters that shape its laws.
const QList<QStringList>& lawProbePaths()
{
    // Each name is a path of one step from the probe. A probe parameter that shapes the laws but
    // is absent here would change without the law table being marked for a new computation.
    static const QList<QStringList> paths = [] {
        QList<QStringList> list;
        for (const char* name : {elementCountName, "elementCountPrimary", "elementCountSecondary", "pitchPrimary",
                                 "pitchSecondary", "elementSizePrimary", "elementSizeSecondary", "edgeMarginPrimary",
                                 "edgeMarginSecondary", "elementOffset", "frequency", "elementShape", "probeType"})
            list << QStringList{QString::fromLatin1(name)};
        return list;
    }();
    return paths;
}

// The parameters of the probe's wedge that shape its laws.
const QList<QStringList>& lawWedgePaths()
{
    static const QList<QStringList> paths = [] {
        QList<QStringList> list;
        for (const char* name : {"width", "length", "height", "referenceHeight", "incidenceAngle", "rotationAngle",
                                 "sideAngle", "primaryOffset", "secondaryOffset", "depthOffset", "velocity", "mode",
                                 "setting"})
            list << wedgeChildPath(name);
        return list;
    }();
    return paths;
}

} // namespace

LawTableNode::LawTableNode(Param* parent, const QString& name, ScanNode* scan)
    : DerivedArrayParam(parent, name)
    , m_scan(scan)
{
    m_first.reserve(1024);
    addSource(&scan->kind());
    addSource(&scan->probeRef());
    addSource(&scan->secondProbeRef());
    addSource(&scan->flagLeaf());
    addDependency(&scan->modeFlag());
    // The element ranges and the element span are followed, not sources: the scan's
    // checks of them read the laws, and an invalid range still reaches the computation,
    // which answers it with its status.
    for (int number : {52, 53, 54, 55, 58})
        if (Param* source = scan->child(number))
            addDependency(source);
    // The probe's parameters are bound to the stamp and the wedge's to the table itself. The
    // latter therefore pass through dependencyChanged, which marks the stamp stale and looks again
    // at what the table has to follow.
    scan->bindProbeReferences(&stamp(), lawProbePaths());
    scan->bindProbeReferences(this, lawWedgePaths());
    updateSources();
    if (ConfigNode* config = scan->config())
        addDependency(config->inspectionFlag());
}

LawTableNode::~LawTableNode()
{
    // Two targets were bound, the stamp and the table, so both have to be released; the references
    // would otherwise keep pointers to a table that is gone.
    m_scan->unbindProbeReferences(&stamp());
    m_scan->unbindProbeReferences(this);
}

int LawTableNode::recordCount()
{
    ParamSysLocker locker;
    refresh();
    return m_first.size();
}

QVector<LawRecord> LawTableNode::records()
{
    ParamSysLocker locker;
    refresh();
    return m_first;
}

bool LawTableNode::recompute()
{
    ParamSysLocker locker;
    // Asked again while computing (a check of the scan reads its laws): what the table
    // holds answers, and the computation under way decides.
    if (m_computing)
        return false;
    m_computing = true;
    // The records are gathered in a local list and taken over only after success. A refused or
    // failed computation leaves the former records in place, and they are also what a nested
    // request gets to see.
    QVector<LawRecord> computed;
    computed.reserve(1024);
    bool done = false;
    try {
        done = m_scan->computeLawRecords(computed);
    } catch (...) {
        m_computing = false;
        throw;
    }
    m_computing = false;
    if (!done)
        return false;
    m_first = computed;
    return true;
}

// Adjusts what the table follows to the scan's present state. It runs from the constructor and on
// every notification, so each branch has to bear being repeated without binding anything twice.
void LawTableNode::updateSources()
{
    ConfigNode* config = m_scan->config();
    if (!config)
        return;
    PartNode* part = config->part();
    static const QList<QStringList> curvedPaths = {{QStringLiteral("wedges")}};
    // While the flag leaf is clear the part's thickness and radius are no sources, so changing
    // them does not cause the laws to be computed again. What was followed before has to be taken
    // back here.
    if (!m_scan->flagLeaf().value()) {
        removeSource(part->thickness());
        removeSource(part->radius());
        if (m_curvedBound) {
            m_scan->unbindAllProbeReferences(this, curvedPaths);
            m_curvedBound = false;
        }
        return;
    }
    addSourceOnce(part->thickness());
    addSourceOnce(part->radius());
    // The wedge as a whole is followed only for flagged scans of kind 0 or 1 that pass scanTest.
    // m_curvedBound records whether that binding exists, so that each bind is matched by one
    // unbind.
    if (m_scan->isKind0or1() && m_scan->scanTest()) {
        if (!m_curvedBound) {
            m_scan->bindProbeReferences(this, curvedPaths);
            m_curvedBound = true;
        }
    } else if (m_curvedBound) {
        m_scan->unbindAllProbeReferences(this, curvedPaths);
        m_curvedBound = false;
    }
}

void LawTableNode::dependencyChanged(Param* source)
{
    static const QList<QStringList> secondPaths = {{QString::fromLatin1(elementCountName)}};
    // The second probe's element count matters only while that probe is in use, so the binding
    // comes and goes with the mode flag.
    if (!m_scan->usesSecondProbe()) {
        if (m_secondBound) {
            m_scan->secondProbeRef().unbindPaths(this, secondPaths);
            m_secondBound = false;
        }
    } else if (!m_secondBound) {
        // The flag is set before the binding, so a notification raised while binding would find it
        // set and not bind a second time.
        m_secondBound = true;
        m_scan->secondProbeRef().bind(this, secondPaths);
    }
    updateSources();
    // What the table follows (not its sources, which reach it through its stamp) makes it
    // computed again on its next read.
    if (source != &stamp())
        stamp().markStale();
    DerivedArrayParam::dependencyChanged(source);
}

void LawTableNode::revert()
{
    if (isChanged())
        std::copy(std::begin(m_savedSelection), std::end(m_savedSelection), std::begin(m_selection));
    DerivedArrayParam::revert();
}

template <typename Element>
bool ScanTableParam<Element>::recompute()
{
    // The scan classes that draw these tables fill them; the base scan has nothing to draw.
    return true;
}

// The member definitions stand in this source and not in a header, so each element type used
// elsewhere needs its instantiation here; a new type without one fails at link time.
template class ScanTableParam<BeamOutlineRecord>;
template class ScanTableParam<QVector<double>>;
template class ScanTableParam<double>;

BeamOutlineTable::BeamOutlineTable(Param* parent, const QString& name, ScanNode* scan)
    : ScanTableParam(parent, name, scan)
{
    m_first.reserve(1024);
}

void ScanModeDefaultLeaf::dependencyChanged(Param* source)
{
    // With the selector at 0 the factor has no setting of its own and is brought back to the
    // default. For other selectors the value is kept and only the base reaction runs.
    if (scan()->childAs<IntLeaf>(26)->value() == 0 && setValue(defaultValue()))
        return;
    ScanSettingLeaf::dependencyChanged(source);
}

namespace {
const QList<QStringList>& probeDependentPaths()
{
    static const QList<QStringList> paths = {{QString::fromLatin1(elementCountName)},
                                             {QStringLiteral("wedges")},
                                             {QStringLiteral("beam")},
                                             {QStringLiteral("probeType")}};
    return paths;
}
} // namespace

ProbeDependentLeaf::ProbeDependentLeaf(Param* parent, const QString& name, ScanNode* scan)
    : ScanSettingLeaf(parent, name, scan, 0)
{
    {
        // A new leaf already holds its value: the file learns of it, and so do observers.
        ParamSysLocker locker;
        touchOwningFile(this);
        if (!isWriteProtected()) {
            setSerial(nextSerial());
            notifyObservers();
        }
    }
    scan->bindProbeReferences(this, probeDependentPaths());
}

ProbeDependentLeaf::~ProbeDependentLeaf()
{
    scan()->unbindProbeReferences(this);
}

template <typename Base>
ScanBoundLeafOf<Base>::ScanBoundLeafOf(Param* parent, const QString& name, ScanNode* scan)
    : Base(parent, name)
    , m_scan(scan)
{
    // The base depends on the template parameter, so its members are found only through this->.
    // The three sources are children 2, 9 and 6, whose rows come before those that create these
    // leaves.
    this->addSource(&scan->kind());
    this->addSource(&scan->flagLeaf());
    this->addSource(&scan->modeFlag());
    if (Param* block = scan->inspectionSettings()) {
        m_boundTo = block;
        this->addSource(block);
    }
}

// The stamp's link to the block goes with the stamp.
template <typename Base>
ScanBoundLeafOf<Base>::~ScanBoundLeafOf() = default;

template <typename Base>
bool ScanBoundLeafOf<Base>::recompute() const
{
    this->store(m_scan->flagSource() ? 1.0 : 0.0);
    return true;
}

template class ScanBoundLeafOf<DerivedLeaf<double>>;
template class ScanBoundLeafOf<scan::BoundChild>;

QString ReferenceLevelLeaf::infoText() const
{
    const char* context = row().translationContext();
    return QCoreApplication::translate(context, "The level the scan's amplitudes are referred to.")
        + QLatin1String(" ") + QCoreApplication::translate(context, "It follows the unit system of the display.");
}

// --- rules of the derived children --------------------------------------------------------

namespace {

template <typename T>
T valueOf(const ScanNode& scan, int number)
{
    // The cast is not checked. The row with this number must create a ValueLeaf of exactly T and
    // must already have been built, otherwise the behaviour is undefined; when a row's type
    // changes, the rules that read it must change too.
    return static_cast<ValueLeaf<T>*>(scan.child(number))->value();
}

bool bitIndexRule(const ScanNode& scan, qint32& value)
{
    // Finds the position of the highest set bit: 8 gives 3, 6 gives 2, and both 1 and 0 give 0.
    // The conversion to unsigned lets the loop end for a negative step as well, which gives 31.
    uint bits = uint(valueOf<qint32>(scan, 4));
    int index = 0;
    while (bits > 1) {
        bits >>= 1;
        ++index;
    }
    value = index;
    return true;
}

bool rateRule(const ScanNode& scan, double& value)
{
    const int index = valueOf<qint32>(scan, 11);
    // An index outside the table of rates is refused before it is used. The false answer means
    // that no value was computed, and the leaf is not taken as up to date.
    if (index < 0 || index >= int(std::size(samplingRates)))
        return false;
    value = samplingRates[index];
    return true;
}

bool partValueRule(const ScanNode& scan, double& value)
{
    // Selector 0 takes the part's longitudinal velocity and 1 its shear velocity. Both are inputs
    // of the row as well, so a change of either one reaches the leaf whichever is selected.
    const int selector = valueOf<qint32>(scan, 13);
    if (selector != 0 && selector != 1)
        return false;
    Param* source = scan.outsideSource(selector == 1 ? PartSecondSource : PartFirstSource);
    if (!source)
        return false;
    value = static_cast<DoubleLeaf*>(source)->value();
    return true;
}

bool extentDifferenceRule(const ScanNode& scan, double& value)
{
    // The length is the end less the selected start: an end of 250 and a start of 100 give 150. It
    // is negative when the end lies before the start, a case that extentTextRule words separately.
    value = valueOf<double>(scan, 20) - scan.childAs<ScanExtentNode>(19)->selectedExtent.value();
    return true;
}

bool extentTextRule(const ScanNode& scan, QString& value)
{
    const double start = scan.childAs<ScanExtentNode>(19)->selectedExtent.value();
    const double difference = valueOf<double>(scan, 21);
    const QString first = isZero(valueOf<double>(scan, 22))
        ? QCoreApplication::translate("hmi::model::ScanNode", "none")
        : QString::number(start, 'f', 1);
    // The test for zero keeps a rounding residue such as -1e-12 from being worded as an end before
    // the start.
    const QString last = difference < 0 && !isZero(difference)
        ? QCoreApplication::translate("hmi::model::ScanNode", "before the start")
        : QString::number(difference, 'f', 1);
    // The three texts are filled in by one call, so a percent sign followed by a digit inside one
    // of them is not replaced in turn, as it would be in a chain of single calls.
    value = QCoreApplication::translate("hmi::model::ScanNode", "from %1, %2 mm long (%3)")
                .arg(first, QString::number(difference, 'f', 1), last);
    return true;
}

// The child numbers are template arguments, so every combination is a plain function that a row's
// creator can take as its rule. A row that uses it has to list the same numbers among its inputs,
// or the sum would not follow them.
template <int A, int B>
bool sumRule(const ScanNode& scan, double& value)
{
    value = valueOf<double>(scan, A) + valueOf<double>(scan, B);
    return true;
}

template <int A>
bool doublingRule(const ScanNode& scan, double& value)
{
    value = 2.0 * valueOf<double>(scan, A);
    return true;
}

bool modeValueRule(const ScanNode& scan, qint32& value)
{
    // Outside kind 3, a scan mode of 0 settles the answer as 0. Otherwise the sign of the upper
    // value decides: -6 gives 2, while 0 and 6 give 1. A kind 3 scan therefore does not answer 0.
    if (!scan.isKind3() && valueOf<qint32>(scan, 16) == 0)
        value = 0;
    else
        value = valueOf<double>(scan, 38) < 0 ? 2 : 1;
    return true;
}

bool automaticFactorRule(const ScanNode& scan, qint32& value)
{
    // Child 49 is asked for its maximum only. Reading its value here would close a circle, since
    // 49 needs 43, which needs 41, the child being computed.
    value = automaticFactor(valueOf<qint32>(scan, 40), scan.range().value(), scan.childAs<PointCountLeaf>(49)->maximum());
    return true;
}

bool effectiveCountRule(const ScanNode& scan, qint32& value)
{
    value = effectiveCount(int(scan.countSelector().value()), valueOf<qint32>(scan, 41));
    return true;
}

bool pointProductRule(const ScanNode& scan, qint32& value)
{
    // A product beyond the type takes the lowest number, as the point count marks a
    // count beyond it.
    const qint64 product = qint64(valueOf<qint32>(scan, 49)) * qint64(valueOf<qint32>(scan, 43));
    // Both factors are widened to 64 bits before they are multiplied. A point count marked with
    // the lowest int and an effective count of 2 give -4294967296, which is below the range and so
    // keeps the mark instead of wrapping to 0.
    value = product < qint64(INT_MIN) || product > qint64(INT_MAX) ? INT_MIN : qint32(product);
    return true;
}

bool pointDensityRule(const ScanNode& scan, double& value)
{
    value = double(valueOf<qint32>(scan, 49)) / scan.range().value();
    return true;
}

bool beamCountRule(const ScanNode& scan, qint32& value)
{
    value = scan.beamCount();
    return true;
}

bool frameSizeRule(const ScanNode& scan, double& value)
{
    value = frameSize(valueOf<qint32>(scan, 61), valueOf<qint32>(scan, 49), scan.sampleMode());
    return true;
}

template <int Number>
bool classValueRule(const ScanNode& scan, double& value)
{
    // The number travels on to the virtual classValue, so one function of the scan classes serves
    // children 44, 74, 75, 79 and 95. The base class answers false, which leaves the child without
    // a computed value.
    return scan.classValue(Number, value);
}

bool rateLimitRule(const ScanNode& scan, double& value)
{
    const double computed = double(ScanNode::rateScale) / (valueOf<double>(scan, 74) / double(ScanNode::timeScale));
    // A product that names no rate limit sets none, and a scan without a cycle time gives
    // none of its own: what is left unbounded answers the largest number, never infinity.
    const QVariant setting = scan.setting(scan.isKind2or3() ? "maxSingleBeamRate" : "maxMultiBeamRate");
    bool known = false;
    // The conversion also reports failure for a key the product does not have, so "missing" needs
    // no test of its own. With a computed rate of 5000 and a product limit of 2000 the answer is
    // 2000.
    const double product = setting.toDouble(&known);
    const double limit = known ? product : ValueTraits<double>::highest();
    value = std::isfinite(computed) ? qMin(computed, limit) : limit;
    return true;
}

bool pulseRateRule(const ScanNode& scan, double& value)
{
    const double base = valueOf<double>(scan, 79);
    // A base of zero is refused, since the division below would give infinity. If the time scale
    // over the base is 100, 16 beams and a channel step of 2 give 100 * 16 * 2 = 3200.
    if (isZero(base))
        return false;
    value = double(ScanNode::timeScale) / base * double(valueOf<qint32>(scan, 61)) * double(valueOf<qint32>(scan, 4));
    return true;
}

bool alternativeRule(const ScanNode& scan, bool& value)
{
    // Any one of three conditions is enough: the value group is enabled, the sub-node's first two
    // flags are both set, or the third range has a mode other than 0 together with its flag B. The
    // members read here are linked to child 90 by hand in buildChildren, so a new condition needs
    // a link there.
    auto* group = scan.childAs<ScanValueGroup>(82);
    auto* sub = scan.childAs<ScanSubNode>(85);
    auto* range = scan.childAs<ThirdRangeNode>(88);
    if (group->enabled.value())
        value = true;
    else if (sub->firstFlag.value() && sub->secondFlag.value())
        value = true;
    else
        value = range->rangeCMode.value() != 0 && range->flagB.value();
    return true;
}

template <bool Minimum>
bool tableExtremumRule(const ScanNode& scan, double& value)
{
    // The table is brought up to date first. If it is still dirty afterwards, or holds no beam,
    // there is no extremum and the rule refuses, so an old or invented depth is not handed out.
    // Near values of 3.0, 2.5 and 4.0 give 2.5.
    BeamOutlineTable& table = scan.beamTable();
    table.refresh();
    if (table.isDirty())
        return false;
    const QVector<BeamOutlineRecord> records = table.first();
    if (records.isEmpty())
        return false;
    const int field = Minimum ? BeamOutlineRecord::NearZ : BeamOutlineRecord::FarZ;
    double result = records.first().values[field];
    for (const BeamOutlineRecord& record : records)
        result = Minimum ? qMin(result, record.values[field]) : qMax(result, record.values[field]);
    value = result;
    return true;
}

bool extentSpanRule(const ScanNode& scan, double& value)
{
    auto* low = scan.childAs<DerivedLeaf<double>>(93);
    auto* high = scan.childAs<DerivedLeaf<double>>(94);
    auto* extra = scan.childAs<DerivedLeaf<double>>(95);
    // The three values are read before isDirty is asked, because reading is what makes a stale
    // leaf compute. In the opposite order the test would judge the state before that computation.
    const double lowValue = low->value();
    const double highValue = high->value();
    const double extraValue = extra->value();
    if (!low->isDirty() && !high->isDirty() && !extra->isDirty())
        value = (highValue - lowValue) + extraValue;
    // Computed again at every read.
    return false;
}

// --- creators ---------------------------------------------------------------------------------

QString childName(const ScanChildRow& row)
{
    return QString::fromLatin1(row.name);
}

// The new leaf hangs below the entry, which is the node in the parameter tree; the scan is passed
// beside it so that the leaf can reach its siblings. The row's initial number is converted to the
// leaf's type, so a 1 in a bool row means true.
template <typename T>
Param* settable(ScanNode& scan, const ScanChildRow& row)
{
    return new ScanSettingLeaf<T>(scan.entry(), childName(row), &scan, T(row.initial));
}

// The rule is part of the template arguments, so the creator needs nothing but the scan and the
// row, and all rows can hold the same kind of function pointer.
template <typename T, bool (*Rule)(const ScanNode&, T&)>
Param* derived(ScanNode& scan, const ScanChildRow& row)
{
    return new ScanDerivedLeaf<T>(scan.entry(), childName(row), &scan, Rule);
}

template <typename C>
Param* withScan(ScanNode& scan, const ScanChildRow& row)
{
    return new C(scan.entry(), childName(row), &scan);
}

template <typename C>
Param* withInitial(ScanNode& scan, const ScanChildRow& row)
{
    return new C(scan.entry(), childName(row), &scan, row.initial);
}

template <typename C, typename T>
Param* settableAs(ScanNode& scan, const ScanChildRow& row)
{
    return new C(scan.entry(), childName(row), &scan, T(row.initial));
}

template <typename C>
Param* subNode(ScanNode& scan, const ScanChildRow& row)
{
    return new C(scan.entry(), childName(row));
}

// The row's initial value is the default; the range is the format's.
template <qint32 Minimum, qint32 Maximum>
Param* sampleFormat(ScanNode& scan, const ScanChildRow& row)
{
    // The row's number is the default and should lie within the limits of its own template
    // arguments: the divisor, for example, starts at 1 within 1 to 64.
    return new SampleFormatLeaf(scan.entry(), childName(row), &scan, qint32(row.initial), Minimum, Maximum);
}

Param* ownerIndex(ScanNode& scan, const ScanChildRow& row)
{
    return new OwnerDerivedParam(scan.entry(), childName(row));
}

Param* kindLeaf(ScanNode& scan, const ScanChildRow& row)
{
    return new KindDefinitionLeaf(scan.entry(), childName(row), &scanClassNameForKind);
}

Param* extentNode(ScanNode& scan, const ScanChildRow& row)
{
    return new ScanExtentNode(scan.entry(), childName(row), &scan);
}

// The third range's mode and flag B select the third alternative.
Param* thirdRangeNode(ScanNode& scan, const ScanChildRow& row)
{
    return new ThirdRangeNode(scan.entry(), childName(row), &scan, &scan.switchLeaf());
}

Param* elementIndex53(ScanNode& scan, const ScanChildRow& row)
{
    return new ElementIndexLeaf(scan.entry(), childName(row), &scan, false);
}

Param* elementIndex55(ScanNode& scan, const ScanChildRow& row)
{
    return new ElementIndexLeaf(scan.entry(), childName(row), &scan, true);
}

Param* elementRange56(ScanNode& scan, const ScanChildRow& row)
{
    return new ElementRangeLeaf(scan.entry(), childName(row), &scan, true);
}

Param* elementRange57(ScanNode& scan, const ScanChildRow& row)
{
    return new ElementRangeLeaf(scan.entry(), childName(row), &scan, false);
}

Param* elementSpan(ScanNode& scan, const ScanChildRow& row)
{
    return new ElementSpanLeaf(scan.entry(), childName(row), &scan, scan.isBound());
}

Param* pointCount40(ScanNode& scan, const ScanChildRow& row)
{
    return new PointCountLeaf(scan.entry(), childName(row), &scan, false);
}

Param* pointCount49(ScanNode& scan, const ScanChildRow& row)
{
    return new PointCountLeaf(scan.entry(), childName(row), &scan, true);
}

template <int Selector>
Param* lawArray(ScanNode& scan, const ScanChildRow& row)
{
    return new BeamPathTable(scan.entry(), childName(row), &scan, Selector == 1);
}

template <typename Element>
Param* table(ScanNode& scan, const ScanChildRow& row)
{
    return new ScanTableParam<Element>(scan.entry(), childName(row), &scan);
}

Param* flagBound(ScanNode& scan, const ScanChildRow& row)
{
    return new FlagBoundLeaf(scan.entry(), childName(row), &scan, scan.isBound());
}

Param* wedgeModeFlag(ScanNode& scan, const ScanChildRow& row)
{
    return new WedgeModeFlagLeaf(scan.entry(), childName(row));
}

// The wedge option of the probe the first reference designates: follows the reference
// to another probe as well as the option.
Param* probeWedgeOption(ScanNode& scan, const ScanChildRow& row)
{
    // The option's node name is looked up by its row in the probe's definitions, so it is written
    // in one place and this leaf keeps finding the option when the name there changes.
    const DefinitionTable& table = ProbeDefinitions::table;
    QString option;
    for (int i = 0; i < table.placementCount && option.isEmpty(); ++i)
        if (table.placements[i].row == ProbeDefinitions::WedgeOption)
            option = QString::fromLatin1(table.placements[i].nodeName);
    return new ReferencedFlagLeaf(scan.entry(), childName(row), scan.probeRef().objectName(), option);
}

template <int Code, typename Flag = ScanCodeFlag>
Param* codeFlag(ScanNode& scan, const ScanChildRow& row)
{
    return new Flag(scan.entry(), childName(row), &scan, Code);
}

// The children built from the scan's definitions: a setting with the row's initial
// value, a derived leaf with its rule.
template <typename Definition>
Param* defined(ScanNode& scan, const ScanChildRow& row)
{
    return new Definition(scan.entry(), childName(row), &scan, typename Definition::ValueType(row.initial));
}

template <typename Definition, bool (*Rule)(const ScanNode&, typename Definition::ValueType&)>
Param* definedRule(ScanNode& scan, const ScanChildRow& row)
{
    return new Definition(scan.entry(), childName(row), &scan, Rule);
}


using DL = ScanDerivedLeaf<double>;
// The storage mark decides in which pass destroyChildren removes a child: the owned ones go first
// and the embedded ones after them, whatever their order in the table.
constexpr auto E = ScanChildStorage::Embedded;
constexpr auto O = ScanChildStorage::Owned;
constexpr float classConstantB = 1.0f;
constexpr float classConstantC = 0.0f;
constexpr float classConstantD = 50.0f;
// The rate's initial value is its definition's default.
constexpr float classConstantF = float(ScanComputedDefinitions::rateBoundDefault);

// clang-format off
const ScanChildRow rows[scanChildCount] = {
    {1, "listIndex", E, &ownerIndex, 0, {ScanListSource}},
    {2, "kind", E, &kindLeaf, 0, {}},
    {3, "channelBase", O, &settable<qint32>, 0, {}},
    {4, "channelStep", O, &settable<qint32>, 1, {3}},
    {5, "channelShift", O, &definedRule<scan::ChannelShift, bitIndexRule>, 0, {3, 4}},
    {6, "modeFlag", O, &settable<bool>, 0, {}},
    {7, "probeRef", O, &withScan<ProbeReferenceLeaf>, 0, {6}},
    {8, "secondProbeRef", O, &withScan<FollowingProbeReferenceLeaf>, 0, {6, 7}},
    {9, "flagLeaf", O, &withScan<ScanFlagLeaf>, 0, {}},
    {10, "mode", E, &withScan<ScanTypeLeaf>, 0, {6, ConfigLeafSource, 9}},
    {11, "rateIndex", O, &withScan<RateIndexLeaf>, 0, {}},
    {12, "samplingRate", O, &definedRule<scan::SamplingRate, rateRule>, 0, {11}},
    {13, "velocitySelector", O, &withScan<WedgeChoiceDefinition>, 0, {}},
    {14, "velocity", E, &derived<double, partValueRule>, 0, {13, PartFirstSource, PartSecondSource}},
    {15, "averaging", E, &defined<scan::Averaging>, 1, {}},
    {16, "scanModeSetting", E, &defined<scan::ScanModeSetting>, 1, {}},
    {17, "rectification", O, &settable<qint32>, 3, {10}},
    {18, "subSettings", O, &subNode<ScanSubSettings>, 0, {}},
    {19, "extentNode", O, &extentNode, 0, {}},
    {20, "extentEnd", E, &withInitial<NamedSourceLeaf>, double(ScanNode::constantA), {19, ScanListSource}},
    {21, "extentLength", E, &definedRule<scan::ExtentLength, extentDifferenceRule>, 0, {19, 20}},
    {22, "extentOffset", E, &withInitial<DataOffsetLeaf>, 0, {ConfigLeafSource}},
    {23, "extentText", E, &definedRule<ExtentTextLeaf, extentTextRule>, 0, {19, 21, 22}},
    {24, "referenceLevel", E, &defined<ReferenceLevelLeaf>, double(classConstantB), {DisplaySettingSource}},
    {25, "filterMode", O, &withScan<FilterModeDefinition>, 0, {16}},
    {26, "selectorSetting", O, &settable<qint32>, 0, {}},
    {27, "levelFlag", O, &withInitial<SelectorFlagLeaf>, 0, {26}},
    {28, "scaleFactor", O, &withInitial<ScanModeDefaultLeaf>, 1.0, {26}},
    {29, "switchFlag", O, &settable<bool>, 0, {16}},
    {30, "switchValue", O, &defined<scan::SwitchValue>, double(classConstantC), {29}},
    {31, "displayFlag", E, &defined<scan::DisplayFlag>, 1, {}},
    {32, "tableFlag", E, &settableAs<KindOneFlagLeaf, bool>, 0, {6, 2, ConfigLeafSource}},
    {33, "rangeStart", E, &withInitial<RangeStartLeaf>, 0, {32}},
    {34, "range", E, &defined<scan::Range>, double(classConstantD), {14}},
    {35, "rangeEnd", E, &definedRule<scan::RangeEnd, sumRule<33, 34>>, 0, {34, 33}},
    {36, "delayValue", E, &defined<scan::DelayValue>, 0, {}},
    {37, "lowerLimit", E, &settable<double>, double(ScanNode::constantA), {32}},
    {38, "upperValue", E, &withScan<KindDefaultLeaf>, 0, {32, 16}},
    {39, "upperValueMode", E, &definedRule<scan::UpperValueMode, modeValueRule>, 0, {32, 16, 38}},
    {40, "pointCount", E, &pointCount40, 0, {12, 14, 34, SettingsTableSource}},
    {41, "automaticFactor", O, &definedRule<scan::AutomaticFactor, automaticFactorRule>, 0, {40, 34}},
    {42, "countSetting", E, &withScan<CountSelectorLeaf>, 8, {41}},
    {43, "effectiveCount", E, &definedRule<scan::EffectiveCount, effectiveCountRule>, 0, {42, 41}},
    {44, "delayBase", E, &definedRule<scan::DelayBase, classValueRule<44>>, 0, {}},
    {45, "pathEnd", E, &definedRule<scan::PathEnd, doublingRule<35>>, 0, {35}},
    {46, "pathRange", E, &definedRule<scan::PathRange, doublingRule<34>>, 0, {34}},
    {47, "pathTotal", E, &definedRule<scan::PathTotal, sumRule<44, 45>>, 0, {44, 45}},
    {48, "displayOffset", E, &defined<scan::DisplayOffset>, 0, {}},
    {49, "samplePoints", E, &pointCount49, 0, {12, 43, 14, 34, SettingsTableSource}},
    {50, "sampleTotal", E, &definedRule<scan::SampleTotal, pointProductRule>, 0, {49, 43}},
    {51, "pointDensity", E, &definedRule<scan::PointDensity, pointDensityRule>, 0, {49, 34}},
    {52, "firstElement", O, &settable<qint32>, 0, {}},
    {53, "lastElement", O, &elementIndex53, 0, {7, 52, FirstLimitSource, SecondLimitSource}},
    {54, "secondFirstElement", O, &settable<qint32>, 0, {52, 6}},
    {55, "secondLastElement", O, &elementIndex55, 0, {8, 54, 53, 6, FirstLimitSource, SecondLimitSource}},
    {56, "elementRange", E, &elementRange56, 0, {52, 53, FirstLimitSource, SecondLimitSource}},
    {57, "secondElementRange", E, &elementRange57, 0, {54, 55, FirstLimitSource, SecondLimitSource}},
    {58, "elementSpan", E, &elementSpan, 0, {56, 57, FirstLimitSource, 2}},
    {59, "lawTable", O, &withScan<LawTableNode>, 0, {}},
    {60, "scanArea", E, &withScan<ScanAreaTable>, 0, {59, 14}},
    {61, "lawCount", E, &derived<qint32, beamCountRule>, 0, {ConfigLeafSource, 2}},
    {62, "frameSize", E, &derived<double, frameSizeRule>, 0, {61, 49, SampleModeSource}},
    {63, "beamTable", O, &withScan<BeamOutlineTable>, 0, {59, 33, 35, EncoderFirstSource, EncoderSecondSource}},
    {64, "firstBeamPaths", O, &lawArray<1>, 0, {59, 33, 35, EncoderFirstSource, EncoderSecondSource, PartThicknessSource, PartRadiusSource, DisplaySettingSource}},
    {65, "secondBeamPaths", O, &lawArray<0>, 0, {59, 33, 35, EncoderFirstSource, EncoderSecondSource, PartThicknessSource, PartRadiusSource, DisplaySettingSource}},
    {66, "lawRecords", O, &withScan<LawRecordsTable>, 0, {59, 34, 33, 49}},
    {67, "outlinePoints", O, &table<BeamOutlineRecord>, 0, {63}},
    {68, "timeOffset", E, &defined<scan::TimeOffset>, 0, {}},
    {69, "timeOffsetCopy", E, &defined<scan::TimeOffsetCopy>, 0, {}},
    {70, "alignedEnd", O, &withScan<SampleAlignedEndLeaf>, 0, {12, 60}},
    {71, "alignedLength", O, &withScan<SampleAlignedLengthLeaf>, 0, {12, 60}},
    {72, "kindBound", O, &withScan<KindBoundLeaf>, 0, {}},
    {73, "kindPathBound", O, &withScan<KindPathBoundLeaf>, 0, {}},
    {74, "cycleTime", O, &definedRule<scan::CycleTime, classValueRule<74>>, 0, {72, 73}},
    {75, "pathTime", O, &definedRule<scan::PathTime, classValueRule<75>>, 0, {35, 46}},
    {76, "maximumRate", O, &derived<double, rateLimitRule>, 0, {SettingsTableSource, 74}},
    {77, "rateMode", O, &settable<qint32>, 0, {}},
    {78, "ratePair", O, &withScan<RateBoundDefinition>, double(classConstantF), {77, 76}},
    {79, "rateBase", O, &derived<double, classValueRule<79>>, 0, {76, 77, 75, 78}},
    {80, "pulseRate", E, &derived<double, pulseRateRule>, 0, {61, 79, 4}},
    {81, "valueSet", O, &withScan<ScanValueSet>, 0, {}},
    {82, "valueGroup", O, &withScan<ScanValueGroup>, 0, {}},
    {83, "groupValue", O, &subNode<ScanResultNode>, 0, {}},
    {84, "groupResult", O, &subNode<ScanResultNode>, 0, {}},
    {85, "subNode", O, &subNode<ScanSubNode>, 0, {}},
    {86, "subPath", O, &subNode<PathNode>, 0, {}},
    {87, "secondSubPath", O, &subNode<PathNode>, 0, {}},
    {88, "thirdRangeNode", O, &thirdRangeNode, 0, {}},
    {89, "pathBinding", O, &subNode<ScanPathBinding>, 0, {}},
    {90, "alternativeSelected", E, &derived<bool, alternativeRule>, 0, {}},
    {91, "subFlag", O, &codeFlag<20, ScanCodeFlagOf<scan::SubFlag>>, 0, {}},
    {92, "groupFlag", O, &codeFlag<21>, 0, {16}},
    {93, "nearExtent", E, &derived<double, tableExtremumRule<true>>, 0, {63}},
    {94, "farExtent", E, &definedRule<scan::FarExtent, tableExtremumRule<false>>, 0, {63}},
    {95, "extentMargin", E, &definedRule<scan::ExtentMargin, classValueRule<95>>, 0, {}},
    {96, "extentSpan", E, &definedRule<scan::ExtentSpan, extentSpanRule>, 0, {95, 93, 94}},
    {97, "boundChild", O, &withScan<DefinedScanBoundLeaf>, 0, {}},
    {98, "flagBound", O, &flagBound, 0, {}},
    {99, "scanBound", O, &withScan<BlockValueDefinition>, 0, {}},
    // The computed values follow their sources themselves, the probe's ones only once
    // they know which probe they read.
    {RatioSquaredChild, "ratioSquared", O, &withScan<ScanRatioSquaredLeaf>, 0, {}},
    {RateRatioChild, "rateRatio", O, &withScan<ScanRateRatioLeaf>, 0, {}},
    {ReciprocalChild, "roundedReciprocal", O, &withScan<RoundedReciprocalLeaf>, 0, {}},
    {TotalTimeChild, "totalTime", O, &withScan<ScanTotalTimeLeaf>, 0, {}},
    {WedgeModeFlagChild, "wedgeModeFlag", O, &wedgeModeFlag, 0, {}},
    {FootprintsChild, "lawFootprints", O, &withScan<LawFootprintList>, 0, {}},
    {SamplePointsChild, "lawSamplePoints", O, &withScan<LawSamplePointList>, 0, {}},
    {ProbeWedgeOptionChild, "probeWedgeOption", O, &probeWedgeOption, 0, {}},
    {CurveSettingsChild, "curveSettings", O, &subNode<CurveSettingsNode>, 0, {}},
    {SizingSettingsChild, SizingSettingsNode::nodeName, O, &withScan<SizingSettingsNode>, 0, {}},
    {SampledCurvesChild, "sampledCurves", O, &subNode<SampledCurveSetNode>, 0, {}},
    {SecondSampledCurvesChild, "secondSampledCurves", O, &subNode<SampledCurveSetNode>, 0, {}},
    {SizingCurvesChild, SizingCurveSetNode::nodeName, O, &subNode<SizingCurveSetNode>, 0, {}},
    // Unsigned, 16-bit samples until a file says otherwise; the divisor is a small count.
    {SignedAmplitudeChild, "signedAmplitude", O, &sampleFormat<0, 3>, 1, {}},
    {SampleDivisorChild, "sampleDivisor", O, &sampleFormat<1, 64>, 1, {}},
    // No data window until a file states one.
    {DataWindowFlagChild, "dataWindowFlag", O, &settable<bool>, 0, {}},
    {DataWindowStartChild, "dataWindowStart", O, &sampleFormat<0, std::numeric_limits<qint32>::max()>, 0, {}},
    {DataWindowWidthChild, "dataWindowWidth", O, &sampleFormat<0, std::numeric_limits<qint32>::max()>, 0, {}},
    {DataWindowCentreChild, "dataWindowCentre", O, &sampleFormat<0, std::numeric_limits<qint32>::max()>, 0, {}},
    {DataWindowLevelChild, "dataWindowLevel", O, &sampleFormat<std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()>, 0, {}},
};
// clang-format on

} // namespace

const ScanChildRow* scanChildRows()
{
    return rows;
}

// --- the scan -----------------------------------------------------------------------------------

ScanNode::ScanNode(ScanEntry* entry, bool bound, int kindCode)
    : m_bound(bound)
    , m_entry(entry)
    , m_kindCode(kindCode)
{
    ParamSysLocker locker;
    // The owner is looked up before anything else, because limits, product settings and the
    // outside sources of the rows all come from the configuration.
    m_config = dynamic_cast<ConfigNode*>(findOwnerNode(entry));
    if (!m_config)
        throw Exception(entry->path() + QStringLiteral(": a scan needs a configuration"), ValueError);
    // The block of inspection settings is chosen here and not later, since leaves built from
    // ScanBoundLeafOf ask for it in their constructors. Without an inspection node it stays unset
    // and those leaves follow no block.
    if (InspectionNode* inspection = m_config->inspection())
        m_inspectionSettings = inspection->scanSettings()->block(bound);
    // The entry knows its scan before the children are built, so code that runs during their
    // construction can already find the scan through the entry.
    entry->m_scan = this;
    try {
        buildChildren();
        m_optionNode = new ScanOptionNode(entry, QLatin1String(scanOptionNodeName));
        m_linkFlag = std::make_unique<BoolValueLeaf>(entry, QStringLiteral("linkFlag"), false);
    } catch (...) {
        // A constructor that throws is not followed by its destructor, so the children made so far
        // have to be removed by hand. The entry's pointer is cleared as well, or it would point to
        // a scan that was not completed.
        destroyChildren();
        entry->m_scan = nullptr;
        throw;
    }
}

ScanNode::~ScanNode()
{
    ParamSysLocker locker;
    destroyChildren();
    // The pointer is cleared only if it still names this scan; an entry that has been given
    // another one keeps it.
    if (m_entry->m_scan == this)
        m_entry->m_scan = nullptr;
}

void ScanNode::buildChildren()
{
    // The order of the rows is also the order of creation. Many leaves reach siblings in their
    // constructors, and a positive input finds its child only if that row has already been
    // handled, so a row must come after the rows it names.
    for (int i = 0; i < scanChildCount; ++i) {
        const ScanChildRow& row = rows[i];
        Param* made = row.create(*this, row);
        m_children[size_t(row.number)] = made;
        // The list of inputs ends at the first 0. Positive numbers are children of this scan and
        // negative ones are codes for outsideSource. An input that does not exist, such as a limit
        // without an inspection node, is passed over and leaves no link.
        for (int input : row.inputs) {
            if (input == 0)
                break;
            Param* source = input > 0 ? m_children[size_t(input)] : outsideSource(input);
            if (!source)
                continue;
            // A derived child takes the input as a source, whose change makes its value stale. A
            // setting has nothing to compute and takes it as a dependency, so that its
            // dependencyChanged is called instead.
            if (auto* node = dynamic_cast<DerivedParam*>(made))
                node->addSource(source);
            else
                made->addDependency(source);
        }
    }
    // Inputs that are members of the sub-nodes.
    auto* group = childAs<ScanValueGroup>(82);
    auto* sub = childAs<ScanSubNode>(85);
    auto* range = childAs<ThirdRangeNode>(88);
    // These members belong to the sub-nodes and have no number in the table, so a row cannot name
    // them as inputs. Children 90, 91 and 92 could not notice their changes without the links made
    // here.
    for (Param* source : std::initializer_list<Param*>{&group->enabled, &sub->firstFlag, &sub->secondFlag,
                                                       &sub->thirdFlag, &sub->fourthFlag, &range->rangeCMode,
                                                       &range->flagB})
        child(90)->addDependency(source);
    child(91)->addDependency(&sub->firstFlag);
    child(92)->addDependency(&group->enabled);
    auto* extent = childAs<ScanExtentNode>(19);
    for (Param* bounded : std::initializer_list<Param*>{&extent->boundedA, &extent->boundedB})
        bounded->addDependency(&optionLeaf());
    for (int number : {21, 23})
        child(number)->addDependency(&extent->selectedExtent);
    childAs<ScanSubSettings>(18)->followScan();
    // Defaults that follow siblings already in place.
    childAs<IntLeaf>(25)->setValue(scanMode().value() == 1 ? 3 : 0);
    // The level flag stands for selector value 2, so it is derived from whatever value the
    // selector was built with, instead of relying on both rows being kept in agreement.
    childAs<BoolValueLeaf>(27)->setValue(childAs<IntLeaf>(26)->value() == 2);
    if (scanMode().value() != 1)
        childAs<BoolValueLeaf>(29)->setValue(false);
    // The value is 0 already, but writing it through the leaf's own setter works out m_sticky
    // against the limit that now applies. Both indexes need this, as the constructor does not go
    // through that setter.
    childAs<ElementIndexLeaf>(53)->setValue(0);
    childAs<ElementIndexLeaf>(55)->setValue(0);
}

// Has to be called after the constructors of the derived scan class have finished. Until then
// virtual calls end in the base class, which knows neither the laws nor the flag of the real scan.
void ScanNode::completeConstruction()
{
    // Read while the scan was built, the flag answered the base class's source.
    flagLeaf().invalidate();
    // Asks the scan's virtuals, so only once the scan is complete.
    ensurePathGeometry(*this);
    ensurePointTable(*this);
    ensurePathItems(*this);
    ensureWallCrossings(*this);
    chooseProbes();
    attachScanAttachments(*this);
    // The curve cursors' nodes watch the scan's children; after every member, so that the
    // members keep their places among the entry's children.
    createCorrectionCurveNodes(m_entry);
    if (!curveParametersOf(m_entry))
        new CurveParametersNode(m_entry, QLatin1String(CurveParametersNode::nodeName));
}

// Also runs after a construction that broke off, so each step has to cope with children that were
// not made. Deleting a null pointer does nothing, and empty slots in the table are skipped.
void ScanNode::destroyChildren()
{
    // The correction curves watch the scan's children: they go before them.
    delete correctionCurvesOf(m_entry);
    delete correctionCurveSettingsOf(m_entry);
    delete curveParametersOf(m_entry);
    // The member is emptied before the node is deleted, so code that runs during the deletion
    // finds no node instead of one that is half gone.
    delete std::exchange(m_optionNode, nullptr);
    // The result groups are bound to the probe references, which may go first.
    for (int group : scanResultGroups)
        if (Param* node = child(group))
            unbindProbeReferences(node);
    // Reverse member order: the owned children first, then the embedded ones.
    for (ScanChildStorage storage : {ScanChildStorage::Owned, ScanChildStorage::Embedded}) {
        for (int i = scanChildCount - 1; i >= 0; --i) {
            const ScanChildRow& row = rows[i];
            Param*& child = m_children[size_t(row.number)];
            if (row.storage == storage && child) {
                // The slot is cleared first for the same reason: a child's destructor may ask the
                // scan for siblings or for its probe references, and has to get null for what is
                // gone. As children 7 and 8 are owned, the embedded children are destroyed when
                // both references are already missing.
                Param* doomed = child;
                child = nullptr;
                delete doomed;
            }
        }
    }
}

// Turns a row's negative input code into the parameter it stands for. Null means that the
// configuration lacks it, and buildChildren then leaves out the link; partValueRule calls this
// again when it computes and refuses on null.
Param* ScanNode::outsideSource(int code) const
{
    if (!m_config)
        return nullptr;
    switch (code) {
    case ScanListSource: return m_entry->parentParam();
    case SettingsTableSource: return m_config->productProperties();
    case PartFirstSource: return m_config->part()->definition(PartDefinitions::LongitudinalVelocity);
    case PartSecondSource: return m_config->part()->definition(PartDefinitions::ShearVelocity);
    case ConfigLeafSource: return m_config->hasData();
    case EncoderFirstSource: return m_config->encoderSetup()->mode();
    case EncoderSecondSource: return m_config->encoderSetup()->offsetY();
    case PartThicknessSource: return m_config->part()->thickness();
    case PartRadiusSource: return m_config->part()->radius();
    case FirstLimitSource: return m_config->inspection() ? m_config->inspection()->firstScanLimit() : nullptr;
    case SecondLimitSource: return m_config->inspection() ? m_config->inspection()->secondScanLimit() : nullptr;
    case SampleModeSource: return m_config->inspection() ? m_config->inspection()->sampleMode() : nullptr;
    case DisplaySettingSource:
        // Looking up the unit system may throw when none can be reached from the entry. That
        // counts as a missing source here, so the scan can still be built.
        try {
            return unitSystemLeaf(m_entry);
        } catch (const Exception&) {
            return nullptr;
        }
    default: return nullptr;
    }
}

// Without an inspection node a fixed fallback answers, so the maxima of element indexes, ranges
// and spans stay defined. outsideSource gives no source in that case, which fits, because the
// fallback does not change.
int ScanNode::firstScanLimit() const
{
    const InspectionNode* inspection = m_config ? m_config->inspection() : nullptr;
    return inspection ? inspection->firstScanLimit()->value() : InspectionNode::fallbackScanLimit;
}

int ScanNode::secondScanLimit() const
{
    const InspectionNode* inspection = m_config ? m_config->inspection() : nullptr;
    return inspection ? inspection->secondScanLimit()->value() : InspectionNode::fallbackScanLimit;
}

int ScanNode::sampleMode() const
{
    const InspectionNode* inspection = m_config ? m_config->inspection() : nullptr;
    return inspection ? inspection->sampleMode()->value() : InspectionNode::fallbackSampleMode;
}

// The properties are refreshed on every call, so callers see the product's present state. A
// missing key gives an invalid QVariant, and each caller has its own answer to that:
// PointCountLeaf takes 8192, rateLimitRule takes no limit.
QVariant ScanNode::setting(const char* key) const
{
    if (!m_config)
        return {};
    ParamSysLocker locker;
    return m_config->productProperties()->refreshedProperties().value(QLatin1String(key));
}

int ScanNode::kindValue() const
{
    return int(kind().value());
}

bool ScanNode::computeLawRecords(QVector<LawRecord>& records) const
{
    // There are three outcomes. Without a geometry, or while it is computing, the answer is false
    // and the law table keeps its records. A set-up that succeeds fills the list. A refused one
    // answers true with the list untouched, and since the table passes an empty list, it ends up
    // with no laws.
    WedgeContactGeometry* geometry = pathGeometryOf(*this);
    // Asked while the geometry computes, the laws are not there yet.
    if (!geometry || geometry->isComputing())
        return false;
    // A set-up the calculator refuses has no laws; its status says why.
    if (geometry->status().code == focal::Success)
        records = scanLawRecords(*geometry->record());
    return true;
}

bool ScanNode::classValue(int /*number*/, double& /*value*/) const
{
    return false;
}

bool ScanNode::isChildActive(const Param* node) const
{
    // Offered only with the table flag set, respectively clear.
    static constexpr int whileTableFlag[] = {36, 37, 38, 39};
    static constexpr int whileNoTableFlag[] = {33};
    // Offered only for kind 1 scans.
    static constexpr int kindOneOnly[] = {32};
    // Offered only while the file holds acquisition data.
    static constexpr int withDataOnly[] = {22};
    // The node is matched by its place in the scan's table and not by name, so a renamed child
    // keeps its rule, whereas a child that gets a new number has to be moved in the lists above.
    const auto is = [this, node](const auto& numbers) {
        for (int number : numbers)
            if (child(number) == node)
                return true;
        return false;
    };
    if (is(whileTableFlag))
        return childAs<BoolValueLeaf>(32)->value();
    if (is(whileNoTableFlag))
        return !childAs<BoolValueLeaf>(32)->value();
    if (is(kindOneOnly))
        return isKind1();
    if (is(withDataOnly))
        return m_config && m_config->hasData()->value();
    // The link flag and the attachments are children of the entry like the rest, but they are not
    // among the parameters offered. Whatever no rule mentions counts as active.
    if (node && node == m_linkFlag.get())
        return false;
    if (isScanAttachment(node))
        return false;
    return true;
}

bool ScanNode::isFlaggedKind0or1() const
{
    return flagLeaf().value() && isKind0or1();
}

// Several leaves turn on this one flag: the second reference, the second last element and the law
// table all switch between following the first probe and using the second.
bool ScanNode::usesSecondProbe() const
{
    return modeFlag().value();
}

bool ScanNode::isModeOne() const
{
    return scanMode().value() == 1;
}

bool ScanNode::partValueIs1or2() const
{
    return m_config && m_config->part()->shape()->isValue1or2();
}

bool ScanNode::sameProbeReferences() const
{
    // The probes that the references lead to are compared and not the stored values, so the answer
    // depends on which probes are really in use.
    ParamSysLocker locker;
    return probeRef().target() == secondProbeRef().target();
}

int ScanNode::beamCount() const
{
    // Scans of kinds 2 and 3 have a single beam and do not touch the law table. For the others the
    // question refreshes the table and may start a computation of the laws; asked during such a
    // computation, it gets the number of records held so far.
    if (isKind2or3())
        return 1;
    return lawTable().recordCount();
}

void ScanNode::checkRecordColumn(int column) const
{
    // The limit is taken from the array in LawRecord itself, so it stays right when that array
    // changes its size. The three searches below call this first, since they index the array
    // without a test of their own.
    if (column < 0 || column >= int(std::size(LawRecord().position)))
        throw Exception(QCoreApplication::translate("hmi::model::ScanNode", "A law record has no position column %1.")
                            .arg(column),
                        ValueError);
}

int ScanNode::findRecordFromEnd(double value, int column) const
{
    checkRecordColumn(column);
    const QVector<LawRecord> records = lawTable().records();
    // Searches backwards for a position strictly below the value. With positions 10, 20 and 30,
    // the value 25 gives 1, while 10 gives -1 because an equal position does not count. An empty
    // table gives -1 too.
    for (int i = records.size() - 1; i >= 0; --i)
        if (records[i].position[column] < value)
            return i;
    return -1;
}

int ScanNode::findRecordFromStart(double value, int column) const
{
    checkRecordColumn(column);
    const QVector<LawRecord> records = lawTable().records();
    // Finds the first position strictly above the value. With 10, 20 and 30, the value 25 gives 2,
    // 20 gives 2 as well, and 30 gives 3, one past the last record. The result can thus equal the
    // number of records, also 0 for an empty table, and has to be checked before it is used as an
    // index.
    if (records.isEmpty() || value < records.first().position[column])
        return 0;
    for (int i = 0; i < records.size(); ++i)
        if (records[i].position[column] > value)
            return i;
    return records.size();
}

int ScanNode::findNearestRecord(double value, int column) const
{
    checkRecordColumn(column);
    const QVector<LawRecord> records = lawTable().records();
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < records.size(); ++i) {
        const double distance = std::abs(records[i].position[column] - value);
        // The comparison is strict, so of two records equally far away the earlier one stays: with
        // 10, 20 and 30, the value 25 gives 1. An empty table gives 0, which is not a valid index
        // there, so a caller has to know that records exist.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// The null tests matter while the scan is being built or taken down. A child that calls this in
// its constructor must have a row after 7 and 8, otherwise it would silently be bound to nothing.
void ScanNode::bindProbeReferences(Param* target, const QList<QStringList>& paths)
{
    if (auto* first = childAs<ParamRef>(7))
        first->bind(target, paths);
    if (auto* second = childAs<ParamRef>(8))
        second->bind(target, paths);
}

// Takes back only the given paths and leaves the target's other bindings alone. The law table
// relies on this: it drops the wedge as a whole but goes on following the wedge's single
// parameters.
void ScanNode::unbindAllProbeReferences(Param* target, const QList<QStringList>& paths)
{
    if (auto* first = childAs<ParamRef>(7))
        first->unbindPaths(target, paths);
    if (auto* second = childAs<ParamRef>(8))
        second->unbindPaths(target, paths);
}

// Names no paths because it is meant for a target that is about to go, such as a leaf in its
// destructor or a result group in destroyChildren.
void ScanNode::unbindProbeReferences(Param* target)
{
    if (auto* first = childAs<ParamRef>(7))
        first->unbind(target);
    if (auto* second = childAs<ParamRef>(8))
        second->unbind(target);
}

void ScanNode::attachChildren(ScanObserver* observer, const QList<QStringList>& paths)
{
    // The lock covers the bindings and the mark together, so whoever holds the lock does not see
    // an observer that is bound but not yet marked as attached.
    ParamSysLocker locker;
    bindProbeReferences(observer->node, paths);
    observer->attached = true;
}

void ScanNode::attachChildrenWithPaths(ScanObserver* observer, const QStringList& path)
{
    attachChildren(observer, {path});
}

void ScanNode::unbindChildren(ScanObserver* observer, const QList<QStringList>& paths)
{
    // The observer stays marked as attached, since only some of its paths are taken back; clearing
    // the mark is left to detachChildren.
    ParamSysLocker locker;
    if (auto* second = childAs<ParamRef>(8))
        second->unbindPaths(observer->node, paths);
    if (auto* first = childAs<ParamRef>(7))
        first->unbindPaths(observer->node, paths);
}

void ScanNode::detachChildren(ScanObserver* observer)
{
    ParamSysLocker locker;
    // The second reference is released before the first, the reverse of the order in which they
    // were bound. The mark is cleared before each release and does not depend on the references
    // still being there, so the observer ends up detached even when both have gone.
    for (int number : {8, 7}) {
        observer->attached = false;
        if (auto* reference = childAs<ParamRef>(number))
            reference->unbind(observer->node);
    }
}

} // namespace hmi::model
