#pragma once
// Reads and writes one layout document as XML; one context per operation, GUI thread.
// Every failure is an Exception code 4 (5 for an inconsistent document given to the
// writer). Stored ids are renumbered on reading: every pane and cursor id of the
// document gets a fresh process-wide id, the same old id always the same new one.
// Layouts and sessions come from other people: the reader keeps the XML limits of
// base/boundedxml.h and the counts of Limits below, and sums sizes in 64 bits.

#include "layout/hlayoutdoc.h"
#include "model/state/kindnames.h"

#include <functional>

#include <QDomDocument>
#include <QHash>

namespace hmi::layout {

// The item classes whose content ids are stored as names, with their tables: the view
// item ("HViewFrame", view type names) and the 3D model item.
const QHash<QString, const hmi::model::NameTable*>& contentTypeTables();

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
    // The class an item element without a class attribute has: the view item's.
    static const QString defaultItemClass;

    // What a read refuses beyond: split levels below a sheet, panes of one sheet, windows,
    // sheets of one window, cursor and annotation records of one item, and pane sizes
    // (0 to maximumSize).
    struct Limits
    {
        static constexpr int splitDepth = 64;
        static constexpr int panesPerSheet = 64;
        static constexpr int windows = 16;
        static constexpr int sheetsPerWindow = 16;
        static constexpr int recordsPerItem = 21;
        static constexpr int maximumSize = 1 << 20;
    };

    // Completes a document read or built from the screen: scan counts and kinds, the
    // kind of a document that is not a session, unique cursor ids of the view items,
    // cursor references within each sheet (items ordered after those whose cursors
    // they use) and split trees of pairs. Exception code 4 at the first inconsistency,
    // the document then partly changed; its message names a cursor by storedId's answer
    // for it (the id the file gave it) where one is given.
    static void finishDocument(HLayoutDoc& doc, const std::function<int(int)>& storedId = {});

private:
    void writeDom(const HLayoutDoc& doc);
    void writeSplitNode(QDomElement& parent, const HLayoutDoc& doc, const LayoutSheet& sheet,
                        const LayoutSplitNode& node, int mode, int size);
    HLayoutDoc readDocument();
    void readFilesAndWindows(const QDomElement& root, HLayoutDoc& doc);
    void readSplitNode(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc, LayoutSheet& sheet,
                       int depth);
    void readItem(const QDomElement& element, LayoutSplitNode& node, HLayoutDoc& doc, LayoutSheet& sheet);
    void readCursorRecords(const QDomElement& element, LayoutItemRecord& record);
    void readLinks(const QDomElement& root, HLayoutDoc& doc);
    QDomElement cursorElement(const char* name, const LayoutCursorRecord& record);
    int renumbered(const QString& text);
    // The id the file gave a renumbered one, for the messages that name it.
    int storedIdOf(int drawn) const;
    void parse(const QByteArray& bytes, const QString& source);

    QDomDocument m_dom;
    QString m_deviceError;
    QHash<int, int> m_idMap;
};

} // namespace hmi::layout
