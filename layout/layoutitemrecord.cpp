/*
 * Gives item and cursor records copies of their own and turns them into a byte stream and back.
 * Copying goes through deepCopy(), because a plain QDomDocument copy shares its nodes with the
 * source. Streaming writes the scalar fields, then the two cursor lists, then the item's state as
 * XML text. The reader takes them in the same order, so a change on one side needs the same change
 * on the other.
 */
#include "layout/layoutitemrecord.h"

#include "base/boundedxml.h"
#include "base/exception.h"

namespace hmi::layout {

namespace {

// The id goes out before the kind, as readCursorRecords() expects. An empty list is just the
// number 0.
void writeCursorRecords(QDataStream& out, const std::vector<LayoutCursorRecord>& records)
{
    out << qint32(records.size());
    for (const LayoutCursorRecord& record : records)
        out << qint32(record.layoutId) << qint32(record.cursorKind) << record.state.toString(1);
}

// A drag comes from another process: its state texts keep the limits of outside XML.
QDomDocument documentOfText(const QString& text)
{
    QDomDocument document;
    if (text.isEmpty())
        return document;
    try {
        setBoundedContent(document, text.toUtf8());
    } catch (const Exception&) {
        // A fresh document is returned, so nothing of a half-parsed text can reach the record.
        return QDomDocument();
    }
    return document;
}

// The document type name of every item state copied into a record of its own.
constexpr char itemStateName[] = "options";

void readCursorRecords(QDataStream& in, std::vector<LayoutCursorRecord>& records)
{
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    // Tested before the loop, so a corrupt number cannot drive it: 21 passes, 22 does not. The
    // list is cleared only afterwards and keeps its old content when the count is refused.
    if (count < 0 || count > maximumPayloadCursors) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    records.clear();
    for (qint32 i = 0; i < count; ++i) {
        qint32 layoutId = 0;
        qint32 cursorKind = 0;
        QString state;
        in >> layoutId >> cursorKind >> state;
        if (in.status() != QDataStream::Ok)
            return;
        // The constructor takes the kind first, the reverse of the stream order.
        LayoutCursorRecord record(cursorKind, layoutId);
        record.state = documentOfText(state);
        records.push_back(record);
    }
}

} // namespace

QDomDocument deepCopy(const QDomDocument& document, const QString& name)
{
    if (document.isNull() || document.documentElement().isNull())
        return QDomDocument();
    QDomDocument copy(name);
    // The element belongs to another document, so it is imported with its whole subtree before it
    // is appended. The source's document type stays behind.
    copy.appendChild(copy.importNode(document.documentElement(), true));
    return copy;
}

LayoutCursorRecord::LayoutCursorRecord(const LayoutCursorRecord& other)
    : cursorKind(other.cursorKind), layoutId(other.layoutId), state(deepCopy(other.state, QString()))
{
}

LayoutCursorRecord& LayoutCursorRecord::operator=(const LayoutCursorRecord& other)
{
    if (this != &other) {
        cursorKind = other.cursorKind;
        layoutId = other.layoutId;
        state = deepCopy(other.state, QString());
    }
    return *this;
}

// The members start from their defaults and the assignment fills them, so a new member has to be
// added to operator= only.
LayoutItemRecord::LayoutItemRecord(const LayoutItemRecord& other)
{
    *this = other;
}

LayoutItemRecord& LayoutItemRecord::operator=(const LayoutItemRecord& other)
{
    if (this == &other)
        return *this;
    paneId = other.paneId;
    scanIndex = other.scanIndex;
    fileId = other.fileId;
    itemKind = other.itemKind;
    contentId = other.contentId;
    standalone = other.standalone;
    boundCursorId = other.boundCursorId;
    secondCursorId = other.secondCursorId;
    // Copying the vectors runs the cursor records' own copy operations, which separates their
    // state documents too.
    cursors = other.cursors;
    annotations = other.annotations;
    fileIndex = other.fileIndex;
    state = deepCopy(other.state, QLatin1String(itemStateName));
    return *this;
}

QDataStream& operator<<(QDataStream& out, const LayoutItemRecord& record)
{
    out << qint32(record.paneId) << qint32(record.scanIndex) << qint32(record.fileIndex) << record.itemKind
        << qint32(record.contentId) << record.standalone << qint32(record.boundCursorId)
        << qint32(record.secondCursorId);
    writeCursorRecords(out, record.cursors);
    writeCursorRecords(out, record.annotations);
    out << record.state.toString(1);
    return out;
}

QDataStream& operator>>(QDataStream& in, LayoutItemRecord& record)
{
    // The integers reach the record only after the whole group was read. itemKind and standalone
    // are read straight into it, so a failure here can change those two alone.
    qint32 paneId = 0;
    qint32 scanIndex = 0;
    qint32 fileIndex = 0;
    qint32 contentId = 0;
    qint32 boundCursorId = 0;
    qint32 secondCursorId = 0;
    in >> paneId >> scanIndex >> fileIndex >> record.itemKind >> contentId >> record.standalone >> boundCursorId
        >> secondCursorId;
    if (in.status() != QDataStream::Ok)
        return in;
    record.paneId = paneId;
    record.scanIndex = scanIndex;
    record.fileIndex = fileIndex;
    record.contentId = contentId;
    record.boundCursorId = boundCursorId;
    record.secondCursorId = secondCursorId;
    readCursorRecords(in, record.cursors);
    if (in.status() != QDataStream::Ok)
        return in;
    readCursorRecords(in, record.annotations);
    if (in.status() != QDataStream::Ok)
        return in;
    QString state;
    in >> state;
    if (in.status() == QDataStream::Ok)
        record.state = documentOfText(state);
    return in;
}

} // namespace hmi::layout
