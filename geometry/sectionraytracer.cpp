/*
 * Lays out target points in the pipe wall, finds for each the sound path to the aperture centre
 * and turns the usable paths into focal laws. The base class's solve reaches sortedRays through
 * generateRays and then assignLaws through fillLaws, with the ray list passing between them.
 * sortedRays refills the two target lists before the collecting methods read them. A target counts
 * only if both ends of the element range reach it, and its ray becomes a law only once enough
 * active elements are traced.
 */
#include "geometry/sectionraytracer.h"

#include "geometry/pathconstants.h"

#include "base/planegeometry.h"

#include <algorithm>
#include <cmath>

namespace hmi::geometry {


SectionRayTracer::SectionRayTracer(const SolverContext& context) : SectionSolverBase(context) {}

double SectionRayTracer::arcOrigin() const
{
    // Arc lengths become angles by division by the outer radius: at a radius of 50, a distance of
    // 5 from the front edge puts the origin 0.1 rad below the top angle.
    const focal::LawSetup& s = setup();
    const double fromFrontEdge = std::fabs(s.arcOffset) - pathconstants::halfArcFraction * s.arcWidth;
    return pathconstants::topPolarAngle - fromFrontEdge / m_outerRadius;
}

bool SectionRayTracer::isBeyondArc(double angle) const
{
    const double halfArc = pathconstants::halfArcFraction * setup().arcWidth;
    return (angle - pathconstants::topPolarAngle) * m_outerRadius + halfArc < 0;
}

void SectionRayTracer::rebuildTargets()
{
    const focal::LawSetup& s = setup();
    m_directTargets.clear();
    m_skipTargets.clear();
    const double origin = arcOrigin();
    for (int i = 0; i < s.sectionArcCount; ++i) {
        const Vector2 p = fromPolar(origin + i * s.sectionPitch / m_outerRadius, m_outerRadius);
        m_directTargets.append(p);
        m_skipTargets.append(p);
    }
    const int n = s.sectionDepthCount;
    // Both ends of the wall line are left out: step 0 would repeat the arc's origin, and step n -
    // 1 is the inner surface point added below. A wall of 8 with n = 5 gives depths 2, 4 and 6;
    // for n of 2 or less the loop does not run, so n - 1 is never a zero divisor.
    for (int j = 1; j <= n - 2; ++j) {
        const Vector2 p = fromPolar(origin, m_outerRadius - j * s.wallThickness / (n - 1));
        m_directTargets.append(p);
        m_skipTargets.append(p);
    }
    // Only the direct list gets this point, because on the inner circle innerTangentBracket
    // shrinks to no width and leaves no reflection to search for.
    m_directTargets.append(fromPolar(origin, m_innerRadius));
}

bool SectionRayTracer::lineOfSight(double theta, const Vector2& point) const
{
    const Vector2 surface = fromPolar(theta, m_outerRadius);
    for (const Vector2& crossing : segmentCircleIntersections(Vector2::Zero(), m_innerRadius, surface, point)) {
        // A crossing close to either end counts as a touch; a target on the inner circle needs
        // this, since its own segment meets the circle there.
        if ((crossing - surface).squaredNorm() > pathconstants::lineOfSightDistanceSquared
            && (crossing - point).squaredNorm() > pathconstants::lineOfSightDistanceSquared)
            return false;
    }
    return true;
}

double SectionRayTracer::directLowerBound(const Vector2& point) const
{
    // A target laid on the outer circle can come out a rounding beyond the radius, so the tangent
    // limit applies only when a step may really have moved the focus point outside.
    return setup().sectionStep > 0 && point.norm() > m_outerRadius ? tangentLimit(point) : m_minEntryAngle;
}

bool SectionRayTracer::reachesDirectly(const Vector2& wedgePoint, const Vector2& point) const
{
    const std::optional<double> root = searchRoot(directRay(point, wedgePoint), directLowerBound(point),
                                                  m_maxEntryAngle);
    return root && lineOfSight(*root, point);
}

std::pair<double, double> SectionRayTracer::innerTangentBracket(const Vector2& point) const
{
    const double lower = std::atan2(point.y(), point.x()) + pathconstants::innerBracketMargin;
    // Seen from the axis, the tangent from a point at distance d touches the inner circle of
    // radius r at acos(r / d) from the point's own polar angle, which is the top angle less the
    // asin. For r = 40 and d = 50 that is 36.9 degrees. A point inside the inner circle has no
    // such tangent.
    return {lower, pathconstants::topPolarAngle - std::asin(m_innerRadius / point.norm()) + lower};
}

bool SectionRayTracer::reachesViaInnerWall(const Vector2& wedgePoint, const Vector2& point) const
{
    const auto [lower, upper] = innerTangentBracket(point);
    return searchRoot(skipRay(point, wedgePoint), lower, upper).has_value();
}

void SectionRayTracer::advanceRay(SectionRay& ray) const
{
    const double step = setup().sectionStep;
    // The point is set from start but the path is added to, so a ray may be advanced only once: a
    // second call would lengthen the path without moving the point.
    ray.current = ray.start + step * ray.evaluation.direction;
    ray.evaluation.partPath += step;
    ray.evaluation.partTime = ray.evaluation.partPath / m_partVelocity;
}

SectionRayTracer::RayEnds SectionRayTracer::rayEnds() const
{
    const focal::LawSetup& s = setup();
    return {toSection(table()[0].sides[referenceSide].apertureCentre), elementInSection(s.firstElementA),
            elementInSection(s.lastElementA)};
}

void SectionRayTracer::collectDirectRays(SectionRays& rays, const RayEnds& ends) const
{
    for (const Vector2& p : m_directTargets) {
        if (!reachesDirectly(ends.firstElement, p) || !reachesDirectly(ends.lastElement, p))
            continue;
        const DirectRayFunction function = directRay(p, ends.aperture);
        // A target both element ends reach but the aperture centre does not is skipped
        // like one they cannot reach.
        const std::optional<double> root = searchRoot(function, m_minEntryAngle, m_maxEntryAngle);
        if (!root || !lineOfSight(*root, p))
            continue;
        SectionRay ray{p, p, function.result(*root), 0};
        if (setup().sectionStep > 0)
            advanceRay(ray);
        rays.push_back(ray);
    }
}

void SectionRayTracer::collectSkipRays(SectionRays& rays, const RayEnds& ends, double limit) const
{
    for (const Vector2& p : m_skipTargets) {
        if (!reachesViaInnerWall(ends.firstElement, p) || !reachesViaInnerWall(ends.lastElement, p))
            continue;
        const auto [lower, upper] = innerTangentBracket(p);
        const SkipRayFunction function = skipRay(p, ends.aperture);
        const std::optional<double> root = searchRoot(function, lower, upper);
        if (!root)
            continue;
        SectionRay ray{p, p, function.result(*root), 1};
        if (setup().sectionStep > 0)
            advanceRay(ray);
        // With direct rays at 0.7 and 0.9 rad, a skip ray at 0.65 is kept and one at 0.7 dropped,
        // so after sorting the skip rays precede the direct ones.
        if (ray.evaluation.rayAngle < limit)
            rays.push_back(ray);
    }
}

SectionRays SectionRayTracer::collectRays() const
{
    const RayEnds ends = rayEnds();
    SectionRays rays;
    collectDirectRays(rays, ends);
    double limit = pathconstants::skipAngleLimitWithoutDirectRay;
    if (!rays.empty()) {
        limit = std::min_element(rays.begin(), rays.end(), [](const SectionRay& a, const SectionRay& b) {
                    return a.evaluation.rayAngle < b.evaluation.rayAngle;
                })->evaluation.rayAngle;
    }
    collectSkipRays(rays, ends, limit);
    return rays;
}

SectionRays SectionRayTracer::sortedRays()
{
    rebuildTargets();
    SectionRays rays = collectRays();
    std::sort(rays.begin(), rays.end(), [](const SectionRay& a, const SectionRay& b) {
        return a.evaluation.rayAngle < b.evaluation.rayAngle;
    });
    return rays;
}

void SectionRayTracer::assignLaws(const SectionRays& rays)
{
    const focal::LawSetup& s = setup();
    focal::LawTable& laws = table();
    int filled = 0;
    for (const SectionRay& ray : rays) {
        // The table holds a law per target of both lists; without wall points the direct
        // list has one target more than that.
        if (filled >= laws.size())
            break;
        const double angle = ray.evaluation.rayAngle;
        // Both ends of the range are excluded, and the negated form also drops an angle that is
        // not a number.
        if (!(s.angleStart < angle && angle < s.angleEnd))
            continue;
        focal::LawSide& side = laws[filled].sides[referenceSide];
        bool traced = false;
        if (ray.kind == 0) {
            DirectRayFunction function = directRay(ray.current, Vector2::Zero());
            traced = traceElements(side, function, ray, directLowerBound(ray.current), m_maxEntryAngle, true);
        } else {
            const auto [lower, upper] = innerTangentBracket(ray.current);
            SkipRayFunction function = skipRay(ray.current, Vector2::Zero());
            traced = traceElements(side, function, ray, lower, upper, false);
        }
        side.pathKind = ray.kind;
        // A ray that fails leaves the count alone, so the next ray writes over the same law.
        if (traced)
            ++filled;
    }
    laws.resize(filled);
    resizeElementPaths();
}

bool SectionRayTracer::traceElements(focal::LawSide& side, SurfaceRayFunction& function, const SectionRay& ray,
                                     double lower, double upper, bool requireSight) const
{
    side.focalPoint = fromSection(ray.current);
    side.targetPoint = fromSection(ray.start);
    int active = 0;
    int traced = 0;
    const int elements = std::min(int(side.elements.size()), elementCount());
    for (int e = 0; e < elements; ++e) {
        focal::ElementPath& path = side.elements[e];
        if (!path.active)
            continue;
        ++active;
        function.setWedgePoint(elementInSection(e));
        // A failed search throws and ends the whole solve; only a blocked line of sight skips a
        // single element.
        const double theta = traceRoot(function, lower, upper);
        if (requireSight && !lineOfSight(theta, ray.start))
            continue;
        ++traced;
        const RayEvaluation r = function.result(theta);
        path.interfacePoint = fromSection(r.surfacePoint);
        path.extraPoint = fromSection(r.innerPoint);
        path.elementCentre = elementCentre(e);
        path.pathLength = r.partPath;
    }
    fillLawSide(side, ray);
    if (setup().sectionStep <= 0)
        return traced == active;
    // With a step, part of the elements is enough: of 16 active ones at least 10 must be traced,
    // since 16 / 2 + 1 is 9 and the comparison is strict.
    return traced > active / 2 + 1;
}

} // namespace hmi::geometry
