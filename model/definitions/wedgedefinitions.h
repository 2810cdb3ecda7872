#pragma once
// The parameter definitions of a wedge: its identification texts, velocity, wave mode,
// angles, contact face, dimensions, offsets and elevation, and the computed values and
// frames. The wedge builds its children from the placements of `WedgeDefinitions::table`
// (every placement without a creator: each child needs its wedge), in place order; the
// critical angle is one class built twice.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"
#include "param/kindselector.h"
#include "param/transformset.h"

namespace hmi::param {
extern template class DerivedLeaf<WedgeKind>;
}

// X(Name, Base): one definition class per row, in the order of the table's rows. The
// contact shape and the wave mode are stored as digits: they stay integer leaves.
#define VORLAN_WEDGE_DEFINITIONS(X)                                                                                    \
    X(ElementHeight, ParameterLeaf<param::LengthLeaf>)                                                                 \
    X(Velocity, ParameterLeaf<param::VelocityLeaf>)                                                                    \
    X(NormalOffset, ParameterLeaf<param::LengthLeaf>)                                                                  \
    X(ProbeOrigin, param::DerivedLeaf<param::Point3>)                                                                  \
    X(ProbePlacement, param::TransformSet)                                                                             \
    X(CurvatureLift, param::DerivedLeaf<double>)                                                                       \
    X(IdentText1, ParameterLeaf<param::StringLeaf>)                                                                    \
    X(CriticalAngle, param::DerivedLeaf<double>)                                                                       \
    X(WedgeAngle, ParameterLeaf<param::AngleLeaf>)                                                                     \
    X(ContactShape, ParameterLeaf<param::IntegerLeaf>)                                                                 \
    X(RefractedAngle, ParameterLeaf<param::AngleLeaf>)                                                                 \
    X(ElevationOnCurve, param::DerivedLeaf<double>)                                                                    \
    X(SecondaryOffset, ParameterLeaf<param::LengthLeaf>)                                                               \
    X(WedgeMode, param::KindSelectorLeaf<param::WedgeKind>)                                                            \
    X(IdentText2, ParameterLeaf<param::StringLeaf>)                                                                    \
    X(Width, ParameterLeaf<param::LengthLeaf>)                                                                         \
    X(ReferencePoint, param::DerivedLeaf<param::Point3>)                                                               \
    X(Height, ParameterLeaf<param::LengthLeaf>)                                                                        \
    X(Length, ParameterLeaf<param::LengthLeaf>)                                                                        \
    X(ReferenceFrame, param::TransformSet)                                                                             \
    X(ContactRadius, param::DerivedLeaf<double>)                                                                       \
    X(IdentText3, ParameterLeaf<param::StringLeaf>)                                                                    \
    X(Elevation, ParameterLeaf<param::LengthLeaf>)                                                                     \
    X(ContactDiameter, ParameterLeaf<param::LengthLeaf>)                                                               \
    X(WaveMode, ParameterLeaf<param::IntegerLeaf>)                                                                     \
    X(RoofAngle, ParameterLeaf<param::AngleLeaf>)

namespace hmi::model {

struct WedgeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_WEDGE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
    // The stored name of the definition child at a place (from 1); null for the others.
    static QString childName(int place);

    // The values the rows share.
    static constexpr double lengthStep = 0.1;       // w1
    static constexpr double lengthHighest = 1000.0; // w2
    static constexpr double elementHeightDefault = 10.0;
    static constexpr double velocityDefault = 2330.0;
    static constexpr double velocityHighest = 20000.0;
    static constexpr double velocityStep = 10.0;
    static constexpr double offsetHighest = 100.0; // w7: also the contact diameter's default
    static constexpr double wedgeAngleDefault = 0.0;
    static constexpr double angleBound = 45.0; // w9: the refracted angle's default, the roof angle's bound
    static constexpr double refractedAngleHighest = 90.0;
    static constexpr double widthDefault = 20.0;
    static constexpr double heightDefault = 20.0;
    static constexpr double lengthDefault = 30.0;
    static constexpr double elevationDefault = 15.0;
};

namespace wedge {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, WedgeDefinitions, WedgeDefinitions::Name>;
VORLAN_WEDGE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS

// The definitions with computed members.

// Never offered: the lift is what the face's curvature gives.
class CurvatureLiftDefinition : public CurvatureLift
{
public:
    using Base = CurvatureLift;
    using Base::Base;
    bool isChildActive(const hmi::param::Param* /*child*/) const override { return false; }
};

// Never offered: the refracted angle is written through its setter by the wedge's
// users, and the wedge angle it sets is what is kept.
class RefractedAngleDefinition : public RefractedAngle
{
public:
    using Base = RefractedAngle;
    using Base::Base;
    bool isChildActive(const hmi::param::Param* /*child*/) const override { return false; }
};

// The wedge angle's own upper limit follows its activity: 1 while active, else 0.
class WedgeAngleDefinition : public WedgeAngle
{
public:
    using Base = WedgeAngle;
    using Base::Base;
    double maximum() const override { return this->isChildActive(nullptr) ? 1.0 : 0.0; }
};
} // namespace wedge

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, WedgeDefinitions, WedgeDefinitions::Name)
VORLAN_WEDGE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
} // namespace hmi::model
