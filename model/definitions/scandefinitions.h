#pragma once
// The parameter definitions of the scan's own children: its plain settings (the scan
// mode, averaging, reference level, time offsets, range and start), its derived counts
// and path lengths, and the extent values. The scan builds every one of them itself,
// with its rules; the placements give their places among the scan's children.
//
// The scan's leaf classes are declared with the scan; the definitions name them here
// and the scan's header completes them (extern templates), the table's source file
// compiles them once.

#include "model/definitions/defined.h"
#include "param/derivedleaf.h"

namespace hmi::model {
template <typename T>
class ScanSettingLeaf;
template <typename T>
class ScanDerivedLeaf;
} // namespace hmi::model

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_SCAN_DEFINITIONS(X)                                                                                     \
    X(ChannelShift, ScanDerivedLeaf<qint32>)                                                                           \
    X(Averaging, ScanSettingLeaf<qint32>)                                                                              \
    X(ExtentLength, ScanDerivedLeaf<double>)                                                                           \
    X(ExtentOffset, ScanSettingLeaf<double>)                                                                           \
    X(ReferenceLevel, ScanSettingLeaf<double>)                                                                         \
    X(SwitchValue, ScanSettingLeaf<double>)                                                                            \
    X(UpperValueMode, ScanDerivedLeaf<qint32>)                                                                         \
    X(EffectiveCount, ScanDerivedLeaf<qint32>)                                                                         \
    X(PointDensity, ScanDerivedLeaf<double>)                                                                           \
    X(TimeOffset, ScanSettingLeaf<double>)                                                                             \
    X(DelayValue, ScanSettingLeaf<double>)                                                                             \
    X(PointCount, param::DerivedLeaf<qint32>)                                                                          \
    X(ElementRange, param::DerivedLeaf<qint32>)                                                                        \
    X(SampleTotal, ScanDerivedLeaf<qint32>)                                                                            \
    X(ScanModeSetting, ScanSettingLeaf<qint32>)                                                                        \
    X(CountSetting, ScanSettingLeaf<param::ScanPresetEnum>)                                                            \
    X(SubFlag, ScanSettingLeaf<bool>)                                                                                  \
    X(TimeOffsetCopy, ScanSettingLeaf<double>)                                                                         \
    X(ExtentMargin, ScanDerivedLeaf<double>)                                                                           \
    X(FarExtent, ScanDerivedLeaf<double>)                                                                              \
    X(PathTotal, ScanDerivedLeaf<double>)                                                                              \
    X(PathEnd, ScanDerivedLeaf<double>)                                                                                \
    X(DelayBase, ScanDerivedLeaf<double>)                                                                              \
    X(BoundChild, param::DerivedLeaf<double>)                                                                          \
    X(ExtentSpan, ScanDerivedLeaf<double>)                                                                             \
    X(PathRange, ScanDerivedLeaf<double>)                                                                              \
    X(ExtentEnd, ScanSettingLeaf<double>)                                                                              \
    X(Range, ScanSettingLeaf<double>)                                                                                  \
    X(RangeStart, ScanSettingLeaf<double>)                                                                             \
    X(DisplayOffset, ScanSettingLeaf<double>)                                                                          \
    X(SamplingRate, ScanDerivedLeaf<double>)                                                                           \
    X(ExtentText, ScanDerivedLeaf<QString>)                                                                            \
    X(DisplayFlag, ScanSettingLeaf<bool>)                                                                              \
    X(TableFlag, ScanSettingLeaf<bool>)                                                                                \
    X(RangeEnd, ScanDerivedLeaf<double>)                                                                               \
    X(AutomaticFactor, ScanDerivedLeaf<qint32>)                                                                        \
    X(CycleTime, ScanDerivedLeaf<double>)                                                                              \
    X(PathTime, ScanDerivedLeaf<double>)

namespace hmi::model {

struct ScanDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SCAN_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The initial values the scan gives these children, which their rows answer as
    // their defaults (the scan's class constants A, B, C and D).
    static constexpr float extentEndDefault = 1.0f;
    static constexpr float referenceLevelDefault = 1.0f;
    static constexpr float switchValueDefault = 0.0f;
    static constexpr float rangeDefault = 50.0f;
    // The limits the range end answers (it is the start plus the range, each limited).
    static constexpr double rangeEndHighest = 20000.1;
    static constexpr double rangeEndLowest = -0.1;
    static constexpr float rangeEndStep = 0.5f;
};

namespace scan {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ScanDefinitions, ScanDefinitions::Name>;
VORLAN_SCAN_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace scan

} // namespace hmi::model
