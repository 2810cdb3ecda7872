#pragma once
// The parameter classes of the cursor node unit that answer only constants and texts:
// the classes declared in the cursor node (owner "CursorNode"), those at the unit's own
// level (owner "CursorModel"), the cursor model's group node with its one nested leaf
// (owner "ModelGroupNode") and the classes of the cursor value library (owner
// "CursorValues"). One row of CursorNodeDefinitions each; a node makes one with
// createDefinition<>:
//
//     auto* id = createDefinition<cursornodedef::CursorParam09>(owner, QStringLiteral("id"));   // -1
//
// Three are children of every cursor node: its id (CursorParam09) and its two texts
// (CursorParam10, CursorParam17; see the mapping in model/README.md); its other children
// keep their classes (StateDefinitions). ModelGroupParam01 is never active for any child
// and is the one class with a member of its own.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "model/state/cursormeasurementdefinitions.h"
#include "model/state/stateparameters.h"
#include "param/derivedleaf.h"
#include "param/flagleaf.h"

namespace hmi::model {

using CursorNodeEnumBase = PendingLeaf<hmi::param::DerivedLeaf<hmi::param::CursorNodeEnum>>;

// X(Name, Base), in the order of the table's rows.
#define VORLAN_CURSOR_NODE_DEFINITIONS(X)                                                                              \
    X(CursorModelParam01, ParameterLeaf<hmi::param::ValueLeaf<hmi::param::CursorNodeFlagEnum>>)                       \
    X(CursorModelParam02, statedef::CursorFlagARow)                                                                    \
    X(CursorModelParam03, hmi::param::FlagLeaf)                                                                        \
    X(CursorModelParam04, CursorNodeEnumBase)                                                                          \
    X(CursorModelParam05, ParameterLeaf<hmi::param::DoubleLeaf>)                                                       \
    X(CursorModelParam06, statedef::CursorFlagBRow)                                                                    \
    X(CursorModelParam07, ParameterLeaf<hmi::param::ValueLeaf<hmi::param::CursorPrimaryEnum>>)                        \
    X(CursorParam01, hmi::param::FlagLeaf)                                                                             \
    X(CursorParam02, hmi::param::FlagLeaf)                                                                             \
    X(CursorParam03, MeasurementDoubleBase)                                                                            \
    X(CursorParam04, hmi::param::FlagLeaf)                                                                             \
    X(CursorParam05, hmi::param::FlagLeaf)                                                                             \
    X(CursorParam06, hmi::param::FlagLeaf)                                                                             \
    X(CursorParam07, ParameterLeaf<hmi::param::ValueLeaf<hmi::param::CursorSecondaryEnum>>)                           \
    X(CursorParam08, statedef::CursorFlagARow)                                                                         \
    X(CursorParam09, ParameterLeaf<hmi::param::IntLeaf>)                                                               \
    X(CursorParam10, TextLeafBase)                                                                                     \
    X(CursorParam11, measurementdef::DerivedIntValue)                                                                  \
    X(CursorParam12, MeasurementDoubleBase)                                                                            \
    X(CursorParam13, ParameterLeaf<hmi::param::ValueLeaf<hmi::param::CursorNamedEnum>>)                              \
    X(CursorParam14, hmi::param::FlagLeaf)                                                                             \
    X(CursorParam15, ParameterLeaf<TextLeafBase>)                                                                      \
    X(CursorParam16, hmi::param::FlagLeaf)                                                                             \
    X(CursorParam17, TextLeafBase)                                                                                     \
    X(ModelGroupBase, hmi::param::Param)                                                                               \
    X(ModelGroupNode, cursornodedef::ModelGroupBase)                                                                   \
    X(ModelGroupParam01Row, measurementdef::DerivedIntValue)                                                           \
    X(CursorValueParam01, hmi::param::Param)                                                                           \
    X(CursorValueParam02, measurementdef::DerivedIntValue)                                                             \
    X(CursorValueParam03, measurementdef::DerivedDoubleValue)                                                          \
    X(CursorValueParam04, MeasurementDoubleBase)                                                                       \
    X(CursorValueParam05, statedef::CursorFlagBRow)                                                                    \
    X(MeasurementEnabled, hmi::param::FlagLeaf)                                                                        \
    X(MeasurementValid, hmi::param::FlagLeaf)                                                                          \
    X(MeasurementExtra, ParameterLeaf<hmi::param::DoubleLeaf>)                                                         \
    X(AnnotationType, hmi::param::FlagLeaf)                                                                          \
    X(MeasurementRecord, hmi::param::DerivedLeaf<QString>)                                                           \
    X(PairingFlag, hmi::param::DerivedLeaf<bool>)                                                                    \
    X(ReportFlag, hmi::param::DerivedLeaf<qint32>)

struct CursorNodeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_CURSOR_NODE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace cursornodedef {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, CursorNodeDefinitions, CursorNodeDefinitions::Name>;
VORLAN_CURSOR_NODE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS

// The group's leaf: a member of the group that is never active for any child it has.
class ModelGroupParam01 : public ModelGroupParam01Row
{
public:
    using ModelGroupParam01Row::ModelGroupParam01Row;
    bool isChildActive(const hmi::param::Param* child) const override;
};
} // namespace cursornodedef

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, CursorNodeDefinitions, CursorNodeDefinitions::Name)
VORLAN_CURSOR_NODE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
