/*
 * Checks where the one-side solvers put each law's steering angle, exit point and focal point,
 * using Snell's law and plain geometry as the reference. A test fills a probe, a law setup and a
 * law table, gives the solver a context that points at them, and reads the answers back from
 * sides[1] of the same table. The aperture centres must be in the table before solve() runs,
 * because the exit points are checked against rays starting there. Solver kinds are chosen by name
 * in the data rows or taken directly from solverkinds. A solver that cannot place a law throws a
 * LawStatus, which the failure test turns back into a value to compare.
 */
#include "geometry/onesidesolver.h"

#include "geometry/vectorhelpers.h"
#include "geometry/wedgesolid.h"

#include <Eigen/Geometry>
#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::geometry;

// Qt Test stores column values through the meta-type system, so the list of expected angles has to
// be declared before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(QVector<double>)

namespace {

// The refraction checks depend on the ratio of the two speeds alone, so their unit cancels. With
// 2.33 over 5.92 the critical angle in the wedge is about 23 degrees: a steeper wedge ray has no
// refracted ray in the part.
constexpr double steelVelocity = 5.92;
constexpr double wedgeVelocity = 2.33;
constexpr double partRadius = 60;

// Data rows name a solver by text, which also labels the row. The callers dereference the result
// at once, so a name used in a row must match an entry of this list exactly, and a new kind has to
// be added here before a row can use it.
const OneSideSolverKind* oneSideKindNamed(const QByteArray& name)
{
    namespace k = solverkinds;
    for (const OneSideSolverKind* kind :
         {&k::sectorialSoundPath, &k::sectorialProjection, &k::sectorialTrueDepth, &k::linearSoundPath,
          &k::linearProjection, &k::linearTrueDepth, &k::singleBeamProjection, &k::singleBeamSoundPath,
          &k::straightBeam}) {
        if (name == kind->name)
            return kind;
    }
    return nullptr;
}

// A probe on a wedge of the given surface shape, the curvature centre on the far side
// of the contact surface from the wedge for a convex part, on the wedge's side for a
// concave one; aperture centres above the surface, stepping along x.
struct WedgeFixture
{
    // The fixture owns everything the context points at, and a test may adjust these members
    // between construction and solving.
    focal::ProbeSetup probe;
    focal::LawSetup setup;
    focal::LawTable table;
    Vector3 centre = Vector3::Zero();

    WedgeFixture(int shape, int laws)
    {
        probe.hasWedge = true;
        probe.surfaceShape = shape;
        probe.partRadius = partRadius;
        probe.wedgeVelocity = wedgeVelocity;
        setup.partVelocity = steelVelocity;
        setup.focalValue = 25;
        setup.angleStep = 0.1;
        if (shape == 1 || shape == 2)
            centre = Vector3(0, 0, partRadius);
        else if (shape == 3 || shape == 4)
            centre = Vector3(0, 0, -partRadius);
        // Each law gets its own aperture position and height: law 0 sits at (-3, 0, -12) and law 3
        // at (3, 0, -13.5), negative z being the wedge's side. A result worked out from another
        // law's aperture would therefore miss its checks. The other fields keep their defaults,
        // which the tests rely on to recognise a law that was not placed.
        table.resize(laws);
        for (int i = 0; i < laws; ++i)
            table[i].sides[1].apertureCentre = Vector3(2.0 * i - 3, 0, -12 - 0.5 * i);
    }
    // The context holds pointers into the fixture, so the fixture must outlive the solver, and the
    // results appear in fixture.table. Both probe entries describe the same probe.
    SolverContext context()
    {
        SolverContext c;
        c.setup = &setup;
        c.table = &table;
        c.probes = {SolverProbe{&probe, centre}, SolverProbe{&probe, centre}};
        return c;
    }
};

// Unit normal pointing into the part, toward +z at the crown. Shapes 1 and 3 are cylinders along x
// and shapes 2 and 4 along y, so the component along the axis is dropped. The radius vector runs
// away from the axis, which for shapes 1 and 2 lies inside the part, hence the sign change: at the
// origin with the centre at (0, 0, 60) the radial is (0, 0, -1) and the result (0, 0, 1).
Vector3 partNormal(int shape, const Vector3& p, const Vector3& centre)
{
    Vector3 radial(0, 0, 1);
    if (shape == 1 || shape == 3)
        radial = Vector3(0, p.y() - centre.y(), p.z() - centre.z()).normalized();
    else if (shape == 2 || shape == 4)
        radial = Vector3(p.x() - centre.x(), 0, p.z() - centre.z()).normalized();
    return shape == 1 || shape == 2 ? Vector3(-radial) : radial;
}

// Turns the thrown status into a returned one so that QCOMPARE can check it; a default status
// means that nothing was thrown. Exceptions of other types pass through.
focal::LawStatus solveStatus(OneSideSolver& solver)
{
    try {
        solver.solve();
    } catch (const focal::LawStatus& status) {
        return status;
    }
    return focal::LawStatus{};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once per row.
class tst_OneSideSolver : public QObject
{
    Q_OBJECT
private slots:
    void steeringAngles_data();
    void steeringAngles();
    void focalPointsOnTheRefractedRay_data();
    void focalPointsOnTheRefractedRay();
    void onTheWedgeSolid_data();
    void onTheWedgeSolid();
    void singleLaws();
    void lawsThatCannotBePlaced_data();
    void lawsThatCannotBePlaced();
};

// The number of expected angles also sets the number of laws. The step is 0.1 in size, and the
// order of the two ends decides its sign: 0.3 to 0.6 rises, 0.7 to 0.4 falls.
void tst_OneSideSolver::steeringAngles_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QVector<double>>("angles");

    for (const QByteArray& kind : {QByteArray("SectorialSoundPathSolver"), QByteArray("SectorialProjectionSolver")}) {
        QTest::newRow(kind + " upward") << kind << 0.3 << 0.6 << QVector<double>{0.3, 0.4, 0.5, 0.6};
        QTest::newRow(kind + " downward") << kind << 0.7 << 0.4 << QVector<double>{0.7, 0.6, 0.5, 0.4};
        QTest::newRow(kind + " equal ends rise") << kind << 0.4 << 0.4 << QVector<double>{0.4, 0.5, 0.6, 0.7};
    }
    const QByteArray trueDepth("SectorialTrueDepthSolver");
    QTest::newRow("SectorialTrueDepthSolver upward") << trueDepth << 0.3 << 0.6 << QVector<double>{0.3, 0.4, 0.5, 0.6};
    QTest::newRow("SectorialTrueDepthSolver downward") << trueDepth << 0.7 << 0.4 << QVector<double>{0.7, 0.6, 0.5, 0.4};
    // With equal ends nothing in the setup gives a direction, and true depth then steps down where
    // the sound path and projection kinds step up. That is why its rows stand outside the loop
    // above.
    QTest::newRow("SectorialTrueDepthSolver equal ends fall") << trueDepth << 0.7 << 0.7 << QVector<double>{0.7, 0.6, 0.5, 0.4};
    // The linear kinds ignore the end angle of 0.9: all four laws steer at 0.45 and differ by
    // their aperture centres.
    for (const QByteArray& kind : {QByteArray("LinearSoundPathSolver"), QByteArray("LinearProjectionSolver"),
                                  QByteArray("LinearTrueDepthSolver")})
        QTest::newRow(kind + " keeps the first angle") << kind << 0.45 << 0.9 << QVector<double>{0.45, 0.45, 0.45, 0.45};
}

void tst_OneSideSolver::steeringAngles()
{
    QFETCH(QByteArray, kind);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QVector<double>, angles);

    WedgeFixture fixture(0, angles.size());
    fixture.setup.angleStart = start;
    fixture.setup.angleEnd = end;
    // For the projection kinds this is the plane x = 80, well ahead of the exit points, which stay
    // below x = 7 here. The other kinds read the same number as a path length or a depth.
    fixture.setup.focalValue = 80;
    OneSideSolver solver(fixture.context(), *oneSideKindNamed(kind));
    solver.solve();
    for (int i = 0; i < angles.size(); ++i) {
        const focal::LawSide& side = fixture.table[i].sides[1];
        QVERIFY(std::abs(side.steeringAngle - angles[i]) < 1e-12);
        // On a flat part the beam travels at the steering angle itself.
        const Vector3 ray = side.focalPoint - side.exitPoint;
        QVERIFY(std::abs(std::atan2(ray.x(), ray.z()) - angles[i]) < 1e-12);
    }
}

void tst_OneSideSolver::focalPointsOnTheRefractedRay_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("start");

    for (int shape = 0; shape <= 4; ++shape) {
        for (const QByteArray& kind :
             {QByteArray("SectorialSoundPathSolver"), QByteArray("SectorialTrueDepthSolver"),
              QByteArray("SectorialProjectionSolver"), QByteArray("LinearSoundPathSolver"),
              QByteArray("LinearTrueDepthSolver"), QByteArray("LinearProjectionSolver")})
            QTest::addRow("%s shape %d", kind.constData(), shape) << kind << shape << 0.35;
        // The backward sweep, from -0.6 to -0.4, uses the sound path kind because its distance can
        // be laid off in either direction, while a beam heading toward -x moves away from a
        // projection plane at x = 40.
        QTest::addRow("SectorialSoundPathSolver backward shape %d", shape)
            << QByteArray("SectorialSoundPathSolver") << shape << -0.6;
    }
}

void tst_OneSideSolver::focalPointsOnTheRefractedRay()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, shape);
    QFETCH(double, start);

    WedgeFixture fixture(shape, 3);
    fixture.setup.angleStart = start;
    fixture.setup.angleEnd = start + 0.2;
    // A nonzero offset shows that the shift across the beam plane reaches the focal point without
    // disturbing the exit point or the refraction.
    fixture.setup.focalOffsetY = 1.5;
    const OneSideSolverKind* solverKind = oneSideKindNamed(kind);
    // The projection plane lies ahead of every exit point.
    if (solverKind->focusing == Focusing::Projection)
        fixture.setup.focalValue = 40;
    OneSideSolver solver(fixture.context(), *solverKind);
    solver.solve();

    for (const focal::LawRecord& law : fixture.table) {
        const focal::LawSide& side = law.sides[1];
        const Vector3 exit = side.exitPoint;
        const Vector3 focus = side.focalPoint;
        QCOMPARE(side.targetPoint, focus);
        // The focal point is moved across the beam plane by the offset only.
        const Vector3 onRay = focus - Vector3(0, fixture.setup.focalOffsetY, 0);
        const Vector3 n = partNormal(shape, exit, fixture.centre);
        const Vector3 incident = (exit - side.apertureCentre).normalized();
        const Vector3 refracted = (onRay - exit).normalized();
        // The cross product with the unit normal gives the sine of each ray's angle, so this is
        // the wedge sine minus the part sine times 2.33 / 5.92. On a flat part at 0.35 rad the
        // part sine is 0.3429, which asks for a wedge sine of 0.1350.
        const double residual = std::abs(incident.cross(n).norm() / wedgeVelocity - refracted.cross(n).norm() / steelVelocity)
            * wedgeVelocity;
        QVERIFY2(residual <= 1e-9, qPrintable(QString::number(residual)));
        // Equal sine ratios say nothing about direction, so the triple product also requires both
        // rays and the normal to share one plane.
        QVERIFY(std::abs(incident.cross(refracted).dot(n)) <= 1e-9);
        // An angle and its supplement have the same sine, so the sign confirms that the ray enters
        // the part instead of turning back into the wedge.
        QVERIFY(refracted.dot(n) > 0);
        // Each focusing mode fixes a different quantity: the distance from the exit point, the
        // depth z, or the plane x. The distance is taken before the y offset, which would lengthen
        // it; x and z are unaffected by that offset.
        switch (solverKind->focusing) {
        case Focusing::SoundPath:
            QVERIFY(std::abs((onRay - exit).norm() - fixture.setup.focalValue) < 1e-9);
            break;
        case Focusing::TrueDepth:
            QCOMPARE(focus.z(), fixture.setup.focalValue);
            break;
        default:
            QCOMPARE(focus.x(), fixture.setup.focalValue);
            break;
        }
    }
}

void tst_OneSideSolver::onTheWedgeSolid_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("start");

    for (int shape = 0; shape <= 4; ++shape) {
        QTest::addRow("shape %d forward", shape) << shape << 0.5;
        QTest::addRow("shape %d backward", shape) << shape << -0.4;
    }
}

// Repeats the refraction check with element positions and a curvature centre computed by the
// geometry code instead of the hand-placed ones in WedgeFixture.
void tst_OneSideSolver::onTheWedgeSolid()
{
    QFETCH(int, shape);
    QFETCH(double, start);

    // A probe on a 30 degree wedge; the curvature centre is the one the wedge solid
    // computes for the shape.
    focal::ProbeSetup probe;
    probe.hasWedge = true;
    probe.rowCount = 1;
    probe.elementsPerRow = 16;
    probe.elementCount = 16;
    probe.elementLengthX = 0.5;
    probe.elementLengthY = 10.0;
    probe.gapX = 0.1;
    probe.wedgeHeight1 = 25;
    probe.wedgeHeight2 = 8;
    probe.wedgeLength = 40;
    probe.wedgeWidth = 30;
    probe.wedgeAngle = 30 * M_PI / 180;
    probe.surfaceShape = shape;
    probe.partRadius = 80;
    probe.wedgeVelocity = wedgeVelocity;
    GeometryRecord geometry;
    placeGridOnWedge(probe, geometry);
    buildWedgeSolid(probe, geometry);
    QCOMPARE(geometry.elements.size(), 16);
    // The mean of the 16 element centres stands for a full aperture. All three laws share it, so
    // they differ by steering angle alone.
    Vector3 aperture = Vector3::Zero();
    for (const ElementRecord& element : geometry.elements)
        aperture += element.centre / geometry.elements.size();

    focal::LawSetup setup;
    setup.angleStart = start;
    setup.angleEnd = start + 0.2;
    setup.angleStep = 0.1;
    setup.focalValue = 30;
    setup.partVelocity = steelVelocity;
    focal::LawTable table(3);
    for (focal::LawRecord& law : table)
        law.sides[1].apertureCentre = aperture;
    SolverContext context;
    context.setup = &setup;
    context.table = &table;
    context.probes = {solverProbe(probe, geometry), solverProbe(probe, geometry)};
    // The solver is a temporary, but its results outlive it because the context points at the
    // local table.
    OneSideSolver(context, solverkinds::sectorialSoundPath).solve();

    const Vector3 centre = geometry.curvatureCentre;
    for (const focal::LawRecord& law : table) {
        const focal::LawSide& side = law.sides[1];
        const Vector3 exit = side.exitPoint;
        // The exit point lies on the part's surface in the beam plane (the axial
        // cylinder's top line under the aperture).
        if (shape == 2 || shape == 4)
            QVERIFY(std::abs(Vector3(exit.x() - centre.x(), 0, exit.z() - centre.z()).norm() - probe.partRadius) < 1e-9);
        else if (shape == 1 || shape == 3)
            QVERIFY(std::abs(std::abs(exit.z() - centre.z()) - probe.partRadius) < 1e-9);
        else
            QCOMPARE(exit.z(), 0.0);
        // On a cylinder along x the exit point is held at the height of the crown line, as checked
        // just above, where the normal is vertical. partNormal would tilt the normal if the exit
        // point's y differed from the axis, and the comparison would no longer fit the beam plane.
        const Vector3 n = shape == 1 || shape == 3 ? Vector3(0, 0, 1) : partNormal(shape, exit, centre);
        const Vector3 incident = (exit - aperture).normalized();
        const Vector3 refracted = (side.focalPoint - exit).normalized();
        const double residual =
            std::abs(incident.cross(n).norm() / wedgeVelocity - refracted.cross(n).norm() / steelVelocity) * wedgeVelocity;
        QVERIFY2(residual <= 1e-9, qPrintable(QString::number(residual)));
        QVERIFY(std::abs(incident.cross(refracted).dot(n)) <= 1e-9);
        QVERIFY(refracted.dot(n) > 0 && incident.dot(n) > 0);
    }
}

void tst_OneSideSolver::singleLaws()
{
    // The refracted angle of a 36 degree wedge on steel.
    const double wedgeAngle = 36 * M_PI / 180;
    // The speed ratio is halved to match the part velocity set below. The sine is then 0.5878 *
    // 2.541 / 2 = 0.747, an angle of about 48.3 degrees; at the full part speed it would be 1.49
    // and no refracted ray would exist.
    const double refracted = std::asin(std::sin(wedgeAngle) * steelVelocity / wedgeVelocity / 2);

    WedgeFixture soundPath(0, 3);
    soundPath.probe.wedgeAngle = wedgeAngle;
    soundPath.setup.partVelocity = steelVelocity / 2;
    OneSideSolver(soundPath.context(), solverkinds::singleBeamSoundPath).solve();
    const focal::LawSide& first = soundPath.table[0].sides[1];
    QVERIFY(std::abs(first.steeringAngle - refracted) < 1e-12);
    QCOMPARE(first.refractedAngle, first.steeringAngle);
    QVERIFY(std::abs(first.refractedAngleDeg - refracted * 180 / M_PI) < 1e-12);
    // The wedge ray leaves at the wedge angle.
    const Vector3 incident = first.exitPoint - first.apertureCentre;
    QVERIFY(std::abs(std::atan2(incident.x(), incident.z()) - wedgeAngle) < 1e-12);
    // A single beam fills the first law and leaves the second at its zero default. The eval()
    // turns Eigen's expression into a Vector3, since QCOMPARE needs both sides to be of one type.
    QCOMPARE(soundPath.table[1].sides[1].focalPoint, Vector3::Zero().eval());

    WedgeFixture straight(0, 2);
    straight.setup.focalValue = 17;
    // A steering angle is preset so that the zero expected below proves the solver resets it.
    straight.table[0].sides[1].steeringAngle = 0.4;
    OneSideSolver(straight.context(), solverkinds::straightBeam).solve();
    const focal::LawSide& below = straight.table[0].sides[1];
    // With the aperture centre at (-3, 0, -12) and a focal value of 17 the point lands at (-3, 0,
    // 5), directly below and without refraction.
    QCOMPARE(below.focalPoint, (below.apertureCentre + Vector3(0, 0, 17)).eval());
    QCOMPARE(below.targetPoint, below.focalPoint);
    QCOMPARE(below.exitPoint, below.apertureCentre);
    QCOMPARE(below.steeringAngle, 0.0);
    QCOMPARE(straight.table[1].sides[1].focalPoint, Vector3::Zero().eval());
}

void tst_OneSideSolver::lawsThatCannotBePlaced_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("partVelocity");
    QTest::addColumn<double>("focalValue");
    QTest::addColumn<int>("failingLaw");
    QTest::addColumn<int>("code");

    const double steep = 60 * M_PI / 180;
    QTest::newRow("single beam past the critical angle")
        << QByteArray("SingleBeamSoundPathSolver") << 0 << steep << steelVelocity << 25.0 << 0 << 27;
    QTest::newRow("single beam projection past the critical angle")
        << QByteArray("SingleBeamProjectionSolver") << 0 << steep << steelVelocity << 25.0 << 0 << 27;
    // A vertical beam keeps its x, so it cannot reach the plane x = 25. The true depth row below
    // is the counterpart: a beam along the surface gains no depth.
    QTest::newRow("single beam projection straight down")
        << QByteArray("SingleBeamProjectionSolver") << 0 << 0.0 << steelVelocity << 25.0 << 0 << 27;
    QTest::newRow("true depth along the surface")
        << QByteArray("LinearTrueDepthSolver") << 0 << M_PI / 2 << steelVelocity << 25.0 << 0 << 27;
    QTest::newRow("projection straight down")
        << QByteArray("LinearProjectionSolver") << 0 << 0.0 << steelVelocity << 25.0 << 0 << 27;
    // A part slower than the wedge takes no ray from far off the normal.
    QTest::newRow("sweep into a slower part")
        << QByteArray("SectorialSoundPathSolver") << 0 << 0.2 << 1.2 << 25.0 << 2 << 27;
    QTest::newRow("sweep into a slower cylinder")
        << QByteArray("SectorialSoundPathSolver") << 2 << 0.2 << 1.2 << 25.0 << 2 << 27;
    // The projection plane behind the exit points of the later laws.
    QTest::newRow("projection plane behind the exit point")
        << QByteArray("SectorialProjectionSolver") << 0 << 0.3 << steelVelocity << 0.5 << 1 << 16;
    QTest::newRow("surface shape without a model")
        << QByteArray("SectorialSoundPathSolver") << 7 << 0.3 << steelVelocity << 25.0 << 0 << 26;
    QTest::newRow("negative surface shape")
        << QByteArray("SingleBeamSoundPathSolver") << -1 << 0.3 << steelVelocity << 25.0 << 0 << 26;
}

void tst_OneSideSolver::lawsThatCannotBePlaced()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, shape);
    QFETCH(double, angle);
    QFETCH(double, partVelocity);
    QFETCH(double, focalValue);
    QFETCH(int, failingLaw);
    QFETCH(int, code);

    // Four laws leave at least one after each failing law, which lets the loop below check that
    // solving stopped there.
    WedgeFixture fixture(shape, 4);
    fixture.setup.angleStart = angle;
    fixture.setup.angleEnd = angle + 1;
    fixture.setup.angleStep = 0.3;
    fixture.setup.partVelocity = partVelocity;
    fixture.setup.focalValue = focalValue;
    // The single beam kinds take their direction from the wedge angle and the others from
    // angleStart, so one column feeds both.
    fixture.probe.wedgeAngle = angle;
    OneSideSolver solver(fixture.context(), *oneSideKindNamed(kind));
    // The second field of the status is the side, matching the sides[1] that these solvers fill.
    QCOMPARE(solveStatus(solver), (focal::LawStatus{code, 1, 0}));

    for (int i = 0; i < fixture.table.size(); ++i) {
        const focal::LawSide& side = fixture.table[i].sides[1];
        // A failure must not leave infinities or NaN in the table, not even in the failing law.
        QVERIFY(side.focalPoint.allFinite() && side.exitPoint.allFinite() && std::isfinite(side.steeringAngle));
        // Laws before the failing one are placed; the ones after it are not touched, nor
        // the failing one unless its focal point exists.
        const bool placed = i < failingLaw || (i == failingLaw && code == focal::FocusAboveExit);
        // The zero default marks an unplaced law, which works because none of the focal points
        // placed in these rows falls on the origin.
        QCOMPARE(side.focalPoint != Vector3::Zero(), placed);
    }
}

// The tests need no window system. The moc output is included after this line because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_OneSideSolver)
#include "tst_onesidesolver.moc"
