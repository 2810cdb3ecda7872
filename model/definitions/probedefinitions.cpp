/*
 * Holds the constant tables that describe the parameters of a probe, of its element mask, of its
 * geometry node and of a reference to a probe. The row arrays give texts, defaults, limits and
 * flags; the placement arrays say which row stands at which place and under which child name. The
 * arrays have internal linkage, so other units reach them through the static rows and table
 * members set here. A row is known by its position, so each row array must keep the order of its
 * enumerators. The row macros then instantiate the definition classes of the probe and of its
 * geometry node, one per row.
 */
#include "model/definitions/probedefinitions.h"
#include "model/definitions/probegeometrydefinitions.h"

#include "param/derivedleaf_impl.h"

#include <iterator>

namespace hmi::param {
// Explicit instantiation: it emits the members of this specialisation into this object file, so
// units that see only the template's declaration can link against them. The member definitions
// must be visible at this point, and a program may hold only one such instantiation definition for
// the same arguments. It sits in hmi::param because the language ties an instantiation to the
// template's own namespace.
template class DerivedLeaf<ProbeComputedEnum>;
}

namespace hmi::model {

namespace {

using Row = DefinitionRow;
using D = ProbeDefinitions;

// The open constants of the probe's rows.
constexpr double c1 = 0.01;                    // smallest element size; the lengths' step
// Used twice over: as the default of both element sizes and as the minimum of both pitches, so
// raising it also raises the smallest pitch. The pitch defaults, c4 and the literal 1.0 of the
// secondary pitch, have to stay at or above it. Being a constant, it cannot by itself hold a pitch
// above an element size that was enlarged later.
constexpr double c2 = D::sizePrimaryDefault;   // element size; smallest pitch
// Default for both axes. The margin rows take 0.0 as their minimum, not c1, so a housing that ends
// flush with the outer elements is in range, while the step is still c1.
constexpr double c3 = D::marginPrimaryDefault; // edge margins
// Serves the primary axis only; the row of the secondary pitch writes its own default of 1.0. It
// must not fall below c2, the minimum in the same row.
constexpr double c4 = D::pitchPrimaryDefault;  // primary pitch
// Must not fall below c6, the minimum in the same row, or the default would lie outside its own
// range.
constexpr double c5 = D::frequencyDefault;
// A replacement must stay above zero, because a frequency of 0 would leave that division without a
// usable result. The row sets no maximum.
constexpr double c6 = 1.0e3;                   // lowest frequency: the pulse width divides by it
// Unlike an element size, which cannot go below 0.01, this length may be exactly zero.
constexpr double c7 = 0.0;                     // auxiliary length: lowest value and step
// Step of the auxiliary length, ten times coarser than the 0.01 that element sizes, margins and
// pitches use.
constexpr double c8 = 0.1;
constexpr int pulseWidthDecimals = 2;
// Applied with both signs, so the range runs from -1000000 to 1000000: a curve table whose largest
// key is negative is still in range, and so is the 0 that stands for no table.
constexpr double wedgeValueBound = 1.0e6;

// QT_TRANSLATE_NOOP leaves the literal unchanged and only marks it for extraction under the
// context ProbeNode; a lookup must use the same context or it finds no translation. Texts written
// inside a row have the row's full name as context instead, so moving a text between a row and a
// shared constant changes its context and detaches its existing translations.
constexpr char lockedRemark[] = QT_TRANSLATE_NOOP("ProbeNode", "Fixed while the probe's curve table holds entries.");
// Shared by the element size rows of both axes, so a change of wording reaches both.
constexpr char sizeRemark[] = QT_TRANSLATE_NOOP("ProbeNode", "Taken from the probe's data sheet.");
// Shared by the margin rows of both axes; it must therefore not name an axis.
constexpr char marginRemark[] = QT_TRANSLATE_NOOP("ProbeNode", "Housing beyond the outer elements.");
// States a relation between two parameters. The pitch rows themselves can only hold the fixed
// minimum c2, which equals the default element size and not the current one.
constexpr char pitchRemark[] = QT_TRANSLATE_NOOP("ProbeNode", "At least the element size.");
// Used for the serial number and the maker. The model has the locked remark instead, because it is
// fixed together with the frequency and the auxiliary length.
constexpr char identityRemark[] = QT_TRANSLATE_NOOP("ProbeNode", "Free text describing the probe.");
// The number is written out in the text, whereas the count rows take their bound from
// D::elementPositions. A change of that constant needs this text, the texts of ElementOffset and
// their translations changed by hand.
constexpr char countRemark[] = QT_TRANSLATE_NOOP("ProbeNode", "A probe has at most 128 elements.");

// One row per enumerator of D, in the same order; a row with only a name adds no texts or limits.
// Some limits depend on other parameters, and a row can hold just the fixed part. ElementOffset
// has a minimum of 0 but no maximum, since the upper end depends on the count: 32 elements
// starting at position 96 fill 96 to 127 exactly, and 97 would be one too far. Likewise 100
// elements in 2 rows keep each count within 128 although they make 200, which is why the total has
// limits of its own.
constexpr Row probeRows[] = {
    Row("ProbeNode::Locked"),
    Row("ProbeNode::PairedSlots"),
    Row("ProbeNode::ElementShape"),
    Row("ProbeNode::UsageKind")
        .label(QT_TRANSLATE_NOOP("ProbeNode::UsageKind", "Probe use"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::UsageKind", "How the probe is used; sets its type, slots and element shape."))
        .noteText(QT_TRANSLATE_NOOP("ProbeNode::UsageKind", "Fixed while the probe is locked.")),
    Row("ProbeNode::AssignedSlot")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::AssignedSlot", "Slot"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::AssignedSlot", "The instrument slot the probe is connected to."))
        .noteText(QT_TRANSLATE_NOOP("ProbeNode::AssignedSlot", "A paired probe takes two slots."))
        .defaultValue(0),
    Row("ProbeNode::InfoText1")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::InfoText1", "Model"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText1", "Model of the probe."))
        .noteText(lockedRemark)
        .defaultText("Custom")
        .flags(0x2),
    Row("ProbeNode::Frequency")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::Frequency", "Frequency"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::Frequency", "Centre frequency of the probe."))
        .noteText(lockedRemark)
        .defaultValue(c5)
        .minimum(c6)
        .decimals(-4),
    Row("ProbeNode::InfoText2")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::InfoText2", "Serial number"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText2", "Serial number of the probe."))
        .noteText(identityRemark)
        .flags(0x2),
    Row("ProbeNode::InfoText3")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::InfoText3", "Maker"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText3", "Maker of the probe."))
        .noteText(identityRemark)
        .flags(0x2),
    Row("ProbeNode::InfoText4")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::InfoText4", "Remark"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::InfoText4", "A free remark on the probe.")),
    Row("ProbeNode::PulseWidthMode")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::PulseWidthMode", "Pulse width mode"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PulseWidthMode", "Whether the pulse width follows the frequency."))
        .noteText(QT_TRANSLATE_NOOP("ProbeNode::PulseWidthMode", "A new probe starts with its product's mode.")),
    Row("ProbeNode::PulseWidth")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::PulseWidth", "Pulse width"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PulseWidth", "Width of the transmitted pulse."))
        .noteText(QT_TRANSLATE_NOOP("ProbeNode::PulseWidth", "At most the product's limit and two half periods."))
        .minimum(D::pulseWidthMinimum)
        .decimals(pulseWidthDecimals)
        .flags(0x24),
    Row("ProbeNode::ElementSizePrimary")
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementSizePrimary", "Size of an element along the primary axis."))
        .noteText(sizeRemark)
        .defaultValue(c2)
        .minimum(c1)
        .step(c1),
    Row("ProbeNode::ElementSizeSecondary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementSizeSecondary", "Element size (secondary)"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementSizeSecondary", "Secondary element size"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementSizeSecondary", "Size of an element along the secondary axis."))
        .noteText(sizeRemark)
        .defaultValue(c2)
        .minimum(c1)
        .step(c1),
    Row("ProbeNode::EdgeMarginPrimary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginPrimary", "Edge margin (primary)"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginPrimary", "Primary edge margin"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginPrimary", "Housing beyond the outer elements along the primary axis."))
        .noteText(marginRemark)
        .defaultValue(c3)
        .minimum(0.0)
        .step(c1),
    Row("ProbeNode::EdgeMarginSecondary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginSecondary", "Edge margin (secondary)"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginSecondary", "Secondary edge margin"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::EdgeMarginSecondary", "Housing beyond the outer elements along the secondary axis."))
        .noteText(marginRemark)
        .defaultValue(c3)
        .minimum(0.0)
        .step(c1),
    Row("ProbeNode::PitchPrimary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::PitchPrimary", "Pitch (primary)"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::PitchPrimary", "Primary pitch"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PitchPrimary", "Distance between element centres along the primary axis."))
        .noteText(pitchRemark)
        .defaultValue(c4)
        .minimum(c2)
        .step(c1),
    Row("ProbeNode::PitchSecondary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::PitchSecondary", "Pitch (secondary)"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::PitchSecondary", "Secondary pitch"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::PitchSecondary", "Distance between element centres along the secondary axis."))
        .noteText(pitchRemark)
        .defaultValue(1.0)
        .minimum(c2)
        .step(c1),
    Row("ProbeNode::ElementCountPrimary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementCountPrimary", "Elements (primary)"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementCountPrimary", "Primary elements"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementCountPrimary", "Number of elements along the primary axis."))
        .noteText(countRemark)
        .defaultValue(32)
        .maximum(D::elementPositions)
        .minimum(1)
        .step(1),
    Row("ProbeNode::ElementCountSecondary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementCountSecondary", "Elements (secondary)"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementCountSecondary", "Secondary elements"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementCountSecondary", "Number of element rows along the secondary axis."))
        .noteText(QT_TRANSLATE_NOOP("ProbeNode::ElementCountSecondary", "Only a dual-row probe has more than one row."))
        .defaultValue(2)
        .maximum(D::elementPositions),
    // The limits are kept: a total above 128 makes the probe invalid.
    Row("ProbeNode::ElementCountTotal")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementCountTotal", "Elements"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementCountTotal", "Element count"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementCountTotal", "Number of elements of the probe."))
        .noteText(countRemark)
        .limits(0, D::elementPositions),
    Row("ProbeNode::ElementOffset")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementOffset", "First element"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::ElementOffset", "First element position"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ElementOffset", "Position of the probe's first element among the 128 positions."))
        .noteText(QT_TRANSLATE_NOOP("ProbeNode::ElementOffset", "The probe's elements must fit the 128 positions."))
        .minimum(0)
        .decimals(0),
    Row("ProbeNode::ProbeWidth")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ProbeWidth", "Probe width"))
        .unit(hmi::LengthMm)
        .decimals(2),
    Row("ProbeNode::ProbeLength")
        .label(QT_TRANSLATE_NOOP("ProbeNode::ProbeLength", "Probe length"))
        .unit(hmi::LengthMm)
        .decimals(2),
    Row("ProbeNode::ConventionalMode")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::ConventionalMode", "Conventional mode"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::ConventionalMode", "Mode of a conventional probe; 0 for every other probe."))
        .noteText(QT_TRANSLATE_NOOP("ProbeNode::ConventionalMode", "Follows the probe type.")),
    Row("ProbeNode::Caption").longLabel(QT_TRANSLATE_NOOP("ProbeNode::Caption", "Name")),
    Row("ProbeNode::AuxiliaryLength")
        .label(QT_TRANSLATE_NOOP("ProbeNode::AuxiliaryLength", "Auxiliary length"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::AuxiliaryLength", "A further length recorded with the probe."))
        .noteText(lockedRemark)
        .minimum(c7)
        .step(c8)
        .flags(0x4),
    Row("ProbeNode::WedgeOption")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::WedgeOption", "Wedge option"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::WedgeOption", "An option of the probe's wedge.")),
    Row("ProbeNode::WedgeState")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::WedgeState", "Wedge state"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::WedgeState", "Wedge"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::WedgeState", "0 without wedge, 1 with a wedge, 2 with a curve table."))
        .unit(0),
    Row("ProbeNode::WedgeValue")
        .longLabel(QT_TRANSLATE_NOOP("ProbeNode::WedgeValue", "Wedge value"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeNode::WedgeValue", "Curve table end"))
        .infoText(QT_TRANSLATE_NOOP("ProbeNode::WedgeValue", "The largest key of the curve table, 0 without one."))
        .limits(-wedgeValueBound, wedgeValueBound)
        .unit(0),
};
// Catches a row that was added to or dropped from one side only. It compares counts, not order:
// two swapped rows still compile, and each definition then gets the texts and limits of the other.
static_assert(std::size(probeRows) == ProbeDefinitions::RowCount);

// Places 2, 3, 28, 29, 30, 33 and 35 are the probe's own nodes.
// The definitions' namespace is opened for this table alone: the library compiles its
// sources in batches, where a directive in the unnamed namespace reaches the whole batch.
namespace probeplacements {
using namespace probe;
// Each entry gives the place, the child name, the row index and the function that creates the
// child. A null function leaves the building to the probe; only InfoText3 and InfoText4 are
// created straight from their definition classes, whose names come from namespace probe, while
// D::InfoText3 is just the index. Place and index differ: pairedSlots is row 1, counted from zero,
// but stands at place 4, because places 2 and 3 are taken by the probe's own nodes. A new entry
// needs a place that neither this list nor those nodes use.
constexpr DefinitionPlacement probePlacements[] = {
    {1, "locked", D::Locked, nullptr},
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
    {32, "auxiliaryLength", D::AuxiliaryLength, nullptr},
    {34, "wedgeOption", D::WedgeOption, nullptr},
    {36, "wedgeState", D::WedgeState, nullptr},
    {37, "wedgeValue", D::WedgeValue, nullptr},
};
} // namespace probeplacements
using probeplacements::probePlacements;

// The flags' texts take the element's number.
constexpr Row elementMaskRows[] = {
    Row("ElementMask::ElementMask")
        .longLabel(QT_TRANSLATE_NOOP("ElementMask::ElementMask", "Elements in use"))
        .infoText(QT_TRANSLATE_NOOP("ElementMask::ElementMask", "Which of the probe's elements take part in its scans."))
        .version(2),
    Row("ElementMask::ElementFlag")
        .longLabel(QT_TRANSLATE_NOOP("ElementMask::ElementFlag", "Element %1"))
        .infoText(QT_TRANSLATE_NOOP("ElementMask::ElementFlag", "Whether element %1 of the probe takes part in its scans."))
        .flags(0x6),
};
// The mask has one row and its flags share the other, so the number of rows does not grow with the
// number of elements. With the number 5 put in, the shared label reads "Element 5".
static_assert(std::size(elementMaskRows) == ElementMaskDefinitions::RowCount);

} // namespace

// The row list hands over a name and a base class, and the enumerator of that name becomes the
// template index. The preprocessor does not treat angle brackets as grouping, so a base type with
// a comma between template arguments would be split into two macro arguments; such a type needs an
// alias in the list.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, ProbeDefinitions, ProbeDefinitions::Name)
// Expands the macro above once per row of the list. It stands after the unnamed namespace is
// closed, so that the instantiations are made in hmi::model and not in a namespace private to this
// unit.
VORLAN_PROBE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ProbeDefinitions::rows = probeRows;
// The name equals the part before the colons in the row names and the translation context of the
// shared remarks, so the three must change together. Both counts are taken from the arrays, so a
// new row or placement is included without a further edit here.
const DefinitionTable ProbeDefinitions::table = {"ProbeNode", probeRows, int(std::size(probeRows)), probePlacements,
                                                 int(std::size(probePlacements))};

// The address of a static array is a constant expression, so this pointer is set before any
// dynamic initialisation runs. Static objects in other units can therefore read it whatever the
// order in which the units start up.
const DefinitionRow* const ElementMaskDefinitions::rows = elementMaskRows;
// The mask has no placement list. The null pointer and the count of 0 belong together: a loop
// bounded by the count never touches the pointer.
const DefinitionTable ElementMaskDefinitions::table = {"ElementMask", elementMaskRows, int(std::size(elementMaskRows)),
                                                       nullptr, 0};

// --- the probe's geometry node and the references to a probe --------------------------------------


namespace {

using GeometryDefs = ProbeGeometryDefinitions;

// Texts that take %1 get the number of the owning probe.
constexpr char userRemark[] = QT_TRANSLATE_NOOP("ProbeGeometryNode", "Measured on the probe's mounting.");
// Marks the computed values: both spans and the element height. Their rows set no default, limits
// or step, because the values come from the selected elements and are not typed in.
constexpr char derivedRemark[] = QT_TRANSLATE_NOOP("ProbeGeometryNode", "Follows the probe's selected elements.");
// Shared by OffsetPrimary and CentreX. It has no %1, so it reads the same for every probe; the
// probe's number appears in the label of the offset only.
constexpr char primaryText[] =
    QT_TRANSLATE_NOOP("ProbeGeometryNode", "Position of the probe's elements along its primary axis.");
// The counterpart for the other axis, shared by OffsetSecondary and CentreY. CentreZ has a text of
// its own, since it is a height and not a position along an axis.
constexpr char secondaryText[] =
    QT_TRANSLATE_NOOP("ProbeGeometryNode", "Position of the probe's elements along its secondary axis.");

// In place order.
constexpr Row geometryRows[] = {
    Row("ProbeGeometryNode::PairedProbe")
        .shortLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::PairedProbe", "Probe paired with probe %1"))
        .infoText(QT_TRANSLATE_NOOP("ProbeGeometryNode::PairedProbe",
                                    "The probe this one works with; two probes pair with each other only."))
        .noteText(QT_TRANSLATE_NOOP("ProbeGeometryNode::PairedProbe", "A probe cannot be paired with itself."))
        .flags(0x2),
    Row("ProbeGeometryNode::CouplingMode")
        .longLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::CouplingMode", "Coupling"))
        .shortLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::CouplingMode", "Probe coupling"))
        .infoText(QT_TRANSLATE_NOOP("ProbeGeometryNode::CouplingMode", "How the probe couples to the part."))
        .flags(0x2),
    Row("ProbeGeometryNode::ContactGapBase"),
    Row("ProbeGeometryNode::ContactGap")
        .longLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::ContactGap", "Gap of probe %1"))
        .infoText(QT_TRANSLATE_NOOP("ProbeGeometryNode::ContactGap", "Distance between the probe's face and the part."))
        .noteText(QT_TRANSLATE_NOOP("ProbeGeometryNode::ContactGap", "0 for a probe in contact."))
        .defaultValue(0.0)
        .minimum(0.0)
        .step(GeometryDefs::lengthStep)
        .flags(0x76),
    Row("ProbeGeometryNode::OffsetPrimary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::OffsetPrimary", "Primary offset of probe %1"))
        .infoText(primaryText)
        .noteText(userRemark)
        .defaultValue(0.0)
        .step(GeometryDefs::lengthStep)
        .flags(0x22),
    Row("ProbeGeometryNode::OffsetSecondary")
        .longLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::OffsetSecondary", "Secondary offset of probe %1"))
        .infoText(secondaryText)
        .noteText(userRemark)
        .defaultValue(0.0)
        .step(GeometryDefs::lengthStep)
        .flags(0x22),
    Row("ProbeGeometryNode::CentreX")
        .shortLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::CentreX", "Element centre X"))
        .infoText(primaryText)
        .noteText(userRemark)
        .defaultValue(0.0)
        .maximum(GeometryDefs::centreHighest)
        .minimum(GeometryDefs::centreLowest)
        .step(GeometryDefs::lengthStep)
        .flags(0x22),
    Row("ProbeGeometryNode::CentreY")
        .shortLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::CentreY", "Element centre Y"))
        .infoText(secondaryText)
        .noteText(userRemark)
        .defaultValue(0.0)
        .maximum(GeometryDefs::centreHighest)
        .minimum(GeometryDefs::centreLowest)
        .step(GeometryDefs::lengthStep)
        .flags(0x22),
    Row("ProbeGeometryNode::CentreZ")
        .shortLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::CentreZ", "Element centre Z"))
        .infoText(QT_TRANSLATE_NOOP("ProbeGeometryNode::CentreZ", "Height of the probe's elements above its face."))
        .noteText(userRemark)
        .defaultValue(0.0)
        .maximum(GeometryDefs::centreHighest)
        .minimum(GeometryDefs::centreLowest)
        .step(GeometryDefs::lengthStep)
        .flags(0x20),
    Row("ProbeGeometryNode::SpanPrimary")
        .shortLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::SpanPrimary", "Primary span"))
        .infoText(QT_TRANSLATE_NOOP("ProbeGeometryNode::SpanPrimary",
                                    "Distance between the outermost selected elements along the primary axis."))
        .noteText(derivedRemark)
        .flags(0x20),
    Row("ProbeGeometryNode::ElementHeight")
        .longLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::ElementHeight", "Element height of probe %1"))
        .infoText(QT_TRANSLATE_NOOP("ProbeGeometryNode::ElementHeight", "Height of the elements above the probe's face."))
        .noteText(derivedRemark)
        .decimals(1)
        .flags(0x22),
    Row("ProbeGeometryNode::SpanSecondary")
        .shortLabel(QT_TRANSLATE_NOOP("ProbeGeometryNode::SpanSecondary", "Secondary span"))
        .infoText(QT_TRANSLATE_NOOP("ProbeGeometryNode::SpanSecondary",
                                    "Distance between the outermost selected elements along the secondary axis."))
        .noteText(derivedRemark)
        .flags(0x20),
    Row("ProbeGeometryNode::HasElements").decimals(2),
    Row("ProbeGeometryNode::ProbeFrame"),
    Row("ProbeGeometryNode::ElementFrame"),
};
// Compares the count only; the order has to be kept by hand. There is one row more than there are
// placements below: ContactGapBase has a row but no place. So CouplingMode is row 1 at place 2,
// while ContactGap is row 3 at place 3, and a place must not be used as a row index.
static_assert(std::size(geometryRows) == ProbeGeometryDefinitions::RowCount);

// The node builds every child: most compute something or take the probe's number.
constexpr DefinitionPlacement geometryPlacements[] = {
    {1, "pairedProbe", GeometryDefs::PairedProbe, nullptr},     {2, "couplingMode", GeometryDefs::CouplingMode, nullptr},
    {3, "contactGap", GeometryDefs::ContactGap, nullptr},       {4, "offsetPrimary", GeometryDefs::OffsetPrimary, nullptr},
    {5, "offsetSecondary", GeometryDefs::OffsetSecondary, nullptr}, {6, "centreX", GeometryDefs::CentreX, nullptr},
    {7, "centreY", GeometryDefs::CentreY, nullptr},             {8, "centreZ", GeometryDefs::CentreZ, nullptr},
    {9, "spanPrimary", GeometryDefs::SpanPrimary, nullptr},     {10, "elementHeight", GeometryDefs::ElementHeight, nullptr},
    {11, "spanSecondary", GeometryDefs::SpanSecondary, nullptr}, {12, "hasElements", GeometryDefs::HasElements, nullptr},
    {13, "probeFrame", GeometryDefs::ProbeFrame, nullptr},      {14, "elementFrame", GeometryDefs::ElementFrame, nullptr},
};

// A reference needs one row, whose index is 0. The row name starts with ProbeRef although the
// owning class is called CodedReferenceDefinitions; the translation contexts follow the row name,
// so renaming the row without them would lose the translations.
constexpr Row referenceRows[] = {
    Row("ProbeRef::CodedParamRef")
        .longLabel(QT_TRANSLATE_NOOP("ProbeRef::CodedParamRef", "Probe"))
        .infoText(QT_TRANSLATE_NOOP("ProbeRef::CodedParamRef", "The probe this setting refers to."))
        .flags(0x6),
};
// With a single row, order cannot go wrong, and the count is all there is to check.
static_assert(std::size(referenceRows) == CodedReferenceDefinitions::RowCount);

} // namespace

// The same macro name as for the probe's rows, now bound to the geometry definitions. The #undef
// after the earlier use is required, because redefining a macro with a different body is an error.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ProbeGeometryDefinitions, ProbeGeometryDefinitions::Name)
// Covers each row of the list, placed or not: an instantiation depends on the row, not on a place
// in the node.
VORLAN_PROBE_GEOMETRY_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ProbeGeometryDefinitions::rows = geometryRows;
// The two counts differ here, 15 rows against 14 placements, so each must be paired with its own
// array; using the row count for the placements would read past their end.
const DefinitionTable ProbeGeometryDefinitions::table = {"ProbeGeometryNode", geometryRows, int(std::size(geometryRows)),
                                                         geometryPlacements, int(std::size(geometryPlacements))};
// As with the other rows pointers, both the pointer and the rows it points to are const, so the
// descriptions cannot be changed through it at run time.
const DefinitionRow* const CodedReferenceDefinitions::rows = referenceRows;
// No children are placed under a reference, hence the null list with a count of 0. The name
// matches the prefix of the single row.
const DefinitionTable CodedReferenceDefinitions::table = {"ProbeRef", referenceRows, int(std::size(referenceRows)),
                                                          nullptr, 0};

} // namespace hmi::model
