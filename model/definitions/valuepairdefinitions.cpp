/*
 * Supplies the data and constructors behind two small nodes. Constant rows hold each definition's
 * texts, flags and limits, and placements tie a child's place and name to a row and to the
 * function that creates it. A table joins the two, and each node's constructor hands itself to its
 * table to get its children. The leaf classes find their row by enumerator, so rows, enumerators
 * and placements have to be changed together.
 */
#include "model/definitions/valuepairdefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// Rows stand in the order of the enumerators that the header generates from its X list, since an
// enumerator is the index of its row.
constexpr Row valuePairRows[] = {
    Row("ValuePairNode::PairCode")
        .infoText(QT_TRANSLATE_NOOP("ValuePairNode::PairCode", "The code the pair's value is read with."))
        .shortLabel(QT_TRANSLATE_NOOP("ValuePairNode::PairCode", "Code"))
        .longLabel(QT_TRANSLATE_NOOP("ValuePairNode::PairCode", "Pair code"))
        .noteText(QT_TRANSLATE_NOOP("ValuePairNode::PairCode", "Follows the configuration."))
        .flags(0x42),
    Row("ValuePairNode::PairValue")
        .infoText(QT_TRANSLATE_NOOP("ValuePairNode::PairValue", "The value of the pair."))
        .shortLabel(QT_TRANSLATE_NOOP("ValuePairNode::PairValue", "Value"))
        .longLabel(QT_TRANSLATE_NOOP("ValuePairNode::PairValue", "Pair value"))
        .defaultValue(ValuePairDefinitions::valueDefault)
        .flags(0x42),
};
// RowCount follows the last enumerator, so it equals the number of definitions: 2 here. The check
// catches a missing or extra row but not two exchanged ones.
static_assert(std::size(valuePairRows) == ValuePairDefinitions::RowCount);

using VP = ValuePairDefinitions;
// Places count from 1, while children() counts from 0: pairCode at place 1 is children().at(0).
constexpr DefinitionPlacement valuePairPlacements[] = {
    {1, "pairCode", VP::PairCode, &createDefinition<valuepair::PairCode>},
    {2, "pairValue", VP::PairValue, &createDefinition<valuepair::PairValue>},
};

constexpr Row configOptionRows[] = {
    Row("ConfigOptionsNode::OptionLevel")
        .infoText(QT_TRANSLATE_NOOP("ConfigOptionsNode::OptionLevel", "How far the configuration's options reach."))
        .label(QT_TRANSLATE_NOOP("ConfigOptionsNode::OptionLevel", "Option level"))
        .flags(0x6)
        .maximum(ConfigOptionDefinitions::levelMaximum),
};
static_assert(std::size(configOptionRows) == ConfigOptionDefinitions::RowCount);

constexpr DefinitionPlacement configOptionPlacements[] = {
    {1, "optionLevel", ConfigOptionDefinitions::OptionLevel, &createDefinition<configoption::OptionLevel>},
};

} // namespace

// Defined anew for each X list, because the expansion names the definitions struct the enumerators
// belong to.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ValuePairDefinitions, ValuePairDefinitions::Name)
VORLAN_VALUE_PAIR_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ConfigOptionDefinitions, ConfigOptionDefinitions::Name)
VORLAN_CONFIG_OPTION_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ValuePairDefinitions::rows = valuePairRows;
const DefinitionTable ValuePairDefinitions::table = {"ValuePairNode", valuePairRows, int(std::size(valuePairRows)),
                                                     valuePairPlacements, int(std::size(valuePairPlacements))};
const DefinitionRow* const ConfigOptionDefinitions::rows = configOptionRows;
const DefinitionTable ConfigOptionDefinitions::table = {"ConfigOptionsNode", configOptionRows,
                                                        int(std::size(configOptionRows)), configOptionPlacements,
                                                        int(std::size(configOptionPlacements))};

ValuePairNode::ValuePairNode(hmi::param::Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ValuePairDefinitions::table.createChildren(this);
}

ConfigOptionsNode::ConfigOptionsNode(hmi::param::Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ConfigOptionDefinitions::table.createChildren(this);
}

configoption::OptionLevel& ConfigOptionsNode::optionLevel() const
{
    // The unchecked cast relies on the constructor having created the option level at place 1,
    // which is index 0. A child placed before it would need this index changed.
    return *static_cast<configoption::OptionLevel*>(children().at(0));
}

} // namespace hmi::model
