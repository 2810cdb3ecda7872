#pragma once
// The editable definition of an amplitude curve along the samples of one scan: points
// (a coordinate of the scan's sampled axis, its sample index and an amplitude) kept by
// ascending index with one point per index when inserted, an id (the beam the curve
// belongs to), the scan's axis and the listener the concrete curves tell of changes.
// Operations that store given points (setPoints, setPointAt, the interpolations) store
// them as they are.
//
//     OwnedItemList list(3, axis, owner);
//     list.insertAtIndex(10, 80.0);          // coordinate from the axis
//     list.interpolateFrom(&left, &right, 0.25);

#include "model/curves/axispoints.h"

#include <QList>
#include <QSharedPointer>

namespace hmi::model {

class AxisMapping;

// The listener of the curves (the item map node): told with the curve's id.
class ItemOwner
{
public:
    virtual ~ItemOwner();
    virtual void pointAdded(int id) = 0;
    virtual void pointsRemoved(int id) = 0;
    virtual void pointMoved(int id, int position) = 0;
};

using AxisPointList = QList<AxisPoint>;

// a + (b − a)·t, unclamped.
double lerp(double a, double b, double t);
// lerp of two indices truncated toward zero; a result beyond the int range is clamped
// to it, one that is no number gives a.
int lerpIndex(int a, int b, double t);
AxisPoint lerpPoint(const AxisPoint& p, const AxisPoint& q, double t);

class OwnedItemList
{
public:
    OwnedItemList(int id, QSharedPointer<AxisMapping> axis, ItemOwner* listener);
    virtual ~OwnedItemList();
    OwnedItemList(const OwnedItemList&) = default;
    OwnedItemList& operator=(const OwnedItemList&) = default;

    // Sorted insertion: a point at an index already present overwrites it. Answers the
    // point's position. Concrete curves add their own rules and notifications.
    virtual int insertPoint(double position, int index, double amplitude);
    // The same rule, never overridden.
    int insertPoint(const AxisPoint& point);
    // Called after the points were replaced by an interpolation.
    virtual void pointsChanged() {}
    // Called at the end of a rebuild of the samples (the sampled curve computes its steps).
    virtual void computeSteps() {}
    // Called by reinsertAll before the points go in again.
    virtual void beforeReinsert() {}
    // Brings what the curve derives from its points up to date (after they were read).
    virtual void refresh() {}
    // Whether the user may move the point at position of a list of count points: any
    // point of the list; a curve may keep some of them where it put them.
    virtual bool acceptsPointMove(int position, int count) const { return 0 <= position && position < count; }

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    const QSharedPointer<AxisMapping>& axis() const { return m_axis; }
    ItemOwner* listener() const { return m_listener; }
    const AxisPointList& points() const { return m_points; }
    int size() const { return m_points.size(); }
    bool isEmpty() const { return m_points.isEmpty(); }

    void clear();
    // The position of the first point whose index is not below index; size() when none.
    int lowerBound(int index) const;
    // Coordinate from the axis, then the (virtual) insertion.
    int insertAtIndex(int index, double amplitude);
    // Positions outside the list are ignored.
    void setPointAt(int position, const AxisPoint& point);
    void setPointAt(int position, double coordinate, int index, double amplitude);
    void removeAt(int position);
    // Replaced by a copy; the sampled curves rebuild their samples.
    virtual void setPoints(const AxisPointList& points);
    // Inserts every point again through the virtual insertion.
    void reinsertAll();
    // The points clipped to samples 0 to count: a point is interpolated in at 0 and at
    // count where the list crosses them.
    AxisPointList clippedPoints(int count) const;
    // The points become the blend of a (at weight 0) and b (at weight 1), point by point,
    // the shorter list repeating its last point; either may be null, and a list alone
    // with points is taken as it is. A weight of exactly 1 takes a's points when it has
    // any (the key items' own curves are never blended with weight 1).
    void interpolateFrom(const OwnedItemList* a, const OwnedItemList* b, double t);
    // The same for the point at one position only.
    void interpolatePointFrom(const OwnedItemList* a, const OwnedItemList* b, double t, int position);

protected:
    AxisPointList& mutablePoints() { return m_points; }

private:
    AxisPointList m_points;
    int m_id;
    QSharedPointer<AxisMapping> m_axis;
    ItemOwner* m_listener;
};

} // namespace hmi::model
