#pragma once
// The parameter definitions of the common scan class: the mode of the first law range,
// the level window (tolerance and its computed bounds), the computed bounds of the
// position window, and the four members that each of the three law-range groups repeats.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows. The
// computed members are completed by the scan class, which computes them.
#define VORLAN_SCAN_COMMON_DEFINITIONS(X)                                                                              \
    X(RangeMode, ParameterLeaf<param::ValueLeaf<param::ScanCommonEnum>>)                                               \
    X(LevelTolerance, ParameterLeaf<param::LengthLeaf>)                                                                \
    X(LevelLow, param::DerivedLeaf<double>)                                                                            \
    X(LevelHigh, param::DerivedLeaf<double>)                                                                           \
    X(RangeStart, param::DerivedLeaf<double>)                                                                          \
    X(RangeLength, param::DerivedLeaf<double>)                                                                         \
    X(RangeFirstLaw, ParameterLeaf<param::IntegerLeaf>)                                                                \
    X(RangeLawCount, param::DerivedLeaf<qint32>)                                                                       \
    X(PositionLow, param::DerivedLeaf<double>)                                                                         \
    X(PositionHigh, param::DerivedLeaf<double>)

namespace hmi::model {

struct ScanCommonDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
    // The default of the window bounds and the tolerance, kept in single precision.
    static constexpr float windowDefault = 10.0f;
};

namespace scancommon {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ScanCommonDefinitions, ScanCommonDefinitions::Name>;
VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace scancommon

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    extern template class Defined<Base, ScanCommonDefinitions, ScanCommonDefinitions::Name>;
VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
