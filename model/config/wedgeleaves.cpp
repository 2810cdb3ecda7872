/*
 * Decides when the leaves of a wedge are active, editable and in range, and keeps the values that
 * depend on each other in step. A leaf finds its wedge through its parent, and the WedgeLeaf
 * template passes its activity and edit questions to the two rule functions here. Writing the
 * refracted angle writes the wedge angle, and a newer wedge angle moves the refracted angle in
 * turn; a busy flag and serial numbers stop that exchange from feeding itself. Elevation changes
 * go through the wedge, which refits its other dimensions. Several bounds depend on activity, so
 * an inactive leaf gets a fallback bound.
 */
#include "model/config/wedgeleaves.h"

#include "model/config/placementconstants.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scanvariantc.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/ownerlookup.h"
#include "param/derivedleaf_impl.h"
#include "param/paramsys.h"

#include "base/basicvalues.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::model {

using namespace hmi::param;
using placement::beyondCritical;
using placement::toDegrees;
using placement::toRadians;

const WedgeNode& wedgeOf(const Param* leaf)
{
    return *leaf->parentAs<WedgeNode>();
}

// The caller passes in the answer of the leaf's base class as inParent. Asking the leaf itself
// through isChildActive would recurse, since WedgeLeaf answers that call with this function. The
// first switch settles the rules that need no lock state, and the second handles those that
// combine the node's enabled or marked state with the probe's lock or coupling.
bool wedgeChildActive(const Param* leaf, WedgeActivity rule, bool inParent)
{
    ParamSysLocker locker(true);
    const WedgeNode& wedge = wedgeOf(leaf);
    const int code = wedge.wedgeModeCode();
    switch (rule) {
    case WedgeActivity::InParent:
        return inParent;
    case WedgeActivity::FlagSet:
        return wedge.probeFlag() && inParent;
    case WedgeActivity::KindNot0:
        return code != 0 && inParent;
    case WedgeActivity::KindNot0Nor2:
        return code != 0 && code != 2 && inParent;
    case WedgeActivity::FlagSetKindNot0Nor2:
        return wedge.probeFlag() && code != 0 && code != 2 && inParent;
    case WedgeActivity::CurvedContact:
        return !WedgeNode::isValue0(wedge.contactShape.value()) && inParent;
    case WedgeActivity::OwnerLocked:
        return !wedge.probeFlag() && inParent;
    case WedgeActivity::OwnerMode:
        return !wedge.probeFlag() && wedge.wedgeEnabled.value() && inParent;
    case WedgeActivity::OwnerModeActive:
        return !wedge.probeFlag() && wedge.wedgeEnabled.value() && inParent && leaf->isEnabled();
    default:
        break;
    }
    const bool active = inParent && leaf->isEnabled();
    const bool unlocked = !wedge.probeLock();
    switch (rule) {
    case WedgeActivity::ActiveUnlocked:
        return active && unlocked;
    case WedgeActivity::ActiveAvailable:
        return active && leaf->isMarked();
    case WedgeActivity::EnabledActiveUnlocked:
        return wedge.wedgeEnabled.value() && active && unlocked;
    case WedgeActivity::ActiveUncoupled:
        return active && !wedge.coupling();
    case WedgeActivity::ActiveAvailableUnlocked:
        return active && leaf->isMarked() && unlocked;
    // Unlike the other rules, this one leaves inParent out: a marked leaf on an unlocked probe is
    // active even where its base class says no.
    case WedgeActivity::AvailableUnlocked:
        return leaf->isMarked() && unlocked;
    case WedgeActivity::AvailableActiveUnlockedNotFollowing:
        if (code == 2 && wedge.probeMode() == 1 && WedgeNode::isValue0(wedge.contactShape.value()))
            return false;
        return leaf->isMarked() && active && unlocked;
    default:
        return inParent;
    }
}

// The result is a verdict or a pass: 0 refuses, and -1 tells WedgeChecked to go on to the leaf's
// own range check, because it treats only results of 0 or more as final.
int wedgeGuardedCheck(const Param* leaf, QString& message)
{
    ParamSysLocker locker(true);
    if (wedgeOf(leaf).isValid())
        return -1;
    // Text is appended only to a non-null string: a default-constructed QString stays untouched,
    // while an empty but non-null one receives the message.
    if (!message.isNull())
        message += QCoreApplication::translate("hmi::model::WedgeNode", "%1: the wedge does not fit its contact face.")
                       .arg(leaf->label());
    return 0;
}

bool wedgeChildEditable(const Param* leaf, WedgeEdit rule)
{
    ParamSysLocker locker(true);
    if (leaf->isWriteProtected())
        return false;
    const WedgeNode& wedge = wedgeOf(leaf);
    // This asks the leaf's own virtual method, so its activity rule joins the edit rule. A roof
    // angle, for example, cannot be edited on a wedge of kind 2 even while the wedge is enabled,
    // because KindNot0Nor2 already makes it inactive.
    const bool active = leaf->isChildActive(nullptr);
    switch (rule) {
    case WedgeEdit::Unlocked:
        return !wedge.probeLock();
    case WedgeEdit::ActiveUnlocked:
        return active && !wedge.probeLock();
    case WedgeEdit::Enabled:
        return active && wedge.wedgeEnabled.value();
    case WedgeEdit::FlagClearEnabled:
        return !wedge.probeFlag() && active && wedge.wedgeEnabled.value();
    case WedgeEdit::FlagSetUnlocked:
        return wedge.probeFlag() && active && !wedge.probeLock();
    case WedgeEdit::EnabledNotFollowing: {
        const int code = wedge.wedgeModeCode();
        if ((code == 0 || code == 2) && wedge.probeMode() == 1)
            return false;
        return active && wedge.wedgeEnabled.value();
    }
    }
    // Reached only for a value outside the enumeration, which makes the leaf read-only.
    return false;
}

namespace {

// An enumeration's refusal of a value that does not suit the wedge or the part.
int refuseUnsuitable(const Leaf* leaf, QString& message)
{
    if (!message.isNull())
        message += QCoreApplication::translate("hmi::model::WedgeNode", "%1: the value does not suit the wedge or the part.")
                       .arg(leaf->label());
    return 0;
}

} // namespace

// --- wave mode and contact shape ------------------------------------------------------------------

qint32 WaveModeLeaf::defaultValue() const
{
    return wedgeOf(this).isModeOne() ? 1 : 0;
}

bool WaveModeLeaf::accepts(const qint32& value) const
{
    // Range and suitability are separate conditions: where isModeOne() is false, 1 is refused
    // although it lies in the range 0 to 1, which leaves 0 as the only accepted value.
    if (wedgeOf(this).isModeOne() || value != 1)
        return inRange(value);
    return false;
}

// Suitability is judged first, but only while the leaf is active and the probe does not couple the
// angles. A stored 1 on an unsuitable wedge is then refused with a message, whereas the same value
// on an inactive leaf passes as 2. A value out of range that gets past the first test goes to the
// base class for its verdict.
int WaveModeLeaf::checkRange(QString& message) const
{
    ParamSysLocker locker(true);
    const qint32 current = value();
    if (isChildActive(nullptr) && !wedgeOf(this).coupling() && !accepts(current))
        return refuseUnsuitable(this, message);
    return inRange(current) ? 2 : WedgeLeaf::checkRange(message);
}

bool ContactShapeLeaf::accepts(const qint32& value) const
{
    ParamSysLocker locker(true);
    const WedgeNode& wedge = wedgeOf(this);
    if (!inRange(value))
        return false;
    // An inactive leaf or a coupling probe accepts any shape from 0 to 4, so a stored shape is not
    // rejected for a part it is not being matched to.
    if (!isChildActive(nullptr) || wedge.coupling())
        return true;
    // Each known part shape allows exactly one contact shape, so 1 and 3 are never accepted on
    // this path, and an unknown part shape accepts nothing.
    switch (wedge.partShape()) {
    case 0: return value == 0;
    case 1: return value == 2;
    case 2: return value == 4;
    default: return false;
    }
}

int ContactShapeLeaf::checkRange(QString& message) const
{
    ParamSysLocker locker(true);
    const qint32 current = value();
    if (isChildActive(nullptr) && !wedgeOf(this).coupling() && !accepts(current))
        return refuseUnsuitable(this, message);
    return inRange(current) ? 2 : WedgeLeaf::checkRange(message);
}

// --- refraction -----------------------------------------------------------------------------------------

CriticalAngleLeaf::CriticalAngleLeaf(Param* parent, const QString& name, Param* wedgeVelocity)
    : WedgeLeaf(parent, name)
    , m_wedgeVelocity(wedgeVelocity)
{
    addSource(m_wedgeVelocity);
}

QString CriticalAngleLeaf::label() const
{
    // The cast is used instead of wedgeOf, which throws without a wedge: a leaf outside one falls
    // through to its ordinary label. Which of the two angles this is follows from its address in
    // the wedge.
    const auto* wedge = dynamic_cast<const WedgeNode*>(parentParam());
    if (wedge && this == &wedge->criticalAngleS)
        return QCoreApplication::translate("WedgeNode::CriticalAngle", "Critical angle (shear)");
    if (wedge && this == &wedge->criticalAngleL)
        return QCoreApplication::translate("WedgeNode::CriticalAngle", "Critical angle (longitudinal)");
    return WedgeLeaf::label();
}

void CriticalAngleLeaf::followPart(Param* partVelocity)
{
    m_partVelocity = partVelocity;
    addSource(m_partVelocity);
}

bool CriticalAngleLeaf::recompute() const
{
    ParamSysLocker locker(true);
    // The casts are unchecked, so both parameters must be double leaves, and the wedge velocity
    // must not be null.
    const double vw = static_cast<const ValueLeaf<double>*>(m_wedgeVelocity)->value();
    const double vp = m_partVelocity ? static_cast<const ValueLeaf<double>*>(m_partVelocity)->value() : 0.0;
    // Velocities 3 and 6 give asin(0.5) = 30 degrees; 3 and 2 have no critical angle and store
    // beyondCritical. A part velocity that was never set counts as 0 and takes the first branch
    // for any wedge velocity of 0 or more, so it is not divided by.
    if (vw >= vp || fuzzyEqualDefault(vw, vp))
        store(beyondCritical);
    else
        store(toDegrees(std::asin(vw / vp)));
    return true;
}

// The angle's own check comes first. After that, each scan of the file's configuration that uses
// this wedge as its first or second one is validated too, and the first scan to refuse makes the
// angle invalid. Without a file, a configuration or a wedge parent, the leaf's own verdict stands.
bool WedgeAngleLeaf::validate(QString& message) const
{
    if (!WedgeLeaf::validate(message))
        return false;
    ParamSysLocker locker;
    const auto* wedge = dynamic_cast<const WedgeNode*>(parentParam());
    FileNode* file = nullptr;
    try {
        file = findOwningFile(this);
    } catch (const Exception&) {
        // A wedge outside a file belongs to no scan.
        return true;
    }
    ConfigNode* config = file ? file->config() : nullptr;
    if (!wedge || !config)
        return true;
    Param* scans = config->scans();
    for (int i = 0; i < scans->childCount(); ++i) {
        Param* element = scans->childAt(i);
        const auto* pair = dynamic_cast<const ScanNodeVariantC*>(scanOf(element));
        if (!pair)
            continue;
        bool uses = false;
        try {
            uses = pair->firstWedge() == wedge || pair->secondWedge() == wedge;
        } catch (const std::exception&) {
            // A scan whose probes cannot be found uses no wedge; its own check says so.
        }
        if (uses && !element->validate(message))
            return false;
    }
    return true;
}

double WedgeAngleLeaf::maximum() const
{
    ParamSysLocker locker(true);
    // Kinds 0 and 2 make the angle inactive, and the bound is then the fixed value instead of one
    // taken from the velocities.
    if (!isChildActive(nullptr))
        return beyondCritical;
    return wedgeOf(this).effectiveCriticalAngle();
}

namespace {

// The angle whose sine is r, as a wedge or refracted angle: beyond the critical angle a
// fixed value, and 0 for ratios at or below zero.
double angleOfRatio(double r)
{
    // This test has to precede asin, which yields NaN for arguments above 1. A ratio of 0.5 gives
    // 30 degrees.
    if (r >= 1.0)
        return beyondCritical;
    if (r < 0.0 || fuzzyIsZero(r, defaultTolerance))
        return 0.0;
    return toDegrees(std::asin(r));
}

} // namespace

bool RefractedAngleLeaf::setValue(const double& angle)
{
    ParamSysLocker locker(false);
    const WedgeNode& wedge = wedgeOf(this);
    double vp = 0.0;
    try {
        // The velocity is fetched before anything is written, so a missing part leaves both angles
        // as they were and the setter reports false.
        vp = wedge.partVelocity(wedge.waveMode.value());
    } catch (const Exception& e) {
        logWarning(path() + QStringLiteral(": the refracted angle needs the part: ") + e.message());
        return false;
    }
    // While this is set, a notification caused by writing the wedge angle does not make
    // dependencyChanged derive the angle again.
    m_busy = true;
    const double vw = wedge.velocity.value();
    // Snell's law solved for the wedge: a refracted angle of 30 degrees with velocities 3 in the
    // wedge and 6 in the part gives 0.5 * 3 / 6 = 0.25, a wedge angle of about 14.5 degrees.
    const double r = std::sin(toRadians(angle)) * vw / vp;
    // A zero velocity makes the ratio meaningless: the wedge angle stays as it was.
    if (std::isfinite(r)) {
        const_cast<WedgeAngleLeaf&>(wedge.wedgeAngle).setValue(angleOfRatio(r));
        m_wedgeWritten = wedge.wedgeAngle.serial();
    }
    m_busy = false;
    // The refracted angle is stored even when no wedge angle could be derived from it. The call
    // goes to the base class, since this class's own setter would start over.
    return WedgeLeaf::setValue(angle);
}

// Reacts only while the probe couples the angles, and one of the two always leads. A newer wedge
// angle leads and the refracted angle is computed from it; in the other cases the refracted angle
// leads.
void RefractedAngleLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker(false);
    const WedgeNode& wedge = wedgeOf(this);
    if (!m_busy && !isDestroying() && !notificationsBlocked() && wedge.coupling()) {
        // Only a wedge angle written after this angle moves it; a revalidation of the
        // wedge angle is no change of it.
        if (source == &wedge.wedgeAngle && wedge.wedgeAngle.serial() > std::max(serial(), m_wedgeWritten)) {
            try {
                const double vp = wedge.partVelocity(wedge.waveMode.value());
                // The inverse of the setter's ratio: a wedge angle of 14.5 degrees with velocities
                // 3 and 6 leads back to about 30 degrees. A zero wedge velocity gives no finite
                // ratio and changes nothing.
                const double r = std::sin(toRadians(wedge.wedgeAngle.value())) * vp / wedge.velocity.value();
                if (std::isfinite(r))
                    setValue(angleOfRatio(r));
            } catch (const Exception& e) {
                logWarning(path() + QStringLiteral(": ") + e.message());
            }
        } else {
            // Setting the unchanged value derives the wedge angle anew. If the part velocity went
            // from 6 to 4 with a wedge velocity of 3, a refracted angle of 30 degrees would move
            // the wedge angle from 14.5 to about 22 degrees.
            setValue(value());
        }
    }
    WedgeLeaf::dependencyChanged(source);
}

// --- contact diameter ------------------------------------------------------------------------------

namespace {

// The radius the contact face's bounds scale with: the inner one for faces fitted to
// the inner surface.
double boundingRadius(const WedgeNode& wedge)
{
    const double r = wedge.partRadius();
    return WedgeNode::isValue3or4(wedge.contactShape.value()) ? r - wedge.partThickness() : r;
}

} // namespace

double ContactDiameterLeaf::minimum() const
{
    ParamSysLocker locker(true);
    if (!isChildActive(nullptr))
        return 0.0;
    const WedgeNode& wedge = wedgeOf(this);
    const double share = WedgeNode::isValue2or4(wedge.contactShape.value()) ? WedgeConstants::diameterLowShareAlong
                                                                            : WedgeConstants::diameterLowShareAcross;
    // The factor 2 turns the radius into a diameter. With a bounding radius of 50 the limit is 100
    // times the share chosen for the contact shape.
    return 2.0 * share * boundingRadius(wedge);
}

double ContactDiameterLeaf::maximum() const
{
    ParamSysLocker locker(true);
    if (!isChildActive(nullptr))
        return WedgeConstants::diameterUnbounded;
    return 2.0 * WedgeConstants::diameterHighShare * boundingRadius(wedgeOf(this));
}

// A new contact shape replaces the diameter only if the old one is no longer valid and the face is
// not flat; a diameter that still fits is kept. Observers are told in either case, because the
// bounds depend on the shape.
void ContactDiameterLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker(false);
    const WedgeNode& wedge = wedgeOf(this);
    if (source == &wedge.contactShape) {
        const int shape = wedge.contactShape.value();
        if (!isValid() && !WedgeNode::isValue0(shape)) {
            const double r = wedge.partRadius();
            // Starts from the part's own surface: radius 100 and wall 10 give 200 for an outer
            // face and 180 for an inner one.
            setValue(WedgeNode::isValue1or2(shape) ? 2.0 * r : 2.0 * (r - wedge.partThickness()));
        }
    } else if (!isChildActive(nullptr) && source && source->parentParam() != &wedge) {
        // The part's radius or wall: nothing to tell while the face is flat.
        return;
    }
    notifyObservers(false);
}

// --- offsets and elevation ---------------------------------------------------------------------------

ApertureMarginLeaf::ApertureMarginLeaf(Param* parent, const QString& name)
    : DerivedLeaf<double>(parent, name, true)
{
}

bool ApertureMarginLeaf::recompute() const
{
    ParamSysLocker locker(true);
    const WedgeNode& wedge = wedgeOf(this);
    const ProbeNode* probe = wedge.probe();
    double a = 0.0;
    double o = 0.0;
    if (probe) {
        const double w = probe->doubleValue(ProbeDefinitions::ElementSizePrimary);
        // A negative count is raised to 0 before the conversion, which would otherwise wrap -1 to
        // 4294967295.
        const quint32 n = quint32(std::max(0, probe->intValue(ProbeDefinitions::ElementCountPrimary)));
        const double p = probe->doubleValue(ProbeDefinitions::PitchPrimary);
        // For 16 elements with pitch 0.6 and size 0.5 this is 15 * 0.1 + 16 * 0.5 = 9.5.
        a = aperture(double(n), p, w);
        o = probe->doubleValue(ProbeDefinitions::EdgeMarginPrimary);
    }
    // Without a probe, both a and o are still 0 and the input passes through unchanged, apart from
    // the lower bound applied below.
    const double value = wedge.primaryOffsetInput.value() - (a * double(placement::c) + o);
    store(std::max(minimum(), value));
    return true;
}

void SecondaryOffsetLeaf::dependencyChanged(Param* /*source*/)
{
    ParamSysLocker locker(false);
    const WedgeNode& wedge = wedgeOf(this);
    // The offset is overwritten only when the wedge is disabled or is of kind 2 on a probe in mode
    // 1; otherwise the stored offset stays and only the observers are told. A width of 40 around a
    // probe of 30 leaves 5 on each side.
    if (!isDestroying() && !notificationsBlocked()
        && (!wedge.wedgeEnabled.value() || (wedge.wedgeModeCode() == 2 && wedge.probeMode() == 1)))
        setValue(0.5 * (wedge.width.value() - wedge.probeWidth()));
    notifyObservers(false);
}

bool ElevationLeaf::setValue(const double& elevation)
{
    // Nothing is stored here: the wedge does the refit, and storeValue is the way to set the
    // elevation alone. The cast is needed because wedgeOf hands out a const wedge.
    return const_cast<WedgeNode&>(wedgeOf(this)).refitElevation(elevation);
}

// Only a source with a higher serial than the elevation's own moves it, and only while the probe
// flag is set, so an older or merely revalidated source leads to a plain notification.
void ElevationLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker(false);
    const WedgeNode& wedge = wedgeOf(this);
    if (!m_busy && !isDestroying() && !notificationsBlocked() && wedge.probeFlag() && source
        && source->serial() > serial()) {
        const double a = toRadians(wedge.wedgeAngle.value());
        if (source == &wedge.primaryOffsetInput) {
            const double s = wedge.curvatureLift.value() + wedge.elementHeight.value();
            // The same formula, with half the probe length as its offset, gives the upper bound in
            // maximum(). A result that is not finite leaves the elevation alone.
            const double e = elevationFromOffset(a, s, wedge.length.value(), wedge.primaryOffsetInput.value());
            if (std::isfinite(e))
                setValue(e);
        } else if (source == &wedge.length) {
            // A new length puts the elevation at its middle: a length of 40 gives 20.
            setValue(0.5 * wedge.length.value());
        } else {
            // Setting the same elevation again sends it through refitElevation, so the other
            // dimensions adapt to whatever changed.
            setValue(value());
        }
    }
    notifyObservers(false);
}

double ElevationLeaf::minimum() const
{
    ParamSysLocker locker(true);
    const WedgeNode& wedge = wedgeOf(this);
    // An active leaf on a wedge without an angle needs at least half the probe's length, so a
    // probe of length 20 gives 10. In the other cases the bound is 0.
    if (fuzzyIsZero(wedge.wedgeAngle.value(), defaultTolerance) && isChildActive(nullptr))
        return 0.5 * wedge.probeLength();
    return 0.0;
}

double ElevationLeaf::maximum() const
{
    ParamSysLocker locker(true);
    const WedgeNode& wedge = wedgeOf(this);
    // The order of these tests decides the bound: activity first, then the contact shape, then the
    // angle. A shape that passes isValue2or4 is thus limited by half its contact radius, 25 for a
    // radius of 50, even when the wedge is disabled or has no angle.
    if (!isChildActive(nullptr))
        return WedgeConstants::lengthUnbounded;
    const int shape = wedge.contactShape.value();
    if (WedgeNode::isValue2or4(shape) && shape != 0)
        return 0.5 * wedge.contactRadius.value();
    const double degrees = wedge.wedgeAngle.value();
    if (!wedge.wedgeEnabled.value() || fuzzyIsZero(degrees, defaultTolerance))
        return WedgeConstants::elevationUnbounded;
    const double a = toRadians(degrees);
    const double s = wedge.curvatureLift.value() + wedge.elementHeight.value();
    return elevationFromOffset(a, s, wedge.length.value(), 0.5 * wedge.probeLength());
}

QString RoofAngleLeaf::label() const
{
    if (wedgeOf(this).wedgeModeCode() == 1)
        return QCoreApplication::translate("WedgeNode::RoofAngle", "Rotation angle");
    return WedgeLeaf::label();
}

double WedgeLengthLeaf::minimum() const
{
    ParamSysLocker locker(true);
    const WedgeNode& wedge = wedgeOf(this);
    // An upright wedge's beam leaves it as wide as the probe: shorter, the probe overhangs.
    if (fuzzyIsZero(wedge.wedgeAngle.value(), defaultTolerance) && wedge.probeFlag() && wedge.wedgeModeCode() != 0)
        return wedge.probeLength();
    return 0.0;
}

// --- frames -----------------------------------------------------------------------------------------

bool recomputeWedgeFrame(const Param* frame, WedgeFrameRule rule, QMatrix4x4& matrix)
{
    ParamSysLocker locker(true);
    // The rule returns nothing, so the frame counts as computed whenever the rule comes back
    // without throwing.
    rule(wedgeOf(frame), matrix);
    return true;
}

// --- leaves other nodes share ------------------------------------------------------------------------

bool OwnerDefaultFlagLeaf::probeFlagQuery() const
{
    return wedgeOf(this).probeFlag();
}

bool OwnerDefaultFlagLeaf::test() const
{
    // The flag is asked through the virtual method, so an override changes this test as well. With
    // the flag clear, the stored value is not even read.
    if (!probeFlagQuery())
        return true;
    ParamSysLocker locker(true);
    return value();
}

SiblingSumLeaf::SiblingSumLeaf(Param* parent, const QString& name, Reader read)
    : DerivedLeaf<double>(parent, name)
    , m_read(read)
{
}

bool SiblingSumLeaf::recompute() const
{
    double sum = 0.0;
    // The leaf needs two levels above it. Its own parent is one of the children visited, so the
    // parent's value is part of the sum: readings of 1.5, 0 and 2 give 3.5.
    const Param* grandparent = parentAs<Param>()->parentAs<Param>();
    for (const Param* child : grandparent->children()) {
        ParamSysLocker locker(true);
        sum += m_read(child);
    }
    store(sum);
    return true;
}

double ownDoubleValue(const Param* child)
{
    // A null child or a leaf of another type fails the cast and counts as 0. The signature matches
    // SiblingSumLeaf::Reader, so the function can be handed to that leaf directly.
    const auto* leaf = dynamic_cast<const ValueLeaf<double>*>(child);
    return leaf ? leaf->value() : 0.0;
}

} // namespace hmi::model
