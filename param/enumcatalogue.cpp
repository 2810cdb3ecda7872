#include "param/enumcatalogue.h"

namespace hmi::param {

// N(Name, value names in value order). ViewTypeEnum has no name for its last value;
// ConfigStateEnum registers one name more than it has values.
#define VORLAN_ENUM_NAMES(N) \
    N(InspectionFirstEnum, "Value0", "Value1", "Value2", "Value3") \
    N(InspectionSecondEnum, "Value0", "Value1") \
    N(AmplitudeDetectionModeEnum, "Attenuation", "Amplitude") \
    N(InspectionLastEnum, "Value0", "Value1") \
    N(InspectionComputedEnum, "Value0", "Value1") \
    N(InspectionFlagEnum, "Value0", "Value1") \
    N(InspectionObjectEnum, "Value0", "Value1", "Value2", "Value3") \
    N(InspectionDerivedEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6") \
    N(InspectionReferenceEnum, "Value0", "Value1", "Value2") \
    N(PartFlagEnum, "Value0", "Value1") \
    N(PartEnum, "Plate", "CylinderAxial", "CylinderCircumferential") \
    N(ScanGeometryEnum, "Value0", "Value1", "Value2") \
    N(PathGeometryEnum, "Value0", "Value1", "Value2") \
    N(GeometryStatus, "Ok", "NoPart", "NoProbe", "NoWedge", "NoScan", "InvalidVelocity", "InvalidAngle", "TotalReflection", "NoIntersection", "OutsidePart", "OutsideWedge", "InvalidThickness", "InvalidDiameter", "InvalidFocus", "InvalidAperture", "InvalidElement", "InvalidSkip", "InvalidIndexOffset", "InvalidScanOffset", "InvalidSkew", "DegenerateSegment", "RootNotBracketed", "NoConvergence", "InvalidCurvature", "InvalidRadius", "InvalidGate", "InvalidRange", "InvalidResolution", "UnsupportedGeometry", "InternalFailure") \
    N(ScanKind, "PhasedArray", "Conventional", "Tofd", "PitchCatch") \
    N(ScanFlagEnum, "No", "Yes") \
    N(ScanDerivedEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5") \
    N(ScanComputedEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5") \
    N(ScanSwitchEnum, "Value0", "Value1") \
    N(ScanListedEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6") \
    N(ScanSourceEnum, "Value0", "Value1", "Value2", "Value3") \
    N(ScanRecomputedEnum, "Value0", "Value1", "Value2") \
    N(ScanSelectorEnum, "First", "Second", "Third", "None") \
    N(ScanWorkerEnum, "Value0", "Value1", "Value2", "Value3") \
    N(ScanPresetEnum, "Preset0", "Preset1", "Preset2", "Preset3", "Preset4", "Preset5", "Preset6", "Preset7", "Custom") \
    N(ScanItemEnum, "Value0", "Value1") \
    N(ScanConfigEnum, "Value0", "Value1") \
    N(ScanCommonFirstEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5") \
    N(ScanCommonEnum, "Value0", "Value1", "Value2") \
    N(LinkedLeafEnum, "Value0", "Value1", "Value2", "Value3") \
    N(FileWorkerEnum, "Value0", "Value1", "Value2") \
    N(ProbeKind, "Linear", "Matrix", "Annular", "Single", "Dual") \
    N(ProbeWedgeMode, "Contact", "Wedge", "Immersion") \
    N(ProbeComputedEnum, "Value0", "Value1", "Value2", "Value3", "Value4") \
    N(ProbeScanCheckEnum, "Value0", "Value1", "Value2", "Value3", "Value4") \
    N(ProbeStoredDefaultEnum, "Value0", "Value1") \
    N(ProbeSettingEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7") \
    N(ProbeWedgeLinkEnum, "Value0", "Value1", "Value2") \
    N(WedgeKind, "Standard", "Curved", "Immersion") \
    N(WedgeSettingEnum, "Flat", "AxialConcave", "AxialConvex", "CircumferentialConcave", "CircumferentialConvex") \
    N(EncoderModeEnum, "Time", "OneAxis", "TwoAxes") \
    N(EncoderFlagEnum, "Off", "On") \
    N(EncoderAxisEnum, "Quadrature", "ClockDirection", "ClockUp") \
    N(EncoderAxisIdEnum, "Scan", "Index") \
    N(ConfigStateEnum, "Unchecked", "Valid", "ViewsStale", "DataStale", "Obsolete") \
    N(ConfigComputedEnum, "Value0", "Value1", "Value2") \
    N(ConfigItemEnum, "Value0", "Value1") \
    N(ConfigLeafEnum, "Value0", "Value1") \
    N(ConfigFamilyEnum, "Value0", "Value1", "Value2") \
    N(ConfigSwitchEnum, "First", "Second") \
    N(PairNodeComputedEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6") \
    N(PairNodeEnum, "Value0", "Value1", "Value2") \
    N(SubNodeSlotEnum, "GateA", "GateB", "GateC", "GateI") \
    N(RegistryNodeEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7") \
    N(LeafAttribute, "Plain", "Special", "Spare", "Derived", "Reference", "Holder") \
    N(CursorPrimaryEnum, "None", "Cartesian", "Angular", "Reference", "Freehand", "Gate", "FrameExtractor", "AngularBox", "ExtractionBox", "AnnotationBox", "Hyperbolic", "Horizontal", "Vertical", "Point", "Measure", "Data", "Extraction") \
    N(CursorSecondaryEnum, "Value0", "Value1", "Value2", "Value3") \
    N(CursorNamedEnum, "Amplitude", "Position", "SoundPath", "Depth", "SurfaceDistance", "Thickness", "Time", "Index", "Scan", "Angle", "Distance", "Area", "Length", "Height") \
    N(CursorNodeEnum, "Value0", "Value1", "Value2", "Value3", "Value4") \
    N(CursorNodeFlagEnum, "Value0", "Value1") \
    N(ViewTypeEnum, "AScanH", "AScanV", "BScanH", "BScanV", "CScanH", "CScanV", "SScan", "LScan", "TopViewH", "TopViewV", "EndViewH", "EndViewV", "SideViewH", "SideViewV", "MergedTopH", "MergedTopV", "MergedCScanH", "MergedCScanV", "ThicknessBScanH", "ThicknessBScanV", "TofdBScanH", "TofdBScanV", "TofdAScan", "CorrectedSScan", "CorrectedBScan", "VolumeTop", "VolumeEnd", "VolumeSide", "AmplitudeCScan", "PositionCScan", "ThicknessCScan", "EncoderView", "StripChart", "SpectrumView", "ReferenceAScan", "EnvelopeAScan", "HistogramView", "PeakView", "GateView", "DacView", "TcgView", "AngleView", "ExtractedBScan", "ExtractedCScan", "ExtractedAScan", "FrameView") \
    N(ViewStateFirstEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7", "Value8", "Value9", "Value10", "Value11") \
    N(ViewStateSecondEnum, "Value0", "Value1", "Value2", "Value3", "Value4") \
    N(ViewStateFourthEnum, "Value0", "Value1") \
    N(ViewStateFifthEnum, "Value0", "Value1", "Value2", "Value3") \
    N(ViewStateSixthEnum, "Value0", "Value1") \
    N(ViewStateSeventhEnum, "Value0", "Value1") \
    N(ViewStateEighthEnum, "Value0", "Value1", "Value2", "Value3", "Value4") \
    N(ViewStateEnum, "Value0", "Value1") \
    N(ViewStateDerivedEnum, "Value0", "Value1") \
    N(ViewStateBaseEnum, "Value0", "Value1", "Value2") \
    N(ViewLeafEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7", "Value8", "Value9") \
    N(ViewSettingsEnumA, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7") \
    N(ViewSettingsEnumB, "Value0", "Value1", "Value2", "Value3") \
    N(ViewSettingsEnumC, "Value0", "Value1", "Value2", "Value3", "Value4") \
    N(UnitSystemEnum, "Metric", "Imperial") \
    N(BackgroundMode, "White", "Black") \
    N(UiLanguage, "English", "French", "German", "Spanish", "Italian", "Portuguese", "Russian", "Chinese", "Japanese", "Korean", "Polish", "Czech") \
    N(CsvExportContent, "ConfigurationDetails", "Data") \
    N(PrefsUnitFactorEnum, "Value0", "Value1", "Value2") \
    N(PrefsChoiceEnum, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7", "Value8", "Value9", "Value10", "Value11") \
    N(PrefsDependentEnum, "Value0", "Value1", "Value2", "Value3") \
    N(PrefsFourthEnum, "Value0", "Value1", "Value2") \
    N(PrefsMigratedEnum, "Value0", "Value1", "Value2") \
    N(ParamKindEnum, "Node", "Leaf", "Derived", "List", "Value", "Reference", "Computed", "Holder", "Stamp") \
    N(XmlLevelEnum, "ExternalFile", "Plain", "Persistent", "StateCopy", "Diagnostic")

#define VORLAN_ENUM_DEFINE_NAMES(Name, ...)                                                                            \
    const char* const* EnumInfo<Name>::names()                                                                         \
    {                                                                                                                  \
        static const char* const list[] = {__VA_ARGS__};                                                               \
        return list;                                                                                                   \
    }                                                                                                                  \
    int EnumInfo<Name>::nameCount()                                                                                    \
    {                                                                                                                  \
        static const char* const list[] = {__VA_ARGS__};                                                               \
        return int(std::size(list));                                                                                   \
    }
VORLAN_ENUM_NAMES(VORLAN_ENUM_DEFINE_NAMES)
#undef VORLAN_ENUM_DEFINE_NAMES

void registerCatalogueEnumerations()
{
#define VORLAN_ENUM_REGISTER(Name, Count) registerEnumeration<Name>();
    VORLAN_ENUMERATIONS(VORLAN_ENUM_REGISTER)
#undef VORLAN_ENUM_REGISTER
}

} // namespace hmi::param
