/*
 * Carries view settings and, on request, cursor states from one single-sheet layout into another.
 * mergeItemStates pairs the scans of both documents by kind, uses those pairs to match the items,
 * and hands each matched pair to mergeItemSettings and mergeItemCursors. Settings are rebuilt from
 * the source with a few values taken from the target, while cursors are paired by kind within
 * their own list. XML is deep copied on the way, so the two documents share no nodes afterwards.
 */
#include "layout/itemstatemerge.h"

#include "layout/hlayoutdoc.h"
#include "param/enumcatalogue.h"
#include "param/enumnames.h"

#include <QDomElement>
#include <QDomNodeList>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace hmi::layout {

namespace {

using StateName = ItemStateNames;
using OrientationEnum = hmi::param::ViewStateFifthEnum;
using ModeEnum = hmi::param::ViewStateFourthEnum;

bool mergeHasState(const QDomDocument& state)
{
    return !state.documentElement().isNull();
}

// A new document of that name holding a deep copy of the source's root element.
QDomDocument mergeCopiedInto(const QString& name, const QDomDocument& source)
{
    QDomDocument copy(name);
    // Appending the source's own root would move it out of its document, hence the import. Callers
    // check mergeHasState first, so there is a root to copy.
    copy.appendChild(copy.importNode(source.documentElement(), true));
    return copy;
}

// Cursor kinds that belong to a view and are never carried over on their own.
bool isViewOwnedCursorKind(int kind)
{
    return kind == 0 || kind == 3 || kind == 6 || kind == 15;
}

// A matched target record keeps its id and takes over only the state. With source kinds 5, 5, 3
// and one target record of kind 5, the first 5 updates that record, the second is appended, and
// the 3 is skipped as view-owned.
void mergeCursorList(const std::vector<LayoutCursorRecord>& source, std::vector<LayoutCursorRecord>& target,
                     const QString& documentName)
{
    // Indexes, not pointers: appending may move the records.
    QSet<std::size_t> matched;
    for (const LayoutCursorRecord& cursor : source) {
        bool found = false;
        for (std::size_t i = 0; i < target.size() && !found; ++i) {
            if (matched.contains(i) || target[i].cursorKind != cursor.cursorKind)
                continue;
            found = true;
            matched.insert(i);
            // A source cursor without state still uses up its partner but leaves the partner's
            // state alone.
            if (mergeHasState(cursor.state))
                target[i].state = mergeCopiedInto(documentName, cursor.state);
        }
        if (found || isViewOwnedCursorKind(cursor.cursorKind))
            continue;
        LayoutCursorRecord added(cursor.cursorKind, nextLayoutId());
        if (mergeHasState(cursor.state))
            added.state = mergeCopiedInto(documentName, cursor.state);
        target.push_back(added);
        // Marks the new record as taken; otherwise a later source cursor of the same kind would
        // overwrite it instead of getting its own record.
        matched.insert(target.size() - 1);
    }
}

} // namespace

const QStringList& orientationValueNames()
{
    return hmi::param::enumNames<OrientationEnum>();
}

const QStringList& modeValueNames()
{
    return hmi::param::enumNames<ModeEnum>();
}

// The value is an index into orientationValueNames() used directly as the enumerator, so names and
// enumerators must both count from 0 in the same order.
QString orientationText(int value)
{
    return hmi::param::enumToString(OrientationEnum(value));
}

QString modeText(int value)
{
    return hmi::param::enumToString(ModeEnum(value));
}

// The index is written only on success; mergeItemSettings relies on this for its zero defaults.
bool readEnumSetting(const QDomDocument& state, const QString& setting, const QStringList& valueNames, int& index)
{
    const QDomNodeList found = state.elementsByTagName(setting);
    if (found.isEmpty())
        return false;
    const QDomElement first = found.at(0).toElement();
    if (!first.hasAttribute(QLatin1String(StateName::value)))
        return false;
    const int at = valueNames.indexOf(first.attribute(QLatin1String(StateName::value)));
    if (at < 0)
        return false;
    index = at;
    return true;
}

void mergeItemSettings(const LayoutItemRecord& source, LayoutItemRecord& target, bool keepResetGroup)
{
    QMap<QString, QString> renames;
    QMap<QString, QString> overrides;
    const QString orientation = QLatin1String(StateName::orientation);
    int a = 0;
    int b = 0;
    const bool sourceOriented = readEnumSetting(source.state, orientation, orientationValueNames(), a);
    if (sourceOriented && readEnumSetting(target.state, orientation, orientationValueNames(), b)) {
        // Moves b by one within its pair (0 and 1, or 2 and 3) to reach a's parity. For a = 1 and
        // b = 2, b becomes 3 and the first ruler renaming below applies; for a = 0 and b = 1, b
        // becomes 0 and no ruler is renamed.
        if (a % 2 == 1 && b % 2 == 0)
            ++b;
        else if (a % 2 == 0 && b % 2 == 1)
            --b;
        const QString top = QLatin1String(StateName::topRuler);
        const QString right = QLatin1String(StateName::rightRuler);
        const QString bottom = QLatin1String(StateName::bottomRuler);
        const QString left = QLatin1String(StateName::leftRuler);
        if ((a == 0 && b == 2) || (a == 1 && b == 3)) {
            renames = {{top, right}, {right, bottom}, {bottom, left}, {left, top}};
        } else if ((a == 2 && b == 0) || (a == 3 && b == 1)) {
            renames = {{top, left}, {left, bottom}, {bottom, right}, {right, top}};
        }
    }
    // The target's own orientation, also when only the source has one (b stays 0 then).
    if (sourceOriented)
        overrides.insert(orientation, orientationText(b));
    int sourceMode = 0;
    int targetMode = 0;
    const QString mode = QLatin1String(StateName::mode);
    // The mode is overridden only when both sides have a readable one; otherwise the source's mode
    // is copied like other settings.
    if (readEnumSetting(source.state, mode, modeValueNames(), sourceMode)
        && readEnumSetting(target.state, mode, modeValueNames(), targetMode))
        overrides.insert(mode, modeText(targetMode));
    if (!keepResetGroup) {
        for (const char* name : StateName::resetGroup)
            overrides.insert(QLatin1String(name), HLayoutDoc::pathOfText);
    }

    const QDomElement sourceRoot = source.state.documentElement();
    QDomDocument rebuilt(QLatin1String(StateName::document));
    QDomElement root = rebuilt.createElement(QLatin1String(StateName::document));
    root.setAttribute(QLatin1String(StateName::rootAttribute), sourceRoot.attribute(QLatin1String(StateName::rootAttribute)));
    rebuilt.appendChild(root);
    // Walks the source's children only, so an override replaces a setting the source has but never
    // adds one, and a setting found only in the target is dropped.
    for (QDomNode child = sourceRoot.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString name = child.nodeName();
        // One lookup per child: a left ruler renamed to top is not renamed again by the entry for
        // top. Overrides are then looked up under the new name.
        const QString renamed = renames.value(name, name);
        if (overrides.contains(renamed)) {
            const QString text = overrides.value(renamed);
            // An override with an empty text removes the setting.
            if (!text.isEmpty()) {
                QDomElement element = rebuilt.createElement(renamed);
                element.setAttribute(QLatin1String(StateName::value), text);
                root.appendChild(element);
            }
            continue;
        }
        QDomNode copy = rebuilt.importNode(child, true);
        // Nodes that are not elements, such as XML comments, are copied as they are. The element
        // handle shares the node with copy, so the new tag name shows in what is appended.
        if (copy.isElement())
            copy.toElement().setTagName(renamed);
        root.appendChild(copy);
    }
    // Assigned last, because the target's old orientation and mode were read from this state
    // above.
    target.state = rebuilt;
}

// The lists are merged separately, so a cursor never pairs with an annotation even when their kind
// numbers are equal.
void mergeItemCursors(const LayoutItemRecord& source, LayoutItemRecord& target)
{
    mergeCursorList(source.cursors, target.cursors, QLatin1String(StateName::cursorDocument));
    mergeCursorList(source.annotations, target.annotations, QLatin1String(StateName::annotationDocument));
}

void HLayoutDoc::mergeItemStates(const HLayoutDoc& other, bool mergeCursors, bool keepResetGroup)
{
    // The first() calls below need a file, a window and a sheet; this test is their only guard.
    if (&other == this || !isSingleSheet() || !other.isSingleSheet())
        return;
    const LayoutEntry& theirs = other.files.first();
    const LayoutEntry& ours = files.first();
    // Their scan index to ours, each of ours taken once, by equal stored kind.
    QHash<int, int> partner;
    QSet<int> paired;
    QList<int> theirScans = theirs.scanKinds.keys();
    // QHash gives its keys in no fixed order; sorting makes the pairing repeatable, lowest index
    // first.
    std::sort(theirScans.begin(), theirScans.end());
    QList<int> ourScans = ours.scanKinds.keys();
    std::sort(ourScans.begin(), ourScans.end());
    // If their scans 0 and 1 have kinds 2 and 1, and ours have 1 and 2, the partners become 0 to 1
    // and 1 to 0. A scan without an equal kind on our side gets no partner.
    for (int s : theirScans) {
        for (int t : ourScans) {
            if (!paired.contains(t) && ours.scanKinds.value(t) == theirs.scanKinds.value(s)) {
                partner.insert(s, t);
                paired.insert(t);
                break;
            }
        }
    }
    const LayoutSheet& source = other.windows.first().first();
    LayoutSheet& target = windows.first().first();
    std::vector<bool> matched(target.items.size(), false);
    for (const LayoutItemRecord& from : source.items) {
        // A scan without a partner falls back to our scan 0.
        const int wantedScan = partner.value(from.scanIndex, 0);
        for (std::size_t i = 0; i < target.items.size(); ++i) {
            LayoutItemRecord& to = target.items[i];
            if (matched[i] || to.itemKind != from.itemKind || to.contentId != from.contentId
                || to.scanIndex != wantedScan)
                continue;
            matched[i] = true;
            // Without this test, an item without settings would replace the target's state with an
            // empty root.
            if (mergeHasState(from.state))
                mergeItemSettings(from, to, keepResetGroup);
            if (mergeCursors)
                mergeItemCursors(from, to);
            break;
        }
    }
}

} // namespace hmi::layout
