#pragma once
// The layout and session document: how the sheets of a main window are split into panes,
// what each pane shows, and which data files the panes refer to. A plain copyable value,
// held by whoever needs it for one operation: a layout file (one sheet, kind 0 or 1), the
// "sessionLayout" text stored with a data file and a session file (kind 2, bound to open
// files). Windows and files are shared between copies until one side changes them.
//
//     HLayoutDoc doc;
//     doc.loadXml(bytes);      // throws Exception code 4 when the text is not a layout
//     doc.bindOpenFiles();     // the entries find the files that are open now
//
// GUI thread only: reading draws pane ids from one process-wide counter without a lock.

#include "layout/layoutitemrecord.h"
#include "model/state/linkableleaf.h"

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QVector>

#include <vector>

namespace hmi::model {
class ConfigNode;
}

namespace hmi::layout {

// The next layout id, shared by panes, sheet roots and cursors: drawn from the counter of
// the cursors' and views' ids (nextObjectId), so that no pane and no cursor made in one
// run share an id.
int nextLayoutId();

// A link between a point of one cursor and a point of another: the cursors' layout ids,
// the points' indexes in their cursors' point lists, and the link kind.
using LayoutCursorLink = hmi::model::LayoutCursorLink;

struct LayoutSplitChild;

// A node of a sheet's split tree; a node without children is a pane.
struct LayoutSplitNode
{
    LayoutSplitNode();
    int id;
    // 0 a pane; 1 parts stacked (sizes are heights); 2 parts side by side (widths).
    int orientation = 0;
    // The top or left part first.
    std::vector<LayoutSplitChild> children;
};

struct LayoutSplitChild
{
    LayoutSplitNode node;
    int size = 0;
};

// The sizes of the node's parts, in order.
QList<int> splitChildSizes(const LayoutSplitNode& node);
// Makes the tree a tree of pairs: a single child takes its parent's place, a node of
// three or more parts nests them pairwise from the front under fresh ids.
void normaliseSplitTree(LayoutSplitNode& node);

// One data file the items refer to.
struct LayoutEntry
{
    int scanCount = 0;
    // Scan index to scan kind (0 to 3), -1 where nothing tells the kind.
    QHash<int, int> scanKinds;
    QString filePath;
    QString fileId;

    void reset() { *this = LayoutEntry(); }
};

struct LayoutSheet
{
    // The tab text.
    QString name;
    LayoutSplitNode root;
    // One record per pane, in the tree's pane order.
    std::vector<LayoutItemRecord> items;
};

class HLayoutDoc
{
public:
    enum Kind { SingleScanLayout = 0, MultiScanLayout = 1, SessionLayout = 2 };

    HLayoutDoc();

    // Empties everything; kind 0, null texts.
    void clear();
    // Each clears first; a failed read leaves the document cleared (Exception code 4).
    void loadFile(const QString& path);
    void loadXml(const QByteArray& text);
    void saveFile(const QString& path);
    QByteArray toXml() const;
    // Throws what a read of the written document would throw (Exception code 4), so that
    // a save can refuse a document it could not open again before it writes anything.
    void checkReadsBack() const;
    bool isSingleSheet() const;
    // Under the tree lock: each entry takes the id of the open file with its absolute
    // path, and every item the id of its entry.
    void bindOpenFiles();

    // Takes over the settings (and, with mergeCursors, the cursor states) of the
    // matching items of another single-sheet document; each item keeps its orientation
    // and mode. Nothing happens unless both documents are single-sheet and distinct.
    void mergeItemStates(const HLayoutDoc& other, bool mergeCursors, bool keepResetGroup);

    int kind = SingleScanLayout;
    // One inner vector per main window, its sheets in tab order.
    QVector<QVector<LayoutSheet>> windows;
    QVector<LayoutEntry> files;
    // The file last read or written; loadXml sets pathOfText.
    QString path;
    QString name;
    QString description;

    static const QString pathOfText;

    // --- links between cursors and fitting a document to what is open --------------------

    // Links between points of the items' cursors, made again when the layout loads.
    QVector<LayoutCursorLink> cursorLinks;

    // Fits the items' scan indexes to the scans of config, matching scans by kind (kinds 0
    // and 1 stand for each other); the entry at fileIndex then holds the current kinds.
    // False, changing nothing, when the scan counts or the numbers of scans of each kind
    // group differ, or fileIndex names no entry. Takes the tree lock for each read.
    bool reorderScanIds(int fileIndex, hmi::model::ConfigNode* config);
    // Under the tree lock: appends the links that the points of the items' cursors and
    // annotations hold (first window only), drops (logged) the bound and second cursors
    // that no item of their sheet holds, then runs the finishing pass of a read. Never
    // throws: a record that fails, and a failed finishing pass, are logged.
    void collectCursorLinks();
};

} // namespace hmi::layout
