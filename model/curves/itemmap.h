#pragma once
// One amplitude curve per beam of a scan, keyed by the beam id: the curves a user defined
// are key items; while interpolation is on, every other beam below the scan's beam count
// gets an interpolated item that blends the nearest key items on either side (weight 0
// follows the left one, 1 the right one) and holds their curves, not copies. Key items are
// read and written as XML; the sample indices of every point are derived again when the
// scan's axis changes. Ids lie in [0, itemIdLimit): the work buffer of the item map node
// has that many records.
//
// The map has no lock: the item map node's callers hold the tree lock; reindex and
// recomputeAllSteps take it themselves.
//
//     ItemMap map(axis, factory, owner);
//     map.addItemWithPoints(2, points);
//     map.setInterpolation(true);            // ids 0 to count3 − 1 present

#include "model/curves/curvepointlist.h"

#include <QDomElement>
#include <QHash>
#include <QSharedPointer>

#include <array>

namespace hmi::model {

// Makes the curve of one beam id, sharing the scan's axis and telling owner of changes.
class ItemFactory
{
public:
    virtual ~ItemFactory();
    virtual QSharedPointer<OwnedItemList> create(int id, const QSharedPointer<AxisMapping>& axis,
                                                 ItemOwner* owner) const = 0;
};

using CurveHandle = QSharedPointer<OwnedItemList>;

// One beam of the map: its curve, whether it is interpolated, its two anchors (the
// curves of the nearest key items below and above, either null) and its weight.
class MapItem
{
public:
    MapItem(bool interpolated, CurveHandle curve);

    const CurveHandle& curve() const { return m_curve; }
    bool isInterpolated() const { return m_interpolated; }
    const CurveHandle& anchor(int side) const { return m_anchors[side]; }
    double weight() const { return m_weight; }

    // Makes the item interpolated with that anchor on side 0 (left) or 1 (right).
    void setAnchor(const MapItem* anchor, int side);
    void makeKey();
    void recomputeWeight();
    void applyInterpolation();
    void applyPointInterpolation(int position);

    // Forwarded to the curve.
    int id() const { return m_curve->id(); }
    void setId(int id) { m_curve->setId(id); }
    const AxisPointList& points() const { return m_curve->points(); }
    int insertAtIndex(int index, double amplitude) { return m_curve->insertAtIndex(index, amplitude); }
    int insertPoint(const AxisPoint& point) { return m_curve->insertPoint(point); }
    void setPoints(const AxisPointList& points) { m_curve->setPoints(points); }
    // Point edits of an interpolated item do nothing; false then.
    bool setPointAt(int position, const AxisPoint& point);
    bool removeAt(int position);
    // An interpolated item's points follow its anchors: none is moved by hand.
    bool acceptsPointMove(int position, int count) const
    {
        return !m_interpolated && m_curve->acceptsPointMove(position, count);
    }

private:
    CurveHandle m_curve;
    bool m_interpolated;
    std::array<CurveHandle, 2> m_anchors;
    double m_weight = 1.0;
};

using MapItemHandle = QSharedPointer<MapItem>;

class ItemMap
{
public:
    // The beam ids a map keeps: the records of the node's work buffer.
    static constexpr int itemIdLimit = 1024;
    static constexpr int reservedIds = 500;
    // The element texts of the stored form.
    static constexpr char idAttribute[] = "beamId";
    static constexpr char skipTag[] = "comment";

    ItemMap(QSharedPointer<AxisMapping> axis, QSharedPointer<ItemFactory> factory, ItemOwner* owner);
    ~ItemMap();
    ItemMap(const ItemMap&) = delete;
    ItemMap& operator=(const ItemMap&) = delete;

    static bool isValidId(int id) { return id >= 0 && id < itemIdLimit; }

    QList<int> ids() const { return m_items.keys(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool contains(int id) const { return m_items.contains(id); }
    MapItemHandle itemRef(int id) const { return m_items.value(id); }
    // The item's curve; null for an absent id.
    CurveHandle item(int id) const;
    bool hasNoPoints() const;
    bool interpolation() const { return m_interpolate; }

    // A key item for the id: made when absent, an interpolated one becomes one. An id
    // outside [0, itemIdLimit) is refused: false.
    bool addItem(int id);
    bool addItemWithPoints(int id, const AxisPointList& points);
    void removeItem(int id);
    void clear() { m_items.clear(); }
    void setInterpolation(bool on);
    void rebuildInterpolation();
    void reanchorAround(int id);
    void updatePointExcept(int keyId, int position);
    void refreshKeyItems();
    void recomputeAllSteps();
    void reindex();

    // A new element of the document named name with one point list per key item.
    QDomElement writeXml(QDomDocument& document, const QString& name) const;
    // The key items of element: see the source for what stops reading.
    void readXml(const QDomElement& element);

private:
    // The ids the interpolation fills: the scan's beam count, at most itemIdLimit.
    int filledIdCount() const;
    int runEnd(int id, int step) const;
    void fillRange(int first, int last, const MapItem* left, const MapItem* right);

    bool m_interpolate = false;
    QSharedPointer<AxisMapping> m_axis;
    QSharedPointer<ItemFactory> m_factory;
    QHash<int, MapItemHandle> m_items;
    ItemOwner* m_owner;
};

} // namespace hmi::model
