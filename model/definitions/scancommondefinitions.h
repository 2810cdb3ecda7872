#pragma once
// The parameter definitions of the common scan class: the scan mode and its value, the
// mode of the first law range, the level window (tolerance and its computed bounds), the
// two capture states, the position window (reference, tolerance and computed bounds),
// the two correction lists, and the members that each of the three law-range groups repeats (bounds, start,
// length, first law, law count and outline).

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "model/config/lawrecordlist.h"
#include "model/document/linkedleaf.h"
#include "param/derivedleaf.h"
#include "param/derivedleafwithinput.h"
#include "param/derivednodes.h"

// X(Name, Base): one definition class per row, in the order of the table's rows. The
// computed members are completed by the scan class, which computes them.
#define VORLAN_SCAN_COMMON_DEFINITIONS(X)                                                                              \
    X(RangeMode, ParameterLeaf<param::ValueLeaf<param::ScanCommonEnum>>)                                               \
    X(LevelTolerance, ParameterLeaf<param::LengthLeaf>)                                                                \
    X(LevelLow, param::DerivedLeaf<double>)                                                                            \
    X(LevelHigh, param::DerivedLeaf<double>)                                                                           \
    X(RangeStart, param::DerivedLeafWithInput<double>)                                                                 \
    X(RangeLength, param::DerivedLeafWithInput<double>)                                                                \
    X(RangeFirstLaw, param::ValueLeaf<qint32>)                                                                         \
    X(RangeLawCount, param::DerivedLeafWithInput<qint32>)                                                              \
    X(PositionLow, param::DerivedLeaf<double>)                                                                         \
    X(PositionHigh, param::DerivedLeaf<double>)                                                                        \
    X(ScanMode, param::ValueLeaf<param::ScanCommonFirstEnum>)                                                          \
    X(ModeValue, param::RealLeaf)                                                                                      \
    X(LevelCaptureState, LinkedLeaf)                                                                                   \
    X(PositionCaptureState, LinkedLeaf)                                                                                \
    X(PositionReference, param::RealLeaf)                                                                              \
    X(PositionTolerance, param::RealLeaf)                                                                              \
    X(RangeBound, param::DerivedLeaf<double>)                                                                          \
    X(RangeOutline, param::DerivedParam)                                                                               \
    X(LevelCorrections, CorrectionList)                                                                                \
    X(PositionCorrections, CorrectionList)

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
    // The defaults of the scan mode's value and of the position window.
    static constexpr double modeValueDefault = 0.0;
    static constexpr double positionReferenceDefault = 0.0;
    static constexpr double positionToleranceDefault = 1.0;
};

namespace scancommon {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ScanCommonDefinitions, ScanCommonDefinitions::Name>;
VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace scancommon

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ScanCommonDefinitions, ScanCommonDefinitions::Name)
VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
