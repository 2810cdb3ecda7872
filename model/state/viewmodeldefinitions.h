#pragma once
// The view model's parameter definitions that no child of a view's settings carries
// (those that fit a child are that child's row, see ViewSettingsDefinitions): a group
// left out of stored files, a text option, a two-valued choice, two scale values and two
// computed enumerations. Each is one row of ViewModelDefinitions over a switchable leaf
// or a computed leaf; a node builds them with createDefinition<>, the group with its own
// class:
//
//     auto* scale = createDefinition<viewmodel::ViewModelParam18>(owner, QStringLiteral("scaleValue"));
//     // holds -1, its minimum

#include "model/definitions/defined.h"
#include "model/state/cursormeasurements.h"
#include "model/state/switchableleaf.h"
#include "param/derivedleaf.h"

namespace hmi::param {
extern template class DerivedLeaf<ViewTypeEnum>;
extern template class DerivedLeaf<ViewLeafEnum>;
} // namespace hmi::param

namespace hmi::model {

// The two computed enumerations: the view model's node that computes them is not built
// yet, so they stay due and read their default until it is.
using ViewModelTypeBase = PendingLeaf<hmi::param::DerivedLeaf<hmi::param::ViewTypeEnum>>;
using ViewModelLeafKindBase = PendingLeaf<hmi::param::DerivedLeaf<hmi::param::ViewLeafEnum>>;

#define VORLAN_VIEW_MODEL_DEFINITIONS(X)                                                                               \
    X(ViewModelParam02, hmi::param::Param)                                                                             \
    X(ViewModelParam03, ViewModelTypeBase)                                                                             \
    X(ViewModelParam04, ViewModelLeafKindBase)                                                                         \
    X(ViewModelParam07, SwitchableTextLeaf)                                                                            \
    X(ViewModelParam13, SwitchableRealLeaf)                                                                            \
    X(ViewModelParam14, SwitchableFifthPairLeaf)                                                                       \
    X(ViewModelParam18, SwitchableDoubleLeaf)

struct ViewModelDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_VIEW_MODEL_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace viewmodel {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ViewModelDefinitions, ViewModelDefinitions::Name>;
VORLAN_VIEW_MODEL_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS

// A group of working state: written into state copies and diagnostics (level 3 and
// above) with its children, and left out of stored files: at level 2 and below it
// answers a null element, which its owner's element leaves out, and its children are
// not written.
class ViewModelGroup : public ViewModelParam02
{
public:
    using ViewModelParam02::ViewModelParam02;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    // A group holds no value to set.
    bool setFromVariant(const QVariant& /*value*/) override { return false; }
};
} // namespace viewmodel

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ViewModelDefinitions, ViewModelDefinitions::Name)
VORLAN_VIEW_MODEL_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
