/*
 * Clips a segment to a rectangle and refits a colour gradient to a window of the unit range. The
 * clipping gathers points from the segment's ends and the four edges, drops repeats and orders a
 * pair. The fitting works out where the palette's stops land and samples the sorted palette there.
 */
#include "base/viewdrawing.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace hmi {

namespace {

bool viewDrawingInside(const QPointF& p, const QPointF& low, const QPointF& high)
{
    return p.x() >= low.x() && p.x() <= high.x() && p.y() >= low.y() && p.y() <= high.y();
}

// The crossing of p1-p2 with the edge a-b, both ends of either included; none when the
// two are parallel (a segment running along an edge meets it at its own ends, if at all).
bool viewDrawingCrossing(const QPointF& p1, const QPointF& p2, const QPointF& a, const QPointF& b, QPointF& at)
{
    // Solves p1 + t*d = a + u*e by cross products. From (-5,5) to (5,5) against the edge
    // (0,10)-(0,0) the denominator is -100 and t and u are both 0.5, so the crossing is (0,5).
    const QPointF d = p2 - p1;
    const QPointF e = b - a;
    const double denominator = d.x() * e.y() - d.y() * e.x();
    if (denominator == 0.0)
        return false;
    const QPointF w = a - p1;
    const double t = (w.x() * e.y() - w.y() * e.x()) / denominator;
    const double u = (w.x() * d.y() - w.y() * d.x()) / denominator;
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0))
        return false;
    at = p1 + t * d;
    return true;
}

void viewDrawingAppendOnce(QVector<QPointF>& points, const QPointF& p)
{
    // qFuzzyCompare is relative and of no use against zero, so both sides are shifted by 1 for
    // coordinates at 0.
    for (const QPointF& known : points)
        if (qFuzzyCompare(known.x() + 1.0, p.x() + 1.0) && qFuzzyCompare(known.y() + 1.0, p.y() + 1.0))
            return;
    points.append(p);
}

// Needs at least one stop, sorted by position. Where stops share a position, exactly that position
// takes the earliest one's colour.
QColor viewDrawingColourAt(const QGradientStops& stops, double position)
{
    if (position <= stops.first().first)
        return stops.first().second;
    for (int i = 1; i < stops.size(); ++i) {
        if (position > stops.at(i).first)
            continue;
        const QGradientStop& a = stops.at(i - 1);
        const QGradientStop& b = stops.at(i);
        const double span = b.first - a.first;
        const double f = span > 0.0 ? (position - a.first) / span : 1.0;
        const auto mix = [f](double x, double y) { return x + (y - x) * f; };
        return QColor::fromRgbF(mix(a.second.redF(), b.second.redF()), mix(a.second.greenF(), b.second.greenF()),
                                mix(a.second.blueF(), b.second.blueF()), mix(a.second.alphaF(), b.second.alphaF()));
    }
    return stops.last().second;
}

} // namespace

void combinePathPoints(QVector<QPointF>& points, const QPointF& p1, const QPointF& p2, const QPointF& corner1,
                       const QPointF& corner2)
{
    points.clear();
    // Only a quick rejection: a slanted segment can pass it and still miss a corner, which leaves
    // points empty.
    const bool overlaps = std::max(p1.x(), p2.x()) >= corner1.x() && std::min(p1.x(), p2.x()) <= corner2.x()
        && std::max(p1.y(), p2.y()) >= corner1.y() && std::min(p1.y(), p2.y()) <= corner2.y();
    if (!overlaps)
        return;
    if (viewDrawingInside(p1, corner1, corner2))
        viewDrawingAppendOnce(points, p1);
    const QPointF topRight(corner2.x(), corner1.y());
    const QPointF bottomLeft(corner1.x(), corner2.y());
    const QPointF edges[4][2] = {{corner1, topRight}, {topRight, corner2}, {corner2, bottomLeft}, {bottomLeft, corner1}};
    for (const auto& edge : edges) {
        QPointF at;
        if (viewDrawingCrossing(p1, p2, edge[0], edge[1], at))
            viewDrawingAppendOnce(points, at);
    }
    if (viewDrawingInside(p2, corner1, corner2))
        viewDrawingAppendOnce(points, p2);
    // Edges are tried in a fixed order: from (-5,5) to (15,5) over (0,0)-(10,10) the right edge
    // gives (10,5) before the left gives (0,5). Their squared distances from p1 are 225 and 25, so
    // they are swapped.
    if (points.size() == 2) {
        const QPointF a = points.at(0) - p1;
        const QPointF b = points.at(1) - p1;
        if (QPointF::dotProduct(b, b) < QPointF::dotProduct(a, a))
            std::swap(points[0], points[1]);
    }
}

QGradientStops fitGradientStops(const QGradientStops& stops, double from, double to, bool oneSided)
{
    if (stops.isEmpty() || !std::isfinite(from) || !std::isfinite(to) || !(to > from))
        return stops;
    QGradientStops sorted = stops;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    const double width = to - from;
    // Between two neighbouring break points the palette position runs linearly, so the
    // colours at the break points describe the fitted gradient exactly.
    QVector<double> breaks{0.0, 1.0};
    for (const QGradientStop& stop : sorted) {
        breaks << from + stop.first * width;
        if (!oneSided)
            breaks << from - stop.first * width;
    }
    std::sort(breaks.begin(), breaks.end());
    QGradientStops fitted;
    for (double x : breaks) {
        // Both 0 and 1 are in breaks, so the result spans the whole range. Sorting puts equal
        // places side by side, so comparing with the last one kept is enough.
        if (!(x >= 0.0 && x <= 1.0) || (!fitted.isEmpty() && fitted.last().first == x))
            continue;
        // With the window 0.5 to 1, x = 0 lies one width below the start: mirrored it gets
        // position 1, one-sided position 0.
        double position = (x - from) / width;
        if (x < from)
            position = oneSided ? 0.0 : (from - x) / width;
        fitted.append({x, viewDrawingColourAt(sorted, std::min(position, 1.0))});
    }
    return fitted;
}

} // namespace hmi
