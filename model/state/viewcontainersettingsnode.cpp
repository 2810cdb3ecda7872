/*
 * Builds the settings of the frame around a view from one constant table of rows. An X-macro list
 * in the header turns each row into a class, and the two node constructors create one child per
 * class under its stored tag. Settings 1 to 8 sit directly below the settings node, and settings 9
 * to 22 below its group, which also watches setting 21 and corrects it. Rows, enumerators and tags
 * are tied together by position only, so a new setting has to enter all three at the same place.
 * The computed texts get their content from a function handed in later.
 */
#include "model/state/viewcontainersettingsnode.h"

#include "param/paramsys.h"

#include <iterator>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

using Row = DefinitionRow;

// The rows stand in the order of the Row enumerators: ViewContainerParam13 is enumerator 12 and is
// described at index 12, with default 1 and limits 1 to 50. Keys of the first eight begin with the
// settings node, those of settings 9 to 22 with the group, matching where the constructors place
// the children; the last row is the group itself. QT_TRANSLATE_NOOP only marks a text for
// extraction and yields the plain literal, which keeps the table constexpr. Each translation
// context repeats the key of its row, so both have to change together.
constexpr Row viewContainerRows[] = {
    Row("ViewContainerSettingsNode::ViewContainerParam01")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam01", "Frame setting 1"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam01", "The first setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsNode::ViewContainerParam02")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam02", "Frame setting 2"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam02", "Setting 2"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam02", "The second setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsNode::ViewContainerParam03")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam03", "Frame setting 3"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam03", "The third setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsNode::ViewContainerParam04")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam04", "Frame setting 4"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam04", "The fourth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsNode::ViewContainerParam05")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam05", "Frame setting 5"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam05", "The fifth setting of the frame around the view."))
        .flags(0x5F),
    Row("ViewContainerSettingsNode::ViewContainerParam06")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam06", "Frame setting 6"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam06", "The sixth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsNode::ViewContainerParam07")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam07", "Frame setting 7"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam07", "The seventh setting of the frame around the view."))
        .defaultValue(1)
        .flags(0x57),
    Row("ViewContainerSettingsNode::ViewContainerParam08")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam08", "Frame setting 8"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsNode::ViewContainerParam08", "The eighth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam09")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam09", "Frame setting 9"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam09", "The ninth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam10")
        .unit(35)
        .flags(0x5F),
    Row("ViewContainerSettingsGroup::ViewContainerParam11")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam11", "Frame setting 11"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam11", "The eleventh setting of the frame around the view."))
        .defaultValue(0)
        .flags(0x5F),
    Row("ViewContainerSettingsGroup::ViewContainerParam12")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam12", "Frame setting 12"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam12", "The twelfth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam13")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam13", "Frame setting 13"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam13", "Setting 13"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam13", "The thirteenth setting of the frame around the view."))
        .unit(35)
        .defaultValue(1)
        .limits(1, 50)
        .flags(0x77),
    Row("ViewContainerSettingsGroup::ViewContainerParam14")
        .unit(35)
        .flags(0x5F),
    Row("ViewContainerSettingsGroup::ViewContainerParam15")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam15", "Frame setting 15"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam15", "The fifteenth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam16")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam16", "Frame setting 16"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam16", "The sixteenth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam17")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam17", "Frame setting 17"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam17", "The seventeenth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam18")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam18", "Frame setting 18"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam18", "The eighteenth setting of the frame around the view."))
        .flags(0x5F),
    Row("ViewContainerSettingsGroup::ViewContainerParam19")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam19", "Frame setting 19"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam19", "The nineteenth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam20")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam20", "Frame setting 20"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam20", "The twentieth setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsGroup::ViewContainerParam21")
        .label(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam21", "Frame setting 21"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam21", "The twenty-first setting of the frame around the view; a value below 0 goes back to 0."))
        .defaultValue(0)
        .minimum(0)
        .flags(0x7F),
    Row("ViewContainerSettingsGroup::ViewContainerParam22")
        .longLabel(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam22", "Frame setting 22"))
        .infoText(QT_TRANSLATE_NOOP("ViewContainerSettingsGroup::ViewContainerParam22", "The twenty-second setting of the frame around the view."))
        .flags(0x57),
    Row("ViewContainerSettingsNode::ViewContainerSettingsGroup").version(2),
};
// 22 settings and the group make 23 rows. This stops the build when a row is added to the table or
// to the header's list alone; two rows in swapped places keep the count and pass unnoticed.
static_assert(std::size(viewContainerRows) == ViewContainerDefinitions::RowCount);

// Creates the child for a setting counted from 1, while the tags are counted from 0: number 13
// reads index 12 and gives "setting13". The number has to lie between 1 and 22, since it is used
// as an index without a test.
template <typename Definition>
Definition* viewContainerSetting(Param* parent, int number)
{
    // The cast is not checked at run time, so the template argument and the number have to name
    // the same setting; ViewContainerParam13Row goes with 13.
    return static_cast<Definition*>(
        createDefinition<Definition>(parent, QString::fromLatin1(viewcontainer::settingTags[number - 1])));
}

} // namespace

// The header walks the same list with VORLAN_DEFINED_EXTERN, and this walk supplies the matching
// instances in one source file. A row added to the list gets both expansions without an edit here.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ViewContainerDefinitions, ViewContainerDefinitions::Name)
VORLAN_VIEW_CONTAINER_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ViewContainerDefinitions::rows = viewContainerRows;
// The settings node builds its children itself: no placements.
const DefinitionTable ViewContainerDefinitions::table = {"ViewContainerSettingsNode", viewContainerRows,
                                                         int(std::size(viewContainerRows)), nullptr, 0};

namespace viewcontainer {
// Setting n has its tag at index n - 1. The tag becomes the name of the child, so changing one
// changes the name the setting is stored under. An entry too many does not compile, but one too
// few would leave a null pointer at the end of the array without an error.
const char* const settingTags[22] = {
    "setting01",
    "setting02",
    "setting03",
    "setting04",
    "setting05",
    "setting06",
    "setting07",
    "setting08",
    "setting09",
    "setting10",
    "setting11",
    "setting12",
    "setting13",
    "setting14",
    "setting15",
    "setting16",
    "setting17",
    "setting18",
    "setting19",
    "setting20",
    "setting21",
    "setting22"
};
} // namespace viewcontainer

// Replaces the source given before, if there was one, and marks the text as out of date instead of
// computing it here. An empty function is accepted too: recompute then reports that there is
// nothing to compute.
void PanelDerivedTextLeaf::setTextSource(TextSource source)
{
    // Held to the end of the method, so the new source and the invalidation fall under one lock.
    ParamSysLocker locker;
    m_source = std::move(source);
    // Has to follow the assignment: a recomputation set off by the invalidation would otherwise
    // still run the previous source.
    invalidate();
}

// Returns true only after a text has been stored. The method is const because it refreshes a
// derived value and leaves the source as it is.
bool PanelDerivedTextLeaf::recompute() const
{
    // Calling an empty std::function throws std::bad_function_call, so a leaf that has no source
    // yet leaves here.
    if (!m_source)
        return false;
    // The source runs now, not when it was set, so the text follows the state at this moment.
    // Whatever the source captures by pointer or reference must therefore still exist when the
    // leaf is computed.
    store(m_source());
    return true;
}

// The members are initialised in the order the header declares them, whatever the order written
// here. Settings 10 and 14 are the computed texts and are created directly instead of through
// viewContainerSetting, so their tags are picked with the bare indexes 9 and 13.
ViewContainerSettingsGroup::ViewContainerSettingsGroup(Param* parent, const QString& name)
    : viewcontainer::ViewContainerSettingsGroupRow(parent, name)
    , setting09(viewContainerSetting<viewcontainer::ViewContainerParam09Row>(this, 9))
    , setting10(new viewcontainer::ViewContainerParam10Row(this, QString::fromLatin1(viewcontainer::settingTags[9])))
    , setting11(viewContainerSetting<viewcontainer::ViewContainerParam11Row>(this, 11))
    , setting12(viewContainerSetting<viewcontainer::ViewContainerParam12Row>(this, 12))
    , setting13(viewContainerSetting<viewcontainer::ViewContainerParam13Row>(this, 13))
    , setting14(new viewcontainer::ViewContainerParam14Row(this, QString::fromLatin1(viewcontainer::settingTags[13])))
    , setting15(viewContainerSetting<viewcontainer::ViewContainerParam15Row>(this, 15))
    , setting16(viewContainerSetting<viewcontainer::ViewContainerParam16Row>(this, 16))
    , setting17(viewContainerSetting<viewcontainer::ViewContainerParam17Row>(this, 17))
    , setting18(viewContainerSetting<viewcontainer::ViewContainerParam18Row>(this, 18))
    , setting19(viewContainerSetting<viewcontainer::ViewContainerParam19Row>(this, 19))
    , setting20(viewContainerSetting<viewcontainer::ViewContainerParam20Row>(this, 20))
    , setting21(viewContainerSetting<viewcontainer::ViewContainerParam21Row>(this, 21))
    , setting22(viewContainerSetting<viewcontainer::ViewContainerParam22Row>(this, 22))
{
    // Covers only the registration below; the children were already created in the initialiser
    // list.
    ParamSysLocker locker;
    // Setting 21 is the one source that dependencyChanged tests for. The pointer is already set
    // here, since the initialisers run before the body.
    addDependency(setting21);
}

// Corrects setting 21 after a change. With minimum 0 and default 0, a value of -3 becomes 0 and a
// value of 5 stays. The default must not lie below the minimum: should setValue notify the group
// again, the second pass ends because 0 is not below 0, while a default that is too low would be
// corrected again and again.
void ViewContainerSettingsGroup::dependencyChanged(Param* source)
{
    // Compares addresses, so a change of another parameter skips the correction.
    if (source == setting21) {
        ParamSysLocker locker;
        // Both bounds come from the leaf, not from literals, so an edit of the table row is enough
        // to change the rule.
        if (setting21->value() < setting21->minimum())
            setting21->setValue(setting21->defaultValue());
    }
    // Called for every source, and after the correction, so that the base class finds setting 21
    // already put right. The lock taken for the correction has been released by then.
    viewcontainer::ViewContainerSettingsGroupRow::dependencyChanged(source);
}

// Creates the eight direct settings first and the group last, as the header declares them;
// creating the group in turn creates settings 9 to 22. Nothing is watched at this level, as the
// one correction belongs to the group.
ViewContainerSettingsNode::ViewContainerSettingsNode(Param* parent, const QString& name)
    : ModelNode<ViewContainerSettingsNode>(parent, name)
    , setting01(viewContainerSetting<viewcontainer::ViewContainerParam01Row>(this, 1))
    , setting02(viewContainerSetting<viewcontainer::ViewContainerParam02Row>(this, 2))
    , setting03(viewContainerSetting<viewcontainer::ViewContainerParam03Row>(this, 3))
    , setting04(viewContainerSetting<viewcontainer::ViewContainerParam04Row>(this, 4))
    , setting05(viewContainerSetting<viewcontainer::ViewContainerParam05Row>(this, 5))
    , setting06(viewContainerSetting<viewcontainer::ViewContainerParam06Row>(this, 6))
    , setting07(viewContainerSetting<viewcontainer::ViewContainerParam07Row>(this, 7))
    , setting08(viewContainerSetting<viewcontainer::ViewContainerParam08Row>(this, 8))
    , group(new ViewContainerSettingsGroup(this, QLatin1String(viewcontainer::groupTag)))
{
}

} // namespace hmi::model
