// The paths of every law side, checked against the physics rather than the code: a
// contact element's path is its straight distance to the focal point; a wedge element's
// ray refracts by Snell's law in the plane of the surface normal and takes the least
// time to the focal point of any crossing of the surface (searched here by brute force).
// Every input comes through the calculator's own set-up: the probe model, the law table
// with its apertures and a real solver placing the focal points.

#include "geometry/lawevaluator.h"

#include "geometry/lawapertures.h"
#include "geometry/solverfactory.h"

#include <Eigen/Geometry>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace hmi;
using namespace hmi::geometry;

Q_DECLARE_METATYPE(focal::LawStatus)

namespace {

constexpr double wedgeSpeed = 2330;
constexpr double steelSpeed = 5900;
constexpr double partRadius = 100;

focal::ProbeSetup linearArray(bool onWedge, int shape)
{
    focal::ProbeSetup probe;
    probe.elementCount = 16;
    probe.elementsPerRow = 16;
    probe.rowCount = 1;
    probe.elementLengthX = 0.5;
    probe.elementLengthY = 10;
    probe.gapX = 0.1;
    probe.frequency = 5000;
    if (!onWedge)
        return probe;
    probe.hasWedge = true;
    probe.surfaceShape = shape;
    probe.wedgeHeight2 = 10;
    probe.wedgeAngle = 0.3;
    probe.wedgeLength = 40;
    probe.wedgeHeight1 = 10 + probe.wedgeLength * std::tan(probe.wedgeAngle);
    probe.wedgeWidth = 30;
    // The elements straddle the wedge's middle line across, over the axis of an axial
    // cylinder.
    probe.gridOffsetY = 10;
    probe.partRadius = partRadius;
    probe.wedgeVelocity = wedgeSpeed;
    return probe;
}

focal::LawSetup sectorialSweep(int focusMode, double from, double to, double focalValue)
{
    focal::LawSetup setup;
    setup.scanKind = 0;
    setup.focusMode = focusMode;
    setup.angleStart = from;
    setup.angleEnd = to;
    setup.angleStep = 0.1;
    setup.focalValue = focalValue;
    setup.firstElementA = 0;
    setup.lastElementA = 15;
    setup.firstElementB = 0;
    setup.lastElementB = 15;
    setup.partVelocity = steelSpeed;
    for (auto& mask : setup.elementMasks)
        mask.set();
    return setup;
}

// One probe in pulse-echo, or a pair whose first probe is placed in the second one's
// frame, taken through the calculator's steps up to the placed focal points.
struct LawFixture
{
    focal::ProbeSetup probe;
    std::optional<focal::ProbeSetup> first;
    focal::LawSetup setup;
    focal::LawTable table;
    GeometryRecord geometry;
    GeometryRecord firstGeometry;
    ProbeModel model;
    ProbeModel firstModel;
    std::optional<ProbePairs> probes;

    LawFixture(const focal::ProbeSetup& p, const focal::LawSetup& s) : probe(p), setup(s) {}

    focal::LawStatus place()
    {
        focal::LawStatus status = model.setUp(probe, nullptr, true, geometry);
        if (status.code == focal::Success && first)
            status = firstModel.setUp(*first, &model, true, firstGeometry);
        if (status.code != focal::Success)
            return status;
        const ProbeModel& a = first ? firstModel : model;
        probes.emplace(ProbePairs{ProbePair(a), ProbePair(model)});
        focal::prepareLawTable(setup, a.setup(), probe, table);
        const bool alike = sidesAlike(setup, !first);
        markActiveElements(setup, setup.elementMasks, table, alike);
        status = updateApertureCentres(a, model, table, alike);
        if (status.code != focal::Success)
            return status;
        SolverContext context;
        context.setup = &setup;
        context.table = &table;
        context.probes = {solverProbe(a.setup(), a.geometry()), solverProbe(probe, geometry)};
        try {
            makeSolver(context)->solve();
        } catch (const focal::LawStatus& thrown) {
            return thrown;
        }
        // The solvers fill the reference side, and the calculator copies it to the other.
        for (focal::LawRecord& law : table) {
            const focal::LawSide& from = law.sides[1];
            focal::LawSide& to = law.sides[0];
            to.focalPoint = from.focalPoint;
            to.targetPoint = from.targetPoint;
            to.exitPoint = from.exitPoint;
            to.refractedAngle = from.refractedAngle;
            to.refractedAngleDeg = from.refractedAngleDeg;
            to.steeringAngle = from.steeringAngle;
        }
        return {};
    }
    LawEvaluator evaluator() { return LawEvaluator(table, *probes, setup); }
};

// The unit normal into the part, from the surface's own definition.
Vector3 inwardNormal(int shape, const Vector3& centre, const Vector3& p)
{
    Vector3 radial(0, 0, 1);
    if (shape == 1 || shape == 3)
        radial = Vector3(0, p.y() - centre.y(), p.z() - centre.z()).normalized();
    else if (shape == 2 || shape == 4)
        radial = Vector3(p.x() - centre.x(), 0, p.z() - centre.z()).normalized();
    return shape == 1 || shape == 2 ? Vector3(-radial) : radial;
}

// A point of the surface from two parameters: (x, y) on the plane, (along the axis,
// angle about it) on a cylinder.
Vector3 surfacePoint(int shape, const Vector3& centre, double u, double v)
{
    switch (shape) {
    case 1:
    case 3: return Vector3(u, centre.y() + partRadius * std::cos(v), centre.z() + partRadius * std::sin(v));
    case 2:
    case 4: return Vector3(centre.x() + partRadius * std::cos(v), u, centre.z() + partRadius * std::sin(v));
    default: return Vector3(u, v, 0);
    }
}

double travelTime(const Vector3& source, const Vector3& entry, const Vector3& target)
{
    return (entry - source).norm() / wedgeSpeed + (target - entry).norm() / steelSpeed;
}

// The least travel time from source to target over the surface: a 21 x 21 grid of
// crossings around the surface point under the source, shrunk about its best node until
// its steps are far below a nanometre.
double bruteForceTime(int shape, const Vector3& centre, const Vector3& source, const Vector3& target)
{
    double u = 0;
    double v = 0;
    double spanU = 200;
    double spanV = 200;
    if (shape == 1 || shape == 3 || shape == 2 || shape == 4) {
        // The angle of the surface line nearest the wedge.
        v = shape <= 2 ? -M_PI / 2 : M_PI / 2;
        spanV = 1.0;
        u = shape == 1 || shape == 3 ? source.x() : source.y();
    }
    constexpr int n = 21;
    double best = std::numeric_limits<double>::infinity();
    while (spanU > 1e-11 || spanV > 1e-13) {
        double bestU = u;
        double bestV = v;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const double cu = u + spanU * (double(i) / (n - 1) - 0.5);
                const double cv = v + spanV * (double(j) / (n - 1) - 0.5);
                const double t = travelTime(source, surfacePoint(shape, centre, cu, cv), target);
                if (t < best) {
                    best = t;
                    bestU = cu;
                    bestV = cv;
                }
            }
        }
        u = bestU;
        v = bestV;
        spanU *= 4.0 / (n - 1);
        spanV *= 4.0 / (n - 1);
    }
    return best;
}

// Snell's law at a crossing: the mismatch of the two sines over their speeds, in units
// of the wedge's sine, and how far the two rays leave the plane of the normal.
struct PathRefraction
{
    double residual;
    double offPlane;
};

PathRefraction refractionAt(const Vector3& from, const Vector3& at, const Vector3& to, const Vector3& normal)
{
    const Vector3 incident = (at - from).normalized();
    const Vector3 refracted = (to - at).normalized();
    const double residual =
        std::abs(incident.cross(normal).norm() / wedgeSpeed - refracted.cross(normal).norm() / steelSpeed)
        * wedgeSpeed;
    return {residual, std::abs(incident.cross(refracted).dot(normal))};
}

} // namespace

class tst_LawEvaluator : public QObject
{
    Q_OBJECT
private slots:
    void contactPaths_data();
    void contactPaths();
    void wedgePathsTakeTheLeastTime_data();
    void wedgePathsTakeTheLeastTime();
    void exitPointsUnderTheWedge_data();
    void exitPointsUnderTheWedge();
    void sidesThatCannotBeEvaluated_data();
    void sidesThatCannotBeEvaluated();
    void pairSidesByTheirOwnProbe();
};

void tst_LawEvaluator::contactPaths_data()
{
    QTest::addColumn<int>("focusMode");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("refracted");

    QTest::newRow("sound path straight down") << 1 << 0.0 << 0.0;
    QTest::newRow("sound path steered back") << 1 << -0.3 << -0.3;
    QTest::newRow("sound path steered forward") << 1 << 0.45 << 0.45;
    QTest::newRow("true depth steered back") << 2 << -0.3 << -0.3;
}

void tst_LawEvaluator::contactPaths()
{
    QFETCH(int, focusMode);
    QFETCH(double, angle);
    QFETCH(double, refracted);

    LawFixture fixture(linearArray(false, 0), sectorialSweep(focusMode, angle, angle, 30));
    // Two elements left out of the aperture.
    for (auto& mask : fixture.setup.elementMasks) {
        mask.reset(3);
        mask.reset(9);
    }
    QCOMPARE(fixture.place(), focal::LawStatus{});
    QCOMPARE(fixture.evaluator().evaluateContactLaws(), focal::LawStatus{});

    for (const focal::LawRecord& law : fixture.table) {
        for (int s = 0; s < 2; ++s) {
            const focal::LawSide& side = law.sides[size_t(s)];
            for (int i = 0; i < side.elements.size(); ++i) {
                const focal::ElementPath& path = side.elements[i];
                const Vector3 centre = fixture.geometry.elements[i].centre;
                QCOMPARE(path.elementCentre, centre);
                if (!path.active) {
                    QVERIFY(i == 3 || i == 9);
                    QCOMPARE(path.interfacePoint, Vector3::Zero());
                    continue;
                }
                QCOMPARE(path.interfacePoint, centre);
                QVERIFY(std::abs(path.pathLength - (centre - side.focalPoint).norm()) <= 1e-9);
            }
            QCOMPARE(side.exitPoint, side.apertureCentre);
            QVERIFY(std::abs(side.refractedAngle - refracted) <= 1e-12);
            QVERIFY(std::abs(side.refractedAngleDeg - refracted * 180 / M_PI) <= 1e-10);
            QVERIFY(std::abs(side.partPath - (side.focalPoint - side.apertureCentre).norm()) <= 1e-9);
            if (angle == 0.0)
                QVERIFY(std::abs(side.partPath - 30) <= 1e-9);
            QVERIFY(side.nearField > 0 && std::isfinite(side.nearField));
        }
    }
}

void tst_LawEvaluator::wedgePathsTakeTheLeastTime_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("focusMode");
    QTest::addColumn<double>("offsetY");

    for (int shape = 0; shape <= 4; ++shape) {
        QTest::addRow("shape %d sound path", shape) << shape << 1 << 0.0;
        QTest::addRow("shape %d true depth", shape) << shape << 2 << 0.0;
    }
    QTest::newRow("flat, focal points off the beam plane") << 0 << 1 << 4.0;
    QTest::newRow("flat, true depth off the beam plane") << 0 << 2 << -6.0;
}

void tst_LawEvaluator::wedgePathsTakeTheLeastTime()
{
    QFETCH(int, shape);
    QFETCH(int, focusMode);
    QFETCH(double, offsetY);

    LawFixture fixture(linearArray(true, shape), sectorialSweep(focusMode, 0.5, 0.9, 25));
    fixture.setup.focalOffsetY = offsetY;
    QCOMPARE(fixture.place(), focal::LawStatus{});
    QCOMPARE(fixture.evaluator().evaluateWedgeLaws(), focal::LawStatus{});

    const bool curved = shape != 0;
    const double snellLimit = curved ? 1e-3 : 1e-9;
    const double timeLimit = curved ? 1e-6 : 1e-12;
    const Vector3 axis = fixture.geometry.curvatureCentre;
    for (const focal::LawRecord& law : fixture.table) {
        for (int s = 0; s < 2; ++s) {
            const focal::LawSide& side = law.sides[size_t(s)];
            const Vector3 focus = side.focalPoint;
            int active = 0;
            for (const focal::ElementPath& path : side.elements) {
                QVERIFY(path.active);
                ++active;
                const Vector3 entry = path.interfacePoint;
                const PathRefraction r =
                    refractionAt(path.elementCentre, entry, focus, inwardNormal(shape, axis, entry));
                QVERIFY2(r.residual <= snellLimit, qPrintable(QString::number(r.residual)));
                QVERIFY2(r.offPlane <= snellLimit, qPrintable(QString::number(r.offPlane)));
                QVERIFY(std::abs(path.pathLength - (focus - entry).norm()) <= 1e-9);
                if (shape == 0) {
                    // Solved in the vertical plane through element and focal point.
                    const double lo = std::min(path.elementCentre.y(), focus.y());
                    const double hi = std::max(path.elementCentre.y(), focus.y());
                    QVERIFY(entry.y() >= lo - 1e-12 && entry.y() <= hi + 1e-12);
                    QVERIFY(std::abs(entry.z()) <= 1e-12);
                }
                // The search is slow: both ends of the aperture and its middle.
                const int element = int(&path - side.elements.data());
                if (s == 1 || (element != 0 && element != 7 && element != 15))
                    continue;
                const double time = travelTime(path.elementCentre, entry, focus);
                const double least = bruteForceTime(shape, axis, path.elementCentre, focus);
                QVERIFY2(std::abs(time - least) <= timeLimit * least,
                         qPrintable(QString("%1 against %2").arg(time, 0, 'g', 17).arg(least, 0, 'g', 17)));
            }
            QCOMPARE(active, 16);

            // The central ray: its exit point, and the angles measured there against the
            // normal into the part.
            const Vector3 exit = side.exitPoint;
            const Vector3 n = inwardNormal(shape, axis, exit);
            const PathRefraction r = refractionAt(side.apertureCentre, exit, focus, n);
            QVERIFY2(r.residual <= snellLimit, qPrintable(QString::number(r.residual)));
            const double refracted = std::acos(n.dot((focus - exit).normalized()));
            const double incidence = std::acos(n.dot((exit - side.apertureCentre).normalized()));
            QVERIFY(refracted < M_PI / 2 && incidence < M_PI / 2);
            QVERIFY2(std::abs(std::abs(side.refractedAngle) - refracted) <= 1e-9,
                     qPrintable(QString("%1 against %2").arg(side.refractedAngle).arg(refracted)));
            // Every beam of the sweep heads forward, toward +x.
            QVERIFY(side.refractedAngle > 0);
            QVERIFY(std::abs(side.incidenceAngle - incidence) <= 1e-9);
            QVERIFY(std::abs(side.refractedAngleDeg - side.refractedAngle * 180 / M_PI) <= 1e-9);
            QVERIFY(std::abs(side.incidenceAngleDeg - side.incidenceAngle * 180 / M_PI) <= 1e-9);
            if (shape == 0 && offsetY == 0.0)
                QVERIFY(std::abs(side.refractedAngle - side.steeringAngle) <= 1e-9);
            QVERIFY(std::abs(side.partPath - (focus - exit).norm()) <= 1e-12);
            QVERIFY(side.nearField >= 0 && std::isfinite(side.nearField));
        }
    }
}

void tst_LawEvaluator::exitPointsUnderTheWedge_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("code");

    const double t = LawEvaluator::exitTolerance;
    QTest::newRow("front end") << 40.0 << 0 << 0;
    QTest::newRow("just beyond the front") << 40 + 0.5 * t << 1 << 0;
    QTest::newRow("beyond the front") << 40 + 2 * t << 1 << 12;
    QTest::newRow("back end") << 0.0 << 0 << 0;
    QTest::newRow("just behind the back") << -0.5 * t << 0 << 0;
    QTest::newRow("behind the back") << -2 * t << 0 << 12;
}

void tst_LawEvaluator::exitPointsUnderTheWedge()
{
    QFETCH(double, x);
    QFETCH(int, side);
    QFETCH(int, code);

    LawFixture fixture(linearArray(true, 0), sectorialSweep(1, 0.5, 0.5, 25));
    QCOMPARE(fixture.place(), focal::LawStatus{});
    QCOMPARE(fixture.evaluator().checkExitPoint(Vector3(x, 3, 0), side), (focal::LawStatus{code, code ? side : 0, 0}));
}

void tst_LawEvaluator::sidesThatCannotBeEvaluated_data()
{
    QTest::addColumn<double>("wedgeLength");
    QTest::addColumn<bool>("unfocused");
    QTest::addColumn<double>("focalValue");
    QTest::addColumn<focal::LawStatus>("status");

    // The beams leave the wedge about 9 mm ahead of its back end.
    QTest::newRow("wedge too short for the exit points") << 6.0 << false << 25.0 << focal::LawStatus{12, 0, 0};
    QTest::newRow("unfocused") << 40.0 << true << 25.0 << focal::LawStatus{};
    // The focal point on the surface leaves the unfocused beam no direction in the part.
    QTest::newRow("unfocused, focal point at the exit point") << 40.0 << true << 0.0 << focal::LawStatus{1, 0, 0};
}

void tst_LawEvaluator::sidesThatCannotBeEvaluated()
{
    QFETCH(double, wedgeLength);
    QFETCH(bool, unfocused);
    QFETCH(double, focalValue);
    QFETCH(focal::LawStatus, status);

    focal::ProbeSetup probe = linearArray(true, 0);
    probe.wedgeLength = wedgeLength;
    LawFixture fixture(probe, sectorialSweep(1, 0.5, 0.7, focalValue));
    fixture.setup.unfocused = unfocused;
    QCOMPARE(fixture.place(), focal::LawStatus{});
    QCOMPARE(fixture.evaluator().evaluateWedgeLaws(), status);
    if (status.code != focal::Success)
        return;
    // An unfocused beam: every element's ray runs parallel to the central one in the part.
    for (const focal::LawRecord& law : fixture.table) {
        const focal::LawSide& side = law.sides[0];
        const Vector3 beam = (side.focalPoint - side.exitPoint).normalized();
        for (const focal::ElementPath& path : side.elements) {
            QCOMPARE(path.pathLength, 0.0);
            const PathRefraction r = refractionAt(path.elementCentre, path.interfacePoint,
                                              path.interfacePoint + beam, Vector3(0, 0, 1));
            QVERIFY2(r.residual <= 1e-9, qPrintable(QString::number(r.residual)));
        }
    }
}

// A probe in contact beside a probe on a wedge: each side is worked out by its own
// probe's kind, the contact side straight from its elements.
void tst_LawEvaluator::pairSidesByTheirOwnProbe()
{
    LawFixture fixture(linearArray(true, 0), sectorialSweep(1, 0.5, 0.7, 25));
    focal::ProbeSetup contact = linearArray(false, 0);
    contact.position = Vector3(-30, 0, 0);
    fixture.first = contact;
    QCOMPARE(fixture.place(), focal::LawStatus{});
    QCOMPARE(fixture.evaluator().evaluatePairLaws(), focal::LawStatus{});

    for (const focal::LawRecord& law : fixture.table) {
        const focal::LawSide& inContact = law.sides[0];
        QCOMPARE(inContact.exitPoint, inContact.apertureCentre);
        QCOMPARE(inContact.incidenceAngle, 0.0);
        for (int i = 0; i < inContact.elements.size(); ++i) {
            const focal::ElementPath& path = inContact.elements[i];
            QCOMPARE(path.interfacePoint, fixture.firstGeometry.elements[i].centre);
            QVERIFY(std::abs(path.pathLength - (path.interfacePoint - inContact.focalPoint).norm()) <= 1e-9);
        }
        const focal::LawSide& onWedge = law.sides[1];
        QVERIFY(onWedge.incidenceAngle > 0);
        for (const focal::ElementPath& path : onWedge.elements) {
            QCOMPARE(path.interfacePoint.z(), 0.0);
            const PathRefraction r =
                refractionAt(path.elementCentre, path.interfacePoint, onWedge.focalPoint, Vector3(0, 0, 1));
            QVERIFY2(r.residual <= 1e-9, qPrintable(QString::number(r.residual)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_LawEvaluator)
#include "tst_lawevaluator.moc"
