/*
 * Applies single edits to the vertices of one curve set and answers whether it changed. Each edit
 * first refuses a read-only set and a vertex or step it cannot use, then takes one of two ways: a
 * correction curve is edited through its own methods, while another curve is changed through the
 * set, refreshed and its listener told. The refresh comes before the listener, which may read what
 * the curve derives from its points.
 */
#include "model/curves/curvesetedits.h"

#include "model/curves/axispointcurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::model {

namespace {

// Null for a curve of another kind, which is how the edits below choose their way.
AxisPointCurve* correctionCurve(const MapItem& set)
{
    return dynamic_cast<AxisPointCurve*>(set.curve().data());
}

// What the curve derives from its points again, and its owner told.
void pointsEdited(const MapItem& set, int position)
{
    OwnedItemList& curve = *set.curve();
    curve.refresh();
    if (ItemOwner* owner = curve.listener())
        owner->pointMoved(curve.id(), position);
}

} // namespace

bool isReadOnlyCurveSet(const MapItem& set)
{
    return set.isInterpolated();
}

bool moveVertexValue(MapItem& set, int vertex, double delta)
{
    if (isReadOnlyCurveSet(set) || vertex < 0 || vertex >= set.points().size() || !std::isfinite(delta))
        return false;
    // A copy, since the edit changes the stored point that the result is compared with.
    const AxisPoint before = set.points().at(vertex);
    if (AxisPointCurve* curve = correctionCurve(set)) {
        const double step = curve->host() ? curve->host()->valueStep() : 0.0;
        // Written this way round to refuse a step that is no number as well as zero; a curve
        // without a host has step 0.
        if (!(step > 0.0))
            return false;
        // With a step of 0.5 a delta of 2.0 makes 4 steps, and 0.2 rounds to 0 and changes
        // nothing. The clamp keeps the conversion to int in range.
        const double steps = std::clamp(std::round(delta / step), -1e6, 1e6);
        if (steps == 0.0)
            return false;
        curve->stepPoint(vertex, int(steps));
    } else {
        AxisPoint moved = before;
        moved.value += delta;
        if (!set.setPointAt(vertex, moved))
            return false;
        pointsEdited(set, vertex);
    }
    // Compared again because the curve may have stopped at a limit, or a tiny delta may vanish in
    // rounding.
    return set.points().at(vertex).value != before.value;
}

bool moveVertexPosition(MapItem& set, int vertex, int delta)
{
    const AxisPointList& points = set.points();
    if (isReadOnlyCurveSet(set) || vertex < 0 || vertex >= points.size() || delta == 0)
        return false;
    const AxisPoint before = points.at(vertex);
    if (AxisPointCurve* curve = correctionCurve(set)) {
        curve->movePoint(vertex, delta);
        return set.points().at(vertex).index != before.index;
    }
    // 64 bits, so that a large delta cannot overflow the sum.
    qint64 index = qint64(before.index) + delta;
    // Strictly between the neighbours: from 12, between 10 and 14, a delta of +5 stops at 13.
    // Between 11 and 13 the vertex cannot move and the answer is false.
    if (vertex > 0)
        index = std::max<qint64>(index, points.at(vertex - 1).index + 1);
    if (vertex + 1 < points.size())
        index = std::min<qint64>(index, points.at(vertex + 1).index - 1);
    index = std::clamp<qint64>(index, 0, std::numeric_limits<int>::max());
    if (index == before.index)
        return false;
    // The coordinate is taken from the axis again, so that it keeps matching the new index.
    const AxisPoint moved{set.curve()->axis()->valueAt(int(index)), int(index), before.value};
    if (!set.setPointAt(vertex, moved))
        return false;
    pointsEdited(set, vertex);
    return true;
}

bool removeVertex(MapItem& set, int vertex)
{
    if (isReadOnlyCurveSet(set) || vertex < 0 || vertex >= set.points().size())
        return false;
    if (AxisPointCurve* curve = correctionCurve(set)) {
        curve->removeAt(vertex);
        return true;
    }
    if (!set.removeAt(vertex))
        return false;
    set.curve()->refresh();
    if (ItemOwner* owner = set.curve()->listener())
        owner->pointsRemoved(set.id());
    return true;
}

bool clearVertices(MapItem& set)
{
    if (isReadOnlyCurveSet(set) || set.points().isEmpty())
        return false;
    OwnedItemList& curve = *set.curve();
    curve.clear();
    curve.refresh();
    // The points are already gone here, so whoever is told finds the curve empty.
    if (AxisPointCurve* correction = correctionCurve(set))
        correction->notifySizeChanged();
    else if (ItemOwner* owner = curve.listener())
        owner->pointsRemoved(curve.id());
    return true;
}

int indexOfCoordinate(double x, double a, double b, int n)
{
    if (n <= 0 || !(b != a) || !std::isfinite(x) || !std::isfinite(a) || !std::isfinite(b))
        return 0;
    // Adding a half and truncating rounds to the nearest: x = 12.3 on 0 to 50 with 101 samples
    // gives 24.6, then 25.1, so 25. A descending axis works too, both differences changing sign.
    const double index = std::trunc(double(n - 1) * (x - a) / (b - a) + coordinateRounding);
    // Finite but huge inputs can still overflow to infinity over infinity.
    if (std::isnan(index))
        return 0;
    // Clamped while still a double, as converting one beyond the int range is undefined.
    return int(std::clamp(index, 0.0, double(n - 1)));
}

} // namespace hmi::model
