#pragma once
// Definitions of the configuration's value parameters and node classes that answer only
// their constants: texts, default, limits, step, decimals, flags and version, and their
// type names over every class level. The configuration classes that hold them build
// them under their own node names; a derived one keeps what its owner computes into it.
//
//     configvalue::TextValue text(node, QStringLiteral("text"));
//     text.typeName(); // ...[param::StringLeaf][model::ParameterLeaf<param::StringLeaf>][ConfigValues::TextValue]
//
// A level row (`DerivedFlagLevel`, `NodeLevel`, ...) is a class the rows below it are
// built on; its name stands between its base's and theirs in their type paths.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "model/definitions/valuepairdefinitions.h" // KeptDerivedLeaf
#include "param/derivednodes.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_CONFIG_VALUE_DEFINITIONS(X)                                                                             \
    X(TextValue, ParameterLeaf<param::StringLeaf>)                                                                     \
    X(ScanObjectValue, ParameterLeaf<param::DistanceLeaf>)                                                             \
    X(ScanObjectCount, ParameterLeaf<param::IntegerLeaf>)                                                              \
    X(ConfigSwitch, ParameterLeaf<param::BooleanLeaf>)                                                                 \
    X(ConfigText, param::TextLeaf)                                                                                     \
    X(ConfigValue1, ParameterLeaf<param::LengthLeaf>)                                                                  \
    X(ConfigValue2, ParameterLeaf<param::RealLeaf>)                                                                    \
    X(ConfigValue3, ParameterLeaf<param::VelocityLeaf>)                                                                \
    X(ConfigDerived1, KeptDerivedLeaf<double>)                                                                         \
    X(ConfigDerived2, KeptDerivedLeaf<double>)                                                                         \
    X(ConfigDerived3, KeptDerivedLeaf<double>)                                                                         \
    X(ConfigDerived4, KeptDerivedLeaf<double>)                                                                         \
    X(ConfigDerived5, KeptDerivedLeaf<double>)                                                                         \
    X(DateTime, param::DateTimeLeaf)                                                                                   \
    X(DerivedFlag1, KeptDerivedLeaf<bool>)                                                                             \
    X(DerivedFlag2, KeptDerivedLeaf<bool>)                                                                             \
    X(DerivedFlag3, KeptDerivedLeaf<bool>)                                                                             \
    X(DerivedFlag4, KeptDerivedLeaf<bool>)                                                                             \
    X(DerivedFlag5, KeptDerivedLeaf<bool>)                                                                             \
    X(DerivedFlagLevel, KeptDerivedLeaf<bool>)                                                                         \
    X(DerivedFlag6, configvalue::DerivedFlagLevel)                                                                     \
    X(DerivedFlag7, configvalue::DerivedFlagLevel)                                                                     \
    X(DerivedFlagLevel2, configvalue::DerivedFlagLevel)                                                                \
    X(DerivedFlag8, configvalue::DerivedFlagLevel2)                                                                    \
    X(DerivedValue1, KeptDerivedLeaf<double>)                                                                          \
    X(DerivedValue2, KeptDerivedLeaf<double>)                                                                          \
    X(DerivedValue3, KeptDerivedLeaf<double>)                                                                          \
    X(DerivedNode1, param::DerivedParam)                                                                               \
    X(NodeLevel, param::Param)                                                                                         \
    X(NodeLevel2, configvalue::NodeLevel)                                                                              \
    X(ConfigNode1, configvalue::NodeLevel)                                                                             \
    X(ConfigNode2, param::Param)                                                                                       \
    X(ConfigNode3, param::Param)                                                                                       \
    X(ConfigNode4, configvalue::NodeLevel2)                                                                            \
    X(ConfigNode5, configvalue::NodeLevel)                                                                             \
    X(ConfigNode6, configvalue::NodeLevel2)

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

    static constexpr double scanObjectDefault = 1.0;
    static constexpr double valueDefault = 1.0;   // K11
    static constexpr double valueHighest = 100.0; // K12
    // The upper limit the configuration's fine values share (K13).
    static constexpr double fineHighest = 1000.0;
};

// The rows are declared one by one: a row may be built on an earlier row's class.
namespace configvalue {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ConfigValueDefinitions, ConfigValueDefinitions::Name>;
VORLAN_CONFIG_VALUE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace configvalue

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ConfigValueDefinitions, ConfigValueDefinitions::Name)
VORLAN_CONFIG_VALUE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The configuration's text: its texts and flags are its row's, but it answers the text
// leaf's own type and class names, so a list holding it stores a plain text leaf.
class ConfigTextParam : public configvalue::ConfigText
{
public:
    using configvalue::ConfigText::ConfigText;
    QString typeName() const override { return param::TextLeaf::staticTypeName(); }
    QString className() const override { return param::TextLeaf::staticClassName(); }
};

// A date and time that says whether it holds one: a new one holds none.
class DateTimeParam : public configvalue::DateTime
{
public:
    using configvalue::DateTime::DateTime;
    // The attribute of its texts: plain.
    int textAttribute() const { return 0; }
    // Reads the value under the tree lock.
    bool isValueValid() const;
};

} // namespace hmi::model
