#pragma once
// Reads and writes one layout document as XML; one context per operation, GUI thread.
// Every failure is an Exception code 4 (5 for an inconsistent document given to the
// writer). Stored ids are renumbered on reading: every pane and cursor id of the
// document gets a fresh process-wide id, the same old id always the same new one.

#include "layout/hlayoutdoc.h"

#include <QDomDocument>
#include <QHash>

namespace hmi::layout {

class LayoutXmlContext
{
public:
    HLayoutDoc readFile(const QString& path);
    HLayoutDoc readBytes(const QByteArray& bytes);
    void writeFile(const HLayoutDoc& doc, const QString& path);
    QByteArray toBytes(const HLayoutDoc& doc);

    // The names of the stored elements and attributes.
    struct Names
    {
        static constexpr char root[] = "layout";
        static constexpr char files[] = "files";
        static constexpr char file[] = "file";
        static constexpr char window[] = "window";
        static constexpr char sheet[] = "sheet";
        static constexpr char row[] = "row";
        static constexpr char column[] = "column";
        static constexpr char item[] = "item";
        static constexpr char cursor[] = "cursor";
        static constexpr char annotation[] = "annotation";
        static constexpr char links[] = "links";
        static constexpr char link[] = "link";
        static constexpr char options[] = "options";
        static constexpr char version[] = "version";
        static constexpr char name[] = "name";
        static constexpr char description[] = "description";
        static constexpr char id[] = "id";
        static constexpr char path[] = "path";
        static constexpr char rowSize[] = "height";
        static constexpr char columnSize[] = "width";
        static constexpr char itemClass[] = "class";
        static constexpr char type[] = "type";
        static constexpr char scan[] = "scan";
        static constexpr char fileIndex[] = "file";
        static constexpr char boundCursor[] = "boundcursor";
        static constexpr char secondCursor[] = "secondcursor";
        static constexpr char cursorA[] = "cursora";
        static constexpr char pointA[] = "pointa";
        static constexpr char cursorB[] = "cursorb";
        static constexpr char pointB[] = "pointb";
        static constexpr char linkKind[] = "linkkind";
    };
    // The class an item element without a class attribute has.
    static const QString defaultItemClass;

private:
    void writeDom(const HLayoutDoc& doc);
    void writeSplitNode(QDomElement& parent, const HLayoutDoc& doc, const LayoutSheet& sheet,
                        const LayoutSplitNode& node, int mode, int size);
    HLayoutDoc readDocument();
    void readFilesAndWindows(const QDomElement& root, HLayoutDoc& doc);
    void readSplitNode(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc, LayoutSheet& sheet);
    void readItem(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc, LayoutSheet& sheet);
    void readLinks(const QDomElement& root);
    void finishDocument(HLayoutDoc& doc);
    int renumbered(const QString& text);
    void parse(const QByteArray& bytes, const QString& source);

    QDomDocument m_dom;
    QString m_deviceError;
    QHash<int, int> m_idMap;
};

} // namespace hmi::layout
