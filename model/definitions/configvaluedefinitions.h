#pragma once
// Definitions of the configuration's value parameters that answer only their constants:
// texts, default, limits, step, decimals, flags and version, and their type names. The
// configuration classes that hold them build them under their own node names.
//
//     configvalue::TextValue text(node, QStringLiteral("text"));
//     text.typeName(); // ...[param::StringLeaf][model::ParameterLeaf<param::StringLeaf>][ConfigValues::TextValue]

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_CONFIG_VALUE_DEFINITIONS(X) X(TextValue, ParameterLeaf<param::StringLeaf>)

namespace hmi::model {

struct ConfigValueDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_CONFIG_VALUE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace configvalue {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ConfigValueDefinitions, ConfigValueDefinitions::Name>;
VORLAN_CONFIG_VALUE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace configvalue

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    extern template class Defined<Base, ConfigValueDefinitions, ConfigValueDefinitions::Name>;
VORLAN_CONFIG_VALUE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
