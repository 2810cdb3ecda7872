#pragma once
// The inspected part of a configuration: material and the two sound velocities that
// follow it, free texts and numbers, the shape (flat, or curved and scanned from
// outside or inside), diameter, radius and wall thickness, the part's walls (held by a
// ray tracer), and the one-element list of the current part feature.

#include "geometry/raytracer.h"
#include "model/config/modelnode.h"
#include "model/definitions/partdefinitions.h"

namespace hmi::model {

class PartFeature;
class PartFeatureList;

// A material and the velocities of the two wave types in it (m/s); 0 where the
// material carries no wave of that type.
struct MaterialVelocity
{
    const char* name;
    double longitudinal;
    double shear;
};
// Every material the part offers, in the order of its choice list.
const MaterialVelocity* materialVelocities(int* count);
int defaultMaterialIndex();

// The edit test of the part's parameters that shape its computations: none of them may
// change while the configuration holds data that a scan was made with; otherwise a node
// is editable when it is active and not write-protected. A part outside a configuration
// has nothing to protect.
bool isPartParamEditable(const hmi::param::Param* node);

template <typename Base>
class PartParam : public Base
{
public:
    using Base::Base;
    bool isEditable() const override { return isPartParamEditable(this); }
};

// A value that only a curved part uses: a flat part shows it but does not let it be
// edited. It stays active, so a flat part still writes and reads it.
template <typename Base>
class CurvedPartParam : public PartParam<Base>
{
public:
    using PartParam<Base>::PartParam;
    bool isEditable() const override;
};

class PartEnumLeaf : public PartParam<part::Shape>
{
public:
    using PartParam::PartParam;
    bool isValue0() const;
    bool isValue1() const;
    bool isValue2() const;
    // Curved, scanned from either side: the test every user of the part makes.
    bool isValue1or2() const;
};

using DiameterLeaf = CurvedPartParam<part::Diameter>;
extern template class CurvedPartParam<part::Diameter>;
extern template class CurvedPartParam<part::ShapeOption>;

// Reads the texts older versions stored.
class ShapeOptionLeaf : public CurvedPartParam<part::ShapeOption>
{
public:
    using CurvedPartParam::CurvedPartParam;
    void fromXml(const QDomElement& element) override;
};

// A velocity that follows the material; typed values stay until the material changes.
template <typename Definition, double MaterialVelocity::*Member>
class VelocityLeaf : public PartParam<Definition>
{
public:
    VelocityLeaf(hmi::param::Param* parent, const QString& name, hmi::param::Param* material);
    bool setValue(const double& value) override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    hmi::param::Param* m_material;
};
using LongitudinalVelocityLeaf = VelocityLeaf<part::LongitudinalVelocity, &MaterialVelocity::longitudinal>;
using ShearVelocityLeaf = VelocityLeaf<part::ShearVelocity, &MaterialVelocity::shear>;

class RadiusLeaf : public part::Radius
{
public:
    RadiusLeaf(hmi::param::Param* parent, const QString& name, hmi::param::Param* diameter);

protected:
    bool recompute() const override;

private:
    hmi::param::Param* m_diameter;
};

class ThicknessLeaf : public PartParam<part::Thickness>
{
public:
    // A wall is always this much thinner than the radius of a curved part.
    static constexpr double radiusMargin = 0.01;

    using PartParam::PartParam;
    bool setValue(const double& value) override;
    double maximum() const override;
};

class PartGeometryNode : public part::Geometry
{
public:
    PartGeometryNode(hmi::param::Param* parent, const QString& name);
    ~PartGeometryNode() override;
    // The part's walls (flat: the scanning surface, then the back wall; curved: the
    // scanning wall first, the outer wall seen from its far side) with the thickness as
    // the tracer's parameter and the display setting as its mode. Refreshed first.
    const hmi::geometry::tracing::RayTracer& tracer();
    hmi::geometry::tracing::RayTracer& tracerForDisplay() { return *m_tracer; }

protected:
    bool recompute() override;

private:
    std::unique_ptr<hmi::geometry::tracing::RayTracer> m_tracer;
};

class PartDisplayNode : public part::Display
{
public:
    // The preference that chooses how the mesh is drawn, and its value when absent.
    static constexpr char preferencePath[] = "prefs/partMeshDisplay";
    static constexpr int defaultSetting = 1;

    PartDisplayNode(hmi::param::Param* parent, const QString& name, PartGeometryNode* geometry);

protected:
    bool recompute() override;

private:
    PartGeometryNode* m_geometry;
    hmi::param::Param* m_preference = nullptr;
};

class PartNode : public ModelNode<PartNode>
{
public:
    static constexpr char storedClassName[] = "model::PartNode";
    static constexpr int storedVersion = 5;
    // The name of the one feature a new part holds.
    static constexpr char featureName[] = "feature";

    PartNode(hmi::param::Param* parent, const QString& name);
    ~PartNode() override;

    // The first element of the feature list.
    PartFeature* currentItem() const;
    // Reads parts of every stored version.
    void fromXml(const QDomElement& element) override;
    PartFeatureList* features() const { return m_features; }

    hmi::param::Param* definition(PartDefinitions::Row row) const { return m_children[row]; }
    template <typename T>
    T* childAs(PartDefinitions::Row row) const
    {
        return static_cast<T*>(m_children[row]);
    }
    PartEnumLeaf* shape() const { return childAs<PartEnumLeaf>(PartDefinitions::Shape); }
    RadiusLeaf* radius() const { return childAs<RadiusLeaf>(PartDefinitions::Radius); }
    ThicknessLeaf* thickness() const { return childAs<ThicknessLeaf>(PartDefinitions::Thickness); }
    PartGeometryNode* geometry() const { return childAs<PartGeometryNode>(PartDefinitions::Geometry); }
    PartDisplayNode* display() const { return childAs<PartDisplayNode>(PartDefinitions::Display); }
    // The nodes values measured on the part follow, so that they are forgotten when the
    // part they were measured on changes: its walls and its wall thickness.
    hmi::param::Param* firstGeometryNode() const { return geometry(); }
    hmi::param::Param* secondGeometryNode() const { return thickness(); }

private:
    hmi::param::Param* m_children[PartDefinitions::RowCount] = {};
    PartFeatureList* m_features = nullptr;
};

} // namespace hmi::model
