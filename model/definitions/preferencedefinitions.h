#pragma once
// The parameter definitions of the preferences section ("prefs"): one definition per
// preference, the annotation column groups and their column flags. The section builds
// its children from the placements of `PreferenceDefinitions::table`, in place order;
// the child names are the preference keys of the stored preferences document.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/noderef.h"

namespace hmi::model {

struct PreferenceDefinitions
{
    enum Row {
        BackgroundMode,
        Language,
        MarkerFileEmpty,
        DateFormat,
        OptionFlag1,
        DefaultPalette,
        DefaultDepthPalette,
        OptionText1,
        OptionFlag2,
        SelectorA,
        SelectorB,
        OptionFlag3,
        ReportMode,
        ReportSection1,
        ReportSection2,
        ReportSection3,
        ReportSection4,
        ReportSection5,
        ReportSection6,
        ReportSection7,
        ReportSection8,
        ReportSection9,
        ReportLogo,
        ReportSection10,
        SelectorC,
        PartRepeatCount,
        SceneDetailLevel,
        AnalysisReplayFrameRate,
        UnitScale,
        UnitRoundedValue,
        StartupReference,
        AnnotationColumns,
        AnnotationColumnList,
        PositionColumns,
        AmplitudeColumns,
        RecordColumns,
        ColumnFlag,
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

using BackgroundMode = Definition<ParameterLeaf<BackgroundModeLeaf>, P::BackgroundMode>;
using Language = Definition<ParameterLeaf<LanguageLeaf>, P::Language>;
using MarkerFileEmpty = Definition<ParameterLeaf<BooleanLeaf>, P::MarkerFileEmpty>;
using DateFormat = Definition<ParameterLeaf<ValueLeaf<PrefsFourthEnum>>, P::DateFormat>;
using OptionFlag1 = Definition<ParameterLeaf<BooleanLeaf>, P::OptionFlag1>;
using DefaultPalette = Definition<ParameterLeaf<StringLeaf>, P::DefaultPalette>;
using DefaultDepthPalette = Definition<ParameterLeaf<StringLeaf>, P::DefaultDepthPalette>;
using OptionText1 = Definition<ParameterLeaf<StringLeaf>, P::OptionText1>;
using OptionFlag2 = Definition<ParameterLeaf<BooleanLeaf>, P::OptionFlag2>;
using SelectorA = Definition<ParameterLeaf<ValueLeaf<PrefsChoiceEnum>>, P::SelectorA>;
// Built by the section with selectorA as its choice.
using SelectorB = Definition<ParameterLeaf<DependentChoiceLeaf>, P::SelectorB>;
using OptionFlag3 = Definition<ParameterLeaf<BooleanLeaf>, P::OptionFlag3>;
using ReportMode = Definition<ParameterLeaf<MigratedChoiceLeaf>, P::ReportMode>;
using ReportSection1 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection1>;
using ReportSection2 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection2>;
using ReportSection3 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection3>;
using ReportSection4 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection4>;
using ReportSection5 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection5>;
using ReportSection6 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection6>;
using ReportSection7 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection7>;
using ReportSection8 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection8>;
using ReportSection9 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection9>;
using ReportLogo = Definition<ParameterLeaf<StringLeaf>, P::ReportLogo>;
using ReportSection10 = Definition<ParameterLeaf<BooleanLeaf>, P::ReportSection10>;
using SelectorC = Definition<ParameterLeaf<ValueLeaf<CsvExportContent>>, P::SelectorC>;
using PartRepeatCount = Definition<ParameterLeaf<IntegerLeaf>, P::PartRepeatCount>;
using SceneDetailLevel = Definition<ParameterLeaf<IntegerLeaf>, P::SceneDetailLevel>;
using AnalysisReplayFrameRate = Definition<ParameterLeaf<RealLeaf>, P::AnalysisReplayFrameRate>;
// Directly over its value leaf: a plain leaf (attribute 0), not a parameter leaf.
using UnitScale = Definition<UnitFactorLeaf, P::UnitScale>;
// Given its initial value by the section, from the unit system.
using UnitRoundedValue = Definition<ParameterLeaf<LengthLeaf>, P::UnitRoundedValue>;

// Mirrors the first element of the start-up list; stored in the preferences document
// like a value parameter.
class StartupReference : public Definition<NodeRef<double>, P::StartupReference>
{
    using Base = Definition<NodeRef<double>, P::StartupReference>;

public:
    using Base::Base;
    QDomElement toXml(XmlContext& context) const override { return Leaf::toXml(context); }
};

} // namespace prefs
} // namespace hmi::model
