/*
 * Plane geometry on points, lines, circles, boxes and polygons, built mostly on the 2D cross
 * product. Intersections that may not exist come back as an unset optional point or an empty list,
 * so callers have to test before using them. Lines given by a point and a direction need a unit
 * direction, because their parameters are used as distances. circleLineParameters() feeds the
 * circle queries, which differ only in the parameters they accept, and segmentIntersection() feeds
 * the box clipping. Rectangles use a negative width or height to mean "empty".
 */
#include "base/planegeometry.h"

#include <algorithm>
#include <cmath>

namespace hmi {

namespace {

// One half for the usual shoelace area.
constexpr double areaFactor = 0.5;

OptionalPoint2D pointAt(const Vector2& point)
{
    return {true, point};
}

} // namespace

double distance2(const Vector2& a, const Vector2& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The point already listed wins over a new one nearer than the limit, which is compared squared to
// avoid a root.
void appendUniquePoint(const Vector2& point, PointList2D& list)
{
    for (const Vector2& listed : list) {
        if ((listed - point).squaredNorm() < uniquePointDistance2)
            return;
    }
    list.append(point);
}

// The length is the radius |a| times the angle between the full vectors; the sign is taken from
// their 2D projections alone.
double signedArcLength(const Vector3& a, const Vector3& b)
{
    const double length = a.norm() * angleBetween3(a, b);
    return isCounterClockwise2(to2D(a), Vector2::Zero(), to2D(b)) ? -length : length;
}

double signedArcLength2(const Vector2& a, const Vector2& b)
{
    return signedArcLength(to3D(a), to3D(b));
}

double signedArcLengthAround2(const Vector2& o, const Vector2& a, const Vector2& b)
{
    return signedArcLength2(a - o, b - o);
}

double signedArcLengthAround3(const Vector3& o, const Vector3& a, const Vector3& b)
{
    return signedArcLength(a - o, b - o);
}

// Cramer's rule on the two infinite lines. For (0,0)-(2,0) and (1,-1)-(1,1), den is 4, c1 is 0 and
// c2 is 2, which gives (1, 0).
OptionalPoint2D lineIntersection(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2)
{
    // Grows with both lengths and with the sine of the angle between them, so near-parallel
    // directions and very short spans both give an unset result.
    const double den = cross2d(a2 - a1, b2 - b1);
    if (fuzzyIsZero(den, geometryEpsilon))
        return {};
    const double c1 = cross2d(a1, a2);
    const double c2 = cross2d(b1, b2);
    return pointAt(Vector2(((b1.x() - b2.x()) * c1 - (a1.x() - a2.x()) * c2) / den,
                           ((b1.y() - b2.y()) * c1 - (a1.y() - a2.y()) * c2) / den));
}

OptionalPoint2D segmentIntersection(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2)
{
    const Vector2 r = a2 - a1;
    const Vector2 s = b2 - b1;
    const Vector2 w = b1 - a1;
    const double den = cross2d(r, s);
    if (fuzzyIsZero(den, geometryEpsilon))
        return {};
    // t and u solve a1 + t r = b1 + u s. Values from 0 to 1 lie on the segments, end points
    // included; parallel segments have left above, even when they overlap.
    const double t = cross2d(w, s) / den;
    const double u = cross2d(w, r) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return {};
    return pointAt(a1 + t * r);
}

// Works on the infinite lines through the segments, so the point may lie beyond the ends of either
// one.
PointRecord intersectSegments(const SegmentRecord& s, const SegmentRecord& t)
{
    const OptionalPoint2D point =
        lineIntersection(Vector2(s.x1, s.y1), Vector2(s.x2, s.y2), Vector2(t.x1, t.y1), Vector2(t.x2, t.y2));
    if (!point.set)
        return {};
    return {true, point.value.x(), point.value.y()};
}

// Parallelogram area over base length. a and b must differ, otherwise the result is NaN.
double distanceToLineThrough(const Vector2& p, const Vector2& a, const Vector2& b)
{
    return std::abs(cross2d(b - a, p - a)) / (b - a).norm();
}

// Without a division by the length of d, this is a distance only for a unit d.
double lineDistance(const Vector2& p, const Vector2& a, const Vector2& d)
{
    return std::abs(cross2d(d, p - a));
}

// A point exactly on the line counts as being on the true side.
bool lineSide(const Vector2& p, const Vector2& a, const Vector2& d)
{
    return cross2d(d, p - a) >= 0.0;
}

Vector2 project(const Vector2& p, const Vector2& a, const Vector2& d)
{
    return a + (p - a).dot(d) * d;
}

// Twice the signed area of the triangle: positive for a counter-clockwise turn with y pointing up,
// 0 for collinear points.
double orientation(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

// Parameters along q + t v, ascending, for a unit v: none for a miss, one for a tangent, otherwise
// two. With c at the origin, r = 5, q = (-10, 3) and v = (1, 0), d is 3, tc is 10 and h is 4,
// giving 6 and 14.
QVector<double> circleLineParameters(const Vector2& c, double r, const Vector2& q, const Vector2& v)
{
    const double d = distanceToLine2(c, q, v);
    if (r < d)
        return {};
    const Vector2 foot = q + (c - q).dot(v) * v;
    const double tc = (foot - q).dot(v);
    if (fuzzyEqual(d, r, geometryEpsilon))
        return {tc};
    const double h = std::sqrt(r * r - d * d);
    double t1 = tc - h;
    // A line that starts on the circle must report its start exactly.
    if (fuzzyIsZero(t1, geometryEpsilon))
        t1 = 0.0;
    return {t1, tc + h};
}

// A start on the circle counts as a hit at t = 0, unlike in firstCrossingAhead().
OptionalPoint2D firstForwardIntersection(const Vector2& c, double r, const Vector2& q, const Vector2& v)
{
    for (const double t : circleLineParameters(c, r, q, v)) {
        if (t >= 0)
            return pointAt(q + t * v);
    }
    return {};
}

OptionalPoint2D firstCrossingAhead(const Vector2& c, double r, const Vector2& q, const Vector2& v)
{
    // Either parameter may be the start: the larger one is not snapped to 0.
    for (const double t : circleLineParameters(c, r, q, v)) {
        if (t > 0 && !fuzzyIsZero(t, geometryEpsilon))
            return pointAt(q + t * v);
    }
    return {};
}

// Horizontal part of the way from (-c, 0) to the circle of radius c - a about the origin, with the
// angle in radians; -1 for a miss. With a = 2, c = 10 and angle 0, the ray meets radius 8 at x =
// -8, giving 2.
double rayDistance(double a, double angle, double c)
{
    const Vector2 start(-c, 0);
    const OptionalPoint2D hit =
        firstForwardIntersection(Vector2::Zero(), c - a, start, Vector2(std::cos(angle), std::sin(angle)));
    if (!hit.set)
        return -1;
    return (hit.value - start).norm() * std::cos(angle);
}

PointList2D segmentCircleIntersections(const Vector2& c, double r, const Vector2& a, const Vector2& b)
{
    const double length = (b - a).norm();
    // A unit direction makes t a length, so it can be compared with the segment's; a and b must
    // differ.
    const Vector2 direction = (b - a) / length;
    PointList2D points;
    for (const double t : circleLineParameters(c, r, a, direction)) {
        if (t >= 0 && t <= length)
            points.append(a + t * direction);
    }
    return points;
}

PointList2D clipSegmentToBox(const Vector2& p, const Vector2& q, const Vector2& lo, const Vector2& hi)
{
    PointList2D points;
    if (std::max(p.x(), q.x()) < lo.x() || std::min(p.x(), q.x()) > hi.x() || std::max(p.y(), q.y()) < lo.y()
        || std::min(p.y(), q.y()) > hi.y())
        return points;
    if (isInBox2(p, lo, hi))
        points.append(p);
    const Vector2 lowRight(hi.x(), lo.y());
    const Vector2 highLeft(lo.x(), hi.y());
    const Vector2 edges[4][2] = {{lo, lowRight}, {lowRight, hi}, {hi, highLeft}, {highLeft, lo}};
    for (const auto& edge : edges) {
        const OptionalPoint2D crossing = segmentIntersection(p, q, edge[0], edge[1]);
        // A segment through a corner meets two edges at one point, which must be listed once.
        if (crossing.set)
            appendUniquePoint(crossing.value, points);
    }
    if (isInBox2(q, lo, hi))
        appendUniquePoint(q, points);
    // Edges are tried in a fixed order, not along the segment. In the box (0,0)-(4,4), going from
    // (-2,2) to (6,2) finds (4,2) before (0,2), so the two are swapped to run from p to q.
    if (points.size() == 2 && distance2(p, points[1]) < distance2(p, points[0]))
        std::swap(points[0], points[1]);
    return points;
}

Rect2D polygonBoundingRect(const PointList2D& points)
{
    // The negative size marks the result as invalid, so extendRect() would start afresh from it.
    if (points.isEmpty())
        return {0, 0, -1, -1};
    Rect2D rect{points.first().x(), points.first().y(), 0, 0};
    for (int i = 1; i < points.size(); ++i) {
        const Vector2& p = points[i];
        if (p.x() < rect.x) {
            // The width has to grow before x moves, so that the right edge stays put: x = 2 and
            // width 3 extended to 0 become x = 0 and width 5.
            rect.width += rect.x - p.x();
            rect.x = p.x();
        }
        if (rect.x + rect.width < p.x())
            rect.width = p.x() - rect.x;
        if (p.y() < rect.y) {
            rect.height += rect.y - p.y();
            rect.y = p.y();
        }
        if (rect.y + rect.height < p.y())
            rect.height = p.y() - rect.y;
    }
    return rect;
}

void invalidateRect(Rect2D& rect)
{
    rect.width = -1;
    rect.height = -1;
}

bool isValidRect(const Rect2D& rect)
{
    return rect.width >= 0 && rect.height >= 0;
}

void extendRect(Rect2D& rect, double x, double y)
{
    // The first point put into an invalid rectangle replaces its old position, which
    // invalidateRect() leaves in place.
    if (!isValidRect(rect)) {
        rect = {x, y, 0, 0};
        return;
    }
    if (rect.x + rect.width < x)
        rect.width = x - rect.x;
    if (x < rect.x) {
        rect.width += rect.x - x;
        rect.x = x;
    }
    if (rect.y + rect.height < y)
        rect.height = y - rect.y;
    if (y < rect.y) {
        rect.height += rect.y - y;
        rect.y = y;
    }
}

// The sum has no term from the last point back to the first, so the list must repeat its first
// point at the end, as convexHull() does for two or more points.
double polygonArea(const PointList2D& points)
{
    if (points.size() < 2)
        return 0;
    double sum = 0;
    for (int i = 0; i + 1 < points.size(); ++i)
        sum += points[i].x() * points[i + 1].y() - points[i].y() * points[i + 1].x();
    return std::abs(areaFactor * sum);
}

bool lessXThenY(const Vector2& a, const Vector2& b)
{
    return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
}

// Builds the lower chain left to right, then the upper chain back, counter-clockwise with y up.
// The input is a copy, so sorting it leaves the caller's list alone.
void convexHull(PointList2D points, PointList2D& hull)
{
    std::sort(points.begin(), points.end(), lessXThenY);
    const int n = points.size();
    // Room for both chains; the list is cut to the k points in use at the end.
    hull.resize(2 * n);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        // Dropping zero turns as well removes collinear and repeated points: of (0,0), (1,0),
        // (2,0) the middle one goes.
        while (k >= 2 && orientation(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // Keeps the upper chain from popping the rightmost point, where the lower chain ended.
    const int lowerEnd = k + 1;
    for (int i = n - 2; i >= 0; --i) {
        while (k >= lowerEnd && orientation(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k);
}

} // namespace hmi
