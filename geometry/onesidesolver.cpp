/*
 * Places the focal points of side 1, law by law. The steering rule gives an angle, the interface
 * model turns it into an exit point and a tilt, and the focusing rule picks a point on the tilted
 * ray; a straight-below kind skips the model. The aperture centre is only read here, so it must be
 * set before solve() runs. A beam that cannot be placed ends the run by an exception, and later
 * laws stay untouched.
 */
#include "geometry/onesidesolver.h"

#include "geometry/vectorhelpers.h"

#include <algorithm>
#include <cmath>

namespace hmi::geometry {

namespace {

constexpr double onesideSolverDegreesPerRadian = 180.0 / M_PI;
// A unit ray whose component toward its focal plane is this small runs along the plane:
// its crossing is no focal point (the quotients overflow or divide by zero).
constexpr double onesideSolverParallelLimit = 1e-12;

[[noreturn]] void onesideSolverFail(int code)
{
    throw focal::LawStatus{code, 1, 0};
}

} // namespace

OneSideSolver::OneSideSolver(const SolverContext& context, const OneSideSolverKind& kind)
    : FocalPointSolver(context), m_kind(kind)
{
}

double OneSideSolver::steeringAngle(int law) const
{
    const focal::LawSetup& s = setup();
    switch (m_kind.steering) {
    case SteeringRule::Sweep:
        // The order of the ends gives the sign, so angleStep is a magnitude: from 0.9 to 0.5 in
        // steps of 0.1, law 2 gets 0.7.
        return s.angleStart <= s.angleEnd ? s.angleStart + law * s.angleStep : s.angleStart - law * s.angleStep;
    case SteeringRule::SweepDownwardWhenEqual:
        return s.angleEnd <= s.angleStart ? s.angleStart - law * s.angleStep : s.angleStart + law * s.angleStep;
    case SteeringRule::Start:
        return s.angleStart;
    case SteeringRule::WedgeAngle: {
        const focal::ProbeSetup& probe = *referenceProbe().setup;
        // Snell's law: at a wedge angle of 30 degrees and a part 2.5 times as fast as the wedge,
        // the sine becomes 1.25, asin gives NaN and solve() stops on it.
        return std::asin(std::sin(probe.wedgeAngle) * s.partVelocity / probe.wedgeVelocity);
    }
    case SteeringRule::Zero:
        break;
    }
    return 0;
}

void OneSideSolver::solve()
{
    focal::LawTable& laws = table();
    const int count = m_kind.firstLawOnly ? std::min(1, static_cast<int>(laws.size())) : static_cast<int>(laws.size());
    for (int law = 0; law < count; ++law) {
        const double angle = steeringAngle(law);
        // Past the critical angle the wedge has no beam at all.
        if (!std::isfinite(angle))
            onesideSolverFail(focal::NoRefractedAngle);
        solveLaw(laws[law].sides[referenceSide], angle);
    }
}

void OneSideSolver::solveLaw(focal::LawSide& side, double angle) const
{
    const focal::LawSetup& s = setup();
    const double focalValue = s.focalValue;
    const Vector3 aperture = side.apertureCentre;

    if (m_kind.focusing == Focusing::StraightBelow) {
        const Vector3 focus = aperture + Vector3(0, 0, focalValue);
        side.focalPoint = focus;
        side.targetPoint = focus;
        side.exitPoint = aperture;
        side.steeringAngle = 0;
        side.refractedAngle = 0;
        side.refractedAngleDeg = 0;
        return;
    }

    const SolverProbe& probe = referenceProbe();
    Vector3 direction(0, 0, 1);
    rotateAboutY(direction, angle);
    double tilt = 0;
    const Vector3 exit = interfaceModelFor(*probe.setup, referenceSide)
                             ->traceExitPoint(aperture, interfaceMedia(*probe.setup, s.partVelocity), direction, tilt,
                                              probe.curvatureCentre);
    if (!exit.allFinite() || !std::isfinite(tilt))
        onesideSolverFail(focal::NoRefractedAngle);
    // The trace takes the ray before the tilt, so this turn has to follow it. The ray stays a unit
    // vector, which makes focalValue a distance in the sound-path case.
    rotateAboutY(direction, tilt);

    Vector3 focus;
    const Vector3 alongRay = exit + direction;
    switch (m_kind.focusing) {
    case Focusing::SoundPath:
        // The offset comes on top of the distance: 40 along the ray and 30 in y put the focal
        // point 50 from the exit point.
        focus = exit + focalValue * direction + Vector3(0, s.focalOffsetY, 0);
        break;
    case Focusing::TrueDepth:
        if (std::abs(direction.z()) <= onesideSolverParallelLimit)
            onesideSolverFail(focal::NoRefractedAngle);
        // focalValue is a z coordinate, not a drop from the exit point: from z = 2 to focalValue
        // 20 the ray descends 18.
        focus = Vector3(xAtDepth(alongRay, exit, focalValue), alongRay.y() + s.focalOffsetY, focalValue);
        break;
    case Focusing::Projection:
        if (std::abs(direction.x()) <= onesideSolverParallelLimit)
            onesideSolverFail(focal::NoRefractedAngle);
        // The plane may lie behind the ray: from exit (0, 0, 0) along (0.6, 0, 0.8), focalValue
        // -30 gives z = -40, above the exit point.
        focus = Vector3(focalValue, alongRay.y() + s.focalOffsetY, depthAtX(alongRay, exit, focalValue));
        break;
    case Focusing::StraightBelow:
        break;
    }
    if (!focus.allFinite())
        onesideSolverFail(focal::NoRefractedAngle);

    side.steeringAngle = angle;
    // The angle is the one before the tilt; without the flag both fields keep their earlier
    // values.
    if (m_kind.writesRefractedAngle) {
        side.refractedAngle = angle;
        side.refractedAngleDeg = angle * onesideSolverDegreesPerRadian;
    }
    side.focalPoint = focus;
    side.targetPoint = focus;
    side.exitPoint = exit;
    if (m_kind.refusesFocusAboveExit && focus.z() < exit.z())
        onesideSolverFail(focal::FocusAboveExit);
}

} // namespace hmi::geometry
