/*
 * Implements the plane, sphere and cylinder walls mostly as thin calls into the shared arithmetic
 * of the walls namespace. The sphere and cylinder turn a segment into a start and a unit direction
 * before the test, while the plane keeps the raw segment. Queries change no member, and the
 * cylinder derives its frame from its public fields on each call, so edits to them take effect at
 * once.
 */
#include "geometry/surfaces.h"

#include "geometry/surfaces_p.h"
#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>

#include <cmath>

namespace hmi::geometry::tracing {

namespace {

constexpr float surfacesOne = 1.0f;

} // namespace

// Needs x above zero: zero gives infinity and a negative x NaN.
float inverseSqrt(float x)
{
    return surfacesOne / std::sqrt(x);
}

// Pairing z with the larger of x and y keeps the root away from zero for a unit a. For a = (0, 1,
// 0) the first form would divide by zero; the second gives b1 = (0, 0, -1).
void perpendicularBasis(const Vector3f& a, Vector3f& b1, Vector3f& b2)
{
    if (std::abs(a.x()) >= std::abs(a.y()))
        b1 = Vector3f(-a.z(), 0.0f, a.x()) * inverseSqrt(a.x() * a.x() + a.z() * a.z());
    else
        b1 = Vector3f(0.0f, a.z(), -a.y()) * inverseSqrt(a.y() * a.y() + a.z() * a.z());
    // Already of unit length, as a and b1 are perpendicular unit vectors.
    b2 = a.cross(b1);
}

Surface::~Surface() = default;

// --- plane ---------------------------------------------------------------------------

PlaneSurface::PlaneSurface(const Vector3f& p, const Vector3f& n)
    : point(p)
    , normal(n.norm() > 0.0f ? Vector3f(n.normalized()) : Vector3f::Zero())
{
}

// The unnormalised e - s makes the parameter run from 0 to 1 over the segment, so hits past e are
// refused: from height 10 to height 5 above the plane, t is 2 and there is no hit.
float PlaneSurface::intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const
{
    return walls::planeIntersect(point, normal, s, e - s, hit);
}

Vector3f PlaneSurface::normalAt(const Vector3f& /*p*/) const
{
    return normal;
}

// Removes the signed distance along the normal; with a zero normal p comes back unchanged.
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
    // Coincident ends give no direction; written negated, the test also catches a NaN length.
    if (!(length > 0.0f))
        return noHit;
    return walls::sphereIntersect(centre, radius, farSide, s, walls::dividedBy(e - s, length), hit);
}

Vector3f SphereSurface::normalAt(const Vector3f& p) const
{
    return walls::sphereNormal(centre, p);
}

// At the centre the normal falls back to the z direction, so a point on the sphere is still
// answered.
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

// Not clamped to the end discs: p may project beyond them.
Vector3f CylinderSurface::projectToAxis(const Vector3f& p) const
{
    return walls::cylinderAxisPoint(walls::cylinderFrame(*this), p);
}

Vector3f CylinderSurface::normalAt(const Vector3f& p) const
{
    return walls::cylinderNormal(walls::cylinderFrame(*this), p);
}

// Moves radially to the side wall, never onto an end disc, even when a disc is nearer.
Vector3f CylinderSurface::projectToSurface(const Vector3f& p) const
{
    return projectToAxis(p) + radius * normalAt(p);
}

int CylinderSurface::rayParameters(const Vector3f& s, const Vector3f& dir, float t[2]) const
{
    return walls::cylinderRayParameters(walls::cylinderFrame(*this), s, dir, t);
}

// Crossings at 0.5 or less along the ray are dropped before the near or far one is chosen.
float CylinderSurface::intersect(const Vector3f& s, const Vector3f& e, Vector3f& hit) const
{
    const float length = pointDistance(e, s);
    if (!(length > 0.0f))
        return noHit;
    return walls::cylinderIntersect(walls::cylinderFrame(*this), s, walls::dividedBy(e - s, length), hit);
}

std::unique_ptr<Surface> CylinderSurface::clone() const
{
    return std::make_unique<CylinderSurface>(*this);
}

} // namespace hmi::geometry::tracing
