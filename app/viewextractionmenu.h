#pragma once
// Which "Extract From" entries a 2D view's context menu offers: the view's type code
// picks one rule, the rule's scan kinds must hold the view's scan, and the cursor under
// the pointer (or none) picks the entries, each a row of the view catalogue's extract
// entries with the cursor kind the extraction uses.
//
//     const ExtractionMenu menu = extractionMenuFor(facts);
//     if (!menu.title.isEmpty()) ...       // one submenu, entries in order

#include <QString>
#include <QVector>

namespace hmi::model {
struct ViewExtractEntry;
}

namespace hmi::app {

// What the menu reads of the view, its file and the cursor under the pointer.
struct ExtractionMenuFacts
{
    int viewType = -1;
    int scanKind = -1;
    // The file's encoder setup encodes both axes (mode 2).
    bool mergedAllowed = false;
    // One scan of the file allows a thickness view.
    bool thicknessAllowed = false;
    bool hasCursor = false;
    int cursorKind = 0;
    bool annotation = false;
};

struct ExtractionMenuEntry
{
    const hmi::model::ViewExtractEntry* entry = nullptr;
    int cursorKind = 0;
};

struct ExtractionMenu
{
    // Empty when no submenu is shown.
    QString title;
    QVector<ExtractionMenuEntry> entries;
};

ExtractionMenu extractionMenuFor(const ExtractionMenuFacts& facts);

} // namespace hmi::app
