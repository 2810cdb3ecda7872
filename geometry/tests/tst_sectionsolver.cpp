#include "sectionrig.h"

#include "geometry/sectionsolver.h"
#include "geometry/solverfactory.h"

#include <QtTest>

#include <cmath>
#include <exception>

using namespace hmi;
using namespace hmi::geometry;

namespace {

// What a solve ends with: "ok", "status <code> side <side>" or the text of anything
// else thrown.
QString sectionOutcome(FocalPointSolver& solver)
{
    try {
        solver.solve();
        return QStringLiteral("ok");
    } catch (const focal::LawStatus& status) {
        return QStringLiteral("status %1 side %2").arg(status.code).arg(status.side);
    } catch (const std::exception& error) {
        return QString::fromLatin1(error.what());
    }
}

} // namespace

class tst_SectionSolver : public QObject
{
    Q_OBJECT
private slots:
    void signedSweepStep_data();
    void signedSweepStep();
    void targets_data();
    void targets();
    void pipeOpensWithFilledLaws_data();
    void pipeOpensWithFilledLaws();
    void sweepKeepsTheLawsUpToItsEnd_data();
    void sweepKeepsTheLawsUpToItsEnd();
    void noLawIsStatus14_data();
    void noLawIsStatus14();
    void apertureInsideThePipe_data();
    void apertureInsideThePipe();
    void unreachableElements_data();
    void unreachableElements();
};

void tst_SectionSolver::signedSweepStep_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("expected");
    QTest::newRow("downward") << 0.5 << -0.5 << 0.1;
    QTest::newRow("upward") << -0.5 << 0.5 << -0.1;
    QTest::newRow("equal ends") << 0.3 << 0.3 << -0.1;
}

void tst_SectionSolver::signedSweepStep()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, expected);
    SectionRig rig(focalfixture::pipeSection(1, start, end, 0.1));
    const SectionSolver solver(rig.context(), SectionTarget::SoundPath);
    QCOMPARE(solver.signedSweepStep(), expected);
}

void tst_SectionSolver::targets_data()
{
    QTest::addColumn<double>("angle");
    for (const double angle : {0.0, 0.3, -0.45, 1.0})
        QTest::addRow("%g rad", angle) << angle;
}

void tst_SectionSolver::targets()
{
    QFETCH(double, angle);
    SectionRig rig(focalfixture::pipeSection(1, 0.6, 1.0, 0.05));
    const double f = rig.setup.focalValue;
    const double radius = rig.setup.outerRadius;
    const Vector2 top(0, radius);
    const SectionSolver soundPath(rig.context(), SectionTarget::SoundPath);
    const SectionSolver trueDepth(rig.context(), SectionTarget::TrueDepth);
    const Vector2 s = soundPath.targetAt(angle);
    const Vector2 d = trueDepth.targetAt(angle);
    QVERIFY(std::fabs((s - top).norm() - f) <= 1e-12);
    QVERIFY(std::fabs(std::atan2(s.x(), radius - s.y()) - angle) <= 1e-12);
    QVERIFY(std::fabs(radius - d.y() - f) <= 1e-12);
    QVERIFY(std::fabs(std::atan2(d.x(), radius - d.y()) - angle) <= 1e-12);
    if (angle == 0.0)
        QCOMPARE(s, d);

    // Turned to the aperture, the path keeps its length and its angle at the surface.
    const Vector2 aperture = soundPath.toSection(rig.table[0].sides[1].apertureCentre);
    const auto [turned, entry] = soundPath.alignPathToAperture(aperture, s, angle);
    QVERIFY(std::fabs(entry.norm() - radius) <= 1e-9);
    QVERIFY(std::fabs((turned - entry).norm() - f) <= 1e-9);
    const auto between = [](const Vector2& a, const Vector2& b) {
        return std::atan2(std::fabs(cross2d(a, b)), a.dot(b));
    };
    QVERIFY(std::fabs(between(turned - entry, -entry) - std::fabs(angle)) <= 1e-9);
    // The wedge leg from the entry point passes through the aperture centre.
    const double wedgeAngle = between(aperture - entry, entry);
    const double ratio = rig.probe.wedgeVelocity / rig.setup.partVelocity;
    QVERIFY(std::fabs(std::sin(wedgeAngle) - ratio * std::sin(std::fabs(angle))) <= 1e-9);
}

void tst_SectionSolver::pipeOpensWithFilledLaws_data()
{
    QTest::addColumn<int>("focusMode");
    QTest::addColumn<double>("angleStart");
    QTest::addColumn<double>("angleEnd");
    QTest::addColumn<double>("arcOffset");
    QTest::newRow("sound path") << 1 << 0.6 << 1.0 << 70.0;
    QTest::newRow("true depth") << 2 << 0.6 << 1.0 << 70.0;
    QTest::newRow("traced targets") << 4 << 0.1 << 1.5 << 70.0;
    // Arc targets on the surface under the wedge: the searches pass close by the target
    // itself, where the leg to the surface is too short to have a direction of its own.
    QTest::newRow("traced targets under the wedge") << 4 << 0.1 << 1.5 << 40.0;
}

void tst_SectionSolver::pipeOpensWithFilledLaws()
{
    QFETCH(int, focusMode);
    QFETCH(double, angleStart);
    QFETCH(double, angleEnd);
    QFETCH(double, arcOffset);
    focal::LawSetup setup = focalfixture::pipeSection(focusMode, angleStart, angleEnd, 0.05);
    setup.arcOffset = arcOffset;
    SectionRig rig(setup);
    const focal::LawStatus status = focal::computeFocalLaws(rig.setup, rig.probe, rig.probe, rig.table, false);
    QCOMPARE(status.code, int(focal::Success));
    QVERIFY(!rig.table.isEmpty());
    bool sawSkip = false;
    for (const focal::LawRecord& law : rig.table) {
        const focal::LawSide& side = law.sides[1];
        QCOMPARE(law.sides[0].focalPoint, side.focalPoint);
        QCOMPARE(law.sides[0].exitPoint, side.exitPoint);
        QCOMPARE(law.sides[0].refractedAngle, side.refractedAngle);
        QCOMPARE(law.sides[0].elements.size(), side.elements.size());
        for (const Vector3* point : {&side.focalPoint, &side.targetPoint, &side.exitPoint, &side.markerPoint})
            QCOMPARE(point->y(), rig.geometry.centre.y());
        // The sweeps keep their end angles, the traced rays only what lies between.
        if (focusMode == 4)
            QVERIFY(side.refractedAngle > angleStart && side.refractedAngle < angleEnd);
        else
            QVERIFY(side.refractedAngle >= angleStart && side.refractedAngle <= angleEnd);
        QVERIFY(std::isfinite(side.incidenceAngle));
        sawSkip = sawSkip || side.pathKind == 1;
    }
    // The traced targets include paths over the inner wall.
    QCOMPARE(sawSkip, focusMode == 4);
    verifySectionPaths(rig);
}

void tst_SectionSolver::sweepKeepsTheLawsUpToItsEnd_data()
{
    // Angles in milliradians, so that the laws a sweep holds are counted exactly here.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("step");
    // 0.3 + 6 * 0.1 is 0.9000000000000001, a rounding past the end.
    QTest::newRow("0.3 to 0.9 by 0.1: whole steps, rounded past the end") << 300 << 900 << 100;
    QTest::newRow("0.6 to 1.0 by 0.05: whole steps") << 600 << 1000 << 50;
    // 7.6 steps, counted as 9 laws; the ninth (1.0) lies past the end.
    QTest::newRow("0.6 to 0.98 by 0.05: rounded up") << 600 << 980 << 50;
}

void tst_SectionSolver::sweepKeepsTheLawsUpToItsEnd()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, step);
    const int laws = (end - start) / step + 1;
    const double last = (start + (laws - 1) * step) / 1000.0;
    SectionRig rig(focalfixture::pipeSection(1, start / 1000.0, end / 1000.0, step / 1000.0));
    const focal::LawStatus status = focal::computeFocalLaws(rig.setup, rig.probe, rig.probe, rig.table, false);
    QCOMPARE(status.code, int(focal::Success));
    QCOMPARE(rig.table.size(), laws);
    QVERIFY(std::fabs(rig.table.first().sides[1].refractedAngle - start / 1000.0) <= 1e-12);
    QVERIFY(std::fabs(rig.table.last().sides[1].refractedAngle - last) <= 1e-12);
}

void tst_SectionSolver::noLawIsStatus14_data()
{
    QTest::addColumn<int>("focusMode");
    QTest::addColumn<double>("angleStart");
    QTest::addColumn<double>("angleEnd");
    QTest::newRow("descending sound-path sweep") << 1 << 1.0 << 0.6;
    QTest::newRow("descending true-depth sweep") << 2 << 1.0 << 0.6;
    QTest::newRow("traced, start after end") << 4 << 1.5 << 0.1;
    QTest::newRow("traced, start at end") << 4 << 0.8 << 0.8;
    QTest::newRow("traced, no ray in range") << 4 << 1.6 << 1.7;
}

void tst_SectionSolver::noLawIsStatus14()
{
    QFETCH(int, focusMode);
    QFETCH(double, angleStart);
    QFETCH(double, angleEnd);
    SectionRig rig(focalfixture::pipeSection(focusMode, angleStart, angleEnd, 0.05));
    const focal::LawStatus status = focal::computeFocalLaws(rig.setup, rig.probe, rig.probe, rig.table, false);
    QCOMPARE(status.code, int(focal::NoLaws));
    QVERIFY(rig.table.isEmpty());
}

void tst_SectionSolver::apertureInsideThePipe_data()
{
    QTest::addColumn<double>("depthBelowTop");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside") << 1e-6 << "status 15 side 0";
    QTest::newRow("outside") << -1e-6 << "ok";
}

void tst_SectionSolver::apertureInsideThePipe()
{
    QFETCH(double, depthBelowTop);
    QFETCH(QString, expected);
    SectionRig rig(focalfixture::pipeSection(1, 0.6, 1.0, 0.05));
    SectionSolver solver(rig.context(), SectionTarget::SoundPath);
    // Every law's aperture moved onto the radius through the top point, just below or above it.
    const Vector3 aperture = solver.fromSection(Vector2(0, rig.setup.outerRadius - depthBelowTop));
    for (focal::LawRecord& law : rig.table)
        law.sides[1].apertureCentre = aperture;
    const QString outcome = sectionOutcome(solver);
    // Outside the pipe the element paths may still refuse it; only the aperture check is
    // asked here.
    if (expected == QLatin1String("ok"))
        QVERIFY(outcome != QLatin1String("status 15 side 0"));
    else
        QCOMPARE(outcome, expected);
}

void tst_SectionSolver::unreachableElements_data()
{
    QTest::addColumn<int>("focusMode");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("expected");
    // The end of the element range decides which targets are kept: a failed search there
    // skips the target, and no target is left.
    QTest::newRow("sweep, range end") << 1 << 0 << "status 14 side 0";
    QTest::newRow("traced, range end") << 4 << 15 << "status 14 side 0";
    // An element inside the range is only searched for a law's path.
    QTest::newRow("sweep, inside the range") << 1 << 7 << "status 1 side 1";
    QTest::newRow("traced, inside the range") << 4 << 7 << "status 1 side 1";
}

void tst_SectionSolver::unreachableElements()
{
    QFETCH(int, focusMode);
    QFETCH(int, element);
    QFETCH(QString, expected);
    SectionRig rig(focalfixture::pipeSection(focusMode, focusMode == 4 ? 0.1 : 0.6, focusMode == 4 ? 1.5 : 1.0, 0.05));
    // The element moved far up and ahead of the wedge, where no refracted ray from the
    // wedge's arc of the surface (nor its line drawn backwards) passes.
    const SectionSolver frame(rig.context(), SectionTarget::SoundPath);
    rig.geometry.elements[element].centre = frame.fromSection(Vector2(400, 400));
    const FocalPointSolverPointer solver = makeSolver(rig.context());
    QCOMPARE(sectionOutcome(*solver), expected);
}

QTEST_APPLESS_MAIN(tst_SectionSolver)
#include "tst_sectionsolver.moc"
