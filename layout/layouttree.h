#pragma once
// The tree of panes of one sheet. LayoutTree owns the root pane and works on the tree as
// a whole: it loads one sheet of a layout document into a pane (splits, items made by
// kind name and restored from their records, then the recorded links between cursors),
// describes itself back as a sheet or a document, follows the current item, finds panes
// and moves the focus between them, and paints the whole sheet into one image.
//
//     LayoutTree<ChildSheet> tree(sheetWidget);
//     tree.loadSheet(doc, doc.windows[0][0], context);
//     HLayoutDoc saved = tree.toLayoutDoc();
//
// A split node stores orientation 1 for parts one above the other, 2 for side by side:
// crossed against the splitter's orientations (storedOrientation, splitterOrientation).
// GUI thread only; the tree lock is held for the cursor links and nothing else.

#include "layout/childsheet.h"
#include "layout/hlayoutdoc.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QVector>

#include <optional>

class QPainter;

namespace hmi::param {
class Param;
}

namespace hmi::model {
class CursorMeasurements;
class CursorNode;
}

namespace hmi::layout {

class LayoutItem;

// The point of the cursor with that layout id (the first in the file's cursor list) of
// the open file with that id; ParamNotFoundException when the file, the cursor or the
// point is not there. The caller holds the tree lock.
model::CursorMeasurements* findCursorPoint(const QString& fileId, int layoutId, int pointIndex);
// The first cursor of a cursor list, in child order, with that layout id (its cursor
// number); ParamNotFoundException when none has it. The caller holds the tree lock.
model::CursorNode* findCursorByLayoutId(hmi::param::Param* list, int layoutId);

// Stored 1 is Qt::Vertical, stored 2 Qt::Horizontal; any other code names no splitter.
std::optional<Qt::Orientation> splitterOrientation(int stored);
int storedOrientation(Qt::Orientation orientation);

class LayoutTreeBase : public QObject
{
    Q_OBJECT
public:
    explicit LayoutTreeBase(QObject* parent);

    LayoutItem* currentItem() const { return m_currentItem.data(); }
    // The former current item is deactivated, the new one activated.
    void setCurrentItem(LayoutItem* item);
    void watchRoot(ChildSheet* root);

    // Links the cursors the document records (its cursorLinks) under one hold of the tree
    // lock; every link that fails is logged and the others are still made.
    static void linkCursors(const HLayoutDoc& doc, const LayoutSheet& sheet, const StLayoutContext& context);

public slots:
    void slotContentGotFocus(hmi::layout::LayoutItem* item, uint uuid);

protected:
    QPointer<LayoutItem> m_currentItem;
};

template <typename Pane>
class LayoutTree : public LayoutTreeBase
{
public:
    // Walks the leaves from left to right (the whole first subtree before the second).
    class LeafIterator
    {
    public:
        explicit LeafIterator(ChildSheet* root);
        ChildSheet* operator*() const { return m_current; }
        LeafIterator& operator++();
        bool atEnd() const { return !m_current; }
        bool operator==(const LeafIterator& other) const { return m_current == other.m_current; }
        bool operator!=(const LeafIterator& other) const { return m_current != other.m_current; }

    private:
        void descend(ChildSheet* pane);
        ChildSheet* m_current = nullptr;
        QVector<ChildSheet*> m_stack;
    };

    // Walks every pane: first subtree, the split pane, second subtree.
    class PaneIterator
    {
    public:
        explicit PaneIterator(ChildSheet* root);
        ChildSheet* operator*() const { return m_current; }
        PaneIterator& operator++();
        bool atEnd() const { return !m_current; }
        bool operator==(const PaneIterator& other) const { return m_current == other.m_current; }
        bool operator!=(const PaneIterator& other) const { return m_current != other.m_current; }

    private:
        void descend(ChildSheet* pane);
        ChildSheet* m_current = nullptr;
        QVector<ChildSheet*> m_stack;
    };

    // The root pane is a child widget of the sheet, with a fresh layout id and an empty item.
    explicit LayoutTree(QWidget* sheet);
    ~LayoutTree() override;

    Pane& root() { return m_root; }

    // Resets the root to one empty leaf, then loads the sheet into it.
    void loadSheet(HLayoutDoc& doc, LayoutSheet& sheet, StLayoutContext& context);
    // Loads the sheet into any pane of the tree. An unknown item kind, or a restore that
    // throws, leaves the load; what was made until then stays.
    void loadInto(ChildSheet* target, HLayoutDoc& doc, LayoutSheet& sheet, StLayoutContext& context);
    LayoutSheet toLayoutSheet();
    HLayoutDoc toLayoutDoc();

    ChildSheet* findPane(int id);
    ChildSheet* paneOf(LayoutItem* item);
    // Never null: the leaf whose item has the focus, else the current item's, else the
    // first (whose item then becomes the current one).
    ChildSheet* currentPane();
    ChildSheet* setCurrentPane(ChildSheet* pane);
    ChildSheet* focusNextPane();
    ChildSheet* focusPreviousPane();
    // The sheet as one image of the root's size; splitter handles are not painted.
    QPixmap grab();
    void render(QPainter& painter, ChildSheet* pane, QRect rect);

private:
    void buildSplits(ChildSheet* pane, const LayoutSplitNode& node);
    void describeSplits(ChildSheet* pane, LayoutSplitNode& node);
    QVector<ChildSheet*> leaves();
    // Rules 1 and 2 of currentPane: null when neither finds a leaf.
    ChildSheet* focusedOrCurrentLeaf(const QVector<ChildSheet*>& all) const;
    ChildSheet* focusLeaf(ChildSheet* leaf);

    Pane m_root;
};

extern template class LayoutTree<ChildSheet>;

} // namespace hmi::layout
