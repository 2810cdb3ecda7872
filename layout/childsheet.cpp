/*
 * Builds and edits a binary tree of splitter panes whose leaves hold the layout items. Items move
 * between panes by takeContent followed by setContent or a new pane's constructor; between the two
 * steps the item is still a child widget of its old pane and would be deleted with it. The leaf
 * flag steers the edits: showContent and takeContent refuse to work on a split, so split and
 * removeChild change the flag at a fixed point in their sequence. Signals climb from an item to
 * its pane and from there through the connections made in connectChild, pane by pane, to the root.
 */
#include "layout/childsheet.h"

#include "base/logger.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutitem.h"

#include <QCoreApplication>
#include <QFocusEvent>

namespace hmi::layout {

ChildSheet::ChildSheet(QWidget* parent, int uuid)
    : QSplitter(parent)
    , m_uuid(uuid)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
}

ChildSheet::ChildSheet(QWidget* parent, int uuid, LayoutItem* content)
    : QSplitter(parent)
    , m_uuid(uuid)
{
    // The non-virtual setter is used because a virtual call from a constructor would not reach a
    // subclass. For the same reason connectContent runs in this class's form here, even when a
    // subclass overrides it. A null content gives an empty leaf.
    showContent(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
}

ChildSheet::~ChildSheet()
{
    // The children go after this part of the pane: what they signal on the way (an
    // active item losing the focus) must not reach it.
    for (QObject* child : children())
        QObject::disconnect(child, nullptr, this, nullptr);
}

ChildSheet* ChildSheet::parentPane() const
{
    return qobject_cast<ChildSheet*>(parentWidget());
}

// Leaving the parent first takes the widget out of the splitter's count and sizes before it is
// destroyed. The pointer is dead afterwards, so callers replace their own reference beforehand.
void ChildSheet::discard(QWidget* widget)
{
    widget->setUpdatesEnabled(false);
    widget->setParent(nullptr);
    // What was posted to it (layout requests, queued slot calls) goes before it does.
    QCoreApplication::sendPostedEvents(widget, 0);
    delete widget;
}

void ChildSheet::setContent(LayoutItem* item)
{
    showContent(item);
}

void ChildSheet::showContent(LayoutItem* item)
{
    if (!m_isLeaf) {
        logError(QStringLiteral("A split pane (%1) cannot show an item").arg(m_uuid));
        return;
    }
    // Showing the item it holds would delete it.
    if (item && item == m_content)
        return;
    // takeContent has already cut the connections to this pane, so the focus and activity changes
    // below do not come back as signals from an item about to be deleted.
    if (LayoutItem* former = takeContent()) {
        former->setUpdatesEnabled(false);
        former->setActive(false);
        former->setParent(nullptr);
        QCoreApplication::sendPostedEvents(former, 0);
        delete former;
    }
    // A null item just empties the leaf.
    if (!item)
        return;
    // An item coming from another pane is still its child and must stop reporting there. This has
    // to precede connectContent: a default item already has this pane as its parent, and its new
    // connections would be cut again.
    if (QObject* owner = item->parent())
        QObject::disconnect(item, nullptr, owner, nullptr);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // connectContent reads m_content, so it is set before that call.
    m_content = item;
    addWidget(item);
    connectContent();
    // Qt hides a widget when its parent changes.
    item->show();
    setFocusPolicy(Qt::StrongFocus);
}

// The caller has to give the item a new parent or delete it, as the pane no longer refers to it
// but still owns it as a child widget. An empty leaf gives null as well.
LayoutItem* ChildSheet::takeContent()
{
    if (!m_isLeaf)
        return nullptr;
    LayoutItem* former = m_content.data();
    if (former)
        QObject::disconnect(former, nullptr, this, nullptr);
    m_content = nullptr;
    return former;
}

void ChildSheet::connectContent()
{
    if (!m_content)
        return;
    const auto unique = Qt::UniqueConnection;
    // Closing can delete both the pane and the item, so these requests are queued and run after
    // the item's own handler has returned. The unique flag keeps a repeated call from delivering a
    // signal twice.
    const auto queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(m_content.data(), &LayoutItem::signalGotFocus, this, &ChildSheet::slotContentGotFocus, unique);
    connect(m_content.data(), &LayoutItem::signalFocusOut, this, &ChildSheet::slotContentFocusOut, unique);
    connect(m_content.data(), &LayoutItem::signalCursorGotFocus, this, &ChildSheet::signalCursorGotFocus, unique);
    connect(m_content.data(), &LayoutItem::signalCursorListChanged, this, &ChildSheet::signalCursorListChanged, unique);
    connect(m_content.data(), &LayoutItem::signalMinMaxEvent, this, &ChildSheet::slotMinMaxEvent, queued);
    connect(m_content.data(), &LayoutItem::signalUnmaximize, this, &ChildSheet::slotUnmaximize, queued);
    connect(m_content.data(), &LayoutItem::signalCloseEvent, this, &ChildSheet::closeContent, queued);
}

void ChildSheet::disconnectContent()
{
    if (!m_content)
        return;
    // Undoes the connections of connectContent one by one; others between the item and the pane
    // stay, whereas takeContent cuts them all.
    disconnect(m_content.data(), &LayoutItem::signalGotFocus, this, &ChildSheet::slotContentGotFocus);
    disconnect(m_content.data(), &LayoutItem::signalFocusOut, this, &ChildSheet::slotContentFocusOut);
    disconnect(m_content.data(), &LayoutItem::signalCursorGotFocus, this, &ChildSheet::signalCursorGotFocus);
    disconnect(m_content.data(), &LayoutItem::signalCursorListChanged, this, &ChildSheet::signalCursorListChanged);
    disconnect(m_content.data(), &LayoutItem::signalMinMaxEvent, this, &ChildSheet::slotMinMaxEvent);
    disconnect(m_content.data(), &LayoutItem::signalUnmaximize, this, &ChildSheet::slotUnmaximize);
    disconnect(m_content.data(), &LayoutItem::signalCloseEvent, this, &ChildSheet::closeContent);
}

LayoutItem* ChildSheet::createDefaultItem()
{
    return new LayoutItem(this);
}

// The factory for new panes: a subclass overriding it gets its own pane type in split, takeFirst
// and takeSecond.
ChildSheet* ChildSheet::createChild(QWidget* parent, int uuid, LayoutItem* content)
{
    return new ChildSheet(parent, uuid, content);
}

void ChildSheet::connectChild(ChildSheet* child)
{
    // These connections are not unique, so connecting the same child to the same pane twice would
    // relay its signals twice.
    connect(child, &ChildSheet::signalContentGotFocus, this, &ChildSheet::signalContentGotFocus);
    connect(child, &ChildSheet::signalCursorGotFocus, this, &ChildSheet::signalCursorGotFocus);
    connect(child, &ChildSheet::signalCursorListChanged, this, &ChildSheet::signalCursorListChanged);
    connect(child, &ChildSheet::signalContentFocusOut, this, &ChildSheet::signalContentFocusOut);
    connect(child, &ChildSheet::signalLoadLayout, this, &ChildSheet::signalLoadLayout);
    connect(child, &ChildSheet::signalMinMaxEvent, this, &ChildSheet::signalMinMaxEvent);
    connect(child, &ChildSheet::signalUnmaximize, this, &ChildSheet::signalUnmaximize);
}

void ChildSheet::setFirst(ChildSheet* child)
{
    ChildSheet* former = m_first;
    m_first = child;
    if (child) {
        // Index 0 puts the child left or on top, whatever the splitter holds at that moment;
        // setSecond appends instead. This lets removeChild set the two halves in either order.
        insertWidget(0, child);
        connectChild(child);
        // A split passes the focus role to its leaves; showContent turns it on again when the pane
        // becomes a leaf.
        setFocusPolicy(Qt::NoFocus);
    }
    // The former child goes last, when m_first already refers to the new one.
    if (former && former != child)
        discard(former);
}

void ChildSheet::setSecond(ChildSheet* child)
{
    ChildSheet* former = m_second;
    m_second = child;
    if (child) {
        addWidget(child);
        connectChild(child);
        setFocusPolicy(Qt::NoFocus);
    }
    if (former && former != child)
        discard(former);
}

ChildSheet* ChildSheet::takeFirst()
{
    ChildSheet* taken = m_first;
    const int id = nextLayoutId();
    // The placeholder replaces the pointer to the taken pane, so a later setFirst or the removal
    // of this pane does not act on a pane that has moved elsewhere. The taken pane remains a child
    // widget here until its new parent inserts it.
    m_first = createChild(this, id, createDefaultItem());
    return taken;
}

ChildSheet* ChildSheet::takeSecond()
{
    ChildSheet* taken = m_second;
    const int id = nextLayoutId();
    m_second = createChild(this, id, createDefaultItem());
    return taken;
}

void ChildSheet::applySizes(const QList<int>& sizes)
{
    m_sizes = sizes;
    setSizes(sizes);
}

QList<int> ChildSheet::effectiveSizes() const
{
    const QList<int> current = sizes();
    if (current.size() == 2 && current.at(0) == 0 && current.at(1) == 0)
        return m_sizes;
    return current;
}

void ChildSheet::split(Qt::Orientation orientation)
{
    if (!m_isLeaf)
        return;
    setUpdatesEnabled(false);
    // Sent while the pane is still a leaf with its item, before the structure changes.
    emit signalUnmaximize(this);
    setOrientation(orientation);
    // Measured before the item moves into the first child, where it gets another size.
    int extent = 0;
    if (m_content)
        extent = orientation == Qt::Vertical ? m_content->height() : m_content->width();
    // Works only while m_isLeaf is true, which is why the flag changes further down. An empty leaf
    // gives null here and thus an empty first child.
    LayoutItem* kept = takeContent();
    setFirst(createChild(this, m_uuid, kept));
    const int secondId = nextLayoutId();
    LayoutItem* fresh = createDefaultItem();
    setSecond(createChild(this, secondId, fresh));
    m_uuid = nextLayoutId();
    // An extent of 801 gives 400 and 400. Without a usable extent, 1 and 1 serve as equal weights,
    // as QSplitter spreads its space in proportion.
    const QList<int> halves = extent < 2 ? QList<int>{1, 1} : QList<int>{extent / 2, extent / 2};
    applySizes(halves);
    m_isLeaf = false;
    setAcceptDrops(false);
    setUpdatesEnabled(true);
}

void ChildSheet::removeChild(ChildSheet* child)
{
    if (m_isLeaf || !child || (child != m_first && child != m_second))
        return;
    setUpdatesEnabled(false);
    // Noted now, since the setters below change m_first and m_second.
    const bool removingFirst = child == m_first;
    ChildSheet* sibling = removingFirst ? m_second : m_first;
    if (sibling->isLeaf()) {
        // The item has to leave the sibling before the sibling is deleted with the other half.
        LayoutItem* item = sibling->takeContent();
        if (item) {
            // Set before setContent, which refuses a split. The two null setters then delete both
            // children, and the pane keeps its own layout id.
            m_isLeaf = true;
            setContent(item);
            setSecond(nullptr);
            setFirst(nullptr);
            setAcceptDrops(true);
        }
    } else {
        setOrientation(sibling->orientation());
        // The sibling supplies both new halves, so it has to be deleted last. The first setter
        // deletes the removed child, the second one the sibling, after its second pane has been
        // taken out.
        if (removingFirst) {
            setFirst(sibling->takeFirst());
            setSecond(sibling->takeSecond());
        } else {
            setSecond(sibling->takeSecond());
            setFirst(sibling->takeFirst());
        }
    }
    setUpdatesEnabled(true);
}

void ChildSheet::closeChild(ChildSheet* child)
{
    if (!m_isLeaf)
        removeChild(child);
}

void ChildSheet::closeContent()
{
    // The request arrives queued, so the pane may have been split in the meantime.
    if (!m_isLeaf)
        return;
    emit signalUnmaximize(this);
    ChildSheet* parent = parentPane();
    if (!parent) {
        setContent(createDefaultItem());
        return;
    }
    // This pane is deleted in the course of it: nothing may touch it afterwards.
    parent->removeChild(this);
}

void ChildSheet::swapContent(ChildSheet* other)
{
    if (!other || !m_isLeaf || !other->isLeaf()) {
        logError(QStringLiteral("Only the items of two single panes can change places (pane %1)").arg(m_uuid));
        return;
    }
    if (other == this)
        return;
    setUpdatesEnabled(false);
    if (m_content && other->content()) {
        // Both items are taken out before either is set, because setContent deletes an item the
        // pane still holds. The layout ids stay with the panes; if either leaf is empty nothing
        // moves.
        LayoutItem* mine = takeContent();
        LayoutItem* theirs = other->takeContent();
        setContent(theirs);
        other->setContent(mine);
    }
    setUpdatesEnabled(true);
}

void ChildSheet::reset()
{
    setUpdatesEnabled(false);
    // All widgets are marked before the first one is deleted, so code that reacts during the
    // deletions can already recognise the rest.
    for (int i = 0; i < count(); ++i) {
        QWidget* removed = widget(i);
        removed->setUpdatesEnabled(false);
        removed->setProperty(removedByResetProperty, true);
    }
    // The pointers are cleared before the widgets go, so nothing called meanwhile finds a
    // half-deleted child through them. The flag has to be true for setContent below.
    m_isLeaf = true;
    m_content = nullptr;
    m_first = nullptr;
    m_second = nullptr;
    while (count() > 0) {
        QWidget* removed = widget(0);
        // Detaching takes the widget out of the splitter, so count() falls and the loop ends.
        removed->setParent(nullptr);
        QCoreApplication::sendPostedEvents(removed, 0);
        delete removed;
    }
    setAcceptDrops(true);
    setContent(createDefaultItem());
    setUpdatesEnabled(true);
}

void ChildSheet::slotContentGotFocus(LayoutItem* item)
{
    // The id is read at the moment of sending, so after a split or a load the receiver gets the
    // current one.
    emit signalContentGotFocus(item, uint(m_uuid));
}

void ChildSheet::slotContentFocusOut(LayoutItem* item)
{
    emit signalContentFocusOut(item, uint(m_uuid));
}

void ChildSheet::slotMinMaxEvent()
{
    emit signalMinMaxEvent(this);
}

void ChildSheet::slotUnmaximize()
{
    emit signalUnmaximize(this);
}

void ChildSheet::focusInEvent(QFocusEvent* event)
{
    // The pane passes the focus on to its item with the original reason; an empty leaf keeps it.
    if (m_content && !m_content->hasFocus()) {
        m_content->setFocus(event->reason());
        event->accept();
    }
}

} // namespace hmi::layout
