/*
 * Turns solved laws into the values stored per side: element entry points and path lengths, the
 * central ray's exit point, its angles, the part path and the near field. A side without a wedge
 * is measured straight from the elements to the focal point; a side with one sends each active
 * element, then the aperture centre, through traceRay to the surface model. Aperture centres,
 * active flags, focal points and, for wedge sides, a first exit point must already be in the
 * table. The first failing side ends the run, leaving what was written before it in place.
 */
#include "geometry/lawevaluator.h"

#include "geometry/focalpointsolver.h"
#include "geometry/lawapertures.h"
#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace hmi::geometry {

namespace {

constexpr double lawEvaluatorDegreesPerRadian = 180.0 / M_PI;

focal::LawStatus lawEvaluatorFailure(int code, int side)
{
    return focal::LawStatus{code, side, 0};
}

// acos of a cosine that rounding may have pushed just past +-1.
double lawEvaluatorAngle(const Vector3& u, const Vector3& v)
{
    // A zero-length vector makes this 0 / 0, which is not a number; the finite check at the end of
    // a side's evaluation turns that into a failure.
    return std::acos(std::clamp(u.dot(v) / (u.norm() * v.norm()), -1.0, 1.0));
}

// Everything an evaluation writes into a side; a value that is not finite means the
// side could not be evaluated, whatever step let it through.
bool lawEvaluatorSideFinite(const focal::LawSide& side)
{
    // Inactive elements are checked too, so a stale value that is not finite in one of them also
    // fails the side.
    for (const focal::ElementPath& path : side.elements) {
        if (!path.elementCentre.allFinite() || !path.interfacePoint.allFinite() || !std::isfinite(path.pathLength))
            return false;
    }
    return side.exitPoint.allFinite() && std::isfinite(side.incidenceAngle) && std::isfinite(side.incidenceAngleDeg)
        && std::isfinite(side.refractedAngle) && std::isfinite(side.refractedAngleDeg)
        && std::isfinite(side.partPath) && std::isfinite(side.nearField);
}

} // namespace

LawEvaluator::LawEvaluator(focal::LawTable& table, const ProbePairs& probes, const focal::LawSetup& setup)
    : m_table(table)
    , m_probes(probes)
    , m_setup(setup)
{
}

LawEvaluator::~LawEvaluator() = default;

focal::LawStatus LawEvaluator::evaluateContactLaws()
{
    for (focal::LawRecord& law : m_table) {
        for (int s = 0; s < 2; ++s) {
            const focal::LawStatus status = evaluateContactSide(law.sides[size_t(s)], s);
            if (status.code != focal::Success)
                return status;
        }
    }
    return {};
}

focal::LawStatus LawEvaluator::evaluateWedgeLaws()
{
    for (focal::LawRecord& law : m_table) {
        for (int s = 0; s < 2; ++s) {
            const focal::LawStatus status = evaluateWedgeSide(law.sides[size_t(s)], s);
            if (status.code != focal::Success)
                return status;
        }
    }
    return {};
}

focal::LawStatus LawEvaluator::evaluatePairLaws()
{
    for (focal::LawRecord& law : m_table) {
        for (int s = 0; s < 2; ++s) {
            const focal::LawStatus status = evaluateSide(law.sides[size_t(s)], s);
            if (status.code != focal::Success)
                return status;
        }
    }
    return {};
}

focal::LawStatus LawEvaluator::evaluateSide(focal::LawSide& side, int s) const
{
    // Chosen for each side separately, so one law may pair a wedge probe with a contact probe.
    return m_probes[size_t(s)].first().hasWedge ? evaluateWedgeSide(side, s) : evaluateContactSide(side, s);
}

focal::LawStatus LawEvaluator::evaluateContactSide(focal::LawSide& side, int s) const
{
    const ProbePair& probe = m_probes[size_t(s)];
    // The two lists may differ in length; paths beyond the shorter one are left untouched.
    const int count = std::min(side.elements.size(), probe.elements().size());
    for (int i = 0; i < count; ++i) {
        focal::ElementPath& path = side.elements[i];
        path.elementCentre = probe.element(i).centre;
        if (path.active) {
            path.interfacePoint = path.elementCentre;
            path.pathLength = side.unfocused ? 0.0 : (path.interfacePoint - side.focalPoint).norm();
        } else {
            path.interfacePoint = Vector3::Zero();
        }
    }
    const double a = beamAxisAngle(side.apertureCentre, probe.second().normal, side.focalPoint);
    // The size of the angle comes from the geometry, its sign from the steering.
    const double sign = side.steeringAngle > 0 ? 1.0 : side.steeringAngle < 0 ? -1.0 : 0.0;
    // Without a wedge the beam enters the part at the aperture centre, which makes the wedge path
    // in nearFieldLength zero. The exit point and the angle in degrees must be stored before that
    // call, because it reads both from the side.
    side.exitPoint = side.apertureCentre;
    side.refractedAngle = sign * a;
    side.refractedAngleDeg = side.refractedAngle * lawEvaluatorDegreesPerRadian;
    side.nearField = nearFieldLength(m_setup, probe.first(), side, s);
    side.partPath = (side.exitPoint - side.focalPoint).norm();
    if (!lawEvaluatorSideFinite(side))
        return lawEvaluatorFailure(focal::SolverLimit, s);
    return {};
}

focal::LawStatus LawEvaluator::evaluateWedgeSide(focal::LawSide& side, int s) const
{
    // The element rays go first because they take their direction from the exit point the side
    // came in with, and that point is overwritten below.
    focal::LawStatus status = traceElementRays(side, s);
    if (status.code != focal::Success)
        return status;
    const Vector3 direction = (side.focalPoint - side.exitPoint).normalized();
    Vector3 exit;
    status = traceRay(side.apertureCentre, direction, side.focalPoint, s, exit);
    if (status.code != focal::Success)
        return status;
    // Both angles are measured at the newly traced exit point, and must be in the side in degrees
    // before nearFieldLength reads them.
    side.refractedAngle = signedRefractedAngle(side.focalPoint, exit, s);
    side.incidenceAngle = incidenceAngle(side.apertureCentre, exit, s);
    side.exitPoint = exit;
    side.refractedAngleDeg = side.refractedAngle * lawEvaluatorDegreesPerRadian;
    side.incidenceAngleDeg = side.incidenceAngle * lawEvaluatorDegreesPerRadian;
    side.nearField = nearFieldLength(m_setup, m_probes[size_t(s)].first(), side, s);
    side.partPath = (side.exitPoint - side.focalPoint).norm();
    if (!lawEvaluatorSideFinite(side))
        return lawEvaluatorFailure(focal::SolverLimit, s);
    return {};
}

focal::LawStatus LawEvaluator::traceElementRays(focal::LawSide& side, int s) const
{
    const ProbePair& probe = m_probes[size_t(s)];
    // The solver's central ray in the part; an unfocused law sends every element along it.
    const Vector3 direction = (side.focalPoint - side.exitPoint).normalized();
    const int count = std::min(side.elements.size(), probe.elements().size());
    for (int i = 0; i < count; ++i) {
        focal::ElementPath& path = side.elements[i];
        // An inactive element gets a zero interface point but keeps its old centre and path
        // length.
        if (!path.active) {
            path.interfacePoint = Vector3::Zero();
            continue;
        }
        path.elementCentre = probe.element(i).centre;
        Vector3 entry;
        const focal::LawStatus status = traceRay(path.elementCentre, direction, side.focalPoint, s, entry);
        if (status.code != focal::Success)
            return status;
        path.interfacePoint = entry;
        path.pathLength = side.unfocused ? 0.0 : (entry - side.focalPoint).norm();
    }
    return {};
}

focal::LawStatus LawEvaluator::traceRay(Vector3 origin, Vector3 direction, Vector3 target, int s,
                                        Vector3& point) const
{
    // The flat surface's least-time search works in one vertical plane: turn the plane
    // through the origin and the target onto x-z, and the answer back.
    double phi = 0;
    // With the origin at x = y = 0 and the target at (3, 4), the turn puts the target at (5, 0),
    // so both share one y as the plane kind requires. Cylinders keep phi = 0, since their axes are
    // fixed along x or y and a turn would misalign them.
    if (m_probes[size_t(s)].first().surfaceShape == 0) {
        phi = std::atan2(target.y() - origin.y(), target.x() - origin.x());
        rotateAboutZ(origin, -phi);
        rotateAboutZ(target, -phi);
        rotateAboutZ(direction, -phi);
    }
    Vector3 found;
    focal::LawStatus status = refractAtInterface(origin, direction, target, s, found);
    if (status.code != focal::Success)
        return status;
    rotateAboutZ(found, phi);
    // Must come before the wedge check, whose comparisons are all false for a value that is not a
    // number and would let it pass.
    if (!found.allFinite())
        return lawEvaluatorFailure(focal::SolverLimit, s);
    status = checkExitPoint(found, s);
    if (status.code == focal::Success)
        point = found;
    return status;
}

focal::LawStatus LawEvaluator::refractAtInterface(const Vector3& origin, const Vector3& direction,
                                                  const Vector3& target, int s, Vector3& point) const
{
    const ProbePair& probe = m_probes[size_t(s)];
    const InterfaceModelPointer model = makeInterfaceModel(probe.first().surfaceShape);
    if (!model)
        return lawEvaluatorFailure(focal::InvalidProbeSetup, s);
    const InterfaceMedia media = interfaceMedia(probe.first(), m_setup.partVelocity);
    const Vector3 centre = probe.second().curvatureCentre;
    // A focused law takes the least-time path to the target and ignores the direction; an
    // unfocused one refracts along the direction and ignores the target.
    if (!m_setup.unfocused) {
        Vector3 entry;
        if (model->minimumTimeEntry(origin, media, entry, target, centre) != EntryStatus::Found)
            return lawEvaluatorFailure(focal::SolverLimit, s);
        point = entry;
        return {};
    }
    double tilt = 0;
    // An impossible refraction comes back as a point that is not finite while the status is still
    // Success; traceRay catches it. The tilt is dropped because the angles are later taken from
    // surfaceNormal.
    point = model->traceExitPoint(origin, media, direction, tilt, centre);
    return {};
}

focal::LawStatus LawEvaluator::checkExitPoint(const Vector3& point, int s) const
{
    const auto& corners = m_probes[size_t(s)].second().corners;
    // Only x is limited, between the first two contact-face corners in either order. A point
    // exactly exitTolerance outside still passes.
    const double lo = std::min(corners[0].x(), corners[1].x());
    const double hi = std::max(corners[0].x(), corners[1].x());
    if ((point.x() < lo && lo - point.x() > exitTolerance) || (point.x() > hi && point.x() - hi > exitTolerance))
        return lawEvaluatorFailure(focal::ExitOutsideWedge, s);
    return {};
}

// The normal points into the part and is not of unit length, which the angle helper allows for by
// dividing by the lengths. The component along a cylinder's axis is zero. An unknown shape has
// already failed in refractAtInterface during a wedge evaluation.
Vector3 LawEvaluator::surfaceNormal(int shape, const Vector3& curvatureCentre, const Vector3& point)
{
    const Vector3 towardAxis = curvatureCentre - point;
    switch (shape) {
    case 0: return Vector3(0, 0, 1);
    case 1: return Vector3(0, towardAxis.y(), towardAxis.z());
    case 2: return Vector3(towardAxis.x(), 0, towardAxis.z());
    // On a concave part the axis lies on the wedge's side of the surface.
    case 3: return -Vector3(0, towardAxis.y(), towardAxis.z());
    case 4: return -Vector3(towardAxis.x(), 0, towardAxis.z());
    default: return Vector3::Zero();
    }
}

double LawEvaluator::signedRefractedAngle(const Vector3& focalPoint, const Vector3& exitPoint, int s) const
{
    const ProbePair& probe = m_probes[size_t(s)];
    const Vector3 n = surfaceNormal(probe.first().surfaceShape, probe.second().curvatureCentre, exitPoint);
    const Vector3 v = focalPoint - exitPoint;
    const double t = lawEvaluatorAngle(n, v);
    // The cross product's y component gives the side of the normal. For n = (0, 0, 1), v = (1, 0,
    // 1) gives +45 degrees and v = (-1, 0, 1) gives -45; a zero y component counts as positive.
    return n.cross(v).dot(Vector3::UnitY()) < 0 ? -t : t;
}

double LawEvaluator::incidenceAngle(const Vector3& apertureCentre, const Vector3& exitPoint, int s) const
{
    const ProbePair& probe = m_probes[size_t(s)];
    const Vector3 n = surfaceNormal(probe.first().surfaceShape, probe.second().curvatureCentre, exitPoint);
    // Unsigned, unlike the refracted angle: the wedge ray runs from aperture to exit, the same way
    // as the normal, so a ray along the normal gives 0.
    return lawEvaluatorAngle(exitPoint - apertureCentre, n);
}

double LawEvaluator::beamAxisAngle(const Vector3& apertureCentre, const Vector3& normal, const Vector3& focalPoint)
{
    // Coinciding points have no direction and would give 0 / 0. The result is otherwise between 0
    // and pi, and evaluateContactSide adds the sign.
    if (focalPoint == apertureCentre)
        return 0;
    return lawEvaluatorAngle(normal, focalPoint - apertureCentre);
}

} // namespace hmi::geometry
