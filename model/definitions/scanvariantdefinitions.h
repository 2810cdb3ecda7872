#pragma once
// The parameter definitions of the kind-1 scan (ScanNodeVariantA), the range scan
// (ScanNodeVariantB) and the pitch-catch scan (ScanNodeVariantC) that carry constants of
// their own: the kind-1 scan's second option, the range scan's current value,
// group span and start, the pitch-catch scan's times, ratio, window mode and window flag,
// the first beam's distance and the window switch. The scans build these members
// themselves, over the rows' aliases (the range start over the range scan's own bound
// leaf, so its alias is the range scan's).

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_RANGE_SCAN_DEFINITIONS(X)                                                                               \
    X(CurrentValue, param::DerivedLeaf<double>)                                                                        \
    X(GroupExtent, param::DerivedLeaf<double>)

#define VORLAN_KIND_ONE_SCAN_DEFINITIONS(X)                                                                            \
    X(SecondaryOption, ParameterLeaf<param::BooleanLeaf>)                                                              \
    X(PrimaryOption, param::BoolValueLeaf)                                                                             \
    X(MirroredValue, param::DerivedLeaf<double>)                                                                       \
    X(CountedOption, param::BoolValueLeaf)

#define VORLAN_PITCH_CATCH_DEFINITIONS(X)                                                                              \
    X(TimeOfDepthA, param::DerivedLeaf<double>)                                                                        \
    X(TimeOfDepthC, param::DerivedLeaf<double>)                                                                        \
    X(FirstBeamRatio, param::DerivedLeaf<double>)                                                                      \
    X(SeparationTime, param::DerivedLeaf<double>)                                                                      \
    X(WindowMode, ParameterLeaf<param::IntegerLeaf>)                                                                   \
    X(WindowFlag, ParameterLeaf<param::BooleanLeaf>)                                                                   \
    X(FirstBeamDistance, param::DerivedLeaf<double>)                                                                   \
    X(WindowEnabled, ParameterLeaf<param::BooleanLeaf>)

namespace hmi::model {

struct RangeScanDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_RANGE_SCAN_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RangeStart, // over the range scan's bound leaf: BeamStartLeaf in scanvariantb.h
        RangeStep,  // over RangeStepLeaf: BeamStepLeaf in scanvariantb.h
        ArcStep,    // over ArcStepLeaf: ArcStepDefinition in scanvariantb.h
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The start's default and its limits.
    static constexpr double startDefault = 0.0;  // R1
    static constexpr double startHighest = 1.0e6; // R2
    static constexpr double startLowest = -1.0e6; // R3
    // The beam step's default, limits and editor step; the arc step's lower limit and
    // editor step are the beam step's editor step.
    static constexpr double stepDefault = 0.5;     // K5
    static constexpr double stepHighest = 1000.0;  // K6
    static constexpr double stepLowest = 0.01;     // K7
    static constexpr double stepIncrement = 0.01;  // K8
    static constexpr double arcStepDefault = 1.0;  // K9
};

struct KindOneScanDefinitions
{
    // The mirrored value's start and limits (those of the common value it copies).
    static constexpr double mirroredDefault = 0.0;     // K1
    static constexpr double mirroredHighest = 1000.0;  // K2
    static constexpr double mirroredLowest = -1000.0;  // K3
    static constexpr double mirroredStep = 0.1;        // K4

    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_KIND_ONE_SCAN_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

struct PitchCatchDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_PITCH_CATCH_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace rangescan {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, RangeScanDefinitions, RangeScanDefinitions::Name>;
VORLAN_RANGE_SCAN_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace rangescan

namespace kindonescan {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, KindOneScanDefinitions, KindOneScanDefinitions::Name>;
VORLAN_KIND_ONE_SCAN_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace kindonescan

namespace pitchcatch {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, PitchCatchDefinitions, PitchCatchDefinitions::Name>;
VORLAN_PITCH_CATCH_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace pitchcatch

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, RangeScanDefinitions, RangeScanDefinitions::Name)
VORLAN_RANGE_SCAN_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, KindOneScanDefinitions, KindOneScanDefinitions::Name)
VORLAN_KIND_ONE_SCAN_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, PitchCatchDefinitions, PitchCatchDefinitions::Name)
VORLAN_PITCH_CATCH_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
