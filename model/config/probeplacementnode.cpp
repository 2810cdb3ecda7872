/*
 * Places a probe on the part: two stored offsets and a skew go in, and a position, tilts and two
 * matrices come out. The rule functions gather their input through facts(), which throws when the
 * part or a needed wedge is absent, and each rule or bound turns that into its own fallback. The
 * separation leaf works both ways, moving the probe relative to a reference probe when written and
 * measuring the distance again when the probe moves. Which part, wedge and probe values a leaf
 * follows depends on curvature, orientation and contact shape, so rewire() must run again whenever
 * one of these changes.
 */
#include "model/config/probeplacementnode.h"

#include "model/config/encodersetupnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/placementconstants.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QCoreApplication>
#include <QMatrix4x4>
#include <QTransform>

#include <cmath>
#include <memory>

namespace hmi::model {

using namespace hmi::param;

// Precondition: the parent of leaf is a ProbePlacementNode, because the result is dereferenced at
// once. The constructor gives its leaves and frames the node itself as parent.
const ProbePlacementNode& placementOf(const Param* leaf)
{
    return *leaf->parentAs<ProbePlacementNode>();
}

namespace {

// Skews are compared within the tolerance placement::T, so a value that went through arithmetic or
// text still matches its nominal angle.
bool nearSkew(double a, double b)
{
    return fuzzyEqual(a, b, placement::T);
}

// Throws rather than returning null, so callers can use the result directly; the rules and bounds
// catch the exception and fall back.
PartNode* placementPart(const Param* node)
{
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(node));
    if (!config || !config->part())
        throw NoOwnerNodeException(node->path());
    return config->part();
}

// Contact shapes 3 and 4 sit on the inner wall: for them the radius is reduced by the thickness,
// and several signs below change.
bool isThreeOrFour(int contactShape)
{
    return contactShape == 3 || contactShape == 4;
}

// The tilt that a curved part gives about the axis the probe does not scan along: a half
// turn where the probe faces the other wall, else none.
double halfTurnTilt(const PlacementFacts& f)
{
    // The inner contact turns over on shape 1 and the outer contact on shape 2. For example
    // contact 3 on shape 1 gives h, contact 3 on shape 2 gives 0, and contact 1 on shape 2 gives
    // h.
    const bool inner = isThreeOrFour(f.contactShape);
    return ((inner && f.shape == 1) || (!inner && f.shape == 2)) ? double(placement::h) : 0.0;
}

// The surface coordinate of an arc length v around the circle of radius r.
double arcCoordinate(double v, double r)
{
    // The arc length becomes an angle in degrees, v * h / (r * k), is shifted by q and goes back
    // to radians for the cosine. The result therefore stays within -r and r however long the arc
    // is.
    return r * std::cos((v * double(placement::h) / (r * placement::k) - double(placement::q)) * placement::k / double(placement::h));
}

// With orientation 1 the scan offset runs around the circle and has to be turned into a straight
// coordinate; otherwise, and on a flat part, it already is one. On failure value is left untouched
// and the result is false.
bool positionXRule(const ProbePlacementNode& node, double& value)
{
    try {
        const PlacementFacts f = node.facts();
        value = f.curved && f.orientation == 1 ? arcCoordinate(f.scanOffset, f.referenceRadius) : f.scanOffset;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The mirror of positionXRule(): here the index offset is the arc, for an orientation other than
// 1. On a curved part exactly one of the two coordinates is therefore bent.
bool positionYRule(const ProbePlacementNode& node, double& value)
{
    try {
        const PlacementFacts f = node.facts();
        value = f.curved && f.orientation != 1 ? arcCoordinate(f.indexOffset, f.referenceRadius) : f.indexOffset;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Height of the probe on the circle, found from the coordinate that runs around it. It reads
// positionX or positionY rather than bending the offset again, so it must be recomputed after
// them; the constructor makes both its sources.
bool positionZRule(const ProbePlacementNode& node, double& value)
{
    try {
        const PlacementFacts f = node.facts();
        if (!f.curved) {
            value = 0.0;
            return true;
        }
        const double r = f.referenceRadius;
        const double l1 = double(placement::c) * placement::k * r;
        const double l2 = double(placement::e) * l1;
        const bool around = f.orientation == 1;
        const double a = around ? node.positionX.value() : node.positionY.value();
        const double v = around ? f.scanOffset : f.indexOffset;
        // By Pythagoras d is the height difference between the contact point and the circle's
        // centre. With r = 50 and a = 30, d is 40, so z becomes 10 on the near half and 90 on the
        // far half.
        const double d = std::sqrt(r * r - a * a);
        double term = 0.0;
        // The far half of the circle lies above its centre.
        if (v > l1 && v < l2)
            term = d;
        else if (v >= -l1)
            term = -d;
        else
            term = v <= -l2 ? -d : d;
        double z = r + term;
        // Moves the height from the circle's own origin to the part's, by wall and shape. With z =
        // 10 and a thickness of 5: inner contact gives 15 on shape 1 and -10 on shape 2, outer
        // contact gives -5 on shape 2 and keeps 10 on shape 1.
        if (isThreeOrFour(f.contactShape) && f.shape == 1)
            z += f.thickness;
        else if (isThreeOrFour(f.contactShape) && f.shape == 2)
            z = -z;
        else if (f.shape == 2)
            z = f.thickness - z;
        value = z;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// An arc around the part tilts the probe by the angle it spans, with opposite signs for shape 1
// and the other curved shape. An index offset of r * k / 2 gives h / 2 on shape 1. Unlike the
// position rules, a failure counts as a valid tilt of 0.
bool angleAboutXRule(const ProbePlacementNode& node, double& value)
{
    try {
        const PlacementFacts f = node.facts();
        if (!f.curved)
            value = 0.0;
        else if (f.orientation != 1)
            value = (f.shape == 1 ? 1.0 : -1.0) * (f.indexOffset / (f.referenceRadius * placement::k)) * double(placement::h);
        else
            value = halfTurnTilt(f);
    } catch (const Exception&) {
        value = 0.0;
    }
    return true;
}

// Tilt about the Y axis. With orientation 1 it is the angle of the scan arc, corrected for the
// wedge's length; otherwise just the half-turn case. A missing part or wedge gives 0 and still
// counts as computed.
bool angleAboutYRule(const ProbePlacementNode& node, double& value)
{
    try {
        const PlacementFacts f = node.facts();
        if (!f.curved) {
            value = 0.0;
            return true;
        }
        if (f.orientation != 1) {
            value = halfTurnTilt(f);
            return true;
        }
        const bool inner = isThreeOrFour(f.contactShape);
        // The same radius that facts() keeps as referenceRadius: the inner wall for contacts 3 and
        // 4, the outer one otherwise.
        const double r = inner ? f.radius - f.thickness : f.radius;
        double b = -(f.scanOffset / (r * placement::k)) * double(placement::h);
        // A wedge as long as the contact turns the probe by half the angle its length spans.
        const WedgeNode* wedge = node.probe()->wedge();
        const double w = f.wedgeLength;
        // The wedge is a chord of the circle, so its length is first held against the diameter: a
        // longer chord has no half angle. A length of 60 on a radius of 50 has the sine 0.6, which
        // is a turn of about 36.9 degrees.
        if (wedge->isModeOne() && !node.probe()->couplesWedgeAngles() && (2.0 * r >= w || nearSkew(2.0 * r, w))) {
            const double delta = std::asin(w * double(placement::c) / r) * double(placement::h) / placement::k;
            // A skew of A1 or A2 adds the half angle and any other skew subtracts it. This happens
            // before the sign change for the inner wall below, so there both parts of the angle
            // flip together.
            b += node.isSkewA1orA2() ? delta : -delta;
        }
        value = inner ? -b : b;
    } catch (const Exception&) {
        value = 0.0;
    }
    return true;
}

bool skewSetRule(const ProbePlacementNode& node, bool& value)
{
    value = node.isSkewInFirstSet();
    return true;
}

// translate() multiplies onto what the matrix already holds, so the reset comes first; without it
// a second computation would add to the earlier position.
void translationRule(const ProbePlacementNode& node, QMatrix4x4& matrix)
{
    matrix.setToIdentity();
    const double z = node.positionZ.value();
    matrix.translate(float(node.positionX.value()), float(node.positionY.value()), float(z));
}

// Each rotate() multiplies from the right, so a point is turned about Z first, then Y, then X.
// Changing the order of the calls changes the resulting pose. A skew of A1 gives no turn about Z.
void rotationRule(const ProbePlacementNode& node, QMatrix4x4& matrix)
{
    matrix.setToIdentity();
    const double ax = node.angleAboutX.value();
    const double ay = node.angleAboutY.value();
    matrix.rotate(float(ax), 1.0f, 0.0f, 0.0f);
    matrix.rotate(float(ay), 0.0f, 1.0f, 0.0f);
    matrix.rotate(float(double(placement::A1) - node.skew.value()), 0.0f, 0.0f, 1.0f);
}

// Which sources a placement leaf follows on a curved part: always, and only when the
// part item's orientation is 1 (Around) or not 1 (Along). The thickness only counts for a
// contact on the inner wall.
enum SourceBit : unsigned {
    // Bit n stands for sources[n] in rewireSources(), so the positions here and the indexes there
    // must stay in step. Bit 0 stands for the kind leaf of the part's current item.
    ItemSize = 1u << 0,
    Radius = 1u << 1,
    Contact = 1u << 2,
    Thickness = 1u << 3,
    WedgeLength = 1u << 4,
    Scan = 1u << 5,
    Index = 1u << 6,
    ProbeNumber = 1u << 7,
    ElementNode = 1u << 8,
    // A count of the bits above and not a mask; it sizes the source array and ends the loop over
    // it.
    SourceCount = 9
};
// Never goes with rows that have no conditional sources.
enum class When { Around, Along, Never };

// One leaf and the sources rewireSources() manages for it. A source named in neither mask is left
// alone, whether or not the leaf follows it.
struct RewireRow
{
    // What follows the sources: a computed leaf's stamp, or the leaf itself.
    Param* (*leaf)(ProbePlacementNode& node);
    // True where leaf returns the stamp of a computed leaf; rewireSources() relies on it to cast
    // the follower to StampParam, so a wrong value here makes that cast invalid.
    bool derived;
    // Followed on a curved part whatever the orientation; on a flat part these are dropped as
    // well.
    unsigned always;
    When when;
    // Added to the sources above when the orientation matches the When value, and dropped when it
    // does not.
    unsigned conditional;
};

// positionZ, the skew and the frames have no row: their sources are fixed in the constructor, and
// positionZ learns of a part change through positionX and positionY. A rule that reads a further
// part or wedge value needs its bit here, or the leaf keeps an old result.
const RewireRow rewireRows[] = {
    {[](ProbePlacementNode& n) -> Param* { return &n.positionX.stamp(); }, true, ItemSize, When::Around,
     Radius | Contact | Thickness},
    {[](ProbePlacementNode& n) -> Param* { return &n.positionY.stamp(); }, true, ItemSize, When::Along,
     Radius | Contact | Thickness},
    {[](ProbePlacementNode& n) -> Param* { return &n.angleAboutX.stamp(); }, true, ItemSize | Contact, When::Along,
     Index | Radius | Thickness},
    {[](ProbePlacementNode& n) -> Param* { return &n.angleAboutY.stamp(); }, true, ItemSize | Contact, When::Around,
     WedgeLength | Scan | Radius | Thickness},
    {[](ProbePlacementNode& n) -> Param* { return &n.separation; }, false, ItemSize | Contact | Radius, When::Never, 0},
    // The offsets follow what their limits read.
    {[](ProbePlacementNode& n) -> Param* { return &n.indexOffset; }, false, ItemSize, When::Along,
     Radius | Contact | Thickness},
    {[](ProbePlacementNode& n) -> Param* { return &n.scanOffset; }, false,
     ProbeNumber | Radius | ElementNode | WedgeLength | Contact, When::Never, 0},
};

// Present while the placement rewires.
class RewiringMarker : public Param
{
public:
    using Param::Param;
};

} // namespace

// Matches the four listed angles themselves and does not reduce by full turns, so an equivalent
// angle outside the list does not belong to the set.
bool isSkewInFirstSet(double skew)
{
    return nearSkew(skew, placement::A1) || nearSkew(skew, placement::A2) || nearSkew(skew, placement::A3) || nearSkew(skew, placement::A4);
}

bool isSkewInSecondSet(double skew)
{
    return fuzzyIsZero(skew, placement::T) || nearSkew(skew, placement::A5) || nearSkew(skew, placement::A6);
}

// --- leaves ----------------------------------------------------------------------------------------

double SkewLeaf::defaultValue() const
{
    return placementOf(this).angleDefault();
}

// On a curved part with a contact shape other than 0, just a few discrete skews fit; elsewhere the
// numeric range of the base class decides.
int SkewLeaf::checkRange(QString& message) const
{
    ParamSysLocker locker(true);
    const ProbePlacementNode& node = placementOf(this);
    try {
        const PlacementFacts f = node.facts();
        if (f.curved && f.contactShape != 0) {
            // True when exactly one of the two holds: a contact of 1 or 3, or an orientation other
            // than 1 — or rather when both or neither of "contact is not 1 or 3" and "orientation
            // is 1" hold. Contact 2 with orientation 1 takes the first set, contact 1 with
            // orientation 1 the second, contact 1 with another orientation the first again.
            const bool firstSet = (f.contactShape != 1 && f.contactShape != 3) == (f.orientation == 1);
            const double current = value();
            if (firstSet ? isSkewInFirstSet(current) : isSkewInSecondSet(current))
                return 2;
            // A null string means that the caller wants no text; an empty one that is not null
            // still receives it.
            if (!message.isNull())
                message += firstSet ? QCoreApplication::translate("hmi::model::ProbePlacementNode",
                                                                  "On this part the skew must be 90, -270, 270 or -90.")
                                    : QCoreApplication::translate("hmi::model::ProbePlacementNode",
                                                                  "On this part the skew must be 0, 180 or -180.");
            return 0;
        }
    } catch (const Exception&) {
        // Without a part or wedge the plain range decides.
    }
    return NumberedLeaf::checkRange(message);
}

namespace {

// The rows are indexed by the value of PlacementText, so their order must follow that enumeration.
// The texts are merely marked for translation here and translated at each request.
struct PlacementTextRow
{
    const char* context;
    const char* caption;
    const char* description;
};

// The caption names the probe by its number, the description by its place in the list.
constexpr PlacementTextRow placementTextRows[] = {
    {"ProbePlacementNode::ScanOffset", QT_TRANSLATE_NOOP("ProbePlacementNode::ScanOffset", "Scan offset of probe %1"),
     QT_TRANSLATE_NOOP("ProbePlacementNode::ScanOffset",
                       "Where the probe %1 of the list sits along the scan axis; an arc length on a curved part.")},
    {"ProbePlacementNode::IndexOffset", QT_TRANSLATE_NOOP("ProbePlacementNode::IndexOffset", "Index offset of probe %1"),
     QT_TRANSLATE_NOOP("ProbePlacementNode::IndexOffset",
                       "Where the probe %1 of the list sits along the index axis; an arc length on a curved part.")},
    {"ProbePlacementNode::Separation", QT_TRANSLATE_NOOP("ProbePlacementNode::Separation", "Separation of probe %1"),
     QT_TRANSLATE_NOOP("ProbePlacementNode::Separation",
                       "Distance from the probe %1 of the list to its reference probe; writing it places the probe.")},
    {"ProbePlacementNode::Skew", QT_TRANSLATE_NOOP("ProbePlacementNode::Skew", "Skew of probe %1"),
     QT_TRANSLATE_NOOP("ProbePlacementNode::Skew", "Turn of the probe %1 of the list about the part's normal.")},
};

// Falls back to 0 while there is no probe or it has no number leaf yet, so a caption can be asked
// for early.
int placementProbeNumber(const Param* leaf)
{
    ParamSysLocker locker(true);
    const ProbeNode* probe = placementOf(leaf).probe();
    return probe && probe->probeNumber() ? probe->probeNumber()->value() : 0;
}

} // namespace

QString placementCaption(const Param* leaf, PlacementText text)
{
    const PlacementTextRow& row = placementTextRows[int(text)];
    return QCoreApplication::translate(row.context, row.caption).arg(placementProbeNumber(leaf));
}

// Adds 1 because the number counts from 0: the probe with number 2 is the third of the list.
QString placementDescription(const Param* leaf, PlacementText text)
{
    const PlacementTextRow& row = placementTextRows[int(text)];
    return QCoreApplication::translate(row.context, row.description).arg(placementProbeNumber(leaf) + 1);
}

double ScanOffsetLeaf::minimum() const
{
    return placementOf(this).scanLowerBound();
}

double ScanOffsetLeaf::maximum() const
{
    return placementOf(this).scanUpperBound();
}

// Outside a configuration, or without a wedge, the curvature bounds fall back to 0: the
// offset then keeps its class's limits.
double IndexOffsetLeaf::minimum() const
{
    const ProbePlacementNode& node = placementOf(this);
    return node.hasFacts() ? node.curvatureLowerBound() : NumberedLeaf::minimum();
}

double IndexOffsetLeaf::maximum() const
{
    const ProbePlacementNode& node = placementOf(this);
    return node.hasFacts() ? node.curvatureUpperBound() : NumberedLeaf::maximum();
}

double SeparationLeaf::maximum() const
{
    return placementOf(this).diameterBound();
}

// Writes the stored value directly, without a call to checkRange(). The result is false both for a
// write-protected leaf and for a change within the tolerance, and in neither case are observers
// told.
bool SkewLeaf::replace(double skew)
{
    ParamSysLocker locker(false);
    if (isWriteProtected() || std::abs(skew - storedValue()) <= placement::T)
        return false;
    storedValue() = skew;
    setSerial(nextSerial());
    notifyObservers(false);
    return true;
}

// Places the probe at the given distance from its reference, then stores the distance. Without a
// reference it is just a number to store. An exception while placing is logged and the distance is
// stored all the same.
bool SeparationLeaf::setValue(const double& distance)
{
    ParamSysLocker locker(false);
    auto& node = const_cast<ProbePlacementNode&>(placementOf(this));
    if (!node.hasReferenceProbe())
        return storeValue(distance);
    // The writes below change this node's translation, which this leaf follows. The flag makes
    // dependencyChanged() ignore those notifications; without it the distance would be measured
    // halfway through the move.
    m_busy = true;
    try {
        const Point2 p = node.relativePoint(distance);
        const ProbePlacementNode* reference = node.referenceProbe.typedTarget()->beam();
        const PlacementFacts f = node.facts();
        if (!f.curved) {
            node.scanOffset.setValue(p.x);
            node.indexOffset.setValue(p.y);
        } else {
            // The distance is a straight chord, while the offsets on the circle are arc lengths.
            // With r = 50 and a distance of 60 the ratio is 0.6 and the arc 100 * asin(0.6), about
            // 64.35.
            const double r = f.referenceRadius;
            const double ratio = distance / (2.0 * r);
            // A separation longer than the circle's diameter spans no chord.
            if (!(std::abs(ratio) <= 1.0)) {
                // Leaves before any offset has changed and without storing the distance. The flag
                // must be cleared here too, or the leaf would stay deaf to later changes.
                m_busy = false;
                return false;
            }
            const double arc = 2.0 * r * std::asin(ratio);
            // With contacts 1 and 3 the point from relativePoint() is written as it is, with no
            // conversion to an arc; diameterBound() makes the same exception.
            const bool flatAcross = f.contactShape == 1 || f.contactShape == 3;
            if (flatAcross) {
                node.scanOffset.setValue(p.x);
                node.indexOffset.setValue(p.y);
            } else if (f.orientation == 1) {
                // The arc is counted from the reference's own offset, and its skew decides the
                // direction. A skew in neither pair leaves the probe at the reference's scan
                // offset.
                double scan = reference->scanOffset.value();
                if (reference->isSkewA1orA2())
                    scan += arc;
                else if (reference->isSkewA3orA4())
                    scan -= arc;
                node.scanOffset.setValue(scan);
                node.indexOffset.setValue(p.y);
            } else {
                double index = reference->indexOffset.value();
                if (reference->isSkewZero())
                    index += arc;
                else if (reference->isSkewA5orA6())
                    index -= arc;
                node.indexOffset.setValue(index);
                node.scanOffset.setValue(p.x);
            }
        }
        // The skew comes after the offsets and goes through replace(), which writes it without the
        // range check of the leaf.
        node.skew.replace(node.relativeSkew());
    } catch (const Exception& error) {
        logWarning(path() + QStringLiteral(": ") + error.message());
    }
    m_busy = false;
    return storeValue(distance);
}

void SeparationLeaf::dependencyChanged(Param* source)
{
    // Ignores the echo of its own writes in setValue().
    if (m_busy || isDestroying() || notificationsBlocked())
        return;
    ParamSysLocker locker(false);
    auto& node = const_cast<ProbePlacementNode&>(placementOf(this));
    node.rewire();
    if (node.hasReferenceProbe()) {
        try {
            ProbePlacementNode* reference = node.referenceProbe.typedTarget()->beam();
            // If the reference moved or turned, or the mode changed, the distance is kept and this
            // probe is moved. For another source, such as this probe's own translation, the probe
            // stays and the distance is measured again.
            if (source == &reference->translation || source == &reference->skew || source == &node.relativeMode) {
                setValue(value());
            } else {
                // Both origins are mapped into the common frame, so the result is the straight
                // distance in space, heights included, and not the arc along the part.
                const QVector3D here = node.translation.mapLocal(QVector3D());
                const QVector3D there = reference->translation.mapLocal(QVector3D());
                storeValue(double((here - there).length()));
            }
        } catch (const Exception& error) {
            logWarning(path() + QStringLiteral(": ") + error.message());
        }
    }
    notifyObservers(false);
}

PlacementFrame::PlacementFrame(Param* parent, const QString& name, Rule rule)
    : TransformSet(parent, name)
    , m_rule(rule)
{
}

bool PlacementFrame::recompute()
{
    ParamSysLocker locker(true);
    m_rule(placementOf(this), frameMatrixRef());
    return true;
}

// --- the node -------------------------------------------------------------------------------------

Param* ProbePlacementNode::requireList(Param* parent, const QString& name)
{
    // Runs before the base class and the members are built. It has to, because the initialiser of
    // referenceProbe reads parent->parentParam() and needs a parent by then.
    if (!parent || !parent->parentParam())
        throw Exception(QStringLiteral("The placement %1 needs a probe in a list: %2").arg(name, QStringLiteral("none")),
                        ValueError);
    return parent;
}

ProbePlacementNode::ProbePlacementNode(Param* parent, const QString& name)
    : ModelNode(requireList(parent, name), name)
    , referenceProbe(this, QStringLiteral("referenceProbe"), parent->parentParam(), ProbeRef::AnyProbe, true)
    , relativeMode(this, QStringLiteral("relativeMode"), 0)
    , separation(this, QStringLiteral("separation"), 0.0, true)
    , scanOffset(this, QStringLiteral("scanOffset"), 0.0, true)
    , indexOffset(this, QStringLiteral("indexOffset"), 0.0, true)
    , positionX(this, QStringLiteral("positionX"), &positionXRule)
    , positionY(this, QStringLiteral("positionY"), &positionYRule)
    , positionZ(this, QStringLiteral("positionZ"), &positionZRule)
    , angleAboutX(this, QStringLiteral("angleAboutX"), &angleAboutXRule)
    , skew(this, QStringLiteral("skew"), 0.0)
    , angleAboutY(this, QStringLiteral("angleAboutY"), &angleAboutYRule)
    , skewInFirstSet(this, QStringLiteral("skewInFirstSet"), &skewSetRule)
    , translation(this, QStringLiteral("translation"), &translationRule)
    , rotation(this, QStringLiteral("rotation"), &rotationRule)
    , m_probe(dynamic_cast<ProbeNode*>(parent))
{
    ParamSysLocker locker;
    Param* shape = nullptr;
    try {
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(this)); config && config->part())
            shape = config->part()->shape();
    } catch (const NoOwnerNodeException&) {
        // A probe outside a configuration is placed as on a flat part.
    }
    // A change of mode or of reference reaches the separation, which then places the probe or
    // measures the distance anew.
    separation.addDependency(&relativeMode);
    separation.addDependency(&referenceProbe);
    // The two paths name the translation and the skew of a placement, the leaves whose change
    // SeparationLeaf::dependencyChanged() answers by moving this probe.
    referenceProbe.bind(&separation, {{objectName(), translation.objectName()}, {objectName(), skew.objectName()}});
    for (Param* offset : {static_cast<Param*>(&scanOffset), static_cast<Param*>(&indexOffset)}) {
        offset->addDependency(&referenceProbe);
        if (shape)
            offset->addDependency(shape);
    }
    positionX.addSource(&scanOffset);
    positionY.addSource(&indexOffset);
    angleAboutY.addSource(&skew);
    for (PlacementRuleLeaf<double>* leaf : {&positionX, &positionY, &angleAboutX, &angleAboutY})
        if (shape)
            leaf->addSource(shape);
    positionZ.addSource(&positionX);
    positionZ.addSource(&positionY);
    skew.addDependency(&referenceProbe);
    if (shape) {
        skew.addDependency(shape);
        addDependency(shape);
    }
    translation.addSource(&positionX);
    translation.addSource(&positionY);
    translation.addSource(&positionZ);
    rotation.addSource(&angleAboutX);
    rotation.addSource(&angleAboutY);
    rotation.addSource(&skew);
    // Closes the circle: a change of an offset reaches the translation through the positions, and
    // from there the separation, which measures its distance again.
    separation.addDependency(&translation);
    skewInFirstSet.addSource(&skew);
    skewInFirstSet.invalidate();
    // Comes last, when the fixed sources are in place. The probe may still be under construction,
    // which is why rewireSources() skips null sources.
    rewire();
}

ProbePlacementNode::~ProbePlacementNode()
{
    // Unbinds while separation still exists; the members are destroyed after this body.
    ParamSysLocker locker;
    referenceProbe.unbind(&separation);
}

bool ProbePlacementNode::hasReferenceProbe() const
{
    ParamSysLocker locker(true);
    return referenceProbe.tryTarget() != nullptr;
}

bool ProbePlacementNode::isSkewA1orA2() const
{
    ParamSysLocker locker(true);
    const double s = skew.value();
    return nearSkew(s, placement::A1) || nearSkew(s, placement::A2);
}

bool ProbePlacementNode::isSkewA3orA4() const
{
    ParamSysLocker locker(true);
    const double s = skew.value();
    return nearSkew(s, placement::A3) || nearSkew(s, placement::A4);
}

bool ProbePlacementNode::isSkewZero() const
{
    ParamSysLocker locker(true);
    return fuzzyIsZero(skew.value(), placement::T);
}

bool ProbePlacementNode::isSkewA5orA6() const
{
    ParamSysLocker locker(true);
    const double s = skew.value();
    return nearSkew(s, placement::A5) || nearSkew(s, placement::A6);
}

// Turns an offset of the given distance by the reference's skew and adds it to the reference's
// position; mode 0 goes along the turned first axis, mode 1 along the second. From (10, 20) with
// skew A1 and distance 30 they give (40, 20) and (10, 50). The caller must have checked
// hasReferenceProbe().
Point2 ProbePlacementNode::relativePoint(double distance) const
{
    ParamSysLocker locker(true);
    const int mode = relativeMode.value();
    if (mode != 0 && mode != 1)
        return Point2{0.0, 0.0};
    const ProbePlacementNode* reference = referenceProbe.typedTarget()->beam();
    const double rx = reference->positionX.value();
    const double ry = reference->positionY.value();
    const double turn = placement::toRadians(double(placement::A1) - reference->skew.value());
    const double u = mode == 0 ? distance : 0.0;
    const double v = mode == 1 ? distance : 0.0;
    return Point2{rx + u * std::cos(turn) - v * std::sin(turn), ry + u * std::sin(turn) + v * std::cos(turn)};
}

// Mode 1 copies the reference's skew, mode 0 adds A5 to it. The remainder keeps the sign of the
// sum, so negative results are possible. Other modes give 0.
double ProbePlacementNode::relativeSkew() const
{
    ParamSysLocker locker(true);
    const int mode = relativeMode.value();
    if (mode != 0 && mode != 1)
        return 0.0;
    const double rs = referenceProbe.typedTarget()->beam()->skew.value();
    return mode == 0 ? std::fmod(rs + double(placement::A5), double(placement::M)) : rs;
}

ParamHandle ProbePlacementNode::rotationHandle(int selector) const
{
    return ParamHandle(const_cast<PlacementFrame*>(&rotation), selector);
}

// One consistent reading of what the rules and bounds need. Throws without a configuration or part
// and, on a curved part, without a wedge.
PlacementFacts ProbePlacementNode::facts() const
{
    ParamSysLocker locker(true);
    PlacementFacts f;
    f.scanOffset = scanOffset.value();
    f.indexOffset = indexOffset.value();
    const PartNode* part = placementPart(this);
    f.shape = int(part->shape()->value());
    f.curved = part->shape()->isValue1or2();
    // A flat part stops here, so it needs no wedge; the remaining fields keep their initial values
    // and must not be read unless curved is set.
    if (!f.curved)
        return f;
    f.radius = part->radius()->value();
    f.thickness = part->thickness()->value();
    if (const PartFeature* item = part->currentItem())
        f.orientation = item->side.value();
    const WedgeNode* wedge = m_probe->wedge();
    f.contactShape = wedge->contactShape.value();
    f.wedgeLength = wedge->length.value();
    // The radius of the surface the probe touches. With a radius of 100 and a thickness of 10,
    // contact 3 gives 90 and contact 1 gives 100.
    f.referenceRadius = isThreeOrFour(f.contactShape) ? f.radius - f.thickness : f.radius;
    return f;
}

bool ProbePlacementNode::hasFacts() const
{
    try {
        facts();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

double ProbePlacementNode::radiusBound() const
{
    try {
        return facts().referenceRadius * placement::Ka;
    } catch (const Exception&) {
        return 0.0;
    }
}

// Limits the index offset by the circle where it is an arc, that is for an orientation other than
// 1; otherwise the fixed limit applies. The 0 on failure is no usable limit, so IndexOffsetLeaf
// asks hasFacts() first.
double ProbePlacementNode::curvatureLowerBound() const
{
    try {
        const PlacementFacts f = facts();
        return f.curved && f.orientation != 1 ? f.referenceRadius * placement::Kb : placement::Fa;
    } catch (const Exception&) {
        return 0.0;
    }
}

double ProbePlacementNode::curvatureUpperBound() const
{
    try {
        const PlacementFacts f = facts();
        return f.curved && f.orientation != 1 ? f.referenceRadius * placement::Ka : placement::Fb;
    } catch (const Exception&) {
        return 0.0;
    }
}

// The starting skew: A1 on a flat part and for most curved contacts, 0 for contacts 1 and 3 and
// where the facts cannot be read.
double ProbePlacementNode::angleDefault() const
{
    try {
        const PlacementFacts f = facts();
        if (f.curved && (f.contactShape == 1 || f.contactShape == 3))
            return 0.0;
        return double(placement::A1);
    } catch (const Exception&) {
        return 0.0;
    }
}

double ProbePlacementNode::angleBound1() const
{
    try {
        const PlacementFacts f = facts();
        if (!f.curved || f.contactShape == 0)
            return placement::Fc;
        return ((f.contactShape == 1 || f.contactShape == 3) == (f.orientation == 1)) ? double(placement::A3) : double(placement::A6);
    } catch (const Exception&) {
        return placement::Fc;
    }
}

double ProbePlacementNode::angleBound2() const
{
    try {
        const PlacementFacts f = facts();
        if (!f.curved || f.contactShape == 0)
            return placement::Fd;
        return ((f.contactShape == 1 || f.contactShape == 3) == (f.orientation == 1)) ? double(placement::A1) : double(placement::A5);
    } catch (const Exception&) {
        return placement::Fd;
    }
}

// A chord cannot be longer than the diameter, so a reference radius of 50 limits the separation to
// 100. Contacts 1 and 3 are placed by plain coordinates and take the fixed limit.
double ProbePlacementNode::diameterBound() const
{
    try {
        const PlacementFacts f = facts();
        if (!f.curved || f.contactShape == 1 || f.contactShape == 3)
            return placement::Fb;
        return 2.0 * f.referenceRadius;
    } catch (const Exception&) {
        return placement::Fb;
    }
}

double ProbePlacementNode::curvatureConstant() const
{
    try {
        return facts().curved ? double(placement::h) : double(placement::c);
    } catch (const Exception&) {
        return double(placement::c);
    }
}

// The arc over the wedge's length less the arc over the distance of the projected last element
// from the origin in the x-z plane. Both use the part's own radius, not the reference radius.
// Without elements it is 0, checked first because the projection would throw.
double ProbePlacementNode::arcDifference() const
{
    if (m_probe->geometry()->record().elements.isEmpty())
        return 0.0;
    const Vector3 p = m_probe->projectOntoCurvedPart();
    ParamSysLocker locker(true);
    const double r = placementPart(this)->radius()->value();
    const double w = m_probe->wedge()->length.value();
    return arcLengthOfChord(r, w) - arcLengthOfChord(r, std::sqrt(p.x() * p.x() + p.z() * p.z()));
}

namespace {

// The scans of the configuration that use a probe, each with whether it scans with the
// probe's own beams (a bound scan whose own test holds).
QVector<std::pair<const ScanNode*, bool>> scansUsing(const ProbeNode* probe)
{
    QVector<std::pair<const ScanNode*, bool>> found;
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(probe));
    if (!config || !config->scans())
        return found;
    // Scans refer to the probe by its number, so the result holds for the current numbering and is
    // gathered anew on each call.
    const int number = probe->probeNumber()->value();
    for (Param* element : config->scans()->children())
        if (const auto* entry = dynamic_cast<const ScanEntry*>(element); entry && entry->usesProbeNumber(number)) {
            const ScanNode* scan = entry->scanObject();
            found.append({scan, scan->isFlaggedKind0or1() && scan->scanTest()});
        }
    return found;
}

} // namespace

// Starts from the fixed limit, and each scan using the probe can only raise it, so the strictest
// scan decides: of -120 and -80, -80 stays. A flat part or an unused probe keeps the fixed limit,
// as does a failure.
double ProbePlacementNode::scanLowerBound() const
{
    ParamSysLocker locker(true);
    try {
        const PlacementFacts f = facts();
        const auto scans = scansUsing(m_probe);
        double bound = placement::Fa;
        if (!f.curved || scans.isEmpty())
            return bound;
        for (const auto& [scan, probeScan] : scans) {
            // For a scan with the probe's own beams the skew tells which side the arc difference
            // limits: this one for skews other than A1 and A2, the upper one for those two.
            if (probeScan)
                bound = std::max(bound, isSkewA1orA2() ? f.radius * placement::Kc : -arcDifference());
            else if (f.orientation == 1)
                bound = std::max(bound, -(f.referenceRadius * placement::Ka));
        }
        return bound;
    } catch (const std::exception&) {
        return placement::Fa;
    }
}

// The counterpart of scanLowerBound(): each scan can only lower the limit, and the two cases of
// the skew change places.
double ProbePlacementNode::scanUpperBound() const
{
    ParamSysLocker locker(true);
    try {
        const PlacementFacts f = facts();
        const auto scans = scansUsing(m_probe);
        double bound = placement::Fb;
        if (!f.curved || scans.isEmpty())
            return bound;
        for (const auto& [scan, probeScan] : scans) {
            if (probeScan)
                bound = std::min(bound, isSkewA1orA2() ? arcDifference() : f.radius * placement::k);
            else if (f.orientation == 1)
                bound = std::min(bound, f.referenceRadius * placement::Ka);
        }
        return bound;
    } catch (const std::exception&) {
        return placement::Fb;
    }
}

void ProbePlacementNode::followWedge(WedgeNode* wedge)
{
    ParamSysLocker locker;
    // The contact shape decides whether the thickness is a source, so its change must reach the
    // node and rewire it, not just recompute the leaves.
    addDependencyOnce(&wedge->contactShape);
    rewire();
}

// Brings the managed dependencies in line with the part and wedge. It may be called at any time:
// during a read from XML it is put off, and a call from inside a running one does its work without
// a second marker.
void ProbePlacementNode::rewire()
{
    ParamSysLocker locker;
    if (isDestroying())
        return;
    if (m_childReads > 0) {
        m_rewirePending = true;
        return;
    }
    m_rewirePending = false;
    if (m_marker) {
        // Asked again from inside a rewiring: the marker is already there.
        rewireSources();
        return;
    }
    std::unique_ptr<Param> marker(new RewiringMarker(this, QLatin1String(rewiringMarkerName)));
    m_marker = marker.get();
    try {
        rewireSources();
    } catch (...) {
        // The marker object dies with this scope, so the pointer is cleared on both ways out; left
        // set, it would send later calls down the nested path.
        m_marker = nullptr;
        throw;
    }
    m_marker = nullptr;
}

// The result is -1 when there is no configuration node or it has no encoder set-up.
int ProbePlacementNode::encoderValue(int key) const
{
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(this));
    EncoderSetupNode* setup = config ? config->encoderSetup() : nullptr;
    return setup ? setup->keyedValue(key) : -1;
}

// Collects the possible sources, works out per leaf which of them it should follow now, and
// changes just the differences. Running it twice in the same state changes nothing the second
// time.
void ProbePlacementNode::rewireSources()
{
    Param* sources[SourceCount] = {};
    bool curved = false;
    int orientation = 0;
    int contactShape = 0;
    try {
        PartNode* part = placementPart(this);
        curved = part->shape()->isValue1or2();
        // The node itself follows the feature list and, below, the item's side, so that another
        // item or orientation brings it back here through dependencyChanged().
        addDependencyOnce(part->features());
        // The part's and probe's sources are looked up on a flat part too, so that a part
        // that stops being curved loses them again.
        PartFeature* item = part->currentItem();
        if (item) {
            orientation = item->side.value();
            addDependencyOnce(&item->side);
            sources[0] = &item->kind;
        }
        // The indexes are the bit positions of SourceBit. An entry left null is skipped in the
        // loop, so its existing links stay as they are.
        sources[1] = part->radius();
        sources[3] = part->thickness();
        sources[7] = m_probe->probeNumber();
        sources[8] = m_probe->geometry();
        // A flat part needs no wedge: without one there is no wedge source to let go.
        const WedgeList* wedges = m_probe->wedgeList();
        // On a curved part wedge() is called even when the list is empty; it then throws, and the
        // links stay as they were until a wedge is there.
        WedgeNode* wedge = curved || (wedges && !wedges->children().isEmpty()) ? m_probe->wedge() : nullptr;
        if (wedge) {
            contactShape = wedge->contactShape.value();
            sources[2] = &wedge->contactShape;
            sources[4] = &wedge->length;
        }
    } catch (const Exception& error) {
        logWarning(QString() + error.message());
        return;
    }
    sources[5] = &scanOffset;
    sources[6] = &indexOffset;
    for (const RewireRow& row : rewireRows) {
        Param* follower = row.leaf(*this);
        // Stays 0 on a flat part, so each managed link is dropped. On a curved one positionX with
        // orientation 1 and contact 1 wants ItemSize, Radius and Contact; contact 3 adds
        // Thickness, and another orientation leaves ItemSize alone.
        unsigned wanted = 0;
        if (curved) {
            wanted = row.always;
            const bool around = orientation == 1;
            if ((row.when == When::Around && around) || (row.when == When::Along && !around))
                wanted |= row.conditional;
            if (!isThreeOrFour(contactShape))
                wanted &= ~unsigned(Thickness);
        }
        const unsigned governed = row.always | row.conditional;
        for (int bit = 0; bit < int(SourceCount); ++bit) {
            Param* source = sources[bit];
            // A source outside the row is the leaf's own business (its fixed sources).
            if (!source || (governed & (1u << bit)) == 0)
                continue;
            // Adding just what is absent avoids double links and keeps computed leaves from being
            // made stale without need.
            const bool present = follower->dependencies().contains(source);
            if ((wanted & (1u << bit)) != 0 && !present) {
                follower->addDependency(source);
                // Newly followed: what a computed leaf holds was computed without it. The
                // source may be older than the leaf's stamp, so the stamp is made stale.
                if (row.derived)
                    static_cast<StampParam*>(follower)->markStale();
            } else if ((wanted & (1u << bit)) == 0 && present) {
                follower->removeDependency(source);
            }
        }
    }
}

void ProbePlacementNode::dependencyChanged(Param* source)
{
    // Rewires before the base class handles the change, so that the links already fit the new
    // state. The base class is told even when rewiring is skipped.
    if (!isDestroying() && !notificationsBlocked())
        rewire();
    ModelNode::dependencyChanged(source);
}

void ProbePlacementNode::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    // Rewirings asked while the children are read wait until the read is over.
    ++m_childReads;
    try {
        readElement(element);
    } catch (...) {
        --m_childReads;
        throw;
    }
    --m_childReads;
    // One rewiring after the read stands for however many were asked during it, and it sees the
    // children's final values.
    if (m_rewirePending)
        rewire();
}

// Version 1 kept the offsets under the names of the positions, which are computed now. Its element
// is converted first; other versions are read as they are.
void ProbePlacementNode::readElement(const QDomElement& element)
{
    const int stored = readStoredXmlVersion(element);
    if (stored != 1) {
        ModelNode::fromXml(element);
        return;
    }
    // A deep copy, so the caller's document keeps its old form.
    QDomElement copy = element.cloneNode(true).toElement();
    QDomDocument document = copy.ownerDocument();
    const QString valueName = QLatin1String(xml::valueAttribute);
    const auto move = [&](const Param& from, const Param& to) {
        const QDomElement old = copy.firstChildElement(from.objectName());
        // Without an old element or value nothing is made, and the offset gets no element from
        // here.
        if (old.isNull() || !old.hasAttribute(valueName))
            return;
        const double value = old.attribute(valueName, QStringLiteral("0")).toDouble();
        QDomElement made = document.createElement(to.objectName());
        made.setAttribute(valueName, value);
        copy.appendChild(made);
    };
    // Must come before the removal below, which deletes the elements read here. A positionX of
    // 12.5 becomes a scanOffset of 12.5.
    move(positionX, scanOffset);
    move(positionY, indexOffset);
    for (const Param* derived : {static_cast<const Param*>(&angleAboutX), static_cast<const Param*>(&angleAboutY),
                                 static_cast<const Param*>(&positionX), static_cast<const Param*>(&positionY),
                                 static_cast<const Param*>(&positionZ)}) {
        // The rules compute these leaves, so their old stored values are dropped before the base
        // class reads the copy.
        const QDomElement old = copy.firstChildElement(derived->objectName());
        if (!old.isNull())
            copy.removeChild(old);
    }
    ModelNode::fromXml(copy);
}

} // namespace hmi::model
