#pragma once
// The focal-point solvers of one probe side: each picks the steering angle of a law,
// asks the probe's interface model where a ray refracted at that angle leaves the wedge,
// turns the ray by the surface's tilt there and places the focal point on it by the
// focusing mode. The nine solvers differ only in their row of OneSideSolverKind.

#include "geometry/focalpointsolver.h"

namespace hmi::geometry {

enum class SteeringRule {
    // From angleStart toward angleEnd; equal ends step upward.
    Sweep,
    // From angleStart toward angleEnd; equal ends step downward.
    SweepDownwardWhenEqual,
    // angleStart for every law.
    Start,
    // The refracted angle of the wedge's own angle.
    WedgeAngle,
    // Straight down, without the wedge.
    Zero
};

enum class Focusing {
    // The focal point lies focalValue along the refracted ray.
    SoundPath,
    // At depth focalValue.
    TrueDepth,
    // On the plane x = focalValue.
    Projection,
    // focalValue straight below the aperture centre, no refraction.
    StraightBelow
};

struct OneSideSolverKind
{
    const char* name;
    SteeringRule steering;
    Focusing focusing;
    bool firstLawOnly;
    // A focal point shallower than its exit point stops the solver with status 16.
    bool refusesFocusAboveExit;
    // Writes the refracted angle (radians and degrees) besides the steering angle.
    bool writesRefractedAngle;
};

namespace solverkinds {
inline constexpr OneSideSolverKind sectorialSoundPath{"SectorialSoundPathSolver", SteeringRule::Sweep,
                                                      Focusing::SoundPath, false, false, false};
inline constexpr OneSideSolverKind sectorialProjection{"SectorialProjectionSolver", SteeringRule::Sweep,
                                                       Focusing::Projection, false, true, false};
inline constexpr OneSideSolverKind sectorialTrueDepth{"SectorialTrueDepthSolver",
                                                      SteeringRule::SweepDownwardWhenEqual, Focusing::TrueDepth,
                                                      false, false, false};
inline constexpr OneSideSolverKind linearSoundPath{"LinearSoundPathSolver", SteeringRule::Start, Focusing::SoundPath,
                                                   false, false, false};
inline constexpr OneSideSolverKind linearProjection{"LinearProjectionSolver", SteeringRule::Start,
                                                    Focusing::Projection, false, true, false};
inline constexpr OneSideSolverKind linearTrueDepth{"LinearTrueDepthSolver", SteeringRule::Start, Focusing::TrueDepth,
                                                   false, false, false};
inline constexpr OneSideSolverKind singleBeamProjection{"SingleBeamProjectionSolver", SteeringRule::WedgeAngle,
                                                        Focusing::Projection, true, false, false};
inline constexpr OneSideSolverKind singleBeamSoundPath{"SingleBeamSoundPathSolver", SteeringRule::WedgeAngle,
                                                       Focusing::SoundPath, true, false, true};
inline constexpr OneSideSolverKind straightBeam{"StraightBeamSolver", SteeringRule::Zero, Focusing::StraightBelow,
                                                true, false, true};
} // namespace solverkinds

class OneSideSolver : public FocalPointSolver
{
public:
    OneSideSolver(const SolverContext& context, const OneSideSolverKind& kind);

    const OneSideSolverKind& kind() const { return m_kind; }
    // Fills side 1 of the laws. A law whose beam cannot be placed (no refracted ray, a
    // ray parallel to the plane that should hold its focal point) throws status 27 of
    // side 1; a projection solver's focal point above its exit point throws 16.
    void solve() override;

private:
    double steeringAngle(int law) const;
    void solveLaw(focal::LawSide& side, double angle) const;

    OneSideSolverKind m_kind;
};

} // namespace hmi::geometry
