#include "geometry/surfaces.h"

#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace hmi::geometry::tracing {

namespace {

constexpr float surfacesOne = 1.0f;

// Only finite distances leave a wall; anything else is no hit.
float surfacesChecked(float distance)
{
    return std::isfinite(distance) ? distance : noHit;
}

// Any unit vector perpendicular to a (for the normal of a point on an axis).
Vector3f surfacesPerpendicular(const Vector3f& a)
{
    Vector3f b1;
    Vector3f b2;
    perpendicularBasis(a, b1, b2);
    return b1;
}

} // namespace

float inverseSqrt(float x)
{
    return surfacesOne / std::sqrt(x);
}

void perpendicularBasis(const Vector3f& a, Vector3f& b1, Vector3f& b2)
{
    if (std::abs(a.x()) >= std::abs(a.y()))
        b1 = Vector3f(-a.z(), 0.0f, a.x()) * inverseSqrt(a.x() * a.x() + a.z() * a.z());
    else
        b1 = Vector3f(0.0f, a.z(), -a.y()) * inverseSqrt(a.y() * a.y() + a.z() * a.z());
    b2 = a.cross(b1);
}

Surface::~Surface() = default;

// --- plane ---------------------------------------------------------------------------

PlaneSurface::PlaneSurface(const Vector3f& p, const Vector3f& n)
    : point(p)
    , normal(n.norm() > 0.0f ? Vector3f(n.normalized()) : Vector3f::Zero())
{
}

float PlaneSurface::intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const
{
    const Vector3f d = e - s;
    const float den = d.dot(normal);
    // Parallel to the plane, or no segment at all.
    if (den == 0.0f)
        return noHit;
    const float t = -normal.dot(s - point) / den;
    if (!(t >= 0.0f && t <= 1.0f))
        return noHit;
    hit = s + t * d;
    return surfacesChecked(pointDistance(hit, s));
}

Vector3f PlaneSurface::normalAt(const Vector3f& /*p*/) const
{
    return normal;
}

Vector3f PlaneSurface::projectToSurface(const Vector3f& p) const
{
    return p - (p - point).dot(normal) * normal;
}

Vector3f PlaneSurface::projectToAxis(const Vector3f& p) const
{
    return projectToSurface(p);
}

std::unique_ptr<Surface> PlaneSurface::clone() const
{
    return std::make_unique<PlaneSurface>(*this);
}

// --- sphere --------------------------------------------------------------------------

SphereSurface::SphereSurface(const Vector3f& c, float r, bool far)
    : Surface(far)
    , centre(c)
    , radius(r)
{
}

float SphereSurface::intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const
{
    const float length = pointDistance(e, s);
    if (!(length > 0.0f))
        return noHit;
    const Vector3f u = (e - s) / length;
    const Vector3f l = centre - s;
    const float m = l.dot(u);
    const float l2 = l.squaredNorm();
    const float r2 = radius * radius;
    // The sphere lies behind a start outside it.
    if (m < 0.0f && r2 < l2)
        return noHit;
    // The line passes beside it.
    if (r2 < l2 - m * m)
        return noHit;
    const float q = std::sqrt(r2 - (l2 - m * m));
    const bool inside = l2 <= r2;
    const float t = inside != farSide ? m + q : m - q;
    hit = s + t * u;
    return surfacesChecked(pointDistance(hit, s));
}

Vector3f SphereSurface::normalAt(const Vector3f& p) const
{
    const float length = pointDistance(p, centre);
    if (!(length > 0.0f))
        return Vector3f::UnitZ();
    return (p - centre) / length;
}

Vector3f SphereSurface::projectToSurface(const Vector3f& p) const
{
    return centre + radius * normalAt(p);
}

Vector3f SphereSurface::projectToAxis(const Vector3f& /*p*/) const
{
    return centre;
}

std::unique_ptr<Surface> SphereSurface::clone() const
{
    return std::make_unique<SphereSurface>(*this);
}

// --- cylinder ------------------------------------------------------------------------

CylinderSurface::CylinderSurface(const Vector3f& a, const Vector3f& b, float r, bool far)
    : Surface(far)
    , axisPoint1(a)
    , axisPoint2(b)
    , radius(r)
{
}

Vector3f CylinderSurface::projectToAxis(const Vector3f& p) const
{
    const float length = pointDistance(axisPoint2, axisPoint1);
    if (!(length > 0.0f))
        return axisPoint1;
    const Vector3f a = (axisPoint2 - axisPoint1) / length;
    return axisPoint1 + a * (p - axisPoint1).dot(a);
}

Vector3f CylinderSurface::normalAt(const Vector3f& p) const
{
    const Vector3f x = projectToAxis(p);
    const float length = pointDistance(p, x);
    if (length > 0.0f)
        return (p - x) / length;
    const float axisLength = pointDistance(axisPoint2, axisPoint1);
    return axisLength > 0.0f ? surfacesPerpendicular((axisPoint2 - axisPoint1) / axisLength) : Vector3f::UnitZ();
}

Vector3f CylinderSurface::projectToSurface(const Vector3f& p) const
{
    return projectToAxis(p) + radius * normalAt(p);
}

int CylinderSurface::rayParameters(const Vector3f& s, const Vector3f& dir, float t[2]) const
{
    const float axisLength = pointDistance(axisPoint2, axisPoint1);
    // No axis, no wall.
    if (!(axisLength > 0.0f))
        return 0;
    const Vector3f a = (axisPoint2 - axisPoint1) / axisLength;
    const float h = axisLength * capFactor;
    Vector3f b1;
    Vector3f b2;
    perpendicularBasis(a, b1, b2);
    const Vector3f w = s - axisPoint1;
    const float o = w.dot(a);
    const float d = w.dot(b1);
    const float m = w.dot(b2);
    const float along = dir.dot(a);
    const float e = dir.dot(b1);
    const float n = dir.dot(b2);
    const float r2 = radius * radius;

    if (std::abs(along) >= parallelLimit) {
        if (d * d + m * m > r2)
            return 0;
        t[0] = along > 0.0f ? -o - h : o - h;
        t[1] = along > 0.0f ? h - o : o + h;
        return 2;
    }
    // The side: (e t + d)^2 + (n t + m)^2 = r^2.
    const float b = e * d + m * n;
    const float a2 = e * e + n * n;
    const float disc = b * b - a2 * (d * d + m * m - r2);
    if (std::abs(along) <= epsilon) {
        if (std::abs(o) > h || disc < 0.0f)
            return 0;
        if (disc <= epsilon) {
            t[0] = -b / a2;
            return 1;
        }
        const float root = std::sqrt(disc);
        t[0] = (surfacesOne / a2) * (-b - root);
        t[1] = (surfacesOne / a2) * (root - b);
        return 2;
    }
    int count = 0;
    const float tLow = (-o - h) / along;
    const float tHigh = (h - o) / along;
    const auto radial2 = [&](float p) { return (e * p + d) * (e * p + d) + (n * p + m) * (n * p + m); };
    if (radial2(tLow) <= r2)
        t[count++] = tLow;
    if (radial2(tHigh) <= r2)
        t[count++] = tHigh;
    const float low = std::min(tLow, tHigh);
    const float high = std::max(tLow, tHigh);
    const auto addRoot = [&](float root) {
        if (count < 2 && root >= low && root <= high)
            t[count++] = root;
    };
    if (disc > epsilon) {
        const float root = std::sqrt(disc);
        addRoot((-b - root) / a2);
        addRoot((-b + root) / a2);
    } else if (disc >= 0.0f) {
        addRoot(-b / a2);
    }
    if (count == 2 && t[1] < t[0])
        std::swap(t[0], t[1]);
    return count;
}

float CylinderSurface::intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const
{
    const float length = pointDistance(e, s);
    if (!(length > 0.0f))
        return noHit;
    const Vector3f dir = (e - s) / length;
    float t[2] = {0.0f, 0.0f};
    const int count = rayParameters(s, dir, t);
    // A ray leaving the wall does not meet it again at once.
    float kept[2] = {0.0f, 0.0f};
    int keptCount = 0;
    for (int k = 0; k < count; ++k) {
        if (t[k] > capFactor)
            kept[keptCount++] = t[k];
    }
    if (keptCount == 0)
        return noHit;
    float chosen = kept[0];
    if (keptCount == 2) {
        const float nearer = std::min(kept[0], kept[1]);
        const float farther = std::max(kept[0], kept[1]);
        chosen = farSide ? farther : nearer;
    }
    hit = s + chosen * dir;
    return surfacesChecked(pointDistance(hit, s));
}

std::unique_ptr<Surface> CylinderSurface::clone() const
{
    return std::make_unique<CylinderSurface>(*this);
}

} // namespace hmi::geometry::tracing
