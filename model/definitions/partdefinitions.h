#pragma once
// The parameter definitions of the part node (the inspected piece): nine text
// parameters, the velocities, diameter, thickness and free numbers, the shape and its
// option, and the computed radius, geometry and display. The part node builds its
// children from the placements of `PartDefinitions::table`, in place order.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_PART_DEFINITIONS(X)                                                                                     \
    X(Material, ParameterLeaf<param::StringLeaf>)                                                                      \
    X(PartText1, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PartValue1, ParameterLeaf<param::RealLeaf>)                                                                      \
    X(PartText2, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PartText3, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PartText4, ParameterLeaf<param::StringLeaf>)                                                                     \
    /* the common limits of the two velocities; no child of its own */                                                 \
    X(VelocityBase, ParameterLeaf<param::VelocityLeaf>)                                                                \
    X(LongitudinalVelocity, part::VelocityBase)                                                                        \
    X(ShearVelocity, part::VelocityBase)                                                                               \
    X(PartValue2, ParameterLeaf<param::LengthLeaf>)                                                                    \
    X(PartText5, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PartText6, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PartText7, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PartText8, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PartValue3, ParameterLeaf<param::DistanceLeaf>)                                                                  \
    X(Shape, ParameterLeaf<param::ValueLeaf<param::PartEnum>>)                                                         \
    X(ShapeOption, ParameterLeaf<param::ValueLeaf<param::PartFlagEnum>>)                                               \
    X(Diameter, ParameterLeaf<param::LengthLeaf>)                                                                      \
    /* computed by the part node: half the diameter */                                                                 \
    X(Radius, param::DerivedLeaf<double>)                                                                              \
    X(Thickness, ParameterLeaf<param::LengthLeaf>)                                                                     \
    /* computed by the part node: the wall surfaces and the display setting */                                         \
    X(Geometry, param::DerivedParam)                                                                                   \
    X(Display, param::DerivedParam)

namespace hmi::model {

struct PartDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_PART_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace part {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, PartDefinitions, PartDefinitions::Name>;
VORLAN_PART_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace part

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, PartDefinitions, PartDefinitions::Name)
VORLAN_PART_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
} // namespace hmi::model
