#include "layout/layoutxmlcontext.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/viewcontentnames.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace hmi::layout {

namespace {

using N = LayoutXmlContext::Names;

QString layoutText(const char* text)
{
    return QCoreApplication::translate("hmi::layout::LayoutXmlContext", text);
}

[[noreturn]] void failRead(const QString& message)
{
    throw Exception(message, FileError);
}

bool isNamed(const QDomNode& node, const char* name)
{
    return node.isElement() && node.nodeName().toLower() == QLatin1String(name);
}

// The size attribute's value; a text that is no integer fails.
int sizeOf(const QDomElement& element, const char* attribute)
{
    bool ok = false;
    const int size = element.attribute(QLatin1String(attribute)).toInt(&ok, 10);
    if (!ok)
        failRead(layoutText("The size \"%1\" of element %2 is not an integer")
                     .arg(QLatin1String(attribute), element.nodeName()));
    return size;
}

} // namespace

const QString LayoutXmlContext::defaultItemClass = QStringLiteral("HViewFrame");

// --- writing ------------------------------------------------------------------------

QByteArray LayoutXmlContext::toBytes(const HLayoutDoc& doc)
{
    writeDom(doc);
    return m_dom.toByteArray(1);
}

void LayoutXmlContext::writeFile(const HLayoutDoc& doc, const QString& path)
{
    try {
        writeDom(doc);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            throw Exception(file.errorString(), FileError);
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        m_dom.save(stream, 4);
        stream.flush();
        if (!file.commit())
            throw Exception(file.errorString(), FileError);
    } catch (const Exception& e) {
        throw Exception(layoutText("Cannot write the layout file %1: %2").arg(path, e.message()), FileError);
    }
}

void LayoutXmlContext::writeDom(const HLayoutDoc& doc)
{
    m_dom = QDomDocument(QLatin1String(N::root));
    QDomElement root = m_dom.createElement(QLatin1String(N::root));
    root.setAttribute(QLatin1String(N::version), 1);
    root.setAttribute(QLatin1String(N::name), doc.name);
    root.setAttribute(QLatin1String(N::description), doc.description);
    if (doc.kind == HLayoutDoc::SessionLayout) {
        QDomElement files = m_dom.createElement(QLatin1String(N::files));
        for (int i = 0; i < doc.files.size(); ++i) {
            QDomElement file = m_dom.createElement(QLatin1String(N::file));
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
            const int mode = sheet.root.orientation == 2 ? 1 : 2;
            writeSplitNode(sheetElement, doc, sheet, sheet.root, mode, 100);
            windowElement.appendChild(sheetElement);
        }
        root.appendChild(windowElement);
    }
    // Links between cursors are not kept yet: the element stays empty.
    root.appendChild(m_dom.createElement(QLatin1String(N::links)));
    m_dom.appendChild(root);
}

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
    const QString contentName =
        item->itemKind == defaultItemClass ? viewContentName(item->contentId) : QString();
    if (!contentName.isNull())
        element.setAttribute(QLatin1String(N::type), contentName);
    else if (item->contentId != -1) {
        // Only view items have a table of content names yet.
        logCritical(QStringLiteral("Layout item class %1 has no content names for %2")
                        .arg(item->itemKind)
                        .arg(item->contentId));
        throw Exception(layoutText("The item class %1 has no content names").arg(item->itemKind), InternalError);
    }
    if (doc.kind != HLayoutDoc::SingleScanLayout)
        element.setAttribute(QLatin1String(N::scan), item->scanIndex);
    if (doc.kind == HLayoutDoc::SessionLayout) {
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
    if (mode == 0)
        throw Exception(layoutText("The pane %1 has no split mode").arg(node.id), FileError);
    if (mode == 1)
        element.setAttribute(QLatin1String(N::rowSize), size);
    else if (mode == 2)
        element.setAttribute(QLatin1String(N::columnSize), size);
    if (!item->standalone)
        element.setAttribute(QLatin1String(N::boundCursor), item->boundCursorId);
    if (item->secondCursorId != -1)
        element.setAttribute(QLatin1String(N::secondCursor), item->secondCursorId);
    if (!item->state.isNull())
        element.appendChild(m_dom.importNode(item->state.documentElement(), true));
    parent.appendChild(element);
}

// --- reading ------------------------------------------------------------------------

void LayoutXmlContext::parse(const QByteArray& bytes, const QString& source)
{
    m_dom = QDomDocument();
    QString message;
    int line = 0;
    int column = 0;
    if (!m_dom.setContent(bytes, &message, &line, &column))
        failRead(layoutText("%1, line %2, column %3: %4").arg(source).arg(line).arg(column).arg(message));
}

HLayoutDoc LayoutXmlContext::readFile(const QString& path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_deviceError = file.errorString();
            failRead(m_deviceError);
        }
        parse(file.readAll(), path);
        m_deviceError = file.errorString();
        HLayoutDoc doc = readDocument();
        doc.path = path;
        return doc;
    } catch (const Exception& e) {
        throw Exception(layoutText("Cannot read the layout file %1: %2").arg(path, e.message()), FileError);
    }
}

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
    m_idMap.clear();
    const QDomElement root = m_dom.documentElement();
    if (root.tagName().toLower() != QLatin1String(N::root))
        failRead(layoutText("The root element %1 is not a layout").arg(root.tagName()));
    HLayoutDoc doc;
    doc.name = root.attribute(QLatin1String(N::name));
    doc.description = root.attribute(QLatin1String(N::description));
    readFilesAndWindows(root, doc);
    readLinks(root);
    finishDocument(doc);
    return doc;
}

void LayoutXmlContext::readFilesAndWindows(const QDomElement& root, HLayoutDoc& doc)
{
    const QDomElement files = root.firstChildElement(QLatin1String(N::files));
    if (files.isNull()) {
        doc.kind = HLayoutDoc::SingleScanLayout;
        doc.files.append(LayoutEntry());
    } else {
        doc.kind = HLayoutDoc::SessionLayout;
        for (QDomNode child = files.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!isNamed(child, N::file)) {
                if (child.isElement())
                    logError(QStringLiteral("Layout: %1 in the files is not a file").arg(child.nodeName()));
                continue;
            }
            const QDomElement file = child.toElement();
            if (!file.hasAttribute(QLatin1String(N::id)) || !file.hasAttribute(QLatin1String(N::path)))
                failRead(layoutText("A file element lacks its id or path"));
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
            doc.windows.append(QVector<LayoutSheet>());
            for (QDomElement sheetElement = child.firstChildElement(); !sheetElement.isNull();
                 sheetElement = sheetElement.nextSiblingElement()) {
                if (!isNamed(sheetElement, N::sheet)) {
                    logWarning(QStringLiteral("Layout: %1 in a window is not a sheet").arg(sheetElement.tagName()));
                    continue;
                }
                LayoutSheet sheet;
                sheet.name = sheetElement.attribute(QLatin1String(N::name));
                readSplitNode(sheetElement, sheet.root, doc, sheet);
                doc.windows.last().append(sheet);
            }
        } else if (child.nodeName() != QLatin1String(N::files) && !isNamed(child, N::links)) {
            logWarning(QStringLiteral("Layout: unknown element %1").arg(child.nodeName()));
        }
    }
}

void LayoutXmlContext::readSplitNode(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc,
                                     LayoutSheet& sheet)
{
    const QLatin1String rowSize(N::rowSize);
    const QLatin1String columnSize(N::columnSize);
    if (isNamed(element, N::item)) {
        const bool oneSize = element.hasAttribute(rowSize) != element.hasAttribute(columnSize);
        const bool named = element.hasAttribute(QLatin1String(N::type)) ||
                           element.hasAttribute(QLatin1String(N::itemClass));
        if (!oneSize || !named)
            failRead(layoutText("The item element is not a pane: it needs one size and a class or type"));
        readItem(element, node, doc, sheet);
        return;
    }
    int orientation = 0;
    int sum = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const bool hasRow = child.hasAttribute(rowSize);
        const bool hasColumn = child.hasAttribute(columnSize);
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
    if (sum < 1) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            readSplitNode(child, node, doc, sheet);
        return;
    }
    node.orientation = orientation;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        LayoutSplitChild part;
        readSplitNode(child, part.node, doc, sheet);
        if (child.hasAttribute(columnSize)) {
            part.size = sizeOf(child, N::columnSize);
            node.children.push_back(part);
        } else if (child.hasAttribute(rowSize)) {
            part.size = sizeOf(child, N::rowSize);
            node.children.push_back(part);
        }
    }
}

void LayoutXmlContext::readItem(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc,
                                LayoutSheet& sheet)
{
    const bool session = doc.kind == HLayoutDoc::SessionLayout;
    if (session != element.hasAttribute(QLatin1String(N::fileIndex)))
        failRead(session ? layoutText("A session item has no file") : layoutText("A layout item names a file"));
    LayoutItemRecord record(node.id);
    record.itemKind = element.attribute(QLatin1String(N::itemClass), defaultItemClass);
    // Only view items have a table of content names yet; an unknown name is no content.
    if (record.itemKind == defaultItemClass && element.hasAttribute(QLatin1String(N::type)))
        record.contentId = viewContentCode(element.attribute(QLatin1String(N::type)));
    record.scanIndex = element.attribute(QLatin1String(N::scan), QStringLiteral("-1")).toInt();
    record.fileIndex = element.attribute(QLatin1String(N::fileIndex), QStringLiteral("0")).toInt();
    record.standalone = !element.hasAttribute(QLatin1String(N::boundCursor));
    if (!record.standalone)
        record.boundCursorId = renumbered(element.attribute(QLatin1String(N::boundCursor)));
    if (element.hasAttribute(QLatin1String(N::secondCursor)))
        record.secondCursorId = renumbered(element.attribute(QLatin1String(N::secondCursor)));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const bool complete = child.hasAttribute(QLatin1String(N::type)) && child.hasAttribute(QLatin1String(N::id));
        if (isNamed(child, N::cursor) && !complete)
            failRead(layoutText("A cursor element lacks its type or id"));
        if ((isNamed(child, N::cursor) || isNamed(child, N::annotation)) && complete) {
            if (child.attribute(QLatin1String(N::id)).toInt() <= 0)
                failRead(layoutText("The cursor id %1 is not positive").arg(child.attribute(QLatin1String(N::id))));
            // No cursor kind has a stored name yet: every cursor is one of an unknown kind.
            logError(QStringLiteral("Layout: unknown cursor kind \"%1\"").arg(child.attribute(QLatin1String(N::type))));
        } else if (isNamed(child, N::options)) {
            record.state = QDomDocument(QLatin1String(N::options));
            record.state.appendChild(record.state.importNode(child, true));
        }
    }
    sheet.items.push_back(record);
}

void LayoutXmlContext::readLinks(const QDomElement& root)
{
    static const char* const attributes[] = {N::cursorA, N::pointA, N::cursorB, N::pointB, N::linkKind};
    for (QDomElement links = root.firstChildElement(); !links.isNull(); links = links.nextSiblingElement()) {
        if (!isNamed(links, N::links))
            continue;
        for (QDomElement link = links.firstChildElement(); !link.isNull(); link = link.nextSiblingElement()) {
            if (!isNamed(link, N::link)) {
                logError(QStringLiteral("Layout: %1 in the links is not a link").arg(link.tagName()));
                continue;
            }
            for (const char* attribute : attributes) {
                if (!link.hasAttribute(QLatin1String(attribute)))
                    failRead(layoutText("A link lacks its %1").arg(QLatin1String(attribute)));
            }
            const int values[] = {renumbered(link.attribute(QLatin1String(N::cursorA))),
                                  link.attribute(QLatin1String(N::pointA)).toInt(),
                                  renumbered(link.attribute(QLatin1String(N::cursorB))),
                                  link.attribute(QLatin1String(N::pointB)).toInt()};
            for (int value : values) {
                if (value == -1)
                    failRead(layoutText("A link names the point -1"));
            }
            // No link kind has a stored name yet: the link is dropped as one of an unknown kind.
            logError(QStringLiteral("Layout: unknown link kind \"%1\"").arg(link.attribute(QLatin1String(N::linkKind))));
        }
    }
}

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

void LayoutXmlContext::finishDocument(HLayoutDoc& doc)
{
    if (doc.kind == HLayoutDoc::SessionLayout) {
        for (const QVector<LayoutSheet>& window : doc.windows) {
            for (const LayoutSheet& sheet : window) {
                for (const LayoutItemRecord& item : sheet.items) {
                    if (item.fileIndex == -1)
                        continue;
                    if (item.fileIndex < 0 || item.fileIndex >= doc.files.size())
                        failRead(layoutText("An item names the file %1 of %2").arg(item.fileIndex).arg(doc.files.size()));
                    doc.files[item.fileIndex].scanKinds.insert(item.scanIndex, -1);
                }
            }
        }
        for (LayoutEntry& entry : doc.files)
            entry.scanCount = entry.scanKinds.size();
    } else {
        if (doc.files.size() != 1)
            failRead(layoutText("A layout has %1 file entries").arg(doc.files.size()));
        if (doc.windows.size() != 1)
            failRead(layoutText("A layout has %1 windows").arg(doc.windows.size()));
        LayoutEntry& entry = doc.files[0];
        bool unboundView = false;
        for (const LayoutSheet& sheet : doc.windows.at(0)) {
            for (const LayoutItemRecord& item : sheet.items) {
                if (item.scanIndex == -1)
                    unboundView = unboundView || item.itemKind == defaultItemClass;
                else
                    entry.scanKinds.insert(item.scanIndex, -1);
            }
        }
        entry.scanCount = entry.scanKinds.size();
        if (unboundView && entry.scanCount != 0)
            failRead(layoutText("A layout has views with and without a scan"));
        if (unboundView || entry.scanCount == 1) {
            doc.kind = HLayoutDoc::SingleScanLayout;
            entry.scanCount = 1;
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
    for (QVector<LayoutSheet>& window : doc.windows) {
        for (LayoutSheet& sheet : window) {
            normaliseSplitTree(sheet.root);
            // No item keeps cursor records yet, so a reference to a cursor finds no owner.
            for (const LayoutItemRecord& item : sheet.items) {
                if (item.boundCursorId != -1 || item.secondCursorId != -1)
                    failRead(layoutText("An item is bound to the cursor %1, which no item of the sheet holds")
                                 .arg(item.boundCursorId != -1 ? item.boundCursorId : item.secondCursorId));
            }
        }
    }
}

} // namespace hmi::layout
