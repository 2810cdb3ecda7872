/*
 * Static tables describe two scan item parameters, the item text and the counted angle. The rows
 * hold captions, flags and limits, and the placement ties the name countedValue to its row.
 * ScanItemDefinitions::table joins both, while the header's macro list generates one class per
 * row.
 */
#include "model/config/scanitems.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;
using ItemDefinitions = ScanItemDefinitions;

constexpr Row scanItemRows[] = {
    Row("ScanEntry::ItemText")
        .infoText(QT_TRANSLATE_NOOP("ScanEntry::ItemText", "The text a view shows for the scan."))
        .longLabel(QT_TRANSLATE_NOOP("ScanEntry::ItemText", "Scan text"))
        .flags(0x6),
    Row("ScanNodeVariantA::CountedValue")
        .label(QT_TRANSLATE_NOOP("ScanNodeVariantA::CountedValue", "Counted angle"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeVariantA::CountedValue", "Applies while the scan counts more than one step."))
        .defaultValue(ItemDefinitions::countedDefault)
        .flags(0x6)
        .limits(ItemDefinitions::countedLowest, ItemDefinitions::countedHighest)
        .step(ItemDefinitions::countedStep)
        .unit(1),
};
// Checks the number of rows, not their order. The enum gives a row's position, so swapping two
// still compiles but gives each name the other's texts and limits.
static_assert(std::size(scanItemRows) == ItemDefinitions::RowCount);

// The scan class builds its counted value itself (its rules are its own); the item text
// is made by the views.
constexpr DefinitionPlacement scanItemPlacements[] = {
    {1, "countedValue", ItemDefinitions::CountedValue, nullptr},
};

} // namespace

// Expands the same list as the header's extern declarations, so a new entry needs a row above but
// no line here.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, ScanItemDefinitions, ScanItemDefinitions::Name)
VORLAN_SCAN_ITEM_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ScanItemDefinitions::rows = scanItemRows;
const DefinitionTable ScanItemDefinitions::table = {"ScanEntry", scanItemRows, int(std::size(scanItemRows)),
                                                    scanItemPlacements, int(std::size(scanItemPlacements))};

} // namespace hmi::model
