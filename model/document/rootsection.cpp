/*
 * Builds the preferences section from the placement table and keeps its special leaves consistent:
 * report flags follow the report mode, a rounded length follows the unit system, and the marker
 * leaf follows a file on disk. The constructor creates the children in table order and hands
 * earlier nodes to the later ones that depend on them; afterwards dependencyChanged() carries
 * changes between them. Two hooks, the palette lister and the text asker, are process-wide and
 * share one mutex. The start-up list must exist before a section is built. Documents below the
 * current format version are upgraded on a copy before the base class reads them.
 */
#include "model/document/rootsection.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <utility>

namespace hmi::model {

using namespace hmi::param;

namespace {

const char context[] = "hmi::model::RootSection";
const char markerFileName[] = "marker";
const char* const defaultPaletteNames[2] = {"Rainbow", "Depth"};

QString sectionText(const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Guards both hooks below. The statics live inside functions, so they are built on first use and a
// hook can be installed from any static initialiser.
QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

PaletteNameLister& paletteLister()
{
    static PaletteNameLister lister;
    return lister;
}

MarkerTextAsker& markerAsker()
{
    static MarkerTextAsker asker;
    return asker;
}

// A text preference whose values are the names of the known palettes.
template <typename Definition>
class PaletteLeaf : public Definition
{
public:
    using Definition::Definition;
    bool isDiscrete() const override { return true; }
    // Asks for the names on each call, so a lister installed later shows up without rebuilding the
    // leaf. Each name serves as both the label and the stored value.
    NamedValueList values(bool /*onlyAccepted*/) const override
    {
        NamedValueList list;
        for (const QString& name : paletteNames())
            list << NamedValue(name, name);
        return list;
    }
};

// The report flags: 1 to 9 are edited only in the custom report mode and take their
// presets when the summary mode is chosen; 10 is edited unless the mode is the summary.
constexpr int summaryMode = 2;
constexpr int customMode = 0;
// Marks a flag that choosing the summary mode leaves as it is.
constexpr int presetNone = -1;
// Indexed by flag number minus 1: the summary mode switches flags 2 to 6 on and flags 1 and 7 to 9
// off.
constexpr int reportPresets[10] = {0, 1, 1, 1, 1, 1, 0, 0, 0, presetNone};
// Also indexed by flag number minus 1. Flag 2 adds no bit of its own, while flags 3 and 9 add two
// bits each.
constexpr int reportMaskBits[10] = {0x100, 0, 0x4002, 0x4, 0x8, 0x10, 0x20, 0x200, 0x1400, 0x8000};

template <typename Definition>
class ReportFlag : public Definition
{
public:
    ReportFlag(Param* parent, const QString& name, Param* mode, int number)
        : Definition(parent, name)
        , m_mode(mode)
        , m_number(number)
    {
        ParamSysLocker locker;
        this->setValue(this->defaultValue());
        this->addDependency(mode);
    }
    // In mode 0 all ten flags pass this test, in mode 1 only flag 10, and in mode 2 none. The
    // definition's own rule can still refuse.
    bool isEditable() const override
    {
        const int mode = modeValue();
        const bool allowed = m_number == 10 ? mode != summaryMode : mode == customMode;
        return allowed && Definition::isEditable();
    }
    void dependencyChanged(Param* source) override
    {
        // The presets are applied only when the mode itself reports a change to the summary.
        // Leaving the summary restores nothing: the flags keep the preset values.
        if (source == m_mode && modeValue() == summaryMode && reportPresets[m_number - 1] != presetNone)
            this->setValue(reportPresets[m_number - 1] != 0);
        Definition::dependencyChanged(source);
    }

private:
    // The cast is unchecked, so the node given to the constructor as mode must be a
    // MigratedChoiceLeaf.
    int modeValue() const { return int(static_cast<MigratedChoiceLeaf*>(m_mode)->value()); }
    Param* m_mode;
    int m_number;
};

template <typename Definition>
Param* createReportFlag(Param* parent, const QString& name, Param* mode, int number)
{
    return new ReportFlag<Definition>(parent, name, mode, number);
}

using ReportFlagCreator = Param* (*)(Param*, const QString&, Param*, int);
// The entry at number - 1 must create flag number; the order here has to match reportFlagNumber().
constexpr ReportFlagCreator reportFlagCreators[10] = {
    &createReportFlag<prefs::ReportSection1>, &createReportFlag<prefs::ReportSection2>,
    &createReportFlag<prefs::ReportSection3>, &createReportFlag<prefs::ReportSection4>,
    &createReportFlag<prefs::ReportSection5>, &createReportFlag<prefs::ReportSection6>,
    &createReportFlag<prefs::ReportSection7>, &createReportFlag<prefs::ReportSection8>,
    &createReportFlag<prefs::ReportSection9>, &createReportFlag<prefs::ReportSection10>,
};

// Answers 1 to 10 for a report flag's row and 0 for other rows, which the constructor uses as "not
// a flag". The subtraction relies on the rows of flags 1 to 9 being consecutive.
int reportFlagNumber(int row)
{
    if (row >= PreferenceDefinitions::ReportSection1 && row <= PreferenceDefinitions::ReportSection9)
        return row - PreferenceDefinitions::ReportSection1 + 1;
    return row == PreferenceDefinitions::ReportSection10 ? 10 : 0;
}

template <typename Definition>
Param* createPaletteLeaf(Param* parent, const QString& name)
{
    // The default is set after construction, when virtual calls already reach PaletteLeaf's own
    // list of values.
    auto* leaf = new PaletteLeaf<Definition>(parent, name);
    leaf->setValue(leaf->defaultValue());
    return leaf;
}

// None is refused while the first selection is not none.
class SelectorBLeaf : public prefs::SelectorB
{
public:
    SelectorBLeaf(Param* parent, const QString& name, ValueLeaf<PrefsChoiceEnum>* choice)
        : prefs::SelectorB(parent, name, choice)
        , m_choice(choice)
    {
    }
    int checkRange(QString& message) const override
    {
        // Value 0 with a selection of 3 answers 0 here; value 0 with selection 0 goes on to the
        // base check. The text is filled in only if the caller passed a string that is not null.
        if (int(value()) == 0 && int(m_choice->value()) != 0) {
            if (!message.isNull())
                message = sectionText("The refinement can be none only while the selection is none.");
            return 0;
        }
        return prefs::SelectorB::checkRange(message);
    }

private:
    ValueLeaf<PrefsChoiceEnum>* m_choice;
};

// The first element of the start-up list, which the start-up reference mirrors. The
// start-up builds that list before this section.
Param* firstStartupEntry()
{
    DevSection* section = devSection();
    // The exception leaves the RootSection constructor before it has created any child of the
    // table.
    if (!section || section->elementCount() == 0)
        throw Exception(QCoreApplication::translate(context, "The start-up list does not exist or is empty"),
                        NotFoundError);
    return section->childAt(0);
}

Param* createRootSectionNode(Param* parent, const QString& name)
{
    return new RootSection(parent, name);
}

} // namespace

void setPaletteNameLister(PaletteNameLister lister)
{
    QMutexLocker locker(&hookMutex());
    // An empty function brings back the two default names.
    paletteLister() = std::move(lister);
}

QStringList paletteNames()
{
    // The lister is copied under the mutex and called after its release. The mutex is not
    // recursive, so a lister that called setPaletteNameLister() under it would deadlock.
    PaletteNameLister lister;
    {
        QMutexLocker locker(&hookMutex());
        lister = paletteLister();
    }
    if (lister)
        return lister();
    return {QLatin1String(defaultPaletteNames[0]), QLatin1String(defaultPaletteNames[1])};
}

void setMarkerTextAsker(MarkerTextAsker asker)
{
    QMutexLocker locker(&hookMutex());
    markerAsker() = std::move(asker);
}

// --- MarkerFileLeaf -----------------------------------------------------------------

const char MarkerFileLeaf::textPattern[] = "[A-Z]{2}[0-9]{4}";

MarkerFileLeaf::MarkerFileLeaf(Param* parent, const QString& name)
    : prefs::MarkerFileEmpty(parent, name)
    , m_path(markerFilePath())
{
    // Uses storeValue() because setValue() is change(), which could open a dialog while the
    // section is being built.
    storeValue(fileIsEmpty());
}

bool MarkerFileLeaf::storeValue(bool value)
{
    ParamSysLocker locker;
    // The qualified call skips this class's override; a plain setValue() would lead back through
    // change() to here without end.
    return prefs::MarkerFileEmpty::setValue(value);
}

QString MarkerFileLeaf::markerFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .absoluteFilePath(QLatin1String(markerFileName));
}

bool MarkerFileLeaf::fileIsEmpty() const
{
    // A missing file has size zero.
    return QFileInfo(m_path).size() == 0;
}

void MarkerFileLeaf::fromXml(const QDomElement& element)
{
    // The file decides; a stored value is only compared with it.
    const QString stored = element.attribute(QLatin1String(xml::valueAttribute));
    // Read once, so that the warning and the stored value rest on the same answer. An absent or
    // empty attribute logs nothing; any text other than the exact word expected does.
    const bool fromFile = fileIsEmpty();
    const QString expected = fromFile ? QStringLiteral("true") : QStringLiteral("false");
    if (!stored.isEmpty() && stored != expected)
        logWarning(path() + QStringLiteral(": the stored value %1 differs from the marker file %2 and is ignored")
                                .arg(stored, m_path));
    storeValue(fromFile);
}

// Going to true may empty the file after the user enters a text; going to false over an empty file
// needs a code entered twice. The leaf is stored last, so a refusal or a failed open leaves its
// value as it was.
bool MarkerFileLeaf::change(bool newValue)
{
    {
        ParamSysLocker locker(true);
        // A protected leaf would refuse the store after the questions, and after the file
        // was emptied.
        if (value() == newValue || isWriteProtected())
            return false;
    }
    MarkerTextAsker asker;
    {
        QMutexLocker locker(&hookMutex());
        asker = markerAsker();
    }
    const QString title = sectionText("Marker file");
    // The dialogs run without the tree lock: other threads go on meanwhile.
    if (newValue) {
        // The disk is asked again, not the leaf: a leaf set to false over an empty file returns to
        // true without a question.
        if (!fileIsEmpty()) {
            if (!asker)
                return false;
            const QString text = asker(title, sectionText("Enter any text to empty the marker file:"));
            if (text.isEmpty())
                return false;
            QFile file(m_path);
            // Opening with Truncate is what empties the file; nothing is written, and the file
            // closes at the end of the block.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                logError(QStringLiteral("The marker file %1 could not be emptied").arg(m_path));
                return false;
            }
        }
    } else if (fileIsEmpty() && !confirmFalse()) {
        // Reached only when the file is empty and the code was not confirmed. With content in the
        // file, false agrees with it and is stored without a question.
        return false;
    }
    // The lock was released during the dialogs, so storeValue() takes a new one, and its result is
    // the answer to the caller.
    return storeValue(newValue);
}

// Answers true only after two equal entries of valid form. An empty entry counts as cancelling and
// ends without a message; a wrong form or a mismatch shows a warning.
bool MarkerFileLeaf::confirmFalse()
{
    MarkerTextAsker asker;
    {
        QMutexLocker locker(&hookMutex());
        asker = markerAsker();
    }
    if (!asker)
        return false;
    const QString title = sectionText("Marker file");
    const QString first = asker(title, sectionText("Enter the code:"));
    if (first.isEmpty())
        return false;
    // Anchored, so the whole entry must match: "AB1234" passes, "ab1234" and "AB12345" do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(textPattern)));
    if (!pattern.match(first).hasMatch()) {
        showMessageBox(MessageWarning, sectionText("The code is not valid."), title);
        return false;
    }
    const QString second = asker(sectionText("Marker file confirmation"), sectionText("Enter the code again:"));
    if (second.isEmpty())
        return false;
    // The first entry has already passed the pattern, so equality is enough to check the second.
    if (second != first) {
        showMessageBox(MessageWarning, sectionText("The two codes differ."), title);
        return false;
    }
    return true;
}

// --- UnitRoundedLeaf ----------------------------------------------------------------

namespace {
constexpr double roundingStep = 0.5;
constexpr double roundingOffset = 0.25;
} // namespace

UnitRoundedLeaf::UnitRoundedLeaf(Param* parent, const QString& name, IntLeaf* unitSystem)
    : prefs::UnitRoundedValue(parent, name, 0.0, true)
    , m_unitSystem(unitSystem)
{
    ParamSysLocker locker;
    // The start value is chosen for the current unit system and is not snapped: 25.4 stays 25.4
    // until the unit system changes.
    setValue(initialValue(unitSystem->value()));
    addDependency(unitSystem);
}

double UnitRoundedLeaf::initialValue(int unitSystem)
{
    return unitSystem == 1 ? 25.4 : 1.0;
}

// Works on the magnitude and puts the sign back, so -25.4 and 25.4 snap symmetrically. With step
// 0.5, 25.4 gives trunc(25.65 / 0.5) = 51 and so 25.5. With step 1.0 the same offset moves up only
// from .75: 1.7 gives 1 and 1.8 gives 2.
double UnitRoundedLeaf::snapped(double value, int unitSystem)
{
    const double step = unitSystem == 1 ? 1.0 : roundingStep;
    const double n = std::trunc((roundingOffset + std::fabs(value)) / step);
    return std::copysign(step * n, value);
}

void UnitRoundedLeaf::dependencyChanged(Param* source)
{
    if (source == m_unitSystem) {
        if (!parentParam())
            throw Exception(path(), 3);
        // The number is only snapped to the new system's step, not converted between units.
        setValue(snapped(value(), m_unitSystem->value()));
    }
    prefs::UnitRoundedValue::dependencyChanged(source);
}

// --- RootSection --------------------------------------------------------------------

const char* const RootSection::olderUnitTexts[2] = {"metric", "imperial"};

RootSection::RootSection(Param* parent, const QString& name)
    : PrefsSectionBase(parent, name)
{
    ParamSysLocker locker;
    // Looked up first: without the start-up list the section is not built at all.
    Param* const startupEntry = firstStartupEntry();
    using P = PreferenceDefinitions;
    const DefinitionTable& table = P::table;
    Param* selectorA = nullptr;
    Param* reportMode = nullptr;
    // The table's order matters: SelectorA and ReportMode are remembered as they pass, so their
    // rows must come before SelectorB and the report flags, which would otherwise receive a null
    // pointer.
    for (int i = 0; i < table.placementCount; ++i) {
        const DefinitionPlacement& placement = table.placements[i];
        const QString childName = QString::fromLatin1(placement.nodeName);
        Param* node = nullptr;
        if (const int number = reportFlagNumber(placement.row)) {
            node = reportFlagCreators[number - 1](this, childName, reportMode, number);
        } else {
            switch (placement.row) {
            case P::MarkerFileEmpty: node = new MarkerFileLeaf(this, childName); break;
            case P::DefaultPalette: node = createPaletteLeaf<prefs::DefaultPalette>(this, childName); break;
            case P::DefaultDepthPalette: node = createPaletteLeaf<prefs::DefaultDepthPalette>(this, childName); break;
            case P::SelectorB:
                node = new SelectorBLeaf(this, childName, static_cast<ValueLeaf<PrefsChoiceEnum>*>(selectorA));
                break;
            case P::UnitRoundedValue: node = m_unitRounded = new UnitRoundedLeaf(this, childName, &unitSystem()); break;
            case P::StartupReference:
                node = new prefs::StartupReference(this, childName, startupEntry);
                break;
            default:
                // A row without a creator gets no child, and childNamed() then answers null for
                // its name.
                if (placement.create)
                    node = placement.create(this, childName);
            }
        }
        if (placement.row == P::SelectorA)
            selectorA = node;
        else if (placement.row == P::ReportMode)
            reportMode = node;
    }
    new BooleanLeaf(this, QLatin1String(trueDepthName), false);
}

RootSection::~RootSection() = default;

Param* RootSection::childNamed(const QString& name) const
{
    ParamSysLocker locker(true);
    return hasChild(name) ? child(name) : nullptr;
}

// Like the accessors below that use childAs(), this gives null both when the child is absent and
// when it has another type.
BackgroundModeLeaf* RootSection::uiPalette() const
{
    return childAs<BackgroundModeLeaf>("uiPalette");
}

LanguageLeaf* RootSection::language() const
{
    return childAs<LanguageLeaf>("language");
}

MarkerFileLeaf* RootSection::markerFileEmpty() const
{
    return childAs<MarkerFileLeaf>("markerFileEmpty");
}

UnitFactorLeaf* RootSection::unitScale() const
{
    return childAs<UnitFactorLeaf>("unitScale");
}

DependentChoiceLeaf* RootSection::selectorB() const
{
    return childAs<DependentChoiceLeaf>("selectorB");
}

AnnotationColumnsNode* RootSection::annotationColumns() const
{
    return childAs<AnnotationColumnsNode>("annotationColumns");
}

// Builds the stored name from the number, so 7 looks up "reportSection7"; a number without such a
// child gives null.
ValueLeaf<bool>* RootSection::reportSection(int number) const
{
    return dynamic_cast<ValueLeaf<bool>*>(childNamed(QStringLiteral("reportSection%1").arg(number)));
}

// Combines the bits of the set flags, then adds two that depend on the mode. With the summary
// presets and flag 10 off, flags 3 to 6 give 0x401E, and 0x1 makes it 0x401F.
int RootSection::reportContentMask() const
{
    // Held over the whole calculation, so the flags and the mode belong together. childNamed()
    // locks again inside, so this lock has to nest.
    ParamSysLocker locker(true);
    int mask = 0;
    for (int number = 1; number <= 10; ++number)
        if (reportSection(number)->value())
            mask |= reportMaskBits[number - 1];
    const int mode = int(childAs<MigratedChoiceLeaf>("reportMode")->value());
    // Must come before the next bit is added, which would make the mask nonzero in modes 0 and 1.
    // Flag 2 alone leaves the mask at zero and does not bring in 0x1.
    if (mask != 0 && mode != 1)
        mask |= 0x1;
    if (mode != summaryMode)
        mask |= 0x20000;
    return mask;
}

// The upgrade works on a deep clone because QDom elements share their data: edits to the element
// itself would alter the caller's document.
void RootSection::fromXml(const QDomElement& element)
{
    // The comparison is unsigned, so a negative version such as -1 would count as very large and
    // skip the upgrade.
    if (uint(readXmlVersion(element)) >= uint(formatVersion)) {
        PrefsSectionBase::fromXml(element);
        return;
    }
    // Older documents wrote the unit system as the section's own value, in words.
    QDomElement upgraded = element.cloneNode(true).toElement();
    const QString stored = upgraded.attribute(QLatin1String(xml::valueAttribute));
    for (int system = 0; system < 2; ++system) {
        // If neither word matches, only the version attribute of the copy changes.
        if (stored != QLatin1String(olderUnitTexts[system]))
            continue;
        QDomElement unit = upgraded.firstChildElement(QLatin1String(unitSystemName));
        if (unit.isNull()) {
            unit = upgraded.ownerDocument().createElement(QLatin1String(unitSystemName));
            // Placed first, ahead of the rounded length, whose leaf snaps when the unit system
            // changes. In a section without children the reference node is null, and Qt still
            // inserts the element.
            upgraded.insertBefore(unit, upgraded.firstChild());
        }
        // "imperial" becomes "1" here, replacing any value the child element already had.
        unit.setAttribute(QLatin1String(xml::valueAttribute), QString::number(system));
        // Removed so that the base class does not meet the word as the section's own value.
        upgraded.removeAttribute(QLatin1String(xml::valueAttribute));
    }
    // The copy now has the current layout, so it must carry the current version when the base
    // class reads it.
    setXmlVersionAttribute(upgraded, formatVersion);
    PrefsSectionBase::fromXml(upgraded);
}

RootSection* rootSectionNode()
{
    // The cast also gives null when the root section was built as another class, as can happen
    // without installRootSection().
    return dynamic_cast<RootSection*>(hmi::param::rootSection());
}

void installRootSection()
{
    setRootSectionCreator(&createRootSectionNode);
}

} // namespace hmi::model
