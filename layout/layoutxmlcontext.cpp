/*
 * Converts a layout document to XML and back, working in both directions on the one DOM tree in
 * m_dom. Writing rebuilds that tree from the document and then serialises it to bytes or to a
 * file, walking each sheet's split tree down to its panes. Reading fills the tree from bounded
 * input and takes the files first, because their presence decides how items are checked, then
 * windows and links. Stored cursor ids are swapped for newly drawn ones through m_idMap, which
 * items, cursors and links share. A final pass then settles the document kind, the scans and the
 * item order, and needs everything else to be read already.
 */
#include "layout/layoutxmlcontext.h"

#include "base/boundedxml.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/xmldocumentfile.h"
#include "layout/layoutkinds.h"
#include "model/state/viewenums.h"
#include "param/enumcatalogue.h"

#include <functional>
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSaveFile>
#include <QTextStream>

namespace hmi::layout {

namespace {

using N = LayoutXmlContext::Names;

QString layoutText(const char* text)
{
    // The context is spelled out because this is a free function without a tr() of its own.
    return QCoreApplication::translate("hmi::layout::LayoutXmlContext", text);
}

// Ends reading with a FileError; readFile and readBytes catch it and put their own context before
// the message. Being noreturn, it lets callers go on without a return after a failed check.
[[noreturn]] void failRead(const QString& message)
{
    throw Exception(message, FileError);
}

// Only the node's name is lowered, so the name passed in must be lower-case already or it can
// never match.
bool isNamed(const QDomNode& node, const char* name)
{
    return node.isElement() && node.nodeName().toLower() == QLatin1String(name);
}

using Limits = LayoutXmlContext::Limits;

// The size attribute's value; a text that is no integer, or a size outside 0 to the
// limit, fails.
int sizeOf(const QDomElement& element, const char* attribute)
{
    // An absent attribute reads as an empty text, which is no integer either and fails the same
    // way.
    bool ok = false;
    const int size = element.attribute(QLatin1String(attribute)).toInt(&ok, 10);
    if (!ok)
        failRead(layoutText("The size \"%1\" of element %2 is not an integer")
                     .arg(QLatin1String(attribute), element.nodeName()));
    if (size < 0 || size > Limits::maximumSize)
        failRead(layoutText("The size %1 of element %2 lies outside 0 to %3")
                     .arg(size)
                     .arg(element.nodeName())
                     .arg(Limits::maximumSize));
    return size;
}

// Tells views from other items by class name; readItem gives the same name to an element that
// carries no class.
bool isViewItem(const LayoutItemRecord& item)
{
    return item.itemKind == LayoutXmlContext::defaultItemClass;
}

// Visits the items in document order by mutable reference, so a visitor may change an item but
// must not add or remove items of the sheet being walked.
template <typename Visit>
void forEachItem(HLayoutDoc& doc, Visit visit)
{
    for (QVector<LayoutSheet>& window : doc.windows) {
        for (LayoutSheet& sheet : window) {
            for (LayoutItemRecord& item : sheet.items)
                visit(item);
        }
    }
}

// The item of the sheet whose cursors hold the layout id; null when none does.
const LayoutItemRecord* ownerOfCursor(const LayoutSheet& sheet, int layoutId)
{
    // Annotations are not searched, so an id held only by an annotation counts as having no owner.
    for (const LayoutItemRecord& item : sheet.items) {
        for (const LayoutCursorRecord& cursor : item.cursors) {
            if (cursor.layoutId == layoutId)
                return &item;
        }
    }
    return nullptr;
}

// Orders the sheet's items so that each comes after the owners of the cursors it is
// bound to; the order is kept wherever the references allow it.
void orderByCursorReferences(LayoutSheet& sheet, const std::function<int(int)>& storedId)
{
    const std::size_t count = sheet.items.size();
    // needs[i] lists the positions of the items that must come before item i, at most two since an
    // item refers to at most two cursors.
    std::vector<std::vector<std::size_t>> needs(count);
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutItemRecord& item = sheet.items[i];
        const int references[] = {item.boundCursorId, item.secondCursorId};
        for (int id : references) {
            // The id -1 stands for no binding.
            if (id == -1)
                continue;
            const LayoutItemRecord* owner = ownerOfCursor(sheet, id);
            // The ids in memory were drawn while reading, so storedId turns them back into the
            // ones the user finds in the file.
            if (owner == &item)
                failRead(layoutText("An item is bound to its own cursor %1").arg(storedId(id)));
            if (!owner)
                failRead(layoutText("An item is bound to the cursor %1, which no item of the sheet holds").arg(storedId(id)));
            // The distance from the start of the array is the owner's position. This holds only
            // while sheet.items is left untouched, which is why the new order is built in a
            // separate vector.
            needs[i].push_back(std::size_t(owner - sheet.items.data()));
        }
    }
    std::vector<bool> placed(count, false);
    std::vector<LayoutItemRecord> ordered;
    ordered.reserve(count);
    // Each round places the first item whose owners are all placed, then starts again from the
    // front so that the old order is kept where possible. With items 0, 1 and 2, where 0 is bound
    // to a cursor of 2, the rounds place 1, then 2, then 0.
    while (ordered.size() < count) {
        bool progress = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (placed[i])
                continue;
            bool ready = true;
            for (std::size_t need : needs[i])
                ready = ready && placed[need];
            if (!ready)
                continue;
            placed[i] = true;
            ordered.push_back(sheet.items[i]);
            progress = true;
            break;
        }
        // A round that places nothing means that the remaining items wait for each other; without
        // this check the loop would never end.
        if (!progress)
            failRead(layoutText("The items of sheet \"%1\" are bound to each other's cursors").arg(sheet.name));
    }
    // The sheet is replaced only once every item has a place, so a failure above leaves it as it
    // was.
    sheet.items = std::move(ordered);
}

} // namespace

const QString LayoutXmlContext::defaultItemClass = layoutKindName(LayoutKind::ViewItem);

// Maps an item class to the names of its contents, for the writer and the reader alike. A class
// without an entry yields a null table: readItem then leaves the content at -1, and writeSplitNode
// fails only if such an item has a content id.
const QHash<QString, const hmi::model::NameTable*>& contentTypeTables()
{
    // The map keeps addresses, so the name tables it points to must live as long as the program.
    static const QHash<QString, const hmi::model::NameTable*> tables{
        {LayoutXmlContext::defaultItemClass, &hmi::model::viewTypeNames()},
        {layoutKindName(LayoutKind::Model3DItem), &hmi::model::auxContentNames()}};
    return tables;
}

// --- writing ------------------------------------------------------------------------

QByteArray LayoutXmlContext::toBytes(const HLayoutDoc& doc)
{
    writeDom(doc);
    // Indents by one space a level where writeFile uses four; the elements are the same.
    return m_dom.toByteArray(1);
}

// Writes through QSaveFile, which replaces the target only on commit, so a failure on the way
// leaves an existing file unchanged. Whatever kind of Exception occurs, the caller gets a
// FileError that names the path.
void LayoutXmlContext::writeFile(const HLayoutDoc& doc, const QString& path)
{
    try {
        // The tree is built before the file is opened, so a document that cannot be expressed
        // never reaches the disk.
        writeDom(doc);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            throw Exception(file.errorString(), FileError);
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        m_dom.save(stream, 4);
        // The stream has its own buffer; without the flush the commit could miss the end of the
        // text.
        stream.flush();
        // QSaveFile remembers a failed write and lets commit fail, so the writes before it need no
        // checks of their own.
        if (!file.commit())
            throw Exception(file.errorString(), FileError);
    } catch (const Exception& e) {
        throw Exception(layoutText("Cannot write the layout file %1: %2").arg(path, e.message()), FileError);
    }
}

// Replaces m_dom with a fresh tree for the document. The pieces are hung in only at the end, so
// when this throws, m_dom is left without a root element.
void LayoutXmlContext::writeDom(const HLayoutDoc& doc)
{
    m_dom = QDomDocument(QLatin1String(N::root));
    QDomElement root = m_dom.createElement(QLatin1String(N::root));
    root.setAttribute(QLatin1String(N::version), 1);
    root.setAttribute(QLatin1String(N::name), doc.name);
    root.setAttribute(QLatin1String(N::description), doc.description);
    // The files element is what marks a session layout for the reader, so it is written even when
    // the list is empty.
    if (doc.kind == HLayoutDoc::SessionLayout) {
        QDomElement files = m_dom.createElement(QLatin1String(N::files));
        for (int i = 0; i < doc.files.size(); ++i) {
            QDomElement file = m_dom.createElement(QLatin1String(N::file));
            // The id is the position in the list. Items refer to files by this number, and the
            // reader insists that the ids run 0, 1, 2 without gaps.
            file.setAttribute(QLatin1String(N::id), i);
            file.setAttribute(QLatin1String(N::path), doc.files.at(i).filePath);
            files.appendChild(file);
        }
        root.appendChild(files);
    }
    for (const QVector<LayoutSheet>& window : doc.windows) {
        QDomElement windowElement = m_dom.createElement(QLatin1String(N::window));
        for (const LayoutSheet& sheet : window) {
            QDomElement sheetElement = m_dom.createElement(QLatin1String(N::sheet));
            sheetElement.setAttribute(QLatin1String(N::name), sheet.name);
            if (sheet.root.orientation < 0 || sheet.root.orientation > 2)
                throw Exception(layoutText("A sheet's root has the orientation %1").arg(sheet.root.orientation),
                                InternalError);
            // The root is written as a single part of size 100 lying across its own split. A root
            // of orientation 2 gets mode 1, a row that holds column parts; orientation 0 or 1 gets
            // mode 2. A root that is itself a pane thereby still gets the one size that the reader
            // demands of an item.
            const int mode = sheet.root.orientation == 2 ? 1 : 2;
            writeSplitNode(sheetElement, doc, sheet, sheet.root, mode, 100);
            windowElement.appendChild(sheetElement);
        }
        root.appendChild(windowElement);
    }
    QDomElement links = m_dom.createElement(QLatin1String(N::links));
    for (const LayoutCursorLink& link : doc.cursorLinks) {
        QDomElement element = m_dom.createElement(QLatin1String(N::link));
        element.setAttribute(QLatin1String(N::cursorA), link.cursorId);
        element.setAttribute(QLatin1String(N::pointA), link.pointIndex);
        element.setAttribute(QLatin1String(N::cursorB), link.linkedCursorId);
        element.setAttribute(QLatin1String(N::pointB), link.linkedPointIndex);
        // A kind outside the name list cannot index it and is written as its enum text instead.
        const QStringList& kinds = hmi::model::linkKindNames();
        element.setAttribute(QLatin1String(N::linkKind),
                             link.valueKind >= 0 && link.valueKind < kinds.size()
                                 ? kinds.at(link.valueKind)
                                 : hmi::param::enumToString(hmi::param::LinkKind(link.valueKind)));
        links.appendChild(element);
    }
    root.appendChild(links);
    m_dom.appendChild(root);
}

// Writes a node and all below it. The mode is the direction of the split the node lies in, and
// size is its share there; its own orientation becomes the mode of its children. A node of
// orientation 2 with children of 30 and 70, written in mode 1, gives a row element whose children
// carry the column sizes 30 and 70.
void LayoutXmlContext::writeSplitNode(QDomElement& parent, const HLayoutDoc& doc, const LayoutSheet& sheet,
                                      const LayoutSplitNode& node, int mode, int size)
{
    if (!node.children.empty()) {
        QDomElement element = m_dom.createElement(QLatin1String(mode == 1 ? N::row : N::column));
        element.setAttribute(QLatin1String(mode == 1 ? N::rowSize : N::columnSize), size);
        for (const LayoutSplitChild& child : node.children)
            writeSplitNode(element, doc, sheet, child.node, node.orientation, child.size);
        parent.appendChild(element);
        return;
    }
    // A leaf knows nothing of its content; the pane id alone joins it to an item, so the order of
    // sheet.items does not matter here.
    const LayoutItemRecord* item = nullptr;
    for (const LayoutItemRecord& candidate : sheet.items) {
        if (candidate.paneId == node.id)
            item = &candidate;
    }
    if (!item)
        throw Exception(layoutText("The pane %1 of sheet \"%2\" holds no item").arg(node.id).arg(sheet.name),
                        FileError);
    QDomElement element = m_dom.createElement(QLatin1String(N::item));
    element.setAttribute(QLatin1String(N::itemClass), item->itemKind);
    // Without a content id the type is left out. The class is written in any case, which is enough
    // for the reader to accept the item.
    if (item->contentId != -1) {
        const hmi::model::NameTable* table = contentTypeTables().value(item->itemKind);
        if (!table) {
            logCritical(QStringLiteral("Layout item class %1 has no content names").arg(item->itemKind));
            throw Exception(layoutText("The item class %1 has no content names").arg(item->itemKind), InternalError);
        }
        const QString type = table->name(item->contentId);
        if (type.isNull()) {
            logCritical(QStringLiteral("Layout item class %1 has no content name for %2")
                            .arg(item->itemKind)
                            .arg(item->contentId));
            throw Exception(layoutText("The item class %1 has no content name for %2")
                                .arg(item->itemKind)
                                .arg(item->contentId),
                            InternalError);
        }
        element.setAttribute(QLatin1String(N::type), type);
    }
    // In a single-scan layout the scan is implied. A view read without the attribute gets -1, from
    // which finishDocument concludes a single scan and sets the index to 0.
    if (doc.kind != HLayoutDoc::SingleScanLayout)
        element.setAttribute(QLatin1String(N::scan), item->scanIndex);
    if (doc.kind == HLayoutDoc::SessionLayout) {
        // An item without a file is written with -1 rather than without the attribute, because the
        // reader refuses a session item that lacks it. An item whose file id is set but not listed
        // is an error, not a -1.
        int index = -1;
        if (!item->fileId.isEmpty()) {
            for (int i = 0; i < doc.files.size(); ++i) {
                if (doc.files.at(i).fileId == item->fileId)
                    index = i;
            }
            if (index < 0)
                throw Exception(layoutText("The item's file %1 is not among the document's files").arg(item->fileId),
                                InternalError);
        }
        element.setAttribute(QLatin1String(N::fileIndex), index);
    }
    // Mode 0 arises when the parent has children but no orientation. The item would then carry no
    // size, and readSplitNode would refuse it.
    if (mode == 0)
        throw Exception(layoutText("The pane %1 has no split mode").arg(node.id), FileError);
    if (mode == 1)
        element.setAttribute(QLatin1String(N::rowSize), size);
    else if (mode == 2)
        element.setAttribute(QLatin1String(N::columnSize), size);
    // The reader takes the absence of this attribute as the sign of a standalone item.
    if (!item->standalone)
        element.setAttribute(QLatin1String(N::boundCursor), item->boundCursorId);
    if (item->secondCursorId != -1)
        element.setAttribute(QLatin1String(N::secondCursor), item->secondCursorId);
    // The state belongs to another QDomDocument, so its root must be imported before it can be
    // appended; the deep copy leaves the record's own state alone.
    if (!item->state.isNull())
        element.appendChild(m_dom.importNode(item->state.documentElement(), true));
    for (const LayoutCursorRecord& record : item->cursors)
        element.appendChild(cursorElement(N::cursor, record));
    for (const LayoutCursorRecord& record : item->annotations)
        element.appendChild(cursorElement(N::annotation, record));
    parent.appendChild(element);
}

// Serves cursors and annotations, which differ only in the element name. The id goes out as it is
// in memory, since reading draws new ids anyway and only equality within the document matters.
QDomElement LayoutXmlContext::cursorElement(const char* name, const LayoutCursorRecord& record)
{
    QDomElement element = m_dom.createElement(QLatin1String(name));
    element.setAttribute(QLatin1String(N::id), record.layoutId);
    element.setAttribute(QLatin1String(N::type), hmi::model::cursorKindNames().name(record.cursorKind));
    if (!record.state.isNull())
        element.appendChild(m_dom.importNode(record.state.documentElement(), true));
    return element;
}

// --- reading ------------------------------------------------------------------------

void LayoutXmlContext::parse(const QByteArray& bytes, const QString& source)
{
    try {
        setBoundedContent(m_dom, bytes);
    } catch (const Exception& e) {
        failRead(layoutText("%1: %2").arg(source, e.message()));
    }
}

HLayoutDoc LayoutXmlContext::readFile(const QString& path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // The device's own error text is kept apart in m_deviceError, because the exception's
            // message gets wrapped further down.
            m_deviceError = file.errorString();
            failRead(m_deviceError);
        }
        // Checked before readAll, so that an oversized file is never loaded into memory.
        if (file.size() > XmlDocumentFile::maximumFileSize)
            failRead(layoutText("The file is too large to be a layout"));
        parse(file.readAll(), path);
        m_deviceError = file.errorString();
        HLayoutDoc doc = readDocument();
        // Set after readDocument, which starts from a new document and does not know where the
        // text came from.
        doc.path = path;
        return doc;
    } catch (const Exception& e) {
        throw Exception(layoutText("Cannot read the layout file %1: %2").arg(path, e.message()), FileError);
    }
}

// Takes the same way as readFile but without a device, so the device error is cleared and the
// document has no path.
HLayoutDoc LayoutXmlContext::readBytes(const QByteArray& bytes)
{
    try {
        parse(bytes, QStringLiteral("layout text"));
        m_deviceError = QString();
        HLayoutDoc doc = readDocument();
        doc.path = QString();
        return doc;
    } catch (const Exception& e) {
        throw Exception(layoutText("Cannot read the layout: %1").arg(e.message()), FileError);
    }
}

HLayoutDoc LayoutXmlContext::readDocument()
{
    // Stored ids mean something only within one document: cursor 1 of the next document is a
    // different cursor and must draw an id of its own.
    m_idMap.clear();
    const QDomElement root = m_dom.documentElement();
    if (root.tagName().toLower() != QLatin1String(N::root))
        failRead(layoutText("The root element %1 is not a layout").arg(root.tagName()));
    HLayoutDoc doc;
    doc.name = root.attribute(QLatin1String(N::name));
    doc.description = root.attribute(QLatin1String(N::description));
    readFilesAndWindows(root, doc);
    readLinks(root, doc);
    // Comes last, as it needs all files, items and cursors. The callback lets its messages name
    // the ids as stored.
    finishDocument(doc, [this](int id) { return storedIdOf(id); });
    return doc;
}

// Settles first whether this is a session, since readItem checks the file attribute of each item
// against doc.kind. Without a files element the kind set here is provisional, and finishDocument
// may change it to a multi-scan layout.
void LayoutXmlContext::readFilesAndWindows(const QDomElement& root, HLayoutDoc& doc)
{
    const QDomElement files = root.firstChildElement(QLatin1String(N::files));
    if (files.isNull()) {
        doc.kind = HLayoutDoc::SingleScanLayout;
        // One blank entry stands for the unnamed file, so that the file index 0, which readItem
        // assumes when the attribute is absent, refers to something.
        doc.files.append(LayoutEntry());
    } else {
        doc.kind = HLayoutDoc::SessionLayout;
        for (QDomNode child = files.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!isNamed(child, N::file)) {
                // Comments and text are passed over silently; only foreign elements are logged.
                if (child.isElement())
                    logError(QStringLiteral("Layout: %1 in the files is not a file").arg(child.nodeName()));
                continue;
            }
            const QDomElement file = child.toElement();
            if (!file.hasAttribute(QLatin1String(N::id)) || !file.hasAttribute(QLatin1String(N::path)))
                failRead(layoutText("A file element lacks its id or path"));
            // The number of files read so far is the id expected next: after files 0 and 1 it must
            // be 2. Otherwise the items' file indexes would point at the wrong entries.
            if (file.attribute(QLatin1String(N::id)).toInt() != doc.files.size())
                failRead(layoutText("The file %1 is out of sequence").arg(file.attribute(QLatin1String(N::id))));
            LayoutEntry entry;
            entry.filePath = file.attribute(QLatin1String(N::path));
            doc.files.append(entry);
        }
    }
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        if (isNamed(child, N::window)) {
            // Tested before appending, so a layout with exactly the limit is still accepted.
            if (doc.windows.size() >= Limits::windows)
                failRead(layoutText("The layout has more than %1 windows").arg(Limits::windows));
            doc.windows.append(QVector<LayoutSheet>());
            for (QDomElement sheetElement = child.firstChildElement(); !sheetElement.isNull();
                 sheetElement = sheetElement.nextSiblingElement()) {
                if (!isNamed(sheetElement, N::sheet)) {
                    logWarning(QStringLiteral("Layout: %1 in a window is not a sheet").arg(sheetElement.tagName()));
                    continue;
                }
                if (doc.windows.last().size() >= Limits::sheetsPerWindow)
                    failRead(layoutText("A window has more than %1 sheets").arg(Limits::sheetsPerWindow));
                LayoutSheet sheet;
                sheet.name = sheetElement.attribute(QLatin1String(N::name));
                // The sheet element is treated as the outermost container. The recursion fills the
                // tree through sheet.root and collects the items of all levels in the sheet
                // itself.
                readSplitNode(sheetElement, sheet.root, doc, sheet, 0);
                doc.windows.last().append(sheet);
            }
        } else if (child.nodeName() != QLatin1String(N::files) && !isNamed(child, N::links)) {
            logWarning(QStringLiteral("Layout: unknown element %1").arg(child.nodeName()));
        }
    }
}

// Reads an item element as a pane and any other element as a container. A container is walked
// twice: first to check the sizes and find the direction, then to build the children. The sheet is
// passed down unchanged, so its items come in the order in which they stand in the XML.
void LayoutXmlContext::readSplitNode(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc,
                                     LayoutSheet& sheet, int depth)
{
    const QLatin1String rowSize(N::rowSize);
    const QLatin1String columnSize(N::columnSize);
    if (isNamed(element, N::item)) {
        // True when exactly one of the two sizes is present.
        const bool oneSize = element.hasAttribute(rowSize) != element.hasAttribute(columnSize);
        const bool named = element.hasAttribute(QLatin1String(N::type)) ||
                           element.hasAttribute(QLatin1String(N::itemClass));
        if (!oneSize || !named)
            failRead(layoutText("The item element is not a pane: it needs one size and a class or type"));
        // Counts the panes of the whole sheet, whereas the check further down limits the parts of
        // one split.
        if (int(sheet.items.size()) >= Limits::panesPerSheet)
            failRead(layoutText("The sheet \"%1\" has more than %2 panes").arg(sheet.name).arg(Limits::panesPerSheet));
        readItem(element, node, doc, sheet);
        return;
    }
    // Bounds the recursion, so that deeply nested input cannot exhaust the stack.
    if (depth > Limits::splitDepth)
        failRead(layoutText("The sheet \"%1\" is split deeper than %2 levels").arg(sheet.name).arg(Limits::splitDepth));
    // The first sized child decides the direction, 1 for row sizes and 2 for column sizes; 0 means
    // not decided yet. Later children must agree with it.
    int orientation = 0;
    // Kept in 64 bits so that adding up many large parts cannot overflow.
    qint64 sum = 0;
    int parts = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const bool hasRow = child.hasAttribute(rowSize);
        const bool hasColumn = child.hasAttribute(columnSize);
        // Every part holds a pane at least.
        if ((hasRow || hasColumn) && ++parts > Limits::panesPerSheet)
            failRead(layoutText("A split of sheet \"%1\" has more than %2 parts").arg(sheet.name).arg(Limits::panesPerSheet));
        if (hasRow && hasColumn)
            failRead(layoutText("The element %1 has both sizes").arg(child.tagName()));
        if ((orientation == 1 && hasColumn) || (orientation == 2 && hasRow))
            failRead(layoutText("The element %1 has the size of the other direction").arg(child.tagName()));
        if (hasColumn) {
            orientation = 2;
            sum += sizeOf(child, N::columnSize);
        } else if (hasRow) {
            orientation = 1;
            sum += sizeOf(child, N::rowSize);
        }
    }
    // No child has a size above zero, so this element is no split of its own. Its children are
    // read into the same node: a row without a size inside a sheet lets its own parts split the
    // sheet's root directly.
    if (sum < 1) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            readSplitNode(child, node, doc, sheet, depth + 1);
        return;
    }
    node.orientation = orientation;
    // Sizes are kept as stored, without scaling to a total. With column sizes 0 and 100 the sum is
    // 100, so both become children, the first with size 0.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        LayoutSplitChild part;
        readSplitNode(child, part.node, doc, sheet, depth + 1);
        if (child.hasAttribute(columnSize)) {
            part.size = sizeOf(child, N::columnSize);
            node.children.push_back(part);
        } else if (child.hasAttribute(rowSize)) {
            part.size = sizeOf(child, N::rowSize);
            node.children.push_back(part);
        }
    }
}

// Turns an item element into a record tied to the node by its id. A missing content is tolerated,
// while a file attribute that does not fit the document kind is not.
void LayoutXmlContext::readItem(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc,
                                LayoutSheet& sheet)
{
    const QString itemClass = element.attribute(QLatin1String(N::itemClass), defaultItemClass);
    int contentId = -1;
    // An unlisted class keeps its name and gets the content -1 without a message; a listed class
    // with an unknown type is logged and kept with -1 as well.
    if (const hmi::model::NameTable* table = contentTypeTables().value(itemClass)) {
        const QString type = element.attribute(QLatin1String(N::type));
        contentId = table->code(type);
        if (contentId == -1)
            logError(QStringLiteral("Layout: the item class %1 has no content named \"%2\"").arg(itemClass, type));
    }
    const bool session = doc.kind == HLayoutDoc::SessionLayout;
    // The attribute must be there in a session and absent otherwise, so the comparison catches
    // both mistakes.
    if (session != element.hasAttribute(QLatin1String(N::fileIndex)))
        failRead(session ? layoutText("A session item has no file") : layoutText("A layout item names a file"));
    LayoutItemRecord record(node.id);
    record.itemKind = itemClass;
    record.contentId = contentId;
    // Without the attribute the item is bound to no scan, which finishDocument later uses to
    // decide the document kind.
    record.scanIndex = element.attribute(QLatin1String(N::scan), QStringLiteral("-1")).toInt();
    record.fileIndex = element.attribute(QLatin1String(N::fileIndex), QStringLiteral("0")).toInt();
    record.standalone = !element.hasAttribute(QLatin1String(N::boundCursor));
    // The item that holds the cursor may come later in the file; the shared map makes both
    // mentions end up with the same new id.
    if (!record.standalone)
        record.boundCursorId = renumbered(element.attribute(QLatin1String(N::boundCursor)));
    if (element.hasAttribute(QLatin1String(N::secondCursor)))
        record.secondCursorId = renumbered(element.attribute(QLatin1String(N::secondCursor)));
    readCursorRecords(element, record);
    sheet.items.push_back(record);
}

// Goes over the children twice: the first pass counts, checks and picks up the options, the second
// builds the records. The limit is thus enforced before any record exists.
void LayoutXmlContext::readCursorRecords(const QDomElement& element, LayoutItemRecord& record)
{
    const QLatin1String type(N::type);
    const QLatin1String id(N::id);
    int cursorCount = 0;
    int annotationCount = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const bool complete = child.hasAttribute(type) && child.hasAttribute(id);
        if (isNamed(child, N::cursor)) {
            // An incomplete cursor ends the reading, whereas an incomplete annotation is neither
            // counted nor read.
            if (!complete)
                failRead(layoutText("A cursor element lacks its type or id"));
            ++cursorCount;
        } else if (isNamed(child, N::annotation)) {
            annotationCount += complete ? 1 : 0;
        } else if (isNamed(child, N::options)) {
            // The deep copy makes the state independent of m_dom, which the next read or write
            // replaces. If there are several options elements, the last one stays.
            record.state = QDomDocument(QLatin1String(N::options));
            record.state.appendChild(record.state.importNode(child, true));
        }
    }
    if (cursorCount > Limits::recordsPerItem || annotationCount > Limits::recordsPerItem)
        failRead(layoutText("An item has more than %1 cursors or annotations").arg(Limits::recordsPerItem));
    if (cursorCount + annotationCount == 0)
        return;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const bool cursor = isNamed(child, N::cursor);
        // The first pass has already assured that cursors are complete, so only annotations are
        // tested again.
        if (!cursor && !(isNamed(child, N::annotation) && child.hasAttribute(type) && child.hasAttribute(id)))
            continue;
        // The fallback -2 marks an unknown name. Such a record is dropped before its id is
        // renumbered, so an item bound to it fails later in orderByCursorReferences.
        const int kind = hmi::model::cursorKindNames().code(child.attribute(type), -2);
        if (kind == -2) {
            logError(QStringLiteral("Layout: unknown cursor kind \"%1\"").arg(child.attribute(type)));
            continue;
        }
        // A text that is no number converts to 0 and is refused here too.
        if (child.attribute(id).toInt() <= 0)
            failRead(layoutText("The cursor id %1 is not positive").arg(child.attribute(id)));
        LayoutCursorRecord entry(kind, renumbered(child.attribute(id)));
        if (child.hasChildNodes()) {
            // Only the first child node is taken, the counterpart of the single root element that
            // cursorElement writes.
            entry.state = QDomDocument(child.nodeName());
            entry.state.appendChild(entry.state.importNode(child.firstChild(), true));
        }
        (cursor ? record.cursors : record.annotations).push_back(entry);
    }
}

// Gathers the links of all links elements into one list. A missing attribute ends the reading, but
// a link of unknown kind is only logged and left out.
void LayoutXmlContext::readLinks(const QDomElement& root, HLayoutDoc& doc)
{
    static const char* const attributes[] = {N::cursorA, N::pointA, N::cursorB, N::pointB, N::linkKind};
    for (QDomElement links = root.firstChildElement(); !links.isNull(); links = links.nextSiblingElement()) {
        if (!isNamed(links, N::links))
            continue;
        for (QDomElement element = links.firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            if (!isNamed(element, N::link)) {
                logError(QStringLiteral("Layout: %1 in the links is not a link").arg(element.tagName()));
                continue;
            }
            for (const char* attribute : attributes) {
                if (!element.hasAttribute(QLatin1String(attribute)))
                    failRead(layoutText("A link lacks its %1").arg(QLatin1String(attribute)));
            }
            LayoutCursorLink link;
            // Goes through the same map as the cursors themselves, so the link keeps pointing at
            // its cursor after renumbering.
            link.cursorId = renumbered(element.attribute(QLatin1String(N::cursorA)));
            link.pointIndex = element.attribute(QLatin1String(N::pointA)).toInt();
            link.linkedCursorId = renumbered(element.attribute(QLatin1String(N::cursorB)));
            link.linkedPointIndex = element.attribute(QLatin1String(N::pointB)).toInt();
            for (int value : {link.cursorId, link.pointIndex, link.linkedCursorId, link.linkedPointIndex}) {
                if (value == -1)
                    failRead(layoutText("A link names the point -1"));
            }
            const QString kindName = element.attribute(QLatin1String(N::linkKind));
            link.valueKind = hmi::model::linkKindOfName(kindName);
            if (link.valueKind == -1) {
                logError(QStringLiteral("Layout: unknown link kind \"%1\"").arg(kindName));
                continue;
            }
            doc.cursorLinks.append(link);
        }
    }
}

// Gives a stored id its new layout id at the first mention and returns the same one at later
// mentions. A number is drawn on each call, known id or not: if two mentions of the stored id 5
// draw 40 and 41, both return 40 and 41 goes unused.
int LayoutXmlContext::renumbered(const QString& text)
{
    const int drawn = nextLayoutId();
    const int old = text.toInt();
    const auto found = m_idMap.constFind(old);
    if (found != m_idMap.constEnd())
        return found.value();
    m_idMap.insert(old, drawn);
    return drawn;
}

// Searches the map backwards for the stored id. The linear search is enough because it only serves
// error messages; an id that is not in the map is returned as it is.
int LayoutXmlContext::storedIdOf(int drawn) const
{
    for (auto it = m_idMap.constBegin(); it != m_idMap.constEnd(); ++it)
        if (it.value() == drawn)
            return it.key();
    return drawn;
}

// Derives what the XML does not state outright and checks what spans several items. The steps
// build on each other: scans are entered first, then given their kinds, and the items are
// reordered last.
void LayoutXmlContext::finishDocument(HLayoutDoc& doc, const std::function<int(int)>& storedId)
{
    if (doc.kind == HLayoutDoc::SessionLayout) {
        forEachItem(doc, [&doc](LayoutItemRecord& item) {
            if (item.fileIndex == -1)
                return;
            if (item.fileIndex < 0 || item.fileIndex >= doc.files.size())
                failRead(layoutText("An item names the file %1 of %2").arg(item.fileIndex).arg(doc.files.size()));
            // scanKinds is keyed by scan index, so repeated mentions collapse and its size is the
            // number of distinct scans: items on the scans 0, 0 and 1 give 2. The -1 is a
            // placeholder until the kinds are set below.
            doc.files[item.fileIndex].scanKinds.insert(item.scanIndex, -1);
        });
        for (LayoutEntry& entry : doc.files)
            entry.scanCount = entry.scanKinds.size();
    } else {
        if (doc.files.size() != 1)
            failRead(layoutText("A layout has %1 file entries").arg(doc.files.size()));
        if (doc.windows.size() != 1)
            failRead(layoutText("A layout has %1 windows").arg(doc.windows.size()));
        LayoutEntry& entry = doc.files[0];
        // Only views count as unbound; other items may lack a scan without affecting the kind of
        // the document.
        bool unboundView = false;
        for (const LayoutSheet& sheet : doc.windows.at(0)) {
            for (const LayoutItemRecord& item : sheet.items) {
                if (item.scanIndex == -1)
                    unboundView = unboundView || isViewItem(item);
                else
                    entry.scanKinds.insert(item.scanIndex, -1);
            }
        }
        entry.scanCount = entry.scanKinds.size();
        // Scans that are partly named and partly implied cannot be told apart, so a mixture is
        // refused.
        if (unboundView && entry.scanCount != 0)
            failRead(layoutText("A layout has views with and without a scan"));
        // A single scan gets the index 0 whatever it was stored as: if the items name only scan 3,
        // the key 3 is replaced by 0.
        if (unboundView || entry.scanCount == 1) {
            doc.kind = HLayoutDoc::SingleScanLayout;
            entry.scanCount = 1;
            // A window may have been read without any sheet.
            if (!doc.windows.at(0).isEmpty()) {
                for (LayoutItemRecord& item : doc.windows[0][0].items)
                    item.scanIndex = 0;
            }
            entry.scanKinds.clear();
            entry.scanKinds.insert(0, -1);
        } else {
            doc.kind = HLayoutDoc::MultiScanLayout;
        }
    }
    // Views that tell their scan's kind enter their scan; cursor ids of views are unique.
    QSet<int> cursorIds;
    forEachItem(doc, [&doc, &cursorIds](LayoutItemRecord& item) {
        if (!isViewItem(item))
            return;
        const int id = item.contentId;
        // An entry added here does not change scanCount, which was settled above.
        if ((id == 0 || id == 9 || id == 30 || id == 31) && item.fileIndex >= 0 && item.fileIndex < doc.files.size())
            doc.files[item.fileIndex].scanKinds.insert(item.scanIndex, -1);
        // Cursors and annotations share one set of ids across the document. An id stored twice was
        // renumbered to the same value both times, so the repetition still shows here.
        for (const std::vector<LayoutCursorRecord>* records : {&item.cursors, &item.annotations}) {
            for (const LayoutCursorRecord& record : *records) {
                if (cursorIds.contains(record.layoutId))
                    failRead(layoutText("Two views hold the cursor %1").arg(record.layoutId));
                cursorIds.insert(record.layoutId);
            }
        }
    });
    for (LayoutEntry& entry : doc.files) {
        // Replaces the placeholders with 2, which stays for a scan whose kind no view tells.
        for (auto it = entry.scanKinds.begin(); it != entry.scanKinds.end(); ++it)
            it.value() = 2;
    }
    for (QVector<LayoutSheet>& window : doc.windows) {
        for (LayoutSheet& sheet : window) {
            for (const LayoutItemRecord& item : sheet.items) {
                if (!isViewItem(item) || item.contentId < 0 || item.contentId > 31 || doc.files.isEmpty())
                    continue;
                // A view without a file is looked up in the first entry.
                const int fileIndex = item.fileIndex == -1 ? 0 : item.fileIndex;
                const int kind = hmi::model::scanKindOfViewType(item.contentId);
                if (kind == -1 || fileIndex < 0 || fileIndex >= doc.files.size())
                    continue;
                // Only scans the document counts: an unbound view adds none.
                QHash<int, int>& kinds = doc.files[fileIndex].scanKinds;
                // The test comes first because the index operator would insert a missing scan.
                // When several views tell the kind of one scan, the last one decides.
                if (kinds.contains(item.scanIndex))
                    kinds[item.scanIndex] = kind;
            }
            normaliseSplitTree(sheet.root);
        }
    }
    // Items are joined to panes by id, so moving them does not disturb the split tree. An empty
    // storedId is replaced by a function that returns the id unchanged.
    for (QVector<LayoutSheet>& window : doc.windows) {
        for (LayoutSheet& sheet : window)
            orderByCursorReferences(sheet, storedId ? storedId : [](int id) { return id; });
    }
}

} // namespace hmi::layout
