/*
 * Holds the constant texts, defaults, limits and flags of members of three scan kinds, as one row
 * array per scan. Each array follows the order of its Row enum in the header, so an enumerator
 * doubles as the index of its row. A second array per scan ties a number and a key name to a row.
 * The macros then expand the header's lists once more to instantiate the definition classes, and
 * the static members at the end publish the arrays, which are otherwise private to this source
 * file. A change to a list in the header therefore needs the matching row here, at the same
 * position.
 */
#include "model/definitions/scanvariantdefinitions.h"


#include <iterator>

namespace hmi::model {

namespace {

using VariantRow = DefinitionRow;

// The order is that of RangeScanDefinitions::Row: the two members from the header's list come
// first, then the three enumerators written out by hand. QT_TRANSLATE_NOOP leaves the text as it
// is and only marks it for extraction under the given context. Both steps use the context
// "ScanNodeVariantB" for "Step", so translators see one entry, while their other texts keep a
// context of their own. The limits take the lowest value first, as in -1.0e6 to 1.0e6 for the
// start. ArcStep sets only a minimum, 0.01, because its row has no constant for an upper limit.
constexpr VariantRow rangeScanRows[] = {
    VariantRow("ScanNodeVariantB::CurrentValue").flags(0x24),
    VariantRow("ScanNodeVariantB::GroupExtent").flags(0x24),
    VariantRow("ScanNodeVariantB::RangeStart")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantB::RangeStart", "Where the scan's first beam lies."))
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantB::RangeStart", "Beam start"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantB::RangeStart", "Steps by the beam step."))
        .defaultValue(RangeScanDefinitions::startDefault)
        .flags(0x6)
        .limits(RangeScanDefinitions::startLowest, RangeScanDefinitions::startHighest),
    // The beam step and the arc step share their name.
    VariantRow("ScanNodeVariantB::RangeStep")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantB::RangeStep", "Distance between two beams of the scan."))
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantB", "Step"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantB::RangeStep", "Fixed by the law table while the scan follows it."))
        .defaultValue(RangeScanDefinitions::stepDefault)
        .flags(0x4)
        .limits(RangeScanDefinitions::stepLowest, RangeScanDefinitions::stepHighest)
        .step(RangeScanDefinitions::stepIncrement),
    VariantRow("ScanNodeVariantB::ArcStep")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantB::ArcStep", "Distance between two beams along a curved part."))
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantB", "Step"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantB::ArcStep", "At most the part's thickness."))
        .defaultValue(RangeScanDefinitions::arcStepDefault)
        .flags(0x4)
        .minimum(RangeScanDefinitions::stepIncrement)
        .step(RangeScanDefinitions::stepIncrement),
};
// Compares only the number of rows, here 5 with RowCount 5. A missing or extra row stops the
// build, but two swapped rows still compile and would give each member the other's texts and
// limits.
static_assert(std::size(rangeScanRows) == RangeScanDefinitions::RowCount);

// SecondaryOption stands before PrimaryOption because the header's list has them that way; the
// placements further down number them the other way round. These rows carry a short and a long
// label where the range scan's rows have a single one. The info texts of the two options use the
// scan's context, the remaining texts the member's own, so moving a text to another context
// detaches its existing translation. MirroredValue starts at 0 within -1000 to 1000, in steps of
// 0.1.
constexpr VariantRow kindOneScanRows[] = {
    VariantRow("ScanNodeVariantA::SecondaryOption")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantA", "Takes the mirrored beams from the second probe's own laws."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::SecondaryOption", "Own laws"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::SecondaryOption", "Mirror with the second probe's laws"))
        .flags(0x6),
    VariantRow("ScanNodeVariantA::PrimaryOption")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantA", "Uses the second probe's beams as a mirror of the first probe's."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::PrimaryOption", "Mirror"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::PrimaryOption", "Mirror with the second probe"))
        .flags(0x6),
    VariantRow("ScanNodeVariantA::MirroredValue")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantA::MirroredValue", "The scan mode's value, as the mirror uses it."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::MirroredValue", "Mirrored value"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::MirroredValue", "Mirrored mode value"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantA::MirroredValue", "Follows the mode value; not editable."))
        .defaultValue(KindOneScanDefinitions::mirroredDefault)
        .limits(KindOneScanDefinitions::mirroredLowest, KindOneScanDefinitions::mirroredHighest)
        .step(KindOneScanDefinitions::mirroredStep),
    VariantRow("ScanNodeVariantA::CountedOption")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantA::CountedOption", "Applies the counted angle to every step."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::CountedOption", "Counted"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeVariantA::CountedOption", "Count the angle"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantA::CountedOption", "Needs a scan that counts more than one step."))
        .flags(0x6),
};
// RowCount follows the header's list by itself: a fifth X entry there makes it 5 while this array
// still has 4 rows, and the build stops until the row is added.
static_assert(std::size(kindOneScanRows) == KindOneScanDefinitions::RowCount);

// The times of the first and third depth share one text for their name, title and
// description.
constexpr VariantRow pitchCatchRows[] = {
    VariantRow("ScanNodeVariantC::TimeOfDepthA")
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantC::TimeOfDepthA", "Time of the start depth"))
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::TimeOfDepthA", "Time of the start depth"))
        .defaultValue(0.0)
        .flags(0x6)
        .decimals(2),
    VariantRow("ScanNodeVariantC::TimeOfDepthC")
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantC::TimeOfDepthC", "Time of the range"))
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::TimeOfDepthC", "Time of the range"))
        .defaultValue(0.0)
        .flags(0x6)
        .decimals(2),
    VariantRow("ScanNodeVariantC::FirstBeamRatio")
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantC::FirstBeamRatio", "First beam ratio"))
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::FirstBeamRatio",
                                    "Distance of the first beam from the part's wall, as a share of the wall."))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantC::FirstBeamRatio", "Percent of the wall thickness."))
        .decimals(2),
    VariantRow("ScanNodeVariantC::SeparationTime")
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantC::SeparationTime", "Lateral wave time"))
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::SeparationTime",
                                    "Time the sound takes straight from one probe to the other."))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantC::SeparationTime", "The probes' separation over the velocity."))
        .defaultValue(0.0)
        .flags(0x6)
        .decimals(3),
    VariantRow("ScanNodeVariantC::WindowMode")
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowMode", "Window mode"))
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowMode", "How the time window is applied."))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowMode", "Applies while the window is on."))
        .limits(0.0, 1.0)
        .defaultValue(1.0)
        .flags(0x66),
    VariantRow("ScanNodeVariantC::WindowFlag")
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowFlag", "Window marker"))
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowFlag", "Marks the time window in the views."))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowFlag", "Follows the window switch."))
        .flags(0x57),
    VariantRow("ScanNodeVariantC::FirstBeamDistance")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::FirstBeamDistance",
                                    "Distance from the probes' centre to where the first beam reaches the wall."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeVariantC::FirstBeamDistance", "First beam"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeVariantC::FirstBeamDistance", "First beam distance"))
        .decimals(2),
    VariantRow("ScanNodeVariantC::WindowEnabled")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowEnabled", "Limits the acquisition to a time window."))
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowEnabled", "Time window"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantC::WindowEnabled", "The window's settings apply while it is on."))
        .flags(0x57),
};
// Eight rows are expected. FirstBeamRatio and FirstBeamDistance set neither a default nor flags,
// so they keep whatever a fresh DefinitionRow holds. WindowMode is row 4 and WindowFlag row 5, and
// exchanging them would pass this check although their limits and defaults differ.
static_assert(std::size(pitchCatchRows) == PitchCatchDefinitions::RowCount);

using RangeRows = RangeScanDefinitions;
using PitchRows = PitchCatchDefinitions;
// The scans build their members themselves; these are the places of the ones defined here.
constexpr DefinitionPlacement rangeScanPlacements[] = {
    {2, "beamStep", RangeRows::RangeStep, nullptr},
    {3, "arcStep", RangeRows::ArcStep, nullptr},
    {4, "beamStart", RangeRows::RangeStart, nullptr},
    {9, "currentValue", RangeRows::CurrentValue, nullptr},
    {10, "groupExtent", RangeRows::GroupExtent, nullptr},
};
using KindOneRows = KindOneScanDefinitions;
// Entries run by their leading number, not by row: number 1 names row 1 (PrimaryOption) and number
// 2 names row 0 (SecondaryOption). Naming the row by enumerator keeps the link right when the
// header's list is reordered together with the rows. Number 4 has no entry because no row here
// belongs to it.
constexpr DefinitionPlacement kindOneScanPlacements[] = {
    {1, "primaryOption", KindOneRows::PrimaryOption, nullptr},
    {2, "secondaryOption", KindOneRows::SecondaryOption, nullptr},
    {3, "mirroredCommonValue", KindOneRows::MirroredValue, nullptr},
    {5, "countedOption", KindOneRows::CountedOption, nullptr},
};
// The numbers have gaps and differ from the row indexes: 11 leads to WindowEnabled, the last row
// (7), while 13 and 14 lead to rows 4 and 5. Each of the eight rows is named once.
constexpr DefinitionPlacement pitchCatchPlacements[] = {
    {1, "timeOfDepthA", PitchRows::TimeOfDepthA, nullptr},     {3, "timeOfDepthC", PitchRows::TimeOfDepthC, nullptr},
    {6, "firstBeamDistance", PitchRows::FirstBeamDistance, nullptr},
    {7, "firstBeamRatio", PitchRows::FirstBeamRatio, nullptr}, {9, "separationTime", PitchRows::SeparationTime, nullptr},
    {11, "windowEnabled", PitchRows::WindowEnabled, nullptr},
    {13, "windowMode", PitchRows::WindowMode, nullptr},         {14, "windowFlag", PitchRows::WindowFlag, nullptr},
};

} // namespace

// The row is qualified with its struct because the enumerators live in that struct's scope and the
// three scans each have their own Row. The macro is undefined and redefined for each scan, since
// only the struct's name changes. A Base with a comma outside parentheses, such as a template with
// two arguments, would be split into two macro arguments.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, RangeScanDefinitions, RangeScanDefinitions::Name)
// Covers CurrentValue and GroupExtent only. RangeStart, RangeStep and ArcStep are not in this
// list, as their base classes belong to the range scan's own header. The list must match the one
// expanded with VORLAN_DEFINED_EXTERN in the header, which holds as long as both use the same
// macro.
VORLAN_RANGE_SCAN_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, KindOneScanDefinitions, KindOneScanDefinitions::Name)
VORLAN_KIND_ONE_SCAN_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, PitchCatchDefinitions, PitchCatchDefinitions::Name)
VORLAN_PITCH_CATCH_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const RangeScanDefinitions::rows = rangeScanRows;
// Both counts are taken from the arrays, so a new row or placement needs no change here; they are
// 5 and 5 now.
const DefinitionTable RangeScanDefinitions::table = {"ScanNodeVariantB", rangeScanRows, int(std::size(rangeScanRows)),
                                                     rangeScanPlacements, int(std::size(rangeScanPlacements))};
// The bare pointer carries no length: valid indexes run from 0 to RowCount - 1, which the
// static_assert above ties to the array.
const DefinitionRow* const KindOneScanDefinitions::rows = kindOneScanRows;
// The table refers to the same row array as the pointer above, so both always show the same data.
const DefinitionTable KindOneScanDefinitions::table = {"ScanNodeVariantA", kindOneScanRows,
                                                       int(std::size(kindOneScanRows)), kindOneScanPlacements,
                                                       int(std::size(kindOneScanPlacements))};
// The array has internal linkage, so other source files reach these rows only through this pointer
// or the table. It is initialised with a constant address and is therefore set before any dynamic
// initialisation runs.
const DefinitionRow* const PitchCatchDefinitions::rows = pitchCatchRows;
// Rows and placements are passed with separate counts, 8 each at present; they agree only because
// every row has one placement.
const DefinitionTable PitchCatchDefinitions::table = {"ScanNodeVariantC", pitchCatchRows,
                                                      int(std::size(pitchCatchRows)), pitchCatchPlacements,
                                                      int(std::size(pitchCatchPlacements))};

} // namespace hmi::model
