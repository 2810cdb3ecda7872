#pragma once
// The parameter classes of the named parameter subtrees, grouped by the object that owns
// and creates them (the owner is the first part of each class name): the top-level
// configuration type (owner "ConfigurationTypes"), the first and second subtree
// definitions ("SubtreeA", "SubtreeB"), the start-up registrations ("StartupTypes"), the
// geometry object ("GeometryTypes") and the view state object ("ViewStateTypes"). Classes
// nested in another carry that class's name as owner. Most only describe themselves; the
// three that compute are rows over ProductLeaf, PowerLawLeaf and EnumNameSetParam
// (subtreecomputed.h). No subtree places them yet:
//
//     auto* count = new subtree::SubtreeParam18(entry, QStringLiteral("count"));   // after its two factors
//
// A template node stands on two levels (the template's, then its instance's), the
// top-level configuration type four levels below Param.

#include "model/definitions/defined.h"
#include "model/definitions/subtreecomputed.h"
#include "param/derivedleaf.h"
#include "param/valueleaf.h"

namespace hmi::model {

// X(Name, Base), in the order of the table's rows; each named after its row in the
// owners' table (SubtreeParam10 is row 10).
#define VORLAN_SUBTREE_DEFINITIONS(X)                                                                                  \
    X(NodeTemplate, hmi::param::Param)                                                                                 \
    X(NodeTemplateInstance, subtree::NodeTemplate)                                                                     \
    X(ConfigurationLevelA, hmi::param::Param)                                                                          \
    X(ConfigurationLevelB, subtree::ConfigurationLevelA)                                                               \
    X(ConfigurationTypeBase, subtree::ConfigurationLevelB)                                                             \
    X(SubtreeParam01, subtree::ConfigurationTypeBase)                                                                  \
    X(SubtreeParam06, hmi::param::Param)                                                                               \
    X(SubtreeParam07, subtree::NodeTemplateInstance)                                                                   \
    X(SubtreeParam08, hmi::param::Param)                                                                               \
    X(SubtreeParam09, subtree::NodeTemplateInstance)                                                                   \
    X(SubtreeParam10, hmi::param::Param)                                                                               \
    X(SubtreeParam12, hmi::param::Param)                                                                               \
    X(SubtreeParam13, hmi::param::Param)                                                                               \
    X(SubtreeParam14, hmi::param::Param)                                                                               \
    X(SubtreeParam15, hmi::param::Param)                                                                               \
    X(SubtreeParam16, hmi::param::TextLeaf)                                                                            \
    X(SubtreeParam17, hmi::param::Param)                                                                               \
    X(SubtreeParam18, ProductLeaf)                                                                                     \
    X(SubtreeParam19, hmi::param::Param)                                                                               \
    X(SubtreeParam20, PowerLawLeaf)                                                                                    \
    X(SubtreeParam21, subtree::NodeTemplateInstance)                                                                   \
    X(SubtreeParam22, hmi::param::Param)                                                                               \
    X(SubtreeParam11, subtree::SubtreeParam22)                                                                         \
    X(SubtreeParam23, EnumNameSetParam)                                                                                \
    X(SubtreeParam24, subtree::NodeTemplateInstance)                                                                   \
    X(SubtreeParam25, subtree::NodeTemplateInstance)                                                                   \
    X(SubtreeParam26, hmi::param::Param)                                                                               \
    X(SubtreeParam27, subtree::NodeTemplateInstance)                                                                   \
    X(SubtreeParam28, subtree::NodeTemplateInstance)                                                                   \
    X(SubtreeParam29, SubtreeFlagBase)                                                                                 \
    X(SubtreeParam30, hmi::param::Param)                                                                               \
    X(SubtreeParam31, hmi::param::Param)                                                                               \
    X(SubtreeParam32, subtree::SubtreeParam06)                                                                         \
    X(SubtreeParam33, subtree::NodeTemplateInstance)

// The recomputed flag of the second subtree: its owner computes it; until then it stays due.
class SubtreeFlagBase : public hmi::param::DerivedLeaf<bool>
{
public:
    using hmi::param::DerivedLeaf<bool>::DerivedLeaf;

protected:
    bool recompute() const override { return false; }
};

struct SubtreeDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SUBTREE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace subtree {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, SubtreeDefinitions, SubtreeDefinitions::Name>;
VORLAN_SUBTREE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace subtree

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, SubtreeDefinitions, SubtreeDefinitions::Name)
VORLAN_SUBTREE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
