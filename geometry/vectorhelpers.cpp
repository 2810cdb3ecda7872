/*
 * Computes distances, angles, nearest points and rotations on small vectors, keeping no state.
 * Distances and angles go through Eigen or base's numerics, while the segment, view and
 * single-precision rotation formulas are written out here. The rotations overwrite their argument,
 * so a caller that still needs the old point copies it first.
 */
#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace hmi::geometry {

double distance3d(const Vector3& a, const Vector3& b)
{
    return (a - b).norm();
}

double distance2d(const Vector2& a, const Vector2& b)
{
    return distance2(a, b);
}

double angleBetween(const Vector3& a, const Vector3& b)
{
    return angleBetween3(a, b);
}

double angleBetween2d(const Vector2& a, const Vector2& b)
{
    return angleBetween2(a, b);
}

Vector3f closestPointOnSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float squared = d.squaredNorm();
    // t stays scaled by |d|^2, so clamping it to [0, squared] keeps the result between a and b.
    // For p = (1, 3, 0), a = 0 and b = (4, 0, 0), t is 4 of 16, which gives (1, 0, 0).
    const float t = std::clamp((p - a).dot(d), 0.0f, squared);
    return a + d * t / squared;
}

void appendDistinctPoint(const Vector2& point, PointList2D& points)
{
    appendUniquePoint(point, points);
}

Vector3f toViewPoint(const Vector3& point)
{
    return Vector3f(static_cast<float>(point.x()), static_cast<float>(-point.z()), static_cast<float>(-point.y()));
}

void rotateAboutX(Vector3& point, double angle)
{
    point = Eigen::AngleAxisd(angle, Vector3::UnitX()) * point;
}

void rotateAboutY(Vector3& point, double angle)
{
    point = Eigen::AngleAxisd(angle, Vector3::UnitY()) * point;
}

void rotateAboutZ(Vector3& point, double angle)
{
    point = Eigen::AngleAxisd(angle, Vector3::UnitZ()) * point;
}

// R = c I + (1 - c) k k^T + s [k]x with the axis k a unit axis, in single precision.
void rotateAboutXf(Vector3f& point, double angle)
{
    const float a = static_cast<float>(angle);
    const float c = std::cos(a);
    const float s = std::sin(a);
    point = Vector3f(point.x(), c * point.y() - s * point.z(), s * point.y() + c * point.z());
}

void rotateAboutYf(Vector3f& point, double angle)
{
    const float a = static_cast<float>(angle);
    const float c = std::cos(a);
    const float s = std::sin(a);
    point = Vector3f(c * point.x() + s * point.z(), point.y(), -s * point.x() + c * point.z());
}

double signedAngle(const Vector3& u, const Vector3& v, const Vector3& n)
{
    const double angle = angleBetween3(u, v);
    // A product of zero keeps the unsigned angle, so exactly opposite vectors give +pi.
    return u.cross(v).dot(n) < 0.0 ? -angle : angle;
}

} // namespace hmi::geometry
