#pragma once
// Which focal-point solver serves a law set-up: one table of rows by scan kind, focusing
// mode, the tandem and section flags and whether the reference probe sits on a wedge.
// The first row that matches decides; a combination without a solver answers a status.

#include "geometry/focalpointsolver.h"

namespace hmi::geometry {

enum class SolverId {
    None,
    SectorialSoundPath,
    SectorialProjection,
    SectorialTrueDepth,
    LinearSoundPath,
    LinearProjection,
    LinearTrueDepth,
    SingleBeamProjection,
    SingleBeamSoundPath,
    StraightBeam,
    ContactSectorialProjection,
    ContactLinearProjection,
    ContactSectorialTrueDepth,
    ContactLinearTrueDepth,
    ContactSectorialSoundPath,
    ContactLinearSoundPath,
    Tandem,
    SectionSoundPath,
    SectionTrueDepth,
    SectionRayTracer
};

// A solver, or (solver None) the status code of a combination without one.
struct SolverChoice
{
    SolverId solver = SolverId::None;
    int status = 0;
};

SolverChoice chooseSolver(const focal::LawSetup& setup, bool onWedge);

// The chosen solver on the context; throws the status of a combination without one as a
// focal::LawStatus of side 0.
FocalPointSolverPointer makeSolver(const SolverContext& context);

} // namespace hmi::geometry
