/*
 * Supplies the row table behind the definition classes of the model nodes and instantiates those
 * classes here, once for the program. Each class finds its row through its enumerator, so the
 * table and the macro list in the header must change together.
 */
#include "model/definitions/modelnodedefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using NodeRow = DefinitionRow;

// Rows pair with the header's list by position alone: the third row serves TopLevelTypeA, whatever
// its text says.
constexpr NodeRow modelNodeRows[] = {
    NodeRow("ConfigTypes::TopLevelBase"),
    NodeRow("ConfigTypes::TopLevelLevel"),
    // Their readers compare the stored version with these; the third type keeps the first's.
    NodeRow("ConfigTypes::TopLevelTypeA").version(1),
    NodeRow("ConfigTypes::TopLevelTypeB").version(2),
    NodeRow("ConfigTypes::TopLevelTypeC"),
    NodeRow("ConfigTypes::RegisteredBase"),
    NodeRow("ConfigTypes::RegisteredLevel"),
    NodeRow("ConfigTypes::RegisteredNodeA"),
    // One text names, titles and describes it.
    NodeRow("ConfigTypes::AuxValue")
        .label(QT_TRANSLATE_NOOP("ConfigTypes::AuxValue", "Auxiliary value"))
        .infoText(QT_TRANSLATE_NOOP("ConfigTypes::AuxValue", "Auxiliary value"))
        .defaultValue(0.0)
        .flags(0x6)
        .decimals(2),
    NodeRow("FileFlags::FlagBase"),
    NodeRow("FileFlags::Flag1"),
    NodeRow("FileFlags::Flag2"),
    NodeRow("FileFlags::Flag3"),
};
// Catches a missing or surplus row, but not two swapped ones, which would still compile.
static_assert(std::size(modelNodeRows) == ModelNodeDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ModelNodeDefinitions, ModelNodeDefinitions::Name)
// Matches the header's extern declarations, which keep other sources from instantiating these
// classes.
VORLAN_MODEL_NODE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ModelNodeDefinitions::rows = modelNodeRows;
const DefinitionTable ModelNodeDefinitions::table = {"ConfigTypes", modelNodeRows, int(std::size(modelNodeRows)),
                                                     nullptr, 0};

} // namespace hmi::model
