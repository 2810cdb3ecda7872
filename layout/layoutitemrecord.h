#pragma once
// What one pane of a sheet shows, as the item in it saves it: the record a layout
// document keeps per pane and a new-item drag carries. The drag form is a QDataStream
// sequence whose order is not the order of the members (see operator<< below); sender
// and receiver are this program, and both use payloadStreamVersion.
//
//     LayoutItemRecord record;
//     record.contentId = 3;
//     stream << record;          // paneId, scanIndex, fileIndex, itemKind, ...

#include <QDataStream>
#include <QDomDocument>
#include <QString>

#include <vector>

namespace hmi::layout {

// The stream version of every drag payload: the Qt 4 forms of QString, qint32 and bool.
inline constexpr int payloadStreamVersion = QDataStream::Qt_4_8;

// One cursor of an item, found again by its layout id when the layout loads.
struct LayoutCursorRecord
{
    LayoutCursorRecord() = default;
    LayoutCursorRecord(int kind, int id) : cursorKind(kind), layoutId(id) {}
    // The state document is copied deep into an unnamed document.
    LayoutCursorRecord(const LayoutCursorRecord& other);
    LayoutCursorRecord& operator=(const LayoutCursorRecord& other);

    int cursorKind = 0;
    int layoutId = 0;
    // The cursor node's parameters in node XML.
    QDomDocument state;
};

struct LayoutItemRecord
{
    LayoutItemRecord() = default;
    explicit LayoutItemRecord(int pane) : paneId(pane) {}
    // The state documents are copied deep: two records never share one. The item's state
    // comes into a document named "options", whatever the source's was named.
    LayoutItemRecord(const LayoutItemRecord& other);
    LayoutItemRecord& operator=(const LayoutItemRecord& other);

    int paneId = 0;
    int scanIndex = -1;
    // Not carried by a drag: the dropped item takes its file from the load's context.
    QString fileId;
    // The registry name of the item's class; null for an empty pane.
    QString itemKind;
    int contentId = -1;
    bool standalone = true;
    int boundCursorId = -1;
    int secondCursorId = -1;
    std::vector<LayoutCursorRecord> cursors;
    std::vector<LayoutCursorRecord> annotations;
    // The item's own settings; its document element is named "options".
    QDomDocument state;
    int fileIndex = -1;
};

// The document element copied into a new document of its own whose document type has the
// name; a document without an element gives an empty one.
QDomDocument deepCopy(const QDomDocument& document, const QString& name);

// The drag form. The reader refuses a cursor count below 0 or above
// maximumPayloadCursors (status ReadCorruptData) and stops at the first failed read; what
// it read until then stays in the record. A state text that is no XML, or passes the
// limits of outside XML (base/boundedxml.h), reads as an empty document.
// As many as an item of a layout file may hold.
inline constexpr int maximumPayloadCursors = 21;
QDataStream& operator<<(QDataStream& out, const LayoutItemRecord& record);
QDataStream& operator>>(QDataStream& in, LayoutItemRecord& record);

} // namespace hmi::layout
