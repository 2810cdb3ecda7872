/*
 * Brings a stored scan element up to the current layout by running a table of rewriting steps over
 * a deep copy of it. upgradedScanElement() reads the stored version, lets scanUpgradeSteps() pick
 * the steps, and runs them in table order on one shared ScanUpgrade. The order matters, since
 * later steps work on what earlier ones produced: the setup members are renamed inside the group
 * that the regrouping step builds. New tag names are read from the live scan's children. One step
 * also reaches outside the copy and writes a frequency into a live probe.
 */
#include "model/config/scanupgrade.h"

#include "base/logger.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "param/xmlcontext.h"

#include <string_view>

namespace hmi::model {

using namespace hmi::param;

namespace {

// Old files are matched by these exact tags, so an accidental edit would make a step silently find
// nothing. The checks compare lengths alone; a changed tag of the same length still compiles.
static_assert(std::string_view(ScanLegacyTags::documentPath[0]).size() == 6);
static_assert(std::string_view(ScanLegacyTags::documentPath[1]).size() == 10);
static_assert(std::string_view(ScanLegacyTags::documentPath[2]).size() == 21);
static_assert(std::string_view(ScanLegacyTags::gainSettings).size() == 12);
static_assert(std::string_view(ScanLegacyTags::rate).size() == 3);
static_assert(std::string_view(ScanLegacyTags::probeFrequency).size() == 6);
static_assert(std::size(ScanLegacyTags::setupElements) == 18);

// The scan's children the steps name, by their numbers.
struct UpgradedScanChild {
    // These are arguments for ScanNode::child(), so they must follow any renumbering of the scan's
    // children.
    enum : int {
    ModeFlags = 4,
    LegacyMode = 5,
    ProbeReference = 7,
    Rectification = 17,
    SettingsGroup = 18,
    RateSelector = 77,
    Rate = 78,
    SourceA = 83,
    CopyA = 84,
    SourceB = 86,
    CopyB = 87,
    SetupGroup = 88,
    };
};

// The names of the legacy mode, whose index is the bit of the mode flags.
const QStringList& legacyModeNames()
{
    return enumNames<ScanPresetEnum>();
}

QString legacyTag(const char* text)
{
    return QString::fromLatin1(text);
}

QString upgradedChildName(const ScanNode& scan, int number)
{
    return scan.child(number)->objectName();
}

QString elementValue(const QDomElement& element)
{
    return element.attribute(QLatin1String(xml::valueAttribute));
}

struct ScanUpgrade
{
    // The steps edit the caller's element through this reference. The document is the stored
    // element's own: it creates the new elements and is searched for the document-level data,
    // which the detached copy cannot reach.
    QDomElement& copy;
    ScanNode& scan;
    QDomDocument document;
};

void copyDocumentData(ScanUpgrade& u)
{
    QDomElement found = u.document.firstChildElement(legacyTag(ScanLegacyTags::documentPath[0]));
    // A missing level yields a null element, whose own child lookup is null again, so one test
    // after the loop is enough. The data is cloned because the source document must stay as it is.
    for (int level = 1; level < int(std::size(ScanLegacyTags::documentPath)); ++level)
        found = found.firstChildElement(legacyTag(ScanLegacyTags::documentPath[level]));
    if (!found.isNull())
        u.copy.appendChild(found.cloneNode(true));
}

void wrapSettingsGroup(ScanUpgrade& u)
{
    // The old element takes the name of the group's first child, so a group without children
    // leaves nothing to do. The wrapper is added even when no old gain element exists.
    const Param* group = u.scan.child(UpgradedScanChild::SettingsGroup);
    if (group->children().isEmpty())
        return;
    QDomElement wrapper = u.document.createElement(group->objectName());
    u.copy.appendChild(wrapper);
    QDomElement legacy = u.copy.firstChildElement(legacyTag(ScanLegacyTags::gainSettings));
    if (legacy.isNull())
        return;
    legacy.setTagName(group->children().first()->objectName());
    wrapper.appendChild(legacy);
}

void modeToFlags(ScanUpgrade& u)
{
    QDomElement legacy = u.copy.firstChildElement(upgradedChildName(u.scan, UpgradedScanChild::LegacyMode));
    if (legacy.isNull())
        return;
    // The third name has index 2 and becomes the flags value 4. A name that is not in the list
    // leaves the old element in place and adds no flags.
    const int index = legacyModeNames().indexOf(elementValue(legacy));
    if (index < 0)
        return;
    QDomElement flags = u.document.createElement(upgradedChildName(u.scan, UpgradedScanChild::ModeFlags));
    flags.setAttribute(QLatin1String(xml::valueAttribute), QString::number(qint64(1) << index));
    u.copy.appendChild(flags);
    u.copy.removeChild(legacy);
}

// The text of the selector's second value, as its leaf writes it.
QString secondValueText(const Param* selector)
{
    // A leaf with fewer than two values, or a child that is no leaf, falls back to the text "1".
    if (const auto* leaf = dynamic_cast<const Leaf*>(selector)) {
        const NamedValueList values = leaf->values(false);
        if (values.size() > 1)
            return values.at(1).first;
    }
    return QString::number(1);
}

void renameRate(ScanUpgrade& u)
{
    QDomElement legacy = u.copy.firstChildElement(legacyTag(ScanLegacyTags::rate));
    if (!legacy.isNull())
        legacy.setTagName(upgradedChildName(u.scan, UpgradedScanChild::Rate));
    // The selector is added whether or not an old rate element was found.
    QDomElement selector = u.document.createElement(upgradedChildName(u.scan, UpgradedScanChild::RateSelector));
    selector.setAttribute(QLatin1String(xml::valueAttribute), secondValueText(u.scan.child(UpgradedScanChild::RateSelector)));
    u.copy.appendChild(selector);
}

// The probe the stored scan names; the live reference's only when the element names none.
ProbeNode* storedProbe(ScanUpgrade& u)
{
    // The name comes from the stored element because the live reference may still point at another
    // probe: the ordinary reader has not run yet.
    const QDomElement reference = u.copy.firstChildElement(upgradedChildName(u.scan, UpgradedScanChild::ProbeReference));
    if (reference.isNull() || !reference.hasAttribute(QLatin1String(xml::valueAttribute)))
        return u.scan.probeRef().typedTarget();
    const QString name = elementValue(reference);
    Param* probes = probesOfConfiguration(u.scan.entry());
    if (probes && probes->hasChild(name))
        return dynamic_cast<ProbeNode*>(probes->child(name));
    logWarning(QStringLiteral("%1: the stored probe \"%2\" is not in the configuration; its frequency is not taken")
                   .arg(u.scan.entry()->path(), name));
    return nullptr;
}

void regroup(ScanUpgrade& u)
{
    QDomElement group = u.document.createElement(upgradedChildName(u.scan, UpgradedScanChild::SetupGroup));
    QDomElement legacy = u.copy.firstChildElement(legacyTag(ScanLegacyTags::probeFrequency));
    if (!legacy.isNull()) {
        // Text that is no number counts as 0.0. The old element is removed afterwards even when no
        // probe was found to take the value.
        bool ok = false;
        double value = elementValue(legacy).toDouble(&ok);
        if (!ok)
            value = 0.0;
        if (ProbeNode* probe = storedProbe(u))
            if (auto* leaf = dynamic_cast<DoubleLeaf*>(probe->definition(ProbeDefinitions::Frequency)))
                leaf->setValue(value);
        u.copy.removeChild(legacy);
    }
    for (const char* name : ScanLegacyTags::setupElements)
        moveChildElement(legacyTag(name), u.copy, group);
    // The group stays detached until here, so a scan without any of the setup elements gets no
    // empty group.
    if (group.hasChildNodes())
        u.copy.appendChild(group);
}

void renameSetupMembers(ScanUpgrade& u)
{
    QDomElement group = u.copy.firstChildElement(upgradedChildName(u.scan, UpgradedScanChild::SetupGroup));
    if (group.isNull())
        return;
    // The index table pairs old tags with the group's members by position: entry 9 (gateStart)
    // takes the first member's name, 10 (gateWidth) the second's, 14 (syncDelay) the third's and
    // 13 (syncSource) the fourth's. Reordering either the members or setupElements changes the
    // pairing.
    const QList<Param*>& members = u.scan.child(UpgradedScanChild::SetupGroup)->children();
    for (int i = 0; i < int(std::size(ScanLegacyTags::renamedSetupElements)) && i < members.size(); ++i) {
        QDomElement moved = group.firstChildElement(legacyTag(ScanLegacyTags::setupElements[ScanLegacyTags::renamedSetupElements[i]]));
        if (!moved.isNull())
            moved.setTagName(members.at(i)->objectName());
    }
}

void renameRectification(ScanUpgrade& u)
{
    QDomElement legacy = u.copy.firstChildElement(legacyTag(ScanLegacyTags::rectification));
    if (!legacy.isNull())
        legacy.setTagName(upgradedChildName(u.scan, UpgradedScanChild::Rectification));
}

void duplicateChildElement(ScanUpgrade& u, int source, int target)
{
    const QDomElement original = u.copy.firstChildElement(upgradedChildName(u.scan, source));
    if (original.isNull())
        return;
    // Cloned before the renaming, so that the source element keeps its tag and both end up in the
    // copy.
    QDomElement clone = original.cloneNode(true).toElement();
    clone.setTagName(upgradedChildName(u.scan, target));
    u.copy.appendChild(clone);
}

void duplicateResults(ScanUpgrade& u)
{
    duplicateChildElement(u, UpgradedScanChild::SourceA, UpgradedScanChild::CopyA);
    duplicateChildElement(u, UpgradedScanChild::SourceB, UpgradedScanChild::CopyB);
}

struct ScanUpgradeRow
{
    ScanUpgradeStep step;
    void (*run)(ScanUpgrade&);
};

// In cascade order.
constexpr ScanUpgradeRow scanUpgradeRows[] = {
    {ScanUpgradeStep::DocumentData, &copyDocumentData},
    {ScanUpgradeStep::SettingsGroup, &wrapSettingsGroup},
    {ScanUpgradeStep::ModeToFlags, &modeToFlags},
    {ScanUpgradeStep::RateTag, &renameRate},
    {ScanUpgradeStep::Regroup, &regroup},
    {ScanUpgradeStep::SetupTags, &renameSetupMembers},
    {ScanUpgradeStep::RectificationTag, &renameRectification},
    {ScanUpgradeStep::Duplicates, &duplicateResults},
};

// The format generation whose upgrade a step is: the step applies to the versions up to it.
int lastUpgradedVersion(ScanUpgradeStep step)
{
    // Keep a case for each step: one that falls through to 0 would be skipped for every stored
    // version above 0.
    switch (step) {
    case ScanUpgradeStep::DocumentData: return 4;
    case ScanUpgradeStep::SettingsGroup: return 3;
    case ScanUpgradeStep::ModeToFlags: return 6;
    case ScanUpgradeStep::RateTag: return 7;
    case ScanUpgradeStep::Regroup: return 8;
    case ScanUpgradeStep::SetupTags: return 9;
    case ScanUpgradeStep::RectificationTag: return 10;
    case ScanUpgradeStep::Duplicates: return 12;
    }
    return 0;
}

} // namespace

QVector<ScanUpgradeStep> scanUpgradeSteps(int storedVersion)
{
    QVector<ScanUpgradeStep> steps;
    // Version 7 runs RateTag, Regroup, SetupTags, RectificationTag and Duplicates; version 11 runs
    // Duplicates alone. Version 4 runs DocumentData, passes over SettingsGroup, whose limit is 3,
    // and goes on with ModeToFlags.
    for (const ScanUpgradeRow& row : scanUpgradeRows)
        if (storedVersion <= lastUpgradedVersion(row.step))
            steps << row.step;
    return steps;
}

void moveChildElement(const QString& name, QDomElement& from, QDomElement& to)
{
    QDomElement found = from.firstChildElement(name);
    if (found.isNull())
        return;
    from.removeChild(found);
    to.appendChild(found);
}

QDomElement upgradedScanElement(const QDomElement& element, ScanNode& scan, int currentVersion)
{
    const int stored = Param::readStoredXmlVersion(element);
    if (stored >= currentVersion)
        return element;
    QDomElement copy = element.cloneNode(true).toElement();
    ScanUpgrade upgrade{copy, scan, element.ownerDocument()};
    const QVector<ScanUpgradeStep> steps = scanUpgradeSteps(stored);
    // The order comes from the table; the list of steps is used for membership alone.
    for (const ScanUpgradeRow& row : scanUpgradeRows)
        if (steps.contains(row.step))
            row.run(upgrade);
    return copy;
}

} // namespace hmi::model
