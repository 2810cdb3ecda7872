#include "model/definitions/configvaluedefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using ValueRow = DefinitionRow;

// A text value answers only its names: its texts and limits are the text leaf's.
constexpr ValueRow configValueRows[] = {
    ValueRow("ConfigValues::TextValue"),
};
static_assert(std::size(configValueRows) == ConfigValueDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, ConfigValueDefinitions, ConfigValueDefinitions::Name>;
VORLAN_CONFIG_VALUE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ConfigValueDefinitions::rows = configValueRows;
const DefinitionTable ConfigValueDefinitions::table = {"ConfigValues", configValueRows, int(std::size(configValueRows)),
                                                       nullptr, 0};

} // namespace hmi::model
