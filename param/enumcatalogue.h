#pragma once
// The catalogue of the enumerations that the parameter tree carries as values: one
// row per enumeration with its number of values and its value names. Every
// enumeration is a plain 32-bit enumeration with the values 0..N-1 and no declared
// enumerators; code that branches on a value tests it through small predicates of its
// holder.

#include "param/enumnames.h"

#include <iterator>

// X(Name, number of values, value names in value order). The last value of an
// enumeration may go without a name; ConfigStateEnum names one value more than it has,
// and that name still reads back. ViewTypeEnum names each view type after the class
// that shows it (ViewTypeN where no class does); layouts store these names.
// clang-format off
// The view kinds 0 to 45 by the names under which layouts store their view types; the
// view kind enumeration and the view types take their names from this one list.
#define VORLAN_VIEW_TYPE_NAMES "TrueGeometryView", "AScanView", "BScanView", "ViewType3", "ThicknessBScanView", "GatedScanViewKind5", "GatedScanViewKind6", "CScanView", "MetalPathScanView", "ViewType9", "ViewType10", "ViewType11", "ViewType12", "ViewType13", "TopView", "ViewType15", "EndView", "FocalLawFrameView", "LineTraceView", "LineCScanView", "LineEndView", "LineTopView", "ViewType22", "LineDepthTraceView", "ViewType24", "SliceCScanView", "ScaledScanView", "FilledDepthView", "SliceTopView", "SliceEndView", "ViewType30", "DepthBandView", "ViewType32", "ViewType33", "ViewType34", "ViewType35", "MergedCScanView", "MergedTopView", "ViewType38", "ViewType39", "ElementIndexView", "ViewType41", "ViewType42", "LawAmplitudeView", "LawAmplitudeViewB", "LawMetalPathView"
#define VORLAN_ENUMERATIONS(X) \
    X(InspectionFirstEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(InspectionSecondEnum, 2, "Value0", "Value1") \
    X(AmplitudeDetectionModeEnum, 2, "Attenuation", "Amplitude") \
    X(InspectionLastEnum, 2, "Value0", "Value1") \
    X(InspectionComputedEnum, 2, "Value0", "Value1") \
    X(InspectionFlagEnum, 2, "Value0", "Value1") \
    X(InspectionObjectEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(InspectionDerivedEnum, 7, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6") \
    X(InspectionReferenceEnum, 3, "Value0", "Value1", "Value2") \
    X(PartFlagEnum, 2, "Value0", "Value1") \
    X(PartEnum, 3, "Flat", "CurvedScannedOutside", "CurvedScannedInside") \
    X(PartFeatureKind, 7, "NoFeature", "QuadA", "QuadASymmetric", "QuadAOneSidedSymmetric", "QuadBSymmetric", "QuadBFree", "QuadBOneSidedSymmetric") \
    X(ScanGeometryEnum, 3, "Value0", "Value1", "Value2") \
    X(PathGeometryEnum, 3, "Value0", "Value1", "Value2") \
    X(GeometryStatus, 30, "Ok", "NoPart", "NoProbe", "NoWedge", "NoScan", "InvalidVelocity", "InvalidAngle", "TotalReflection", "NoIntersection", "OutsidePart", "OutsideWedge", "InvalidThickness", "InvalidDiameter", "InvalidFocus", "InvalidAperture", "InvalidElement", "InvalidSkip", "InvalidIndexOffset", "InvalidScanOffset", "InvalidSkew", "DegenerateSegment", "RootNotBracketed", "NoConvergence", "InvalidCurvature", "InvalidRadius", "InvalidGate", "InvalidRange", "InvalidResolution", "UnsupportedGeometry", "InternalFailure") \
    X(ScanKind, 4, "PhasedArray", "Conventional", "Tofd", "PitchCatch") \
    X(ScanFlagEnum, 2, "No", "Yes") \
    X(ScanDerivedEnum, 6, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5") \
    X(ScanComputedEnum, 6, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5") \
    X(ScanSwitchEnum, 2, "Value0", "Value1") \
    X(ScanListedEnum, 7, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6") \
    X(ScanSourceEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(ScanRecomputedEnum, 3, "Value0", "Value1", "Value2") \
    X(ScanSelectorEnum, 4, "First", "Second", "Third", "None") \
    X(ScanWorkerEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(ScanPresetEnum, 9, "Preset0", "Preset1", "Preset2", "Preset3", "Preset4", "Preset5", "Preset6", "Preset7", "Custom") \
    X(ScanItemEnum, 2, "Value0", "Value1") \
    X(ScanConfigEnum, 2, "Value0", "Value1") \
    X(ScanCommonFirstEnum, 6, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5") \
    X(ScanCommonEnum, 3, "Value0", "Value1", "Value2") \
    X(LinkedLeafEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(FileWorkerEnum, 3, "Value0", "Value1", "Value2") \
    X(ProbeKind, 5, "ProbeNode", "LinearArrayProbe", "DualRowArrayProbe", "SingleElementProbe", "EqualSidedElementProbe") \
    X(ProbeWedgeMode, 3, "Contact", "Wedge", "Immersion") \
    X(ProbeComputedEnum, 5, "Value0", "Value1", "Value2", "Value3", "Value4") \
    X(ProbeScanCheckEnum, 5, "Value0", "Value1", "Value2", "Value3", "Value4") \
    X(ProbeStoredDefaultEnum, 2, "Value0", "Value1") \
    X(ProbeSettingEnum, 8, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7") \
    X(ProbeWedgeLinkEnum, 3, "Value0", "Value1", "Value2") \
    X(WedgeKind, 3, "ProbeSizedWedge", "RotatedWedge", "ZeroAngleWedge") \
    X(WedgeSettingEnum, 5, "Flat", "AxialConcave", "AxialConvex", "CircumferentialConcave", "CircumferentialConvex") \
    X(EncoderModeEnum, 3, "Time", "OneAxis", "TwoAxes") \
    X(EncoderFlagEnum, 2, "Off", "On") \
    X(EncoderAxisEnum, 3, "Quadrature", "ClockDirection", "ClockUp") \
    X(EncoderAxisIdEnum, 2, "Scan", "Index") \
    X(ConfigStateEnum, 4, "Unchecked", "Valid", "ViewsStale", "DataStale", "Obsolete") \
    X(ConfigComputedEnum, 3, "Value0", "Value1", "Value2") \
    X(ConfigItemEnum, 2, "Value0", "Value1") \
    X(ConfigLeafEnum, 2, "Value0", "Value1") \
    X(ConfigFamilyEnum, 3, "Value0", "Value1", "Value2") \
    X(ConfigSwitchEnum, 2, "First", "Second") \
    X(PairNodeComputedEnum, 7, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6") \
    X(PairNodeEnum, 3, "Value0", "Value1", "Value2") \
    X(SubNodeSlotEnum, 4, "GateA", "GateB", "GateC", "GateI") \
    X(RegistryNodeEnum, 8, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7") \
    X(LeafAttribute, 6, "Plain", "Special", "Spare", "Derived", "Reference", "Holder") \
    X(CursorPrimaryEnum, 17, "None", "Cartesian", "SegmentLine", "Angular", "Freehand", "Gate", "RectBox", "AngularBox", "ExtractionBox", "Hyperbolic", "FrameExtractor", "LinkedCrosshair", "CorrectionCurve", "RecordedCurve", "ComputedCurve", "ScanGate", "HoverCrosshair") \
    X(CursorSecondaryEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(CursorNamedEnum, 14, "Amplitude", "Position", "SoundPath", "Depth", "SurfaceDistance", "Thickness", "Time", "Index", "Scan", "Angle", "Distance", "Area", "Length", "Height") \
    X(CursorNodeEnum, 5, "Value0", "Value1", "Value2", "Value3", "Value4") \
    X(CursorNodeFlagEnum, 2, "Value0", "Value1") \
    X(ViewTypeEnum, 47, VORLAN_VIEW_TYPE_NAMES, "GeometryViewKind46") \
    X(ViewStateFirstEnum, 12, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7", "Value8", "Value9", "Value10", "Value11") \
    X(ViewStateSecondEnum, 5, "Value0", "Value1", "Value2", "Value3", "Value4") \
    X(ViewStateFourthEnum, 2, "Value0", "Value1") \
    X(ViewStateFifthEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(ViewStateSixthEnum, 2, "Value0", "Value1") \
    X(ViewStateSeventhEnum, 2, "Value0", "Value1") \
    X(ViewStateEighthEnum, 5, "Value0", "Value1", "Value2", "Value3", "Value4") \
    X(ViewStateEnum, 2, "Value0", "Value1") \
    X(ViewStateDerivedEnum, 2, "Value0", "Value1") \
    X(ViewStateBaseEnum, 3, "Value0", "Value1", "Value2") \
    X(ViewLeafEnum, 10, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7", "Value8", "Value9") \
    X(ViewSettingsEnumA, 8, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7") \
    X(ViewSettingsEnumB, 4, "Value0", "Value1", "Value2", "Value3") \
    X(ViewSettingsEnumC, 5, "Value0", "Value1", "Value2", "Value3", "Value4") \
    X(ViewSettingsEnumD, 3, "Value0", "Value1", "Value2") \
    X(ViewSettingsEnumE, 46, VORLAN_VIEW_TYPE_NAMES) \
    X(UnitSystemEnum, 2, "Metric", "Imperial") \
    X(BackgroundMode, 2, "White", "Black") \
    X(UiLanguage, 12, "English", "French", "German", "Spanish", "Italian", "Portuguese", "Russian", "Chinese", "Japanese", "Korean", "Polish", "Czech") \
    X(CsvExportContent, 2, "ConfigurationDetails", "Data") \
    X(PrefsUnitFactorEnum, 3, "Value0", "Value1", "Value2") \
    X(PrefsChoiceEnum, 12, "Value0", "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7", "Value8", "Value9", "Value10", "Value11") \
    X(PrefsDependentEnum, 4, "Value0", "Value1", "Value2", "Value3") \
    X(PrefsFourthEnum, 3, "Value0", "Value1", "Value2") \
    X(PrefsMigratedEnum, 3, "Value0", "Value1", "Value2") \
    X(ParamKindEnum, 9, "Node", "Leaf", "Derived", "List", "Value", "Reference", "Computed", "Holder", "Stamp") \
    X(XmlLevelEnum, 5, "ExternalFile", "Plain", "Persistent", "StateCopy", "Diagnostic") \
    X(LinkKind, 10, "path index", "step index", "unit-scaled value", "view y position", "x index", "y index", "scan x", "scan y", "scan z", "path distance")
// clang-format on

namespace hmi::param {

// The place of each enumeration's row in the catalogue.
enum class CatalogueIndex {
#define VORLAN_ENUM_INDEX(Name, ...) Name,
    VORLAN_ENUMERATIONS(VORLAN_ENUM_INDEX)
#undef VORLAN_ENUM_INDEX
};

// Every value has its name, but for the last one, which may stand for "none".
#define VORLAN_ENUM_DECLARE(Name, Count, ...)                                                   \
    enum Name : qint32 {};                                                                     \
    template <>                                                                                \
    struct EnumInfo<Name>                                                                      \
    {                                                                                          \
        static constexpr int count = Count;                                                    \
        static constexpr int index = int(CatalogueIndex::Name);                                \
        static constexpr const char* nameList[] = {__VA_ARGS__};                               \
        static const char* const* names() { return nameList; }                                \
        static constexpr int nameCount() { return int(std::size(nameList)); }                  \
        static_assert(count >= 2 && int(std::size(nameList)) >= count - 1, #Name " lacks names"); \
    };                                                                                         \
    template <>                                                                                \
    struct IsCataloguedEnum<Name> : std::true_type                                             \
    {                                                                                          \
    };                                                                                         \
    template <>                                                                                \
    struct StoredValueTypeName<Name>                                                           \
    {                                                                                          \
        static constexpr char text[] = "param::" #Name;                                        \
    };
VORLAN_ENUMERATIONS(VORLAN_ENUM_DECLARE)
#undef VORLAN_ENUM_DECLARE

// Registers every enumeration of the catalogue with the metatype system, its stream
// operators and its names; run by the start-up registration of the parameter core.
void registerCatalogueEnumerations();

// One enumeration's row as code that treats every enumeration alike reads it: its
// number of values, its registered metatype, its names and its stored type name.
struct EnumRow
{
    int count = 0;
    int metaTypeId = 0;
    const QStringList* names = nullptr;
    const QString* typeName = nullptr; // "param::<Name>"
    QList<QPair<QString, QVariant>> values; // every value with its text, in value order

    // The value's name, or "Type::n(BAD)" for a value without one.
    QString text(qint32 value) const;
    // A variant of the enumeration holding value; the value of such a variant.
    QVariant variant(qint32 value) const;
    static qint32 valueOf(const QVariant& variant);
};

// The row of EnumInfo<E>::index; registers the enumeration on first use.
const EnumRow& enumRow(int index);

} // namespace hmi::param

#define VORLAN_ENUM_METATYPE(Name, ...) VORLAN_DECLARE_ENUM_METATYPE(Name)
VORLAN_ENUMERATIONS(VORLAN_ENUM_METATYPE)
#undef VORLAN_ENUM_METATYPE
