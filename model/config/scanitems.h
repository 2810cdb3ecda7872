#pragma once
// The definitions of the scan items and of their concrete scan classes that are not the
// scan's children: the text parameter a view container makes for a scan item, and the
// counted value of the scan class of kind 1.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_SCAN_ITEM_DEFINITIONS(X)                                                                                \
    X(ItemText, ParameterLeaf<param::StringLeaf>)                                                                      \
    X(CountedValue, ParameterLeaf<param::RealLeaf>)

namespace hmi::model {

struct ScanItemDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SCAN_ITEM_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The counted value's default, limits and step, kept in single precision.
    static constexpr float countedDefault = 0.0f;
    static constexpr float countedHighest = 89.0f;
    static constexpr float countedLowest = -89.0f;
    static constexpr float countedStep = 0.5f;
};

namespace scanitem {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ScanItemDefinitions, ScanItemDefinitions::Name>;
VORLAN_SCAN_ITEM_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace scanitem

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ScanItemDefinitions, ScanItemDefinitions::Name)
VORLAN_SCAN_ITEM_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
