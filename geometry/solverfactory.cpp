/*
 * Turns a law set-up into a solver object in two steps that share only a SolverChoice.
 * chooseSolver scans the constant table from the top and copies one of the two answers of the row
 * it stops at; makeSolver then maps that id to a solver class and, for the kinds sharing a class,
 * to its parameters. Refusals travel the same way, as a choice without a solver, and become an
 * exception only in makeSolver, so chooseSolver can be asked without building anything. Row order
 * carries meaning: narrow rows must stand above the wildcard rows that catch the rest.
 */
#include "geometry/solverfactory.h"

#include "geometry/contactsolver.h"
#include "geometry/onesidesolver.h"
#include "geometry/sectionraytracer.h"
#include "geometry/sectionsolver.h"
#include "geometry/tandemsolver.h"

#include <limits>

namespace hmi::geometry {

// The table's names stay inside a namespace of this file's own.
namespace solverfactorytable {

enum class Flag { Off, On, Either };

// Four conditions, then two answers. The table fills rows by position, so a new field must go in
// at the same place in every row; swapping the last two would still compile.
struct Row
{
    int scanKind;
    int focusMode;
    Flag tandem;
    Flag section;
    SolverChoice onWedge;
    SolverChoice inContact;
};

// Wildcard for the two int columns. A row cannot ask for this value itself, since matches takes it
// as no condition.
constexpr int any = std::numeric_limits<int>::min();
constexpr Flag on = Flag::On;
constexpr Flag off = Flag::Off;
constexpr Flag either = Flag::Either;

constexpr SolverChoice use(SolverId id)
{
    return SolverChoice{id, 0};
}

// The None id is what makes makeSolver throw the status.
constexpr SolverChoice refuse(int status)
{
    return SolverChoice{SolverId::None, status};
}

// Answers for a scan kind that has rows of its own but not with this focusing mode. The next
// constant is for kinds without rows under the given tandem flag: kind 0 with tandem on gets it,
// though kind 0 has solvers with tandem off.
constexpr SolverChoice mode = refuse(focal::ModeNotSupported);
constexpr SolverChoice kind = refuse(focal::KindNotSupported);
using S = SolverId;

// The first matching row decides.
constexpr Row rows[] = {
    // scan kind, focusing, tandem, section: on a wedge, in contact
    // Tandem pairs: aperture stepping focused at a true depth only.
    {1, 2, on, either, use(S::Tandem), mode},
    {1, 5, on, either, use(S::Tandem), mode},
    {1, any, on, either, mode, mode},
    {any, any, on, either, kind, kind},
    // Aperture stepping.
    {1, 1, off, either, use(S::LinearSoundPath), use(S::ContactLinearSoundPath)},
    {1, 2, off, either, use(S::LinearTrueDepth), use(S::ContactLinearTrueDepth)},
    {1, 5, off, either, use(S::LinearTrueDepth), use(S::ContactLinearTrueDepth)},
    {1, 3, off, either, use(S::LinearProjection), use(S::ContactLinearProjection)},
    {1, any, off, either, mode, mode},
    // Angle sweeps; the pipe cross-section does not ask for the wedge.
    {0, 1, off, on, use(S::SectionSoundPath), use(S::SectionSoundPath)},
    {0, 1, off, off, use(S::SectorialSoundPath), use(S::ContactSectorialSoundPath)},
    {0, 2, off, on, use(S::SectionTrueDepth), use(S::SectionTrueDepth)},
    {0, 2, off, off, use(S::SectorialTrueDepth), use(S::ContactSectorialTrueDepth)},
    {0, 3, off, either, use(S::SectorialProjection), use(S::ContactSectorialProjection)},
    {0, 4, off, on, use(S::SectionRayTracer), use(S::SectionRayTracer)},
    {0, any, off, either, mode, mode},
    // Single laws.
    {2, 0, off, either, use(S::SingleBeamSoundPath), use(S::StraightBeam)},
    {2, any, off, either, mode, mode},
    {3, 0, off, either, use(S::SingleBeamProjection), refuse(focal::ProjectionWithoutWedge)},
    {3, any, off, either, mode, mode},
    {any, any, off, either, kind, kind},
};

// Off against false compares false == false and so matches; only Either ignores the value.
constexpr bool matches(Flag flag, bool value)
{
    return flag == Flag::Either || (flag == Flag::On) == value;
}

constexpr bool matches(int rowValue, int value)
{
    return rowValue == any || rowValue == value;
}

} // namespace solverfactorytable

// For scan kind 0, focusing 4 and both flags off, the ray tracer's row fails on the section flag
// and the kind's wildcard row answers mode.
SolverChoice chooseSolver(const focal::LawSetup& setup, bool onWedge)
{
    namespace t = solverfactorytable;
    for (const t::Row& row : t::rows) {
        if (t::matches(row.scanKind, setup.scanKind) && t::matches(row.focusMode, setup.focusMode)
            && t::matches(row.tandem, setup.tandemMode) && t::matches(row.section, setup.sectionMode))
            return onWedge ? row.onWedge : row.inContact;
    }
    // The table's two all-wildcard rows, one per tandem value, already catch every set-up; this
    // answer counts only if one of them is removed.
    return t::kind;
}

// The context's setup is dereferenced unchecked and must not be null.
FocalPointSolverPointer makeSolver(const SolverContext& context)
{
    // The probe at index 1 decides the wedge question; without a set-up it counts as in contact.
    const focal::ProbeSetup* reference = context.probes[1].setup;
    const SolverChoice choice = chooseSolver(*context.setup, reference && reference->hasWedge);
    namespace k = solverkinds;
    const auto oneSide = [&](const OneSideSolverKind& kind) {
        return FocalPointSolverPointer(new OneSideSolver(context, kind));
    };
    const auto contact = [&](const ContactSolverKind& kind) {
        return FocalPointSolverPointer(new ContactSolver(context, kind));
    };
    // There is no default label, so compilers that warn about unhandled enumerators can point out
    // a new id. An id left out would reach the throw below with the status 0 that use() stores.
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
    // A contact answer in the table, yet built as a one-side solver with its own kind.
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
        return FocalPointSolverPointer(new TandemSolver(context));
    case SolverId::SectionSoundPath:
        return FocalPointSolverPointer(new SectionSolver(context, SectionTarget::SoundPath));
    case SolverId::SectionTrueDepth:
        return FocalPointSolverPointer(new SectionSolver(context, SectionTarget::TrueDepth));
    case SolverId::SectionRayTracer:
        return FocalPointSolverPointer(new SectionRayTracer(context));
    case SolverId::None:
        break;
    }
    throw focal::LawStatus{choice.status, 0, 0};
}

} // namespace hmi::geometry
