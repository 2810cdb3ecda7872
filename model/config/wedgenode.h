#pragma once
// A wedge of a probe, an element of the probe's wedge list, with the placements of
// probes on it. Three kinds: ProbeSizedWedge (kind 0) is exactly as large as the
// probe's elements with zero height and offsets; RotatedWedge (kind 1) keeps every
// value free and places the probe through two rotations; ZeroAngleWedge (kind 2)
// forces its angles to zero and can size itself from the probe with a margin.

#include "model/config/configregistries.h"
#include "model/config/modelnode.h"
#include "model/config/probeplacementnode.h"
#include "model/definitions/parameterleaf.h"
#include "param/enumcatalogue.h"
#include "param/kindselector.h"

namespace hmi::model {

class ProbeNode;

// The values a wedge hands to the beam computations.
struct WedgeDescriptor
{
    double width = 0.0;
    double length = 0.0;
    double height = 0.0;
    double rotation = 0.0;   // radians
    double sideAngle = 0.0;  // radians
};

class WedgeNode : public ModelNode<WedgeNode, hmi::param::KindCodedNode<hmi::param::WedgeKind>>
{
public:
    static constexpr char storedClassName[] = "model::WedgeNode";
    static constexpr int storedVersion = 5;

    WedgeNode(hmi::param::Param* parent, const QString& name);

    // The probe that owns the wedge's list; null for a wedge outside a probe.
    ProbeNode* probe() const { return m_probe; }
    // The stored class name of a kind; throws (code 5) for a value without one.
    static QString typeNameForKind(const hmi::param::WedgeKind& kind);

    virtual bool fillDescriptor(WedgeDescriptor& descriptor) const;
    virtual bool referencePoint(Vector3& point) const;
    // The value the wedge computes for its integer setting.
    virtual int computedSetting() const { return 0; }
    // Marks the mode for recomputation and tells its observers.
    void touchMode();

    ParameterLeaf<hmi::param::LengthLeaf> width;
    ParameterLeaf<hmi::param::LengthLeaf> length;
    ParameterLeaf<hmi::param::LengthLeaf> height;
    ParameterLeaf<hmi::param::LengthLeaf> referenceHeight;
    ParameterLeaf<hmi::param::AngleLeaf> incidenceAngle;
    ParameterLeaf<hmi::param::AngleLeaf> rotationAngle;
    ParameterLeaf<hmi::param::AngleLeaf> sideAngle;
    ParameterLeaf<hmi::param::CoordinateLeaf> primaryOffset;
    ParameterLeaf<hmi::param::CoordinateLeaf> secondaryOffset;
    ParameterLeaf<hmi::param::CoordinateLeaf> depthOffset;
    ParameterLeaf<hmi::param::VelocityLeaf> velocity;
    ParameterLeaf<hmi::param::BooleanLeaf> detached;
    ParameterLeaf<hmi::param::ValueLeaf<hmi::param::ProbeWedgeMode>> mode;
    ParameterLeaf<hmi::param::IntegerLeaf> setting;
    NamedList<ProbePlacementNode, ProbePlacementNode, &placementRegistry> placements{this, QStringLiteral("placements")};

protected:
    // The probe's derived extents and shape, for the kinds' couplings.
    hmi::param::Param* probeChild(int row) const;

private:
    ProbeNode* m_probe = nullptr;
};

class ZeroAngleWedge : public ModelNode<ZeroAngleWedge, WedgeNode>
{
public:
    static constexpr char storedClassName[] = "model::ZeroAngleWedge";
    static constexpr int storedVersion = 5;
    // How much larger than the probe a single-element probe's wedge is, its height, and
    // the share of the extents at which the probe's reference point lies.
    static constexpr double sizeMargin = 2.0;
    static constexpr double singleElementHeight = 10.0;
    static constexpr double centreFactor = 0.5;

    ZeroAngleWedge(hmi::param::Param* parent, const QString& name);

    int classCode() const override { return 2; }
    void dependencyChanged(hmi::param::Param* source) override;
    bool referencePoint(Vector3& point) const override;

protected:
    void sizeFromProbe();
};

class ProbeSizedWedge : public ModelNode<ProbeSizedWedge, ZeroAngleWedge>
{
public:
    static constexpr char storedClassName[] = "model::ProbeSizedWedge";
    static constexpr int storedVersion = 5;

    ProbeSizedWedge(hmi::param::Param* parent, const QString& name);

    int classCode() const override { return 0; }
    void dependencyChanged(hmi::param::Param* source) override;
};

class RotatedWedge : public ModelNode<RotatedWedge, WedgeNode>
{
public:
    static constexpr char storedClassName[] = "model::RotatedWedge";
    static constexpr int storedVersion = 5;

    RotatedWedge(hmi::param::Param* parent, const QString& name);

    int classCode() const override { return 1; }
    bool fillDescriptor(WedgeDescriptor& descriptor) const override;
    bool referencePoint(Vector3& point) const override;
};

// A probe's wedges: one, named "wedge", of the kind that suits the part's shape.
class WedgeList : public NamedList<WedgeNode, ProbeSizedWedge, &wedgeRegistry>
{
public:
    static constexpr char firstWedgeName[] = "wedge";

    WedgeList(hmi::param::Param* parent, const QString& name);

    // A rotated wedge on a curved part, else one sized by the probe.
    QString elementTypeName() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    WedgeNode* first() const { return elementCount() > 0 ? element(0) : nullptr; }

private:
    hmi::param::Param* m_shape = nullptr;
};

} // namespace hmi::model
