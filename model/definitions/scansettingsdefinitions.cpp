/*
 * Describes the children of three of the scan's nodes, the extent, the third range and the
 * sub-settings, and answers the few texts and values that have to be computed at run time. For
 * each node a row table holds texts, defaults, steps and limits, and a placement table ties a
 * child's position and name to one of those rows. The computed members at the end work
 * differently: they take the parent node under the parameter system's lock, read a sibling's
 * current value from it, and throw when there is no parent.
 */
#include "model/definitions/scansettingsdefinitions.h"

#include "model/config/scanextentnode.h"
#include "model/config/scansubsettings.h"
#include "model/config/thirdrangenode.h"
#include "base/exception.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;
using ED = ScanExtentDefinitions;
using TD = ThirdRangeDefinitions;
using SSD = SubSettingsDefinitions;

// The four constants of the extent share their limits and differ in their texts and
// defaults; the fourth starts where the second does.
constexpr Row scanSettingsExtentRows[] = {
    Row("ScanExtentNode::ModeChoice")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::ModeChoice", "Where the scan's reach comes from: the first multiple, the part's wall or the second multiple."))
        .longLabel(QT_TRANSLATE_NOOP("ScanExtentNode::ModeChoice", "Extent mode"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanExtentNode::ModeChoice", "Mode"))
        .flags(0x6),
    // Its texts are computed (ExtentMultipleDefinition); the limits are its class's.
    Row("ScanExtentNode::GeometryValue")
        .flags(0x6)
        .minimum(ED::geometryLowest)
        .step(ED::geometryStep),
    Row("ScanExtentNode::Quantity1")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity1", "The first fixed length of the extent."))
        .label(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity1", "Extent length A"))
        .defaultValue(extent::constantA)
        .flags(0x26)
        .limits(0.0, ED::quantityHighest)
        .step(ED::quantityStep),
    Row("ScanExtentNode::Quantity2")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity2", "The second fixed length of the extent."))
        .label(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity2", "Extent length B"))
        .defaultValue(extent::constantB)
        .flags(0x26)
        .limits(0.0, ED::quantityHighest)
        .step(ED::quantityStep),
    Row("ScanExtentNode::TwinValue")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::TwinValue", "A length of the extent bounded by the scan's option."))
        .label(QT_TRANSLATE_NOOP("ScanExtentNode::TwinValue", "Bounded length"))
        .defaultValue(extent::boundedDefault)
        .flags(0x26),
    Row("ScanExtentNode::Quantity3")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity3", "The third fixed length of the extent."))
        .label(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity3", "Extent length C"))
        .defaultValue(extent::constantC)
        .flags(0x26)
        .limits(0.0, ED::quantityHighest)
        .step(ED::quantityStep),
    Row("ScanExtentNode::Quantity4")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity4", "The fourth fixed length of the extent."))
        .label(QT_TRANSLATE_NOOP("ScanExtentNode::Quantity4", "Extent length D"))
        .defaultValue(extent::constantB)
        .flags(0x26)
        .limits(0.0, ED::quantityHighest)
        .step(ED::quantityStep),
    Row("ScanExtentNode::SwitchChoice")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::SwitchChoice", "Which of the two counts applies."))
        .longLabel(QT_TRANSLATE_NOOP("ScanExtentNode::SwitchChoice", "Count choice"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanExtentNode::SwitchChoice", "Count"))
        .defaultValue(0)
        .flags(0x26),
    Row("ScanExtentNode::DerivedValue").flags(0x46),
    Row("ScanExtentNode::LinkedValue")
        .infoText(QT_TRANSLATE_NOOP("ScanExtentNode::LinkedValue", "Chooses between the two multiples; forgets itself when its source changes."))
        .longLabel(QT_TRANSLATE_NOOP("ScanExtentNode::LinkedValue", "Multiple choice"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanExtentNode::LinkedValue", "Multiple"))
        .flags(0x26),
};
// Ties the number of rows to the enum: with ten definitions, a deleted row leaves nine and the
// build stops. Two rows that changed places still pass, so a new row has to be inserted at the
// position its name has in the definition list.
static_assert(std::size(scanSettingsExtentRows) == ED::RowCount);

// Twelve children use ten rows, because two rows serve two children each: firstMultiple and
// secondMultiple share GeometryValue, boundedA and boundedB share TwinValue. A change to one of
// these rows therefore reaches both children. The place is not the array index plus one
// throughout: after 11 comes 16, so the last entry, at index 11, has place 16. The null in the
// last column means that no creating function is given; extentMode, for one, is a member of
// ScanExtentNode.
constexpr DefinitionPlacement scanSettingsExtentPlacements[] = {
    {1, "extentMode", ED::ModeChoice, nullptr},       {2, "firstMultiple", ED::GeometryValue, nullptr},
    {3, "secondMultiple", ED::GeometryValue, nullptr}, {4, "constantA", ED::Quantity1, nullptr},
    {5, "constantB", ED::Quantity2, nullptr},         {6, "boundedA", ED::TwinValue, nullptr},
    {7, "constantC", ED::Quantity3, nullptr},         {8, "constantD", ED::Quantity4, nullptr},
    {9, "boundedB", ED::TwinValue, nullptr},          {10, "countValue", ED::SwitchChoice, nullptr},
    {11, "selectedExtent", ED::DerivedValue, nullptr}, {16, "extentChoice", ED::LinkedValue, nullptr},
};

// What a row leaves out is not set by this table, which matters for the numbers here. Value3 uses
// one constant both as default and as upper limit, so it starts at its highest value and can only
// be lowered; raising the constant moves both. Quantity4 has a lower bound of 0 but no upper bound
// and no step, while Quantity3 has a step but no bounds. Switch1 sets nothing beyond its name and
// is kept so that the rows after it hold their positions.
constexpr Row scanSettingsRangeRows[] = {
    // The stored form keeps version 1 (the forced flag's class writes no version).
    Row("ThirdRangeNode::KindChoice")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::KindChoice", "On for scans that always use the third range."))
        .label(QT_TRANSLATE_NOOP("ThirdRangeNode::KindChoice", "Forced range"))
        .flags(0x6),
    Row("ThirdRangeNode::Switch1"),
    Row("ThirdRangeNode::StateChoice")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::StateChoice", "How the third range is used."))
        .longLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::StateChoice", "Third range mode"))
        .shortLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::StateChoice", "Mode"))
        .flags(0x6),
    Row("ThirdRangeNode::Switch2")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch2", "Off while the scan's switch is set."))
        .label(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch2", "Range option"))
        .flags(0x6),
    Row("ThirdRangeNode::Value1")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Value1", "Offset of the third range."))
        .longLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Value1", "Range offset"))
        .shortLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Value1", "Offset"))
        .defaultValue(0.0)
        .flags(0x6),
    Row("ThirdRangeNode::Switch3")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch3", "Selects the third alternative while the mode is not 0."))
        .longLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch3", "Third alternative"))
        .shortLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch3", "Alternative"))
        .flags(0x1e),
    Row("ThirdRangeNode::Switch4")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch4", "A further flag of the third range."))
        .longLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch4", "Range flag"))
        .shortLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Switch4", "Flag"))
        .flags(0x6),
    Row("ThirdRangeNode::Value2")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Value2", "The first level of the third range."))
        .longLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Value2", "First level"))
        .shortLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Value2", "Level A"))
        .flags(0x26),
    Row("ThirdRangeNode::Value3")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Value3", "The second level of the third range."))
        .label(QT_TRANSLATE_NOOP("ThirdRangeNode::Value3", "Second level"))
        .defaultValue(thirdrange::levelBDefault)
        .flags(0x26)
        .limits(0.0, thirdrange::levelBDefault)
        .decimals(TD::value3Decimals),
    Row("ThirdRangeNode::LinkedValue")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::LinkedValue", "The range's link with its scan."))
        .label(QT_TRANSLATE_NOOP("ThirdRangeNode::LinkedValue", "Range link")),
    // The two limits bound themselves by their scan; their rows give the step only.
    Row("ThirdRangeNode::Quantity1")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity1", "The first limit, at most the scan's setting time."))
        .label(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity1", "Time limit"))
        .defaultValue(thirdrange::levelDefault)
        .flags(0x6)
        .step(TD::quantityStep),
    Row("ThirdRangeNode::Quantity2")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity2", "The second limit, at most the reach of the scan's axis."))
        .label(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity2", "Axis limit"))
        .defaultValue(thirdrange::levelDefault)
        .flags(0x6)
        .step(TD::quantityStep),
    Row("ThirdRangeNode::Quantity3")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity3", "The third limit of the range."))
        .label(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity3", "Third limit"))
        .defaultValue(thirdrange::limitCDefault)
        .flags(0x6)
        .step(TD::quantityStep),
    Row("ThirdRangeNode::Quantity4")
        .infoText(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity4", "The fourth limit of the range."))
        .longLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity4", "Fourth limit"))
        .shortLabel(QT_TRANSLATE_NOOP("ThirdRangeNode::Quantity4", "Limit D"))
        .defaultValue(thirdrange::limitDDefault)
        .flags(0x6)
        .minimum(0.0),
};
// Fourteen rows for fourteen enumerators. The empty Switch1 row counts like the others, so it
// cannot be dropped just because it carries no texts.
static_assert(std::size(scanSettingsRangeRows) == TD::RowCount);

// Here each row is used exactly once and the places run from 1 to 14 in row order. The child names
// do not repeat the row names, so this table is where to look one up: limitA is Quantity1, and
// levelB is Value3.
constexpr DefinitionPlacement scanSettingsRangePlacements[] = {
    {1, "forcedFlag", TD::KindChoice, nullptr}, {2, "heapFlag", TD::Switch1, nullptr},
    {3, "rangeCMode", TD::StateChoice, nullptr}, {4, "optionFlag", TD::Switch2, nullptr},
    {5, "offsetValue", TD::Value1, nullptr},    {6, "flagB", TD::Switch3, nullptr},
    {7, "flagC", TD::Switch4, nullptr},         {8, "levelA", TD::Value2, nullptr},
    {9, "levelB", TD::Value3, nullptr},         {10, "linkedState", TD::LinkedValue, nullptr},
    {11, "limitA", TD::Quantity1, nullptr},     {12, "limitB", TD::Quantity2, nullptr},
    {13, "limitC", TD::Quantity3, nullptr},     {14, "limitD", TD::Quantity4, nullptr},
};

// Shared by five rows: Switch2, Value4, Count, StateChoice and Switch4. The switch the text speaks
// of is the row Switch1, placed as subSwitch, whose value firstSwitchValue() reads. A member that
// no longer depends on that switch should lose this note in its row; editing the text here would
// change it for the other four too.
constexpr char scanSettingsSwitchedRemark[] =
    QT_TRANSLATE_NOOP("ScanSubSettings", "Applies while the group's switch is on.");

// The members whose limits follow the scan (the axis-bound values, the counted and the
// linked value, the probe copy) keep them: their rows give steps, decimals and texts.
constexpr Row scanSettingsSubRows[] = {
    Row("ScanSubSettings::Switch1")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Switch1", "Holds only for the scan's selector 2 and level 1."))
        .label(QT_TRANSLATE_NOOP("ScanSubSettings::Switch1", "Group switch"))
        .flags(0x6),
    Row("ScanSubSettings::Switch2")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Switch2", "A flag that applies with the group's switch."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Switch2", "Switched flag"))
        .noteText(scanSettingsSwitchedRemark)
        .flags(0x6),
    Row("ScanSubSettings::Switch3")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Switch3", "A plain flag of the group."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Switch3", "Plain flag"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Switch3", "Flag"))
        .flags(0x6),
    Row("ScanSubSettings::Value1")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Value1", "Axis value"))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Value1", "Axis value"))
        .flags(0x6),
    Row("ScanSubSettings::RangedValue1")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::RangedValue1", "The first length along the scan's axis."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::RangedValue1", "Axis length"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::RangedValue1", "Length"))
        .defaultValue(subsettings::unitValueAInitial)
        .flags(0x6)
        .step(SSD::rangedStep)
        .decimals(3),
    Row("ScanSubSettings::RangedValue2")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::RangedValue2", "Remainder"))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::RangedValue2", "Remainder"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::RangedValue2", "Rest of the axis"))
        .defaultValue(0.0)
        .flags(0x6)
        .step(SSD::rangedStep)
        .decimals(4),
    Row("ScanSubSettings::Value2")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Value2", "Wedge value"))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Value2", "Wedge value")),
    Row("ScanSubSettings::Value3")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Value3", "The probe's second element size while the scan uses the wedge."))
        .label(QT_TRANSLATE_NOOP("ScanSubSettings::Value3", "Element size"))
        .noteText(QT_TRANSLATE_NOOP("ScanSubSettings::Value3", "Copied from the probe."))
        .flags(0x6)
        .step(SSD::scaledStep),
    Row("ScanSubSettings::DerivedValue")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::DerivedValue", "Twice the root of the axis length over the probe's scale, times the element size."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::DerivedValue", "Derived length"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::DerivedValue", "Derived")),
    Row("ScanSubSettings::ModeChoice")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::ModeChoice", "Whether the counted value applies."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::ModeChoice", "Count mode"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::ModeChoice", "Mode"))
        .noteText(QT_TRANSLATE_NOOP("ScanSubSettings::ModeChoice", "The counted value applies while it is not 0."))
        .defaultValue(0)
        .flags(0x6),
    Row("ScanSubSettings::Quantity1")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Quantity1", "A value that applies while the count is not 0."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Quantity1", "Counted value"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Quantity1", "Counted"))
        .defaultValue(0.0)
        .flags(0x6)
        .step(SSD::scaledStep)
        .decimals(1),
    Row("ScanSubSettings::Quantity2")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Quantity2", "A value bounded by the probe's wedge link or the derived length."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Quantity2", "Linked value"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Quantity2", "Linked"))
        .noteText(QT_TRANSLATE_NOOP("ScanSubSettings::Quantity2", "Bounded by the derived length."))
        .defaultValue(SSD::linkedDefault)
        .flags(0x2f)
        .step(SSD::scaledStep)
        .decimals(1),
    Row("ScanSubSettings::Value4")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Value4", "A value that drops to 0 while the group's switch is off."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Value4", "Switched value"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Value4", "Switched"))
        .noteText(scanSettingsSwitchedRemark)
        .defaultValue(0.0)
        .flags(0x16)
        .step(SSD::scaledStep),
    Row("ScanSubSettings::Count")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Count", "A count that applies with the group's switch."))
        .label(QT_TRANSLATE_NOOP("ScanSubSettings::Count", "Switched count"))
        .noteText(scanSettingsSwitchedRemark)
        .defaultValue(subsettings::switchedIntAInitial)
        .flags(0x6)
        .limits(0, SSD::countHighest)
        .step(1),
    Row("ScanSubSettings::StateChoice")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::StateChoice", "A state that applies with the group's switch."))
        .label(QT_TRANSLATE_NOOP("ScanSubSettings::StateChoice", "Switched state"))
        .noteText(scanSettingsSwitchedRemark)
        .flags(0x6),
    Row("ScanSubSettings::List"),
    Row("ScanSubSettings::LinkedValue")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::LinkedValue", "The group's link with its scan."))
        .label(QT_TRANSLATE_NOOP("ScanSubSettings::LinkedValue", "Group link"))
        .flags(0x6),
    Row("ScanSubSettings::Switch4")
        .infoText(QT_TRANSLATE_NOOP("ScanSubSettings::Switch4", "A second flag that applies with the group's switch."))
        .longLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Switch4", "Second switched flag"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanSubSettings::Switch4", "Switched flag B"))
        .noteText(scanSettingsSwitchedRemark)
        .flags(0x5e),
};
// Eighteen rows, with the List row counted although it has no texts. A new member needs an entry
// in the definition list, a row at the same position and a placement; this check covers only the
// first two.
static_assert(std::size(scanSettingsSubRows) == SSD::RowCount);

// The eighteen places follow the row order, one child per row. Some names invite a mix-up: the
// child subCount belongs to the row ModeChoice, while the row Count belongs to switchedIntA.
// Likewise switchedFlagA is Switch2 and switchedFlagB is Switch4, which comes last, at place 18.
// Search by the enumerator in the third column, not by a likeness of names.
constexpr DefinitionPlacement scanSettingsSubPlacements[] = {
    {1, "subSwitch", SSD::Switch1, nullptr},          {2, "switchedFlagA", SSD::Switch2, nullptr},
    {3, "plainFlag", SSD::Switch3, nullptr},          {4, "plainValueA", SSD::Value1, nullptr},
    {5, "unitValueA", SSD::RangedValue1, nullptr},    {6, "unitValueB", SSD::RangedValue2, nullptr},
    {7, "plainValueB", SSD::Value2, nullptr},         {8, "probeCopyValue", SSD::Value3, nullptr},
    {9, "derivedValue", SSD::DerivedValue, nullptr},  {10, "subCount", SSD::ModeChoice, nullptr},
    {11, "countedUnitValue", SSD::Quantity1, nullptr}, {12, "linkedUnitValue", SSD::Quantity2, nullptr},
    {13, "switchedValue", SSD::Value4, nullptr},      {14, "switchedIntA", SSD::Count, nullptr},
    {15, "switchedIntB", SSD::StateChoice, nullptr},  {16, "elementList", SSD::List, nullptr},
    {17, "linkedEntry", SSD::LinkedValue, nullptr},   {18, "switchedFlagB", SSD::Switch4, nullptr},
};

// Shared by the members that read a sibling through their parent. It takes the general Param type
// so that definitions of different nodes can pass themselves, and being noreturn it lets a caller
// go on to use the parent after the check without an else branch.
[[noreturn]] void scanSettingsNoParent(const hmi::param::Param* node)
{
    // The message starts with the node's path and then names the node, so a member at path P with
    // the name N reports "P: the member N has no group to read". The callers hold the lock at this
    // point; it is released as the exception leaves them.
    throw Exception(node->path() + QStringLiteral(": the member ") + node->objectName()
                        + QStringLiteral(" has no group to read"),
                    ValueError);
}

} // namespace

// The definition list hands over only Name and Base, so the struct that owns the table is written
// into the macro body. That is why the macro is defined again for each of the three tables, and
// undefined in between to avoid a conflicting redefinition.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, ScanExtentDefinitions, ScanExtentDefinitions::Name)
// Expands to one instantiation per definition of the extent, not per child: the two multiples are
// placed twice but share one class here.
VORLAN_SCAN_EXTENT_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, ThirdRangeDefinitions, ThirdRangeDefinitions::Name)
VORLAN_THIRD_RANGE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, SubSettingsDefinitions, SubSettingsDefinitions::Name)
VORLAN_SUB_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ScanExtentDefinitions::rows = scanSettingsExtentRows;
// Both counts are taken from the arrays, ten rows and twelve placements for this node, so adding
// an entry needs no change here. They are passed separately because a row may be placed more than
// once.
const DefinitionTable ScanExtentDefinitions::table = {
    "ScanExtentNode", scanSettingsExtentRows, int(std::size(scanSettingsExtentRows)), scanSettingsExtentPlacements,
    int(std::size(scanSettingsExtentPlacements))};
// rows and the table below refer to the same array. If the array is ever replaced or split, both
// have to change together, or the definitions and the table would describe different rows.
const DefinitionRow* const ThirdRangeDefinitions::rows = scanSettingsRangeRows;
// The node name given first is the same prefix that the row names carry before the two colons;
// keep the two equal when renaming.
const DefinitionTable ThirdRangeDefinitions::table = {
    "ThirdRangeNode", scanSettingsRangeRows, int(std::size(scanSettingsRangeRows)), scanSettingsRangePlacements,
    int(std::size(scanSettingsRangePlacements))};
const DefinitionRow* const SubSettingsDefinitions::rows = scanSettingsSubRows;
// Eighteen rows and eighteen placements. The equality comes from using each row once and is no
// rule of the table, as the extent's table shows.
const DefinitionTable SubSettingsDefinitions::table = {
    "ScanSubSettings", scanSettingsSubRows, int(std::size(scanSettingsSubRows)), scanSettingsSubPlacements,
    int(std::size(scanSettingsSubPlacements))};

// --- the computed members ----------------------------------------------------------------------

QString ExtentMultipleDefinition::multipleWord(qint32 multiplier)
{
    // Only 1 gives "Single"; every other multiplier, 0 and 3 included, gives "Double". A further
    // multiple would need a word of its own here. Context and text are written out as literals in
    // both calls so that the translation tools can find them.
    return multiplier == 1 ? QCoreApplication::translate("ScanExtentNode::GeometryValue", "Single")
                           : QCoreApplication::translate("ScanExtentNode::GeometryValue", "Double");
}

// Computed because two children share the GeometryValue row, so a text stored in the row could not
// tell them apart.
QString ExtentMultipleDefinition::infoText() const
{
    // Already translated at this point, so the lower-case form below is made from the word in the
    // user's language.
    const QString word = multipleWord(multiplier());
    // The word is used twice, in lower case inside the sentence and as it stands in the brackets:
    // multiplier 1 gives "The single multiple of the base value (Single)." Passing both to one arg
    // call fills the two markers in a single pass, so the inserted text is not searched for
    // markers again.
    return QCoreApplication::translate("ScanExtentNode::GeometryValue", "The %1 multiple of the base value (%2).")
        .arg(word.toLower(), word);
}

// Joins the display text of the sibling extentMode with this member's own multiplier. The name is
// put together on every call, so it follows a change of the mode, but a caller that keeps the
// string has to ask again after such a change.
QString ExtentMultipleDefinition::modeName() const
{
    // Taken before the parent is looked up and held until the text is built, so the check, the
    // lookup and the reading of the mode belong to one locked stretch.
    hmi::param::ParamSysLocker locker;
    const hmi::param::Param* parent = parentParam();
    if (!parent)
        scanSettingsNoParent(this);
    // The cast is not checked at run time, so this definition may only be a child of a
    // ScanExtentNode. With a mode shown as "X" and a multiplier of 2 the result is "X, multiple
    // 2".
    return QCoreApplication::translate("ScanExtentNode::GeometryValue", "%1, multiple %2")
        .arg(static_cast<const ScanExtentNode*>(parent)->extentMode.displayText())
        .arg(multiplier());
}

// Gives members of the sub-settings group the state of the group's switch without storing a copy,
// so there is nothing to keep in step when the switch changes. A class that uses this reader must
// sit directly under a ScanSubSettings node, since the parent is cast to that type without a
// check.
bool FirstSwitchReader::firstSwitchValue() const
{
    // Covers both the parent lookup and the reading of the switch; without it the tree could
    // change between the two.
    hmi::param::ParamSysLocker locker;
    // Null for a member that stands outside any node. That case ends in an exception instead of an
    // answer of false, which a caller would take for a switch that is off.
    const hmi::param::Param* parent = parentParam();
    if (!parent)
        scanSettingsNoParent(this);
    // The value is read before the lock is released, and the caller gets a plain bool. It is a
    // snapshot: code that needs it to stay true while it acts has to hold the lock itself.
    return static_cast<const ScanSubSettings*>(parent)->subSwitch.value();
}

} // namespace hmi::model
