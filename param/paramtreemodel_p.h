#pragma once
// The rows of ParamTreeModel. An item stands for one node; its child items are created
// all at once when the row is fetched and dropped all at once when the node's children
// change, so an item's row never changes while it lives. Items form a QObject tree:
// deleting one deletes its rows below.

#include "param/paramtreemodel.h"

#include <QObject>
#include <QPointer> // cleared when the node is deleted
#include <QVector>

namespace hmi::param {

class ParamTreeItem : public QObject
{
    Q_OBJECT
public:
    // Follows the node's changes through a queued connection: they may be made on any thread.
    ParamTreeItem(Param* node, ParamTreeModel* model, ParamTreeItem* parentItem, int row);

    // Null once the node is deleted. Nodes are deleted under the tree lock, on any
    // thread: read it under that lock.
    Param* node() const { return m_node.data(); }
    ParamTreeItem* parentItem() const { return m_parentItem; }
    int row() const { return m_row; }
    bool isPopulated() const { return m_populated; }
    void setPopulated(bool populated) { m_populated = populated; }
    const QVector<ParamTreeItem*>& childItems() const { return m_childItems; }
    void appendChild(ParamTreeItem* child) { m_childItems.append(child); }
    void deleteChildren();

public slots:
    void refresh();

private:
    QPointer<Param> m_node;
    ParamTreeModel* m_model;
    ParamTreeItem* m_parentItem;
    int m_row;
    bool m_populated = false;
    QVector<ParamTreeItem*> m_childItems;
};

class ParamTreeModelPrivate
{
public:
    ParamTreeItem* root = nullptr;
    QList<ParamTreeColumn*> columns;
    int mode = 0;
};

} // namespace hmi::param
