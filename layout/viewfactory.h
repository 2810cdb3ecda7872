#pragma once
// What a view layout item needs to turn a layout record into a 2D view: the process-wide
// table of view numbers, the translation of a requested view type into the type built
// for a layout load, the lookup of the file, scan and cursors the record names, the
// construction of the view class of a type code and the view's title.
//
//     const int slot = takeViewSlot();             // number viewNumberOfSlot(slot)
//     ViewSource source;
//     if (resolveViewSource(record, context, source)) {   // model exceptions propagate
//         QString kindTitle;
//         std::unique_ptr<ViewBase> view(buildView(effectiveViewType(record.contentId, context),
//                                                  source, kindTitle));
//     }
//     releaseViewSlot(slot);                        // when the item goes
//
// GUI thread only.

#include <QString>

namespace hmi::views2d {
class ViewBase;
}

namespace hmi::layout {

struct LayoutItemRecord;
struct StLayoutContext;

// --- view numbers -------------------------------------------------------------------------

// Slot i of the table gives the view number i + 1.
inline constexpr int viewSlotCount = 200;
// Sets the lowest clear slot and answers it; -1 when every slot is set.
int takeViewSlot();
// Clears a slot; nothing for -1 or a slot outside the table.
void releaseViewSlot(int slot);
bool isViewSlotTaken(int slot);
// The number a slot gives: slot + 1; 1 for an item that got no slot.
int viewNumberOfSlot(int slot);

// --- view types -----------------------------------------------------------------------------

// The translation table a layout context selects: A for a context without the no-data
// flag, B with the flag and a positive encoder mode, C with the flag otherwise.
enum class ViewTypeTable { A, B, C };
ViewTypeTable viewTypeTableOf(const StLayoutContext& context);
// The type built for a requested type in that context; a type beyond the table's range
// is returned unchanged.
int effectiveViewType(int requested, const StLayoutContext& context);
// Table A covers the types 0 to 40, B 0 to 36, C 0 to 40.
int viewTypeTableSize(ViewTypeTable table);

// The kind part of a view's title for the type built; the true-geometry kinds tell the
// scans of mode 1 apart. Empty for a type without a title of its own.
QString viewKindTitle(int effectiveType, int scanMode);
// "<number>: <scan text> - <kind title>".
QString composeViewTitle(int number, const QString& scanText, const QString& kindTitle);

// --- the file, scan and cursors of a record ---------------------------------------------------

struct ViewSource
{
    QString fileId;
    // The scan's id in the file's scan list.
    QString scanName;
    // The name of the cursor node the view follows; empty for a view of its own.
    QString sourceCursorName;
    // The name of the cursor node the view's node refers to; empty for none.
    QString referencedCursorName;
    // The scan's display text, for the title.
    QString scanText;
    // The mode the scan derives from its setup.
    int scanMode = 0;
};

// Fills source under the tree lock. A non-empty file id or scan of the context wins over
// the record's; a scan index of -1 takes the file's first scan. A scan index outside the
// scan list, or -1 for a file without scans, is logged and answers false. A cursor
// number that names a cursor without a name is logged and kept. The tree's exceptions
// (no such file, scan or cursor number) propagate, with the lock released.
bool resolveViewSource(const LayoutItemRecord& record, const StLayoutContext& context, ViewSource& source);

// A new view of the class of the effective type over the source, and its kind title;
// null, logged, for a type without a class. What the view's constructor throws
// propagates.
hmi::views2d::ViewBase* buildView(int effectiveType, const ViewSource& source, QString& kindTitle);

} // namespace hmi::layout
