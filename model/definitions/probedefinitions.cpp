#include "model/definitions/probedefinitions.h"

#include "param/derivedleaf_impl.h"

#include <iterator>

namespace hmi::param {
template class DerivedLeaf<ProbeComputedEnum>;
}

namespace hmi::model {

namespace {

using Row = DefinitionRow;
using D = ProbeDefinitions;

constexpr double lengthHighest = 1000.0;
constexpr double fineStep = 0.1;
constexpr char lockedRemark[] = QT_TRANSLATE_NOOP("ProbeNode", "Fixed while the probe's curve table holds entries.");
constexpr char describingText[] = QT_TRANSLATE_NOOP("ProbeNode", "Free text describing the probe.");

constexpr Row probeRows[] = {
    Row("ProbeNode::Locked")
        .label(QT_TRANSLATE_NOOP("ProbeNode::Locked", "Locked"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::Locked", "On while the probe's curve table holds entries.")),
    Row("ProbeNode::PairedSlots")
        .label(QT_TRANSLATE_NOOP("ProbeNode::PairedSlots", "Paired slots"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PairedSlots", "The probe takes two neighbouring slots.")),
    Row("ProbeNode::ElementShape")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ElementShape", "Element shape"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementShape", "Shape of the probe's elements.")),
    Row("ProbeNode::UsageKind")
        .label(QT_TRANSLATE_NOOP("ProbeNode::UsageKind", "Probe use"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::UsageKind", "How the probe is used; sets its type, slots and element shape.")),
    Row("ProbeNode::AssignedSlot")
        .label(QT_TRANSLATE_NOOP("ProbeNode::AssignedSlot", "Slot"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::AssignedSlot", "The instrument slot the probe is connected to.")),
    Row("ProbeNode::InfoText1")
        .label(QT_TRANSLATE_NOOP("ProbeNode::InfoText1", "Model"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText1", "Model of the probe."))
        .noteText(lockedRemark)
        .defaultText("Custom"),
    Row("ProbeNode::Frequency")
        .label(QT_TRANSLATE_NOOP("ProbeNode::Frequency", "Frequency"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::Frequency", "Centre frequency of the probe."))
        .noteText(lockedRemark)
        .defaultValue(D::frequencyDefault)
        .limits(1.0e3, 1.0e9)
        .step(1.0e5),
    Row("ProbeNode::InfoText2")
        .label(QT_TRANSLATE_NOOP("ProbeNode::InfoText2", "Serial number"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText2", "Serial number of the probe."))
        .noteText(lockedRemark),
    Row("ProbeNode::InfoText3")
        .label(QT_TRANSLATE_NOOP("ProbeNode::InfoText3", "Maker"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText3", "Maker of the probe."))
        .noteText(describingText),
    Row("ProbeNode::InfoText4")
        .label(QT_TRANSLATE_NOOP("ProbeNode::InfoText4", "Remark"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText4", "A free remark on the probe."))
        .noteText(describingText),
    Row("ProbeNode::PulseWidthMode")
        .label(QT_TRANSLATE_NOOP("ProbeNode::PulseWidthMode", "Pulse width mode"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PulseWidthMode", "Whether the pulse width follows the frequency.")),
    Row("ProbeNode::PulseWidth")
        .label(QT_TRANSLATE_NOOP("ProbeNode::PulseWidth", "Pulse width"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PulseWidth", "Width of the transmitted pulse."))
        .minimum(D::pulseWidthMinimum)
        .step(0.01),
    Row("ProbeNode::ElementSizePrimary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ElementSizePrimary", "Element size (primary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementSizePrimary", "Size of an element along the primary axis."))
        .noteText(lockedRemark)
        .limits(0.01, lengthHighest)
        .step(fineStep),
    Row("ProbeNode::ElementSizeSecondary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ElementSizeSecondary", "Element size (secondary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementSizeSecondary", "Size of an element along the secondary axis."))
        .noteText(lockedRemark)
        .limits(0.01, lengthHighest)
        .step(fineStep),
    Row("ProbeNode::EdgeMarginPrimary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginPrimary", "Edge margin (primary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginPrimary", "Housing beyond the outer elements along the primary axis."))
        .noteText(lockedRemark)
        .limits(0.0, lengthHighest)
        .step(fineStep),
    Row("ProbeNode::EdgeMarginSecondary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginSecondary", "Edge margin (secondary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginSecondary", "Housing beyond the outer elements along the secondary axis."))
        .noteText(lockedRemark)
        .limits(0.0, lengthHighest)
        .step(fineStep),
    Row("ProbeNode::PitchPrimary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::PitchPrimary", "Pitch (primary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PitchPrimary", "Distance between element centres along the primary axis."))
        .defaultValue(D::pitchPrimaryDefault)
        .limits(0.0, lengthHighest)
        .step(fineStep),
    Row("ProbeNode::PitchSecondary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::PitchSecondary", "Pitch (secondary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PitchSecondary", "Distance between element centres along the secondary axis."))
        .limits(0.0, lengthHighest)
        .step(fineStep),
    Row("ProbeNode::ElementCountPrimary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ElementCountPrimary", "Elements (primary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementCountPrimary", "Number of elements along the primary axis."))
        .defaultValue(32)
        .limits(1, D::elementPositions)
        .step(1),
    Row("ProbeNode::ElementCountSecondary")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ElementCountSecondary", "Elements (secondary)"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementCountSecondary", "Number of element rows along the secondary axis."))
        .defaultValue(2)
        .limits(0, D::elementPositions)
        .step(1),
    Row("ProbeNode::ElementCountTotal")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ElementCountTotal", "Elements"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementCountTotal", "Number of elements of the probe; at most 128."))
        .limits(0, D::elementPositions),
    Row("ProbeNode::ElementOffset")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ElementOffset", "First element"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementOffset", "Position of the probe's first element among the 128 positions."))
        .limits(0, D::elementPositions - 1)
        .step(1),
    Row("ProbeNode::ProbeWidth")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ProbeWidth", "Probe width"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ProbeWidth", "Extent of the probe along the secondary axis.")),
    Row("ProbeNode::ProbeLength")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ProbeLength", "Probe length"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ProbeLength", "Extent of the probe along the primary axis.")),
    Row("ProbeNode::ConventionalMode")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ConventionalMode", "Conventional mode"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ConventionalMode", "Mode of a conventional probe; 0 for every other probe.")),
    Row("ProbeNode::Caption")
        .label(QT_TRANSLATE_NOOP("ProbeNode::Caption", "Caption"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::Caption", "The probe's number and use.")),
    Row("ProbeNode::AuxiliaryLength")
        .label(QT_TRANSLATE_NOOP("ProbeNode::AuxiliaryLength", "Auxiliary length"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::AuxiliaryLength", "A further length recorded with the probe."))
        .limits(0.0, lengthHighest)
        .step(fineStep),
    Row("ProbeNode::WedgeOption")
        .label(QT_TRANSLATE_NOOP("ProbeNode::WedgeOption", "Wedge option"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::WedgeOption", "An option of the probe's wedge."))
        .noteText(lockedRemark),
    Row("ProbeNode::WedgeState")
        .label(QT_TRANSLATE_NOOP("ProbeNode::WedgeState", "Wedge state"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::WedgeState", "0 without wedge, 1 with a wedge, 2 with a curve table.")),
    Row("ProbeNode::WedgeValue")
        .label(QT_TRANSLATE_NOOP("ProbeNode::WedgeValue", "Wedge value"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::WedgeValue", "The largest key of the curve table, 0 without one.")),
};
static_assert(std::size(probeRows) == ProbeDefinitions::RowCount);

using namespace probe;
// Places 2, 3, 28, 29, 30, 33 and 35 are the probe's own nodes.
constexpr DefinitionPlacement probePlacements[] = {
    {1, "locked", D::Locked, &createDefinition<Locked>},
    {4, "pairedSlots", D::PairedSlots, nullptr},
    {5, "elementShape", D::ElementShape, nullptr},
    {6, "usageKind", D::UsageKind, nullptr},
    {7, "assignedSlot", D::AssignedSlot, nullptr},
    {8, "infoText1", D::InfoText1, nullptr},
    {9, "frequency", D::Frequency, nullptr},
    {10, "infoText2", D::InfoText2, nullptr},
    {11, "infoText3", D::InfoText3, &createDefinition<InfoText3>},
    {12, "infoText4", D::InfoText4, &createDefinition<InfoText4>},
    {13, "pulseWidthMode", D::PulseWidthMode, nullptr},
    {14, "pulseWidth", D::PulseWidth, nullptr},
    {15, "elementSizePrimary", D::ElementSizePrimary, nullptr},
    {16, "elementSizeSecondary", D::ElementSizeSecondary, nullptr},
    {17, "edgeMarginPrimary", D::EdgeMarginPrimary, nullptr},
    {18, "edgeMarginSecondary", D::EdgeMarginSecondary, nullptr},
    {19, "pitchPrimary", D::PitchPrimary, nullptr},
    {20, "pitchSecondary", D::PitchSecondary, nullptr},
    {21, "elementCountPrimary", D::ElementCountPrimary, nullptr},
    {22, "elementCountSecondary", D::ElementCountSecondary, nullptr},
    {23, "elementCountTotal", D::ElementCountTotal, nullptr},
    {24, "elementOffset", D::ElementOffset, nullptr},
    {25, "probeWidth", D::ProbeWidth, nullptr},
    {26, "probeLength", D::ProbeLength, nullptr},
    {27, "conventionalMode", D::ConventionalMode, nullptr},
    {31, "caption", D::Caption, nullptr},
    {32, "auxiliaryLength", D::AuxiliaryLength, &createDefinition<AuxiliaryLength, true>},
    {34, "wedgeOption", D::WedgeOption, nullptr},
    {36, "wedgeState", D::WedgeState, nullptr},
    {37, "wedgeValue", D::WedgeValue, nullptr},
};

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base) template class Defined<Base, ProbeDefinitions, ProbeDefinitions::Name>;
VORLAN_PROBE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ProbeDefinitions::rows = probeRows;
const DefinitionTable ProbeDefinitions::table = {"ProbeNode", probeRows, int(std::size(probeRows)), probePlacements,
                                                 int(std::size(probePlacements))};

} // namespace hmi::model
