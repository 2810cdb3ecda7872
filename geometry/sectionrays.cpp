/*
 * Works out, in a plane section centred on the origin, how far a ray that leaves a start point in
 * the part and refracts at the outer circle passes from a given wedge point. An angle theta picks
 * the point where the ray meets a circle: the outer one for the direct ray, the inner one for the
 * ray reflected there first. The signed miss distance is zero where the ray hits the wedge point,
 * and result() then gives the path, times and angles for such a theta.
 */
#include "geometry/sectionrays.h"

#include "geometry/focallaws.h"
#include "geometry/pathconstants.h"

#include "base/basicvalues.h"
#include "base/planegeometry.h"

#include <algorithm>
#include <cmath>

namespace hmi::geometry {

namespace {

// One count per thread, so reading or resetting it concerns the calling thread's evaluations
// alone.
thread_local quint64 sectionraysEvaluations = 0;

[[noreturn]] void sectionraysNoRefraction()
{
    // Without a refracted ray there is no miss distance to return, so the evaluation ends by
    // exception.
    throw focal::LawStatus{focal::NoSectionRay, 0, 0};
}

Vector2 sectionraysRefracted(const Vector2& direction, const Vector2& normal, double ratio)
{
    const Refraction refracted = refract2(direction, normal, ratio);
    if (!refracted.valid)
        sectionraysNoRefraction();
    return refracted.direction;
}

} // namespace

SurfaceRayFunction::SurfaceRayFunction(double outerRadius, const Vector2& start, const Vector2& wedgePoint,
                                       double velocityRatio, double partVelocity, double wedgeVelocity)
    : m_outerRadius(outerRadius)
    , m_start(start)
    , m_wedgePoint(wedgePoint)
    , m_velocityRatio(velocityRatio)
    , m_partVelocity(partVelocity)
    , m_wedgeVelocity(wedgeVelocity)
{
}

double SurfaceRayFunction::operator()(double theta) const
{
    // Counted before evaluating, so a theta that throws counts too; result() adds nothing.
    ++sectionraysEvaluations;
    return evaluate(theta);
}

quint64 rayEvaluationCount()
{
    return sectionraysEvaluations;
}

void resetRayEvaluationCount()
{
    sectionraysEvaluations = 0;
}

int crossSign(const Vector2& a, const Vector2& b)
{
    const double cross = cross2d(a, b);
    // Gives 1, 0 or -1; a NaN cross product gives 0.
    return (cross > 0) - (cross < 0);
}

double signedLineDistance(const Vector2& p, const Vector2& d, const Vector2& q)
{
    // The projection holds only for a d of unit length. With p (0, 0), d (1, 0) and q (3, 2) the
    // foot is (3, 0) and the distance 2; q (3, -2) gives the opposite sign.
    const Vector2 foot = p + (q - p).dot(d) * d;
    return crossSign(q - p, d) * (q - foot).norm();
}

double DirectRayFunction::evaluate(double theta) const
{
    const Vector2 radial(std::cos(theta), std::sin(theta));
    const Vector2 surface = m_outerRadius * radial;
    const Vector2 leg = surface - m_start;
    // Too short a leg has no usable direction to normalise, so the line runs straight out along
    // the radius.
    if (leg.squaredNorm() < pathconstants::onSurfaceDistanceSquared)
        return signedLineDistance(surface, radial, m_wedgePoint);
    const Vector2 refracted = sectionraysRefracted(leg.normalized(), -radial, m_velocityRatio);
    return signedLineDistance(surface, refracted, m_wedgePoint);
}

RayEvaluation DirectRayFunction::result(double theta) const
{
    const Vector2 radial(std::cos(theta), std::sin(theta));
    const Vector2 surface = m_outerRadius * radial;
    RayEvaluation r;
    r.partPath = (m_start - surface).norm();
    r.partTime = r.partPath / m_partVelocity;
    // A straight line to the wedge point, without refraction: it is the ray's real leg only where
    // evaluate() gives zero.
    r.wedgeTime = (m_wedgePoint - surface).norm() / m_wedgeVelocity;
    r.surfacePoint = surface;
    // A start on the surface has no leg: the radial line stands in, as in evaluate.
    r.direction = r.partPath * r.partPath < pathconstants::onSurfaceDistanceSquared
                      ? Vector2(-radial)
                      : Vector2((m_start - surface) / r.partPath);
    // Rounding can push the dot product just past 1, where acos would give NaN.
    r.rayAngle = std::acos(std::clamp(r.direction.dot(-radial), -1.0, 1.0));
    r.markerPoint = surface
                    + pathconstants::directMarkerFactor * m_outerRadius
                          * Vector2(std::cos(r.rayAngle), std::sin(r.rayAngle));
    return r;
}

SkipRayFunction::SkipRayFunction(double outerRadius, double innerRadius, const Vector2& start,
                                 const Vector2& wedgePoint, double velocityRatio, double partVelocity,
                                 double wedgeVelocity)
    : SurfaceRayFunction(outerRadius, start, wedgePoint, velocityRatio, partVelocity, wedgeVelocity)
    , m_innerRadius(innerRadius)
{
}

SkipRayFunction::Legs SkipRayFunction::legs(double theta) const
{
    const Vector2 radial(std::cos(theta), std::sin(theta));
    Legs l;
    l.inner = m_innerRadius * radial;
    const Vector2 incoming = (l.inner - m_start).normalized();
    l.reflected = reflect2(incoming, radial);
    // The circle is centred on the origin, so the normalised exit point also serves as its outward
    // normal.
    l.exit = checkedValue(firstForwardIntersection(Vector2::Zero(), m_outerRadius, l.inner, l.reflected));
    return l;
}

double SkipRayFunction::evaluate(double theta) const
{
    const Legs l = legs(theta);
    const Vector2 refracted = sectionraysRefracted(l.reflected, -l.exit.normalized(), m_velocityRatio);
    return signedLineDistance(l.exit, refracted, m_wedgePoint);
}

RayEvaluation SkipRayFunction::result(double theta) const
{
    const Legs l = legs(theta);
    RayEvaluation r;
    // With radii 50 and 40, theta 0 and a start at (50, 0), the ray goes in to (40, 0) and back
    // out: 10 + 10 = 20.
    r.partPath = (m_start - l.inner).norm() + (l.exit - l.inner).norm();
    r.partTime = r.partPath / m_partVelocity;
    r.wedgeTime = (m_wedgePoint - l.exit).norm() / m_wedgeVelocity;
    r.surfacePoint = l.exit;
    r.innerPoint = l.inner;
    r.markerPoint = l.exit + pathconstants::skipMarkerFactor * (l.inner - l.exit);
    // Both vectors point outwards here and inwards in the direct ray, which measures the same
    // angle to the normal.
    r.rayAngle = std::acos(std::clamp(l.reflected.dot(l.exit.normalized()), -1.0, 1.0));
    r.direction = (m_start - l.inner).normalized();
    return r;
}

} // namespace hmi::geometry
