/*
 * Fills the law table pass by pass, each pass writing steering angles, exit points and focal
 * points for both sides of every law. The steering angles stored in the table carry state from one
 * pass to the next, while the pass counter and the last angle seen live in the solver and are
 * cleared at the start of a solve. Within a pass both beams are traced to their exit points first,
 * because the common angle depends on the two exits together.
 */
#include "geometry/tandemsolver.h"

#include "geometry/pathconstants.h"
#include "geometry/vectorhelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hmi::geometry {


void TandemSolver::resetPasses()
{
    m_passes = 0;
    m_previousAngle = 0;
}

// The counter goes up before the test, so a limit of n allows n passes in all. Comparing truncated
// values stops the loop once two successive angles fall in the same step of 1/scale. The previous
// angle starts at 0, so a first angle that truncates to 0 ends the loop after one pass.
bool TandemSolver::needsAnotherPass(double angle)
{
    ++m_passes;
    const double previous = m_previousAngle;
    m_previousAngle = angle;
    if (m_passes >= pathconstants::tandemPassLimit)
        return false;
    const double scale = pathconstants::tandemAngleScale;
    return std::trunc(previous * scale) != std::trunc(angle * scale);
}

// The quotient is the x at which the line through (a, b) and (c, d) crosses depth 0. For a = -10,
// b = 40, c = 10, d = 20 it is 30, which gives atan2(20, 20) or 45 degrees, and both rays then
// reach x = 30. Depths b and d must differ.
double TandemSolver::alignmentAngle(double a, double b, double c, double d)
{
    if (a > c)
        return 0;
    return std::max(0.0, std::atan2((a * d - c * b) / (d - b) - c, d));
}

double TandemSolver::xAtDepthAlongAngle(const Vector3& p, double depth, double angle)
{
    // Written as a negated comparison so that a NaN angle throws as well.
    if (!(std::fabs(angle) < pathconstants::tandemAngleLimit))
        throw focal::LawStatus{focal::SolverLimit, 0, 0};
    return p.x() + (depth - p.z()) * std::tan(angle);
}

void TandemSolver::solve()
{
    resetPasses();
    const bool align = setup().alignFocalPoints;
    do {
        solvePass();
    } while (align && !table().isEmpty() && needsAnotherPass(table()[0].sides[1].steeringAngle));
}

void TandemSolver::solvePass()
{
    const focal::LawSetup& s = setup();
    for (focal::LawRecord& law : table()) {
        focal::LawSide& side0 = law.sides[0];
        focal::LawSide& side1 = law.sides[1];
        // Without alignment every pass starts from the set-up's angle; with it, later passes trace
        // with the non-zero angles the previous pass left here.
        if (!s.alignFocalPoints || (side0.steeringAngle == 0.0 && side1.steeringAngle == 0.0)) {
            side0.steeringAngle = s.angleStart;
            side1.steeringAngle = s.angleStart;
        }
        std::array<Vector3, 2> direction;
        std::array<Vector3, 2> exit;
        // Side 1 goes first, so its status is the one thrown when both beams fail.
        for (const int k : {1, 0}) {
            focal::LawSide& side = law.sides[size_t(k)];
            const SolverProbe& p = probe(k);
            direction[size_t(k)] = Vector3(0, 0, 1);
            rotateAboutY(direction[size_t(k)], side.steeringAngle);
            double tilt = 0;
            exit[size_t(k)] = interfaceModelFor(*p.setup, k)->traceExitPoint(
                side.apertureCentre, interfaceMedia(*p.setup, s.partVelocity), direction[size_t(k)], tilt,
                p.curvatureCentre);
            // The interface answers a point that is not finite for a beam past the
            // critical angle; nothing of it may reach the table.
            if (!exit[size_t(k)].allFinite() || !std::isfinite(tilt))
                throw focal::LawStatus{focal::NoRefractedAngle, k, 0};
            rotateAboutY(direction[size_t(k)], tilt);
        }
        const Vector3& e0 = exit[0];
        const Vector3& e1 = exit[1];
        // Equal depths would make alignmentAngle divide by zero.
        if (s.alignFocalPoints && e0.x() < e1.x() && s.secondFocalValue != s.focalValue) {
            const double angle = alignmentAngle(e0.x(), s.secondFocalValue, e1.x(), s.focalValue);
            const double turn = angle - side1.steeringAngle;
            side0.steeringAngle = angle;
            side1.steeringAngle = angle;
            for (Vector3& d : direction)
                rotateAboutY(d, turn);
        }
        // Both x values are computed before any point is stored, so an angle that is too steep
        // throws with this law's points still unwritten.
        const double x1 = xAtDepthAlongAngle(e1, s.focalValue, side1.steeringAngle);
        const double x0 = xAtDepthAlongAngle(e0, s.secondFocalValue, side0.steeringAngle);
        const Vector3 focus1(x1, e1.y() + direction[1].y() + s.focalOffsetY, s.focalValue);
        const Vector3 focus0(x0, e0.y() + direction[0].y() + s.focalOffsetY, s.secondFocalValue);
        side1.focalPoint = focus1;
        side1.targetPoint = focus1;
        side1.exitPoint = e1;
        side0.focalPoint = focus0;
        side0.targetPoint = focus0;
        side0.exitPoint = e0;
    }
}

} // namespace hmi::geometry
