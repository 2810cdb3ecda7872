#pragma once
// A cursor point with four more children that turn its values into level figures: a
// level its users set, that level in decibels, a value looked up for the point's beam,
// and four terms built from the point's values and the scan's levels. Every cursor node
// embeds two of them.
//
//     point->inputLevel.setValue(0.5);
//     const double db = point->inputLevelDb.value();   // K2 · log10(K1 · |level|)

#include "model/state/cursormeasurementdefinitions.h"
#include "model/state/cursormeasurements.h"
#include "param/derivedleaf.h"
#include "param/valueleaf.h"

namespace hmi::model {

class AnnotationMeasurements;

// The constants of the level figures.
struct LevelConstants
{
    static constexpr float k1 = 1.0f;   // scale of the level under the logarithm
    static constexpr float k2 = 20.0f;  // decibels of an amplitude ratio
    static constexpr float k3 = 20.0f;  // decibels of the level ratio
    static constexpr float k4 = 0.5f;   // path distance per path count
    static constexpr float k5 = 0.5f;   // rounding addend of the path count
};

// A level figure: computed from its point's values; valid when the point and its level
// are and the value lies within the leaf's range.
class LevelLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    using Compute = bool (*)(const AnnotationMeasurements& point, const LevelLeaf& leaf, double& value);

    LevelLeaf(hmi::param::Param* parent, const QString& name, AnnotationMeasurements* point, Compute compute);
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;
    AnnotationMeasurements* point() const { return m_point; }

private:
    AnnotationMeasurements* m_point;
    Compute m_compute;
};

// The beam's value: valid only when it is not zero and the scan's level switch is set.
class BeamLookupLeaf : public LevelLeaf
{
public:
    using LevelLeaf::LevelLeaf;
    bool validate(QString& message) const override;
};

// The classes of the level figures, one row of NodeSetDefinitions each (X(Name, Base), in
// the order of the table's rows): the level users set, the value that stands for the
// four terms (no child holds it: the terms hang below a plain node), the terms' common
// class and the four terms, the decibels and the beam's value. The terms' classes are
// declared inside the value's, the value's inside the point's: their names say so.
#define VORLAN_NODE_SET_DEFINITIONS(X)                                                                                 \
    X(NodeSetDoubleSetting, hmi::param::DoubleLeaf)                                                                    \
    X(NodeSetValue1, MeasurementDoubleBase)                                                                            \
    X(NodeSetValue1Base, LevelLeaf)                                                                                    \
    X(NodeSetValue1Part1, nodeset::NodeSetValue1Base)                                                                  \
    X(NodeSetValue1Part2, nodeset::NodeSetValue1Base)                                                                  \
    X(NodeSetValue1Part3, nodeset::NodeSetValue1Base)                                                                  \
    X(NodeSetValue1Part4, nodeset::NodeSetValue1Base)                                                                  \
    X(NodeSetValue2, LevelLeaf)                                                                                        \
    X(NodeSetValue3, BeamLookupLeaf)

struct NodeSetDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_NODE_SET_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace nodeset {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, NodeSetDefinitions, NodeSetDefinitions::Name>;
VORLAN_NODE_SET_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace nodeset

// The four terms; termBalance = ratioDb − scanTerm − pathCount.
class LevelTermsNode : public hmi::param::Param
{
public:
    LevelTermsNode(AnnotationMeasurements* point, const QString& name);

    nodeset::NodeSetValue1Part1 ratioDb;
    nodeset::NodeSetValue1Part2 scanTerm;
    nodeset::NodeSetValue1Part3 pathCount;
    nodeset::NodeSetValue1Part4 termBalance;
};

class AnnotationMeasurements : public CursorMeasurements
{
public:
    static constexpr char storedClassName[] = "model::AnnotationMeasurements";

    AnnotationMeasurements(hmi::param::Param* parent, const QString& name);
    ~AnnotationMeasurements() override;

    QString typeTag() const override { return staticClassName(); }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    // The point's type path and one step of its own.
    static const QString& staticTypeName();

    // The path count of a path distance: v = 2 · (p · K4 − 1) to the nearest integer,
    // halves away from zero; false for a value that is no finite number of int range.
    static bool pathCountOf(double pathDistance, double& count);

    nodeset::NodeSetDoubleSetting inputLevel;
    nodeset::NodeSetValue2 inputLevelDb;
    nodeset::NodeSetValue3 beamLookupValue;
    LevelTermsNode levelTerms;
};

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, NodeSetDefinitions, NodeSetDefinitions::Name)
VORLAN_NODE_SET_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
