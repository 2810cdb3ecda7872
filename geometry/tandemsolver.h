#pragma once
// The laws of a tandem pair: side 0 fires from the first probe, side 1 from the second,
// each focused at its own depth (secondFocalValue and focalValue). With alignFocalPoints
// both sides take one steering angle that puts the two focal points on one vertical
// line; the exit points move with the angle, so the table is solved again until the
// first law's angle settles at the resolution of pathconstants::tandemAngleScale, in at
// most pathconstants::tandemPassLimit passes.

#include "geometry/focalpointsolver.h"

namespace hmi::geometry {

class TandemSolver : public FocalPointSolver
{
public:
    explicit TandemSolver(const SolverContext& context) : FocalPointSolver(context) {}

    // Throws status 1 for a steering angle too steep to reach a depth, 27 of the side
    // whose beam has no refracted ray, 26 for a surface without an interface model.
    void solve() override;

    // Counts a pass; whether the first law's angle still moves (and another pass runs).
    bool needsAnotherPass(double angle);
    void resetPasses();
    int passes() const { return m_passes; }

    // The common steering angle that puts the focal points of side 0 (exit x a, depth b)
    // and side 1 (exit x c, depth d) on one vertical line; 0 when none leans forward.
    static double alignmentAngle(double a, double b, double c, double d);
    // Where the ray from p at `angle` from the depth axis reaches `depth`.
    static double xAtDepthAlongAngle(const Vector3& p, double depth, double angle);

private:
    void solvePass();

    double m_previousAngle = 0;
    int m_passes = 0;
};

} // namespace hmi::geometry
