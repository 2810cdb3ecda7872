/*
 * Walks, loads, describes and paints a binary tree of panes in which each split has a first and a
 * second part. Loading builds the splits with the stored ids first, then finds the pane of each
 * item record by id; describing goes the other way, from the panes to nodes and records. Two
 * iterators give the orders on which the rest depends: leaves for records and focus, all panes for
 * finding ids. They hold plain pane pointers, so the tree must not change during a walk.
 */
#pragma once
// The members of LayoutTree<Pane>, for the one file of each library that instantiates the
// tree for its own pane class.

#include "base/logger.h"
#include "layout/layoutitem.h"
#include "layout/layoutkinds.h"
#include "layout/layoutregistry.h"
#include "layout/layouttree.h"

#include <QPainter>

#include <set>

namespace hmi::layout {

template <typename Pane>
LayoutTree<Pane>::LeafIterator::LeafIterator(ChildSheet* root)
{
    if (root)
        descend(root);
}

template <typename Pane>
void LayoutTree<Pane>::LeafIterator::descend(ChildSheet* pane)
{
    while (pane && !pane->isLeaf()) {
        m_stack.push_back(pane);
        pane = pane->first();
    }
    m_current = pane;
}

// The stack holds the splits above the current leaf. Coming from a first part, the walk goes down
// into the second; coming from a second part, it climbs. For a split A of leaf a and split B of
// leaves b and c: a, then b with A and B stacked, then c, then up through B and A until the empty
// stack ends the walk.
template <typename Pane>
typename LayoutTree<Pane>::LeafIterator& LayoutTree<Pane>::LeafIterator::operator++()
{
    while (!m_stack.isEmpty()) {
        ChildSheet* top = m_stack.last();
        if (m_current != top->second()) {
            descend(top->second());
            return *this;
        }
        m_current = top;
        m_stack.pop_back();
    }
    m_current = nullptr;
    return *this;
}

template <typename Pane>
LayoutTree<Pane>::PaneIterator::PaneIterator(ChildSheet* root)
{
    if (root)
        descend(root);
}

template <typename Pane>
void LayoutTree<Pane>::PaneIterator::descend(ChildSheet* pane)
{
    while (pane && !pane->isLeaf()) {
        m_stack.push_back(pane);
        pane = pane->first();
    }
    m_current = pane;
}

// Here a split leaves the stack when it is visited, between its two parts, so the second part is
// entered from the split itself. With A of a and B, and B of b and c, the order is a, A, b, B, c.
template <typename Pane>
typename LayoutTree<Pane>::PaneIterator& LayoutTree<Pane>::PaneIterator::operator++()
{
    if (m_current && !m_current->isLeaf()) {
        descend(m_current->second());
        return *this;
    }
    if (m_stack.isEmpty()) {
        m_current = nullptr;
        return *this;
    }
    m_current = m_stack.last();
    m_stack.pop_back();
    return *this;
}

template <typename Pane>
LayoutTree<Pane>::LayoutTree(QWidget* sheet)
    : LayoutTreeBase(sheet)
    , m_root(sheet, nextLayoutId())
{
    m_root.setContent(m_root.createDefaultItem());
    watchRoot(&m_root);
}

template <typename Pane>
LayoutTree<Pane>::~LayoutTree() = default;

template <typename Pane>
void LayoutTree<Pane>::loadSheet(HLayoutDoc& doc, LayoutSheet& sheet, StLayoutContext& context)
{
    m_root.reset();
    loadInto(&m_root, doc, sheet, context);
}

// The id is set before any return, so a pane that stays whole can still be found by its record.
// Splitting must precede applySizes and the recursion, which need the two parts to exist.
template <typename Pane>
void LayoutTree<Pane>::buildSplits(ChildSheet* pane, const LayoutSplitNode& node)
{
    pane->setUuid(node.id);
    if (node.children.size() != 2)
        return;
    const std::optional<Qt::Orientation> orientation = splitterOrientation(node.orientation);
    // A pair without a known orientation stays one pane.
    if (!orientation)
        return;
    pane->split(*orientation);
    pane->applySizes(splitChildSizes(node));
    buildSplits(pane->first(), node.children[0].node);
    buildSplits(pane->second(), node.children[1].node);
}

// Panes are searched from the root, not from the target, so ids must be unique in the whole tree;
// otherwise the first in walk order gets the item. Records of the default kind leave the pane's
// content as it is. An exception in the loop also skips the cursor links.
template <typename Pane>
void LayoutTree<Pane>::loadInto(ChildSheet* target, HLayoutDoc& doc, LayoutSheet& sheet, StLayoutContext& context)
{
    if (!target)
        return;
    buildSplits(target, sheet.root);
    const QString defaultKind = layoutKindName(LayoutKind::DefaultItem);
    for (const LayoutItemRecord& record : sheet.items) {
        ChildSheet* pane = findPane(record.paneId);
        if (!pane) {
            logError(QStringLiteral("Major problem loading the HLayoutDoc to the LayoutTree, UUIDs don't match!"));
            continue;
        }
        if (record.itemKind == defaultKind)
            continue;
        LayoutItem* item = createLayoutItem(record.itemKind);
        pane->setContent(item);
        // A split pane shows no item: what it did not take is not kept.
        if (!item->parent()) {
            delete item;
            continue;
        }
        if (LayoutItem* shown = pane->content())
            shown->restore(record, context);
    }
    if (!doc.cursorLinks.isEmpty())
        linkCursors(doc, sheet, context);
}

template <typename Pane>
void LayoutTree<Pane>::describeSplits(ChildSheet* pane, LayoutSplitNode& node)
{
    node.id = pane->uuid();
    if (pane->isLeaf())
        return;
    node.orientation = storedOrientation(pane->orientation());
    LayoutSplitNode firstNode;
    LayoutSplitNode secondNode;
    describeSplits(pane->first(), firstNode);
    describeSplits(pane->second(), secondNode);
    // value() yields 0 for a size that is missing, where an index access would run past the list.
    const QList<int> sizes = pane->effectiveSizes();
    node.children.push_back(LayoutSplitChild{std::move(firstNode), sizes.value(0)});
    node.children.push_back(LayoutSplitChild{std::move(secondNode), sizes.value(1)});
}

template <typename Pane>
LayoutSheet LayoutTree<Pane>::toLayoutSheet()
{
    LayoutSheet sheet;
    describeSplits(&m_root, sheet.root);
    for (LeafIterator leaf(&m_root); !leaf.atEnd(); ++leaf) {
        LayoutItemRecord record((*leaf)->uuid());
        if (LayoutItem* item = (*leaf)->content())
            item->save(record);
        sheet.items.push_back(record);
    }
    return sheet;
}

template <typename Pane>
HLayoutDoc LayoutTree<Pane>::toLayoutDoc()
{
    HLayoutDoc doc;
    doc.files.append(LayoutEntry());
    doc.windows.append(QVector<LayoutSheet>());
    doc.windows[0].append(toLayoutSheet());
    // Counts distinct scan indexes, not items: 0, 0 and 2 give a scan count of 2.
    std::set<int> scans;
    for (const LayoutItemRecord& record : doc.windows[0][0].items)
        scans.insert(record.scanIndex);
    doc.files[0].scanCount = int(scans.size());
    doc.collectCursorLinks();
    return doc;
}

template <typename Pane>
ChildSheet* LayoutTree<Pane>::findPane(int id)
{
    for (PaneIterator pane(&m_root); !pane.atEnd(); ++pane) {
        if ((*pane)->uuid() == id)
            return *pane;
    }
    return nullptr;
}

template <typename Pane>
ChildSheet* LayoutTree<Pane>::paneOf(LayoutItem* item)
{
    for (LeafIterator leaf(&m_root); !leaf.atEnd(); ++leaf) {
        if ((*leaf)->content() == item)
            return *leaf;
    }
    return nullptr;
}

template <typename Pane>
QVector<ChildSheet*> LayoutTree<Pane>::leaves()
{
    QVector<ChildSheet*> all;
    for (LeafIterator leaf(&m_root); !leaf.atEnd(); ++leaf)
        all.push_back(*leaf);
    return all;
}

template <typename Pane>
ChildSheet* LayoutTree<Pane>::focusedOrCurrentLeaf(const QVector<ChildSheet*>& all) const
{
    for (ChildSheet* leaf : all) {
        if (leaf->content() && leaf->content()->hasFocus())
            return leaf;
    }
    for (ChildSheet* leaf : all) {
        if (m_currentItem && leaf->content() == m_currentItem.data())
            return leaf;
    }
    return nullptr;
}

// An unsplit root is itself a leaf, so the list has at least one entry for first(). The fallback
// stores the item without calling setActive.
template <typename Pane>
ChildSheet* LayoutTree<Pane>::currentPane()
{
    const QVector<ChildSheet*> all = leaves();
    if (ChildSheet* found = focusedOrCurrentLeaf(all))
        return found;
    ChildSheet* first = all.first();
    m_currentItem = first->content();
    return first;
}

// The focus is set before m_currentItem: if that triggers slotContentGotFocus, the slot still
// finds the former item there and deactivates it. Assigning first would lose it.
template <typename Pane>
ChildSheet* LayoutTree<Pane>::focusLeaf(ChildSheet* leaf)
{
    leaf->setFocus(Qt::OtherFocusReason);
    m_currentItem = leaf->content();
    return leaf;
}

// Null, a split pane or a pane of another tree changes nothing here and yields the current pane
// instead. The pane is dereferenced before the membership test, so it must still exist.
template <typename Pane>
ChildSheet* LayoutTree<Pane>::setCurrentPane(ChildSheet* pane)
{
    if (pane && pane->isLeaf() && leaves().contains(pane))
        return focusLeaf(pane);
    return currentPane();
}

template <typename Pane>
ChildSheet* LayoutTree<Pane>::focusNextPane()
{
    const QVector<ChildSheet*> all = leaves();
    const int at = all.indexOf(focusedOrCurrentLeaf(all));
    // Wraps round: with three leaves, index 2 leads to (2 + 1) % 3 = 0. A null leaf is not in the
    // list, so indexOf gives -1 and the first leaf is taken.
    return focusLeaf(at < 0 ? all.first() : all.at((at + 1) % all.size()));
}

template <typename Pane>
ChildSheet* LayoutTree<Pane>::focusPreviousPane()
{
    const QVector<ChildSheet*> all = leaves();
    const int at = all.indexOf(focusedOrCurrentLeaf(all));
    // Adding the size keeps the dividend from going negative: with three leaves, index 0 leads to
    // (0 + 3 - 1) % 3 = 2.
    return focusLeaf(at < 0 ? all.first() : all.at((at + all.size() - 1) % all.size()));
}

template <typename Pane>
QPixmap LayoutTree<Pane>::grab()
{
    QPixmap image(m_root.width(), m_root.height());
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, &m_root, QRect(0, 0, m_root.width(), m_root.height()));
    painter.end();
    return image;
}

// The parts keep their widget sizes and the second starts right after the first, without the
// handle's width: beside a first part 300 wide it starts at 300. The strip saved stays in the
// background colour.
template <typename Pane>
void LayoutTree<Pane>::render(QPainter& painter, ChildSheet* pane, QRect rect)
{
    if (!pane)
        return;
    if (!pane->isLeaf()) {
        ChildSheet* first = pane->first();
        ChildSheet* second = pane->second();
        render(painter, first, QRect(rect.topLeft(), first->size()));
        if (pane->orientation() == Qt::Horizontal)
            render(painter, second, QRect(QPoint(rect.left() + first->width(), rect.top()), second->size()));
        else
            render(painter, second, QRect(QPoint(rect.left(), rect.top() + first->height()), second->size()));
        return;
    }
    LayoutItem* item = pane->content();
    if (!item)
        return;
    const int w = item->width();
    const int h = item->height();
    // Centres the item at its own size: one 280 wide in a pane of 300 starts 10 from the left. The
    // empty source rectangle below stands for the whole pixmap.
    const int x = rect.left() + (rect.width() - w) / 2;
    const int y = rect.top() + (rect.height() - h) / 2;
    painter.drawPixmap(QRect(x, y, w, h), item->grabImage(), QRect());
}

} // namespace hmi::layout
