#pragma once
// The catalogue of the enumerations that the parameter tree carries as values: one
// row per enumeration with its number of values. The value names are rows of the
// catalogue's source file. Every enumeration is a plain 32-bit enumeration with the
// values 0..N-1 and no declared enumerators; code that branches on a value tests it
// through small predicates of its holder.

#include "param/enumnames.h"

// X(Name, number of values)
#define VORLAN_ENUMERATIONS(X) \
    X(InspectionFirstEnum, 4) \
    X(InspectionSecondEnum, 2) \
    X(AmplitudeDetectionModeEnum, 2) \
    X(InspectionLastEnum, 2) \
    X(InspectionComputedEnum, 2) \
    X(InspectionFlagEnum, 2) \
    X(InspectionObjectEnum, 4) \
    X(InspectionDerivedEnum, 7) \
    X(InspectionReferenceEnum, 3) \
    X(PartFlagEnum, 2) \
    X(PartEnum, 3) \
    X(ScanGeometryEnum, 3) \
    X(PathGeometryEnum, 3) \
    X(GeometryStatus, 30) \
    X(ScanKind, 4) \
    X(ScanFlagEnum, 2) \
    X(ScanDerivedEnum, 6) \
    X(ScanComputedEnum, 6) \
    X(ScanSwitchEnum, 2) \
    X(ScanListedEnum, 7) \
    X(ScanSourceEnum, 4) \
    X(ScanRecomputedEnum, 3) \
    X(ScanSelectorEnum, 4) \
    X(ScanWorkerEnum, 4) \
    X(ScanPresetEnum, 9) \
    X(ScanItemEnum, 2) \
    X(ScanConfigEnum, 2) \
    X(ScanCommonFirstEnum, 6) \
    X(ScanCommonEnum, 3) \
    X(LinkedLeafEnum, 4) \
    X(FileWorkerEnum, 3) \
    X(ProbeKind, 5) \
    X(ProbeWedgeMode, 3) \
    X(ProbeComputedEnum, 5) \
    X(ProbeScanCheckEnum, 5) \
    X(ProbeStoredDefaultEnum, 2) \
    X(ProbeSettingEnum, 8) \
    X(ProbeWedgeLinkEnum, 3) \
    X(WedgeKind, 3) \
    X(WedgeSettingEnum, 5) \
    X(EncoderModeEnum, 3) \
    X(EncoderFlagEnum, 2) \
    X(EncoderAxisEnum, 3) \
    X(EncoderAxisIdEnum, 2) \
    X(ConfigStateEnum, 4) \
    X(ConfigComputedEnum, 3) \
    X(ConfigItemEnum, 2) \
    X(ConfigLeafEnum, 2) \
    X(ConfigFamilyEnum, 3) \
    X(ConfigSwitchEnum, 2) \
    X(PairNodeComputedEnum, 7) \
    X(PairNodeEnum, 3) \
    X(SubNodeSlotEnum, 4) \
    X(RegistryNodeEnum, 8) \
    X(LeafAttribute, 6) \
    X(CursorPrimaryEnum, 17) \
    X(CursorSecondaryEnum, 4) \
    X(CursorNamedEnum, 14) \
    X(CursorNodeEnum, 5) \
    X(CursorNodeFlagEnum, 2) \
    X(ViewTypeEnum, 47) \
    X(ViewStateFirstEnum, 12) \
    X(ViewStateSecondEnum, 5) \
    X(ViewStateFourthEnum, 2) \
    X(ViewStateFifthEnum, 4) \
    X(ViewStateSixthEnum, 2) \
    X(ViewStateSeventhEnum, 2) \
    X(ViewStateEighthEnum, 5) \
    X(ViewStateEnum, 2) \
    X(ViewStateDerivedEnum, 2) \
    X(ViewStateBaseEnum, 3) \
    X(ViewLeafEnum, 10) \
    X(ViewSettingsEnumA, 8) \
    X(ViewSettingsEnumB, 4) \
    X(ViewSettingsEnumC, 5) \
    X(UnitSystemEnum, 2) \
    X(BackgroundMode, 2) \
    X(UiLanguage, 12) \
    X(CsvExportContent, 2) \
    X(PrefsUnitFactorEnum, 3) \
    X(PrefsChoiceEnum, 12) \
    X(PrefsDependentEnum, 4) \
    X(PrefsFourthEnum, 3) \
    X(PrefsMigratedEnum, 3) \
    X(ParamKindEnum, 9) \
    X(XmlLevelEnum, 5)

namespace hmi::param {

#define VORLAN_ENUM_DECLARE(Name, Count)                                                                               \
    enum Name : qint32 {};                                                                                             \
    template <>                                                                                                        \
    struct EnumInfo<Name>                                                                                              \
    {                                                                                                                  \
        static constexpr int count = Count;                                                                            \
        static const char* const* names();                                                                             \
        static int nameCount();                                                                                        \
    };                                                                                                                 \
    template <>                                                                                                        \
    struct IsCataloguedEnum<Name> : std::true_type                                                                     \
    {                                                                                                                  \
    };
VORLAN_ENUMERATIONS(VORLAN_ENUM_DECLARE)
#undef VORLAN_ENUM_DECLARE

// Registers every enumeration of the catalogue with the metatype system, its stream
// operators and its names; run by the start-up registration of the parameter core.
void registerCatalogueEnumerations();

} // namespace hmi::param

#define VORLAN_ENUM_METATYPE(Name, Count) VORLAN_DECLARE_ENUM_METATYPE(Name)
VORLAN_ENUMERATIONS(VORLAN_ENUM_METATYPE)
#undef VORLAN_ENUM_METATYPE
