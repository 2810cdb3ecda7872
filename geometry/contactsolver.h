#pragma once
// The focal-point solvers of a probe in contact with the part: no wedge, so the beam
// enters the part at the aperture centre and runs straight at the steering angle. Three
// focusings, each as an angle sweep or as aperture stepping at one angle: six solvers,
// one row of ContactSolverKind each.

#include "geometry/focalpointsolver.h"
#include "geometry/onesidesolver.h"

namespace hmi::geometry {

struct ContactSolverKind
{
    const char* name;
    // SoundPath, TrueDepth or Projection.
    Focusing focusing;
    // An angle sweep; aperture stepping keeps angleStart for every law.
    bool sweep;
};

namespace solverkinds {
inline constexpr ContactSolverKind contactSectorialProjection{"ContactSectorialProjectionSolver",
                                                              Focusing::Projection, true};
inline constexpr ContactSolverKind contactLinearProjection{"ContactLinearProjectionSolver", Focusing::Projection,
                                                           false};
inline constexpr ContactSolverKind contactSectorialTrueDepth{"ContactSectorialTrueDepthSolver", Focusing::TrueDepth,
                                                             true};
inline constexpr ContactSolverKind contactLinearTrueDepth{"ContactLinearTrueDepthSolver", Focusing::TrueDepth, false};
inline constexpr ContactSolverKind contactSectorialSoundPath{"ContactSectorialSoundPathSolver", Focusing::SoundPath,
                                                             true};
inline constexpr ContactSolverKind contactLinearSoundPath{"ContactLinearSoundPathSolver", Focusing::SoundPath, false};
} // namespace solverkinds

class ContactSolver : public FocalPointSolver
{
public:
    ContactSolver(const SolverContext& context, const ContactSolverKind& kind);

    const ContactSolverKind& kind() const { return m_kind; }
    // Fills side 1 of every law. Projection: a focal point above the aperture centre
    // throws status 16; a steering angle whose ray never reaches the focal plane (0 for
    // projection, a quarter turn for true depth) throws 27 of side 1.
    void solve() override;
    // The angle between two laws, signed so that a sweep walks from angleStart toward
    // angleEnd (projection adds it, the other focusings subtract it); 0 when stepping.
    double signedAngleStep() const;

private:
    ContactSolverKind m_kind;
};

} // namespace hmi::geometry
