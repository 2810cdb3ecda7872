#pragma once
// A node that keeps, for a scan, a map from integer ids to shared point items. A change
// of what the items follow only sets the map's dirty flag; the next read refreshes the
// items through the subclass' hook. Items are made by a factory the node is built with and
// are shared with whoever reads them (views and cursors keep them while they draw).
//
//     auto item = map->addItem(0);      // made when absent, the node stamped and notified
//     item->forwardIndex(12, 3.5);
//     for (const auto& entry : map->items()) ...

#include "model/curves/axismapping.h"

#include <QMap>
#include <QSharedPointer>
#include <QVector>

#include "param/param.h"

namespace hmi::model {

// One point of an item: a sample index and a value.
struct ItemPoint
{
    int index = 0;
    double value = 0.0;
    bool operator==(const ItemPoint& other) const { return index == other.index && value == other.value; }
};
using ItemPointList = QVector<ItemPoint>;

// The point item of a scan's item map: an id, the axis it samples and its points ordered
// by sample index.
class PointItem
{
public:
    PointItem(int id, QSharedPointer<AxisMapping> axis, int argument);
    virtual ~PointItem();

    int id() const { return m_id; }
    int argument() const { return m_argument; }
    const QSharedPointer<AxisMapping>& axis() const { return m_axis; }
    const ItemPointList& points() const { return m_points; }
    // Adds a point at a sample index, or gives the point already there the new value;
    // answers the point's position in the list.
    int forwardIndex(int index, double value);
    void clear() { m_points.clear(); }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    // Drops the points the axis no longer reaches (at or beyond its point count).
    virtual void refresh();

private:
    int m_id;
    int m_argument;
    QSharedPointer<AxisMapping> m_axis;
    ItemPointList m_points;
    bool m_selected = false;
};

class PointItemFactoryBase
{
public:
    virtual ~PointItemFactoryBase();
    virtual QSharedPointer<PointItem> create(int id, const QSharedPointer<AxisMapping>& source, int argument) const = 0;
};

class PointItemMapParam : public hmi::param::Param
{
public:
    using ItemMap = QMap<int, QSharedPointer<PointItem>>;

    // selector: the leaf that selects the id set (not owned); the node depends on it.
    // Throws (code 3) without a parent.
    PointItemMapParam(hmi::param::Param* parent, const QString& name, hmi::param::Param* selector,
                 QSharedPointer<PointItemFactoryBase> factory, QSharedPointer<AxisMapping> source);
    ~PointItemMapParam() override;

    // Each read refreshes the items first when a source changed since the last one.
    ItemMap items();
    QSharedPointer<PointItem> item(int id);
    bool contains(int id);
    // Makes the item when absent (new serial, observers notified); answers it.
    QSharedPointer<PointItem> addItem(int id);
    // Runs the refresh hook when the map is dirty.
    void refreshIfNeeded();
    bool isDirty() const { return m_dirty; }

    void dependencyChanged(hmi::param::Param* source) override;

    hmi::param::Param* selector() const { return m_selector; }
    const QSharedPointer<AxisMapping>& source() const { return m_source; }
    const QSharedPointer<PointItemFactoryBase>& factory() const { return m_factory; }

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
    QSharedPointer<PointItemFactoryBase> m_factory;
    QSharedPointer<AxisMapping> m_source;
    ItemMap m_items;
    bool m_dirty = true;
    bool m_refreshing = false;
};

} // namespace hmi::model
