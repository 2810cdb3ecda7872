#pragma once
// Small nodes of the configuration's definitions: the value pair node, a code the model
// derives and a value the user sets; the configuration's option node with its first
// setting; and the configuration set node, known by its stored name.

#include "model/config/modelnode.h"
#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_VALUE_PAIR_DEFINITIONS(X)                                                                               \
    X(PairCode, KeptDerivedLeaf<qint32>)                                                                               \
    X(PairValue, ParameterLeaf<param::IntegerLeaf>)
#define VORLAN_CONFIG_OPTION_DEFINITIONS(X) X(OptionLevel, ParameterLeaf<param::IntegerLeaf>)

namespace hmi::model {

// A derived leaf with no rule of its own: what its owner stores is its value, and a read
// keeps it.
template <typename T>
class KeptDerivedLeaf : public hmi::param::DerivedLeaf<T>
{
public:
    using hmi::param::DerivedLeaf<T>::DerivedLeaf;

protected:
    bool recompute() const override { return true; }
};

struct ValuePairDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_VALUE_PAIR_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
    // The value's default.
    static constexpr int valueDefault = 2;
};

struct ConfigOptionDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_CONFIG_OPTION_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
    // The option level's highest value.
    static constexpr int levelMaximum = 2;
};

namespace valuepair {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ValuePairDefinitions, ValuePairDefinitions::Name>;
VORLAN_VALUE_PAIR_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace valuepair

namespace configoption {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ConfigOptionDefinitions, ConfigOptionDefinitions::Name>;
VORLAN_CONFIG_OPTION_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace configoption

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ValuePairDefinitions, ValuePairDefinitions::Name)
VORLAN_VALUE_PAIR_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ConfigOptionDefinitions, ConfigOptionDefinitions::Name)
VORLAN_CONFIG_OPTION_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The value pair node: its two children from its table. Its type code is 0, which the
// code that branches on a node's type code takes as the plain case.
class ValuePairNode : public ModelNode<ValuePairNode>
{
public:
    static constexpr char storedClassName[] = "model::ValuePairNode";
    static constexpr int storedVersion = 1;

    ValuePairNode(hmi::param::Param* parent, const QString& name);
    virtual int typeCode() const { return 0; }
};

// The configuration's option node. Only its first setting, the option level, is known;
// the node holds no other child.
class ConfigOptionsNode : public ModelNode<ConfigOptionsNode>
{
public:
    static constexpr char storedClassName[] = "model::ConfigOptionsNode";
    static constexpr int storedVersion = 1;

    ConfigOptionsNode(hmi::param::Param* parent, const QString& name);
    configoption::OptionLevel& optionLevel() const;
};

// A node of the configuration created by its stored name, as list elements are when
// read; its kind is 2, a code the tree core does not act on.
class ConfigSetNode : public ModelNode<ConfigSetNode>
{
public:
    static constexpr char storedClassName[] = "model::ConfigSetNode";
    static constexpr int storedVersion = 1;
    static constexpr int setKind = 2;

    using ModelNode::ModelNode;
    int kind() const override { return setKind; }
};

} // namespace hmi::model
