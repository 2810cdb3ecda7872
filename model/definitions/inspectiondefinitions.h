/*
 * Expands one macro list of names and base classes three times, so that the Row numbers, the class
 * aliases in namespace inspection and the VORLAN_DEFINED_EXTERN entries stay in step. A row picks
 * a definition and counts from 0, while a place picks a child of the node and counts from 1, and
 * the two numberings run independently. The Row value is a template argument of each alias, so the
 * struct has to be complete before the second expansion. Adding a name to the list extends all
 * three expansions, but Place is written by hand and has to be extended separately.
 */
#pragma once
// The parameter definitions of the inspection settings. The inspection node builds its
// children from the placements of `InspectionDefinitions::table`, in place order; the
// children whose class computes or checks something are subclasses of these
// definitions (or, for the lists and references, classes of their own), built by the
// node itself.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"
#include "param/paramref.h"

// X(Name, Base): one definition class per row, in the order of the table's rows. Rows
// whose Base is Param only name their child's class and texts.
#define VORLAN_INSPECTION_DEFINITIONS(X)                                                                               \
    X(DeviceDefinition, param::ParamRef)                                                                               \
    X(OptionDefinition, param::ParamRef)                                                                               \
    X(OptionActive, param::DerivedLeaf<bool>)                                                                          \
    X(InspectionName, ParameterLeaf<param::StringLeaf>)                                                                \
    X(SelectionCode, ParameterLeaf<param::ValueLeaf<param::InspectionFlagEnum>>)                                      \
    X(SelectionDetail, ParameterLeaf<param::IntegerLeaf>)                                                              \
    X(InfoText1, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(InfoText2, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(InfoText3, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(InfoText4, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(InfoText5, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(InfoText6, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(ProbeList, param::ForwardingParam)                                                                               \
    X(ScanList, param::ForwardingParam)                                                                                \
    X(ProbeRange, param::DerivedLeaf<double>)                                                                          \
    X(ZoneTableList, param::Param)                                                                                     \
    X(PrimaryStep, ParameterLeaf<param::RealLeaf>)                                                                     \
    X(SecondaryStep, ParameterLeaf<param::RealLeaf>)                                                                   \
    X(InspectionMode, ParameterLeaf<param::ValueLeaf<param::InspectionFirstEnum>>)                                    \
    X(EncodedAxisReference, ParameterLeaf<param::ValueLeaf<param::InspectionSecondEnum>>)                             \
    X(BondingRatioReference, ParameterLeaf<param::PercentLeaf>)                                                        \
    X(DepthBound, ParameterLeaf<param::LengthLeaf>)                                                                    \
    X(AnnotationDetectionMode, ParameterLeaf<param::ValueLeaf<param::AmplitudeDetectionModeEnum>>)                    \
    X(AmplitudeBound, ParameterLeaf<param::PercentLeaf>)                                                               \
    X(AnnotationAmplAbsolute, ParameterLeaf<param::BooleanLeaf>)                                                       \
    X(AnnotationDbAtt, ParameterLeaf<param::AmplitudeLeaf>)                                                            \
    X(AnnotationDbInverted, ParameterLeaf<param::BooleanLeaf>)                                                         \
    X(AnnotationFlagA, ParameterLeaf<param::BooleanLeaf>)                                                              \
    X(AnnotationFlagB, ParameterLeaf<param::BooleanLeaf>)                                                              \
    X(ListedValue, ParameterLeaf<param::RealLeaf>)                                                                     \
    X(DefinitionCode, param::DerivedLeaf<qint32>)                                                                      \
    X(ScanValue, param::DerivedLeaf<double>)                                                                           \
    X(EncoderCode, ParameterLeaf<param::UnsignedLeaf>)                                                                 \
    X(ScanSpan, param::DerivedLeaf<double>)                                                                            \
    X(CombinedSpan, param::DerivedLeaf<double>)                                                                        \
    X(SpanValue, param::DerivedLeaf<double>)                                                                           \
    X(SourceList, param::Param)                                                                                        \
    X(EncoderSpan, param::DerivedLeaf<double>)                                                                         \
    X(IndexSpan, param::DerivedLeaf<double>)                                                                           \
    X(AcquisitionCode, param::DerivedLeaf<qint32>)                                                                     \
    X(ChannelMode, ParameterLeaf<param::ValueLeaf<param::InspectionLastEnum>>)                                        \
    X(ChannelList, param::Param)                                                                                       \
    X(ZoneTableSelection, param::Param)                                                                                \
    X(ChannelSetting, ParameterLeaf<param::ValueLeaf<param::InspectionDerivedEnum>>)                                  \
    X(SourceReference, param::ParamRef)                                                                                \
    X(SourceLabel, param::DerivedLeaf<QString>)                                                                        \
    X(DevReference, param::ParamRef)                                                                                   \
    X(StorageReference, param::ParamRef)                                                                               \
    X(EntryCount, ParameterLeaf<param::IntegerLeaf>)                                                                   \
    X(ScanLimit, param::DerivedLeaf<qint32>)                                                                           \
    X(SampleMode, param::DerivedLeaf<qint32>)                                                                          \
    X(ScanSettings, param::Param)                                                                                      \
    X(ScanSettingsBlock, param::Param)                                                                                 \
    X(SettingLimit, param::DerivedLeaf<double>)

namespace hmi::model {

// Holds the two numberings and the static data that belongs to them. It has no state per object
// and serves as a tag type: passed to Defined, it tells the definitions of this list apart from
// those of another list.
struct InspectionDefinitions
{
    // Each enumerator is the position of its name in the list: DeviceDefinition is 0, OptionActive
    // is 2 and InfoText1 is 6. A name inserted in the middle moves every later value up by one,
    // and with it the template argument of every later alias. RowCount comes last and therefore
    // equals the number of rows, 54.
    enum Row {
// Base is dropped here because only the name is needed. The comma at the end of each entry lets
// RowCount follow the expansion directly.
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_INSPECTION_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    // The children of the node, by place (from 1): the 46 settings, then the file's
    // dev entry, its storage entry and the loaded data's entry count, then what the
    // scans read from the device definition (not stored).
    enum Place {
        // The explicit 1 sets the base for the whole enum; without it the places would start at 0
        // and each would be one too low.
        DeviceDefinitionPlace = 1,
        OptionDefinitionPlace,
        OptionActivePlace,
        InspectionNamePlace,
        SelectionCodePlace,
        SelectionDetailPlace,
        InfoText1Place,
        // The second to fifth text have no enumerator of their own. With InfoText1Place at 7 this
        // gives 12, which keeps 8 to 11 for them and makes ProbeListPlace 13. The middle ones are
        // reached by adding to InfoText1Place, so the six have to stay next to each other.
        InfoText6Place = InfoText1Place + 5,
        ProbeListPlace,
        ScanListPlace,
        // Two places here stand against a single ProbeRange row in the list. The depth bounds, the
        // amplitude bounds and the scan limits are paired in the same way, so a place can't be
        // computed from a row by adding a constant.
        ProbeRangeLowPlace,
        ProbeRangeHighPlace,
        ZoneTableListPlace,
        PrimaryStepPlace,
        SecondaryStepPlace,
        InspectionModePlace,
        EncodedAxisReferencePlace,
        BondingRatioReferencePlace,
        AnnotationMinDepthPlace,
        AnnotationMaxDepthPlace,
        AnnotationDetectionModePlace,
        AnnotationMinAmplPlace,
        AnnotationMaxAmplPlace,
        AnnotationAmplAbsolutePlace,
        AnnotationDbAttPlace,
        AnnotationDbInvertedPlace,
        AnnotationFlagAPlace,
        AnnotationFlagBPlace,
        ListedValuePlace,
        DefinitionCodePlace,
        ScanValuePlace,
        EncoderCodePlace,
        ScanSpanPlace,
        CombinedSpanPlace,
        SpanValuePlace,
        SourceListPlace,
        EncoderSpanPlace,
        IndexSpanPlace,
        AcquisitionCodePlace,
        ChannelModePlace,
        ChannelListPlace,
        ZoneTableSelectionPlace,
        // This is place 47, the first after the settings. A new setting put in before it shifts
        // this place and those that follow.
        DevReferencePlace,
        StorageReferencePlace,
        EntryCountPlace,
        FirstScanLimitPlace,
        SecondScanLimitPlace,
        SampleModePlace,
        ScanSettingsPlace,
        // Counting from 1 makes the last place equal to the number of places, here 53. A place
        // added after ScanSettingsPlace has to take over this assignment, or the count stays one
        // short.
        PlaceCount = ScanSettingsPlace
    };
    // Both the pointer and the rows behind it are const. This is only a declaration, so one source
    // file has to define it. A row array has to follow the order of Row for a Row value to find
    // its own entry.
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace inspection {
// The alias and the enumerator share a name but live in different scopes, so inspection::InfoText1
// is a type and InspectionDefinitions::InfoText1 is the number 6. That number keeps definitions
// with equal bases apart: InfoText1 and InfoText2 both build on a string leaf, yet they are
// distinct types.
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, InspectionDefinitions, InspectionDefinitions::Name>;
// The bases are written as param::, which resolves to hmi::param only because the expansion stands
// inside namespace hmi.
VORLAN_INSPECTION_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace inspection

// Base travels through the macros as a single argument. The preprocessor doesn't treat angle
// brackets as grouping, so a base with two template arguments would split at its comma; such a
// base needs an alias first.
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, InspectionDefinitions, InspectionDefinitions::Name)
VORLAN_INSPECTION_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
} // namespace hmi::model
