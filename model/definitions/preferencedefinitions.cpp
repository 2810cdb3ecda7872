/*
 * Supplies the constant descriptions of the root section's preferences and of the annotation
 * column classes, and the recipe for creating the section's children. preferenceRows holds texts,
 * defaults, limits and flags, matched to the enumerators of PreferenceDefinitions by position.
 * preferencePlacements picks the rows that become children and gives each a place, a key and,
 * except for two, a create function. Other code reaches both arrays through
 * PreferenceDefinitions::rows and PreferenceDefinitions::table. A new preference therefore needs a
 * list entry, a row at the same position and a placement with an unused place and key.
 */
#include "model/definitions/preferencedefinitions.h"

#include "model/definitions/annotationcolumns.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// Note of the first two report sections only; ReportSection3 to ReportSection9 pass a note of
// their own to reportSection. The macro leaves just the English text in the constant and marks it
// for extraction under the context RootSection, whereas a section's own texts are marked under its
// class, such as RootSection::ReportSection1. A lookup has to use the context of the marking, or
// Qt hands back the English text.
constexpr char summaryRemark[] = QT_TRANSLATE_NOOP("RootSection", "Part of the report's summary page.");
// Note of DefaultPalette and DefaultDepthPalette. Their defaults, Rainbow and Depth, are plain
// literals without a translation macro, so the extraction tool does not collect them and a default
// palette keeps one name whatever the language of the interface. A new text that is meant to be
// shown needs the macro, or it stays in English.
constexpr char paletteRemark[] = QT_TRANSLATE_NOOP("RootSection", "Any palette known to the palette manager.");
// Flags of the ten report sections: reportSection applies them to the first nine, and the
// ReportSection10 row names the constant itself. Other rows, such as Language and ReportMode,
// write 0x57 as a literal, so a change here reaches the report sections and leaves those rows as
// they are. ReportLogo stands among the sections but has its own flags, 0x3.
constexpr int reportFlags = 0x57;

// The report sections differ in their texts only.
constexpr Row reportSection(const char* className, const char* info, const char* label, const char* note)
{
    // The function is constexpr because its results are elements of the constexpr array below. Two
    // things are fixed for the sections: the default true, so a section starts switched on, and
    // reportFlags. The callers wrap their texts in QT_TRANSLATE_NOOP themselves, since the
    // extraction tool reads string literals in the source; a macro around the parameters here
    // would give it nothing to collect. A section that needs another default or a further field
    // has to be written as a full Row in the array.
    return Row(className).infoText(info).label(label).noteText(note).defaultValue(true).flags(reportFlags);
}

// In place order, then the annotation column container's groups and flags.
constexpr Row preferenceRows[] = {
    Row("RootSection::BackgroundModeLeaf")
        .infoText(QT_TRANSLATE_NOOP("RootSection::BackgroundModeLeaf", "Background of the views: light or dark."))
        .label(QT_TRANSLATE_NOOP("RootSection::BackgroundModeLeaf", "View background"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::BackgroundModeLeaf", "Texts and cursors take the contrasting colour."))
        .flags(0x57),
    Row("RootSection::Language")
        .infoText(QT_TRANSLATE_NOOP("RootSection::Language", "Language of the user interface."))
        .label(QT_TRANSLATE_NOOP("RootSection::Language", "Language"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::Language", "Takes full effect after a restart."))
        .flags(0x57),
    Row("RootSection::MarkerFileEmpty")
        .infoText(QT_TRANSLATE_NOOP("RootSection::MarkerFileEmpty", "Whether the marker file is empty; changing it asks for confirmation."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::MarkerFileEmpty", "Marker empty"))
        .longLabel(QT_TRANSLATE_NOOP("RootSection::MarkerFileEmpty", "Marker file is empty"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::MarkerFileEmpty", "Read from the file when the program starts."))
        .flags(0x57),
    Row("RootSection::DateFormat")
        .infoText(QT_TRANSLATE_NOOP("RootSection::DateFormat", "How dates are written in views and reports."))
        .label(QT_TRANSLATE_NOOP("RootSection::DateFormat", "Date format"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::DateFormat", "Stored dates are not changed."))
        .flags(0x55),
    Row("RootSection::OptionFlag1")
        .infoText(QT_TRANSLATE_NOOP("RootSection::OptionFlag1", "Shows the acquisition details in the status bar."))
        .label(QT_TRANSLATE_NOOP("RootSection::OptionFlag1", "Acquisition details"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::OptionFlag1", "Off by default."))
        .unit(0)
        .flags(0x55),
    Row("RootSection::DefaultPalette")
        .infoText(QT_TRANSLATE_NOOP("RootSection::DefaultPalette", "Palette of new amplitude views."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::DefaultPalette", "Palette"))
        .longLabel(QT_TRANSLATE_NOOP("RootSection::DefaultPalette", "Default palette"))
        .noteText(paletteRemark)
        .defaultText("Rainbow")
        .attribute(1)
        .flags(0x55),
    Row("RootSection::DefaultDepthPalette")
        .infoText(QT_TRANSLATE_NOOP("RootSection::DefaultDepthPalette", "Palette of new depth views."))
        .label(QT_TRANSLATE_NOOP("RootSection::DefaultDepthPalette", "Default depth palette"))
        .noteText(paletteRemark)
        .defaultText("Depth")
        .attribute(1)
        .flags(0x55),
    Row("RootSection::OptionText1").longLabel("Option text").untranslated().unit(0).flags(0x51),
    Row("RootSection::OptionFlag2")
        .infoText(QT_TRANSLATE_NOOP("RootSection::OptionFlag2", "Asks before a file with unsaved changes is closed."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::OptionFlag2", "Confirm close"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::OptionFlag2", "Applies to every open file."))
        .defaultValue(true)
        .flags(0x57),
    Row("RootSection::SelectorA")
        .infoText(QT_TRANSLATE_NOOP("RootSection::SelectorA", "The first selection of the views' toolbar."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::SelectorA", "Selection"))
        .defaultValue(0)
        .attribute(1)
        .flags(0x5f),
    Row("RootSection::SelectorB")
        .infoText(QT_TRANSLATE_NOOP("RootSection::SelectorB", "The refinement of the first selection; none only while the first is none."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::SelectorB", "Refinement"))
        .defaultValue(1)
        .attribute(1)
        .flags(0x5f),
    Row("RootSection::OptionFlag3")
        .infoText(QT_TRANSLATE_NOOP("RootSection::OptionFlag3", "Keeps the toolbar's selection when another file is shown."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::OptionFlag3", "Keep selection"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::OptionFlag3", "Off by default."))
        .flags(0x5f),
    Row("RootSection::ReportMode")
        .infoText(QT_TRANSLATE_NOOP("RootSection::ReportMode", "What the report contains: custom sections, everything, or the summary."))
        .label(QT_TRANSLATE_NOOP("RootSection::ReportMode", "Report content"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::ReportMode", "The summary presets the report sections."))
        .version(3)
        .flags(0x57),
    reportSection("RootSection::ReportSection1",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection1", "Adds the cover page to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection1", "Cover page"), summaryRemark),
    reportSection("RootSection::ReportSection2",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection2", "Adds the file's details to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection2", "File details"), summaryRemark),
    reportSection("RootSection::ReportSection3",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection3", "Adds the inspection settings to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection3", "Inspection settings"),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection3", "Lists the gates, gains and detection settings.")),
    reportSection("RootSection::ReportSection4",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection4", "Adds the part description to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection4", "Part"),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection4", "Lists the material, velocities and dimensions.")),
    reportSection("RootSection::ReportSection5",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection5", "Adds the probes and wedges to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection5", "Probes and wedges"),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection5", "Lists every probe with its wedge.")),
    reportSection("RootSection::ReportSection6",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection6", "Adds the scans to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection6", "Scans"),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection6", "Lists every scan with its laws.")),
    reportSection("RootSection::ReportSection7",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection7", "Adds the encoder setup to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection7", "Encoder"),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection7", "Lists both encoder axes.")),
    reportSection("RootSection::ReportSection8",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection8", "Adds pictures of the views to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection8", "Views"),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection8", "One picture per view of the current sheet.")),
    reportSection("RootSection::ReportSection9",
                  QT_TRANSLATE_NOOP("RootSection::ReportSection9", "Adds the annotation table to the report."),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection9", "Annotations"),
                  QT_TRANSLATE_NOOP("RootSection::ReportSection9", "One row per recorded annotation.")),
    Row("RootSection::ReportLogo")
        .infoText(QT_TRANSLATE_NOOP("RootSection::ReportLogo", "Picture file shown at the top of every report page."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::ReportLogo", "Logo"))
        .longLabel(QT_TRANSLATE_NOOP("RootSection::ReportLogo", "Report logo"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::ReportLogo", "Empty for no logo."))
        .unit(0)
        .flags(0x3),
    Row("RootSection::ReportSection10")
        .infoText(QT_TRANSLATE_NOOP("RootSection::ReportSection10", "Adds the measurements to the report."))
        .label(QT_TRANSLATE_NOOP("RootSection::ReportSection10", "Measurements"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::ReportSection10", "Editable unless the report is the summary."))
        .defaultValue(true)
        .flags(reportFlags),
    Row("RootSection::SelectorC")
        .infoText(QT_TRANSLATE_NOOP("RootSection::SelectorC", "What the last CSV export of a sheet contained."))
        .label(QT_TRANSLATE_NOOP("RootSection::SelectorC", "CSV export content"))
        .flags(0x57),
    Row("RootSection::PartRepeatCount")
        .infoText(QT_TRANSLATE_NOOP("RootSection::PartRepeatCount", "How many times the 3D view repeats the part's length."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::PartRepeatCount", "Repeats"))
        .longLabel(QT_TRANSLATE_NOOP("RootSection::PartRepeatCount", "Part repeat count"))
        .defaultValue(1)
        .maximum(50)
        .minimum(1)
        .flags(0x57),
    Row("RootSection::SceneDetailLevel")
        .infoText(QT_TRANSLATE_NOOP("RootSection::SceneDetailLevel", "Number of facets of curved surfaces in the 3D view."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::SceneDetailLevel", "Detail"))
        .longLabel(QT_TRANSLATE_NOOP("RootSection::SceneDetailLevel", "Scene detail level"))
        .defaultValue(30)
        .maximum(100)
        .minimum(1)
        .flags(0x57),
    Row("RootSection::AnalysisReplayFrameRate")
        .infoText(QT_TRANSLATE_NOOP("RootSection::AnalysisReplayFrameRate", "Frames per second when the analysis bar replays the data."))
        .label(QT_TRANSLATE_NOOP("RootSection::AnalysisReplayFrameRate", "Replay frame rate"))
        .defaultValue(10.0)
        .maximum(100.0)
        .minimum(1.0)
        .decimals(0)
        .flags(0x77),
    Row("RootSection::UnitScale")
        .infoText(QT_TRANSLATE_NOOP("RootSection::UnitScale", "Scale of the lengths shown in views and cursors."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::UnitScale", "Scale"))
        .longLabel(QT_TRANSLATE_NOOP("RootSection::UnitScale", "Display scale"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::UnitScale", "Stored values are not changed."))
        .defaultValue(0)
        .flags(0x77),
    Row("RootSection::UnitRoundedValue")
        .infoText(QT_TRANSLATE_NOOP("RootSection::UnitRoundedValue", "A length snapped to the step of the unit system."))
        .shortLabel(QT_TRANSLATE_NOOP("RootSection::UnitRoundedValue", "Snapped length"))
        .maximum(1000000.0)
        .flags(0x1e),
    Row("RootSection::PartMeshDisplay")
        .infoText(QT_TRANSLATE_NOOP("RootSection::PartMeshDisplay", "How the 3D view draws the part: 0 hidden, 1 surfaces, 2 outline."))
        .label(QT_TRANSLATE_NOOP("RootSection::PartMeshDisplay", "Part display"))
        .defaultValue(1)
        .maximum(2)
        .minimum(0)
        .flags(0x57),
    Row("RootSection::StartupReference")
        .infoText(QT_TRANSLATE_NOOP("RootSection::StartupReference", "The first value of the start-up list."))
        .label(QT_TRANSLATE_NOOP("RootSection::StartupReference", "Start-up value"))
        .noteText(QT_TRANSLATE_NOOP("RootSection::StartupReference", "Read only; follows the start-up list."))
        .maximum(1000000.0)
        .rangeMaximum(1000000.0)
        .minimum(0.0),
    Row("RootSection::AnnotationColumnsNode").kind(2),
    Row("RootSection::AnnotationColumnList")
        .longLabel(QT_TRANSLATE_NOOP("hmi::param::Param", "General"))
        .infoText(QT_TRANSLATE_NOOP("hmi::param::Param",
                                    "The view and the cursor type of each annotation, and the texts the inspector "
                                    "writes for it."))
        .translatedIn("hmi::param::Param")
        .kind(2),
    Row("RootSection::OptionGroup3")
        .longLabel(QT_TRANSLATE_NOOP("hmi::param::Param", "Box"))
        .infoText(QT_TRANSLATE_NOOP("hmi::param::Param",
                                    "What the box's corners and its measurement point give: extents, area and "
                                    "point positions."))
        .translatedIn("hmi::param::Param")
        .kind(2),
    Row("RootSection::OptionGroup1")
        .longLabel(QT_TRANSLATE_NOOP("hmi::param::Param", "Evaluation"))
        .infoText(QT_TRANSLATE_NOOP("hmi::param::Param",
                                    "What the last evaluation of the data inside the box found: amplitudes and "
                                    "measured points."))
        .translatedIn("hmi::param::Param")
        .kind(2),
    Row("RootSection::OptionGroup4")
        .longLabel(QT_TRANSLATE_NOOP("hmi::param::Param", "Bounds and box value"))
        .infoText(QT_TRANSLATE_NOOP("hmi::param::Param",
                                    "Where the box starts and ends along each data axis, its length there, and the "
                                    "box value of the last evaluation."))
        .translatedIn("hmi::param::Param")
        .kind(2)
        .dataType(2),
    Row("RootSection::ColumnFlag").defaultValue(true).flags(0x57),
};
// Compares the 38 rows with the enumerators before RowCount, so a definition added on one side
// alone does not compile. Order is not checked: exchanging the rows of PartRepeatCount and
// SceneDetailLevel would give the repeat count a default of 30 and a maximum of 100 in place of 1
// and 50. In the four annotation rows with translatedIn, the context named there has to equal the
// one in their QT_TRANSLATE_NOOP marks, hmi::param::Param, because their texts are collected under
// that name and not under their own class.
static_assert(std::size(preferenceRows) == PreferenceDefinitions::RowCount);

// The definitions' namespace is opened for the placements alone: the library compiles its
// sources in batches, where a directive in the unnamed namespace reaches the whole batch.
namespace preferenceplacements {
using namespace prefs;

// Create function for the annotationColumns placement. It takes the same parent and name as the
// createDefinition instances, so its address fits the same column of the table, but it constructs
// the AnnotationColumns node directly and under a lock. The caller receives a raw pointer to a new
// node that has been given its parent and name; nothing here keeps or deletes it. If the
// constructor throws, the language frees the memory, the locker is destroyed and the exception
// goes on to the caller.
Param* createAnnotationColumns(Param* parent, const QString& name)
{
    // Stands before the construction so that the lock covers the whole constructor. As a named
    // local it is destroyed only after the return value has been computed, when the node is
    // complete. An unnamed temporary would be gone at the end of its own statement and leave the
    // construction outside the lock.
    ParamSysLocker locker;
    // The lock taken here has ended by the time the caller holds the pointer. Later work on the
    // node that needs the lock has to take it again, unless the caller already held it around this
    // call.
    return new AnnotationColumns(parent, name);
}

// The section's children after its unit system; their names are the preference keys.
constexpr DefinitionPlacement preferencePlacements[] = {
    {1, "uiPalette", P::BackgroundMode, &createDefinition<prefs::BackgroundMode>},
    {2, "language", P::Language, &createDefinition<Language>},
    {3, "markerFileEmpty", P::MarkerFileEmpty, &createDefinition<MarkerFileEmpty>},
    {4, "dateFormat", P::DateFormat, &createDefinition<DateFormat>},
    {5, "optionFlag1", P::OptionFlag1, &createDefinition<OptionFlag1>},
    {6, "defaultPalette", P::DefaultPalette, &createDefinition<DefaultPalette>},
    {7, "defaultDepthPalette", P::DefaultDepthPalette, &createDefinition<DefaultDepthPalette>},
    {8, "optionText1", P::OptionText1, &createDefinition<OptionText1>},
    {9, "optionFlag2", P::OptionFlag2, &createDefinition<OptionFlag2>},
    {10, "selectorA", P::SelectorA, &createDefinition<SelectorA>},
    {11, "selectorB", P::SelectorB, nullptr},
    {12, "optionFlag3", P::OptionFlag3, &createDefinition<OptionFlag3>},
    {13, "reportMode", P::ReportMode, &createDefinition<ReportMode>},
    {14, "reportSection1", P::ReportSection1, &createDefinition<ReportSection1>},
    {15, "reportSection2", P::ReportSection2, &createDefinition<ReportSection2>},
    {16, "reportSection3", P::ReportSection3, &createDefinition<ReportSection3>},
    {17, "reportSection4", P::ReportSection4, &createDefinition<ReportSection4>},
    {18, "reportSection5", P::ReportSection5, &createDefinition<ReportSection5>},
    {19, "reportSection6", P::ReportSection6, &createDefinition<ReportSection6>},
    {20, "reportSection7", P::ReportSection7, &createDefinition<ReportSection7>},
    {21, "reportSection8", P::ReportSection8, &createDefinition<ReportSection8>},
    {22, "reportSection9", P::ReportSection9, &createDefinition<ReportSection9>},
    {23, "reportLogo", P::ReportLogo, &createDefinition<ReportLogo>},
    {24, "reportSection10", P::ReportSection10, &createDefinition<ReportSection10>},
    {25, "selectorC", P::SelectorC, &createDefinition<SelectorC>},
    {26, "partRepeatCount", P::PartRepeatCount, &createDefinition<PartRepeatCount>},
    {27, "sceneDetailLevel", P::SceneDetailLevel, &createDefinition<SceneDetailLevel>},
    {28, "analysisReplayFrameRate", P::AnalysisReplayFrameRate, &createDefinition<AnalysisReplayFrameRate, true>},
    {29, "unitScale", P::UnitScale, &createDefinition<UnitScale>},
    {30, "annotationColumns", P::AnnotationColumns, &createAnnotationColumns},
    {31, "unitRoundedValue", P::UnitRoundedValue, &createDefinition<UnitRoundedValue, true>},
    {32, "startupReference", P::StartupReference, nullptr},
    {33, "partMeshDisplay", P::PartMeshDisplay, &createDefinition<PartMeshDisplay>},
};
} // namespace preferenceplacements
using preferenceplacements::preferencePlacements;

} // namespace

// The enumerator is part of the type, so definitions that share a base are still separate classes,
// each bound to its own row. The macro is expanded in hmi::model and not in the unnamed namespace
// above, because an explicit instantiation must stand in a namespace that encloses its template.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, PreferenceDefinitions, PreferenceDefinitions::Name)
// The definitions come in two lists, this one and VORLAN_PREFERENCE_CLASS_DEFINITIONS, and both
// pass through the same macro and take their enumerators from PreferenceDefinitions. An entry
// belongs in just one of them: the language allows a single explicit instantiation of a class in a
// program, so a definition in both lists would break that rule. An entry in either list needs its
// row in preferenceRows; only one that becomes a child of the section needs a placement as well.
VORLAN_PREFERENCE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
VORLAN_PREFERENCE_CLASS_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const PreferenceDefinitions::rows = preferenceRows;
// Stores 38 rows and 33 placements, counted from the arrays. The five rows without a placement are
// AnnotationColumnList, the three option groups and ColumnFlag. A placement is tied to its row by
// the enumerator and not by its place: partMeshDisplay has place 33 and startupReference place 32,
// though their rows stand the other way round. selectorB and startupReference have a null create
// function, so code that walks the placements has to test the pointer and get these two nodes in
// another way.
const DefinitionTable PreferenceDefinitions::table = {"RootSection", preferenceRows, int(std::size(preferenceRows)),
                                                      preferencePlacements, int(std::size(preferencePlacements))};

} // namespace hmi::model
