#include "model/definitions/inspectiondefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// In place order of first use; each pair of bound leaves shares one row.
constexpr Row inspectionRows[] = {
    Row("InspectionNode::DeviceDefinition"),
    Row("InspectionNode::OptionDefinition"),
    Row("InspectionNode::OptionActive"),
    Row("InspectionNode::InspectionName").defaultText("Inspection"),
    Row("InspectionNode::SelectionCode"),
    Row("InspectionNode::SelectionDetail"),
    Row("InspectionNode::InfoText1").flags(0x5e),
    Row("InspectionNode::InfoText2").flags(0x5e),
    Row("InspectionNode::InfoText3").flags(0x5e),
    Row("InspectionNode::InfoText4").flags(0x5e),
    Row("InspectionNode::InfoText5").flags(0x5e),
    Row("InspectionNode::InfoText6").flags(0x5e),
    Row("InspectionNode::ProbeList").flags(0x2),
    Row("InspectionNode::ScanList").flags(0x2),
    Row("InspectionNode::ProbeRange"),
    Row("InspectionNode::ZoneTableList"),
    Row("InspectionNode::PrimaryStep"),
    Row("InspectionNode::SecondaryStep"),
    Row("InspectionNode::InspectionMode").flags(0x5).version(2),
    Row("InspectionNode::EncodedAxisReference").flags(0x57),
    Row("InspectionNode::BondingRatioReference").flags(0x57).defaultValue(50.0).minimum(0.0),
    // The upper depth bound's default and limit.
    Row("InspectionNode::DepthBound").flags(0x76).decimals(2).defaultValue(1000.0),
    Row("InspectionNode::AnnotationDetectionMode").flags(0x57),
    // The upper amplitude bound's default and limit.
    Row("InspectionNode::AmplitudeBound").flags(0x76).decimals(1).defaultValue(100.0),
    Row("InspectionNode::AnnotationAmplAbsolute"),
    Row("InspectionNode::AnnotationDbAtt").flags(0x57).defaultValue(6.0).limits(0.0, 100.0),
    Row("InspectionNode::AnnotationDbInverted"),
    Row("InspectionNode::AnnotationFlagA").flags(0x1f),
    Row("InspectionNode::AnnotationFlagB").flags(0x5e),
    Row("InspectionNode::ListedValue").flags(0x2).attribute(1),
    Row("InspectionNode::DefinitionCode"),
    Row("InspectionNode::ScanValue"),
    Row("InspectionNode::EncoderCode"),
    Row("InspectionNode::ScanSpan"),
    Row("InspectionNode::CombinedSpan"),
    Row("InspectionNode::SpanValue"),
    Row("InspectionNode::SourceList"),
    Row("InspectionNode::EncoderSpan"),
    Row("InspectionNode::IndexSpan"),
    Row("InspectionNode::AcquisitionCode").flags(0x2),
    Row("InspectionNode::ChannelMode").flags(0x5e),
    Row("InspectionNode::ChannelList"),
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
static_assert(std::size(inspectionRows) == InspectionDefinitions::RowCount);

using namespace inspection;
using I = InspectionDefinitions;
// The node builds every child whose class acts; the plain ones come from here. The
// keys are stored names.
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
static_assert(std::size(inspectionPlacements) == I::PlaceCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, InspectionDefinitions, InspectionDefinitions::Name>;
VORLAN_INSPECTION_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const InspectionDefinitions::rows = inspectionRows;
const DefinitionTable InspectionDefinitions::table = {"InspectionNode", inspectionRows, int(std::size(inspectionRows)),
                                                      inspectionPlacements, int(std::size(inspectionPlacements))};

} // namespace hmi::model
