#include "geometry/solverfactory.h"

#include "geometry/contactsolver.h"
#include "geometry/onesidesolver.h"

#include <limits>

namespace hmi::geometry {

namespace {

constexpr int solverFactoryAny = std::numeric_limits<int>::min();

enum class SolverFactoryFlag { Off, On, Either };

struct SolverFactoryRow
{
    int scanKind;
    int focusMode;
    SolverFactoryFlag tandem;
    SolverFactoryFlag section;
    SolverChoice onWedge;
    SolverChoice inContact;
};

constexpr SolverChoice solverFactoryUse(SolverId id)
{
    return SolverChoice{id, 0};
}

constexpr SolverChoice solverFactoryRefuse(int status)
{
    return SolverChoice{SolverId::None, status};
}

constexpr SolverChoice solverFactoryNotSupported = solverFactoryRefuse(focal::ModeNotSupported);
constexpr SolverChoice solverFactoryKindNotSupported = solverFactoryRefuse(focal::KindNotSupported);
constexpr int solverFactoryAnyKind = solverFactoryAny;
constexpr int solverFactoryAnyMode = solverFactoryAny;

constexpr SolverFactoryRow solverFactoryRows[] = {
    // Tandem pairs: aperture stepping focused at a true depth only.
    {1, 2, SolverFactoryFlag::On, SolverFactoryFlag::Either, solverFactoryUse(SolverId::Tandem), solverFactoryNotSupported},
    {1, 5, SolverFactoryFlag::On, SolverFactoryFlag::Either, solverFactoryUse(SolverId::Tandem), solverFactoryNotSupported},
    {1, solverFactoryAnyMode, SolverFactoryFlag::On, SolverFactoryFlag::Either, solverFactoryNotSupported, solverFactoryNotSupported},
    {solverFactoryAnyKind, solverFactoryAnyMode, SolverFactoryFlag::On, SolverFactoryFlag::Either, solverFactoryKindNotSupported, solverFactoryKindNotSupported},
    // Aperture stepping.
    {1, 1, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryUse(SolverId::LinearSoundPath), solverFactoryUse(SolverId::ContactLinearSoundPath)},
    {1, 2, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryUse(SolverId::LinearTrueDepth), solverFactoryUse(SolverId::ContactLinearTrueDepth)},
    {1, 5, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryUse(SolverId::LinearTrueDepth), solverFactoryUse(SolverId::ContactLinearTrueDepth)},
    {1, 3, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryUse(SolverId::LinearProjection),
     solverFactoryUse(SolverId::ContactLinearProjection)},
    {1, solverFactoryAnyMode, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryNotSupported, solverFactoryNotSupported},
    // Angle sweeps; the pipe cross-section ignores the wedge.
    {0, 1, SolverFactoryFlag::Off, SolverFactoryFlag::On, solverFactoryUse(SolverId::SectionSoundPath), solverFactoryUse(SolverId::SectionSoundPath)},
    {0, 1, SolverFactoryFlag::Off, SolverFactoryFlag::Off, solverFactoryUse(SolverId::SectorialSoundPath),
     solverFactoryUse(SolverId::ContactSectorialSoundPath)},
    {0, 2, SolverFactoryFlag::Off, SolverFactoryFlag::On, solverFactoryUse(SolverId::SectionTrueDepth), solverFactoryUse(SolverId::SectionTrueDepth)},
    {0, 2, SolverFactoryFlag::Off, SolverFactoryFlag::Off, solverFactoryUse(SolverId::SectorialTrueDepth),
     solverFactoryUse(SolverId::ContactSectorialTrueDepth)},
    {0, 3, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryUse(SolverId::SectorialProjection),
     solverFactoryUse(SolverId::ContactSectorialProjection)},
    {0, 4, SolverFactoryFlag::Off, SolverFactoryFlag::On, solverFactoryUse(SolverId::SectionRayTracer), solverFactoryUse(SolverId::SectionRayTracer)},
    {0, solverFactoryAnyMode, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryNotSupported, solverFactoryNotSupported},
    // Single laws.
    {2, 0, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryUse(SolverId::SingleBeamSoundPath), solverFactoryUse(SolverId::StraightBeam)},
    {2, solverFactoryAnyMode, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryNotSupported, solverFactoryNotSupported},
    {3, 0, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryUse(SolverId::SingleBeamProjection),
     solverFactoryRefuse(focal::ProjectionWithoutWedge)},
    {3, solverFactoryAnyMode, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryNotSupported, solverFactoryNotSupported},
    {solverFactoryAnyKind, solverFactoryAnyMode, SolverFactoryFlag::Off, SolverFactoryFlag::Either, solverFactoryKindNotSupported, solverFactoryKindNotSupported},
};

bool solverFactoryMatches(SolverFactoryFlag flag, bool value)
{
    return flag == SolverFactoryFlag::Either || (flag == SolverFactoryFlag::On) == value;
}

} // namespace

SolverChoice chooseSolver(const focal::LawSetup& setup, bool onWedge)
{
    for (const SolverFactoryRow& row : solverFactoryRows) {
        if ((row.scanKind == solverFactoryAnyKind || row.scanKind == setup.scanKind)
            && (row.focusMode == solverFactoryAnyMode || row.focusMode == setup.focusMode)
            && solverFactoryMatches(row.tandem, setup.tandemMode) && solverFactoryMatches(row.section, setup.sectionMode))
            return onWedge ? row.onWedge : row.inContact;
    }
    return solverFactoryKindNotSupported;
}

FocalPointSolverPointer makeSolver(const SolverContext& context)
{
    const focal::ProbeSetup* reference = context.probes[1].setup;
    const SolverChoice choice = chooseSolver(*context.setup, reference && reference->hasWedge);
    namespace k = solverkinds;
    const auto oneSide = [&](const OneSideSolverKind& kind) {
        return FocalPointSolverPointer(new OneSideSolver(context, kind));
    };
    const auto contact = [&](const ContactSolverKind& kind) {
        return FocalPointSolverPointer(new ContactSolver(context, kind));
    };
    switch (choice.solver) {
    case SolverId::SectorialSoundPath:
        return oneSide(k::sectorialSoundPath);
    case SolverId::SectorialProjection:
        return oneSide(k::sectorialProjection);
    case SolverId::SectorialTrueDepth:
        return oneSide(k::sectorialTrueDepth);
    case SolverId::LinearSoundPath:
        return oneSide(k::linearSoundPath);
    case SolverId::LinearProjection:
        return oneSide(k::linearProjection);
    case SolverId::LinearTrueDepth:
        return oneSide(k::linearTrueDepth);
    case SolverId::SingleBeamProjection:
        return oneSide(k::singleBeamProjection);
    case SolverId::SingleBeamSoundPath:
        return oneSide(k::singleBeamSoundPath);
    case SolverId::StraightBeam:
        return oneSide(k::straightBeam);
    case SolverId::ContactSectorialProjection:
        return contact(k::contactSectorialProjection);
    case SolverId::ContactLinearProjection:
        return contact(k::contactLinearProjection);
    case SolverId::ContactSectorialTrueDepth:
        return contact(k::contactSectorialTrueDepth);
    case SolverId::ContactLinearTrueDepth:
        return contact(k::contactLinearTrueDepth);
    case SolverId::ContactSectorialSoundPath:
        return contact(k::contactSectorialSoundPath);
    case SolverId::ContactLinearSoundPath:
        return contact(k::contactLinearSoundPath);
    case SolverId::Tandem:
    case SolverId::SectionSoundPath:
    case SolverId::SectionTrueDepth:
    case SolverId::SectionRayTracer:
        throw focal::LawStatus{focal::ModeNotSupported, 0, 0};
    case SolverId::None:
        break;
    }
    throw focal::LawStatus{choice.status, 0, 0};
}

} // namespace hmi::geometry
