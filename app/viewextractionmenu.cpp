/*
 * Turns facts about a view into a submenu by walking two constant tables, one of rules and one of
 * entry rows, joined by a rule letter. The view type picks the rule, the scan kind may veto it,
 * and the rows with its letter are then filtered by cursor state and condition. Each surviving row
 * is resolved against the model's catalogue by its code, and the title is set last, only when
 * something survived. Nothing is kept between calls, and the order of the rows is the order of the
 * menu.
 */
#include "app/viewextractionmenu.h"

#include "model/state/viewenums.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <iterator>

namespace hmi::app {

namespace {

// A rule: the view types it takes, and the scan kinds it needs (none listed: any kind).
// The first rule naming the view type decides; a scan of another kind shows no submenu.
struct ExtractionRule
{
    char name;
    std::array<int, 3> viewTypes;
    std::array<int, 2> scanKinds;
};

// Pads the unused slots of the arrays below, so no real view type, scan kind or cursor kind may be
// -1.
constexpr int none = -1;

// No view type stands in two rules, so their order does not matter yet; a type added twice would
// be served by the earlier rule alone.
constexpr ExtractionRule extractionRules[] = {
    {'A', {2, 8, 31}, {2, 3}},
    {'B', {0, 9, 17}, {none, none}},
    {'C', {1, 30, none}, {1, 2}},
};

// Which pointer position a row serves.
enum class CursorCase {
    NewCursor,
    // A cursor of one of the row's kinds under the pointer.
    CurrentCursor,
    // The same, unless that cursor is an annotation.
    CurrentNonAnnotation
};
enum class EntryCondition { Always, MergedAllowed, ThicknessAllowed };

// The cursor kind the entry passes: the catalogue entry's own, or the cursor's under the
// pointer.
constexpr int catalogueKind = -2;
// Has the same value as none but sits in another field. It belongs only in rows that need a
// cursor, since facts.cursorKind means nothing without one.
constexpr int pointedKind = -1;

struct ExtractionEntryRow
{
    char rule;
    CursorCase when;
    std::array<int, 3> cursorKinds;
    int code;
    int cursorKind;
    EntryCondition condition;
};

using W = CursorCase;
using E = EntryCondition;
constexpr std::array<int, 3> anyCursor = {none, none, none};
// View type 9 over a cursor of kind 6 gives codes 14, 37 (if merging is allowed) and 16, each with
// kind 6; if that cursor is an annotation, no row is left.
constexpr ExtractionEntryRow extractionEntryRows[] = {
    {'A', W::NewCursor, anyCursor, 1, 10, E::Always},
    {'A', W::CurrentCursor, {9, 10, 11}, 1, pointedKind, E::Always},
    {'B', W::NewCursor, anyCursor, 1, catalogueKind, E::Always},
    {'B', W::NewCursor, anyCursor, 2, catalogueKind, E::Always},
    {'B', W::NewCursor, anyCursor, 14, catalogueKind, E::Always},
    {'B', W::NewCursor, anyCursor, 37, catalogueKind, E::MergedAllowed},
    {'B', W::NewCursor, anyCursor, 16, catalogueKind, E::Always},
    {'B', W::CurrentCursor, {3, none, none}, 1, pointedKind, E::Always},
    {'B', W::CurrentCursor, {3, none, none}, 2, pointedKind, E::Always},
    {'B', W::CurrentNonAnnotation, {6, none, none}, 14, pointedKind, E::Always},
    {'B', W::CurrentNonAnnotation, {6, none, none}, 37, pointedKind, E::MergedAllowed},
    {'B', W::CurrentNonAnnotation, {6, none, none}, 16, pointedKind, E::Always},
    {'C', W::NewCursor, anyCursor, 7, catalogueKind, E::Always},
    {'C', W::NewCursor, anyCursor, 4, catalogueKind, E::ThicknessAllowed},
    {'C', W::NewCursor, anyCursor, 36, catalogueKind, E::MergedAllowed},
    {'C', W::CurrentCursor, {5, none, none}, 7, pointedKind, E::Always},
    {'C', W::CurrentCursor, {5, none, none}, 4, pointedKind, E::ThicknessAllowed},
    {'C', W::CurrentCursor, {5, none, none}, 36, pointedKind, E::MergedAllowed},
};

template <std::size_t N>
constexpr bool holds(const std::array<int, N>& values, int value)
{
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

bool rowServes(const ExtractionEntryRow& row, const ExtractionMenuFacts& facts)
{
    switch (row.when) {
    case W::NewCursor:
        return !facts.hasCursor;
    case W::CurrentCursor:
        return facts.hasCursor && holds(row.cursorKinds, facts.cursorKind);
    case W::CurrentNonAnnotation:
        return facts.hasCursor && !facts.annotation && holds(row.cursorKinds, facts.cursorKind);
    }
    return false;
}

bool conditionHolds(EntryCondition condition, const ExtractionMenuFacts& facts)
{
    switch (condition) {
    case E::Always:
        return true;
    case E::MergedAllowed:
        return facts.mergedAllowed;
    case E::ThicknessAllowed:
        return facts.thicknessAllowed;
    }
    return false;
}

// The address found here travels out in the menu, so the catalogue must outlive every menu built
// from it.
const hmi::model::ViewExtractEntry* catalogueEntry(int code)
{
    for (const hmi::model::ViewExtractEntry& entry : hmi::model::viewExtractEntries())
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

ExtractionMenu extractionMenuFor(const ExtractionMenuFacts& facts)
{
    const auto rule = std::find_if(std::begin(extractionRules), std::end(extractionRules),
                                   [&facts](const ExtractionRule& r) { return holds(r.viewTypes, facts.viewType); });
    ExtractionMenu menu;
    if (rule == std::end(extractionRules))
        return menu;
    // The first slot alone tells whether a rule restricts scans, so a restricted rule must fill it
    // first. Type 8 with scan kind 1 stops here, while type 0 passes with any kind.
    if (rule->scanKinds[0] != none && !holds(rule->scanKinds, facts.scanKind))
        return menu;
    for (const ExtractionEntryRow& row : extractionEntryRows) {
        if (row.rule != rule->name || !rowServes(row, facts) || !conditionHolds(row.condition, facts))
            continue;
        // A code the catalogue lacks drops its own row only; the other rows still appear.
        const hmi::model::ViewExtractEntry* entry = catalogueEntry(row.code);
        if (!entry)
            continue;
        const int kind = row.cursorKind == catalogueKind ? entry->cursorKind
                         : row.cursorKind == pointedKind ? facts.cursorKind
                                                         : row.cursorKind;
        menu.entries.append({entry, kind});
    }
    // A cursor that no row takes, such as kind 4 on view type 9, leaves both the entries and the
    // title empty.
    if (!menu.entries.isEmpty())
        menu.title = facts.hasCursor
                         ? QCoreApplication::translate("hmi::app::LayoutContainerViewData2D", "Extract From -- current cursor")
                         : QCoreApplication::translate("hmi::app::LayoutContainerViewData2D", "Extract From -- new cursor");
    return menu;
}

} // namespace hmi::app
