/*
 * Keeps the constants of the configuration's value and node classes in one compile-time table and
 * instantiates those classes from the header's list. A class carries its enumerator as a template
 * argument, and that number is the position of its row, so the list and the table have to stay in
 * the same order. The texts are stored as source strings: QT_TRANSLATE_NOOP marks them for the
 * translation tools but translates nothing, which lets the rows be constexpr. Texts used by
 * several rows are marked under the shared context "ConfigValues", the others under the context of
 * their own class. The date and time class adds a locked check of its value.
 */
#include "model/definitions/configvaluedefinitions.h"

#include "param/paramsys.h"

#include <iterator>

namespace hmi::model {

namespace {

using ValueRow = DefinitionRow;

using CV = ConfigValueDefinitions;

// The classes whose texts are all their own, and the ones that only answer their names.
// The first and second values share their name and title; so do the three derived values
// of one decimal place or more.
constexpr ValueRow configValueRows[] = {
    // A text value answers only its names: its texts and limits are the text leaf's.
    ValueRow("ConfigValues::TextValue"),
    ValueRow("ConfigValues::ScanObjectValue")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ScanObjectValue", "A length the scan object keeps for its owner."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues::ScanObjectValue", "Scan object length"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues::ScanObjectValue", "Object length"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues::ScanObjectValue", "Kept with the scan."))
        .defaultValue(CV::scanObjectDefault)
        .flags(0x66),
    ValueRow("ConfigValues::ScanObjectCount")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ScanObjectCount", "A count the scan object keeps for its owner."))
        .label(QT_TRANSLATE_NOOP("ConfigValues::ScanObjectCount", "Scan object count"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues::ScanObjectCount", "Kept with the scan."))
        .flags(0x6)
        .version(1),
    ValueRow("ConfigValues::ConfigSwitch")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigSwitch", "Switches the configuration's value on."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigSwitch", "Configuration switch"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigSwitch", "Switch"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues::ConfigSwitch", "Off at first."))
        .flags(0x57),
    ValueRow("ConfigValues::ConfigText")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigText", "A text kept with the configuration."))
        .label(QT_TRANSLATE_NOOP("ConfigValues::ConfigText", "Configuration text"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues::ConfigText", "Empty at first."))
        .flags(0x57),
    ValueRow("ConfigValues::ConfigValue1")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigValue1", "The configuration's first value."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues", "Configuration value"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues", "Value"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues::ConfigValue1", "Back to its default while it does not apply."))
        .defaultValue(CV::valueDefault)
        .flags(0x66)
        .limits(0.0, CV::valueHighest),
    ValueRow("ConfigValues::ConfigValue2")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigValue2", "The configuration's second value."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues", "Configuration value"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues", "Value"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues::ConfigValue2", "From 0 to 1000."))
        .flags(0x66)
        .limits(0.0, CV::fineHighest)
        .decimals(3),
    ValueRow("ConfigValues::ConfigValue3")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigValue3", "The configuration's third value."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigValue3", "Configuration rate"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigValue3", "Rate"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues", "At most 1000."))
        .flags(0x66)
        .maximum(CV::fineHighest)
        .decimals(3),
    ValueRow("ConfigValues::ConfigDerived1")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived1", "A value the configuration computes."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived1", "Computed value"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived1", "Computed"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues", "Computed; not editable."))
        .flags(0x2)
        .decimals(1),
    ValueRow("ConfigValues::ConfigDerived2")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived2", "A fine value the configuration computes."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues", "Computed fine value"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues", "Fine value"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues", "At most 1000."))
        .flags(0x67)
        .maximum(CV::fineHighest)
        .decimals(3),
    ValueRow("ConfigValues::ConfigDerived3")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived3", "A fine value the configuration computes down from its start."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues", "Computed fine value"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues", "Fine value"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues", "At most 1000."))
        .defaultValue(CV::fineHighest)
        .flags(0x66)
        .maximum(CV::fineHighest)
        .decimals(3),
    ValueRow("ConfigValues::ConfigDerived4")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived4", "A time the configuration computes."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues", "Computed fine value"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived4", "Time"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues", "Computed; not editable."))
        .defaultValue(0.0)
        .flags(0x6)
        .decimals(3),
    ValueRow("ConfigValues::ConfigDerived5")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived5", "A further value the configuration computes."))
        .longLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived5", "Further computed value"))
        .shortLabel(QT_TRANSLATE_NOOP("ConfigValues::ConfigDerived5", "Further value"))
        .noteText(QT_TRANSLATE_NOOP("ConfigValues", "Computed; not editable.")),
    ValueRow("ConfigValues::DateTime")
        .infoText(QT_TRANSLATE_NOOP("ConfigValues::DateTime", "When the configuration's value was taken."))
        .label(QT_TRANSLATE_NOOP("ConfigValues::DateTime", "Date and time")),
    ValueRow("ConfigValues::DerivedFlag1"),
    ValueRow("ConfigValues::DerivedFlag2"),
    ValueRow("ConfigValues::DerivedFlag3"),
    ValueRow("ConfigValues::DerivedFlag4"),
    ValueRow("ConfigValues::DerivedFlag5"),
    ValueRow("ConfigValues::DerivedFlagLevel"),
    ValueRow("ConfigValues::DerivedFlag6"),
    ValueRow("ConfigValues::DerivedFlag7"),
    ValueRow("ConfigValues::DerivedFlagLevel2"),
    ValueRow("ConfigValues::DerivedFlag8"),
    ValueRow("ConfigValues::DerivedValue1"),
    ValueRow("ConfigValues::DerivedValue2"),
    ValueRow("ConfigValues::DerivedValue3"),
    ValueRow("ConfigValues::DerivedNode1"),
    ValueRow("ConfigValues::NodeLevel"),
    ValueRow("ConfigValues::NodeLevel2"),
    ValueRow("ConfigValues::ConfigNode1"),
    ValueRow("ConfigValues::ConfigNode2"),
    ValueRow("ConfigValues::ConfigNode3"),
    // Their node readers compare the stored version with these.
    ValueRow("ConfigValues::ConfigNode4").version(2),
    ValueRow("ConfigValues::ConfigNode5"),
    ValueRow("ConfigValues::ConfigNode6").version(4),
};
// Catches a row added to the table but not to the header's list, or the reverse, since RowCount is
// the enumerator that follows the last name. It compares the counts and not the order: two swapped
// rows still compile, and each class would then answer the other's texts and limits. For example,
// ConfigValue1 is enumerator 5 and needs the sixth row, with default 1.0 and limits 0 to 100;
// trading places with the next row would give it an upper limit of 1000 and three decimals.
static_assert(std::size(configValueRows) == ConfigValueDefinitions::RowCount);

} // namespace

// Turns one X(Name, Base) entry into an instance with the same base, definitions struct and
// enumerator that the header's extern macro names, so both expansions have to change together. The
// preprocessor does not treat angle brackets as grouping, so a Base with a comma between its
// template arguments would be split into two macro arguments; such a base needs an alias first.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ConfigValueDefinitions, ConfigValueDefinitions::Name)
// Has to be expanded inside hmi::model, because the list writes its bases relative to that
// namespace, such as ParameterLeaf and configvalue::NodeLevel. A name added to the header's list
// gets its instance here without further edits, but it still needs its row in the table above. The
// macro is undefined right after use, so the cursor definitions can use the same macro name for
// their own list.
VORLAN_CONFIG_VALUE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

bool DateTimeParam::isValueValid() const
{
    // Holds the lock until the function returns, so both reading the value and asking whether it
    // is valid happen under it. The locker needs a name: an unnamed temporary would release the
    // lock at the end of its own statement, before the value is read.
    hmi::param::ParamSysLocker locker;
    return value().isValid();
}

// The table has internal linkage, so this pointer is how the class templates in the header reach
// the rows. It carries no length, and an index is good from 0 up to RowCount - 1. Both the array
// and its address are constants, so the pointer is set before any dynamic initialization runs and
// static objects elsewhere can rely on it.
const DefinitionRow* const ConfigValueDefinitions::rows = configValueRows;
// Gives the same rows together with their count, which the bare pointer above cannot tell. The
// count is taken from the array itself, so it follows the table when rows are added. The string is
// the part before the "::" in every row name here, and also the context under which the shared
// texts are marked.
const DefinitionTable ConfigValueDefinitions::table = {"ConfigValues", configValueRows, int(std::size(configValueRows)),
                                                       nullptr, 0};

} // namespace hmi::model
