/*
 * Works out focal laws in the plane across the pipe axis and writes them back in probe
 * coordinates. The constructor fixes the plane's frame, the velocities and the range of entry
 * angles, which the other methods share. solve checks its input, lets a subclass make rays and
 * fill laws from them, then sets the y coordinates and copies side 1 to side 0. SectionSolver
 * makes a ray for each reachable sweep angle by turning a simple path about the axis to the
 * aperture centre, and then searches the active elements' own paths to the same target unless the
 * side is unfocused.
 */
#include "geometry/sectionsolver.h"

#include "geometry/pathconstants.h"

#include "base/basicvalues.h"
#include "base/planegeometry.h"

#include <cmath>
#include <stdexcept>

namespace hmi::geometry {

namespace {

constexpr double sectionsolverDegreesPerRadian = 180.0 / M_PI;
// An angle of a sweep this fraction of a step past its end still lies on it.
constexpr double sectionsolverStepMargin = 1e-6;

// A positive angle turns counter-clockwise about the pipe axis: a quarter turn takes (0, R) to
// (-R, 0). The distance from the axis is kept, so a surface point stays on the surface.
Vector2 sectionsolverTurned(const Vector2& point, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {c * point.x() - s * point.y(), s * point.x() + c * point.y()};
}

// The signed angle that turns a onto b about the section's normal.
double sectionsolverAngleFromTo(const Vector2& a, const Vector2& b)
{
    // Both arguments carry the same factor |a||b|, so the vectors need not have unit length; the
    // result lies between -pi and pi.
    return std::atan2(cross2d(a, b), a.dot(b));
}

} // namespace

SectionSolverBase::SectionSolverBase(const SolverContext& context) : FocalPointSolver(context)
{
    const focal::LawSetup& s = setup();
    const SolverProbe& reference = referenceProbe();
    m_outerRadius = s.outerRadius;
    m_innerRadius = s.outerRadius - s.wallThickness;
    m_partVelocity = s.partVelocity;
    m_wedgeVelocity = reference.setup->wedgeVelocity;
    m_velocityRatio = m_wedgeVelocity / m_partVelocity;
    if (const GeometryRecord* geometry = reference.geometry) {
        const Vector3& p0 = geometry->corners[0];
        const Vector3& p1 = geometry->corners[1];
        m_axisX = 0.5 * (p0.x() - p1.x());
        m_sectionY = p0.y();
        // This height puts the contact corners on the outer circle: a half length of 10 with a
        // radius of 50 gives about 48.99. The half length must not exceed the radius, or the root
        // is not a number.
        m_axisDepth = std::sqrt(m_outerRadius * m_outerRadius - m_axisX * m_axisX);
        // The angle is measured from the negative x axis, so a corner gets the polar angle of its
        // mirror image. Corners at x = 10 and -10 on a radius of 50 give 1.77 and 1.37 rad, the
        // same pair as their polar angles, which min and max then order.
        const auto entryAngle = [](const Vector2& p) { return std::acos(-p.x() / p.norm()); };
        const double a0 = entryAngle(toSection(p0));
        const double a1 = entryAngle(toSection(p1));
        m_minEntryAngle = std::min(a0, a1);
        m_maxEntryAngle = std::max(a0, a1);
    }
}

Vector2 SectionSolverBase::toSection(const Vector3& point) const
{
    return {point.x() - m_axisX, m_axisDepth - point.z()};
}

// Undoes toSection except for y, which the plane does not carry: the first corner's y stands in
// until placeAtSectionY replaces it.
Vector3 SectionSolverBase::fromSection(const Vector2& point) const
{
    return {point.x() + m_axisX, m_sectionY, m_axisDepth - point.y()};
}

double SectionSolverBase::tangentLimit(const Vector2& point) const
{
    // Seen from the axis, the tangent points of a point at distance d lie acos(R / d) to either
    // side of its polar angle, 36.9 degrees for R = 40 and d = 50. A point inside the circle has
    // none, so the callers here test the distance first.
    const double farTangent =
        std::atan2(point.y(), point.x()) + pathconstants::tangentQuarterTurn - std::asin(m_outerRadius / point.norm());
    return std::max(farTangent, m_minEntryAngle) + pathconstants::tangentMargin;
}

std::optional<double> SectionSolverBase::searchRoot(const SurfaceRayFunction& function, double lower, double upper)
{
    try {
        return findRootBrent(function, lower, upper, pathconstants::rootTolerance, pathconstants::rootIterations);
    } catch (const std::logic_error&) {
        // Only std::logic_error and its subclasses mean that there is no root; any other exception
        // goes on to the caller.
        return std::nullopt;
    }
}

double SectionSolverBase::traceRoot(const SurfaceRayFunction& function, double lower, double upper)
{
    // The reachability tests try only the two end elements, so an element between them can still
    // fail here, and that ends the whole solve.
    const std::optional<double> root = searchRoot(function, lower, upper);
    if (!root)
        throw focal::LawStatus{focal::SolverLimit, referenceSide, 0};
    return *root;
}

void SectionSolverBase::solve()
{
    focal::LawTable& laws = table();
    // Later steps read law 0 and the reference geometry without testing for them again.
    if (laws.isEmpty() || !referenceProbe().geometry)
        throw focal::LawStatus{focal::NoLaws, 0, 0};
    const Vector2 aperture = toSection(laws[0].sides[referenceSide].apertureCentre);
    if (aperture.norm() < m_outerRadius)
        throw focal::LawStatus{focal::AngleUnreachable, 0, 0};
    const SectionRays rays = generateRays();
    fillLaws(rays);
    // A sweep none of whose targets can be reached is no result, even with its steps all
    // checked.
    if (laws.isEmpty())
        throw focal::LawStatus{focal::NoLaws, 0, 0};
    // The y values must be set before the copy, or side 0 would keep the ones fromSection wrote.
    placeAtSectionY();
    copySide1ToSide0();
}

void SectionSolverBase::fillLawSide(focal::LawSide& side, const SectionRay& ray) const
{
    const RayEvaluation& e = ray.evaluation;
    side.exitPoint = fromSection(e.surfacePoint);
    // A direct ray's inner point is (0, 0), which becomes the pipe axis in probe coordinates, not
    // the probe's origin.
    side.reflectionPoint = fromSection(e.innerPoint);
    side.markerPoint = fromSection(e.markerPoint);
    side.refractedAngle = e.rayAngle;
    side.refractedAngleDeg = e.rayAngle * sectionsolverDegreesPerRadian;
    // By Snell's law the sines scale with the velocities: 45 degrees in the part, with 2400 in the
    // wedge and 3200 in the part, gives about 32 degrees in the wedge.
    side.incidenceAngle = std::asin(std::sin(e.rayAngle) * m_wedgeVelocity / m_partVelocity);
    side.incidenceAngleDeg = side.incidenceAngle * sectionsolverDegreesPerRadian;
    side.partPath = e.partPath;
}

void SectionSolverBase::resizeElementPaths() const
{
    const int count = int(probe(0).setup->elementCount);
    for (focal::LawRecord& law : table()) {
        for (focal::LawSide& side : law.sides)
            side.elements.resize(count);
    }
}

int SectionSolverBase::elementCount() const
{
    return int(referenceProbe().geometry->elements.size());
}

const Vector3& SectionSolverBase::elementCentre(int element) const
{
    return referenceProbe().geometry->elements.at(element).centre;
}

Vector2 SectionSolverBase::elementInSection(int element) const
{
    return toSection(elementCentre(element));
}

DirectRayFunction SectionSolverBase::directRay(const Vector2& start, const Vector2& wedgePoint) const
{
    return DirectRayFunction(m_outerRadius, start, wedgePoint, m_velocityRatio, m_partVelocity, m_wedgeVelocity);
}

SkipRayFunction SectionSolverBase::skipRay(const Vector2& start, const Vector2& wedgePoint) const
{
    return SkipRayFunction(m_outerRadius, m_innerRadius, start, wedgePoint, m_velocityRatio, m_partVelocity,
                           m_wedgeVelocity);
}

void SectionSolverBase::placeAtSectionY() const
{
    const double y = referenceProbe().geometry->centre.y();
    for (focal::LawRecord& law : table()) {
        focal::LawSide& side = law.sides[referenceSide];
        for (Vector3* point :
             {&side.focalPoint, &side.targetPoint, &side.markerPoint, &side.exitPoint, &side.reflectionPoint})
            point->y() = y;
        for (focal::ElementPath& path : side.elements) {
            path.elementCentre.y() = y;
            path.interfacePoint.y() = y;
            path.extraPoint.y() = y;
        }
    }
}

void SectionSolverBase::copySide1ToSide0() const
{
    for (focal::LawRecord& law : table())
        law.sides[0] = law.sides[referenceSide];
}

SectionSolver::SectionSolver(const SolverContext& context, SectionTarget target)
    : SectionSolverBase(context), m_target(target)
{
}

double SectionSolver::signedSweepStep() const
{
    const focal::LawSetup& s = setup();
    // generateRays subtracts this step, so a rising sweep needs it negative: from 0.3 to 0.9 by
    // 0.1 it is -0.1, and law 2 gets 0.3 + 0.2 = 0.5.
    return s.angleStart > s.angleEnd ? s.angleStep : -s.angleStep;
}

Vector2 SectionSolver::targetAt(double angle) const
{
    const double f = setup().focalValue;
    // For a focal value of 10 at 30 degrees, a sound path target lies 5 across and 8.66 deep, a
    // true depth target 5.77 across and 10 deep.
    if (m_target == SectionTarget::SoundPath)
        return {f * std::sin(angle), m_outerRadius - f * std::cos(angle)};
    return {f * std::tan(angle), m_outerRadius - f};
}

bool SectionSolver::searchEntryAngle(const Vector2& wedgePoint, const Vector2& point) const
{
    const double lower = point.norm() > m_outerRadius ? tangentLimit(point) : m_minEntryAngle;
    // The tangent limit can lie past the wedge's arc, which leaves no angle to search.
    if (lower > m_maxEntryAngle)
        return false;
    return searchRoot(directRay(point, wedgePoint), lower, m_maxEntryAngle).has_value();
}

bool SectionSolver::canReachTarget(const Vector2& target) const
{
    const focal::LawSetup& s = setup();
    return searchEntryAngle(elementInSection(s.firstElementA), target)
           && searchEntryAngle(elementInSection(s.lastElementA), target);
}

std::pair<Vector2, Vector2> SectionSolver::alignPathToAperture(const Vector2& aperture, const Vector2& target,
                                                               double angle) const
{
    const double sine = std::sin(angle) * m_velocityRatio;
    if (!(std::fabs(sine) <= 1.0))
        throw focal::LawStatus{focal::NoSectionRay, 0, 0};
    const double wedgeAngle = std::asin(sine);
    const Vector2 top(0, m_outerRadius);
    // For a positive angle the part leg runs toward +x, so the wedge leg leads from the top point
    // back toward -x.
    const Vector2 back(-std::sin(wedgeAngle), std::cos(wedgeAngle));
    // The top point lies inside the aperture's circle, so the leg always meets it; a
    // miss could only come from values that are not finite.
    const OptionalPoint2D onCircle = firstForwardIntersection(Vector2::Zero(), aperture.norm(), top, back);
    if (!onCircle.set)
        throw focal::LawStatus{focal::SolverLimit, referenceSide, 0};
    // The surface circle is centred on the axis, so turning the whole path keeps its angles and
    // lengths while the end of the wedge leg moves onto the aperture centre.
    const double turn = sectionsolverAngleFromTo(onCircle.value, aperture);
    return {sectionsolverTurned(target, turn), sectionsolverTurned(top, turn)};
}

SectionRays SectionSolver::generateRays()
{
    const focal::LawSetup& s = setup();
    const Vector2 aperture = toSection(table()[0].sides[referenceSide].apertureCentre);
    const double step = signedSweepStep();
    SectionRays rays;
    const int count = table().size();
    for (int law = 0; law < count; ++law) {
        const double angle = s.angleStart - law * step;
        const auto [target, entry] = alignPathToAperture(aperture, targetAt(angle), angle);
        // Unreachable angles leave no gap in the table, because fillLaws gives the remaining rays
        // consecutive laws.
        if (!canReachTarget(target))
            continue;
        SectionRay ray;
        ray.start = target;
        ray.current = target;
        RayEvaluation& e = ray.evaluation;
        e.partPath = (target - entry).norm();
        e.partTime = e.partPath / m_partVelocity;
        e.wedgeTime = (aperture - entry).norm() / m_wedgeVelocity;
        e.surfacePoint = entry;
        e.markerPoint = target;
        e.rayAngle = angle;
        e.direction = (target - entry) / e.partPath;
        rays.push_back(ray);
    }
    return rays;
}

void SectionSolver::fillLaws(const SectionRays& rays)
{
    const focal::LawSetup& s = setup();
    focal::LawTable& laws = table();
    // The angles are the start plus whole steps, so a sweep of a whole number of steps
    // ends a rounding away from its end (0.3 + 6 * 0.1 is 0.9000000000000001): an angle
    // a small fraction of a step past the end is the end.
    const double margin = s.angleStep * sectionsolverStepMargin;
    int filled = 0;
    for (const SectionRay& ray : rays) {
        if (filled >= laws.size())
            break;
        const double angle = ray.evaluation.rayAngle;
        if (angle < s.angleStart - margin || angle > s.angleEnd + margin)
            continue;
        focal::LawSide& side = laws[filled].sides[referenceSide];
        DirectRayFunction function = directRay(ray.current, Vector2::Zero());
        // The element searches use the same bracket in which searchEntryAngle found the end
        // elements' roots.
        const double lower = ray.current.norm() > m_outerRadius ? tangentLimit(ray.current) : m_minEntryAngle;
        const double upper = m_maxEntryAngle;
        side.pathKind = 0;
        if (lower > upper)
            continue;
        traceLawSide(side, function, ray, lower, upper);
        ++filled;
    }
    laws.resize(filled);
    resizeElementPaths();
}

void SectionSolver::traceLawSide(focal::LawSide& side, DirectRayFunction& function, const SectionRay& ray,
                                 double lower, double upper) const
{
    side.focalPoint = fromSection(ray.current);
    side.targetPoint = side.focalPoint;
    const int elements = std::min(int(side.elements.size()), elementCount());
    for (int e = 0; e < elements; ++e) {
        focal::ElementPath& path = side.elements[e];
        if (!path.active)
            continue;
        path.elementCentre = elementCentre(e);
        if (!side.unfocused) {
            function.setWedgePoint(elementInSection(e));
            const RayEvaluation v = function.result(traceRoot(function, lower, upper));
            path.interfacePoint = fromSection(v.surfacePoint);
            path.extraPoint = fromSection(v.innerPoint);
            path.pathLength = v.partPath;
        } else {
            const double angle = ray.evaluation.rayAngle;
            const double f = setup().focalValue;
            const Vector2 target(f * std::sin(angle), m_outerRadius - f * std::cos(angle));
            // Only the turned entry point is used, and it does not depend on the target: the
            // element gets the entry point of a path at the law's own angle, without a root
            // search.
            path.interfacePoint = fromSection(alignPathToAperture(elementInSection(e), target, angle).second);
            path.pathLength = 0;
        }
    }
    fillLawSide(side, ray);
}

} // namespace hmi::geometry
