/*
 * Builds the settings children of one view and keeps the ones that depend on each other in step.
 * The two selectors take their numbers from groups of switches: writing a selector sets its
 * switches, and recompute turns the switches back into a number. Other leaves follow the view's
 * type, the count setting, the preferences or the owning file, which they reach through the
 * settings node or up the tree. Construction order matters, because leaves register earlier
 * siblings, and the view's type, as sources or dependencies while the node is still being built.
 * Stored XML enters through the node's fromXml, which brings an element of another version to the
 * present form before the children read it.
 */
#include "model/state/viewsettingsnode.h"

#include "model/palettes/palettestore.h"

#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/rootsection.h"
#include "model/palettes/palettestore.h"
#include "model/state/palettemanager.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"
#include "param/unlockedwork.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QPointer>

#include <iterator>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

using Row = DefinitionRow;

// How the view is drawn, not what the file holds: the inspector changes these on a file
// with data and in every configuration mode, as the settings group's own flags say.
constexpr int displayFlags = 0x57;

// The rows stand in the order of the ViewSettingsDefinitions enumerators, so a new row goes in at
// the place of its enumerator. Some defaults appear a second time in the node's constructor, such
// as 3 for Mode3 and the texts of Label1 to Label4; change both places together.
constexpr Row viewSettingsRows[] = {
    Row("ViewSettings::SelectorAFlag1"),
    Row("ViewSettings::SelectorAFlag2"),
    Row("ViewSettings::SelectorAFlag3"),
    Row("ViewSettings::SelectorAFlag4"),
    Row("ViewSettings::SelectorA").limits(0, 11),
    Row("ViewSettings::Option1")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Option1", "Display option 1"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option1", "Switches the first display option of the view."))
        .flags(0x57),
    Row("ViewSettings::SelectorBFlag2"),
    Row("ViewSettings::SelectorBFlag1"),
    Row("ViewSettings::SelectorBFlag3"),
    Row("ViewSettings::SelectorB").limits(0, 4),
    Row("ViewSettings::Option2")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Option2", "Display option 2"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option2", "Switches the second display option of the view."))
        .flags(0x57),
    Row("ViewSettings::ReferenceName")
        .label(QT_TRANSLATE_NOOP("ViewSettings::ReferenceName", "Reference A-scan"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::ReferenceName", "The reference A-scan of the file the view draws with its trace; the first entry draws none."))
        .flags(displayFlags),
    Row("ViewSettings::CountSetting"),
    Row("ViewSettings::CountFlag"),
    Row("ViewSettings::Option3")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Option3", "Display option 3"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option3", "Switches the third display option of the view."))
        .flags(0x57),
    Row("ViewSettings::Option4")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Option4", "Display option 4"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option4", "Switches the fourth display option of the view."))
        .flags(0x57),
    Row("ViewSettings::PaletteName")
        .label(QT_TRANSLATE_NOOP("ViewSettings::PaletteName", "Palette"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::PaletteName", "The colour palette the view draws its amplitudes in."))
        .flags(displayFlags),
    Row("ViewSettings::Option5")
        .defaultValue(1)
        .longLabel(QT_TRANSLATE_NOOP("ViewSettings::Option5", "Show display option 5"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewSettings::Option5", "Option 5"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option5", "Shows the fifth display element of the view; on for a new view."))
        .flags(0x5F),
    Row("ViewSettings::Option6")
        .defaultValue(1)
        .longLabel(QT_TRANSLATE_NOOP("ViewSettings::Option6", "Show display option 6"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewSettings::Option6", "Option 6"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option6", "Shows the sixth display element of the view; on for a new view."))
        .flags(0x5F),
    Row("ViewSettings::Option7")
        .defaultValue(1)
        .longLabel(QT_TRANSLATE_NOOP("ViewSettings::Option7", "Show display option 7"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewSettings::Option7", "Option 7"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option7", "Shows the seventh display element of the view; on for a new view."))
        .flags(0x5F),
    Row("ViewSettings::Option8")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Option8", "Display option 8"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option8", "Switches the eighth display option; fixed once the file holds data."))
        .flags(0x02),
    Row("ViewSettings::ScaleMode")
        .label(QT_TRANSLATE_NOOP("ViewSettings::ScaleMode", "Palette kind"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::ScaleMode", "Which default palette of the preferences the view takes: 0 the amplitude palette, 1 the depth palette."))
        .limits(0, 1)
        .flags(displayFlags),
    Row("ViewSettings::ScaleGroup"),
    Row("ViewSettings::Option9")
        .defaultValue(1)
        .longLabel(QT_TRANSLATE_NOOP("ViewSettings::Option9", "Show display option 9"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewSettings::Option9", "Option 9"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option9", "Shows the ninth display element of the view; on for a new view."))
        .flags(0x57),
    Row("ViewSettings::Mode1")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Mode1", "Orientation"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Mode1", "How the view lays its picture out: which of its axes runs across, and in which direction."))
        .limits(0, 3)
        .flags(displayFlags),
    Row("ViewSettings::Mode2").limits(0, 3),
    Row("ViewSettings::ViewKindFlag").limits(0, 1),
    Row("ViewSettings::Mode3").limits(0, 3).defaultValue(3),
    Row("ViewSettings::Option10")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Option10", "Display option 10"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option10", "Switches the tenth display option of the view."))
        .flags(0x57),
    Row("ViewSettings::Mode4").limits(0, 3),
    Row("ViewSettings::ScaleFactor1").defaultValue(1.0),
    Row("ViewSettings::ScaleFactor2").defaultValue(1.0),
    Row("ViewSettings::Offset")
        .label(QT_TRANSLATE_NOOP("ViewSettings::Offset", "Offset"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Offset", "The offset added to the view's positions."))
        .unit(2)
        .flags(0x76),
    Row("ViewSettings::PairValue"),
    Row("ViewSettings::Option11")
        .defaultValue(1)
        .longLabel(QT_TRANSLATE_NOOP("ViewSettings::Option11", "Show display option 11"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewSettings::Option11", "Option 11"))
        .infoText(QT_TRANSLATE_NOOP("ViewSettings::Option11", "Shows the eleventh display element of the view; on for a new view."))
        .flags(0x57),
    Row("ViewSettings::Label1").defaultText("%1"),
    Row("ViewSettings::Label2").defaultText("%2"),
    Row("ViewSettings::Label3").defaultText("%1"),
    Row("ViewSettings::Label4").defaultText("%2"),
    Row("ViewSettings::SettingsGroupNode"),
    Row("ViewSettings::ViewSettingsNode").version(ViewSettingsNode::storedVersion),
};
// Compares the counts alone: two rows in swapped places would still compile, so their order has to
// be kept by hand.
static_assert(std::size(viewSettingsRows) == ViewSettingsDefinitions::RowCount);

// selectorA's masks for the values 1 to 11, and the values of the sixteen masks: an
// inverse pair, so that reading the selector after setting it gives the value back.
constexpr int selectorMasks[11] = {0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xC};
// Indexed by the mask. The entry for 0xC (12) is 11, because selectorMasks goes from 0xA straight
// to 0xC; the masks 0xB, 0xD, 0xE and 0xF belong to no value and read as 0.
constexpr int selectorValues[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11, 0, 0, 0};

// Follows each value to its mask and back at compile time, so an edit to one table without the
// other stops the build. The masks that name no value are not covered, since the loop starts from
// the values.
constexpr bool masksAreInverted()
{
    // Value 0 has no entry in selectorMasks, where value v sits at index v - 1; selectorMask gives
    // it the empty mask through its range test instead.
    for (int value = 1; value <= 11; ++value) {
        if (selectorValues[selectorMasks[value - 1]] != value)
            return false;
    }
    return true;
}
static_assert(masksAreInverted());

// Marks a child as stored at construction: a new serial and a notification.
void markStored(Param& node)
{
    // The serial comes first, so an observer that looks at it during the notification already
    // finds the new one.
    node.setSerial(hmi::param::nextSerial());
    node.notifyObservers(false);
}

// The value attribute of a leaf's child element, or a null element when it has none.
QDomElement childElement(const QDomElement& parent, const char* tag)
{
    // Looks at direct children and takes the first with the tag. Callers test the result with
    // isNull before they use it.
    return parent.firstChildElement(QLatin1String(tag));
}

QString storedValueAttribute()
{
    return QLatin1String(hmi::param::xml::valueAttribute);
}

// Replaces child by its rewritten form at the end of the element.
void replaceAtEnd(QDomElement& element, const QDomElement& child, const QDomElement& rewritten)
{
    // A QDomElement is a handle on a shared node, so this changes the caller's tree. The rewritten
    // element ends up behind its former siblings, which does not matter to lookups by tag.
    element.removeChild(child);
    element.appendChild(rewritten);
}

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ViewSettingsDefinitions, ViewSettingsDefinitions::Name)
VORLAN_VIEW_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ViewSettingsDefinitions::rows = viewSettingsRows;
// The settings node builds its children itself: no placements.
const DefinitionTable ViewSettingsDefinitions::table = {"ViewSettings", viewSettingsRows,
                                                        int(std::size(viewSettingsRows)), nullptr, 0};

// label1 and label3 start with the first text, label2 and label4 with the second.
const char* const ViewSettingsNode::labelTexts[2] = {"%1", "%2"};

// A value outside 1 to 11 gives mask 0, which means all four switches off. For example, 5 gives
// 0x5 (bits 0 and 2) and 11 gives 0xC (bits 2 and 3).
int selectorMask(int value)
{
    return value >= 1 && value <= 11 ? selectorMasks[value - 1] : 0;
}

// The range test keeps the index inside the table; a mask outside 0 to 15 reads as 0, the same as
// a mask that names no value.
int selectorValueOfMask(int mask)
{
    return mask >= 0 && mask < 16 ? selectorValues[mask] : 0;
}

// --- selectorA --------------------------------------------------------------------------

SettingsSelectorA::SettingsSelectorA(ViewSettingsNode* owner, const QString& name)
    : viewsettings::SelectorARow(owner, name)
    , m_owner(owner)
{
    // The node constructs the four switches before this selector, and that order must stay: their
    // addresses are registered here as the sources the number is derived from.
    ParamSysLocker locker;
    for (int bit = 0; bit < 4; ++bit)
        addSource(switchAt(bit));
}

// The bit order differs from the numbering of the switches: bits 0 and 1 are flags 3 and 4, bits 2
// and 3 are flags 1 and 2. Selector value 4 (mask 0x4) therefore means flag 1 alone, and value 1
// means flag 3 alone. The default branch stands for bit 3, as the callers pass 0 to 3.
hmi::param::BoolValueLeaf* SettingsSelectorA::switchAt(int bit) const
{
    switch (bit) {
    case 0: return &m_owner->selectorAFlag3;
    case 1: return &m_owner->selectorAFlag4;
    case 2: return &m_owner->selectorAFlag1;
    default: return &m_owner->selectorAFlag2;
    }
}

// Collects the switches into a mask and looks its value up. With flags 4 and 1 on, the mask is 2 +
// 4 = 6 and the value 6; with flags 3, 1 and 2 on, it is 1 + 4 + 8 = 13, which names no value and
// gives 0.
bool SettingsSelectorA::recompute() const
{
    ParamSysLocker locker;
    int mask = 0;
    for (int bit = 0; bit < 4; ++bit) {
        if (switchAt(bit)->value())
            mask |= 1 << bit;
    }
    // Uses store because this class's setValue writes the switches, not the selector's own number.
    store(selectorValueOfMask(mask));
    return true;
}

// Writes the switches and leaves the selector's own number to recompute. A number outside 1 to 11
// has mask 0 and so asks for all switches off. The result is true whatever the switches did with
// their bits, so a caller who needs the outcome has to read the value afterwards.
bool SettingsSelectorA::setValue(const qint32& value)
{
    ParamSysLocker locker;
    const int mask = selectorMask(value);
    // Each switch stores only when it differs and is not protected.
    for (int bit = 0; bit < 4; ++bit)
        switchAt(bit)->setValue((mask & (1 << bit)) != 0);
    return true;
}

// A null child asks about the selector itself, which is active as soon as one of its switches is;
// a real child goes to the base class.
bool SettingsSelectorA::isChildActive(const Param* child) const
{
    if (child)
        return viewsettings::SelectorARow::isChildActive(child);
    for (int bit = 0; bit < 4; ++bit) {
        if (switchAt(bit)->isSelfActive())
            return true;
    }
    return false;
}

// The choices come from the preferences' own selectorA entry, so both offer the same list. Without
// a root section, or when that entry is missing or no Leaf, the list is empty.
hmi::param::NamedValueList SettingsSelectorA::values(bool onlyAccepted) const
{
    ParamSysLocker locker;
    RootSection* prefs = rootSectionNode();
    const auto* choice =
        prefs ? dynamic_cast<const hmi::param::Leaf*>(prefs->childNamed(QStringLiteral("selectorA"))) : nullptr;
    return choice ? choice->values(onlyAccepted) : hmi::param::NamedValueList();
}

// --- selectorB --------------------------------------------------------------------------

namespace {

// The switches of selectorB's values 0 to 4: the first, the second, the third.
constexpr bool selectorBCombinations[5][3] = {
    {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};

} // namespace

// The three flags must already be constructed, as in the node's initialiser list, since they are
// registered here as sources.
SettingsSelectorB::SettingsSelectorB(ViewSettingsNode* owner, const QString& name)
    : viewsettings::SelectorBRow(owner, name)
    , m_owner(owner)
{
    ParamSysLocker locker;
    addSource(&owner->selectorBFlag1);
    addSource(&owner->selectorBFlag2);
    addSource(&owner->selectorBFlag3);
}

bool SettingsSelectorB::recompute() const
{
    ParamSysLocker locker;
    const bool a = m_owner->selectorBFlag1.value();
    const bool b = m_owner->selectorBFlag2.value();
    const bool c = m_owner->selectorBFlag3.value();
    // The third switch together with another names no value: the previous one stays.
    if (c && (a || b))
        return true;
    // The first flag counts 1 and the second 2, so both together give 3; the third alone gives 4.
    // These are the row numbers of selectorBCombinations, which setValue uses in the other
    // direction.
    store(c ? 4 : (a ? 1 : 0) + (b ? 2 : 0));
    return true;
}

// A number outside 0 to 4 changes nothing, while selectorA clears its switches in that case. The
// early return also guards the index into selectorBCombinations.
bool SettingsSelectorB::setValue(const qint32& value)
{
    if (value < 0 || value > 4)
        return true;
    ParamSysLocker locker;
    const bool* combination = selectorBCombinations[value];
    // The switches change one after another, so combinations that were not asked for can exist in
    // between. Going from 4 to 1 turns the first on while the third is still on; a recompute at
    // that moment keeps 4, and once the third is off the value becomes 1.
    m_owner->selectorBFlag1.setValue(combination[0]);
    m_owner->selectorBFlag2.setValue(combination[1]);
    m_owner->selectorBFlag3.setValue(combination[2]);
    return true;
}

// A value is accepted when the switches it needs on are active: 3 needs the first two, 4 the
// third. Switches it would turn off are not asked, so 0 is accepted even when none of the three is
// active.
bool SettingsSelectorB::accepts(const qint32& value) const
{
    if (value < 0 || value > 4)
        return false;
    const Param* switches[3] = {&m_owner->selectorBFlag1, &m_owner->selectorBFlag2, &m_owner->selectorBFlag3};
    for (int i = 0; i < 3; ++i) {
        if (selectorBCombinations[value][i] && !switches[i]->isSelfActive())
            return false;
    }
    return true;
}

// As in selectorA, a null child asks about the selector itself, and one active switch is enough.
bool SettingsSelectorB::isChildActive(const Param* child) const
{
    if (child)
        return viewsettings::SelectorBRow::isChildActive(child);
    return m_owner->selectorBFlag1.isSelfActive() || m_owner->selectorBFlag2.isSelfActive()
        || m_owner->selectorBFlag3.isSelfActive();
}

// --- referenceName ----------------------------------------------------------------------

ReferenceNameLeaf::ReferenceNameLeaf(Param* parent, const QString& name)
    : viewsettings::ReferenceNameRow(parent, name, noneText())
{
    setFlag(true);
    // The file's reference A-scans: a view built outside a file has none to offer.
    try {
        ParamSysLocker locker;
        if (FileNode* file = findOwningFile(parent)) {
            // Registered as a dependency so that a change to the file's reference A-scans reaches
            // this leaf. An exception while looking for the file leaves the leaf without the
            // dependency instead of ending the construction of the node.
            if (file->config() && file->config()->referenceAScans())
                addDependency(file->config()->referenceAScans());
        }
    } catch (const Exception&) {
    }
}

// Gives both the initial value and the first entry of values; taking the two from one place keeps
// the initial value among the choices.
QString ReferenceNameLeaf::noneText()
{
    return QCoreApplication::translate("ViewSettings::ReferenceName", "None");
}

// Reads the scans afresh at each call and ignores onlyAccepted. Outside a file, or when the lookup
// throws, the list still holds the entry for none, because that is put in first.
hmi::param::NamedValueList ReferenceNameLeaf::values(bool /*onlyAccepted*/) const
{
    QStringList names{noneText()};
    try {
        ParamSysLocker locker;
        FileNode* file = findOwningFile(this);
        if (file && file->config() && file->config()->referenceAScans()) {
            for (const Param* scan : file->config()->referenceAScans()->children())
                names << scan->objectName();
        }
    } catch (const Exception&) {
    }
    hmi::param::NamedValueList list;
    // Shown text and value are the same string here, so the leaf refers to a scan by its name.
    for (const QString& name : names)
        list << hmi::param::makeNameValueList(name, name);
    return list;
}

// --- paletteName --------------------------------------------------------------------------

hmi::param::NamedValueList PaletteNameLeaf::values(bool /*onlyAccepted*/) const
{
    // First the view's default (no palette of its own: the default of its scale, which an
    // empty name stands for), then the store's palettes in its order, the names as they
    // are written.
    hmi::param::NamedValueList list;
    // Shown text and value differ for this entry: the text is translated, while the value is an
    // empty string in every language.
    list << hmi::param::makeNameValueList(QCoreApplication::translate("hmi::model::PaletteNameLeaf", "Default"), QString());
    const PaletteStore& store = paletteStore();
    for (auto it = store.cbegin(); it != store.cend(); ++it)
        list << hmi::param::makeNameValueList(it.key(), it.key());
    return list;
}

// --- countFlag --------------------------------------------------------------------------

CountFlagLeaf::CountFlagLeaf(ViewSettingsNode* owner, const QString& name)
    : viewsettings::CountFlagRow(owner, name)
    , m_owner(owner)
{
    // countSetting is constructed before this leaf in the node's initialiser list; the dependency
    // makes its changes arrive in dependencyChanged.
    ParamSysLocker locker;
    addDependency(&owner->countSetting);
}

// True when the view has type 1, the count setting is 1 and the view's scan flag is set. Settings
// without a view give false. isChildActive and dependencyChanged share this test, so the flag is
// fixed in the same case in which it is switched on.
bool CountFlagLeaf::countsOneOfAFlaggedScan() const
{
    ParamSysLocker locker;
    const ViewNode* view = m_owner->view();
    return view && view->viewType.value() == 1 && m_owner->countSetting.value() == 1 && view->scanFlag();
}

// While the condition holds, the flag itself (null child) is inactive; questions about a real
// child go to the base class unchanged.
bool CountFlagLeaf::isChildActive(const Param* child) const
{
    if (!child && countsOneOfAFlaggedScan())
        return false;
    return viewsettings::CountFlagRow::isChildActive(child);
}

// Switches the flag on when the count setting changes into the condition, for instance from 2 to 1
// in a flagged view of type 1. Leaving the condition does not switch it off again, and a change of
// the view's type or scan flag alone does not come through this branch. The base class hears of
// the change in both cases.
void CountFlagLeaf::dependencyChanged(Param* source)
{
    if (source == &m_owner->countSetting && countsOneOfAFlaggedScan())
        setValue(true);
    viewsettings::CountFlagRow::dependencyChanged(source);
}

// --- scaleMode --------------------------------------------------------------------------

ScaleModeLeaf::ScaleModeLeaf(ViewSettingsNode* owner, const QString& name)
    : viewsettings::ScaleModeRow(owner, name)
    , m_owner(owner)
{
}

bool ScaleModeLeaf::setValue(const qint32& value)
{
    ParamSysLocker locker;
    // The base class decides first: a refused value returns before the palette manager or the
    // palette name is touched.
    if (!viewsettings::ScaleModeRow::setValue(value))
        return false;
    ViewNode* view = m_owner->view();
    // The palette manager must not take the palette this change chooses for a change
    // of the user's: it lets go of the view, and takes it up again once the caller's
    // transaction is over. Nothing is delivered here: the caller's other changes are
    // kept or dropped with their own transaction.
    if (view)
        PaletteManager::instance()->disconnectNode(view);
    // Value 0 takes the name from defaultPalette, other values from defaultDepthPalette. If the
    // preferences or that entry are missing, paletteName stays as it was.
    if (RootSection* prefs = rootSectionNode()) {
        const char* name = value == 0 ? "defaultPalette" : "defaultDepthPalette";
        if (auto* palette = dynamic_cast<hmi::param::Leaf*>(prefs->childNamed(QLatin1String(name))))
            m_owner->paletteName.setValue(palette->toVariant().toString());
    }
    if (view) {
        // The work runs after this call, when the view may be gone. The QPointer turns null once
        // the object is deleted, the cast then gives null, and the reconnection is skipped. A
        // plain pointer captured here could dangle.
        QPointer<Param> guard(view);
        hmi::param::runUnlocked([guard] {
            if (auto* shown = dynamic_cast<ViewNode*>(guard.data()))
                PaletteManager::instance()->connectNode(shown);
        });
    }
    return true;
}

// Needs mode4 switched on, and this leaf either switched off or at 0. With mode4 on and this leaf
// switched off, 0 is allowed and 1 is not; with this leaf switched on at 1, it is the other way
// round. The two tests are therefore not true together.
bool ScaleModeLeaf::isScaleModeZeroAllowed() const
{
    ParamSysLocker locker;
    if (isSwitchedOn() && value() != 0)
        return false;
    return m_owner->mode4.isSwitchedOn();
}

// Stricter than the test for 0: a switched-off leaf does not count here, even if its value is 1.
bool ScaleModeLeaf::isScaleModeOneAllowed() const
{
    ParamSysLocker locker;
    return isSwitchedOn() && value() == 1 && m_owner->mode4.isSwitchedOn();
}

// --- scaleGroup -------------------------------------------------------------------------

ScaleGroupNode::ScaleGroupNode(ViewSettingsNode* owner, const QString& name)
    : viewsettings::ScaleGroupRow(owner, name)
{
    // The group follows scaleMode, which the node constructs just before it.
    ParamSysLocker locker;
    addDependency(&owner->scaleMode);
}

// --- offsets ----------------------------------------------------------------------------

void OffsetLeaf::fromXml(const QDomElement& element)
{
    // Takes the stored offset as it is when the file holds data; otherwise the number in the
    // element is replaced by offsetWithoutData before the base class reads it. An offset saved
    // with a file that has no data is thus not restored.
    bool withData = false;
    try {
        ParamSysLocker locker;
        const FileNode* file = findOwningFile(this);
        withData = file && file->hasData();
    } catch (const Exception&) {
        // A view outside a file has no data either.
    }
    // An element without the value attribute has nothing to replace, so it goes to the base class
    // untouched rather than gaining an attribute.
    if (withData || !element.hasAttribute(storedValueAttribute())) {
        viewsettings::OffsetRow::fromXml(element);
        return;
    }
    // Works on a deep clone: setting the attribute on the element itself would change the caller's
    // document, because QDomElement copies share their node.
    QDomElement copy = element.cloneNode(true).toElement();
    copy.setAttribute(storedValueAttribute(), QLatin1String(offsetWithoutData));
    viewsettings::OffsetRow::fromXml(copy);
}

// --- modes ------------------------------------------------------------------------------

bool TypedModeLeaf::validate(QString& message) const
{
    ParamSysLocker locker;
    // Values 0 and 1 suit a view of any type and leave the decision to the base class, as do 2 and
    // 3 when the view has a type other than 0. With type 0, which also stands for settings without
    // a view, 2 and 3 fail.
    if (value() < 2 || parentAs<ViewSettingsNode>()->viewType() != 0)
        return viewsettings::Mode1Row::validate(message);
    // The text is built only when the caller passes a string that is not null; with a null string
    // the answer is just the returned false.
    if (!message.isNull())
        message = QCoreApplication::translate("ViewSettings::Mode1", "%1 needs a view type for the value %2.")
                      .arg(label())
                      .arg(value());
    return false;
}

// Lets the base class read the element first, then checks the result against the row's limits. A
// number outside them falls back to the default: mode3 has limits 0 to 3 and default 3, so a
// stored 7 becomes 3.
template <typename RowClass>
void BoundedModeLeaf<RowClass>::fromXml(const QDomElement& element)
{
    RowClass::fromXml(element);
    const qint32 stored = this->value();
    if (stored < this->minimum() || stored > this->maximum())
        this->setValue(this->defaultValue());
}

// When the present value lies outside the limits, it moves to the maximum, even if it was below
// the minimum; reading from XML goes to the default instead. After a successful correction the
// base class is not called for this change; it is called when the value fits or the correction is
// refused.
template <typename RowClass>
void BoundedModeLeaf<RowClass>::dependencyChanged(Param* source)
{
    const qint32 current = this->value();
    if ((current < this->minimum() || current > this->maximum()) && this->setValue(this->maximum()))
        return;
    RowClass::dependencyChanged(source);
}

// The member bodies live in this source file, so other sources can link only against the instances
// named here. Another row class needs its own line.
template class BoundedModeLeaf<viewsettings::Mode2Row>;
template class BoundedModeLeaf<viewsettings::Mode3Row>;
template class BoundedModeLeaf<viewsettings::Mode4Row>;

// --- viewKindFlag -----------------------------------------------------------------------

ViewKindFlagLeaf::ViewKindFlagLeaf(ViewSettingsNode* owner, const QString& name)
    : viewsettings::ViewKindFlagRow(owner, name)
    , m_owner(owner)
{
    // With a view, the initial value follows its type. The view's viewType must be constructed
    // before its settings node, because defaultValue reads it here.
    ParamSysLocker locker;
    if (ViewNode* view = owner->view()) {
        addDependency(&view->viewType);
        storedValue() = defaultValue();
    }
}

// Gives 1 for view type 40 and 0 for the rest, including settings without a view. The result
// changes with the type, so it should not be kept across a type change.
qint32 ViewKindFlagLeaf::defaultValue() const
{
    return m_owner->viewType() == 40 ? 1 : 0;
}

// Recognises the view's type by object name, and a null source is passed over. A type change
// replaces whatever value was set before: going to type 40 gives 1, leaving it gives 0.
void ViewKindFlagLeaf::dependencyChanged(Param* source)
{
    const ViewNode* view = m_owner->view();
    if (view && source && source->objectName() == view->viewType.objectName())
        setValue(defaultValue());
    viewsettings::ViewKindFlagRow::dependencyChanged(source);
}

// --- the node ---------------------------------------------------------------------------

ViewSettingsNode::ViewSettingsNode(Param* parent, const QString& name)
    : viewsettings::ViewSettingsNodeRow(parent, name)
    , selectorAFlag1(this, QLatin1String(Names::selectorAFlag1), false)
    , selectorAFlag2(this, QLatin1String(Names::selectorAFlag2), false)
    , selectorAFlag3(this, QLatin1String(Names::selectorAFlag3), false)
    , selectorAFlag4(this, QLatin1String(Names::selectorAFlag4), false)
    , selectorA(this, QStringLiteral("selectorA"))
    , option1(this, QStringLiteral("option1"), false)
    , selectorBFlag2(this, QStringLiteral("selectorBFlag2"), false)
    , selectorBFlag1(this, QStringLiteral("selectorBFlag1"), false)
    , selectorBFlag3(this, QStringLiteral("selectorBFlag3"), false)
    , selectorB(this, QStringLiteral("selectorB"))
    , option2(this, QStringLiteral("option2"), false)
    , referenceName(this, QStringLiteral("referenceName"))
    , countSetting(this, QStringLiteral("countSetting"), 0)
    , countFlag(this, QStringLiteral("countFlag"))
    , option3(this, QStringLiteral("option3"), false)
    , option4(this, QStringLiteral("option4"), false)
    , paletteName(this, QStringLiteral("paletteName"))
    , option5(this, QStringLiteral("option5"), false)
    , option6(this, QStringLiteral("option6"), false)
    , option7(this, QStringLiteral("option7"), false)
    , option8(this, QStringLiteral("option8"), false)
    , scaleMode(this, QLatin1String(viewrange::scaleModeName))
    , scaleGroup(this, QLatin1String(viewrange::scaleGroupName))
    , option9(this, QStringLiteral("option9"), true)
    , mode1(this, QLatin1String(Names::mode1), 0)
    , mode2(this, QStringLiteral("mode2"), 0)
    , viewKindFlag(this, QLatin1String(Names::viewKindFlag))
    , mode3(this, QStringLiteral("mode3"), 3)
    , option10(this, QStringLiteral("option10"), false)
    , mode4(this, QStringLiteral("mode4"), 0)
    , rangeInput(this, QLatin1String(viewrange::rangeInputName))
    , rangeInputIndex(this, QLatin1String(viewrange::rangeInputIndexName))
    , rangeInputRef(this, QLatin1String(viewrange::rangeInputRefName))
    , scaleFactor1(this, QLatin1String(Names::scaleFactor1), 0.0)
    , scaleFactor2(this, QStringLiteral("scaleFactor2"), 0.0)
    , offset1(this, QStringLiteral("offset1"), 0.0)
    , offset2(this, QStringLiteral("offset2"), 0.0)
    , pairValue(this, QStringLiteral("pairValue"), hmi::param::Point2())
    , rangeLow(this, QLatin1String(viewrange::rangeLowName), true)
    , rangeHigh(this, QLatin1String(viewrange::rangeHighName), false)
    , lowBoundA(new ViewRangeBoundLeaf(this, QLatin1String(viewrange::lowBoundAName), true))
    , highBoundA(new ViewRangeBoundLeaf(this, QLatin1String(viewrange::highBoundAName), false))
    , lowBoundB(new ViewRangeLimitLeaf(this, QLatin1String(viewrange::lowBoundBName), true))
    , highBoundB(new ViewRangeLimitLeaf(this, QLatin1String(viewrange::highBoundBName), false))
    , lowBoundC(new ViewRangeFractionLeaf(this, QLatin1String(viewrange::lowBoundCName), true))
    , highBoundC(new ViewRangeFractionLeaf(this, QLatin1String(viewrange::highBoundCName), false))
    , lowBoundD(new ViewAxisFractionLeaf(this, QLatin1String(viewrange::lowBoundDName), true))
    , highBoundD(new ViewAxisFractionLeaf(this, QLatin1String(viewrange::highBoundDName), false))
    , option11(this, QStringLiteral("option11"), false)
    , label1(this, QStringLiteral("label1"), QLatin1String(labelTexts[0]))
    , label2(this, QStringLiteral("label2"), QLatin1String(labelTexts[1]))
    , label3(this, QStringLiteral("label3"), QLatin1String(labelTexts[0]))
    , label4(this, QStringLiteral("label4"), QLatin1String(labelTexts[1]))
{
    ParamSysLocker locker;
    paletteName.setFlag(true);
    for (FlaggedTextBase* label : std::initializer_list<FlaggedTextBase*>{&label1, &label2, &label3, &label4})
        label->setFlag(true);
    // These four are constructed as false and switched on here, which brings them to the 1 that
    // their rows give as default. option9 needs no such step, as it is constructed as true.
    for (hmi::param::BoolValueLeaf* on :
         std::initializer_list<hmi::param::BoolValueLeaf*>{&option5, &option6, &option7, &option11})
        on->setValue(true);
    // Both factors are constructed as 0.0 and raised here to the 1.0 of their rows.
    scaleFactor1.setValue(1.0);
    scaleFactor2.setValue(1.0);
    // These six keep the values they were constructed with; they get just a new serial and a
    // notification.
    for (Param* stored : std::initializer_list<Param*>{&option3, &option9, &mode1, &mode2, &mode3, &mode4})
        markStored(*stored);
    // Last, so that the children before them keep their places.
    createViewRoleSettings(this);
}

// Null when the parent is not a ViewNode, so callers must test it; the leaves above do so before
// they use the view.
ViewNode* ViewSettingsNode::view() const
{
    return dynamic_cast<ViewNode*>(parentAs<Param>());
}

// 0 means either a view of type 0 or no view at all; callers that must tell the two apart use
// view().
int ViewSettingsNode::viewType() const
{
    ParamSysLocker locker;
    const ViewNode* shown = view();
    return shown ? shown->viewType.value() : 0;
}

// An element of the present version goes straight to the base class; one of a different version,
// older or newer, is read from an upgraded copy. The upgrade depends on the view's type, so the
// type must be set before the settings are read.
void ViewSettingsNode::fromXml(const QDomElement& element)
{
    if (readXmlVersion(element) == storedVersion)
        viewsettings::ViewSettingsNodeRow::fromXml(element);
    else
        viewsettings::ViewSettingsNodeRow::fromXml(upgradedElement(element, viewType()));
}

// Returns a changed copy and leaves the given element alone. The steps add up: a version 1 element
// passes through both blocks, a version 2 element through the second, and a later one comes back
// as a plain copy.
QDomElement ViewSettingsNode::upgradedElement(const QDomElement& element, int viewType)
{
    const int version = readXmlVersion(element);
    QDomElement copy = element.cloneNode(true).toElement();
    if (version <= 1) {
        // The first form kept the range of a half-scale view at half its value.
        const QDomElement mode = childElement(copy, viewrange::scaleModeName);
        // The comparison is on text, so the stored mode must be written exactly as QString::number
        // writes halfScaleCode. A missing mode element or attribute leaves the range as stored.
        if (!mode.isNull() && mode.hasAttribute(storedValueAttribute())
            && mode.attribute(storedValueAttribute()) == QString::number(halfScaleCode)) {
            // Each end is handled by itself, so one missing end does not keep the other from being
            // doubled. Stored ends of 10 and 50 become 20 and 100.
            for (const char* tag : {viewrange::rangeLowName, viewrange::rangeHighName}) {
                const QDomElement end = childElement(copy, tag);
                if (end.isNull())
                    continue;
                QDomElement doubled = end.cloneNode(true).toElement();
                const double value = end.attribute(storedValueAttribute()).toDouble();
                doubled.setAttribute(storedValueAttribute(), value + value);
                replaceAtEnd(copy, end, doubled);
            }
        }
        // Applies to first-form elements of all scale modes, not just half-scale ones: a stored
        // factor is replaced by -1.0 whatever its number. Without a factor element nothing is
        // added.
        const QDomElement factor = childElement(copy, Names::scaleFactor1);
        if (!factor.isNull()) {
            QDomElement rewritten = factor.cloneNode(true).toElement();
            rewritten.setAttribute(storedValueAttribute(), -1.0);
            replaceAtEnd(copy, factor, rewritten);
        }
    }
    // Before the third form a merged view stored the flag of other views: it takes its own.
    if (version <= 2 && viewType == ViewNode::mergedViewType) {
        // The element is removed rather than rewritten, so the copy carries no value for the flag
        // that could replace the one derived from the view's type.
        const QDomElement flag = childElement(copy, Names::viewKindFlag);
        if (!flag.isNull())
            copy.removeChild(flag);
    }
    return copy;
}

} // namespace hmi::model
