/*
 * Places one focal point per law for a beam that leaves the aperture centre unrefracted. solve()
 * gets each law's angle from its index and signedAngleStep(), turns it and the shared focal value
 * into an offset, and writes the result straight into the law table. A throw therefore leaves the
 * earlier laws already filled.
 */
#include "geometry/contactsolver.h"

#include <cmath>

namespace hmi::geometry {

ContactSolver::ContactSolver(const SolverContext& context, const ContactSolverKind& kind)
    : FocalPointSolver(context), m_kind(kind)
{
}

// Relies on a positive angleStep. For true depth from 0.5 to 0.9 by 0.1 the result is -0.1, so law
// 2 gets 0.5 - 2 * -0.1 = 0.7.
double ContactSolver::signedAngleStep() const
{
    if (!m_kind.sweep)
        return 0;
    const focal::LawSetup& s = setup();
    const bool downward = s.angleStart > s.angleEnd;
    if (m_kind.focusing == Focusing::Projection)
        return downward ? -s.angleStep : s.angleStep;
    return downward ? s.angleStep : -s.angleStep;
}

void ContactSolver::solve()
{
    const focal::LawSetup& s = setup();
    const double step = signedAngleStep();
    const double focalValue = s.focalValue;
    // One side of the aperture centre for the whole table, from the first angle.
    const double projectionOffset = s.angleStart > 0 ? focalValue : -focalValue;
    focal::LawTable& laws = table();
    for (int law = 0; law < laws.size(); ++law) {
        focal::LawSide& side = laws[law].sides[referenceSide];
        const Vector3 aperture = side.apertureCentre;
        double angle = 0;
        Vector3 offset = Vector3::Zero();
        switch (m_kind.focusing) {
        case Focusing::Projection:
            angle = s.angleStart + law * step;
            // The horizontal distance stays fixed and depth follows the angle. Once a sweep
            // crosses zero, depth turns negative and the check at the loop's end throws.
            offset = Vector3(projectionOffset, 0, projectionOffset / std::tan(angle));
            break;
        case Focusing::TrueDepth:
            angle = s.angleStart - law * step;
            offset = Vector3(focalValue * std::tan(angle), 0, focalValue);
            break;
        case Focusing::SoundPath:
        case Focusing::StraightBelow:
            angle = s.angleStart - law * step;
            // Here focalValue is the length along the beam, not the depth: 20 at 30 degrees gives
            // x 10 and z 17.3.
            offset = Vector3(focalValue * std::sin(angle), 0, focalValue * std::cos(angle));
            break;
        }
        const Vector3 focus = aperture + offset;
        if (!focus.allFinite())
            throw focal::LawStatus{focal::NoRefractedAngle, referenceSide, 0};

        // A sweep reads its angle back from the focal offset (the law's angle wherever the
        // focal point lies below the aperture); stepping keeps the first angle.
        if (!m_kind.sweep)
            side.steeringAngle = s.angleStart;
        else if (m_kind.focusing == Focusing::SoundPath)
            side.steeringAngle = angle;
        else
            side.steeringAngle = std::atan2(offset.x(), offset.z());
        side.exitPoint = aperture;
        side.focalPoint = focus;
        side.targetPoint = focus;
        if (m_kind.focusing == Focusing::Projection && aperture.z() > focus.z())
            throw focal::LawStatus{focal::FocusAboveExit, referenceSide, 0};
    }
}

} // namespace hmi::geometry
