/*
 * Defines the settings a view carries for its display roles and creates them as children of a
 * settings node. A constant table holds each setting's label, help text, default, unit and limits,
 * while the macro list VORLAN_VIEW_ROLE_DEFINITIONS supplies the class names and tags. That list
 * is expanded three times, for the instances, the tag array and the creation calls, so these
 * follow one order. The table is written by hand and has to be kept in step with the list.
 * createViewRoleSettings is the step that runs at run time; it builds the children under the tree
 * lock.
 */
#include "model/state/viewrolesettings.h"

#include "base/unitlabels.h"
#include "param/paramsys.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// Each row is one chained constant expression, so whatever a row uses has to be known at compile
// time. The row's name is also the translation context of both its texts; a new or renamed row has
// to repeat it in all three places, or its translations are looked up under another name.
// QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the source text in the
// table, so the translation has to happen where the text is shown. Where limits are given, the
// default lies inside them: LegCount starts at 2 within 0 to 20, and the threshold at 0.0 within
// -100.0 to 100.0.
constexpr Row viewRoleRows[] = {
    Row("ViewSettingsRoles::OverlayPainting")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::OverlayPainting", "Overlay painting"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::OverlayPainting", "Draws the overlays into the view's image instead of over it."))
        .flags(0x57),
    Row("ViewSettingsRoles::AntiAliasing")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::AntiAliasing", "Anti-aliasing"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::AntiAliasing", "Smooths the lines the view draws."))
        .flags(0x57),
    Row("ViewSettingsRoles::AxisStyleMode")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::AxisStyleMode", "Axis style mode"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::AxisStyleMode", "How the view's screen axes show their style: 0 plain."))
        .defaultValue(0)
        .flags(0x57),
    Row("ViewSettingsRoles::WindowFlag")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::WindowFlag", "Sample window"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::WindowFlag", "Shows only the samples inside the scan's window."))
        .flags(0x57),
    Row("ViewSettingsRoles::StyleExchange")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::StyleExchange", "Exchange axis styles"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::StyleExchange", "Exchanges the styles of the two screen axes."))
        .flags(0x57),
    Row("ViewSettingsRoles::SeventhBitSwitch")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::SeventhBitSwitch", "Display switch 4"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::SeventhBitSwitch", "The fourth display switch of the view's layout."))
        .flags(0x57),
    Row("ViewSettingsRoles::ColourScalePosition")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::ColourScalePosition", "Colour scale position"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::ColourScalePosition", "Where the colour scale stands: 0 hidden, 1 left, 3 top, 4 bottom, else right."))
        .defaultValue(0)
        .flags(0x57),
    Row("ViewSettingsRoles::AmplitudeMode")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::AmplitudeMode", "Fixed amplitude"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::AmplitudeMode", "Shows the colour scale over a fixed amplitude."))
        .flags(0x57),
    Row("ViewSettingsRoles::AmplitudeValue")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::AmplitudeValue", "Amplitude value"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::AmplitudeValue", "The fixed amplitude of the colour scale."))
        .defaultValue(0)
        .flags(0x57),
    Row("ViewSettingsRoles::Synchronised")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::Synchronised", "Synchronised"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::Synchronised", "Ends the trace at the last valid sample of the newest trace."))
        .flags(0x57),
    Row("ViewSettingsRoles::GateGroup1Display")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateGroup1Display", "Recorded curve"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateGroup1Display", "Shows the scan's recorded reference curve while its mode asks for it (3)."))
        .flags(0x57),
    Row("ViewSettingsRoles::GateGroup2Display")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateGroup2Display", "Computed curve"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateGroup2Display", "Shows the scan's computed reference curve while its mode asks for it (3)."))
        .flags(0x57),
    Row("ViewSettingsRoles::GateGroup3Display")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateGroup3Display", "Correction curve"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateGroup3Display", "Shows the scan's correction curve while it is enabled and its mode asks for it (3)."))
        .flags(0x57),
    Row("ViewSettingsRoles::FollowedGateMode")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::FollowedGateMode", "Followed gate mode"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::FollowedGateMode", "Keeps the detection mode of the followed gate."))
        .flags(0x57),
    Row("ViewSettingsRoles::GateDisplay")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateDisplay", "Gate display"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::GateDisplay", "Shows the gates the view follows."))
        .flags(0x57),
    Row("ViewSettingsRoles::Colour1")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour1", "Colour 1"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour1", "The first colour of the gate display, by name."))
        .defaultText("Red")
        .flags(0x57),
    Row("ViewSettingsRoles::Colour2")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour2", "Colour 2"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour2", "The second colour of the gate display, by name."))
        .defaultText("Green")
        .flags(0x57),
    Row("ViewSettingsRoles::Colour3")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour3", "Colour 3"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour3", "The third colour of the gate display, by name."))
        .defaultText("Blue")
        .flags(0x57),
    Row("ViewSettingsRoles::Colour4")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour4", "Colour 4"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::Colour4", "The fourth colour of the gate display, by name."))
        .defaultText("Yellow")
        .flags(0x57),
    Row("ViewSettingsRoles::DisplayMode")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::DisplayMode", "Display mode"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::DisplayMode", "How the view orders its lines: 1 by law."))
        .defaultValue(0)
        .flags(0x57),
    Row("ViewSettingsRoles::LevelLimit")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::LevelLimit", "Level limit"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::LevelLimit", "The level limit of the second mask's boundary lines."))
        .defaultValue(0)
        .flags(0x57),
    Row("ViewSettingsRoles::ShowOverlay")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::ShowOverlay", "Show overlay"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::ShowOverlay", "Shows the geometry overlay of the view."))
        .defaultValue(1)
        .flags(0x57),
    Row("ViewSettingsRoles::ExportSetting")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::ExportSetting", "Export setting"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::ExportSetting", "The text the view's export is built from."))
        .flags(0x57),
    Row("ViewSettingsRoles::PaletteReference")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::PaletteReference", "Palette reference"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::PaletteReference", "The amplitude the palette of a signed view is centred on, in the units of the amplitude range."))
        .defaultValue(0.0)
        .flags(0x57),
    Row("ViewSettingsRoles::ZoomEnabled")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::ZoomEnabled", "Zoom"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::ZoomEnabled", "Lets the wheel and the pinch gesture zoom the view along its scan positions."))
        .defaultValue(1)
        .flags(0x57),
    Row("ViewSettingsRoles::LegCount")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::LegCount", "Skip lines"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::LegCount", "How many skip lines the view draws after the surface line, one per leg of the sound path."))
        .defaultValue(2)
        .limits(0, 20)
        .flags(0x57),
    Row("ViewSettingsRoles::LawOverride")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::LawOverride", "Follow the cursor's law"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::LawOverride", "Shows the law of the cursor the view follows; when off, the first law."))
        .defaultValue(1)
        .flags(0x57),
    Row("ViewSettingsRoles::Synchronisation")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::Synchronisation", "Synchronisation"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::Synchronisation", "Looks in each trace for the echo the trace is synchronised on."))
        .flags(0x57),
    Row("ViewSettingsRoles::SynchronisationStart")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::SynchronisationStart", "Synchronisation start"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::SynchronisationStart", "Where the search for the synchronisation echo starts, from the trace's first sample."))
        .unit(hmi::TimeUs)
        .decimals(3)
        .defaultValue(0.0)
        .limits(0.0, 10000.0)
        .flags(0x57),
    Row("ViewSettingsRoles::SynchronisationLength")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::SynchronisationLength", "Synchronisation length"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::SynchronisationLength", "How long the search for the synchronisation echo runs."))
        .unit(hmi::TimeUs)
        .decimals(3)
        .defaultValue(0.0)
        .limits(0.0, 10000.0)
        .flags(0x57),
    Row("ViewSettingsRoles::SynchronisationThreshold")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::SynchronisationThreshold", "Synchronisation threshold"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::SynchronisationThreshold", "The amplitude the synchronisation echo crosses, in percent of full scale; a negative one is crossed downwards."))
        .unit(hmi::Ratio)
        .decimals(1)
        .defaultValue(0.0)
        .limits(-100.0, 100.0)
        .flags(0x57),
    Row("ViewSettingsRoles::Band")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::Band", "Band"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::Band", "Marks a band of the trace."))
        .flags(0x57),
    Row("ViewSettingsRoles::BandStart")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::BandStart", "Band start"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::BandStart", "Where the band starts, from the trace's first sample."))
        .unit(hmi::TimeUs)
        .decimals(3)
        .defaultValue(0.0)
        .limits(0.0, 10000.0)
        .flags(0x57),
    Row("ViewSettingsRoles::BandWidth")
        .label(QT_TRANSLATE_NOOP("ViewSettingsRoles::BandWidth", "Band width"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettingsRoles::BandWidth", "How long the band runs."))
        .unit(hmi::TimeUs)
        .decimals(3)
        .defaultValue(0.0)
        .limits(0.0, 10000.0)
        .flags(0x57),
};
// Stops the build when a setting is added to the table but not to the list, or the other way
// round. It compares the numbers only: two rows in exchanged places pass it, and a row's label and
// limits could then end up with another setting. Insert a new row at the same place as its entry
// in VORLAN_VIEW_ROLE_DEFINITIONS.
static_assert(std::size(viewRoleRows) == ViewRoleDefinitions::RowCount);

} // namespace

// The list hands three arguments to whatever macro it is given, so each of the three macros
// accepts Name, Base and Tag even if it uses only some of them. This one needs the base class and
// the name and ignores the tag. It is undefined right after its use, as are the other two, which
// keeps these helper names from leaking into later code.
#define VORLAN_DEFINITION_INSTANCE(Name, Base, Tag)                                                                    \
    VORLAN_DEFINED_INSTANCE(Base, ViewRoleDefinitions, ViewRoleDefinitions::Name)
// Expanded after the unnamed namespace has closed, so that what it defines belongs to hmi::model
// and not to this source alone. No semicolon follows, because the list adds no separators of its
// own: each macro passed to it brings the ending it needs, a comma for the tags and a semicolon
// for the creation calls.
VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ViewRoleDefinitions::rows = viewRoleRows;
// Built by createViewRoleSettings, not through placements.
const DefinitionTable ViewRoleDefinitions::table = {"ViewSettingsRoles", viewRoleRows, int(std::size(viewRoleRows)),
                                                    nullptr, 0};

// Holds the tags in the order of the list, one for each entry, and createViewRoleSettings uses the
// same tags as the names of the children. A tag is therefore also the name by which a setting is
// found under its settings node, and changing one in the list changes both places at once. The
// explicit size RowCount makes surplus entries a compile error, whereas missing ones would be left
// as null pointers. The comma after the last tag is allowed in an initialiser.
const char* const ViewRoleDefinitions::tags[RowCount] = {
#define VORLAN_DEFINITION_TAG(Name, Base, Tag) Tag,
    VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_DEFINITION_TAG)
#undef VORLAN_DEFINITION_TAG
};

// Creates one child for each entry of the list, in list order. The caller supplies the node that
// becomes the parent; it is passed on without a null test and has to exist. Call this once for a
// settings node, since nothing here looks whether a child of the same name is already there. The
// results of the creation calls are not kept, so a setting is reached afterwards through the
// settings node.
void createViewRoleSettings(hmi::param::Param* settings)
{
    // Held until the function returns, so that another thread that takes the same lock sees either
    // none of these settings or the whole set, not a part of it.
    hmi::param::ParamSysLocker locker;
// The class to build is the type of that name in viewrole, chosen at compile time, so an entry
// without such a class does not compile. The base class is not needed here, as the type already
// contains it.
#define VORLAN_DEFINITION_CREATE(Name, Base, Tag) createDefinition<viewrole::Name>(settings, QLatin1String(Tag));
    // Becomes a plain sequence of calls without a loop, because each call has a different template
    // argument. If one of them throws, the ones after it do not run and the lock is released on
    // the way out.
    VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_DEFINITION_CREATE)
#undef VORLAN_DEFINITION_CREATE
}

} // namespace hmi::model
