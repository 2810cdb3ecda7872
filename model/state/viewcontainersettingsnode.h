#pragma once
// The settings of a view container (the frame around a 2D view of a sheet), kept in
// the container's element of the file's view list. The container widget reads and writes
// its 22 settings: the first eight directly below the node, the others in its group.
//
//     settings->group->setting13->setValue(4u);   // from 1 to 50
//
// Each setting is one row of ViewContainerDefinitions over a switchable leaf; the two
// texts the panel computes (settings 10 and 14) take their text from a source the panel
// gives them.

#include "model/config/modelnode.h"
#include "model/definitions/defined.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewsettingsnode.h"
#include "param/derivedleaf.h"

#include <functional>

namespace hmi::model {

// A text the configuration panel computes; without a source it is not computed (empty,
// and computed at the first read after a source is given).
class PanelDerivedTextLeaf : public hmi::param::DerivedLeaf<QString>
{
public:
    using TextSource = std::function<QString()>;
    using hmi::param::DerivedLeaf<QString>::DerivedLeaf;
    void setTextSource(TextSource source);

protected:
    bool recompute() const override;

private:
    TextSource m_source;
};

// X(Name, Base): the rows, in class-name order, then the group.
#define VORLAN_VIEW_CONTAINER_DEFINITIONS(X)                                                                           \
    X(ViewContainerParam01, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam02, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam03, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam04, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam05, SwitchablePanelEightLeaf)                                                                  \
    X(ViewContainerParam06, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam07, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam08, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam09, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam10, PanelDerivedTextLeaf)                                                                      \
    X(ViewContainerParam11, SwitchablePanelFiveLeaf)                                                                   \
    X(ViewContainerParam12, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam13, SwitchableUnsignedLeaf)                                                                    \
    X(ViewContainerParam14, PanelDerivedTextLeaf)                                                                      \
    X(ViewContainerParam15, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam16, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam17, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam18, SwitchablePanelFourLeaf)                                                                   \
    X(ViewContainerParam19, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam20, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerParam21, SwitchableIntLeaf)                                                                         \
    X(ViewContainerParam22, SwitchableBoolLeaf)                                                                        \
    X(ViewContainerSettingsGroup, SettingsGroupNode)

struct ViewContainerDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_VIEW_CONTAINER_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace viewcontainer {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name##Row = Defined<Base, ViewContainerDefinitions, ViewContainerDefinitions::Name>;
VORLAN_VIEW_CONTAINER_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS

// The stored tags of the settings, by number (index 0 is setting 1).
extern const char* const settingTags[22];
inline constexpr char groupTag[] = "group";
} // namespace viewcontainer

// Settings 9 to 22. A value of setting 21 below its minimum that a change leaves is put
// back to its default within the same transaction, instead of the whole change being
// refused.
class ViewContainerSettingsGroup : public viewcontainer::ViewContainerSettingsGroupRow
{
public:
    ViewContainerSettingsGroup(hmi::param::Param* parent, const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;

    viewcontainer::ViewContainerParam09Row* const setting09;
    viewcontainer::ViewContainerParam10Row* const setting10;
    viewcontainer::ViewContainerParam11Row* const setting11;
    viewcontainer::ViewContainerParam12Row* const setting12;
    viewcontainer::ViewContainerParam13Row* const setting13;
    viewcontainer::ViewContainerParam14Row* const setting14;
    viewcontainer::ViewContainerParam15Row* const setting15;
    viewcontainer::ViewContainerParam16Row* const setting16;
    viewcontainer::ViewContainerParam17Row* const setting17;
    viewcontainer::ViewContainerParam18Row* const setting18;
    viewcontainer::ViewContainerParam19Row* const setting19;
    viewcontainer::ViewContainerParam20Row* const setting20;
    viewcontainer::ViewContainerParam21Row* const setting21;
    viewcontainer::ViewContainerParam22Row* const setting22;
};

class ViewContainerSettingsNode : public ModelNode<ViewContainerSettingsNode>
{
public:
    static constexpr char storedClassName[] = "model::ViewContainerSettingsNode";
    static constexpr int storedVersion = 2;

    ViewContainerSettingsNode(hmi::param::Param* parent, const QString& name);

    viewcontainer::ViewContainerParam01Row* const setting01;
    viewcontainer::ViewContainerParam02Row* const setting02;
    viewcontainer::ViewContainerParam03Row* const setting03;
    viewcontainer::ViewContainerParam04Row* const setting04;
    viewcontainer::ViewContainerParam05Row* const setting05;
    viewcontainer::ViewContainerParam06Row* const setting06;
    viewcontainer::ViewContainerParam07Row* const setting07;
    viewcontainer::ViewContainerParam08Row* const setting08;
    ViewContainerSettingsGroup* const group;
};

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ViewContainerDefinitions, ViewContainerDefinitions::Name)
VORLAN_VIEW_CONTAINER_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
