#pragma once
// The settings a view reads by role that no earlier child of its settings node holds:
// drawing switches, the layout's seventh bit and colour scale, the amplitude mode, the
// gate switches and colours of the line and gate-driven views, the reference the palette
// window is placed by, whether the scan image views zoom, whether the A-scan follows its
// cursor's law, where it looks for its synchronisation echo and the band it marks, and a
// few values. Each is one
// row of ViewRoleDefinitions over a switchable leaf, built as the last children of every
// ViewSettingsNode under its literal tag (older stored settings read as defaults):
//
//     auto* overlay = viewRoleSetting<SwitchableBoolLeaf>(settings, ViewRoleDefinitions::ShowOverlay);
//
// model/README.md maps every role the views read to the child that holds it.

#include "model/definitions/defined.h"
#include "model/state/switchableleaf.h"

namespace hmi::model {

// X(Name, Base, tag): one child per role, in construction order.
#define VORLAN_VIEW_ROLE_DEFINITIONS(X)                                                                                \
    X(OverlayPainting, SwitchableBoolLeaf, "overlayPainting")                                                          \
    X(AntiAliasing, SwitchableBoolLeaf, "antiAliasing")                                                                \
    X(AxisStyleMode, SwitchableIntLeaf, "axisStyleMode")                                                               \
    X(WindowFlag, SwitchableBoolLeaf, "windowFlag")                                                                    \
    X(StyleExchange, SwitchableBoolLeaf, "styleExchange")                                                              \
    X(SeventhBitSwitch, SwitchableBoolLeaf, "seventhBitSwitch")                                                        \
    X(ColourScalePosition, SwitchableIntLeaf, "colourScalePosition")                                                   \
    X(AmplitudeMode, SwitchableBoolLeaf, "amplitudeMode")                                                              \
    X(AmplitudeValue, SwitchableIntLeaf, "amplitudeValue")                                                             \
    X(Synchronised, SwitchableBoolLeaf, "synchronised")                                                                \
    X(GateGroup1Display, SwitchableBoolLeaf, "gateGroup1Display")                                                      \
    X(GateGroup2Display, SwitchableBoolLeaf, "gateGroup2Display")                                                      \
    X(GateGroup3Display, SwitchableBoolLeaf, "gateGroup3Display")                                                      \
    X(FollowedGateMode, SwitchableBoolLeaf, "followedGateMode")                                                        \
    X(GateDisplay, SwitchableBoolLeaf, "gateDisplay")                                                                  \
    X(Colour1, SwitchableTextLeaf, "colour1")                                                                          \
    X(Colour2, SwitchableTextLeaf, "colour2")                                                                          \
    X(Colour3, SwitchableTextLeaf, "colour3")                                                                          \
    X(Colour4, SwitchableTextLeaf, "colour4")                                                                          \
    X(DisplayMode, SwitchableIntLeaf, "displayMode")                                                                   \
    X(LevelLimit, SwitchableIntLeaf, "levelLimit")                                                                     \
    X(ShowOverlay, SwitchableBoolLeaf, "showOverlay")                                                                  \
    X(ExportSetting, SwitchableTextLeaf, "exportSetting")                                                              \
    X(PaletteReference, SwitchableDoubleLeaf, "paletteReference")                                                      \
    X(ZoomEnabled, SwitchableBoolLeaf, "zoomEnabled")                                                                 \
    X(LegCount, SwitchableIntLeaf, "legCount")                                                                        \
    X(LawOverride, SwitchableBoolLeaf, "lawOverride")                                                                  \
    X(Synchronisation, SwitchableBoolLeaf, "synchronisation")                                                          \
    X(SynchronisationStart, SwitchableDoubleLeaf, "synchronisationStart")                                              \
    X(SynchronisationLength, SwitchableDoubleLeaf, "synchronisationLength")                                            \
    X(SynchronisationThreshold, SwitchableDoubleLeaf, "synchronisationThreshold")                                      \
    X(Band, SwitchableBoolLeaf, "band")                                                                                \
    X(BandStart, SwitchableDoubleLeaf, "bandStart")                                                                    \
    X(BandWidth, SwitchableDoubleLeaf, "bandWidth")

struct ViewRoleDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base, Tag) Name,
        VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
    // The child's tag of each row.
    static const char* const tags[RowCount];
};

namespace viewrole {
#define VORLAN_DEFINITION_CLASS(Name, Base, Tag) using Name = Defined<Base, ViewRoleDefinitions, ViewRoleDefinitions::Name>;
VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace viewrole

// Builds the role children, in row order, as the last children of settings.
void createViewRoleSettings(hmi::param::Param* settings);

// The role child of a settings node, as its class; null when it has none of that class.
// Caller holds the tree lock.
template <typename Leaf>
Leaf* viewRoleSetting(const hmi::param::Param& settings, ViewRoleDefinitions::Row row)
{
    return dynamic_cast<Leaf*>(settings.tryChild(QLatin1String(ViewRoleDefinitions::tags[row])));
}

#define VORLAN_DEFINITION_EXTERN(Name, Base, Tag)                                                                      \
    VORLAN_DEFINED_EXTERN(Base, ViewRoleDefinitions, ViewRoleDefinitions::Name)
VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
