#pragma once
// The parameter definitions of the part node (the inspected piece): nine text
// parameters, the velocities, diameter, thickness and free numbers, the shape and its
// option, and the computed radius, geometry and display. The part node builds its
// children from the placements of `PartDefinitions::table`, in place order.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

namespace hmi::model {

struct PartDefinitions
{
    enum Row {
        Material,
        PartText1,
        PartValue1,
        PartText2,
        PartText3,
        PartText4,
        VelocityBase,
        LongitudinalVelocity,
        ShearVelocity,
        PartValue2,
        PartText5,
        PartText6,
        PartText7,
        PartText8,
        PartValue3,
        Shape,
        ShapeOption,
        Diameter,
        Radius,
        Thickness,
        Geometry,
        Display,
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace part {

using namespace hmi::param;
template <typename Base, int Index>
using Definition = Defined<Base, PartDefinitions, Index>;

using Material = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::Material>;
using PartText1 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText1>;
using PartValue1 = Definition<ParameterLeaf<RealLeaf>, PartDefinitions::PartValue1>;
using PartText2 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText2>;
using PartText3 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText3>;
using PartText4 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText4>;
// The common limits of the two velocities; no child of its own.
using VelocityBase = Definition<ParameterLeaf<VelocityLeaf>, PartDefinitions::VelocityBase>;
using LongitudinalVelocity = Definition<VelocityBase, PartDefinitions::LongitudinalVelocity>;
using ShearVelocity = Definition<VelocityBase, PartDefinitions::ShearVelocity>;
using PartValue2 = Definition<ParameterLeaf<LengthLeaf>, PartDefinitions::PartValue2>;
using PartText5 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText5>;
using PartText6 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText6>;
using PartText7 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText7>;
using PartText8 = Definition<ParameterLeaf<StringLeaf>, PartDefinitions::PartText8>;
using PartValue3 = Definition<ParameterLeaf<DistanceLeaf>, PartDefinitions::PartValue3>;
using Shape = Definition<ParameterLeaf<ValueLeaf<PartEnum>>, PartDefinitions::Shape>;
using ShapeOption = Definition<ParameterLeaf<ValueLeaf<PartFlagEnum>>, PartDefinitions::ShapeOption>;
using Diameter = Definition<ParameterLeaf<LengthLeaf>, PartDefinitions::Diameter>;
// Computed by the part node (half the diameter).
using Radius = Definition<DerivedLeaf<double>, PartDefinitions::Radius>;
using Thickness = Definition<ParameterLeaf<LengthLeaf>, PartDefinitions::Thickness>;
// Computed by the part node (wall surfaces, display setting).
using Geometry = Definition<DerivedParam, PartDefinitions::Geometry>;
using Display = Definition<DerivedParam, PartDefinitions::Display>;

} // namespace part
} // namespace hmi::model
