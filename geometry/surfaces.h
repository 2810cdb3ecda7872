#pragma once
// The walls a ray tracer reflects on: planes for plate walls, spheres, and closed
// cylinders for pipe walls. Each answers where a segment first meets it, the wall
// normal at a point and the nearest points of the wall and of its axis, and clones
// itself so that a tracer can be copied. Coordinates are the scene's, in floats.

#include "base/numeric.h"

#include <memory>

namespace hmi::geometry::tracing {

// What intersect answers when the segment does not meet the wall; never a distance.
inline constexpr float noHit = -1.0f;

class Surface
{
public:
    explicit Surface(bool farSide = false)
        : farSide(farSide)
    {
    }
    virtual ~Surface();

    // The distance from s to where the segment s..e meets the wall, the point in hit;
    // noHit when it does not. Nothing but noHit and finite distances is answered.
    virtual float intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const = 0;
    // The unit normal of the wall at (or nearest to) p.
    virtual Vector3f normalAt(const Vector3f& p) const = 0;
    virtual Vector3f projectToSurface(const Vector3f& p) const = 0;
    virtual Vector3f projectToAxis(const Vector3f& p) const = 0;
    virtual std::unique_ptr<Surface> clone() const = 0;

    // Where a wall can be crossed twice, the far crossing instead of the near one (the
    // outer wall of a pipe).
    bool farSide = false;
};

// The plane through point with the unit normal.
class PlaneSurface : public Surface
{
public:
    // The normal is normalised; a zero normal leaves a plane that nothing hits.
    PlaneSurface(const Vector3f& point, const Vector3f& normal);
    float intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const override;
    Vector3f normalAt(const Vector3f& p) const override;
    Vector3f projectToSurface(const Vector3f& p) const override;
    // The plane has no axis: p's foot on the plane.
    Vector3f projectToAxis(const Vector3f& p) const override;
    std::unique_ptr<Surface> clone() const override;

    Vector3f point;
    Vector3f normal;
};

class SphereSurface : public Surface
{
public:
    SphereSurface(const Vector3f& centre, float radius, bool farSide = false);
    // The hit may lie beyond the segment's end: the segment gives the direction.
    float intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const override;
    Vector3f normalAt(const Vector3f& p) const override;
    Vector3f projectToSurface(const Vector3f& p) const override;
    // The centre.
    Vector3f projectToAxis(const Vector3f& p) const override;
    std::unique_ptr<Surface> clone() const override;

    Vector3f centre;
    float radius;
};

// The cylinder of the radius about the axis through axisPoint1 towards axisPoint2,
// closed by two discs at capFactor |axisPoint2 - axisPoint1| on either side of
// axisPoint1. Coincident axis points leave a cylinder that nothing hits.
class CylinderSurface : public Surface
{
public:
    CylinderSurface(const Vector3f& axisPoint1, const Vector3f& axisPoint2, float radius, bool farSide = false);
    float intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const override;
    Vector3f normalAt(const Vector3f& p) const override;
    Vector3f projectToSurface(const Vector3f& p) const override;
    Vector3f projectToAxis(const Vector3f& p) const override;
    std::unique_ptr<Surface> clone() const override;

    // Up to two parameters t, ascending, where the line s + t dir (dir of unit length)
    // meets the closed cylinder; answers their count.
    int rayParameters(const Vector3f& s, const Vector3f& dir, float t[2]) const;

    // The half length in axis lengths, and the least ray parameter of a hit (a ray
    // leaving the wall does not meet it again at once).
    static constexpr float capFactor = 0.5f;
    // |dir . axis| from which a ray runs along the axis.
    static constexpr float parallelLimit = 0.9999f;
    // A vanishing discriminant, and a ray across the axis.
    static constexpr float epsilon = 1e-6f;

    Vector3f axisPoint1;
    Vector3f axisPoint2;
    float radius;
};

// ONE / sqrt(x).
float inverseSqrt(float x);
// Two unit vectors perpendicular to the unit vector a and to each other.
void perpendicularBasis(const Vector3f& a, Vector3f& b1, Vector3f& b2);

} // namespace hmi::geometry::tracing
