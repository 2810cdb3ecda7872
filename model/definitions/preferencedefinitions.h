#pragma once
// The parameter definitions of the preferences section ("prefs"): one definition per
// preference, the annotation column groups and their column flags. The section builds
// its children from the placements of `PreferenceDefinitions::table`, in place order;
// the child names are the preference keys of the stored preferences document.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/noderef.h"

// X(Name, Base): one definition class per row, in the order of the table's rows (the
// section's children in place order), then the rows of the classes that add members.
#define VORLAN_PREFERENCE_DEFINITIONS(X)                                                                               \
    X(BackgroundMode, ParameterLeaf<param::BackgroundModeLeaf>)                                                        \
    X(Language, ParameterLeaf<param::LanguageLeaf>)                                                                    \
    X(MarkerFileEmpty, ParameterLeaf<param::BooleanLeaf>)                                                              \
    X(DateFormat, ParameterLeaf<param::ValueLeaf<param::PrefsFourthEnum>>)                                             \
    X(OptionFlag1, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(DefaultPalette, ParameterLeaf<param::StringLeaf>)                                                                \
    X(DefaultDepthPalette, ParameterLeaf<param::StringLeaf>)                                                           \
    X(OptionText1, ParameterLeaf<param::StringLeaf>)                                                                   \
    X(OptionFlag2, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(SelectorA, ParameterLeaf<param::ValueLeaf<param::PrefsChoiceEnum>>)                                              \
    /* built by the section with selectorA as its choice */                                                            \
    X(SelectorB, ParameterLeaf<param::DependentChoiceLeaf>)                                                            \
    X(OptionFlag3, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(ReportMode, ParameterLeaf<param::MigratedChoiceLeaf>)                                                            \
    X(ReportSection1, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection2, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection3, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection4, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection5, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection6, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection7, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection8, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportSection9, ParameterLeaf<param::BooleanLeaf>)                                                               \
    X(ReportLogo, ParameterLeaf<param::StringLeaf>)                                                                    \
    X(ReportSection10, ParameterLeaf<param::BooleanLeaf>)                                                              \
    X(SelectorC, ParameterLeaf<param::ValueLeaf<param::CsvExportContent>>)                                             \
    X(PartRepeatCount, ParameterLeaf<param::IntegerLeaf>)                                                              \
    X(SceneDetailLevel, ParameterLeaf<param::IntegerLeaf>)                                                             \
    X(AnalysisReplayFrameRate, ParameterLeaf<param::RealLeaf>)                                                         \
    /* directly over its value leaf: a plain leaf (attribute 0), not a parameter leaf */                               \
    X(UnitScale, param::UnitFactorLeaf)                                                                                \
    /* given its initial value by the section, from the unit system */                                                 \
    X(UnitRoundedValue, ParameterLeaf<param::LengthLeaf>)                                                              \
    /* how the 3D views draw the part's mesh; the part's display node follows it */                                    \
    X(PartMeshDisplay, ParameterLeaf<param::IntegerLeaf>)
#define VORLAN_PREFERENCE_CLASS_DEFINITIONS(X)                                                                         \
    X(StartupReference, param::NodeRef<double>)                                                                        \
    X(AnnotationColumns, param::Param)                                                                                 \
    X(AnnotationColumnList, param::Param)                                                                              \
    X(BoxColumns, param::Param)                                                                                        \
    X(EvaluationColumns, param::Param)                                                                                 \
    X(BoundColumns, param::Param)                                                                                      \
    X(ColumnFlag, ParameterLeaf<param::BooleanLeaf>)

namespace hmi::model {

struct PreferenceDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_PREFERENCE_DEFINITIONS(VORLAN_DEFINITION_ROW)
        VORLAN_PREFERENCE_CLASS_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace prefs {

using namespace hmi::param;
template <typename Base, int Index>
using Definition = Defined<Base, PreferenceDefinitions, Index>;
using P = PreferenceDefinitions;

#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Definition<Base, P::Name>;
VORLAN_PREFERENCE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS

// Mirrors the first element of the start-up list; stored in the preferences document
// like a value parameter.
class StartupReference : public Definition<NodeRef<double>, P::StartupReference>
{
    using Base = Definition<NodeRef<double>, P::StartupReference>;

public:
    using Base::Base;
    QDomElement toXml(XmlContext& context) const override { return valueXml(context); }
    bool hasOwnXml() const override { return true; }
};

} // namespace prefs

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, PreferenceDefinitions, PreferenceDefinitions::Name)
VORLAN_PREFERENCE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
VORLAN_PREFERENCE_CLASS_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
