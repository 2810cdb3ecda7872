#pragma once
// The small point and vector functions the focal-law calculator, its solvers and the
// 3D views share: distances, angles, a point along a segment, rotations about the
// frame's axes and the calculator-to-view axis conversion. Most forward to base's
// numerics (see README.md); this header gives them the names the sound-path code uses.

#include "base/numeric.h"
#include "base/planegeometry.h"

namespace hmi::geometry {

double distance3d(const Vector3& a, const Vector3& b);
// Computed in double precision from the float coordinates.
double pointDistance(const Vector3f& a, const Vector3f& b);
double distance2d(const Vector2& a, const Vector2& b);
// Radians in [0, pi]; a zero-length vector gives NaN.
double angleBetween(const Vector3& a, const Vector3& b);
double angleBetween2d(const Vector2& a, const Vector2& b);
// p0 + t (p1 - p0) / |p1 - p0|: the point at distance t from p0 towards p1 (NaN for p0 = p1).
Vector3f pointTowards(const Vector3f& p0, const Vector3f& p1, double t);
// Appends the point unless one already listed lies closer than a micrometre's thousandth.
void appendDistinctPoint(const Vector2& point, PointList2D& points);
// The calculator's depth axis becomes the view's negative y axis: (x, y, z) -> (x, -z, -y).
Vector3f toViewPoint(const Vector3& point);

// Right-handed rotations about the axes through the origin, in place.
void rotateAboutX(Vector3& point, double angle);
void rotateAboutY(Vector3& point, double angle);
void rotateAboutZ(Vector3& point, double angle);
// The angle from u to v, negative when u x v points away from n.
double signedAngleAbout(const Vector3& u, const Vector3& v, const Vector3& n);
using hmi::cross2d;

} // namespace hmi::geometry
