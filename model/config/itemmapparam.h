#pragma once
// A node that keeps, for a scan, a map from integer ids to shared point lists
// (OwnedItemList: points on the scan's axis ordered by sample index). A change of what the
// items follow only sets the map's dirty flag; the next read refreshes the items through
// the subclass' hook. Items are made by a factory the node is built with and are shared
// with whoever reads them (views and cursors keep them while they draw).
//
//     auto item = map->addItem(0);      // made when absent, the node stamped and notified
//     item->insertAtIndex(12, 3.5);
//     for (const auto& entry : map->items()) ...

#include "model/curves/axismapping.h"
#include "model/curves/itemmap.h"

#include <QMap>
#include <QSharedPointer>
#include <QVector>

#include "param/param.h"

namespace hmi::model {

class PointItemMapParam : public hmi::param::Param
{
public:
    using ItemMap = QMap<int, CurveHandle>;

    // selector: the leaf that selects the id set (not owned); the node depends on it.
    // Throws (code 3) without a parent.
    PointItemMapParam(hmi::param::Param* parent, const QString& name, hmi::param::Param* selector,
                      QSharedPointer<ItemFactory> factory, QSharedPointer<AxisMapping> source);
    ~PointItemMapParam() override;

    // Each read refreshes the items first when a source changed since the last one.
    ItemMap items();
    CurveHandle item(int id);
    bool contains(int id);
    // Makes the item when absent (new serial, observers notified); answers it.
    CurveHandle addItem(int id);
    // Runs the refresh hook when the map is dirty.
    void refreshIfNeeded();
    bool isDirty() const { return m_dirty; }

    void dependencyChanged(hmi::param::Param* source) override;

    hmi::param::Param* selector() const { return m_selector; }
    const QSharedPointer<AxisMapping>& source() const { return m_source; }
    const QSharedPointer<ItemFactory>& factory() const { return m_factory; }

protected:
    // Brings the items up to date; runs under the caller's tree lock. Changes the hook
    // makes to the map's own sources do not mark the map dirty again.
    virtual void refreshItems() {}
    // The map as it is, without a refresh.
    const ItemMap& currentItems() const { return m_items; }
    // Drops an item (new serial, observers notified); false when there was none.
    bool removeItem(int id);

private:
    hmi::param::Param* m_selector;
    QSharedPointer<ItemFactory> m_factory;
    QSharedPointer<AxisMapping> m_source;
    ItemMap m_items;
    bool m_dirty = true;
    bool m_refreshing = false;
};

} // namespace hmi::model
