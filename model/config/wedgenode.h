#pragma once
// A wedge of a probe, an element of the probe's wedge list: its material velocity and
// the wave mode used in the part, the wedge angle and the refracted angle in the part
// (coupled by Snell's law for probes that couple them), the contact face and its fit
// to a curved part, the offsets that place the probe on the wedge, the elevation that
// is another view of the primary offset, and the frames that place the probe.
// Three kinds: ProbeSizedWedge (kind 0) is exactly as large as the probe's elements;
// RotatedWedge (kind 1) keeps every value free; ZeroAngleWedge (kind 2) forces its
// angles to zero and can size itself from the probe with a margin. The base class
// answers no kind (3) and its kind selector stays dirty.

#include "base/numeric.h"
#include "model/config/configregistries.h"
#include "model/config/modelnode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/wedgeleaves.h"
#include "param/enumcatalogue.h"
#include "param/leafclasses.h"
#include "param/kindselector.h"
#include "param/noderef.h"

#include <limits>

namespace hmi::model {

class ProbeNode;

// The path from a probe to its wedge list, and to a child of its wedge. The binding tables of
// scans name some wedge children by their older names (incidence angle, reference height,
// side angle, depth offset, detached): those give the path of the current child.
QStringList wedgeListPath();
QStringList wedgeChildPath(const char* name);

// What the beam computations read of a wedge, in this order.
struct WedgeGeometry
{
    bool modeSet = false;
    int contactShape = 0;
    double height = 0.0;
    double heightCopy = 0.0;
    double width = 0.0;
    double length = 0.0;
    // The element plane's tilt about y and about x (radians): a rotated wedge's; the
    // other kinds lay the elements flat and keep both heights equal.
    double wedgeAngle = 0.0;
    double roofAngle = 0.0;
    double primaryOffset = 0.0;
    double secondaryOffset = 0.0;
    double radius = 0.0;
    double velocity = 0.0;
    double reserved3 = 0.0;
    double normalOffset = 0.0;
    hmi::param::Point3 referencePoint;
};

// The fixed values of the wedge.
struct WedgeConstants
{
    static constexpr char identDefault[] = "Wedge";
    // The contact diameter's bounds as shares of the part's diameter.
    static constexpr double diameterLowShareAlong = 0.8;
    static constexpr double diameterLowShareAcross = 0.5;
    static constexpr double diameterHighShare = 1.5;
    static constexpr double diameterUnbounded = hmi::param::leafclass::floatHighest;
    // The longest wedge on a flat contact or one curved across its width: no limit.
    static constexpr double lengthUnbounded = std::numeric_limits<double>::infinity();
    static constexpr double elevationUnbounded = hmi::param::leafclass::floatHighest;
    // The refit: the least elevation of a flat contact, the angle the wedge's front face
    // makes with the contact face (degrees) and the steps of its two roundings.
    static constexpr double refitFloor = 5.0;
    static constexpr double refitFaceAngle = 90.0;
    static constexpr double refitStep = 0.01;
    static constexpr double refitFineStep = 0.001;
};

// The lift of the contact face's middle above its edges (negative for a face fitted to
// the part's outer surface), from the face's shape and extents.
double curvatureLiftOf(int contactShape, double width, double length, double radius, bool flatForMode);
// The elevation for a primary offset input, and the input for an elevation: a the wedge
// angle in radians, s the lift plus the element height, L the wedge's length.
double elevationFromOffset(double a, double s, double L, double P);
double offsetFromElevation(double a, double s, double L, double E);

class WedgeNode : public ModelNode<WedgeNode, hmi::param::KindCodedNode<hmi::param::WedgeKind>>
{
public:
    static constexpr char storedClassName[] = "model::WedgeNode";
    static constexpr int storedVersion = 5;

    // A parent is required (code 3). waveModeFlag 1 starts the wave mode at shear.
    WedgeNode(hmi::param::Param* parent, const QString& name, int waveModeFlag = 0);
    ~WedgeNode() override;

    // The kind: 0, 1 or 2 for the concrete wedges, 3 for the base.
    virtual int wedgeModeCode() const { return 3; }
    int classCode() const final { return wedgeModeCode(); }
    // The current stored form; older elements are upgraded on a copy when read.
    virtual int formatVersion() const { return version(); }
    bool isModeOne() const;

    static bool isValue0(int shape) { return shape == 0; }
    static bool isValue3or4(int shape) { return shape == 3 || shape == 4; }
    static bool isValue1or2(int shape) { return shape == 1 || shape == 2; }
    static bool isValue1or3(int shape) { return (shape & ~2) == 1; }
    static bool isValue2or4(int shape) { return shape == 2 || shape == 4; }

    // The stored class name of a wedge mode; throws (code 5) for any other value.
    static QString wedgeModeTypeName(int mode);
    static QString typeNameForKind(const hmi::param::WedgeKind& kind) { return wedgeModeTypeName(int(kind)); }

    // The limit the wedge angle reports.
    double effectiveCriticalAngle() const;
    QString displayText() const;
    // Refuses a wedge curved along its length whose face the probe's beam would cross, and
    // one read with a stored refracted angle that no wedge angle gives (below).
    bool validate(QString& message) const override;
    // An older stored form may hold a refracted angle that the wedge's velocities cannot
    // give: the wedge keeps that angle as its refracted angle, its wedge angle as it was,
    // and stays invalid until its wedge angle is written again (or the wedge is read again).
    bool holdsUnreachableStoredAngle() const;
    void fromXml(const QDomElement& element) override;

    // False at the first invalid value (the fields after it keep what they held).
    virtual bool readGeometry(WedgeGeometry& geometry) const;
    hmi::param::ParamHandle placementHandle() const;
    double lengthLimit() const;
    // Passes when the beam leaves the element without crossing the face.
    bool contactTest() const;

    // The probe and the probe's terms the wedge follows; a wedge outside a probe has
    // none of them.
    ProbeNode* probe() const { return m_probe; }
    // The probe's construction flag: a conventional probe, whose wedge refracts.
    bool probeFlag() const;
    bool probeLock() const;
    // The probe couples its wedge and refracted angles.
    bool coupling() const;
    int probeMode() const;
    // The part velocity of a wave mode (1 shear, else longitudinal); throws without a
    // configuration.
    double partVelocity(int waveMode) const;
    // The part's outer radius and wall thickness; 0 without a configuration.
    double partRadius() const;
    double partThickness() const;
    int partShape() const;
    // The probe's extents along the wedge's length (B) and across it (A).
    double probeLength() const;
    double probeWidth() const;
    // The reference radius of the contact: the part's radius, less its wall for a face
    // fitted to the inner surface.
    double contactRadiusValue() const;
    // The contact shape that fits the configuration's part: flat, or curved along or
    // across the wedge.
    int contactShapeForPart() const;

    // The refit of the dimensions for an elevation (a probe without its flag only stores it).
    bool refitElevation(double elevation);

    hmi::param::OwnerDerivedParam ownerLink;
    WedgeModeLeaf wedgeMode;
    WedgeLeaf<wedge::IdentText1> identText1;
    WedgeLeaf<wedge::IdentText2> identText2;
    WedgeLeaf<wedge::IdentText3> identText3;
    OwnerDefaultFlagLeaf wedgeEnabled;
    WedgeLeaf<wedge::Velocity> velocity;
    WaveModeLeaf waveMode;
    CriticalAngleLeaf criticalAngleL;
    CriticalAngleLeaf criticalAngleS;
    ContactShapeLeaf contactShape;
    WedgeAngleLeaf wedgeAngle;
    RefractedAngleLeaf refractedAngle;
    ContactDiameterLeaf contactDiameter;
    WedgeRuleLeaf<wedge::ContactRadius, WedgeActivity::ActiveAvailable> contactRadius;
    WedgeLeaf<wedge::Width, WedgeActivity::InParent, WedgeEdit::Enabled> width;
    WedgeLengthLeaf length;
    WedgeRuleLeaf<wedge::CurvatureLiftDefinition> curvatureLift;
    WedgeLeaf<wedge::Height, WedgeActivity::InParent, WedgeEdit::Enabled> height;
    WedgeLeaf<wedge::ElementHeight, WedgeActivity::InParent, WedgeEdit::Enabled> elementHeight;
    RoofAngleLeaf roofAngle;
    WedgeLeaf<ParameterLeaf<hmi::param::CoordinateLeaf>, WedgeActivity::InParent, WedgeEdit::FlagClearEnabled>
        primaryOffsetInput;
    PrimaryOffsetLeaf primaryOffset;
    SecondaryOffsetLeaf secondaryOffset;
    ElevationLeaf elevation;
    WedgeRuleLeaf<wedge::ElevationOnCurve, WedgeActivity::EnabledActiveUnlocked> elevationOnCurve;
    WedgeLeaf<wedge::NormalOffset, WedgeActivity::InParent, WedgeEdit::Enabled> normalOffset;
    WedgeRuleLeaf<wedge::ReferencePoint, WedgeActivity::ActiveUnlocked> referencePoint;
    WedgeFrame<wedge::ReferenceFrame, WedgeActivity::AvailableUnlocked> referenceFrame;
    hmi::param::NodeRef<hmi::param::Point3> referencePointRef;
    WedgeFrame<wedge::ProbePlacement, WedgeActivity::AvailableActiveUnlockedNotFollowing> probePlacement;
    WedgeRuleLeaf<wedge::ProbeOrigin, WedgeActivity::ActiveAvailableUnlocked> probeOrigin;

    // Where the kind places the probe's reference point in the wedge's frame, before a
    // curved face centres and lifts it; false when the wedge has none now. The base keeps
    // the point it is given.
    virtual bool placeReferencePoint(hmi::param::Point3& point) const
    {
        Q_UNUSED(point);
        return true;
    }
    // The share of an extent at which the kinds place the probe's reference: its middle.
    static constexpr double referenceShare = 0.5;

protected:
    hmi::param::Param* probeChild(int row) const;

private:
    static hmi::param::Param* requireParent(hmi::param::Param* parent, const QString& name);

    ProbeNode* m_probe = nullptr;
    hmi::param::Param* m_probeGeometry = nullptr;
    // Whether the last read kept an unreachable stored refracted angle, and the wedge
    // angle's serial then.
    bool m_unreachableAngleKept = false;
    quint64 m_unreachableAngleSerial = 0;
};

class ZeroAngleWedge : public ModelNode<ZeroAngleWedge, WedgeNode>
{
public:
    static constexpr char storedClassName[] = "model::ZeroAngleWedge";
    static constexpr int storedVersion = 5;
    // How much larger than the probe a single-element probe's wedge is, and its height.
    static constexpr double sizeMargin = 2.0;
    static constexpr double singleElementHeight = 10.0;

    ZeroAngleWedge(hmi::param::Param* parent, const QString& name);

    int wedgeModeCode() const override { return 2; }
    void dependencyChanged(hmi::param::Param* source) override;
    // A conventional probe's middle moved by the offsets, else the wedge's own middle.
    bool placeReferencePoint(hmi::param::Point3& point) const override;
    // The angles stay zero whatever was stored.
    void fromXml(const QDomElement& element) override;

protected:
    void forceAngles();
    void sizeFromProbe();
};

class ProbeSizedWedge : public ModelNode<ProbeSizedWedge, ZeroAngleWedge>
{
public:
    static constexpr char storedClassName[] = "model::ProbeSizedWedge";
    static constexpr int storedVersion = 5;

    ProbeSizedWedge(hmi::param::Param* parent, const QString& name);

    int wedgeModeCode() const override { return 0; }
    void dependencyChanged(hmi::param::Param* source) override;
};

class RotatedWedge : public ModelNode<RotatedWedge, WedgeNode>
{
public:
    static constexpr char storedClassName[] = "model::RotatedWedge";
    static constexpr int storedVersion = 5;

    RotatedWedge(hmi::param::Param* parent, const QString& name);

    int wedgeModeCode() const override { return 1; }
    // The base's record, then the element height, the wedge angle and the roof angle in
    // radians; false at the first of them that is invalid.
    bool readGeometry(WedgeGeometry& geometry) const override;
    // A conventional probe's middle, moved by the offsets, tilted by the wedge angle and
    // turned by the roof angle, raised by the element height and shifted along the wedge
    // by the tilt over that height; else the wedge's full length and middle width.
    bool placeReferencePoint(hmi::param::Point3& point) const override;
};

// A probe's wedges: one, named "wedge", of the kind that suits the part's shape.
class WedgeList : public NamedList<WedgeNode, ProbeSizedWedge, &wedgeRegistry>
{
public:
    static constexpr char firstWedgeName[] = "wedge";

    WedgeList(hmi::param::Param* parent, const QString& name);

    // A rotated wedge on a curved part, else one sized by the probe.
    QString elementTypeName() const override;
    WedgeNode* first() const { return elementCount() > 0 ? element(0) : nullptr; }
    // A change of the part's shape makes a first wedge that has no kind a rotated wedge
    // whose contact face fits the part.
    void dependencyChanged(hmi::param::Param* source) override;

private:
    hmi::param::Param* m_shape = nullptr;
};

} // namespace hmi::model
