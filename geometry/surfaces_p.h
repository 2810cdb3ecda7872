#pragma once
// The arithmetic of the walls' tests, shared by the walls' own members and the ray
// tracer's inner loop. The tracer works a wall's fixed quantities out once per trace
// instead of once per test, and must get exactly the numbers the walls answer: both
// call these functions, so they compute the same operations in the same order.

#include "geometry/surfaces.h"
#include "geometry/vectorhelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

namespace hmi::geometry::tracing::walls {

// v / s. A division is the slowest step of a wall test; the packed form divides the three
// components at the cost of one, each rounded as the scalar division is.
inline Vector3f dividedBy(const Vector3f& v, float s)
{
#ifdef __SSE__
    alignas(16) float q[4];
    _mm_store_ps(q, _mm_div_ps(_mm_setr_ps(v.x(), v.y(), v.z(), 1.0f), _mm_set1_ps(s)));
    return {q[0], q[1], q[2]};
#else
    return v / s;
#endif
}

// a / s and b / s in one division, as dividedBy.
inline void dividedBy(float a, float b, float s, float& qa, float& qb)
{
#ifdef __SSE__
    alignas(16) float q[4];
    _mm_store_ps(q, _mm_div_ps(_mm_setr_ps(a, b, 1.0f, 1.0f), _mm_set1_ps(s)));
    qa = q[0];
    qb = q[1];
#else
    qa = a / s;
    qb = b / s;
#endif
}

// Only finite distances leave a wall; anything else is no hit.
inline float checkedDistance(float distance)
{
    return std::isfinite(distance) ? distance : noHit;
}

// The plane's test of the segment s..s + d.
inline float planeIntersect(const Vector3f& point, const Vector3f& normal, const Vector3f& s, const Vector3f& d,
                            Vector3f& hit)
{
    const float den = d.dot(normal);
    // Parallel to the plane, or no segment at all.
    if (den == 0.0f)
        return noHit;
    const float t = -normal.dot(s - point) / den;
    if (!(t >= 0.0f && t <= 1.0f))
        return noHit;
    hit = s + t * d;
    return checkedDistance(pointDistance(hit, s));
}

// The sphere's test of the ray from s along the unit vector u.
inline float sphereIntersect(const Vector3f& centre, float radius, bool farSide, const Vector3f& s, const Vector3f& u,
                             Vector3f& hit)
{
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
    return checkedDistance(pointDistance(hit, s));
}

inline Vector3f sphereNormal(const Vector3f& centre, const Vector3f& p)
{
    const float length = pointDistance(p, centre);
    if (!(length > 0.0f))
        return Vector3f::UnitZ();
    return dividedBy(p - centre, length);
}

// What every test of a cylinder needs of its axis.
struct CylinderFrame
{
    Vector3f origin = Vector3f::Zero();
    // Unit axis direction, and two unit vectors across it.
    Vector3f axis = Vector3f::Zero();
    Vector3f across1 = Vector3f::Zero();
    Vector3f across2 = Vector3f::Zero();
    float halfLength = 0.0f;
    float radius2 = 0.0f;
    // Coincident axis points: no axis, no wall.
    bool hasAxis = false;
    bool farSide = false;
};

inline CylinderFrame cylinderFrame(const CylinderSurface& cylinder)
{
    CylinderFrame frame;
    frame.origin = cylinder.axisPoint1;
    frame.radius2 = cylinder.radius * cylinder.radius;
    frame.farSide = cylinder.farSide;
    const float axisLength = pointDistance(cylinder.axisPoint2, cylinder.axisPoint1);
    if (!(axisLength > 0.0f))
        return frame;
    frame.hasAxis = true;
    frame.axis = (cylinder.axisPoint2 - cylinder.axisPoint1) / axisLength;
    frame.halfLength = axisLength * CylinderSurface::capFactor;
    perpendicularBasis(frame.axis, frame.across1, frame.across2);
    return frame;
}

inline Vector3f cylinderAxisPoint(const CylinderFrame& frame, const Vector3f& p)
{
    if (!frame.hasAxis)
        return frame.origin;
    return frame.origin + frame.axis * (p - frame.origin).dot(frame.axis);
}

inline Vector3f cylinderNormal(const CylinderFrame& frame, const Vector3f& p)
{
    const Vector3f x = cylinderAxisPoint(frame, p);
    const float length = pointDistance(p, x);
    if (length > 0.0f)
        return dividedBy(p - x, length);
    return frame.hasAxis ? frame.across1 : Vector3f::UnitZ();
}

// Up to two parameters t, ascending, where the line s + t dir (dir of unit length) meets
// the closed cylinder; answers their count.
inline int cylinderRayParameters(const CylinderFrame& frame, const Vector3f& s, const Vector3f& dir, float t[2])
{
    if (!frame.hasAxis)
        return 0;
    const float h = frame.halfLength;
    const Vector3f w = s - frame.origin;
    const float o = w.dot(frame.axis);
    const float d = w.dot(frame.across1);
    const float m = w.dot(frame.across2);
    const float along = dir.dot(frame.axis);
    const float e = dir.dot(frame.across1);
    const float n = dir.dot(frame.across2);
    const float r2 = frame.radius2;

    if (std::abs(along) >= CylinderSurface::parallelLimit) {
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
    if (std::abs(along) <= CylinderSurface::epsilon) {
        if (std::abs(o) > h || disc < 0.0f)
            return 0;
        if (disc <= CylinderSurface::epsilon) {
            t[0] = -b / a2;
            return 1;
        }
        const float root = std::sqrt(disc);
        t[0] = (1.0f / a2) * (-b - root);
        t[1] = (1.0f / a2) * (root - b);
        return 2;
    }
    int count = 0;
    float tLow;
    float tHigh;
    dividedBy(-o - h, h - o, along, tLow, tHigh);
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
    if (disc > CylinderSurface::epsilon) {
        const float root = std::sqrt(disc);
        float nearRoot;
        float farRoot;
        dividedBy(-b - root, -b + root, a2, nearRoot, farRoot);
        addRoot(nearRoot);
        addRoot(farRoot);
    } else if (disc >= 0.0f) {
        addRoot(-b / a2);
    }
    if (count == 2 && t[1] < t[0])
        std::swap(t[0], t[1]);
    return count;
}

// The cylinder's test of the ray from s along the unit vector dir.
inline float cylinderIntersect(const CylinderFrame& frame, const Vector3f& s, const Vector3f& dir, Vector3f& hit)
{
    float t[2] = {0.0f, 0.0f};
    const int count = cylinderRayParameters(frame, s, dir, t);
    // A ray leaving the wall does not meet it again at once.
    float kept[2] = {0.0f, 0.0f};
    int keptCount = 0;
    for (int k = 0; k < count; ++k) {
        if (t[k] > CylinderSurface::capFactor)
            kept[keptCount++] = t[k];
    }
    if (keptCount == 0)
        return noHit;
    float chosen = kept[0];
    if (keptCount == 2) {
        const float nearer = std::min(kept[0], kept[1]);
        const float farther = std::max(kept[0], kept[1]);
        chosen = frame.farSide ? farther : nearer;
    }
    hit = s + chosen * dir;
    return checkedDistance(pointDistance(hit, s));
}

} // namespace hmi::geometry::tracing::walls
