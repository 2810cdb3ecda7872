#pragma once
// The drag payloads of sheets: one writer and one reader per MIME type, each pair the
// only place that knows its type's field order. The views tree writes layouts and new
// items, a pane writes its own item, and panes read all three, in the order of
// paneMimeTypes(). Every payload starts with the file id of the window the drag began in.
//
//     mime->setData(QLatin1String(newItemMimeType), writeNewItemPayload(payload));
//     std::optional<NewItemPayload> read = readNewItemPayload(mime->data(...), scanCount);
//
// Drops come from any process: the readers refuse (nothing) what is cut short, goes on
// after its last field, is longer than maximumPayloadBytes or says what this program
// never writes.

#include "layout/layoutitemrecord.h"
#include "layout/stlayoutcontext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace hmi::layout {

inline constexpr char layoutMimeType[] = "application/x-layout-new";
inline constexpr char itemMimeType[] = "application/x-itemlayout";
inline constexpr char newItemMimeType[] = "application/x-itemlayout-new";
inline constexpr int maximumPayloadBytes = 1 << 20;

// The three types a pane takes, in the order that decides when data has several.
const QStringList& paneMimeTypes();

// A layout to load into a pane: the file's own layout text when the path is empty.
struct LayoutPayload
{
    QString windowFileId;
    QString layoutPath;
    StLayoutContext context;
};
QByteArray writeLayoutPayload(const LayoutPayload& payload);
std::optional<LayoutPayload> readLayoutPayload(const QByteArray& bytes);

// A pane's item dragged to another pane: only the window's file id.
QByteArray writeItemPayload(const QString& windowFileId);
std::optional<QString> readItemPayload(const QByteArray& bytes);

// A new item: the class the registry makes (empty: nothing is made), its record without
// the file id (the context names the file) and the context.
struct NewItemPayload
{
    QString windowFileId;
    QString itemClass;
    LayoutItemRecord record;
    StLayoutContext context;
};
QByteArray writeNewItemPayload(const NewItemPayload& payload);
// Besides the form, refuses a class other than the four a drop makes (a view item, the
// measurement list, the summary, the 3D model) or none, a content id that is neither -1
// nor a view kind, and a scan index other than -1 or one of the file's scanCount scans.
std::optional<NewItemPayload> readNewItemPayload(const QByteArray& bytes, int scanCount);

// The context a new item of an open file is restored with: the encoder mode when it is
// 1 or 2 (else 0), whether the file holds no acquisition data, the file's id, and the
// two texts. A file that is not open counts as one without data. Takes the tree lock.
StLayoutContext newItemContext(const QString& fileId, const QString& scanMapping, const QString& extra);

// A view extracted from a cursor: a new view item whose record is the first item of the
// first sheet of the layout file, placed by the pane that takes it (scan index -1),
// bound to the cursor of that layout id and to no second one. Throws the common
// exception (code 4) when the file does not read or holds no item.
NewItemPayload extractionPayload(const QString& windowFileId, const QString& layoutFile, int cursorLayoutId,
                                 const StLayoutContext& context);

} // namespace hmi::layout
