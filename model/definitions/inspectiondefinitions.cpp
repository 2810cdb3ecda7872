/*
 * Describes the children of an inspection node in two constant tables and joins them in one
 * DefinitionTable. A row holds what is fixed about a definition: its name and, where given, texts,
 * flag word, defaults and limits. A placement says where a child stands, under which key, which
 * row describes it and, for some, which function creates it. Placements refer to rows by
 * enumerator, so the row array has to keep the order of the InspectionDefinitions enum.
 * QT_TRANSLATE_NOOP only marks a text and leaves the source string in place, so the translation
 * has to happen when the text is read.
 */
#include "model/definitions/inspectiondefinitions.h"

#include "base/unitlabels.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// The remark the six free texts share, marked in the owner's context.
constexpr const char* infoTextRemark = QT_TRANSLATE_NOOP("InspectionNode", "Shown in reports.");

// In place order of first use; each pair of bound leaves shares one row.
constexpr Row inspectionRows[] = {
    Row("InspectionNode::DeviceDefinition"),
    Row("InspectionNode::OptionDefinition")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::OptionDefinition", "Instrument option"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::OptionDefinition", "Option"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::OptionDefinition", "The instrument option the configuration is made for."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::OptionDefinition", "Some devices need an option to be active.")),
    Row("InspectionNode::OptionActive")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::OptionActive", "Option active"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::OptionActive", "Active option"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::OptionActive", "Whether the instrument option is active.")),
    Row("InspectionNode::InspectionName")
        .label(QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Inspection name"))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Choose a name from the list or type one."))
        .defaultText("Inspection"),
    Row("InspectionNode::SelectionCode")
        .label(QT_TRANSLATE_NOOP("InspectionNode::SelectionCode", "Selection"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::SelectionCode", "How the inspection is selected."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::SelectionCode", "The detail applies to the second selection only.")),
    Row("InspectionNode::SelectionDetail")
        .label(QT_TRANSLATE_NOOP("InspectionNode::SelectionDetail", "Selection detail"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::SelectionDetail", "The number that details the selection."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::SelectionDetail", "Applies to the second selection only.")),
    Row("InspectionNode::InfoText1")
        .label(QT_TRANSLATE_NOOP("InspectionNode::InfoText1", "Free text 1"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::InfoText1", "A free text about the inspection."))
        .noteText(infoTextRemark)
        .flags(0x5e),
    Row("InspectionNode::InfoText2")
        .label(QT_TRANSLATE_NOOP("InspectionNode::InfoText2", "Free text 2"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::InfoText2", "A free text about the inspection."))
        .noteText(infoTextRemark)
        .flags(0x5e),
    Row("InspectionNode::InfoText3")
        .label(QT_TRANSLATE_NOOP("InspectionNode::InfoText3", "Free text 3"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::InfoText3", "A free text about the inspection."))
        .noteText(infoTextRemark)
        .flags(0x5e),
    Row("InspectionNode::InfoText4")
        .label(QT_TRANSLATE_NOOP("InspectionNode::InfoText4", "Free text 4"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::InfoText4", "A free text about the inspection."))
        .noteText(infoTextRemark)
        .flags(0x5e),
    Row("InspectionNode::InfoText5")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::InfoText5", "Free text 5"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::InfoText5", "Text 5"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::InfoText5", "A free text about the inspection."))
        .noteText(infoTextRemark)
        .flags(0x5e),
    Row("InspectionNode::InfoText6")
        .label(QT_TRANSLATE_NOOP("InspectionNode::InfoText6", "Free text 6"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::InfoText6", "A free text about the inspection."))
        .noteText(infoTextRemark)
        .flags(0x5e),
    Row("InspectionNode::ProbeList")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::ProbeList", "Number of probes"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::ProbeList", "Probes"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::ProbeList", "The number of probes of the configuration."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::ProbeList", "Add or remove probes in the probe list."))
        .flags(0x2),
    Row("InspectionNode::ScanList")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::ScanList", "Number of scans"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::ScanList", "Scans"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::ScanList", "The number of scans of the configuration."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::ScanList", "Add or remove scans in the scan list."))
        .flags(0x2),
    Row("InspectionNode::ProbeRange"),
    // The three element lists are classes of their own, stored under these names.
    Row("model::ZoneTableList"),
    Row("InspectionNode::PrimaryStep"),
    Row("InspectionNode::SecondaryStep"),
    Row("InspectionNode::InspectionMode")
        .label(QT_TRANSLATE_NOOP("InspectionNode::InspectionMode", "Inspection mode"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::InspectionMode", "The mode the inspection is made in."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::InspectionMode", "Changing the mode resets the acquisition."))
        .flags(0x5)
        .version(2),
    Row("InspectionNode::EncodedAxisReference")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::EncodedAxisReference", "Encoded axis reference"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::EncodedAxisReference", "Axis reference"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::EncodedAxisReference", "The reference the encoded positions are measured from."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::EncodedAxisReference", "Applies to encoded acquisitions."))
        .flags(0x57),
    Row("InspectionNode::BondingRatioReference")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::BondingRatioReference", "Bonding ratio reference"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::BondingRatioReference", "Bonding reference"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::BondingRatioReference", "The amplitude ratio a bonded zone is measured against."))
        .flags(0x57)
        .defaultValue(50.0)
        .minimum(0.0),
    // The upper depth bound's default and limit.
    Row("InspectionNode::DepthBound")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::DepthBound", "Annotation %1 depth"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::DepthBound", "%1 depth"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::DepthBound", "The %1 depth at which a defect zone is recorded."))
        .flags(0x76)
        .decimals(2)
        .defaultValue(1000.0),
    Row("InspectionNode::AnnotationDetectionMode")
        .label(QT_TRANSLATE_NOOP("InspectionNode::AnnotationDetectionMode", "Amplitude detection mode"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationDetectionMode", "How the amplitude of a defect zone is detected."))
        .flags(0x57),
    // The upper amplitude bound's default and limit.
    Row("InspectionNode::AmplitudeBound")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::AmplitudeBound", "Annotation %1 amplitude"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::AmplitudeBound", "%1 amplitude"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AmplitudeBound", "The %1 amplitude at which a defect zone is recorded."))
        .flags(0x76)
        .unit(NoUnit)
        .decimals(1)
        .defaultValue(1.0),
    Row("InspectionNode::AnnotationAmplAbsolute")
        .label(QT_TRANSLATE_NOOP("InspectionNode::AnnotationAmplAbsolute", "Absolute amplitude"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationAmplAbsolute", "Whether amplitudes are compared as absolute values.")),
    Row("InspectionNode::AnnotationDbAtt")
        .label(QT_TRANSLATE_NOOP("InspectionNode::AnnotationDbAtt", "Attenuation threshold"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationDbAtt", "The attenuation below the peak at which a defect zone ends."))
        .flags(0x57)
        .defaultValue(6.0)
        .limits(0.0, 100.0),
    Row("InspectionNode::AnnotationDbInverted")
        .label(QT_TRANSLATE_NOOP("InspectionNode::AnnotationDbInverted", "Inverted threshold"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationDbInverted", "Whether the attenuation threshold counts upward.")),
    Row("InspectionNode::AnnotationFlagA")
        .label(QT_TRANSLATE_NOOP("InspectionNode::AnnotationFlagA", "Option settings only"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationFlagA", "Show only the settings of the inspection option."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationFlagA", "While set, the other settings are not offered."))
        .flags(0x1f),
    Row("InspectionNode::AnnotationFlagB")
        .label(QT_TRANSLATE_NOOP("InspectionNode::AnnotationFlagB", "Advanced settings"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationFlagB", "Make the advanced settings editable."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::AnnotationFlagB", "Change advanced settings with care."))
        .flags(0x5e),
    Row("InspectionNode::ListedValue")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::ListedValue", "Acquisition rate"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::ListedValue", "Rate"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::ListedValue", "The rate of an acquisition that is not encoded."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::ListedValue", "Applies while the acquisition is not encoded."))
        .flags(0x2)
        .attribute(1),
    Row("InspectionNode::DefinitionCode")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::DefinitionCode", "Definition code"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::DefinitionCode", "Code"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::DefinitionCode", "The code of the device definition."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::DefinitionCode", "Follows the device definition.")),
    Row("InspectionNode::ScanValue"),
    Row("InspectionNode::EncoderCode"),
    Row("InspectionNode::ScanSpan"),
    Row("InspectionNode::CombinedSpan"),
    // Place 39 is the span share, a double the scans and the combined span compute: it
    // keeps that class and its stored form; its definition adds only its flag word
    // (advanced, in every setup mode, with data).
    Row("InspectionNode::SpanValue").flags(0x5e),
    Row("model::SourceList"),
    Row("InspectionNode::EncoderSpan")
        .longLabel(QT_TRANSLATE_NOOP("InspectionNode::EncoderSpan", "Acquisition time"))
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::EncoderSpan", "Time"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::EncoderSpan", "The time an acquisition takes."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::EncoderSpan", "Computed from the rate and the scan length.")),
    Row("InspectionNode::IndexSpan")
        .label(QT_TRANSLATE_NOOP("InspectionNode::IndexSpan", "Index length"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::IndexSpan", "The length covered along the index axis."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::IndexSpan", "Computed from the encoder setup.")),
    Row("InspectionNode::AcquisitionCode")
        .shortLabel(QT_TRANSLATE_NOOP("InspectionNode::AcquisitionCode", "Grid acquisition"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::AcquisitionCode", "Whether the scan axis places its positions in cells."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::AcquisitionCode", "Needs a single scan of one element when encoded."))
        .flags(0x2),
    Row("InspectionNode::ChannelMode")
        .label(QT_TRANSLATE_NOOP("InspectionNode::ChannelMode", "Channel mode"))
        .infoText(QT_TRANSLATE_NOOP("InspectionNode::ChannelMode", "How the channels are assigned."))
        .noteText(QT_TRANSLATE_NOOP("InspectionNode::ChannelMode", "Change the channel mode with care."))
        .flags(0x5e),
    // Place 45 is the channel list (a list node whose extra integer is 0), 46 the
    // zone-table selection (a node of kind 0 holding a fixed name and the selected text),
    // 47 and 48 the dev and storage references the configuration binds through. The
    // device's computed limits (copied from the device definition, else 128) follow the
    // entry count, so that the stored order and names stay as files have them.
    Row("model::ChannelList"),
    Row("InspectionNode::ZoneTableSelection"),
    Row("InspectionNode::ChannelSetting"),
    Row("InspectionNode::SourceReference").flags(0x57),
    Row("InspectionNode::SourceLabel"),
    Row("InspectionNode::DevReference"),
    Row("InspectionNode::StorageReference"),
    Row("InspectionNode::EntryCount"),
    Row("InspectionNode::ScanLimit"),
    Row("InspectionNode::SampleMode"),
    Row("InspectionNode::ScanSettings"),
    Row("InspectionNode::ScanSettingsBlock"),
    Row("InspectionNode::SettingLimit"),
};
// Compares the number of rows alone, so a missing or surplus row stops the build while two swapped
// rows pass. If DepthBound and AmplitudeBound changed places, the depth bounds would be described
// by a default of 1.0 with one decimal instead of 1000.0 with two. A new row therefore goes
// exactly where its enumerator stands. The name that opens a row is also the context of the texts
// marked within it, the shared infoTextRemark aside, so a row's name and the contexts in its marks
// have to be changed together.
static_assert(std::size(inspectionRows) == InspectionDefinitions::RowCount);

using I = InspectionDefinitions;
// The node builds every child whose class acts; the plain ones come from here. The
// keys are stored names. The definitions' namespace is opened for this table alone: the
// library compiles its sources in batches, where a directive in the unnamed namespace
// reaches the whole batch.
namespace inspectionplacements {
using namespace inspection;
// An entry reads place, key, row, creating function. Four rows fill two places each:
// annotationMinDepth and annotationMaxDepth, for example, both name DepthBound, whose %1 leaves
// room for the word that tells them apart. The places of infoText2 to infoText5 are counted from
// InfoText1Place, infoText5 being InfoText1Place + 4, so these five must stay adjacent. A null
// function leaves the child to the node, so a place added that way also needs its construction
// there. Keys such as annotationdbAtt and count must keep their exact spelling, or stored data
// would no longer match them.
constexpr DefinitionPlacement inspectionPlacements[] = {
    {I::DeviceDefinitionPlace, "deviceDefinition", I::DeviceDefinition, nullptr},
    {I::OptionDefinitionPlace, "optionDefinition", I::OptionDefinition, nullptr},
    {I::OptionActivePlace, "optionActive", I::OptionActive, nullptr},
    {I::InspectionNamePlace, "inspectionName", I::InspectionName, nullptr},
    {I::SelectionCodePlace, "selectionCode", I::SelectionCode, &createDefinition<SelectionCode>},
    {I::SelectionDetailPlace, "selectionDetail", I::SelectionDetail, &createDefinition<SelectionDetail>},
    {I::InfoText1Place, "infoText1", I::InfoText1, nullptr},
    {I::InfoText1Place + 1, "infoText2", I::InfoText2, nullptr},
    {I::InfoText1Place + 2, "infoText3", I::InfoText3, nullptr},
    {I::InfoText1Place + 3, "infoText4", I::InfoText4, nullptr},
    {I::InfoText1Place + 4, "infoText5", I::InfoText5, nullptr},
    {I::InfoText6Place, "infoText6", I::InfoText6, nullptr},
    {I::ProbeListPlace, "probeList", I::ProbeList, nullptr},
    {I::ScanListPlace, "scanList", I::ScanList, nullptr},
    {I::ProbeRangeLowPlace, "probeRangeLow", I::ProbeRange, nullptr},
    {I::ProbeRangeHighPlace, "probeRangeHigh", I::ProbeRange, nullptr},
    {I::ZoneTableListPlace, "zoneTableList", I::ZoneTableList, nullptr},
    {I::PrimaryStepPlace, "primaryStep", I::PrimaryStep, nullptr},
    {I::SecondaryStepPlace, "secondaryStep", I::SecondaryStep, nullptr},
    {I::InspectionModePlace, "inspectionMode", I::InspectionMode, nullptr},
    {I::EncodedAxisReferencePlace, "encodedAxisReference", I::EncodedAxisReference,
     &createDefinition<EncodedAxisReference>},
    {I::BondingRatioReferencePlace, "bondingRatioReference", I::BondingRatioReference,
     &createDefinition<BondingRatioReference, true>},
    {I::AnnotationMinDepthPlace, "annotationMinDepth", I::DepthBound, nullptr},
    {I::AnnotationMaxDepthPlace, "annotationMaxDepth", I::DepthBound, nullptr},
    {I::AnnotationDetectionModePlace, "annotationDetectionMode", I::AnnotationDetectionMode,
     &createDefinition<AnnotationDetectionMode>},
    {I::AnnotationMinAmplPlace, "annotationMinAmpl", I::AmplitudeBound, nullptr},
    {I::AnnotationMaxAmplPlace, "annotationMaxAmpl", I::AmplitudeBound, nullptr},
    {I::AnnotationAmplAbsolutePlace, "annotationAmplAbsolute", I::AnnotationAmplAbsolute,
     &createDefinition<AnnotationAmplAbsolute>},
    {I::AnnotationDbAttPlace, "annotationdbAtt", I::AnnotationDbAtt, nullptr},
    {I::AnnotationDbInvertedPlace, "annotationDbInverted", I::AnnotationDbInverted,
     &createDefinition<AnnotationDbInverted>},
    {I::AnnotationFlagAPlace, "annotationFlagA", I::AnnotationFlagA, &createDefinition<AnnotationFlagA>},
    {I::AnnotationFlagBPlace, "annotationFlagB", I::AnnotationFlagB, &createDefinition<AnnotationFlagB>},
    {I::ListedValuePlace, "listedValue", I::ListedValue, nullptr},
    {I::DefinitionCodePlace, "definitionCode", I::DefinitionCode, nullptr},
    {I::ScanValuePlace, "scanValue", I::ScanValue, nullptr},
    {I::EncoderCodePlace, "encoderCode", I::EncoderCode, nullptr},
    {I::ScanSpanPlace, "scanSpan", I::ScanSpan, nullptr},
    {I::CombinedSpanPlace, "combinedSpan", I::CombinedSpan, nullptr},
    {I::SpanValuePlace, "spanValue", I::SpanValue, nullptr},
    {I::SourceListPlace, "sourceList", I::SourceList, nullptr},
    {I::EncoderSpanPlace, "encoderSpan", I::EncoderSpan, nullptr},
    {I::IndexSpanPlace, "indexSpan", I::IndexSpan, nullptr},
    {I::AcquisitionCodePlace, "acquisitionCode", I::AcquisitionCode, nullptr},
    {I::ChannelModePlace, "channelMode", I::ChannelMode, &createDefinition<ChannelMode>},
    {I::ChannelListPlace, "channelList", I::ChannelList, nullptr},
    {I::ZoneTableSelectionPlace, "zoneTableSelection", I::ZoneTableSelection, nullptr},
    {I::DevReferencePlace, "devReference", I::DevReference, nullptr},
    {I::StorageReferencePlace, "storageReference", I::StorageReference, nullptr},
    {I::EntryCountPlace, "count", I::EntryCount, &createDefinition<EntryCount>},
    {I::FirstScanLimitPlace, "firstScanLimit", I::ScanLimit, nullptr},
    {I::SecondScanLimitPlace, "secondScanLimit", I::ScanLimit, nullptr},
    {I::SampleModePlace, "sampleMode", I::SampleMode, nullptr},
    {I::ScanSettingsPlace, "scanSettings", I::ScanSettings, nullptr},
};
} // namespace inspectionplacements
using inspectionplacements::inspectionPlacements;
// The 53 places and 54 rows are checked apart because neither count follows from the other.
// ProbeRange, DepthBound, AmplitudeBound and ScanLimit serve two places each, which makes 8, and
// 45 further rows serve one each, 8 + 45 = 53. The other five rows, ChannelSetting,
// SourceReference, SourceLabel, ScanSettingsBlock and SettingLimit, stand in no entry of this
// table. Counted from 1, spanValue is entry 39 and channelList entry 45, in line with the place
// numbers in the remarks among the rows. Again only the count is tested: one place entered twice
// and another left out would pass.
static_assert(std::size(inspectionPlacements) == I::PlaceCount);

} // namespace

// Name becomes the row number and Base is handed on unchanged. A list row X(SelectionCode, B) thus
// turns into VORLAN_DEFINED_INSTANCE(B, InspectionDefinitions,
// InspectionDefinitions::SelectionCode), the same form that furtherdefinitions.cpp writes out by
// hand for its four rows. The row number is part of the arguments, so two rows with the same base
// still give two separate instances.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, InspectionDefinitions, InspectionDefinitions::Name)
// The list is expanded in hmi::model, after the unnamed namespace has closed, because the classes
// it names belong to the model and not to this source alone. A row added to the list gets its
// instance here without a further line, but its entry in inspectionRows still has to be written by
// hand. The macro is dropped right after use: sources are compiled in batches, and a definition
// left behind would reach the ones that follow in the same batch.
VORLAN_INSPECTION_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const InspectionDefinitions::rows = inspectionRows;
// Passing the arrays turns them into plain pointers, which lose their length, so each goes in with
// its count: 54 rows and 53 placements. The arrays are constexpr at namespace scope and last as
// long as the program, so the pointers never dangle. The rows pointer above and this table must
// name the same array, or a class and a placement using the same row number would reach different
// rows. FurtherDefinitions fills the last two fields with a null pointer and 0, since its
// definitions have no places of their own; here both are needed for the node to find its children.
const DefinitionTable InspectionDefinitions::table = {"InspectionNode", inspectionRows, int(std::size(inspectionRows)),
                                                      inspectionPlacements, int(std::size(inspectionPlacements))};

} // namespace hmi::model
