#pragma once
// Where a probe sits on the part and how it is turned: the probe's beam node. It holds
// the user's scan and index offsets and skew, an optional reference to another probe
// with a relative mode and a separation, the position on the part's surface and the
// two tilts that follow a curved part (all computed), and the translation and the
// rotation that place the probe's frame on the part. On a flat part the offsets are the
// coordinates; on a curved part they are arc lengths along the surface.

#include "model/config/modelnode.h"
#include "model/config/probelist.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"
#include "param/paramhandle.h"
#include "param/points.h"
#include "param/transformset.h"

namespace hmi::model {

class ProbePlacementNode;
class WedgeNode;

// The placement that owns a leaf (its parent).
const ProbePlacementNode& placementOf(const hmi::param::Param* leaf);

// The skew sets: the first holds A1 to A4 (the probe across the part's axis), the second
// 0, A5 and A6 (along it).
bool isSkewInFirstSet(double skew);
bool isSkewInSecondSet(double skew);

// What the placement computations read of the part and the probe's wedge.
struct PlacementFacts
{
    bool curved = false;
    int shape = 0;
    double radius = 0.0;
    double thickness = 0.0;
    // The current part item's orientation: 1 scans around the part.
    int orientation = 0;
    int contactShape = 0;
    double wedgeLength = 0.0;
    // The reference radius: the part's radius, less the wall for an inner contact.
    double referenceRadius = 0.0;
    double scanOffset = 0.0;
    double indexOffset = 0.0;
};

// A position or tilt of the placement, computed by a rule; a rule that fails leaves
// the previous value and the leaf dirty.
template <typename T>
class PlacementRuleLeaf : public hmi::param::DerivedLeaf<T>
{
public:
    using Rule = bool (*)(const ProbePlacementNode& node, T& value);

    PlacementRuleLeaf(hmi::param::Param* parent, const QString& name, Rule rule)
        : hmi::param::DerivedLeaf<T>(parent, name)
        , m_rule(rule)
    {
    }

protected:
    bool recompute() const override
    {
        T value = this->storedValue();
        const bool done = m_rule(placementOf(this), value);
        this->store(value);
        return done;
    }

private:
    Rule m_rule;
};

// The texts of the offsets, the separation and the skew: each names its probe.
enum class PlacementText { ScanOffset, IndexOffset, Separation, Skew };
QString placementCaption(const hmi::param::Param* leaf, PlacementText text);
QString placementDescription(const hmi::param::Param* leaf, PlacementText text);

template <typename Base, PlacementText Text>
class NumberedLeaf : public Base
{
public:
    using Base::Base;
    QString label() const override { return placementCaption(this, Text); }
    QString longLabel() const override { return label(); }
    QString shortLabel() const override { return label(); }
    QString infoText() const override { return placementDescription(this, Text); }
};

// The scan offset, bounded on a curved part by the scans that use the probe.
class ScanOffsetLeaf : public NumberedLeaf<ParameterLeaf<hmi::param::CoordinateLeaf>, PlacementText::ScanOffset>
{
public:
    using NumberedLeaf::NumberedLeaf;
    double minimum() const override;
    double maximum() const override;
};

// The index offset, bounded by half the circumference where it runs around the part.
class IndexOffsetLeaf : public NumberedLeaf<ParameterLeaf<hmi::param::CoordinateLeaf>, PlacementText::IndexOffset>
{
public:
    using NumberedLeaf::NumberedLeaf;
    double minimum() const override;
    double maximum() const override;
};

// The skew: on a curved part with a curved contact only the skews of one set fit. Its
// bounds stay providers of the node: one of their pairs has its lower value above its
// upper one.
class SkewLeaf : public NumberedLeaf<ParameterLeaf<hmi::param::AngleLeaf>, PlacementText::Skew>
{
public:
    using NumberedLeaf::NumberedLeaf;
    double defaultValue() const override;
    int checkRange(QString& message) const override;
    // Stores without the setter's further work; false when protected or equal.
    bool replace(double skew);
};

// The distance to the reference probe; writing it places this probe relative to it. On a
// curved part it spans at most the diameter.
class SeparationLeaf : public NumberedLeaf<ParameterLeaf<hmi::param::DistanceLeaf>, PlacementText::Separation>
{
public:
    using NumberedLeaf::NumberedLeaf;
    bool setValue(const double& distance) override;
    bool storeValue(const double& distance) { return NumberedLeaf::setValue(distance); }
    void dependencyChanged(hmi::param::Param* source) override;
    double maximum() const override;

private:
    bool m_busy = false;
};

class PlacementFrame : public hmi::param::TransformSet
{
public:
    using Rule = void (*)(const ProbePlacementNode& node, QMatrix4x4& matrix);
    PlacementFrame(hmi::param::Param* parent, const QString& name, Rule rule);

protected:
    bool recompute() override;

private:
    Rule m_rule;
};

class ProbePlacementNode : public ModelNode<ProbePlacementNode>
{
public:
    static constexpr char storedClassName[] = "model::ProbePlacementNode";
    static constexpr int storedVersion = 2;

    // The parent is a probe in a list (code 3 otherwise).
    ProbePlacementNode(hmi::param::Param* parent, const QString& name);
    ~ProbePlacementNode() override;

    ProbeNode* probe() const { return m_probe; }
    bool hasReferenceProbe() const;

    bool isSkewA1orA2() const;
    bool isSkewA3orA4() const;
    bool isSkewZero() const;
    bool isSkewA5orA6() const;
    bool isSkewInFirstSet() const { return isSkewA1orA2() || isSkewA3orA4(); }
    bool isSkewInSecondSet() const { return isSkewZero() || isSkewA5orA6(); }

    // The point a probe at that distance from the reference probe takes; (0, 0) for a
    // relative mode other than 0 and 1. Throws when the reference does not resolve.
    hmi::param::Point2 relativePoint(double distance) const;
    double relativeSkew() const;
    hmi::param::ParamHandle rotationHandle(int selector) const;

    // Reads the part and the wedge; throws what the reads throw (a probe without a
    // wedge, a probe outside a configuration).
    PlacementFacts facts() const;
    // Whether facts() reads without failing.
    bool hasFacts() const;

    // The limits and defaults the placement reports.
    double radiusBound() const;
    double curvatureLowerBound() const;
    double curvatureUpperBound() const;
    double angleDefault() const;
    double angleBound1() const;
    double angleBound2() const;
    double diameterBound() const;
    double curvatureConstant() const;
    // The bounds the scans that use the probe set to its offset on a curved part.
    double scanLowerBound() const;
    double scanUpperBound() const;
    // The arc the wedge spans less the arc up to the probe's projected last element.
    virtual double arcDifference() const;

    // Re-decides the sources of the position, tilt, offset and separation leaves; the
    // probe's wedge calls it once it exists. While it runs the node carries a marker
    // child; asked while the node reads its children, it runs once the read is over, so
    // that the child list does not change under the read.
    void rewire();
    bool isRewiring() const { return m_marker != nullptr; }
    static constexpr char rewiringMarkerName[] = "rewiring";
    // What the configuration's encoder setup answers for the key; -1 outside a
    // configuration.
    int encoderValue(int key) const;
    void followWedge(WedgeNode* wedge);

    void dependencyChanged(hmi::param::Param* source) override;
    // Version 1 stored the coordinates: they become the offsets.
    void fromXml(const QDomElement& element) override;

    ProbeRef referenceProbe;
    ParameterLeaf<hmi::param::IntegerLeaf> relativeMode;
    SeparationLeaf separation;
    ScanOffsetLeaf scanOffset;
    IndexOffsetLeaf indexOffset;
    PlacementRuleLeaf<double> positionX;
    PlacementRuleLeaf<double> positionY;
    PlacementRuleLeaf<double> positionZ;
    PlacementRuleLeaf<double> angleAboutX;
    SkewLeaf skew;
    PlacementRuleLeaf<double> angleAboutY;
    PlacementRuleLeaf<bool> skewInFirstSet;
    PlacementFrame translation;
    PlacementFrame rotation;

private:
    static hmi::param::Param* requireList(hmi::param::Param* parent, const QString& name);
    void rewireSources();
    void readElement(const QDomElement& element);

    ProbeNode* m_probe = nullptr;
    hmi::param::Param* m_marker = nullptr;
    int m_childReads = 0;
    bool m_rewirePending = false;
};

} // namespace hmi::model
