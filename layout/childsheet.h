#pragma once
// One pane of a sheet: a splitter that is either a leaf showing one item (usually a frame
// around it) or a split holding two child panes side by side (Qt::Horizontal) or one
// above the other (Qt::Vertical). The pane does the structural edits of a sheet (split,
// close one half, swap two items, reset a subtree) and relays its item's and its
// children's signals upward, so that the sheet, which listens to the root pane only,
// hears from every pane.
//
//     pane->split(Qt::Horizontal);      // the item stays left, a new empty item right
//     pane->first()->closeContent();    // the right half takes the pane's place again
//
// Each pane carries a layout id; layout documents refer to panes by it. Ids change at
// every split: the first child keeps the pane's id, the second child and the pane draw
// new ones. GUI thread only; the item's maximise, restore and close requests arrive
// queued.

#include "layout/stlayoutcontext.h"

#include <QList>
#include <QPointer>
#include <QSplitter>

namespace hmi::layout {

class LayoutItem;

class ChildSheet : public QSplitter
{
    Q_OBJECT
public:
    ChildSheet(QWidget* parent, int uuid);
    ChildSheet(QWidget* parent, int uuid, LayoutItem* content);
    ~ChildSheet() override;

    bool isLeaf() const { return m_isLeaf; }
    int uuid() const { return m_uuid; }
    // A loaded layout gives the pane the id its document names.
    void setUuid(int uuid) { m_uuid = uuid; }
    // The leaf's item; null for a split.
    virtual LayoutItem* content() const { return m_content.data(); }
    ChildSheet* first() const { return m_first; }
    ChildSheet* second() const { return m_second; }
    // Null for the root.
    ChildSheet* parentPane() const;

    // Shows the item, deleting the former one; on a split logs and does nothing.
    virtual void setContent(LayoutItem* item);
    // The item taken out, still a child widget of the pane; null on a split.
    LayoutItem* takeContent();
    virtual void connectContent();
    virtual void disconnectContent();
    virtual LayoutItem* createDefaultItem();
    virtual ChildSheet* createChild(QWidget* parent, int uuid, LayoutItem* content);

    // Each deletes the child it replaces (null allowed).
    void setFirst(ChildSheet* child);
    void setSecond(ChildSheet* child);
    // The child, leaving a fresh placeholder pane in its place (for removing an area).
    ChildSheet* takeFirst();
    ChildSheet* takeSecond();

    const QList<int>& storedSizes() const { return m_sizes; }
    void applySizes(const QList<int>& sizes);
    // The splitter's sizes, or the stored ones while the splitter reports two zeros
    // (not laid out yet, or hidden).
    QList<int> effectiveSizes() const;

    // Leaf only: the item goes to the first child, a new empty item to the second.
    void split(Qt::Orientation orientation);
    // Removes the child's area: its sibling takes this pane's place.
    void removeChild(ChildSheet* child);
    virtual void closeChild(ChildSheet* child);
    // Both leaves: the items change places; otherwise logs and changes nothing.
    void swapContent(ChildSheet* other);
    // One leaf with a new empty item; the layout id and the stored sizes stay.
    void reset();

    // The property reset() marks the widgets with that it removes.
    static constexpr char removedByResetProperty[] = "removedByReset";

signals:
    void signalContentGotFocus(hmi::layout::LayoutItem* item, uint uuid);
    void signalCursorGotFocus(QString cursorId);
    void signalCursorListChanged();
    void signalContentFocusOut(hmi::layout::LayoutItem* item, uint uuid);
    // A layout dropped on the pane of that layout id; the receiver finds the pane again
    // (a file closed in between may have removed it).
    void signalLoadLayout(int paneId, QString layoutPath, hmi::layout::StLayoutContext context, int flags);
    void signalMinMaxEvent(hmi::layout::ChildSheet* pane);
    void signalUnmaximize(hmi::layout::ChildSheet* pane);

public slots:
    // A leaf's area closes: the root gets a new empty item, another pane is removed by its
    // parent (and deleted on the way).
    virtual void closeContent();
    void slotContentGotFocus(hmi::layout::LayoutItem* item);
    void slotContentFocusOut(hmi::layout::LayoutItem* item);
    void slotMinMaxEvent();
    void slotUnmaximize();

protected:
    void focusInEvent(QFocusEvent* event) override;
    // The pane's own content setter, which constructors use.
    void showContent(LayoutItem* item);

private:
    void connectChild(ChildSheet* child);
    // Takes the former child out of the pane and deletes it.
    static void discard(QWidget* widget);

    bool m_isLeaf = true;
    int m_uuid;
    // Guarded: an item deleted by someone else leaves the leaf without content.
    QPointer<LayoutItem> m_content;
    ChildSheet* m_first = nullptr;
    ChildSheet* m_second = nullptr;
    QList<int> m_sizes;
};

} // namespace hmi::layout
