/*
 * Tests the solver for a pair of probes that work in tandem, with and without lining up their
 * focal points. TandemRig prepares the probes, their models, the law table and the aperture
 * centres, and lends them to a TandemSolver through context(). Some tests then solve and read the
 * angles and points back from the table; others call the alignment formula and the pass counter
 * directly. Changes to the setup have to be made before solve().
 */
#include "focalfixtures.h"

#include "geometry/lawapertures.h"
#include "geometry/pathconstants.h"
#include "geometry/probemodel.h"
#include "geometry/tandemsolver.h"

#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::geometry;
namespace pc = pathconstants;

namespace {

// A tandem pair on flat wedges: probe A `spacing` mm behind probe B, laws stepping an
// aperture of 8 over 16 elements at a true depth.
struct TandemRig
{
    // The order matters: model B is set up first because model A is given a pointer to it, and the
    // table must be prepared before elements are marked and aperture centres written to it. Both
    // probes start out equal; only A is moved.
    TandemRig(double spacing, bool align, double focalValue, double secondFocalValue)
        : a(focalfixture::onWedge(focalfixture::linearArray(16), 10, 10, 0))
        , b(a)
        , setup(focalfixture::allElements(1, 2, focalValue, 3240, 15))
    {
        a.wedgeVelocity = 2330;
        b.wedgeVelocity = 2330;
        a.position = focal::Point(-spacing, 0, 0);
        setup.tandemMode = true;
        setup.alignFocalPoints = align;
        setup.secondFocalValue = secondFocalValue;
        setup.apertureSize = 8;
        setup.angleStart = 0.7;
        modelB.setUp(b, nullptr, true, geometryB);
        modelA.setUp(a, &modelB, true, geometryA);
        prepareLawTable(setup, a, b, table);
        markActiveElements(setup, setup.elementMasks, table, false);
        updateApertureCentres(modelA, modelB, table, false);
    }
    // The models are set up with pointers and references to members and context() hands out more,
    // so a copied rig could end up tied to the old one. Deleting the copy also rules out moving.
    TandemRig(const TandemRig&) = delete;
    TandemRig& operator=(const TandemRig&) = delete;

    // Probe A comes first and so becomes side 0. The context only borrows from the rig, which has
    // to outlive the solver.
    SolverContext context()
    {
        return SolverContext{&setup, &table, {solverProbe(a, geometryA), solverProbe(b, geometryB)}};
    }

    focal::ProbeSetup a;
    focal::ProbeSetup b;
    focal::LawSetup setup;
    GeometryRecord geometryA;
    GeometryRecord geometryB;
    ProbeModel modelA;
    ProbeModel modelB;
    focal::LawTable table;
};

} // namespace

class tst_TandemSolver : public QObject
{
    Q_OBJECT
private slots:
    void alignedFocalPointsShareAVerticalLine();
    void unalignedPairFocusesEachAtItsDepth();
    void noAlignment_data();
    void noAlignment();
    void alignmentAngle_data();
    void alignmentAngle();
    void passesStopWhenTheAngleSettles_data();
    void passesStopWhenTheAngleSettles();
    void steepAngleIsStatus1();
    void beamPastTheCriticalAngleIs27();
};

void tst_TandemSolver::alignedFocalPointsShareAVerticalLine()
{
    TandemRig rig(60, true, 20, 45);
    const focal::LawStatus status = focal::computeFocalLaws(rig.setup, rig.a, rig.b, rig.table, false);
    QCOMPARE(status.code, int(focal::Success));
    // An aperture of 8 fits on 16 elements at 16 - 8 + 1 = 9 positions.
    QCOMPARE(rig.table.size(), 9);
    for (const focal::LawRecord& law : rig.table) {
        const focal::LawSide& first = law.sides[0];
        const focal::LawSide& second = law.sides[1];
        QCOMPARE(first.steeringAngle, second.steeringAngle);
        QVERIFY(first.steeringAngle > 0);
        // Side 0 takes the second focal value and side 1 the first, so the depths look swapped
        // against the constructor's arguments.
        QCOMPARE(first.focalPoint.z(), 45.0);
        QCOMPARE(second.focalPoint.z(), 20.0);
        // The angle is settled only to one step of 1 / tandemAngleScale. The tangent changes by 1
        // / cos² per radian, so over the depth difference of 25 the two x values may differ by 25
        // times that slope times one step.
        const double slope = 1.0 / std::pow(std::cos(second.steeringAngle), 2);
        const double resolution = (45.0 - 20.0) * slope / pc::tandemAngleScale;
        QVERIFY2(std::fabs(first.focalPoint.x() - second.focalPoint.x()) <= resolution,
                 qPrintable(QString::number(first.focalPoint.x() - second.focalPoint.x())));
    }
    // computeFocalLaws does not report the number of passes, so the solver is run once more by
    // hand.
    TandemSolver solver(rig.context());
    solver.solve();
    QVERIFY(solver.passes() >= 1 && solver.passes() <= pc::tandemPassLimit);
}

void tst_TandemSolver::unalignedPairFocusesEachAtItsDepth()
{
    TandemRig rig(60, false, 20, 45);
    TandemSolver solver(rig.context());
    solver.solve();
    // Passes count only when focal points are aligned; here the start angle is used as it is.
    QCOMPARE(solver.passes(), 0);
    for (const focal::LawRecord& law : rig.table) {
        for (int k = 0; k < 2; ++k) {
            const focal::LawSide& side = law.sides[size_t(k)];
            QCOMPARE(side.steeringAngle, 0.7);
            QCOMPARE(side.focalPoint.z(), k == 0 ? 45.0 : 20.0);
            // The beam leaves the exit point at the steering angle, so x grows by the depth below
            // that point times the tangent.
            const double x = side.exitPoint.x() + (side.focalPoint.z() - side.exitPoint.z()) * std::tan(0.7);
            QVERIFY(std::fabs(side.focalPoint.x() - x) <= 1e-9);
        }
    }
}

void tst_TandemSolver::noAlignment_data()
{
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("secondFocalValue");
    QTest::addColumn<int>("passes");
    // Equal depths: the angle stays the start angle and the second pass finds it settled.
    QTest::newRow("equal depths") << 60.0 << 20.0 << 2;
    // Probe A ahead of probe B: its exit points lie past B's.
    QTest::newRow("first probe ahead") << -60.0 << 45.0 << 2;
}

void tst_TandemSolver::noAlignment()
{
    QFETCH(double, spacing);
    QFETCH(double, secondFocalValue);
    QFETCH(int, passes);
    TandemRig rig(spacing, true, 20, secondFocalValue);
    TandemSolver solver(rig.context());
    solver.solve();
    QCOMPARE(solver.passes(), passes);
    for (const focal::LawRecord& law : rig.table) {
        QCOMPARE(law.sides[0].steeringAngle, 0.7);
        QCOMPARE(law.sides[1].steeringAngle, 0.7);
    }
}

void tst_TandemSolver::alignmentAngle_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("expected");
    // The expected angle is atan((c - a) / (b - d)): (10 + 30) / (45 - 20) = 1.6, about 1.01 rad.
    QTest::newRow("leaning forward") << -30.0 << 45.0 << 10.0 << 20.0 << std::atan(40.0 / 25.0);
    // b - d is -10, so the quotient is negative and the angle becomes 0.
    QTest::newRow("second depth shallower: clamped") << -30.0 << 10.0 << 10.0 << 20.0 << 0.0;
    // c - a is -5, which gives 0 in the same way.
    QTest::newRow("first exit ahead") << 15.0 << 45.0 << 10.0 << 20.0 << 0.0;
}

void tst_TandemSolver::alignmentAngle()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(double, d);
    QFETCH(double, expected);
    QVERIFY(std::fabs(TandemSolver::alignmentAngle(a, b, c, d) - expected) <= 1e-12);
}

void tst_TandemSolver::passesStopWhenTheAngleSettles_data()
{
    QTest::addColumn<QVector<double>>("angles");
    QTest::addColumn<QVector<bool>>("another");
    // The first angle has only the reset state to compare with, so a non-zero one needs a second
    // pass to confirm it.
    QTest::newRow("settles on the second pass") << QVector<double>{0.5, 0.5} << QVector<bool>{true, false};
    // A reset counter compares against 0, so an angle of 0 is settled on the first pass.
    QTest::newRow("zero settles at once") << QVector<double>{0.0} << QVector<bool>{false};
    const double step = 1.0 / pc::tandemAngleScale;
    // Close, but on either side of a step of the scale.
    QTest::newRow("across a step") << QVector<double>{5000.0 * step - 1e-9, 5000.0 * step + 1e-9, 5000.0 * step}
                                   << QVector<bool>{true, true, false};
    // The angle still moves on the fifth pass, and the answer is false all the same: the pass
    // limit ends the loop.
    QTest::newRow("never settles: five passes")
        << QVector<double>{0.1, 0.2, 0.3, 0.4, 0.5} << QVector<bool>{true, true, true, true, false};
}

void tst_TandemSolver::passesStopWhenTheAngleSettles()
{
    QFETCH(QVector<double>, angles);
    QFETCH(QVector<bool>, another);
    TandemRig rig(60, true, 20, 45);
    TandemSolver solver(rig.context());
    // The rig only supplies a context here and nothing is solved; the reset makes the first angle
    // of the row count as pass one.
    solver.resetPasses();
    for (int i = 0; i < angles.size(); ++i)
        QCOMPARE(solver.needsAnotherPass(angles[i]), another[i]);
    QCOMPARE(solver.passes(), angles.size());
}

void tst_TandemSolver::steepAngleIsStatus1()
{
    TandemRig rig(60, false, 20, 45);
    // The limit itself is already refused. The solver reads the setup through a pointer, so
    // changing it after the rig is built is enough.
    rig.setup.angleStart = pc::tandemAngleLimit;
    TandemSolver solver(rig.context());
    try {
        solver.solve();
        QFAIL("no status thrown");
    } catch (const focal::LawStatus& status) {
        QCOMPARE(status.code, int(focal::SolverLimit));
    }
    // Just inside the limit, on the negative side, the tangent is large but still finite.
    QVERIFY(std::isfinite(TandemSolver::xAtDepthAlongAngle(Vector3(0, 0, 0), 10, -pc::tandemAngleLimit + 1e-6)));
}

void tst_TandemSolver::beamPastTheCriticalAngleIs27()
{
    // Wedges faster than the part: 0.8 rad in the part has no ray in the wedge.
    TandemRig rig(60, false, 20, 45);
    // By Snell's law the sine in the wedge would be sin(0.8) * 5000 / 3240 = 1.11, above 1, with
    // the rig's 3240 as the speed in the part.
    rig.a.wedgeVelocity = 5000;
    rig.b.wedgeVelocity = 5000;
    rig.setup.angleStart = 0.8;
    TandemSolver solver(rig.context());
    try {
        solver.solve();
        QFAIL("no status thrown");
    } catch (const focal::LawStatus& status) {
        QCOMPARE(status.code, int(focal::NoRefractedAngle));
        // Both wedges are too fast, yet a single side is named, because the throw ends the solve
        // at the first beam that fails.
        QCOMPARE(status.side, 1);
    }
    // The table outlives the failed solve, so no NaN from the impossible angle may have been
    // stored in it.
    for (const focal::LawRecord& law : rig.table) {
        for (const focal::LawSide& side : law.sides)
            QVERIFY(side.focalPoint.allFinite() && side.exitPoint.allFinite());
    }
}

QTEST_APPLESS_MAIN(tst_TandemSolver)
#include "tst_tandemsolver.moc"
