/*
 * Computes the times, distances and limits of a two-probe scan, and writes its two offsets into
 * the set-up record. The constructor wires the leaves: depths and velocity feed the times, the
 * probe references feed the separation, and those feed the diagonal time, the window and the time
 * range. Derived leaves pull their inputs through the scan when they recompute, so each input a
 * rule reads needs a matching source in the constructor, or the leaf goes stale. The range leaves
 * instead hold stored values and are corrected when a sibling changes. Stored window flags and
 * range values are taken from a document only while the configuration holds data.
 */
#include "model/config/scanvariantc.h"

#include "base/numeric.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/valueleaf_impl.h"

#include <QCoreApplication>
#include <QDomElement>

#include <cmath>
#include <limits>

namespace hmi::model {

using namespace hmi::param;

namespace pitchcatch {

namespace {

// The count of display units of x at that scale; false beyond 64 bits.
bool displayUnits(double x, double scale, qint64& units)
{
    const double scaled = x * scale;
    // The bound lies just under 2^63 (about 9.22e18), so the rounding below stays within a 64-bit
    // integer; NaN and infinities are refused first, since they have no count.
    if (!std::isfinite(scaled) || std::abs(scaled) >= 9.0e18)
        return false;
    units = qRound64(scaled);
    return true;
}

} // namespace

// All comparisons are made on whole display units, so two values that look equal at the shown
// precision compare as equal. Nothing is written to centre when a conversion fails.
bool windowCentreOf(double requested, double timeA, double timeB, double margin, int decimals, double& centre)
{
    const double scale = std::pow(scaleBase, decimals);
    qint64 v = 0, a = 0, b = 0, d = 0;
    if (!displayUnits(requested, scale, v) || !displayUnits(timeA, scale, a) || !displayUnits(timeB, scale, b) ||
        !displayUnits(margin, scale, d))
        return false;
    // With two decimals, times 10.00 and 20.00 and a margin of 0.05, the counts are a = 1000, b =
    // 2000 and d = 5. A request of 5.00 gives 10.05 and one of 25.00 gives 19.90, because the
    // upper side keeps twice the margin. A request of 12.34 passes unchanged. The lower test comes
    // first and so wins when both apply.
    if (v <= a)
        centre = double(a + d) / scale;
    else if (v >= b - 2 * d)
        centre = double(b - 2 * d) / scale;
    else
        centre = double(v) / scale;
    return true;
}

// Cuts the requested half width to the distance between the centre and the time it would cross. It
// expects a centre that already lies within the two times, which is why the window leaf passes the
// held centre and not the requested one.
bool windowHalfWidthOf(double requested, double centre, double timeA, double timeB, int decimals, double& halfWidth)
{
    const double scale = std::pow(scaleBase, decimals);
    qint64 w = 0, c = 0, a = 0, b = 0;
    if (!displayUnits(requested, scale, w) || !displayUnits(centre, scale, c) || !displayUnits(timeA, scale, a) ||
        !displayUnits(timeB, scale, b))
        return false;
    // With times 10.00 and 20.00 and a request of 1.00, a centre of 10.05 would start the window
    // at 9.05, so the half width becomes 0.05. A centre of 19.90 would end it at 20.90, so it
    // becomes 0.10.
    if (c - w < a)
        halfWidth = double(c - a) / scale;
    else if (c + w > b)
        halfWidth = double(b - c) / scale;
    else
        halfWidth = double(w) / scale;
    return true;
}

namespace {

// A quotient whose divisor is zero or either side not finite has no value.
bool finiteQuotient(double numerator, double divisor, double& value)
{
    if (divisor == 0.0 || !std::isfinite(divisor) || !std::isfinite(numerator))
        return false;
    // Two finite operands can still overflow when the divisor is tiny, so the result is tested
    // too. The output is assigned only after that test, and a failed call leaves the caller's
    // value as it was.
    const double quotient = numerator / divisor;
    if (!std::isfinite(quotient))
        return false;
    value = quotient;
    return true;
}

} // namespace

// A path of zero is valid and gives a time of zero; only the divisor may not be zero. The first
// beam's ratio uses this too, as a checked division.
bool timeAlong(double path, double velocity, double& time)
{
    return finiteQuotient(path, velocity, time);
}

// The path goes down and up again as two equal legs, each the hypotenuse of the wall and half the
// separation. A wall of 3 and a separation of 8 give legs of 5 and a path of 10, so a velocity of
// 5 gives a time of 2.
bool diagonalTimeOf(double wall, double separation, double velocity, double& time)
{
    const double half = 0.5 * separation;
    return finiteQuotient(2.0 * std::sqrt(wall * wall + half * half), velocity, time);
}

} // namespace pitchcatch

namespace {

using namespace pitchcatch;

// The depth is doubled because the sound travels there and back: a depth of 10 at a velocity of 5
// gives 4. The template argument is the index handed to depthValue, which lets one body serve as
// three plain function pointers. A zero velocity answers false.
template <int Depth>
bool depthTimeRule(const ScanNodeVariantC& scan, double& value)
{
    return timeAlong(2.0 * scan.depthValue(Depth), scan.soundVelocity(), value);
}

// Between the two probes' reference points where their placements put them on the part:
// the wedges alone give each point in the wedge's own frame, where two like probes
// coincide however far apart they stand.
bool separationRule(const ScanNodeVariantC& scan, double& value)
{
    try {
        value = pointDistance(placedReferencePoint(*scan.secondWedge()), placedReferencePoint(*scan.firstWedge()));
    } catch (const std::exception&) {
        // A probe or wedge that cannot be reached counts as no separation. The rule still answers
        // true, so the leaf takes the 0 and the times built on it can be computed.
        value = 0.0;
    }
    return true;
}

// The point of the part's first wall nearest to p.
Vector3f nearestWallPoint(const hmi::geometry::tracing::RayTracer& walls, const Vector3f& p)
{
    using hmi::geometry::tracing::CylinderSurface;
    using hmi::geometry::tracing::PlaneSurface;
    if (walls.surfaces().empty())
        return p;
    // Only the first surface of the tracer is considered. Where no nearest point can be
    // determined, p itself is returned, which the distance rule below turns into a distance of 0.
    const hmi::geometry::tracing::Surface* surface = walls.surfaces().front().get();
    if (const auto* plane = dynamic_cast<const PlaneSurface*>(surface)) {
        const Vector3f point = plane->point;
        Vector3f normal = plane->normal;
        if (normal.norm() == 0.0f)
            return p;
        normal.normalize();
        // Removes the component of p along the unit normal, measured from a point of the plane;
        // the sign of the normal does not matter because it enters twice.
        return p - normal * normal.dot(p - point);
    }
    if (const auto* cylinder = dynamic_cast<const CylinderSurface*>(surface)) {
        const Vector3f a = cylinder->axisPoint1;
        Vector3f axis = cylinder->axisPoint2 - a;
        if (axis.norm() == 0.0f)
            return p;
        axis.normalize();
        // The foot is the projection of p onto the axis. Going from there by the radius towards p
        // gives the nearest point whether p is inside or outside the cylinder; on the axis itself
        // no direction exists, hence the check below.
        const Vector3f foot = a + axis * axis.dot(p - a);
        const Vector3f radial = p - foot;
        if (radial.norm() == 0.0f)
            return p;
        return foot + radial.normalized() * cylinder->radius;
    }
    return p;
}

// Distance from the exit point of the law table's first record to the part's first wall. An empty
// table, an absent part or an exception gives 0 with a true answer, so the leaf becomes clean
// instead of staying dirty.
bool firstBeamDistanceRule(const ScanNodeVariantC& scan, double& value)
{
    try {
        const QVector<LawRecord> records = scan.lawTable().records();
        if (records.isEmpty()) {
            value = 0.0;
            return true;
        }
        double mapped[3] = {0, 0, 0};
        scan.secondWedge()->referenceFrame.mapLocal(records.first().exitPoint, mapped);
        // Changes from the wedge frame's axes to those the tracer's surfaces are compared in: y
        // and z trade places and both change sign, so (1, 2, 3) becomes (1, -3, -2).
        const Vector3f p{float(mapped[0]), -float(mapped[2]), -float(mapped[1])};
        PartNode* part = scan.config() ? scan.config()->part() : nullptr;
        if (!part) {
            value = 0.0;
            return true;
        }
        const Vector3f q = nearestWallPoint(part->geometry()->tracer(), p);
        value = double((p - q).norm());
    } catch (const std::exception&) {
        value = 0.0;
    }
    return true;
}

// The distance as a percentage of the wall: 5 over a wall of 20 gives 25. Without a part the wall
// is 0, the division is refused and the leaf stays dirty.
bool firstBeamRatioRule(const ScanNodeVariantC& scan, double& value)
{
    double ratio = 0;
    if (!timeAlong(scan.firstBeamDistance.value(), scan.partWall(), ratio))
        return false;
    value = ratio * ratioFactor;
    return true;
}

// One pass straight from probe to probe, so the path is not doubled as it is for the depths.
bool separationTimeRule(const ScanNodeVariantC& scan, double& value)
{
    return timeAlong(scan.probeSeparation.value(), scan.soundVelocity(), value);
}

bool diagonalTimeRule(const ScanNodeVariantC& scan, double& value)
{
    return diagonalTimeOf(scan.partWall(), scan.probeSeparation.value(), scan.soundVelocity(), value);
}

} // namespace

// --- members ------------------------------------------------------------------------------------

template <typename Base>
PairDerived<Base>::PairDerived(Param* parent, const QString& name, ScanNodeVariantC* owner, Rule rule, bool withHolder)
    : Base(parent, name, withHolder)
    , m_owner(owner)
    , m_rule(rule)
{
}

// The rule starts from the stored value and nothing is stored unless it answers true, so a failed
// rule cannot leave a half-computed result behind.
template <typename Base>
bool PairDerived<Base>::recompute() const
{
    double value = this->storedValue();
    if (!m_rule(*m_owner, value))
        return false;
    this->store(value);
    return true;
}

// The member definitions of this template exist only here, and the header declares these
// instantiations extern. Using the template on another base needs a line in both places, or the
// link fails.
template class PairDerived<DerivedLeaf<double>>;
template class PairDerived<pitchcatch::TimeOfDepthA>;
template class PairDerived<pitchcatch::TimeOfDepthC>;
template class PairDerived<pitchcatch::FirstBeamRatio>;
template class PairDerived<pitchcatch::SeparationTime>;
template class PairDerived<pitchcatch::FirstBeamDistance>;

PairCentreLeaf::PairCentreLeaf(Param* parent, const QString& name, ScanNodeVariantC* owner)
    : DerivedLeaf<Point3>(parent, name)
    , m_owner(owner)
{
}

// Takes the midpoint of the two wedges' reference points and maps it through the leaf's first
// transform. A failed lookup is stored as a default point and still answers true, so the leaf does
// not remain dirty.
bool PairCentreLeaf::recompute() const
{
    Point3 centre;
    try {
        const Point3 a = m_owner->firstWedge()->referencePoint.value();
        const Point3 b = m_owner->secondWedge()->referencePoint.value();
        const double middle[3] = {a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5, a.z + (b.z - a.z) * 0.5};
        double mapped[3] = {middle[0], middle[1], middle[2]};
        transformRef(0).mapToGlobal(middle, mapped);
        centre = {mapped[0], mapped[1], mapped[2]};
    } catch (const std::exception&) {
        centre = Point3();
    }
    store(centre);
    return true;
}

WindowLeaf::WindowLeaf(Param* parent, const QString& name, ScanNodeVariantC* owner, bool halfWidth)
    : DerivedLeafWithInput<double>(parent, name, false)
    , m_owner(owner)
    , m_halfWidth(halfWidth)
{
}

// The window switch gates only the half width, and only for the question about the leaf itself,
// asked with a null child. Questions about a child, and the centre leaf, go straight to the base.
bool WindowLeaf::isChildActive(const Param* child) const
{
    if (child || !m_halfWidth)
        return DerivedLeafWithInput::isChildActive(child);
    ParamSysLocker locker;
    return m_owner->windowEnabled.value() && DerivedLeafWithInput::isChildActive(child);
}

// The half width is worked out from the centre's held value, so the centre must be a source of the
// half width. The request is read afresh from the input each time, so a request cut by close times
// can take effect again once they move apart.
bool WindowLeaf::recompute() const
{
    const double timeA = m_owner->timeOfDepthA.value();
    const double timeB = m_owner->timeOfDepthB.value();
    double value = 0;
    const bool converted =
        m_halfWidth
            ? windowHalfWidthOf(input().value(), m_owner->windowCentre.value(), timeA, timeB, decimals(), value)
            : windowCentreOf(input().value(), timeA, timeB, windowMargin, decimals(), value);
    if (!converted)
        return false;
    store(value);
    return true;
}

template <typename Base>
PairSettingLeaf<Base>::PairSettingLeaf(Param* parent, const QString& name, ScanNodeVariantC* owner, const T& initial,
                                       int rules)
    : Base(parent, name, initial)
    , m_owner(owner)
    , m_rules(rules)
    , m_default(initial)
{
}

template <typename Base>
bool PairSettingLeaf<Base>::isChildActive(const Param* child) const
{
    if (child || !(m_rules & Gated))
        return Base::isChildActive(child);
    ParamSysLocker locker;
    return m_owner->windowEnabled.value() && Base::isChildActive(child);
}

// Only bool leaves can follow a switch. When setValue answers true the method returns at once;
// otherwise, and for sources that no rule covers, the base handles the notice. A leaf that follows
// the secondary switch reads that switch whichever sibling sent the notice.
template <typename Base>
void PairSettingLeaf<Base>::dependencyChanged(Param* source)
{
    ParamSysLocker locker(false);
    if constexpr (std::is_same_v<T, bool>) {
        if ((m_rules & FollowsWindow) && source == &m_owner->windowEnabled) {
            if (this->setValue(m_owner->windowEnabled.value()))
                return;
        } else if ((m_rules & FollowsSecondary) && source && source->parent() == this->parent()) {
            if (this->setValue(m_owner->secondaryEnabled.value()))
                return;
        }
    }
    Base::dependencyChanged(source);
}

// The permission is looked up at the moment of reading, so the configuration's data flag must
// already hold its value when this element is read. Otherwise the stored value is passed over and
// the default is set.
template <typename Base>
void PairSettingLeaf<Base>::fromXml(const QDomElement& element)
{
    if ((m_rules & DefaultUnlessPermitted) && !m_owner->storedValuesPermitted()) {
        this->setValue(m_default);
        return;
    }
    Base::fromXml(element);
}

template class PairSettingLeaf<ValueLeaf<bool>>;
template class PairSettingLeaf<ValueLeaf<double>>;
template class PairSettingLeaf<pitchcatch::WindowMode>;
template class PairSettingLeaf<pitchcatch::WindowFlag>;
template class PairSettingLeaf<pitchcatch::WindowEnabled>;

TimeRangeLeaf::TimeRangeLeaf(Param* parent, const QString& name, ScanNodeVariantC* owner, bool length)
    : DoubleLeaf(parent, name, 0.0, PlainHolder)
    , m_owner(owner)
    , m_length(length)
{
}

double TimeRangeLeaf::minimum() const
{
    ParamSysLocker locker;
    return m_length ? 0.0 : m_owner->timeOfDepthA.value();
}

// The longest length is what remains after the start: with a second time of 20, a start of 15
// allows 5. A start of 25 would give -5, which is raised to 0.
double TimeRangeLeaf::maximum() const
{
    ParamSysLocker locker;
    const double end = m_owner->timeOfDepthB.value();
    return m_length ? qMax(0.0, end - m_owner->rangeFrom.value()) : end;
}

// While the start lies beyond the second time, this 1 stands above the maximum of 0, which makes
// the range empty. A start exactly at that time still admits a length of 0.
double TimeRangeLeaf::rangeMinimum() const
{
    if (!m_length)
        return minimum();
    ParamSysLocker locker;
    return m_owner->rangeFrom.value() > m_owner->timeOfDepthB.value() ? 1.0 : 0.0;
}

// Pulls the stored value back into its limits when a sibling changes, or when called with a null
// source for the initial correction. A source under another parent skips the correction and is
// only passed to the base.
void TimeRangeLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker(false);
    if (!source || source->parent() == parent()) {
        const double end = m_owner->timeOfDepthB.value();
        const double current = storedValue();
        bool changed = false;
        if (!m_length) {
            const double start = m_owner->timeOfDepthA.value();
            if (current < start)
                changed = setValue(start);
            else if (current > end)
                changed = setValue(end);
        } else {
            // A length that still fits is kept when the start moves; otherwise it shrinks to the
            // room left. With a second time of 20, a start of 15 and a length of 8, the length
            // becomes 5.
            const double from = m_owner->rangeFrom.value();
            if (from >= end)
                changed = setValue(0.0);
            else if (current > end - from)
                changed = setValue(end - from);
        }
        if (changed)
            return;
    }
    // The null source of the initial call ends here and is not handed to the base.
    if (source)
        DoubleLeaf::dependencyChanged(source);
}

// Without permission the range collapses to its initial state: the start at the first depth's time
// and a length of 0.
void TimeRangeLeaf::fromXml(const QDomElement& element)
{
    if (!m_owner->storedValuesPermitted()) {
        setValue(m_length ? 0.0 : m_owner->timeOfDepthA.value());
        return;
    }
    DoubleLeaf::fromXml(element);
}

// --- the scan -----------------------------------------------------------------------------------

const QList<QStringList>& ScanNodeVariantC::separationPaths()
{
    // The separation depends on where the probes stand as well as on their wedges, so the beam's
    // translation and rotation are followed besides the reference point and the wedge list.
    static const QList<QStringList> paths{wedgeChildPath("referencePoint"), wedgeListPath(),
                                          {QStringLiteral("beam"), QStringLiteral("translation")},
                                          {QStringLiteral("beam"), QStringLiteral("rotation")}};
    return paths;
}

const QList<QStringList>& ScanNodeVariantC::centrePaths()
{
    static const QList<QStringList> paths{wedgeChildPath("referencePoint")};
    return paths;
}

// The leaves receive the scan's address while it is still being built and merely keep it. Values
// may be read only from the body on, when all members exist.
ScanNodeVariantC::ScanNodeVariantC(ScanEntry* entry, int kindCode)
    : DualProbeScan(entry, kindCode)
    , timeOfDepthA(entry, QStringLiteral("timeOfDepthA"), this, &depthTimeRule<0>)
    , timeOfDepthB(entry, QStringLiteral("timeOfDepthB"), this, &depthTimeRule<1>)
    , timeOfDepthC(entry, QStringLiteral("timeOfDepthC"), this, &depthTimeRule<2>)
    , windowCentre(entry, QStringLiteral("windowCentre"), this, false)
    , probeSeparation(entry, QStringLiteral("probeSeparation"), this, &separationRule, true)
    , firstBeamDistance(entry, QStringLiteral("firstBeamDistance"), this, &firstBeamDistanceRule, true)
    , firstBeamRatio(entry, QStringLiteral("firstBeamRatio"), this, &firstBeamRatioRule, true)
    , probePairCentre(entry, QStringLiteral("probePairCentre"), this)
    , separationTime(entry, QStringLiteral("separationTime"), this, &separationTimeRule)
    , diagonalTime(entry, QStringLiteral("diagonalTime"), this, &diagonalTimeRule)
    , windowEnabled(entry, QStringLiteral("windowEnabled"), this, false, PairFlagLeaf::Plain)
    , windowHalfWidth(entry, QStringLiteral("windowHalfWidth"), this, true)
    , windowMode(entry, QStringLiteral("windowMode"), this, 1, PairFlagLeaf::Gated)
    , windowFlag(entry, QStringLiteral("windowFlag"), this, false,
                 PairFlagLeaf::Gated | PairFlagLeaf::FollowsWindow |
                     PairFlagLeaf::DefaultUnlessPermitted)
    , secondaryEnabled(entry, QStringLiteral("secondaryEnabled"), this, false, PairFlagLeaf::Plain)
    , secondaryFlag(entry, QStringLiteral("secondaryFlag"), this, false,
                    PairFlagLeaf::FollowsSecondary | PairFlagLeaf::DefaultUnlessPermitted)
    , auxValue(entry, QStringLiteral("auxValue"), this, auxDefault, PairValueLeaf::DefaultUnlessPermitted)
    , rangeFrom(entry, QStringLiteral("rangeFrom"), this, false)
    , rangeLength(entry, QStringLiteral("rangeLength"), this, true)
{
    ParamSysLocker locker;
    // The order 33, 35, 34 must match the table in depthValue. The second time belongs to child 35
    // and the third to child 34, and a mismatch would make a time watch one depth and read
    // another.
    const std::array<Param*, 3> depths{child(33), child(35), child(34)};
    Param* velocityLeaf = &velocity();
    DerivedLeaf<double>* times[] = {&timeOfDepthA, &timeOfDepthB, &timeOfDepthC};
    for (int i = 0; i < 3; ++i) {
        times[i]->addSource(depths[size_t(i)]);
        times[i]->addSource(velocityLeaf);
    }
    windowCentre.addSource(&timeOfDepthA);
    windowCentre.addSource(&timeOfDepthB);

    probeSeparation.addSource(&probeRef());
    probeSeparation.addSource(&secondProbeRef());
    bindProbeReferences(&probeSeparation, separationPaths());
    // The configuration and its part must exist before the scan is built, since the part's
    // thickness is wired in as a source below.
    PartNode* part = config()->part();
    firstBeamDistance.addSource(part);
    firstBeamDistance.addSource(&probeSeparation);
    firstBeamDistance.addSource(&lawTable());
    firstBeamRatio.addSource(&firstBeamDistance);
    firstBeamRatio.addSource(part->thickness());
    probePairCentre.addSource(&probeRef());
    probePairCentre.addSource(&secondProbeRef());
    bindProbeReferences(&probePairCentre, centrePaths());
    separationTime.addSource(&probeSeparation);
    separationTime.addSource(velocityLeaf);
    for (Param* source : {static_cast<Param*>(&probeSeparation), velocityLeaf, static_cast<Param*>(part->thickness())})
        diagonalTime.addSource(source);

    // The default goes to the input, as a request; the leaf's own value may be smaller when the
    // times leave less room.
    windowHalfWidth.input().setValue(halfWidthDefault);
    for (Param* source : {static_cast<Param*>(&windowCentre), static_cast<Param*>(&timeOfDepthA),
                          static_cast<Param*>(&timeOfDepthB), static_cast<Param*>(&windowEnabled)})
        windowHalfWidth.addSource(source);
    windowMode.addDependency(&windowEnabled);
    windowFlag.addDependency(&windowEnabled);
    secondaryFlag.addDependency(&secondaryEnabled);
    secondaryFlag.addDependency(dataFlag());
    for (Param* source : {static_cast<Param*>(&timeOfDepthA), static_cast<Param*>(&timeOfDepthB), dataFlag()})
        rangeFrom.addDependency(source);
    for (Param* source : {static_cast<Param*>(&rangeFrom), static_cast<Param*>(&timeOfDepthB), dataFlag()})
        rangeLength.addDependency(source);
    // Brings the initial zeros within the times. The start must come first, because the room for
    // the length is measured from it.
    rangeFrom.dependencyChanged(nullptr);
    rangeLength.dependencyChanged(nullptr);
}

// The bindings are released while the two leaves still exist, as members are destroyed after this
// body. Exceptions are caught and logged because one leaving a destructor would end the program.
ScanNodeVariantC::~ScanNodeVariantC()
{
    try {
        ParamSysLocker locker;
        unbindProbeReferences(&probePairCentre);
        unbindProbeReferences(&probeSeparation);
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("A pitch-catch scan's bindings: ") + QString::fromLocal8Bit(error.what()));
    }
}

Param* ScanNodeVariantC::dataFlag() const
{
    return config()->hasData();
}

bool ScanNodeVariantC::classValue(int /*number*/, double& value) const
{
    // The 0 is reported as a valid answer, not as a failure.
    value = 0.0;
    return true;
}

bool ScanNodeVariantC::collectLawCorrections(QVector<double>& corrections)
{
    // Clearing drops whatever the caller's list held, so success with an empty list means no
    // corrections.
    corrections.clear();
    return true;
}

bool ScanNodeVariantC::storedValuesPermitted() const
{
    ParamSysLocker locker;
    return config()->hasData()->value();
}

// An index outside 0 to 2 is clamped: a lower one reads child 33, a higher one child 34.
double ScanNodeVariantC::depthValue(int which) const
{
    ParamSysLocker locker;
    static constexpr int depths[] = {33, 35, 34};
    return childAs<ValueLeaf<double>>(depths[qBound(0, which, 2)])->value();
}

// Without a part the wall is 0, which the ratio rule refuses as a divisor.
double ScanNodeVariantC::partWall() const
{
    ParamSysLocker locker;
    PartNode* part = config()->part();
    return part ? part->thickness()->value() : 0.0;
}

bool ScanNodeVariantC::validate(QString& message) const
{
    ParamSysLocker locker;
    const auto refuse = [&message](const char* text) {
        // A null string means the caller wants no reason. An empty string that is not null does
        // receive the text, so callers who want it must pass one of those.
        if (!message.isNull())
            message = QCoreApplication::translate("hmi::model::ScanNodeVariantC", text);
        return false;
    };
    try {
        // A reference without a target and one to a node of another type both give null here, and
        // both are refused with the same message as a failed wedge lookup.
        auto* probe = dynamic_cast<ProbeNode*>(probeRef().target());
        if (!probe)
            return refuse(QT_TRANSLATE_NOOP("hmi::model::ScanNodeVariantC",
                                            "The probes or their wedges of the scan cannot be found."));
        if (probe->typeCode() == refusedProbeType)
            return refuse(QT_TRANSLATE_NOOP("hmi::model::ScanNodeVariantC",
                                            "A pitch-catch scan cannot use a probe of this type."));
        if (!fuzzyEqual(firstWedge()->wedgeAngle.value(), secondWedge()->wedgeAngle.value(), checkTolerance))
            return refuse(QT_TRANSLATE_NOOP("hmi::model::ScanNodeVariantC",
                                            "The wedges of the two probes of the scan differ in angle."));
    } catch (const std::exception&) {
        return refuse(QT_TRANSLATE_NOOP("hmi::model::ScanNodeVariantC",
                                        "The probes or their wedges of the scan cannot be found."));
    }
    return true;
}

// The base fills its part first, and its refusal ends the call. On any false answer, fields
// already written stay in the record, so the caller must not use it then.
bool ScanNodeVariantC::isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& firstProbe,
                                       ProbeSetupRecord& secondProbe, const ScanBeamArgument& beam) const
{
    ParamSysLocker locker;
    try {
        if (!DualProbeScan::isChildSetValid(record, firstProbe, secondProbe, beam))
            return false;
        WedgeNode* second = secondWedge();
        if (!probeSeparation.isValid() || !second->primaryOffset.isValid())
            return false;
        // Each field is the distance from the middle of the pair plus the size of one wedge's
        // offset, whatever its sign: a separation of 60 and an offset of -5 give 30 + 5 = 35. The
        // second wedge supplies the first field and the first wedge the other.
        const double half = 0.5 * probeSeparation.value();
        record.auxValueFirst() = half + std::abs(second->primaryOffset.value());
        record.commonValueCopy() = half + std::abs(firstWedge()->primaryOffset.value());
    } catch (const std::exception& error) {
        logWarning(entry()->path() + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
        return false;
    }
    return true;
}

} // namespace hmi::model
