#pragma once
// The parameter definitions of the view-model nodes that the view factory and the view
// base read: switches, choices and values over switchable leaves, with their texts, flags
// and limits, one row of ViewNodeDefinitions each. The nodes that will own them are not
// built yet; a node makes one with createDefinition<>:
//
//     auto* lines = createDefinition<viewnode::ModelCount>(owner, QStringLiteral("lineCount"));   // 3, from 1 to 50
//
// Computed members: ModelScaleValue's name says which of two scales it holds
// (ViewModelScaleValue); ModelLevelChoice is offered while any of its owner's three
// switches is on (ViewModelLevelChoice), and the four state values built on it name
// their units from a table (ViewStateUnitValue). ModelFlag's texts come from its row alone.
//
// ViewModelNode owns the model rows and builds them; the plain node classes of the views
// (the plot frame and its marks with their leaves, a layer, the view kind and index) are
// rows here too, for the nodes the views will build.

#include "model/definitions/defined.h"
#include "model/state/cursormeasurements.h"
#include "model/state/switchableleaf.h"
#include "param/derivedleaf.h"
#include "param/flagleaf.h"
#include "param/leafclasses.h"

namespace hmi::model {

// The view state's computed count: what it counts comes with the view-state owner, which
// is not built yet, so it stays due and reads its default until then.
using StateComputedCountBase = PendingLeaf<hmi::param::DerivedLeaf<quint32>>;

// X(Name, Base): owner "ViewStateNode" first, then the rows of "ViewModelNode".
#define VORLAN_VIEW_NODE_DEFINITIONS(X)                                                                                \
    X(StateComputedCount, StateComputedCountBase)                                                                      \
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
    X(ModelValue, SwitchableDoubleLeaf)                                                                                \
    X(ModelLevelChoice, SwitchableStateIntegerLeaf)                                                                    \
    X(ModelNodeBase, hmi::param::Param)                                                                                \
    X(ModelNode, viewnode::ModelNodeBase)                                                                              \
    X(PlotNodeBase, hmi::param::Param)                                                                                 \
    X(PlotNodeLevel, viewnode::PlotNodeBase)                                                                           \
    X(PlotFrame, viewnode::PlotNodeLevel)                                                                              \
    X(PlotOffset, hmi::param::RealLeaf)                                                                                \
    X(PlotIndex, hmi::param::StateIntegerLeaf)                                                                         \
    X(PlotExtent, hmi::param::CoordinateLeaf)                                                                          \
    X(PlotStart, hmi::param::RealLeaf)                                                                                 \
    X(PlotEnd, hmi::param::RealLeaf)                                                                                   \
    X(PlotLength, hmi::param::CoordinateLeaf)                                                                          \
    X(PlotMarks, hmi::param::Param)                                                                                    \
    X(PlotMarkKind, hmi::param::ValueLeaf<hmi::param::ViewLeafEnum>)                                                   \
    X(PlotLayer, viewnode::PlotNodeLevel)                                                                              \
    X(ViewKind, hmi::param::ValueLeaf<hmi::param::ViewTypeEnum>)                                                       \
    X(ViewIndex, hmi::param::StateIntegerLeaf)

// The state values over the level choice: their units come from ViewStateUnitValue.
#define VORLAN_VIEW_NODE_UNIT_DEFINITIONS(X)                                                                           \
    X(StateValue1, ViewModelLevelChoice)                                                                               \
    X(StateValue2, ViewModelLevelChoice)                                                                               \
    X(StateValue3, ViewModelLevelChoice)                                                                               \
    X(StateValue4, ViewModelLevelChoice)

struct ViewNodeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_DEFINITION_ROW)
        VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_DEFINITION_ROW)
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

// The node of the view model: builds its rows as children, in row order, with the
// computed ones (ViewModelScaleValue, ViewModelLevelChoice) in their places.
class ViewModelNode : public viewnode::ModelNode
{
public:
    ViewModelNode(hmi::param::Param* parent, const QString& name);

    // Whether any of the three switches is on.
    bool anySwitchOn() const;
    SwitchableBoolLeaf* firstSwitch() const { return m_first; }
    SwitchableBoolLeaf* secondSwitch() const { return m_second; }
    hmi::param::FlagLeaf* flag() const { return m_flag; }

private:
    SwitchableBoolLeaf* m_first = nullptr;
    SwitchableBoolLeaf* m_second = nullptr;
    hmi::param::FlagLeaf* m_flag = nullptr;
};

// A level offered while any of its owner's three switches is on; under another owner its
// own switch decides.
class ViewModelLevelChoice : public viewnode::ModelLevelChoice
{
public:
    using viewnode::ModelLevelChoice::ModelLevelChoice;
    bool isChildActive(const hmi::param::Param* child) const override;
};

// A state value over the level choice whose unit text is a name of the cursor
// quantities or a short fixed text (ViewStateUnitValue::unitText's table).
template <int Index>
class ViewStateUnitValue : public Defined<ViewModelLevelChoice, ViewNodeDefinitions, Index>
{
    using Direct = Defined<ViewModelLevelChoice, ViewNodeDefinitions, Index>;

public:
    using Direct::Direct;
    QString unitText() const override;
};

namespace viewnode {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = ViewStateUnitValue<ViewNodeDefinitions::Name>;
VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace viewnode

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ViewNodeDefinitions, ViewNodeDefinitions::Name)
VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
#define VORLAN_DEFINITION_EXTERN(Name, Base) extern template class ViewStateUnitValue<ViewNodeDefinitions::Name>;
VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
