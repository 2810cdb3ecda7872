/*
 * Holds the descriptive rows of the subtree classes and publishes them through the static members
 * of SubtreeDefinitions. A class finds its row by position: the macro list in the header yields
 * both the enum value and the class alias, and that value is the index into the array here. A new
 * class therefore needs an entry in the list and a row at the same place in the array.
 */
#include "model/definitions/subtreedefinitions.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// The order is that of the macro list, not of the numbers in the names: SubtreeParam16 stands at
// index 15, and SubtreeParam11 follows SubtreeParam22 because it derives from it.
// QT_TRANSLATE_NOOP only marks a text for extraction, under the row's own class name as context;
// the array keeps the source text.
constexpr Row subtreeRows[] = {
    Row("SubtreeTypes::NodeTemplate"),
    Row("SubtreeTypes::NodeTemplateInstance"),
    Row("ConfigurationTypes::ConfigurationLevelA"),
    Row("ConfigurationTypes::ConfigurationLevelB"),
    Row("ConfigurationTypes::ConfigurationTypeBase"),
    Row("ConfigurationTypes::SubtreeParam01").kind(0),
    Row("SubtreeB::SubtreeParam06"),
    Row("StartupTypes::SubtreeParam07"),
    Row("SubtreeB::SubtreeParam08"),
    Row("GeometryTypes::SubtreeParam09"),
    Row("SubtreeA::SubtreeParam10"),
    Row("SubtreeA::SubtreeParam12"),
    Row("SubtreeParam12::SubtreeParam13"),
    Row("SubtreeParam12::SubtreeParam14"),
    Row("SubtreeParam12::SubtreeParam15"),
    Row("SubtreeParam12::SubtreeParam16")
        .label(QT_TRANSLATE_NOOP("SubtreeParam12::SubtreeParam16", "Curve law"))
        .infoText(QT_TRANSLATE_NOOP("SubtreeParam12::SubtreeParam16", "The law the curve's values follow."))
        .attribute(1)
        .unit(13),
    Row("SubtreeParam12::SubtreeParam17"),
    Row("SubtreeParam12::SubtreeParam18")
        .label(QT_TRANSLATE_NOOP("SubtreeParam12::SubtreeParam18", "Point count"))
        .infoText(QT_TRANSLATE_NOOP("SubtreeParam12::SubtreeParam18", "The number of points of the table: rows times columns.")),
    Row("SubtreeParam12::SubtreeParam19"),
    Row("SubtreeParam19::SubtreeParam20"),
    Row("SubtreeParam19::SubtreeParam21"),
    // The owner's reader compares a stored version with it and reads versions 1 to 3 by
    // paths of their own.
    Row("SubtreeParam12::SubtreeParam22").version(4),
    Row("SubtreeA::SubtreeParam11"),
    Row("SubtreeParam12::SubtreeParam23"),
    Row("StartupTypes::SubtreeParam24"),
    Row("StartupTypes::SubtreeParam25"),
    Row("StartupTypes::SubtreeParam26"),
    Row("SubtreeParam26::SubtreeParam27").version(2),
    Row("SubtreeA::SubtreeParam28"),
    Row("SubtreeB::SubtreeParam29")
        .longLabel(QT_TRANSLATE_NOOP("SubtreeB::SubtreeParam29", "Curve table in use"))
        .shortLabel(QT_TRANSLATE_NOOP("SubtreeB::SubtreeParam29", "In use"))
        .infoText(QT_TRANSLATE_NOOP("SubtreeB::SubtreeParam29", "Whether the curve table applies to the scan."))
        .kind(0),
    Row("SubtreeB::SubtreeParam30"),
    Row("StartupTypes::SubtreeParam31"),
    Row("SubtreeB::SubtreeParam32"),
    Row("ViewStateTypes::SubtreeParam33"),
};
// Catches a row added on one side only; it compares counts, so two swapped rows still compile.
static_assert(std::size(subtreeRows) == SubtreeDefinitions::RowCount);

} // namespace

// The array is local to this source, so other code reaches it through this pointer or the table.
const DefinitionRow* const SubtreeDefinitions::rows = subtreeRows;
// The subtrees that will own them are not built yet: no placements.
const DefinitionTable SubtreeDefinitions::table = {"Subtrees", subtreeRows, int(std::size(subtreeRows)), nullptr, 0};

// Takes the same arguments as VORLAN_DEFINED_EXTERN in the header, giving each class declared
// there its counterpart here.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, SubtreeDefinitions, SubtreeDefinitions::Name)
VORLAN_SUBTREE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

} // namespace hmi::model
