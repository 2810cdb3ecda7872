#pragma once
// The small point and vector functions the focal-law calculator, its solvers and the
// 3D views share: distances, angles, a point along a segment, rotations about the
// frame's axes and the calculator-to-view axis conversion. Most forward to base's
// numerics (see README.md); this header gives them the names the sound-path code uses.

#include "base/numeric.h"
#include "base/planegeometry.h"

namespace hmi::geometry {

double distance3d(const Vector3& a, const Vector3& b);
// The Euclidean distance in single precision, as the sound paths measure their legs.
inline float pointDistance(const Vector3f& a, const Vector3f& b)
{
    return (a - b).norm();
}
double distance2d(const Vector2& a, const Vector2& b);
// Radians in [0, pi]; a zero-length vector gives NaN.
double angleBetween(const Vector3& a, const Vector3& b);
double angleBetween2d(const Vector2& a, const Vector2& b);
// a + (b - a) s / |b - a|: the point at distance s from a towards b, beyond b for s
// above |b - a|, behind a for a negative s. Not finite for a = b: callers pass distinct
// points.
inline Vector3f pointAtDistanceF(const Vector3f& a, const Vector3f& b, float s)
{
    return a + (b - a) * (s / pointDistance(a, b));
}
inline Vector3f pointAtDistance(const Vector3f& a, const Vector3f& b, double s)
{
    return pointAtDistanceF(a, b, static_cast<float>(s));
}
// The point of the segment a..b nearest to p; not finite for a = b.
Vector3f closestPointOnSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b);
// Appends the point unless one already listed lies closer than a micrometre's thousandth.
void appendDistinctPoint(const Vector2& point, PointList2D& points);
// The calculator's depth axis becomes the view's negative y axis: (x, y, z) -> (x, -z, -y).
Vector3f toViewPoint(const Vector3& point);

// Right-handed rotations about the axes through the origin, in place; the angles are
// radians. The float forms compute in single precision.
void rotateAboutX(Vector3& point, double angle);
void rotateAboutY(Vector3& point, double angle);
void rotateAboutZ(Vector3& point, double angle);
void rotateAboutXf(Vector3f& point, double angle);
void rotateAboutYf(Vector3f& point, double angle);
// A quarter turn about y, +90 degrees: (x, y, z) -> (z, y, -x); and back.
inline void quarterTurnY(Vector3f& v)
{
    v = Vector3f(v.z(), v.y(), -v.x());
}
inline void quarterTurnYBack(Vector3f& v)
{
    v = Vector3f(-v.z(), v.y(), v.x());
}
// The angle from u to v in [-pi, pi], negative when u x v points away from n; NaN for
// a zero vector.
double signedAngle(const Vector3& u, const Vector3& v, const Vector3& n);
using hmi::cross2d;
// The foot of a point on a line through o with the unit direction d is base's `project`.
using hmi::project;

} // namespace hmi::geometry
