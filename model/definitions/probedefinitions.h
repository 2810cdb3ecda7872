#pragma once
// The parameter definitions of a probe: its element layout along the primary and the
// secondary axis, frequency and pulse width, free texts, slot, the derived totals and
// extents, and the computed caption and wedge state. The probe node builds its
// children from the placements of `ProbeDefinitions::table`, in place order; the
// placements without creator are built by the probe with their rules.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_PROBE_DEFINITIONS(X)                                                                                    \
    X(Locked, param::BooleanLeaf)                                                                                      \
    X(PairedSlots, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(ElementShape, ParameterLeaf<param::ValueLeaf<param::ProbeWedgeLinkEnum>>)                                        \
    X(UsageKind, param::DerivedLeaf<param::ProbeComputedEnum>)                                                         \
    X(AssignedSlot, ParameterLeaf<param::ValueLeaf<param::ProbeScanCheckEnum>>)                                        \
    X(InfoText1, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(Frequency, param::FrequencyLeaf)                                                                                 \
    X(InfoText2, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(InfoText3, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(InfoText4, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(PulseWidthMode, ParameterLeaf<param::ValueLeaf<param::ProbeStoredDefaultEnum>>)                                  \
    X(PulseWidth, ParameterLeaf<param::TimeLeaf>)                                                                      \
    X(ElementSizePrimary, ParameterLeaf<param::LengthLeaf>)                                                            \
    X(ElementSizeSecondary, ParameterLeaf<param::LengthLeaf>)                                                          \
    X(EdgeMarginPrimary, ParameterLeaf<param::LengthLeaf>)                                                             \
    X(EdgeMarginSecondary, ParameterLeaf<param::LengthLeaf>)                                                           \
    X(PitchPrimary, ParameterLeaf<param::LengthLeaf>)                                                                  \
    X(PitchSecondary, ParameterLeaf<param::LengthLeaf>)                                                                \
    X(ElementCountPrimary, ParameterLeaf<param::IntegerLeaf>)                                                          \
    X(ElementCountSecondary, ParameterLeaf<param::IntegerLeaf>)                                                        \
    X(ElementCountTotal, param::DerivedLeaf<qint32>)                                                                   \
    X(ElementOffset, ParameterLeaf<param::IntegerLeaf>)                                                                \
    X(ProbeWidth, param::DerivedLeaf<double>)                                                                          \
    X(ProbeLength, param::DerivedLeaf<double>)                                                                         \
    X(ConventionalMode, ParameterLeaf<param::ValueLeaf<param::ProbeSettingEnum>>)                                      \
    X(Caption, param::DerivedLeaf<QString>)                                                                            \
    X(AuxiliaryLength, ParameterLeaf<param::LengthLeaf>)                                                               \
    X(WedgeOption, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(WedgeState, param::DerivedLeaf<qint32>)                                                                          \
    X(WedgeValue, param::DerivedLeaf<double>)

namespace hmi::model {

struct ProbeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_PROBE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount,
        // The children that are nodes of their own, in the same placement order.
        ProbeNumber = RowCount,
        ProbeType,
        ElementMask,
        Beam,
        Geometry,
        Wedges,
        WedgeSelection,
        ChildCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The model's fixed defaults and factors.
    static constexpr double sizePrimaryDefault = 0.5;
    static constexpr double sizeSecondaryDefault = 10.0;
    static constexpr float singleElementSizeDefault = 6.35f;
    static constexpr double marginPrimaryDefault = 1.0;
    static constexpr double marginSecondaryDefault = 1.0;
    static constexpr float pitchPrimaryDefault = 0.6f;
    static constexpr double frequencyDefault = 5.0e6;
    static constexpr double pulseWidthMinimum = 0.02;
    // F: frequencies in Hz divided by it are in MHz (so 1/f is in µs).
    static constexpr float frequencyScale = 1.0e6f;
    // H: half a period; also half the wedge's length in the curved-part projection.
    static constexpr float halfPeriod = 0.5f;
    // B: the longest pulse is this many half periods.
    static constexpr float pulseWidthBound = 2.0f;
    // The product's pulse-width limits are in ns.
    static constexpr float capabilityScale = 1000.0f;
    static constexpr int elementPositions = 128;
    // The auxiliary length shows the word for its default within this of it.
    static constexpr double defaultWordTolerance = 1e-6;
};

// The element mask and its flags: texts and identities.
struct ElementMaskDefinitions
{
    enum Row { Mask, Flag, RowCount };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace probe {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ProbeDefinitions, ProbeDefinitions::Name>;
VORLAN_PROBE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace probe

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, ProbeDefinitions, ProbeDefinitions::Name)
VORLAN_PROBE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
} // namespace hmi::model
