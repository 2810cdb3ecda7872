#pragma once
// Plane geometry in doubles for the sound-path geometry, the views and the cursors:
// signed arc lengths, intersections of lines, segments, rays and circles, clipping a
// segment to a box, bounding rectangles, polygon area and the convex hull.
//
// Nothing here throws, except checkedValue() on an OptionalPoint2D without a point;
// degenerate input gives no point, an empty list or NaN.

#include "base/basicvalues.h"
#include "base/numeric.h"

#include <QVector>

namespace hmi {

using OptionalPoint2D = OptionalValue<Vector2>;
using PointList2D = QVector<Vector2>;

// A segment as the file section and the views keep it.
struct SegmentRecord
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// The intersection point in the record form: x and y are 0 when there is none.
struct PointRecord
{
    bool valid = false;
    double x = 0;
    double y = 0;
};

// A rectangle with a negative width or height is invalid (empty).
struct Rect2D
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Absolute tolerance of the parallel and tangent tests.
inline constexpr double geometryEpsilon = 1e-9;

// Points that close to a listed point count as the same point (squared distance).
inline constexpr double uniquePointDistance2 = 1e-12;

double distance2(const Vector2& a, const Vector2& b);
// Appends the point unless the list already holds one within uniquePointDistance2.
void appendUniquePoint(const Vector2& point, PointList2D& list);

// Arc length from a to b on the circle of radius |a|; negative when b lies clockwise of a
// (seen in the x-y plane).
double signedArcLength(const Vector3& a, const Vector3& b);
double signedArcLength2(const Vector2& a, const Vector2& b);
double signedArcLengthAround2(const Vector2& o, const Vector2& a, const Vector2& b);
double signedArcLengthAround3(const Vector3& o, const Vector3& a, const Vector3& b);

// Parallel and coincident lines have no intersection.
OptionalPoint2D lineIntersection(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2);
// Collinear overlapping segments have no intersection either.
OptionalPoint2D segmentIntersection(const Vector2& a1, const Vector2& a2, const Vector2& b1, const Vector2& b2);
// Intersection of the lines through the two segments.
PointRecord intersectSegments(const SegmentRecord& s, const SegmentRecord& t);

double distanceToLineThrough(const Vector2& p, const Vector2& a, const Vector2& b);
// Positive when c lies left of the direction a to b.
double orientation(const Vector2& a, const Vector2& b, const Vector2& c);

// Parameters t of q + t v (v of unit length) on the circle (c, r), in ascending order;
// a tangent gives one, a first parameter within geometryEpsilon of 0 is exactly 0.
QVector<double> circleLineParameters(const Vector2& c, double r, const Vector2& q, const Vector2& v);
OptionalPoint2D firstForwardIntersection(const Vector2& c, double r, const Vector2& q, const Vector2& v);
// The first point of the ray q + t v (t > 0) on the circle (c, r): a ray that starts on
// the circle crosses it only where it comes back to it, if it does.
OptionalPoint2D firstCrossingAhead(const Vector2& c, double r, const Vector2& q, const Vector2& v);
// A ray from (-c, 0) at `angle` (radians) to the circle of radius c - a around the origin:
// the length of its projection on the x axis, -1 when it misses.
double rayDistance(double a, double angle, double c);
// The points of the segment a-b on the circle (c, r), from a to b.
PointList2D segmentCircleIntersections(const Vector2& c, double r, const Vector2& a, const Vector2& b);
// The visible part of the segment p-q inside the box lo-hi (inclusive); two points are
// returned nearer-to-p first.
PointList2D clipSegmentToBox(const Vector2& p, const Vector2& q, const Vector2& lo, const Vector2& hi);

Rect2D polygonBoundingRect(const PointList2D& points);
void invalidateRect(Rect2D& rect);
bool isValidRect(const Rect2D& rect);
void extendRect(Rect2D& rect, double x, double y);

// The line through a with direction d (not necessarily of unit length): how far p lies
// from it, scaled by |d|, and whether p lies on its left or on it.
double lineDistance(const Vector2& p, const Vector2& a, const Vector2& d);
bool lineSide(const Vector2& p, const Vector2& a, const Vector2& d);
// The foot of p on the line through a with the unit direction d.
Vector2 project(const Vector2& p, const Vector2& a, const Vector2& d);

// Shoelace area of a closed polygon, passed with its last point equal to its first.
double polygonArea(const PointList2D& points);
bool lessXThenY(const Vector2& a, const Vector2& b);
// Andrew's monotone chain: counter-clockwise from the smallest point and closed with it
// again; collinear points are dropped.
void convexHull(PointList2D points, PointList2D& hull);

} // namespace hmi
