#pragma once
// The definitions of the members of a scan's three settings groups: the extent node
// (child 19), the third range node (child 88) and the sub-settings group (child 18).
// Each member keeps the class that carries its rules; its definition is a row laid over
// that class (`Defined<RuleClass, Table, Row>`), so a class that serves several members
// answers the texts and constants of each member's own row. Limits, defaults and
// versions a rule class computes itself stay its own: those rows leave them out.
//
// The aliases are declared by each group's header after its rule classes; the tables'
// source file compiles them once.

#include "model/definitions/defined.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_SCAN_EXTENT_DEFINITIONS(X)                                                                              \
    X(ModeChoice, ExtentModeLeaf)                                                                                      \
    X(GeometryValue, ExtentMultipleLeaf)                                                                               \
    X(Quantity1, ConstantDefaultLeaf)                                                                                  \
    X(Quantity2, ConstantDefaultLeaf)                                                                                  \
    X(TwinValue, BoundedExtentLeaf)                                                                                    \
    X(Quantity3, ConstantDefaultLeaf)                                                                                  \
    X(Quantity4, ConstantDefaultLeaf)                                                                                  \
    X(SwitchChoice, hmi::param::IntLeaf)                                                                               \
    X(DerivedValue, ExtentSelectedValue)                                                                               \
    X(LinkedValue, ExtentChoiceLeaf)

#define VORLAN_THIRD_RANGE_DEFINITIONS(X)                                                                              \
    X(KindChoice, ForcedFlagLeaf)                                                                                      \
    X(Switch1, hmi::param::BoolValueLeaf)                                                                              \
    X(StateChoice, RangeCModeLeaf)                                                                                     \
    X(Switch2, OptionFlagLeaf)                                                                                         \
    X(Value1, hmi::param::DoubleLeaf)                                                                                  \
    X(Switch3, hmi::param::BoolValueLeaf)                                                                              \
    X(Switch4, hmi::param::BoolValueLeaf)                                                                              \
    X(Value2, hmi::param::DoubleLeaf)                                                                                  \
    X(Value3, ConstantDefaultLeaf)                                                                                     \
    X(LinkedValue, RangeLinkedLeaf)                                                                                    \
    X(Quantity1, RangeLimitLeaf)                                                                                       \
    X(Quantity2, RangeLimitLeaf)                                                                                       \
    X(Quantity3, ConstantDefaultLeaf)                                                                                  \
    X(Quantity4, ConstantDefaultLeaf)

#define VORLAN_SUB_SETTINGS_DEFINITIONS(X)                                                                             \
    X(Switch1, SubSwitchLeaf)                                                                                          \
    X(Switch2, SwitchedLeaf<hmi::param::BoolValueLeaf>)                                                                \
    X(Switch3, hmi::param::BoolValueLeaf)                                                                              \
    X(Value1, AxisBoundLeaf)                                                                                           \
    X(RangedValue1, AxisBoundLeaf)                                                                                     \
    X(RangedValue2, AxisBoundLeaf)                                                                                     \
    X(Value2, AxisBoundLeaf)                                                                                           \
    X(Value3, ProbeCopyLeaf)                                                                                           \
    X(DerivedValue, SubDerivedLeaf)                                                                                    \
    X(ModeChoice, hmi::param::IntLeaf)                                                                                 \
    X(Quantity1, CountedUnitLeaf)                                                                                      \
    X(Quantity2, LinkedUnitLeaf)                                                                                       \
    X(Value4, SwitchedValueLeaf)                                                                                       \
    X(Count, SwitchedLeaf<hmi::param::IntLeaf>)                                                                        \
    X(StateChoice, SwitchedLeaf<hmi::param::IntLeaf>)                                                                  \
    X(List, SubElementList)                                                                                            \
    X(LinkedValue, ScanMemberLink)                                                                                     \
    X(Switch4, SwitchedLeaf<hmi::param::BoolValueLeaf>)

namespace hmi::model {

struct ScanExtentDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SCAN_EXTENT_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The limits the four constants share.
    static constexpr double quantityHighest = 999.9;
    static constexpr float quantityStep = 0.5f;
    // What the two multiples answer besides their computed limits.
    static constexpr double geometryLowest = 0.0;
    static constexpr double geometryStep = 0.1;
};

struct ThirdRangeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_THIRD_RANGE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The step the range's quantities share (S).
    static constexpr double quantityStep = 0.1;
    static constexpr int value3Decimals = 4;
};

struct SubSettingsDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SUB_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The step the two ranged values share (T) and the step of the four scaled values (V).
    static constexpr double rangedStep = 0.1;
    static constexpr double scaledStep = 0.01;
    static constexpr float rangedHighest = 1000.0f;
    static constexpr double rangedLowest = 1.0;
    static constexpr float linkedDefault = 0.0f;
    static constexpr int countHighest = 3;
};

} // namespace hmi::model
