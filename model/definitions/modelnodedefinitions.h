#pragma once
// Node classes of the configuration known by their stored names, and further leaves of the
// document and configuration model, as rows: the top-level configuration types over their
// two base levels (the third built on the first), a node class over two other base levels,
// the top-level types' computed value, and the file's three computed flags over their
// shared base. Configurations hold the node classes by name (registerModelTypes).
//
//     modelnode::TopLevelTypeC node(parent, QStringLiteral("type"));
//     node.typeName(); // Param[...TopLevelBase][...TopLevelLevel][...TopLevelTypeA][...TopLevelTypeC]

#include "model/definitions/defined.h"
#include "model/definitions/valuepairdefinitions.h" // KeptDerivedLeaf

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_MODEL_NODE_DEFINITIONS(X)                                                                               \
    X(TopLevelBase, param::Param)                                                                                      \
    X(TopLevelLevel, modelnode::TopLevelBase)                                                                          \
    X(TopLevelTypeA, modelnode::TopLevelLevel)                                                                         \
    X(TopLevelTypeB, modelnode::TopLevelLevel)                                                                         \
    X(TopLevelTypeC, modelnode::TopLevelTypeA)                                                                         \
    X(RegisteredBase, param::Param)                                                                                    \
    X(RegisteredLevel, modelnode::RegisteredBase)                                                                      \
    X(RegisteredNodeA, modelnode::RegisteredLevel)                                                                     \
    X(AuxValue, KeptDerivedLeaf<double>)                                                                               \
    X(FileFlagBase, KeptDerivedLeaf<bool>)                                                                             \
    X(FileFlag1, modelnode::FileFlagBase)                                                                              \
    X(FileFlag2, modelnode::FileFlagBase)                                                                              \
    X(FileFlag3, modelnode::FileFlagBase)

namespace hmi::model {

struct ModelNodeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_MODEL_NODE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

// A node class stored under its class name: a list holding it writes that name as the
// element's type and creates the class again from it.
template <typename Definition>
class StoredByClassName : public Definition
{
public:
    using Definition::Definition;
    QString typeTag() const override { return Definition::staticClassName(); }
};

// The rows are declared one by one: a row may be built on an earlier row's class.
namespace modelnode {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = StoredByClassName<Defined<Base, ModelNodeDefinitions, ModelNodeDefinitions::Name>>;
VORLAN_MODEL_NODE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace modelnode

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ModelNodeDefinitions, ModelNodeDefinitions::Name)
VORLAN_MODEL_NODE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
