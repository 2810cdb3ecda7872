#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>

#include <cmath>

namespace hmi::geometry {

double distance3d(const Vector3& a, const Vector3& b)
{
    return (a - b).norm();
}

double pointDistance(const Vector3f& a, const Vector3f& b)
{
    return (toDouble3(a) - toDouble3(b)).norm();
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

Vector3f pointTowards(const Vector3f& p0, const Vector3f& p1, double t)
{
    const float step = static_cast<float>(t / pointDistance(p0, p1));
    return p0 + step * (p1 - p0);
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

double signedAngleAbout(const Vector3& u, const Vector3& v, const Vector3& n)
{
    const double angle = angleBetween3(u, v);
    return u.cross(v).dot(n) < 0.0 ? -angle : angle;
}

} // namespace hmi::geometry
