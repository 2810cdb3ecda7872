/*
 * Models the wedge under a probe as a network of parameter leaves: the base constructor joins
 * stored leaves to the values they follow and computed leaves to the sources their rules read.
 * Widths, angles and offsets flow into the curvature lift, then the reference point and its frame,
 * and separately into the probe placement and its origin. The three kinds differ in how they place
 * the reference point, copy sizes from the probe and react to changes. Raising an elevation refits
 * the face backwards, older stored forms are upgraded on a copy before reading, and the list picks
 * a kind from the part's shape.
 */
#include "model/config/wedgenode.h"

#include "model/config/partnode.h"
#include "model/config/placementconstants.h"
#include "model/config/probenode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/enumnames.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include "base/planegeometry.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMatrix4x4>
#include <QVector3D>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace hmi::model {

QStringList wedgeListPath()
{
    return {QStringLiteral("wedges")};
}

// Older child names are translated first, so a caller holding either name reaches the same child:
// "depthOffset" gives wedges, wedge, normalOffset.
QStringList wedgeChildPath(const char* name)
{
    struct Rename
    {
        const char* older;
        const char* current;
    };
    static constexpr Rename renames[] = {{"referenceHeight", "elementHeight"}, {"incidenceAngle", "wedgeAngle"},
                                         {"sideAngle", "roofAngle"},           {"depthOffset", "normalOffset"},
                                         {"detached", "wedgeEnabled"}};
    // The loop runs on after a match and compares the new name with the remaining rows. No current
    // name may therefore equal an older name further down the table, or it would be renamed twice.
    for (const Rename& rename : renames)
        if (qstrcmp(name, rename.older) == 0)
            name = rename.current;
    return wedgeListPath() << QStringLiteral("wedge") << QString::fromLatin1(name);
}

using namespace hmi::param;
using placement::toDegrees;
using placement::toRadians;

namespace {

// The six computed values of the probe's geometry node that follow the contact shape.
constexpr ProbeGeometryDefinitions::Row contactFollowingGeometryRows[] = {
    ProbeGeometryDefinitions::CentreX,     ProbeGeometryDefinitions::CentreY,       ProbeGeometryDefinitions::CentreZ,
    ProbeGeometryDefinitions::SpanPrimary, ProbeGeometryDefinitions::SpanSecondary, ProbeGeometryDefinitions::HasElements};

// The cast is unchecked and the pointer is dereferenced: pass a leaf that is not null and holds a
// double.
double wedgeLeafValue(const Param* leaf)
{
    return static_cast<const ValueLeaf<double>*>(leaf)->value();
}

// Turns a missing owner into null, so a wedge that stands outside a configuration can still be
// built and asked for part values. An owner of another type gives null too.
ConfigNode* wedgeConfigOf(const Param* node)
{
    try {
        return dynamic_cast<ConfigNode*>(findOwnerNode(node));
    } catch (const NoOwnerNodeException&) {
        return nullptr;
    }
}

// Callers must test the result: it is null without a configuration.
PartNode* wedgePartOf(const Param* node)
{
    ConfigNode* config = wedgeConfigOf(node);
    return config ? config->part() : nullptr;
}

// The rules of the computed children.

bool radiusRule(const WedgeNode& wedge, double& value)
{
    value = 0.5 * wedge.contactDiameter.value();
    return true;
}

bool liftRule(const WedgeNode& wedge, double& value)
{
    // Shape 2 counts as flat for a wedge of kind 1 unless the probe has a single element.
    // probeFlag() is also false without a probe, so that case is flat as well.
    const int shape = wedge.contactShape.value();
    const bool flatForMode = shape == 2 && !wedge.probeFlag() && wedge.isModeOne();
    value = curvatureLiftOf(shape, wedge.width.value(), wedge.length.value(), wedge.contactRadius.value(), flatForMode);
    return true;
}

// Gives the elevation as arc length along the face, r * asin(e / r): with e = 10 and r = 20 it is
// 20 * asin(0.5), about 10.47. Where no arc applies, the value is the plain elevation and the
// result is false, so the value is set on either return.
bool elevationOnCurveRule(const WedgeNode& wedge, double& value)
{
    const double e = wedge.elevation.value();
    value = e;
    if (!wedge.probeFlag() || wedge.contactShape.value() != 2)
        return false;
    // The test below is written as "not greater than zero" so that a radius that is not a number
    // also ends up with the plain elevation.
    const double r = wedge.contactRadius.value();
    // An elevation beyond the face's radius lies on no arc: the plain elevation stays.
    if (!(r > 0.0) || std::abs(e) > r)
        return false;
    value = r * std::asin(e / r);
    return true;
}

bool referencePointRule(const WedgeNode& wedge, Point3& point)
{
    // The kind places the point first; a face curved to the part then centres it across
    // the curvature where the kind or the probe couples the angles, and lifts it onto
    // the face's middle.
    if (!wedge.placeReferencePoint(point))
        return false;
    const int shape = wedge.contactShape.value();
    // Shapes 1 and 3 curve across the width, so y is centred; shapes 2 and 4 curve along the
    // length, so x is. The other coordinate stays where the kind put it.
    if (wedge.coupling() || wedge.wedgeModeCode() == 2) {
        if (WedgeNode::isValue1or3(shape))
            point.y = WedgeNode::referenceShare * wedge.width.value();
        else if (WedgeNode::isValue2or4(shape))
            point.x = WedgeNode::referenceShare * wedge.length.value();
    }
    // Replaces whatever z the kind wrote. RotatedWedge relies on its own z just for shifting x, so
    // that shift must be finished before this line.
    point.z = wedge.curvatureLift.value();
    return true;
}

// Refreshing needs a non-const frame, hence the cast. The refresh comes before the matrix is read,
// so the origin belongs to the current placement and not to an earlier one. The matrix is single
// precision, and so are the three coordinates.
bool probeOriginRule(const WedgeNode& wedge, Point3& point)
{
    auto& frame = const_cast<decltype(wedge.probePlacement)&>(wedge.probePlacement);
    frame.refresh();
    const QVector3D origin = frame.frameMatrix().map(QVector3D(0.0f, 0.0f, 0.0f));
    point = Point3{origin.x(), origin.y(), origin.z()};
    return true;
}

// Moves by the negated point, so the reference point lands on the origin: a point at (20, 10, 0)
// maps to (0, 0, 0).
void referenceFrameRule(const WedgeNode& wedge, QMatrix4x4& matrix)
{
    const Point3 p = wedge.referencePoint.value();
    matrix.setToIdentity();
    matrix.translate(float(-p.x), float(-p.y), float(-p.z));
}

// QMatrix4x4 multiplies each new step on the right, so a point meets the steps in reverse: first
// the offsets along the probe, then the roof angle, then the wedge angle, and last the lift to the
// element height. Reordering the calls gives a different placement.
void probePlacementRule(const WedgeNode& wedge, QMatrix4x4& matrix)
{
    const auto angle = float(wedge.wedgeAngle.value());
    matrix.setToIdentity();
    matrix.translate(0.0f, 0.0f, float(wedge.elementHeight.value()));
    matrix.rotate(angle, 0.0f, -1.0f, 0.0f);
    // The x axis is turned the opposite way to the wedge rotation, which cancels that rotation:
    // the roof angle therefore turns about the x axis of the outer frame, not about the tilted
    // one.
    QMatrix4x4 tilt;
    tilt.rotate(angle, 0.0f, 1.0f, 0.0f);
    matrix.rotate(float(wedge.roofAngle.value()), tilt.mapVector(QVector3D(1.0f, 0.0f, 0.0f)));
    // Half the probe's length and width are added because the frame's origin is the middle of the
    // probe, while the offsets count from its edge. The normal offset goes along negative z of the
    // tilted frame.
    matrix.translate(float(wedge.primaryOffset.value() + 0.5 * wedge.probeLength()),
                     float(0.5 * wedge.probeWidth() + wedge.secondaryOffset.value()),
                     float(-wedge.normalOffset.value()));
}

QString wedgePlaceName(int place)
{
    return WedgeDefinitions::childName(place);
}

double roundedToStep(double value)
{
    return roundToMultiple(value, WedgeConstants::refitStep);
}

double roundedToFineStep(double value)
{
    return roundToMultiple(value, WedgeConstants::refitFineStep);
}

} // namespace

// The lift is the height of the arc over its chord, r - sqrt(r * r - h * h), with h half the width
// for shapes 1 and 3 and half the length otherwise. Width 20 and radius 26 give 26 - sqrt(676 -
// 100) = 2, returned as -2 for shape 1 and 2 for shape 3.
double curvatureLiftOf(int shape, double width, double length, double radius, bool flatForMode)
{
    if (shape == 0 || flatForMode)
        return 0.0;
    double half = WedgeNode::isValue1or3(shape) ? 0.5 * width : 0.5 * length;
    // A chord wider than the circle would put a negative number under the root. Limiting the half
    // to the radius avoids this, and a radius of 0 gives a lift of 0.
    half = std::min(half, radius);
    const double lift = radius - std::sqrt(radius * radius - half * half);
    return WedgeNode::isValue1or2(shape) ? -lift : lift;
}

// Takes the angle a in radians. The two terms in s together come to -s * tan(a): with a at 45
// degrees, s = 10, L = 50 and P = 14.14 the result is 50 - 40 + 10 = 20.
double elevationFromOffset(double a, double s, double L, double P)
{
    // At angle 0 both s terms divide by zero although their sum tends to 0, so the limit L - P is
    // returned directly.
    if (a == 0.0)
        return L - P;
    return L - (P + s / std::sin(a)) / std::cos(a) + s / std::tan(a);
}

// Solves elevationFromOffset for P, so the two must change together. With a at 45 degrees, s = 10,
// L = 50 and E = 20 it gives back 14.14.
double offsetFromElevation(double a, double s, double L, double E)
{
    if (a == 0.0)
        return L - E;
    return std::cos(a) * (s / std::tan(a) + L - E) - s / std::sin(a);
}

// --- the base ---------------------------------------------------------------------------------

WedgeNode::WedgeNode(Param* parent, const QString& name, int waveModeFlag)
    : ModelNode(requireParent(parent, name), name)
    , ownerLink(this, QStringLiteral("ownerLink"))
    , wedgeMode(this, wedgePlaceName(2), &WedgeNode::typeNameForKind)
    , identText1(this, wedgePlaceName(3))
    , identText2(this, wedgePlaceName(4))
    , identText3(this, wedgePlaceName(5))
    , wedgeEnabled(this, QStringLiteral("wedgeEnabled"))
    , velocity(this, wedgePlaceName(7), WedgeDefinitions::velocityDefault, true)
    , waveMode(this, wedgePlaceName(8), waveModeFlag == 1 ? 1 : 0)
    , criticalAngleL(this, wedgePlaceName(9), &velocity)
    , criticalAngleS(this, wedgePlaceName(10), &velocity)
    , contactShape(this, wedgePlaceName(11), 0)
    , wedgeAngle(this, wedgePlaceName(12), 0.0, true)
    , refractedAngle(this, wedgePlaceName(13), 0.0, true)
    , contactDiameter(this, wedgePlaceName(14), 0.0, true)
    , contactRadius(this, wedgePlaceName(15), &radiusRule, true)
    , width(this, wedgePlaceName(16), WedgeDefinitions::widthDefault, true)
    , length(this, wedgePlaceName(17), WedgeDefinitions::lengthDefault, true)
    , curvatureLift(this, wedgePlaceName(18), &liftRule, true)
    , height(this, wedgePlaceName(19), WedgeDefinitions::heightDefault, true)
    , elementHeight(this, wedgePlaceName(20), WedgeDefinitions::elementHeightDefault, true)
    , roofAngle(this, wedgePlaceName(21), 0.0, true)
    , primaryOffsetInput(this, QStringLiteral("primaryOffsetInput"), 0.0, true)
    , primaryOffset(this, QStringLiteral("primaryOffset"))
    , secondaryOffset(this, wedgePlaceName(24), 0.0, true)
    , elevation(this, wedgePlaceName(25), 0.0, true)
    , elevationOnCurve(this, wedgePlaceName(26), &elevationOnCurveRule, true)
    , normalOffset(this, wedgePlaceName(27), 0.0, true)
    , referencePoint(this, wedgePlaceName(28), &referencePointRule)
    , referenceFrame(this, wedgePlaceName(29), &referenceFrameRule)
    , referencePointRef(this, QStringLiteral("referencePointRef"), &referencePoint, QString(), true)
    , probePlacement(this, wedgePlaceName(31), &probePlacementRule)
    , probeOrigin(this, wedgePlaceName(32), &probeOriginRule)
    , m_probe(dynamic_cast<ProbeNode*>(parent->parentParam()))
{
    ParamSysLocker locker;
    // m_probe is the parent's parent and is null when that is no probe. The probe accessors then
    // give null, 0 or false, and the optional sources below are left out.
    if (m_probe)
        m_probeGeometry = m_probe->geometry();
    PartNode* part = wedgePartOf(parent);
    Param* lock = m_probe ? m_probe->definition(ProbeDefinitions::Locked) : nullptr;
    // Skips null sources, so probe and part children that may be absent can be listed without a
    // test at each call.
    const auto follow = [](Param* leaf, std::initializer_list<Param*> sources) {
        for (Param* source : sources)
            if (source)
                leaf->addDependency(source);
    };

    if (lock)
        wedgeMode.addSource(lock);
    identText1.setValue(QString::fromLatin1(WedgeConstants::identDefault));
    follow(&identText2, {lock});
    // On a single-element probe the wedge starts disabled, the state in which refitElevation and
    // ZeroAngleWedge may choose its heights and sizes.
    wedgeEnabled.setValue(!probeFlag());
    follow(&velocity, {lock});
    if (part) {
        criticalAngleL.followPart(part->definition(PartDefinitions::LongitudinalVelocity));
        criticalAngleS.followPart(part->definition(PartDefinitions::ShearVelocity));
    }
    follow(&contactShape, {lock});
    follow(&wedgeAngle, {&criticalAngleL, &criticalAngleS});
    follow(&refractedAngle, {lock});
    follow(&contactDiameter, {&contactShape});
    if (part)
        follow(&contactDiameter, {part->radius(), part->thickness()});
    contactRadius.addSource(&contactDiameter);
    Param* conventionalMode = probeChild(ProbeDefinitions::ConventionalMode);
    follow(&width, {&wedgeEnabled, &contactShape, conventionalMode});
    follow(&length, {&wedgeEnabled, &contactShape, &contactRadius, probeChild(ProbeDefinitions::ProbeLength)});
    for (Param* source : std::initializer_list<Param*>{&contactShape, &width, &length, &contactRadius})
        curvatureLift.addSource(source);
    follow(&height, {&wedgeEnabled});
    follow(&elementHeight, {&wedgeEnabled, probeChild(ProbeDefinitions::ProbeLength)});
    follow(&roofAngle, {&wedgeEnabled});
    follow(&primaryOffsetInput, {&wedgeEnabled});
    // fromXml combines the same probe values, margin, pitch, element size and count, when it turns
    // a form 1 offset into an input.
    for (Param* source : {static_cast<Param*>(&wedgeEnabled), static_cast<Param*>(&primaryOffsetInput),
                          probeChild(ProbeDefinitions::ElementSizePrimary), probeChild(ProbeDefinitions::PitchPrimary),
                          probeChild(ProbeDefinitions::EdgeMarginPrimary), probeChild(ProbeDefinitions::ElementCountPrimary)})
        if (source)
            primaryOffset.addSource(source);
    follow(&secondaryOffset, {&wedgeMode, &wedgeEnabled, &width, probeChild(ProbeDefinitions::ProbeWidth), conventionalMode});
    elevation.setValue(WedgeDefinitions::elevationDefault);
    follow(&elevation, {&wedgeEnabled, &wedgeAngle, &length, &elementHeight, &primaryOffsetInput, &contactShape,
                        &contactRadius, probeChild(ProbeDefinitions::ProbeLength)});
    for (Param* source : {static_cast<Param*>(&elevation), static_cast<Param*>(&contactRadius),
                          static_cast<Param*>(&contactShape)})
        elevationOnCurve.addSource(source);
    for (Param* source : std::initializer_list<Param*>{
             &elevation, &width, &length, &wedgeMode, &wedgeAngle, &roofAngle, &primaryOffset, &secondaryOffset,
             &normalOffset, &contactRadius, &contactShape, &curvatureLift, &elementHeight,
             probeChild(ProbeDefinitions::ProbeLength),
             probeChild(ProbeDefinitions::ProbeWidth)})
        if (source)
            referencePoint.addSource(source);
    referenceFrame.addSource(&referencePoint);
    // These are the values probePlacementRule reads. A value added to the rule has to be added
    // here too, or a change to it does not reach the frame.
    for (Param* source : std::initializer_list<Param*>{&primaryOffset, &secondaryOffset, &normalOffset,
                                                       &elementHeight, &wedgeAngle, &roofAngle,
                                                       probeChild(ProbeDefinitions::ProbeLength), probeChild(ProbeDefinitions::ProbeWidth)})
        if (source)
            probePlacement.addSource(source);
    probeOrigin.addSource(&probePlacement);

    // The contact face fits the part it is made for.
    if (part)
        contactShape.setValue(contactShapeForPart());
    // Here the direction turns: the probe's geometry node takes the wedge's leaves as its sources,
    // although the wedge itself follows the probe's children.
    if (auto* geometry = dynamic_cast<DerivedParam*>(m_probeGeometry))
        for (Param* source : std::initializer_list<Param*>{
                 &wedgeMode, &contactRadius, &contactShape, &height, &width, &length, &secondaryOffset,
                 &primaryOffset, &velocity, &normalOffset, &referencePoint, &elementHeight, &wedgeAngle, &roofAngle})
            geometry->addSource(source);
    // The computed element values of the probe's geometry node lie on the contact face.
    if (auto* elements = dynamic_cast<ProbeGeometryNode*>(m_probeGeometry))
        for (const auto row : contactFollowingGeometryRows)
            if (Param* leaf = elements->definition(row))
                leaf->addDependency(&contactShape);
    // With a single element the refracted angle also follows what Snell's law needs: the wedge
    // angle, the wedge and part velocities and the wave mode. The starting value is set after
    // these links are made.
    if (probeFlag()) {
        refractedAngle.addDependency(&wedgeAngle);
        if (part)
            follow(&refractedAngle, {part->definition(PartDefinitions::LongitudinalVelocity),
                                     part->definition(PartDefinitions::ShearVelocity), &velocity, &waveMode});
        refractedAngle.setValue(WedgeDefinitions::angleBound);
    }
    // Handed over last, once the leaves are wired. The constructors of the derived kinds have not
    // run yet, so a virtual call on the wedge from here does not reach their overrides.
    if (m_probe && m_probe->beam())
        m_probe->beam()->followWedge(this);
}

WedgeNode::~WedgeNode() = default;

// Runs inside the base class initialiser, before m_probe is initialised from
// parent->parentParam(), so a null parent ends in this exception and is not dereferenced there.
Param* WedgeNode::requireParent(Param* parent, const QString& name)
{
    if (!parent)
        throw Exception(QStringLiteral("%1: the wedge %2 has no parent").arg(QStringLiteral("(no path)"), name), ValueError);
    return parent;
}

// A new kind needs its own case here, otherwise it ends in the exception.
QString WedgeNode::wedgeModeTypeName(int mode)
{
    switch (mode) {
    case 0: return ProbeSizedWedge::staticClassName();
    case 1: return RotatedWedge::staticClassName();
    case 2: return ZeroAngleWedge::staticClassName();
    default:
        throw Exception(QStringLiteral("No wedge class has the kind %1").arg(enumToString(WedgeKind(mode))), InternalError);
    }
}

bool WedgeNode::isModeOne() const
{
    ParamSysLocker locker(true);
    return int(wedgeMode.value()) == 1;
}

// Null without a probe. Code comparing a source with this result tests the probe first, so that a
// null source is not taken for a match.
Param* WedgeNode::probeChild(int row) const
{
    return m_probe ? m_probe->definition(ProbeDefinitions::Row(row)) : nullptr;
}

// False both for a probe with several elements and for no probe at all, so a negated test covers
// the two cases together.
bool WedgeNode::probeFlag() const
{
    return m_probe && m_probe->isSingleElement();
}

bool WedgeNode::probeLock() const
{
    return m_probe && m_probe->isLocked();
}

bool WedgeNode::coupling() const
{
    return m_probe && m_probe->couplesWedgeAngles();
}

int WedgeNode::probeMode() const
{
    return m_probe ? m_probe->intValue(ProbeDefinitions::ConventionalMode) : 0;
}

double WedgeNode::probeLength() const
{
    return m_probe ? wedgeLeafValue(probeChild(ProbeDefinitions::ProbeLength)) : 0.0;
}

double WedgeNode::probeWidth() const
{
    return m_probe ? wedgeLeafValue(probeChild(ProbeDefinitions::ProbeWidth)) : 0.0;
}

// Mode 1 takes the shear velocity, any other mode the longitudinal one. A missing configuration
// throws here instead of giving 0 as for radius and thickness, because fromXml divides by the
// result.
double WedgeNode::partVelocity(int mode) const
{
    ParamSysLocker locker(true);
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(this));
    if (!config)
        throw NoOwnerNodeException(path());
    const auto row = mode == 1 ? PartDefinitions::ShearVelocity : PartDefinitions::LongitudinalVelocity;
    return wedgeLeafValue(config->part()->definition(row));
}

double WedgeNode::partRadius() const
{
    ParamSysLocker locker(true);
    const PartNode* part = wedgePartOf(this);
    return part ? part->radius()->value() : 0.0;
}

double WedgeNode::partThickness() const
{
    ParamSysLocker locker(true);
    const PartNode* part = wedgePartOf(this);
    return part ? part->thickness()->value() : 0.0;
}

int WedgeNode::partShape() const
{
    ParamSysLocker locker(true);
    const PartNode* part = wedgePartOf(this);
    return part ? int(part->shape()->value()) : 0;
}

// A missing part or part shape 0 gives the flat face 0, part shape 2 gives 4, and the remaining
// part shapes give 2. Shapes 1 and 3 do not come from here.
int WedgeNode::contactShapeForPart() const
{
    ParamSysLocker locker(true);
    const PartNode* part = wedgePartOf(this);
    if (!part || part->shape()->isValue0())
        return 0;
    return part->shape()->isValue2() ? 4 : 2;
}

// Shapes 3 and 4 touch the inner wall: with part radius 100 and thickness 10 they get 90, while
// the others get 100.
double WedgeNode::contactRadiusValue() const
{
    const double r = partRadius();
    return isValue3or4(contactShape.value()) ? r - partThickness() : r;
}

// Without coupled angles, or while the wedge angle is inactive, the constant beyondCritical is
// returned in place of a critical angle. Otherwise wave mode 1 picks the shear angle and mode 0
// the longitudinal one.
double WedgeNode::effectiveCriticalAngle() const
{
    ParamSysLocker locker(true);
    if (!coupling() || !wedgeAngle.isChildActive(nullptr))
        return placement::beyondCritical;
    return waveMode.value() == 1 ? criticalAngleS.value() : criticalAngleL.value();
}

QString WedgeNode::displayText() const
{
    ParamSysLocker locker(true);
    const int number = m_probe && m_probe->probeNumber() ? m_probe->probeNumber()->value() : 0;
    return QCoreApplication::translate("hmi::model::WedgeNode", "%1 of probe %2")
        .arg(wedgeMode.displayText())
        .arg(number);
}

// The flag alone is not enough: the state lasts while the wedge angle still has the serial
// recorded by fromXml. Once the serial differs, the stored angle no longer counts and nothing has
// to reset the flag.
bool WedgeNode::holdsUnreachableStoredAngle() const
{
    ParamSysLocker locker(true);
    return m_unreachableAngleKept && wedgeAngle.serial() == m_unreachableAngleSerial;
}

// Stops at the first problem, with the general checks of ModelNode last. Text is appended if the
// message is not a null QString, so a caller passing a null one gets the verdict without the
// wording.
bool WedgeNode::validate(QString& message) const
{
    ParamSysLocker locker(true);
    if (holdsUnreachableStoredAngle()) {
        if (!message.isNull())
            message += QCoreApplication::translate("hmi::model::WedgeNode",
                                                   "The wedge %1 was stored with a refracted angle of %2, which its "
                                                   "velocities cannot give: set its wedge angle.")
                           .arg(objectName())
                           .arg(refractedAngle.value());
        return false;
    }
    // Only contact shape 2 is tested for a beam crossing its own face; the other shapes go
    // straight on to the general checks.
    if (contactShape.value() == 2 && !contactTest()) {
        if (!message.isNull())
            message += QCoreApplication::translate("hmi::model::WedgeNode",
                                                   "The beam crosses the curved face of the wedge %1.")
                           .arg(objectName());
        return false;
    }
    return ModelNode::validate(message);
}

// On shapes 2 and 4 the length is a chord of the circle and cannot exceed the diameter: a radius
// of 25 limits it to 50.
double WedgeNode::lengthLimit() const
{
    ParamSysLocker locker(true);
    if (isValue2or4(contactShape.value()))
        return 2.0 * contactRadius.value();
    return WedgeConstants::lengthUnbounded;
}

// Works in the x-z plane: the face is a circle of the contact radius over the chord from x = 0 to
// x = length, and the beam is a ray from (0, element height) at the wedge angle. True means the
// ray meets no part of the circle ahead of it.
bool WedgeNode::contactTest() const
{
    ParamSysLocker locker(true);
    const double r = contactRadius.value();
    const double l = length.value();
    Vector3 centre;
    try {
        centre = chordCentreOffset(Vector3::Zero(), Vector3(l, 0.0, 0.0), r, Vector3(0.0, 0.0, -l));
    } catch (const std::exception&) {
        // The face's half length exceeds its radius: no such circle.
        return false;
    }
    const double a = toRadians(wedgeAngle.value());
    // An element on the face (height 0) starts on it: only a crossing ahead counts.
    const OptionalPoint2D hit = firstCrossingAhead(Vector2(centre.x(), centre.z()), r,
                                                         Vector2(0.0, elementHeight.value()),
                                                         Vector2(std::cos(a), std::sin(a)));
    return !hit.set;
}

// Tests each leaf before reading it and stops at the first invalid one. On false the structure may
// be partly filled, so the caller must not use it.
bool WedgeNode::readGeometry(WedgeGeometry& geometry) const
{
    ParamSysLocker locker(true);
    const auto valid = [](const Param& leaf) { return leaf.isValid(); };
    if (!valid(wedgeMode))
        return false;
    geometry.modeSet = int(wedgeMode.value()) != 0;
    if (!valid(contactShape))
        return false;
    geometry.contactShape = contactShape.value();
    if (!valid(height))
        return false;
    geometry.height = height.value();
    // RotatedWedge::readGeometry replaces this copy with the element height and adds the two
    // angles; for the other kinds it equals the height.
    geometry.heightCopy = geometry.height;
    if (!valid(width))
        return false;
    geometry.width = width.value();
    if (!valid(length))
        return false;
    geometry.length = length.value();
    if (!valid(primaryOffset))
        return false;
    geometry.primaryOffset = primaryOffset.value();
    if (!valid(secondaryOffset))
        return false;
    geometry.secondaryOffset = secondaryOffset.value();
    if (!valid(contactRadius))
        return false;
    geometry.radius = contactRadius.value();
    if (!valid(velocity))
        return false;
    geometry.velocity = velocity.value();
    if (!valid(normalOffset))
        return false;
    geometry.normalOffset = normalOffset.value();
    if (!valid(referencePointRef))
        return false;
    geometry.referencePoint = referencePointRef.value();
    return true;
}

ParamHandle WedgeNode::placementHandle() const
{
    return ParamHandle(const_cast<decltype(referenceFrame)*>(&referenceFrame), 0);
}

// Works backwards from a wanted elevation to a face that yields it. Unless the probe has a single
// element, the elevation is stored and nothing is refitted. Otherwise length, heights and offset
// start from their present values, so a branch that does not touch one of them leaves it as it
// was.
bool WedgeNode::refitElevation(double e)
{
    ParamSysLocker locker(false);
    if (!probeFlag())
        return elevation.storeValue(e);
    const double a = toRadians(wedgeAngle.value());
    const double d = probeLength();
    const int shape = contactShape.value();
    const bool enabled = wedgeEnabled.value();
    const double limit = lengthLimit();
    double newLength = length.value();
    double newHeight = height.value();
    double newElementHeight = elementHeight.value();
    const double radius = contactRadius.value();
    const bool flatForMode = shape == 2 && !probeFlag() && isModeOne();
    // An untilted beam is centred: before rounding, e = 12 gives length 24 and, on a disabled
    // wedge, height 12. The offset below then becomes 24 - 12 = 12, unless the length limit cuts
    // in.
    if (a == 0.0) {
        newLength = roundedToStep(std::min(2.0 * e, limit));
        if (!enabled)
            newHeight = roundedToStep(0.5 * newLength);
    } else if (!enabled) {
        // The floor holds for a flat face alone and keeps a very small elevation from shrinking
        // the wedge to nothing.
        const double c = shape == 0 ? WedgeConstants::refitFloor : 0.0;
        const double m = std::max(e, c);
        const double half = std::tan((toRadians(WedgeConstants::refitFaceAngle) - a) / 2.0);
        const double q = std::max(0.5 * d, m * half);
        // q is a height and r the matching half length, tied by q = r * half. With half = 0.5 and
        // e = 20, a probe length of 10 gives q = 10, r = 20 and length 40; a probe length of 30
        // raises q to 15, so r grows to 30 and the length to 60, limit permitting.
        const double r = std::min(0.5 * limit, q / half);
        newLength = roundedToStep(2.0 * r);
        const double lift = curvatureLiftOf(shape, width.value(), newLength, radius, flatForMode);
        newElementHeight = roundedToStep(std::max(0.0, q - lift));
        newHeight = c > e ? roundedToStep(newElementHeight + 2.0 * r * std::tan(a))
                          : roundedToStep(newElementHeight + (2.0 * q + 0.5 * d) * std::sin(a));
    }
    // On a curved face the length is twice the elevation at the finer step, in place of the length
    // found above.
    if (shape != 0)
        newLength = roundedToFineStep(2.0 * e);
    const double s = curvatureLiftOf(shape, width.value(), newLength, radius, flatForMode) + newElementHeight;
    // The offset must come after the final length and lift, since it is solved from both. A
    // negative solution is cut to 0.
    const double newOffset = roundedToFineStep(std::max(0.0, offsetFromElevation(a, s, newLength, e)));
    // A wedge angle at the face angle has no finite fit: only the elevation is kept.
    if (std::isfinite(newLength) && std::isfinite(newHeight) && std::isfinite(newElementHeight)
        && std::isfinite(newOffset)) {
        // Elevation depends on the length, element height and offset set here. The busy mark also
        // holds back ZeroAngleWedge::dependencyChanged, which would otherwise answer the new
        // height or length with couplings of its own in the middle of the refit.
        elevation.setBusy(true);
        length.setValue(newLength);
        height.setValue(newHeight);
        elementHeight.setValue(newElementHeight);
        primaryOffsetInput.setValue(newOffset);
        elevation.setBusy(false);
    }
    return elevation.storeValue(e);
}

// --- reading older forms ---------------------------------------------------------------------------

void WedgeNode::fromXml(const QDomElement& element)
{
    // The steps add up: form 1 passes through each block below, form 2 skips the first, form 3
    // begins at the enabled flag, and form 4 gets just the change from radius to diameter. Form 5
    // and later are read as they are.
    const int stored = readStoredXmlVersion(element);
    const int current = formatVersion();
    // Cleared before anything is read, so an angle kept by an earlier read does not outlive this
    // one.
    m_unreachableAngleKept = false;
    if (stored >= 5) {
        ModelNode::fromXml(element);
        return;
    }
    // Every upgrade works on a copy: the caller's document stays as it was read.
    QDomElement copy = element.cloneNode(true).toElement();
    QDomDocument document = copy.ownerDocument();
    const QString valueName = QLatin1String(xml::valueAttribute);
    const QString versionName = QLatin1String(xml::versionAttribute);
    // A missing child gives a null element, and its number reads as 0, so an absent offset counts
    // as 0.
    const auto named = [&copy](const QString& name) { return copy.namedItem(name).toElement(); };
    const auto number = [&valueName](const QDomElement& e) { return e.attribute(valueName).toDouble(); };
    const auto make = [&document, &valueName](const QString& name, const QString& value) {
        QDomElement made = document.createElement(name);
        made.setAttribute(valueName, value);
        return made;
    };
    // Seventeen significant digits bring a double back unchanged when it is read again.
    const auto text = [](double value) { return QString::number(value, 'g', 17); };
    // A stored refracted angle that no wedge angle gives; not a number without one.
    double unreachableAngle = std::numeric_limits<double>::quiet_NaN();

    if (stored == 1) {
        const QString stepVersion = QStringLiteral("1");
        const double x = number(named(primaryOffset.objectName()));
        double o = 0.0, p = 0.0, w = 0.0, n = 0.0;
        // Uses the live probe and not the document: the probe's own values must already be in
        // place when a form 1 wedge is read. Without a probe the four values stay 0.
        if (m_probe) {
            ParamSysLocker locker(true);
            o = m_probe->doubleValue(ProbeDefinitions::EdgeMarginPrimary);
            p = m_probe->doubleValue(ProbeDefinitions::PitchPrimary);
            w = m_probe->doubleValue(ProbeDefinitions::ElementSizePrimary);
            n = m_probe->intValue(ProbeDefinitions::ElementCountPrimary);
        }
        QDomElement enabled = make(wedgeEnabled.objectName(), QStringLiteral("true"));
        enabled.setAttribute(versionName, stepVersion);
        copy.insertBefore(enabled, named(velocity.objectName()));
        QDomElement input = make(primaryOffsetInput.objectName(),
                                 text(x + o + double(placement::c) * ApertureMarginLeaf::aperture(n, p, w)));
        input.setAttribute(versionName, stepVersion);
        QDomElement oldOffset = named(primaryOffset.objectName());
        // The old offset marks the place for the new input, so it is removed after the insertion.
        copy.insertBefore(input, oldOffset);
        copy.removeChild(oldOffset);
        QDomElement refracted = named(refractedAngle.objectName());
        if (!refracted.isNull() && refracted.hasAttribute(valueName)) {
            const QDomElement modeElement = named(waveMode.objectName());
            int mode = waveMode.defaultValue();
            if (modeElement.hasAttribute(valueName)) {
                // The wave mode may be stored as a number or as a name: "Shear" gives 1 and any
                // other text that is no number gives 0. Without a stored value the leaf's default
                // holds.
                const QString modeText = modeElement.attribute(valueName);
                bool ok = false;
                mode = modeText.toInt(&ok);
                if (!ok)
                    mode = modeText == QLatin1String("Shear") ? 1 : 0;
            }
            // Read live: without a configuration the read ends here (NoOwnerNodeException).
            const double vp = partVelocity(mode);
            const double vw = number(named(velocity.objectName()));
            const double r = number(refracted);
            // Snell's law gives the sine of the wedge angle. A refracted angle of 30 degrees with
            // velocities 2700 in the wedge and 5400 in the part gives 0.5 * 0.5 = 0.25, about
            // 14.48 degrees. At 90 degrees with 3000 and 2700 the ratio is 1.11, which no angle
            // has.
            const double ratio = std::sin(toRadians(r)) * vw / vp;
            if (std::isfinite(ratio) && std::abs(ratio) <= 1.0) {
                QDomElement angle = make(wedgeAngle.objectName(), text(toDegrees(std::asin(ratio))));
                angle.setAttribute(versionName, stepVersion);
                copy.insertAfter(angle, named(elementHeight.objectName()));
            } else if (std::isfinite(r)) {
                unreachableAngle = r;
            }
            // Removed in either case: the wedge angle now carries the value, or the unreachable
            // one is put back after the read.
            copy.removeChild(refracted);
        }
    }
    // Forms 1 and 2 kept the radius under the diameter's name. It moves unchanged to the radius
    // here and is doubled further down, so 25 becomes a diameter of 50. This block has to stay
    // ahead of that one.
    if (stored <= 2) {
        const QDomElement oldDiameter = named(contactDiameter.objectName());
        if (!oldDiameter.isNull()) {
            copy.appendChild(make(contactRadius.objectName(), text(number(oldDiameter))));
            copy.removeChild(oldDiameter);
        }
    }
    if (stored <= 3) {
        if (named(wedgeEnabled.objectName()).isNull())
            copy.appendChild(make(wedgeEnabled.objectName(), QStringLiteral("1")));
        copy.setAttribute(versionName, QString::number(current));
    }
    // Reached by each form below 5. The radius is computed now, so just the diameter is kept, at
    // six significant digits: 12.34567 becomes 24.6913.
    const QDomElement oldRadius = named(contactRadius.objectName());
    if (!oldRadius.isNull()) {
        QDomElement diameter = make(contactDiameter.objectName(), QString::number(2.0 * number(oldRadius), 'g', 6));
        copy.removeChild(oldRadius);
        copy.appendChild(diameter);
    }
    ModelNode::fromXml(copy);
    if (std::isfinite(unreachableAngle)) {
        ParamSysLocker locker(false);
        // The order matters: the angle is kept after the read, which would otherwise come on top
        // of it, and the serial is taken after that, so a change made by keepStoredAngle itself
        // does not end the kept state.
        refractedAngle.keepStoredAngle(unreachableAngle);
        m_unreachableAngleSerial = wedgeAngle.serial();
        m_unreachableAngleKept = true;
    }
}

// --- zero-angle wedge -------------------------------------------------------------------------------

ZeroAngleWedge::ZeroAngleWedge(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    if (probe()) {
        addDependency(probeChild(ProbeDefinitions::ProbeWidth));
        addDependency(probeChild(ProbeDefinitions::ProbeLength));
        addDependency(probeChild(ProbeDefinitions::ElementShape));
    }
    forceAngles();
    // Copied by hand because the dependency on the height is added just after. Later changes
    // arrive through dependencyChanged.
    elementHeight.setValue(height.value());
    addDependency(&height);
    addDependency(&length);
    // An invalid kind marks one that was not chosen explicitly: WedgeList::dependencyChanged
    // replaces the wedge on a new part shape just in that state.
    wedgeMode.invalidate();
    if (probe() && !wedgeEnabled.value() && probe()->isSingleElement())
        sizeFromProbe();
}

void ZeroAngleWedge::forceAngles()
{
    ParamSysLocker locker;
    if (probeFlag())
        refractedAngle.setValue(0.0);
    wedgeAngle.setValue(0.0);
    roofAngle.setValue(0.0);
}

// The angles are forced again because the read may have brought others: a stored wedge angle of 30
// ends as 0.
void ZeroAngleWedge::fromXml(const QDomElement& element)
{
    WedgeNode::fromXml(element);
    forceAngles();
}

// A conventional probe puts the point under its element, from the probe's size and the offsets.
// Otherwise it is a fixed share of the wedge's own face. The zero z is filled in later by
// referencePointRule.
bool ZeroAngleWedge::placeReferencePoint(Point3& point) const
{
    ParamSysLocker locker(true);
    if (probe() && probe()->isConventional())
        point = Point3{referenceShare * probeLength() + primaryOffset.value(),
                       referenceShare * probeWidth() + secondaryOffset.value(), 0.0};
    else
        point = Point3{referenceShare * length.value(), referenceShare * width.value(), 0.0};
    return true;
}

void ZeroAngleWedge::sizeFromProbe()
{
    width.setValue(probeWidth() + sizeMargin);
    length.setValue(probeLength() + sizeMargin);
    height.setValue(singleElementHeight);
}

void ZeroAngleWedge::dependencyChanged(Param* source)
{
    // The couplings belong to a disabled wedge; an enabled one keeps the sizes it was given. The
    // busy test stops two loops: a running refitElevation, and this method called again by the
    // values it sets itself.
    if (!isDestroying() && !notificationsBlocked() && !wedgeEnabled.value() && !elevation.isBusy()) {
        ParamSysLocker locker;
        // The wedge's own couplings are no new elevation: no refit runs meanwhile.
        elevation.setBusy(true);
        const bool probeExtent = probe() && (source == probeChild(ProbeDefinitions::ProbeLength) || source == probeChild(ProbeDefinitions::ProbeWidth));
        if (probeExtent && probe()->isSingleElement())
            sizeFromProbe();
        else if (source == &height)
            elementHeight.setValue(height.value());
        else if (source == &length && probe() && probe()->intValue(ProbeDefinitions::ElementShape) == 1)
            width.setValue(length.value());
        elevation.setBusy(false);
    }
    // Reached in each case, so the general handling still takes place when the couplings are
    // skipped.
    ModelNode::dependencyChanged(source);
}

// --- probe-sized wedge ---------------------------------------------------------------------------

ProbeSizedWedge::ProbeSizedWedge(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    // The ZeroAngleWedge constructor has run by now and may have sized the face with its margin.
    // These values replace that: exactly the probe's size, no offsets and no height.
    ParamSysLocker locker;
    primaryOffsetInput.setValue(0.0);
    secondaryOffset.setValue(0.0);
    if (probe()) {
        length.setValue(probeLength());
        width.setValue(probeWidth());
    }
    height.setValue(0.0);
    normalOffset.setValue(0.0);
    wedgeMode.invalidate();
    notifyObservers();
}

void ProbeSizedWedge::dependencyChanged(Param* source)
{
    // Applies to an enabled wedge as well, unlike the couplings of ZeroAngleWedge. The call goes
    // past that class to WedgeNode because its sizeFromProbe would add the margin and a height to
    // the face just copied.
    if (!isDestroying() && !notificationsBlocked() && probe()
        && (source == probeChild(ProbeDefinitions::ProbeLength) || source == probeChild(ProbeDefinitions::ProbeWidth))) {
        ParamSysLocker locker;
        length.setValue(probeLength());
        width.setValue(probeWidth());
        WedgeNode::dependencyChanged(source);
        return;
    }
    ZeroAngleWedge::dependencyChanged(source);
}

// --- rotated wedge ---------------------------------------------------------------------------------

RotatedWedge::RotatedWedge(Param* parent, const QString& name)
    : ModelNode(parent, name, 1)
{
    ParamSysLocker locker;
    wedgeMode.invalidate();
    notifyObservers();
}

// Adds what a tilted wedge needs to the base values. The leaves hold degrees while the structure
// takes radians, so 180 becomes about 3.14. False again means a partly filled structure.
bool RotatedWedge::readGeometry(WedgeGeometry& geometry) const
{
    if (!WedgeNode::readGeometry(geometry))
        return false;
    ParamSysLocker locker(true);
    if (!elementHeight.isValid())
        return false;
    geometry.heightCopy = elementHeight.value();
    if (!wedgeAngle.isValid())
        return false;
    geometry.wedgeAngle = toRadians(wedgeAngle.value());
    if (!roofAngle.isValid())
        return false;
    geometry.roofAngle = toRadians(roofAngle.value());
    return true;
}

bool RotatedWedge::placeReferencePoint(Point3& point) const
{
    ParamSysLocker locker(true);
    // Without a conventional probe the point lies at the far end of the face, x = length, and not
    // at a share of it as for the zero-angle kind.
    if (!probe() || !probe()->isConventional()) {
        point = Point3{length.value(), referenceShare * width.value(), 0.0};
        return true;
    }
    const double tilt = wedgeAngle.value();
    // The depth offset is kept in single precision, as the placement frames are.
    const QVector3D start(float(referenceShare * probeLength() + primaryOffset.value()),
                          float(referenceShare * probeWidth() + secondaryOffset.value()),
                          -float(normalOffset.value()));
    // The roof turn acts on the point first and the tilt second. Starting at (10, 0, 0) with tilt
    // 45, roof 0 and element height 5, the point turns to (7.07, 0, 7.07) and rises to z = 12.07;
    // the beam then moves x on by tan(45) * 12.07 to 19.14.
    QMatrix4x4 turn;
    turn.rotate(float(-tilt), 0.0f, 1.0f, 0.0f);
    turn.rotate(float(roofAngle.value()), 1.0f, 0.0f, 0.0f);
    const QVector3D turned = turn.map(start);
    point = Point3{turned.x(), turned.y(), turned.z() + elementHeight.value()};
    // The beam leaves the tilted element at the tilt: it meets the contact face that far on.
    point.x += std::tan(toRadians(tilt)) * point.z;
    return true;
}

// --- the list -------------------------------------------------------------------------------------

WedgeList::WedgeList(Param* parent, const QString& name)
    : NamedList(parent, name, 0, 1)
{
    ParamSysLocker locker;
    // The shape must be known before the first wedge is added, since elementTypeName reads it.
    // Outside a configuration it stays null and the probe-sized kind is used.
    if (PartNode* part = wedgePartOf(this))
        m_shape = part->shape();
    if (m_shape)
        addDependency(m_shape);
    addElement(QLatin1String(firstWedgeName), elementTypeName());
}

void WedgeList::dependencyChanged(Param* source)
{
    // A wedge whose kind is valid was chosen on purpose and stays as it is. Otherwise it becomes
    // the rotated kind and takes the contact face that suits the new part shape. Changes of the
    // shape end here and are not passed to NamedList.
    if (source == m_shape && !isDestroying()) {
        ParamSysLocker locker;
        WedgeNode* wedge = first();
        if (!wedge || wedge->wedgeMode.isValid())
            return;
        // The kind change replaces the wedge: the new one is asked again.
        wedge->wedgeMode.setValue(hmi::param::WedgeKind(1));
        if (WedgeNode* replaced = first())
            replaced->contactShape.setValue(replaced->contactShapeForPart());
        return;
    }
    NamedList::dependencyChanged(source);
}

// Part shapes 1 and 2 start with a rotated wedge; any other shape, or no part, starts with a
// probe-sized one. The zero-angle kind is not a starting choice.
QString WedgeList::elementTypeName() const
{
    if (m_shape && static_cast<const PartEnumLeaf*>(m_shape)->isValue1or2())
        return RotatedWedge::staticClassName();
    return ProbeSizedWedge::staticClassName();
}

} // namespace hmi::model
