#pragma once
// The parameter definitions of a probe's geometry node: the reference to the probe it
// is paired with, the coupling mode, the offsets and the element height the user
// gives, the derived centre and spans of the selected elements, and two frames; and
// the texts of the reference to a probe that placements, scans and views share. The
// geometry node builds its children from the placements of
// `ProbeGeometryDefinitions::table`, in place order; the children whose class computes
// something are built by the node itself.

#include "model/definitions/defined.h"
#include "model/definitions/furtherdefinitions.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows; the
// first row, the paired probe, is a reference to a probe built by the node.
#define VORLAN_PROBE_GEOMETRY_DEFINITIONS(X)                                                                           \
    X(CouplingMode, ParameterLeaf<param::ValueLeaf<param::ProbeWedgeMode>>)                                            \
    X(ContactGapBase, ParameterLeaf<param::LengthLeaf>)                                                                \
    X(ContactGap, probegeometry::ContactGapBase)                                                                       \
    X(OffsetPrimary, ParameterLeaf<param::CoordinateLeaf>)                                                             \
    X(OffsetSecondary, ParameterLeaf<param::CoordinateLeaf>)                                                           \
    X(CentreX, param::DerivedLeaf<double>)                                                                             \
    X(CentreY, param::DerivedLeaf<double>)                                                                             \
    X(CentreZ, param::DerivedLeaf<double>)                                                                             \
    X(SpanPrimary, param::DerivedLeaf<double>)                                                                         \
    X(ElementHeight, ParameterLeaf<param::LengthLeaf>)                                                                 \
    X(SpanSecondary, param::DerivedLeaf<double>)                                                                       \
    X(HasElements, param::DerivedLeaf<bool>)                                                                           \
    X(ProbeFrame, TransformNode)                                                                                       \
    X(ElementFrame, TransformNode)

namespace hmi::model {

struct ProbeGeometryDefinitions
{
    enum Row {
        PairedProbe,
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_PROBE_GEOMETRY_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The open constants of the rows: the step of the lengths and the centre's limits.
    static constexpr double lengthStep = 0.1;
    static constexpr double centreLowest = -1000.0;
    static constexpr double centreHighest = 1000.0;
    // The text of the choice "no paired probe" (never translated).
    static constexpr char noProbeChoice[] = "-";
};

// The texts of a reference to a probe (one row, translated in its own context).
struct CodedReferenceDefinitions
{
    enum Row { Reference, RowCount };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace probegeometry {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ProbeGeometryDefinitions, ProbeGeometryDefinitions::Name>;
VORLAN_PROBE_GEOMETRY_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace probegeometry

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ProbeGeometryDefinitions, ProbeGeometryDefinitions::Name)
VORLAN_PROBE_GEOMETRY_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
