/*
 * Turns a layout record into a 2D view in steps that the caller chains. The slot bits hand out
 * view numbers, and the layout context picks a table that may replace the requested type.
 * resolveViewSource then reads the names, label and mode out of the parameter tree, and buildView
 * finds the row of the effective type and calls the creator of its class. ViewSource carries plain
 * values between these two, so no node pointer outlives the tree lock. The slot bits are the only
 * state kept from call to call.
 */
#include "layout/viewfactory.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/layoutitemrecord.h"
#include "layout/layouttree.h"
#include "layout/stlayoutcontext.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/viewenums.h"
#include "param/paramsys.h"
#include "views2d/viewbase.h"
#include "views2d/viewkinds.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QThread>

#include <array>

namespace hmi::layout {

namespace {

// Shared data: a copy taken anywhere would be detached by the first write.
QBitArray viewSlots(viewSlotCount);

// The translation tables start as identity: every requested type is built as it is.
// A row replaces a requested type by another; the tables list only what they change.
struct TypeTranslation
{
    int requested;
    int effective;
};
constexpr std::array<TypeTranslation, 0> tableA{};
constexpr std::array<TypeTranslation, 0> tableB{};
constexpr std::array<TypeTranslation, 0> tableC{};

struct TypeTable
{
    // Not owned: points into one of the constant arrays above. With rowCount 0 it must not be
    // read.
    const TypeTranslation* rows;
    int rowCount;
    // Types 0 to size - 1 are looked up.
    int size;
};

TypeTable typeTable(ViewTypeTable table)
{
    switch (table) {
    case ViewTypeTable::A: return {tableA.data(), int(tableA.size()), 41};
    case ViewTypeTable::B: return {tableB.data(), int(tableB.size()), 37};
    case ViewTypeTable::C: break;
    }
    return {tableC.data(), int(tableC.size()), 41};
}

// --- titles ----------------------------------------------------------------------------------

constexpr char titleContext[] = "hmi::layout::ViewTitle";

// One title of the kinds: the kind name of a catalogued code, or a text of its own.
// Equal titles are one row, so the codes that share it carry the same text.
struct TitleText
{
    // -1 when the row carries its own text; otherwise text is null and the name comes from
    // viewKindName.
    int kindCode;
    const char* text;
};

// Each letter is an index into titleTexts, and NoTitle, being last, is the array's length. A new
// letter goes before NoTitle with its row at the same position; a row left out at the end would be
// zero-filled and read as kind code 0.
enum TitleLetter { TA, TB, TC, TD, TE, TF, TG, TH, TI, TJ, TK, TL, TM, TN, TO, TP, TQ, TR, TS, TT, TU, TV, NoTitle };

// clang-format off
constexpr TitleText titleTexts[NoTitle] = {
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "True Geometry")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Geometry")},
    {1, nullptr},
    {2, nullptr},
    {4, nullptr},
    {7, nullptr},
    {14, nullptr},
    {16, nullptr},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Focal Law View")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Line B-Scan")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Depth View")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Scaled B-Scan")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Scaled Scan")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Filled Depth View")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Slice Top View")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Slice End View")},
    {36, nullptr},
    {37, nullptr},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Law Amplitude")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Law Amplitude B")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Law Metal Path")},
    {-1, QT_TRANSLATE_NOOP("hmi::layout::ViewTitle", "Law Geometry")},
};

// The kinds by effective type: the title, the second title taken when the first is empty,
// and the type whose class is built. Code 9 is the second true-geometry branch: over a
// scan of mode 1 it takes the first title, else the second. Codes without a row build
// nothing.
struct KindRow
{
    int code;
    TitleLetter title;
    TitleLetter second;
    // Equal to code in each row but that of 9, which builds class 0.
    int classCode;
};

constexpr KindRow kindRows[] = {
    {0, TA, NoTitle, 0},   {1, TC, NoTitle, 1},   {2, TD, NoTitle, 2},   {4, TE, NoTitle, 4},
    {5, TE, NoTitle, 5},   {6, TE, NoTitle, 6},   {7, TF, NoTitle, 7},   {8, TD, NoTitle, 8},
    {9, TA, NoTitle, 0},   {14, TG, NoTitle, 14}, {16, TH, NoTitle, 16}, {17, TI, NoTitle, 17},
    {18, TD, TJ, 18},      {19, TF, NoTitle, 19}, {20, TH, NoTitle, 20}, {21, TG, NoTitle, 21},
    {23, TK, NoTitle, 23}, {25, TF, NoTitle, 25}, {26, TL, TM, 26},      {27, TN, NoTitle, 27},
    {28, TO, NoTitle, 28}, {29, TP, NoTitle, 29}, {31, TK, NoTitle, 31}, {36, TQ, NoTitle, 36},
    {37, TR, NoTitle, 37}, {40, TQ, NoTitle, 40}, {43, TS, NoTitle, 43}, {44, TT, NoTitle, 44},
    {45, TU, NoTitle, 45}, {46, TV, NoTitle, 46},
};
// clang-format on

// The code whose title follows the scan's mode.
constexpr int modeTitleCode = 9;
// The largest code in kindRows. buildView turns away anything above it before looking for a row,
// so a row with a higher code needs this raised too.
constexpr int highestTypeCode = 46;

// Null for a gap in the codes, such as 3, as well as for a code out of range.
const KindRow* kindRow(int code)
{
    for (const KindRow& row : kindRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

QString titleText(TitleLetter letter)
{
    // Must come before the array access, since NoTitle is one past the last row.
    if (letter == NoTitle)
        return QString();
    const TitleText& title = titleTexts[letter];
    if (title.kindCode >= 0)
        return hmi::model::viewKindName(title.kindCode);
    // The array holds only the source text; the translation is looked up at each call.
    return QCoreApplication::translate(titleContext, title.text);
}

} // namespace

// --- view numbers ----------------------------------------------------------------------------

int takeViewSlot()
{
    // Freed numbers are used again: with slots 0 and 2 set, the next view gets slot 1 and so
    // number 2.
    for (int slot = 0; slot < viewSlotCount; ++slot) {
        if (!viewSlots.testBit(slot)) {
            viewSlots.setBit(slot);
            return slot;
        }
    }
    return -1;
}

// Slots have no owner count, so each taken slot is to be released once: a second release could
// clear it after another item has taken it.
void releaseViewSlot(int slot)
{
    if (slot >= 0 && slot < viewSlotCount)
        viewSlots.clearBit(slot);
}

bool isViewSlotTaken(int slot)
{
    // The range tests come first because testBit needs a valid index.
    return slot >= 0 && slot < viewSlotCount && viewSlots.testBit(slot);
}

int viewNumberOfSlot(int slot)
{
    // Slot -1 shares the number 1 with slot 0, so numbers are unique only while slots last.
    return slot >= 0 ? slot + 1 : 1;
}

// --- view types ------------------------------------------------------------------------------

ViewTypeTable viewTypeTableOf(const StLayoutContext& context)
{
    if (!context.flag)
        return ViewTypeTable::A;
    return context.number > 0 ? ViewTypeTable::B : ViewTypeTable::C;
}

int viewTypeTableSize(ViewTypeTable table)
{
    return typeTable(table).size;
}

int effectiveViewType(int requested, const StLayoutContext& context)
{
    const TypeTable table = typeTable(viewTypeTableOf(context));
    // The range depends on the table: 40 is returned at once under B, whose size is 37, but is
    // looked up under A and C.
    if (requested < 0 || requested >= table.size)
        return requested;
    // The first matching row decides, and its result is not translated again.
    for (int i = 0; i < table.rowCount; ++i)
        if (table.rows[i].requested == requested)
            return table.rows[i].effective;
    return requested;
}

QString viewKindTitle(int effectiveType, int scanMode)
{
    const KindRow* row = kindRow(effectiveType);
    if (!row)
        return QString();
    TitleLetter letter = row->title;
    // Only code 9 looks at the mode: with mode 0 it reads "Geometry", while code 0 keeps "True
    // Geometry" in any mode.
    if (effectiveType == modeTitleCode && scanMode != 1)
        letter = TB;
    const QString text = titleText(letter);
    // Type 18, for example, takes "Line B-Scan" when kind 2 has no name. With NoTitle as the
    // second, the result stays empty.
    return text.isEmpty() ? titleText(row->second) : text;
}

QString composeViewTitle(int number, const QString& scanText, const QString& kindTitle)
{
    // Joined with + rather than arg, so a sequence such as %1 inside the scan text is kept
    // literally.
    return QString::number(number) + QLatin1String(": ") + scanText + QLatin1String(" - ") + kindTitle;
}

// --- the file, scan and cursors of a record ----------------------------------------------------

bool resolveViewSource(const LayoutItemRecord& record, const StLayoutContext& context, ViewSource& source)
{
    hmi::param::ParamSysLocker locker;
    // The source is filled as the lookup goes on, so after false or an exception it may be partly
    // set.
    source.fileId = context.fileId.isEmpty() ? record.fileId : context.fileId;
    model::FileNode* file = model::FilesSection::openFile(source.fileId);
    model::ScanListNode* scans = file->config()->scans();
    // A scan given by the context bypasses the record's index altogether; whether it exists shows
    // only at the child lookup below.
    if (!context.scanMapping.isEmpty()) {
        source.scanName = context.scanMapping;
    } else {
        const QList<hmi::param::Param*> entries = scans->children();
        const int index = record.scanIndex == -1 ? 0 : record.scanIndex;
        // Also catches the empty list, where -1 has become 0 and 0 is not below the size.
        if (index < 0 || index >= entries.size()) {
            logError(QStringLiteral("createView: the scan index %1 is outside the %2 scans of file %3")
                         .arg(record.scanIndex)
                         .arg(entries.size())
                         .arg(source.fileId));
            return false;
        }
        source.scanName = entries.at(index)->objectName();
    }
    hmi::param::Param* cursors = file->worker()->itemsA;
    // A standalone record leaves sourceCursorName as the caller passed it, so the source should
    // come in fresh.
    if (!record.standalone) {
        source.sourceCursorName = findCursorByLayoutId(cursors, record.boundCursorId)->objectName();
        if (source.sourceCursorName.isEmpty())
            logError(QStringLiteral("createView: the source cursor %1 has no name").arg(record.boundCursorId));
    }
    if (record.secondCursorId != -1) {
        source.referencedCursorName = findCursorByLayoutId(cursors, record.secondCursorId)->objectName();
        if (source.referencedCursorName.isEmpty())
            logError(QStringLiteral("createView: the referenced cursor %1 has no name").arg(record.secondCursorId));
    }
    // A child of another type and an entry without a scan object both end in the NotFoundError
    // below.
    auto* entry = dynamic_cast<model::ScanEntry*>(scans->child(source.scanName));
    model::ScanNode* scan = entry ? entry->scanObject() : nullptr;
    if (!scan)
        throw Exception(QStringLiteral("createView: %1 names no scan of file %2").arg(source.scanName, source.fileId),
                        NotFoundError);
    source.scanText = entry->label();
    source.scanMode = scan->mode().value();
    return true;
}

hmi::views2d::ViewBase* buildView(int effectiveType, const ViewSource& source, QString& kindTitle)
{
    // Codes outside 0 to 46 are reported here; a gap inside that range passes and is reported
    // below as a type without a class.
    if (effectiveType < 0 || effectiveType > highestTypeCode) {
        logError(QStringLiteral("createView on thread %1 (%2): no view type %3")
                     .arg(QThread::currentThread()->objectName())
                     .arg(quintptr(QThread::currentThreadId()))
                     .arg(effectiveType));
        return nullptr;
    }
    const KindRow* row = kindRow(effectiveType);
    hmi::views2d::ViewCreator create = row ? hmi::views2d::viewCreatorOf(row->classCode) : nullptr;
    if (!create) {
        logError(QStringLiteral("createView: no view class for type %1").arg(effectiveType));
        return nullptr;
    }
    // Uses the effective type, not the class code, or 9 would lose its title by mode. On the null
    // returns above, kindTitle is left untouched.
    kindTitle = viewKindTitle(effectiveType, source.scanMode);
    // The caller owns the new view. The referenced cursor is not passed on: the layout item sets
    // it on the view's node afterwards.
    return create(source.fileId, source.scanName, source.sourceCursorName);
}

} // namespace hmi::layout
