/*
 * Holds a curve's points in ascending sample index, one point per index, and derives clipped or
 * interpolated lists from them. insertPoint keeps that order through the binary search in
 * lowerBound, which in turn depends on it. The setters store what they are given, so their callers
 * must keep the order or call reinsertAll to restore it. The two interpolation methods overwrite
 * this list's points from two others and then report through pointsChanged.
 */
#include "model/curves/curvepointlist.h"

#include "model/curves/axismapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::model {

ItemOwner::~ItemOwner() = default;

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Truncates towards zero: from 3 to 8 at 0.5 the value 5.5 gives 5. NaN falls back to a, and the
// clamp prevents an undefined conversion when t lies far outside 0 to 1.
int lerpIndex(int a, int b, double t)
{
    const double value = std::trunc(lerp(double(a), double(b), t));
    if (std::isnan(value))
        return a;
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

AxisPoint lerpPoint(const AxisPoint& p, const AxisPoint& q, double t)
{
    return AxisPoint{lerp(p.position, q.position, t), lerpIndex(p.index, q.index, t), lerp(p.value, q.value, t)};
}

OwnedItemList::OwnedItemList(int id, QSharedPointer<AxisMapping> axis, ItemOwner* listener)
    : m_id(id)
    , m_axis(std::move(axis))
    , m_listener(listener)
{
}

OwnedItemList::~OwnedItemList() = default;

int OwnedItemList::insertPoint(double position, int index, double amplitude)
{
    return insertPoint(AxisPoint{position, index, amplitude});
}

// Returns where the point now stands. With indices 2, 5 and 9, index 5 replaces the point at
// position 1, while index 7 is inserted at position 2.
int OwnedItemList::insertPoint(const AxisPoint& point)
{
    const int at = lowerBound(point.index);
    if (at < m_points.size() && m_points.at(at).index == point.index)
        m_points[at] = point;
    else
        m_points.insert(at, point);
    return at;
}

void OwnedItemList::clear()
{
    m_points.clear();
}

int OwnedItemList::lowerBound(int index) const
{
    const auto at = std::lower_bound(m_points.cbegin(), m_points.cend(), index,
                                     [](const AxisPoint& point, int wanted) { return point.index < wanted; });
    return int(at - m_points.cbegin());
}

int OwnedItemList::insertAtIndex(int index, double amplitude)
{
    return insertPoint(m_axis->valueAt(index), index, amplitude);
}

void OwnedItemList::setPointAt(int position, const AxisPoint& point)
{
    if (position >= 0 && position < m_points.size())
        m_points[position] = point;
}

void OwnedItemList::setPointAt(int position, double coordinate, int index, double amplitude)
{
    setPointAt(position, AxisPoint{coordinate, index, amplitude});
}

void OwnedItemList::removeAt(int position)
{
    if (position >= 0 && position < m_points.size())
        m_points.removeAt(position);
}

void OwnedItemList::setPoints(const AxisPointList& points)
{
    if (&points == &m_points)
        return;
    m_points = points;
}

void OwnedItemList::reinsertAll()
{
    if (m_points.isEmpty())
        return;
    // Runs before the copy is taken, so changes the hook makes to the points are part of what is
    // inserted again. Of several points with one index, the last in the list remains.
    beforeReinsert();
    const AxisPointList copy = m_points;
    m_points.clear();
    for (const AxisPoint& point : copy)
        insertPoint(point.position, point.index, point.value);
}

// Cuts the list to indices 0 to count and adds interpolated points at the borders. For indices -4,
// 6 and 14 with count 10, the first pair gives a point at 0 (t = 4 / 10), 6 is kept, and the last
// pair gives one at 10 (t = 4 / 8). Points lying wholly on one side of the range give an empty
// list.
AxisPointList OwnedItemList::clippedPoints(int count) const
{
    AxisPointList clipped;
    const AxisPoint* below = nullptr;
    for (const AxisPoint& point : m_points) {
        if (point.index < 0) {
            below = &point;
            continue;
        }
        if (below) {
            if (point.index != 0)
                clipped.append(lerpPoint(*below, point, (0.0 - below->index) / (double(point.index) - below->index)));
            below = nullptr;
        }
        if (point.index < count) {
            clipped.append(point);
            continue;
        }
        // With count 0, the point made at index 0 already sits on the end border, and a second one
        // there is not wanted.
        if (!clipped.isEmpty() && clipped.last().index != count) {
            const AxisPoint previous = clipped.last();
            clipped.append(lerpPoint(previous, point,
                                     (double(count) - previous.index) / (double(point.index) - previous.index)));
        }
        // The indices ascend, so the remaining points lie further out still.
        break;
    }
    return clipped;
}

// Points are paired by position in the list, not by index. If a has three points and b five, a's
// third is blended with b's third, fourth and fifth. When one list is null or empty the other is
// copied whole; when both are null nothing changes and nothing is reported.
void OwnedItemList::interpolateFrom(const OwnedItemList* a, const OwnedItemList* b, double t)
{
    if (!a && !b)
        return;
    const bool aHas = a && !a->isEmpty();
    const bool bHas = b && !b->isEmpty();
    if (t == 1.0 || !aHas || !bHas) {
        m_points = aHas ? a->m_points : bHas ? b->m_points : AxisPointList();
    } else {
        const int count = std::max(a->size(), b->size());
        AxisPointList blended;
        blended.reserve(count);
        for (int i = 0; i < count; ++i)
            blended.append(lerpPoint(a->m_points.at(std::min(i, a->size() - 1)),
                                     b->m_points.at(std::min(i, b->size() - 1)), t));
        m_points = blended;
    }
    pointsChanged();
}

// The single-point form of interpolateFrom. setPointAt ignores a position this list doesn't have,
// so the list never grows here, yet pointsChanged still runs; only a negative position or two null
// lists return without it.
void OwnedItemList::interpolatePointFrom(const OwnedItemList* a, const OwnedItemList* b, double t, int position)
{
    if (!a && !b)
        return;
    if (position < 0)
        return;
    if (!a) {
        if (position < b->size())
            setPointAt(position, b->m_points.at(position));
    } else if (t != 1.0 && b && !a->isEmpty() && !b->isEmpty()) {
        setPointAt(position, lerpPoint(a->m_points.at(std::min(position, a->size() - 1)),
                                       b->m_points.at(std::min(position, b->size() - 1)), t));
    } else if (position < a->size()) {
        setPointAt(position, a->m_points.at(position));
    } else if (b && position < b->size()) {
        setPointAt(position, b->m_points.at(position));
    }
    pointsChanged();
}

} // namespace hmi::model
