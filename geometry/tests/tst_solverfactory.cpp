/*
 * Checks which focal point solver a law setup leads to, by running a table of scan kinds, focus
 * modes and flags through the choice twice, once on a wedge and once in contact. rows() first asks
 * chooseSolver for the id alone, then solverOutcome() builds the solver through makeSolver and
 * turns it, or the status thrown instead, into text. Comparing both keeps the id and the class
 * that is built in step. No law is computed here, so the law table stays as constructed.
 */
#include "geometry/solverfactory.h"

#include "geometry/contactsolver.h"
#include "geometry/onesidesolver.h"
#include "geometry/sectionraytracer.h"
#include "geometry/sectionsolver.h"
#include "geometry/tandemsolver.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::geometry;

namespace {

// The solver is made and dropped inside this function, because its context only points at the
// local probe and table. Returning text lets a solver and a status share one expected column.
QString solverOutcome(const focal::LawSetup& setup, bool onWedge)
{
    focal::ProbeSetup probe;
    probe.hasWedge = onWedge;
    focal::LawTable table;
    SolverContext context;
    context.setup = &setup;
    context.table = &table;
    // Both sides use the same probe, so onWedge holds for the pair; a mixed pair has no row.
    context.probes = {SolverProbe{&probe, Vector3::Zero()}, SolverProbe{&probe, Vector3::Zero()}};
    try {
        const FocalPointSolverPointer solver = makeSolver(context);
        // A cast to a class the solver does not have gives a null pointer and falls through to the
        // next test. The first match wins, so a class derived from another in this chain has to be
        // tried before its base. kind() then tells apart the solvers that share OneSideSolver.
        if (const auto oneSide = solver.dynamicCast<OneSideSolver>())
            return QString::fromLatin1(oneSide->kind().name);
        if (const auto contact = solver.dynamicCast<ContactSolver>())
            return QString::fromLatin1(contact->kind().name);
        if (solver.dynamicCast<SectionRayTracer>())
            return QStringLiteral("SectionRayTracer");
        // One class serves two ids; a target other than SoundPath is reported as true depth.
        if (const auto section = solver.dynamicCast<SectionSolver>())
            return section->target() == SectionTarget::SoundPath ? QStringLiteral("SectionSoundPathSolver")
                                                                  : QStringLiteral("SectionTrueDepthSolver");
        if (solver.dynamicCast<TandemSolver>())
            return QStringLiteral("TandemSolver");
        // Matches no row, so a solver class without a branch above fails the comparison.
        return QStringLiteral("unknown solver");
    } catch (const focal::LawStatus& status) {
        // Code and side both go into the text, so a row also pins the side. Only LawStatus is
        // caught; another exception type would reach the test framework.
        return QStringLiteral("status %1 side %2").arg(status.code).arg(status.side);
    }
}

} // namespace

class tst_SolverFactory : public QObject
{
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
};

// Values are streamed in column order, wedge before contact in both pairs. A row with None as id
// has a status text as the matching outcome.
void tst_SolverFactory::rows_data()
{
    // Kind and mode are plain numbers so that rows can hold values no solver takes, such as kind 4
    // or -1.
    QTest::addColumn<int>("scanKind");
    QTest::addColumn<int>("focusMode");
    QTest::addColumn<bool>("tandem");
    QTest::addColumn<bool>("section");
    // The solver (or its absence) on a wedge and in contact.
    QTest::addColumn<int>("wedgeSolver");
    QTest::addColumn<int>("contactSolver");
    // What makeSolver answers: a solver's name or a status.
    QTest::addColumn<QString>("wedgeOutcome");
    QTest::addColumn<QString>("contactOutcome");

    // Ids travel as int, which Qt Test can store and print without a metatype for SolverId.
    const auto id = [](SolverId solver) { return static_cast<int>(solver); };
    const int none = id(SolverId::None);
    // Has to be spelled exactly as solverOutcome() formats a status. In the rows, 22 answers a
    // known kind with a mode or mounting it cannot use, and 24 a kind that is refused outright.
    const QString modeNotSupported = "status 22 side 0";
    const QString kindNotSupported = "status 24 side 0";

    QTest::newRow("tandem, true depth") << 1 << 2 << true << false << id(SolverId::Tandem) << none << "TandemSolver"
                                        << modeNotSupported;
    // The section flag is set as well, and tandem still wins.
    QTest::newRow("tandem, mode 5") << 1 << 5 << true << true << id(SolverId::Tandem) << none << "TandemSolver"
                                    << modeNotSupported;
    QTest::newRow("tandem, sound path") << 1 << 1 << true << false << none << none << modeNotSupported
                                        << modeNotSupported;
    // Mode 2 would suit a sweep without tandem, yet the answer is 24 and not 22: with tandem on,
    // the kind is judged before the mode.
    QTest::newRow("tandem sweep") << 0 << 2 << true << false << none << none << kindNotSupported << kindNotSupported;
    QTest::newRow("tandem single law") << 2 << 0 << true << false << none << none << kindNotSupported
                                       << kindNotSupported;
    QTest::newRow("stepping, sound path") << 1 << 1 << false << false << id(SolverId::LinearSoundPath)
                                          << id(SolverId::ContactLinearSoundPath) << "LinearSoundPathSolver"
                                          << "ContactLinearSoundPathSolver";
    QTest::newRow("stepping, true depth") << 1 << 2 << false << false << id(SolverId::LinearTrueDepth)
                                          << id(SolverId::ContactLinearTrueDepth) << "LinearTrueDepthSolver"
                                          << "ContactLinearTrueDepthSolver";
    // Mode 5 leads to the same pair of solvers as mode 2, here with the section flag set.
    QTest::newRow("stepping, mode 5") << 1 << 5 << false << true << id(SolverId::LinearTrueDepth)
                                      << id(SolverId::ContactLinearTrueDepth) << "LinearTrueDepthSolver"
                                      << "ContactLinearTrueDepthSolver";
    QTest::newRow("stepping, projection") << 1 << 3 << false << false << id(SolverId::LinearProjection)
                                          << id(SolverId::ContactLinearProjection) << "LinearProjectionSolver"
                                          << "ContactLinearProjectionSolver";
    QTest::newRow("stepping, mode 0") << 1 << 0 << false << false << none << none << modeNotSupported
                                      << modeNotSupported;
    // The same mode and section flag give a sweep its ray tracer; stepping has no solver for them.
    QTest::newRow("stepping, mode 4") << 1 << 4 << false << true << none << none << modeNotSupported
                                      << modeNotSupported;
    // With the section flag, a sweep by sound path gets one solver for wedge and contact alike;
    // without it, in the next row, the two mountings part ways. True depth behaves the same way
    // below.
    QTest::newRow("sweep, sound path, section") << 0 << 1 << false << true << id(SolverId::SectionSoundPath)
                                                << id(SolverId::SectionSoundPath) << "SectionSoundPathSolver"
                                                << "SectionSoundPathSolver";
    QTest::newRow("sweep, sound path") << 0 << 1 << false << false << id(SolverId::SectorialSoundPath)
                                       << id(SolverId::ContactSectorialSoundPath) << "SectorialSoundPathSolver"
                                       << "ContactSectorialSoundPathSolver";
    QTest::newRow("sweep, true depth, section") << 0 << 2 << false << true << id(SolverId::SectionTrueDepth)
                                                << id(SolverId::SectionTrueDepth) << "SectionTrueDepthSolver"
                                                << "SectionTrueDepthSolver";
    QTest::newRow("sweep, true depth") << 0 << 2 << false << false << id(SolverId::SectorialTrueDepth)
                                       << id(SolverId::ContactSectorialTrueDepth) << "SectorialTrueDepthSolver"
                                       << "ContactSectorialTrueDepthSolver";
    QTest::newRow("sweep, projection") << 0 << 3 << false << false << id(SolverId::SectorialProjection)
                                       << id(SolverId::ContactSectorialProjection) << "SectorialProjectionSolver"
                                       << "ContactSectorialProjectionSolver";
    // Projection takes no notice of the section flag: the ids equal those of the row before.
    QTest::newRow("sweep, projection, section") << 0 << 3 << false << true << id(SolverId::SectorialProjection)
                                                << id(SolverId::ContactSectorialProjection)
                                                << "SectorialProjectionSolver" << "ContactSectorialProjectionSolver";
    QTest::newRow("sweep, ray tracing, section") << 0 << 4 << false << true << id(SolverId::SectionRayTracer)
                                                 << id(SolverId::SectionRayTracer) << "SectionRayTracer"
                                                 << "SectionRayTracer";
    // Only the section flag differs from the row before, and clearing it turns the ray tracer into
    // status 22.
    QTest::newRow("sweep, ray tracing") << 0 << 4 << false << false << none << none << modeNotSupported
                                        << modeNotSupported;
    QTest::newRow("sweep, mode 0") << 0 << 0 << false << false << none << none << modeNotSupported
                                   << modeNotSupported;
    QTest::newRow("sweep, mode 6") << 0 << 6 << false << false << none << none << modeNotSupported
                                   << modeNotSupported;
    // A single law takes mode 0, which sweeps and stepping refuse.
    QTest::newRow("single law") << 2 << 0 << false << false << id(SolverId::SingleBeamSoundPath)
                                << id(SolverId::StraightBeam) << "SingleBeamSoundPathSolver" << "StraightBeamSolver";
    QTest::newRow("single law, section") << 2 << 0 << false << true << id(SolverId::SingleBeamSoundPath)
                                         << id(SolverId::StraightBeam) << "SingleBeamSoundPathSolver"
                                         << "StraightBeamSolver";
    QTest::newRow("single law, mode 1") << 2 << 1 << false << false << none << none << modeNotSupported
                                        << modeNotSupported;
    // In contact the code is 23, not 22: the mode is one this kind accepts, as the wedge column
    // shows, and only the mounting rules it out.
    QTest::newRow("single projection") << 3 << 0 << false << false << id(SolverId::SingleBeamProjection) << none
                                       << "SingleBeamProjectionSolver" << "status 23 side 0";
    QTest::newRow("single projection, mode 3") << 3 << 3 << false << false << none << none << modeNotSupported
                                               << modeNotSupported;
    // One past the highest kind that gets a solver, to test the upper end of the range.
    QTest::newRow("kind 4") << 4 << 0 << false << false << none << none << kindNotSupported << kindNotSupported;
    // Mode 1 is valid for sweeps and stepping, so the kind alone causes the refusal.
    QTest::newRow("negative kind") << -1 << 1 << false << false << none << none << kindNotSupported
                                   << kindNotSupported;
}

void tst_SolverFactory::rows()
{
    QFETCH(int, scanKind);
    QFETCH(int, focusMode);
    QFETCH(bool, tandem);
    QFETCH(bool, section);
    QFETCH(int, wedgeSolver);
    QFETCH(int, contactSolver);
    QFETCH(QString, wedgeOutcome);
    QFETCH(QString, contactOutcome);

    // Fields not set here keep their defaults, so a choice that came to depend on another one
    // would need a new column.
    focal::LawSetup setup;
    setup.scanKind = scanKind;
    setup.focusMode = focusMode;
    setup.tandemMode = tandem;
    setup.sectionMode = section;
    // chooseSolver is told the mounting as an argument and only its id is compared; the status
    // behind None is checked through makeSolver below.
    QCOMPARE(static_cast<int>(chooseSolver(setup, true).solver), wedgeSolver);
    QCOMPARE(static_cast<int>(chooseSolver(setup, false).solver), contactSolver);
    // makeSolver has no such argument, so the mounting has to come from the probes in the context.
    QCOMPARE(solverOutcome(setup, true), wedgeOutcome);
    QCOMPARE(solverOutcome(setup, false), contactOutcome);
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(tst_SolverFactory)
#include "tst_solverfactory.moc"
