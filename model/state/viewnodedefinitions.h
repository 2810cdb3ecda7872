#pragma once
// The parameter definitions of the view-model nodes that the view factory and the view
// base read: switches, choices and values over switchable leaves, with their texts, flags
// and limits, one row of ViewNodeDefinitions each. The nodes that will own them are not
// built yet; a node makes one with createDefinition<>:
//
//     auto* lines = createDefinition<viewnode::ModelCount>(owner, QStringLiteral("lineCount"));   // 3, from 1 to 50
//
// Two have computed members: ModelScaleValue's name says which of two scales it holds
// (ViewModelScaleValue), ModelFlag's texts come from its row alone.

#include "model/definitions/defined.h"
#include "model/state/switchableleaf.h"
#include "param/flagleaf.h"

namespace hmi::model {

// X(Name, Base): owner "ViewStateNode" first, then the rows of "ViewModelNode".
#define VORLAN_VIEW_NODE_DEFINITIONS(X)                                                                                \
    X(StateCount, SwitchableCountLeaf)                                                                                 \
    X(StateSwitch1, SwitchableBoolLeaf)                                                                                \
    X(StateSwitch2, SwitchableBoolLeaf)                                                                                \
    X(StateSwitch3, SwitchableBoolLeaf)                                                                                \
    X(StateChoice, SwitchableFourChoiceLeaf)                                                                           \
    X(StateSwitch4, SwitchableBoolLeaf)                                                                                \
    X(StateSwitch5, SwitchableBoolLeaf)                                                                                \
    X(StateSwitch6, SwitchableBoolLeaf)                                                                                \
    X(ModelSwitch1, SwitchableBoolLeaf)                                                                                \
    X(ModelChoice1, SwitchableFirstPairLeaf)                                                                           \
    X(ModelChoice2, SwitchableSecondPairLeaf)                                                                          \
    X(ModelChoice3, SwitchableThirdPairLeaf)                                                                           \
    X(ModelSwitch2, SwitchableBoolLeaf)                                                                                \
    X(ModelCount, SwitchableUnsignedLeaf)                                                                              \
    X(ModelLevel, SwitchableStateIntegerLeaf)                                                                          \
    X(ModelText, ParameterLeaf<hmi::param::StringLeaf>)                                                                \
    X(ModelChoice4, SwitchableThirdPairLeaf)                                                                           \
    X(ModelScaleValue, SwitchableRealLeaf)                                                                             \
    X(ModelFlag, hmi::param::FlagLeaf)                                                                                 \
    X(ModelChoice5, SwitchableFourthPairLeaf)                                                                          \
    X(ModelValue, SwitchableDoubleLeaf)

struct ViewNodeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace viewnode {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ViewNodeDefinitions, ViewNodeDefinitions::Name>;
VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace viewnode

// A scale value whose name says which of its two scales it holds: the first while
// firstScale is set (the default), else the second. Only the name changes.
class ViewModelScaleValue : public viewnode::ModelScaleValue
{
public:
    using viewnode::ModelScaleValue::ModelScaleValue;
    bool isFirstScale() const { return m_firstScale; }
    void setFirstScale(bool first) { m_firstScale = first; }
    QString label() const override;

private:
    bool m_firstScale = true;
};

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    extern template class Defined<Base, ViewNodeDefinitions, ViewNodeDefinitions::Name>;
VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
