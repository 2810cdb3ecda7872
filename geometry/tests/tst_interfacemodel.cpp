/*
 * Checks how sound crosses from a wedge into a part with a flat or cylindrical surface, in both
 * directions of the problem: where a ray must leave the wedge to run in a wanted direction, and
 * where the fastest path between two given points crosses. The expected values are not stored
 * numbers. Exit points are held against Snell's law and the plane of incidence, entry points also
 * against a brute-force search for the least travel time. Shape codes 0 to 4 select the model
 * throughout, and the z axis points into the part.
 */
#include "geometry/interfacemodel.h"

#include "geometry/vectorhelpers.h"

#include <Eigen/Geometry>
#include <QtTest>

#include <cmath>
#include <functional>

// Lets the vector be used as a test column.
Q_DECLARE_METATYPE(hmi::Vector3)

using namespace hmi;
using namespace hmi::geometry;

namespace {

// Both speeds are in the same unit; the refraction depends only on their ratio, about 0.394.
constexpr double steelVelocity = 5.92;
constexpr double wedgeVelocity = 2.33;

// The surface normal pointing into the part at a point of the shape's surface.
Vector3 partNormal(int shape, const Vector3& p, const Vector3& centre)
{
    // The component along the cylinder's axis stays 0: shapes 1 and 3 have the axis along x,
    // shapes 2 and 4 along y. The point must not lie on the axis, where there is no direction to
    // normalize.
    Vector3 radial = Vector3::Zero();
    switch (shape) {
    case 1:
    case 3:
        radial = Vector3(0, p.y() - centre.y(), p.z() - centre.z());
        break;
    case 2:
    case 4:
        radial = Vector3(p.x() - centre.x(), 0, p.z() - centre.z());
        break;
    default:
        return Vector3(0, 0, 1);
    }
    radial.normalize();
    // Convex: the part is inside the cylinder; concave: outside.
    return shape == 1 || shape == 2 ? Vector3(-radial) : radial;
}

// |sin(incidence)/c_w - sin(refraction)/v| * c_w for the incident and refracted
// directions at a surface point with normal n.
double snellResidual(const Vector3& incident, const Vector3& refracted, const Vector3& n, const InterfaceMedia& m)
{
    // The cross product with a unit normal is the sine of the angle to it. Norms drop the sign, so
    // a ray bent to the wrong side of the normal would still give 0; the callers check the sense
    // separately.
    const double sinIncident = incident.normalized().cross(n).norm();
    const double sinRefracted = refracted.normalized().cross(n).norm();
    return std::abs(sinIncident / m.wedgeVelocity - sinRefracted / m.partVelocity) * m.wedgeVelocity;
}

// How far the refracted ray leaves the plane of the incident ray and the normal.
double coplanarity(const Vector3& incident, const Vector3& refracted, const Vector3& n)
{
    // The triple product is 0 when the three vectors share a plane. That includes a refracted ray
    // mirrored about the normal, so this does not replace a check of the direction.
    return std::abs(incident.normalized().cross(refracted.normalized()).dot(n));
}

double travelTime(const Vector3& source, const Vector3& q, const Vector3& target, const InterfaceMedia& m)
{
    return (q - source).norm() / m.wedgeVelocity + (target - q).norm() / m.partVelocity;
}

// A brute-force minimum of f over a box of (u, w): a fine grid, then a pattern search
// around the best node that halves its steps down to `finest`.
double bruteForceMinimum(const std::function<double(double, double)>& f, double u0, double u1, int uSteps,
                         double w0, double w1, int wSteps, double finest)
{
    double bestU = u0;
    double bestW = w0;
    double best = f(u0, w0);
    // An axis with 0 steps keeps a step of 0 and stays at its start value, which turns the search
    // into one over u alone.
    const double du = uSteps > 0 ? (u1 - u0) / uSteps : 0.0;
    const double dw = wSteps > 0 ? (w1 - w0) / wSteps : 0.0;
    for (int i = 0; i <= uSteps; ++i) {
        for (int j = 0; j <= wSteps; ++j) {
            const double value = f(u0 + i * du, w0 + j * dw);
            if (value < best) {
                best = value;
                bestU = u0 + i * du;
                bestW = w0 + j * dw;
            }
        }
    }
    // Starting from one grid cell, the search can walk to a minimum between the nodes. It is not
    // held to the box and may step outside it.
    double stepU = du;
    double stepW = dw;
    while (stepU > finest || stepW > finest) {
        bool moved = false;
        for (const auto& [su, sw] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            const double value = f(bestU + su * stepU, bestW + sw * stepW);
            // Only a strict improvement moves the point, so equal values cannot send it back and
            // forth, and an axis with step 0 never moves. A move takes effect at once, and the
            // remaining directions start from the new point.
            if (value < best) {
                best = value;
                bestU += su * stepU;
                bestW += sw * stepW;
                moved = true;
            }
        }
        // The steps shrink only after a pass in which none of the four directions helped.
        if (!moved) {
            stepU *= 0.5;
            stepW *= 0.5;
        }
    }
    return best;
}

} // namespace

// Exit points are checked for planes and cylinders apart, because a plane has neither tilt nor
// centre; the same split holds for the entry points.
class tst_InterfaceModel : public QObject
{
    Q_OBJECT
private slots:
    void factory_data();
    void factory();
    void planarExitObeysSnell_data();
    void planarExitObeysSnell();
    void cylinderExitObeysSnell_data();
    void cylinderExitObeysSnell();
    void exitPointsOfTheShapes();
    void noRefractedRayIsNotFinite_data();
    void noRefractedRayIsNotFinite();
    void planarEntryIsTheLeastTime_data();
    void planarEntryIsTheLeastTime();
    void cylinderEntryIsTheLeastTime_data();
    void cylinderEntryIsTheLeastTime();
    void entryWithoutUsableSpeedsIsNotFound();
};

void tst_InterfaceModel::factory_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("convex");

    QTest::newRow("plane") << 0 << "planar" << true;
    // An empty kind marks a code without a model, as in the last two rows. The convex column is
    // not looked at for the plane.
    QTest::newRow("axial convex") << 1 << "axial" << true;
    QTest::newRow("circumferential convex") << 2 << "circumferential" << true;
    QTest::newRow("axial concave") << 3 << "axial" << false;
    QTest::newRow("circumferential concave") << 4 << "circumferential" << false;
    QTest::newRow("negative") << -1 << "" << false;
    QTest::newRow("past the last") << 5 << "" << false;
}

void tst_InterfaceModel::factory()
{
    QFETCH(int, shape);
    QFETCH(QString, kind);
    QFETCH(bool, convex);

    const InterfaceModelPointer model = makeInterfaceModel(shape);
    // isKnownSurfaceShape must agree with the factory: a code it accepts has to give a model, and
    // a code it refuses a null pointer.
    QCOMPARE(isKnownSurfaceShape(shape), !kind.isEmpty());
    if (kind.isEmpty()) {
        QVERIFY(model.isNull());
        return;
    }
    QVERIFY(!model.isNull());
    // The defaults every new model starts with, whatever its shape.
    QCOMPARE(model->gridSize, 5);
    QCOMPARE(model->tolerance, 1e-5);
    if (kind == "planar") {
        QVERIFY(model.dynamicCast<PlanarInterface>());
    } else if (kind == "axial") {
        const auto axial = model.dynamicCast<AxialCylinderInterface>();
        QVERIFY(axial);
        QCOMPARE(axial->isConvex(), convex);
    } else {
        const auto circumferential = model.dynamicCast<CircumferentialCylinderInterface>();
        QVERIFY(circumferential);
        QCOMPARE(circumferential->isConvex(), convex);
    }
}

void tst_InterfaceModel::planarExitObeysSnell_data()
{
    // The direction is the wanted one in the part and need not have unit length, as (0, 0, 5)
    // shows. For the grazing row its sine is almost 1, yet the wedge ray is only about 23 degrees
    // off the normal, since its sine is 2.33 / 5.92 = 0.394; the exit lies near x = 4.28.
    QTest::addColumn<Vector3>("origin");
    QTest::addColumn<Vector3>("direction");

    QTest::newRow("straight down") << Vector3(3, 1, -12) << Vector3(0, 0, 5);
    QTest::newRow("forward 45 degrees") << Vector3(3, 1, -12) << Vector3(1, 0, 1);
    QTest::newRow("backward 60 degrees") << Vector3(-2, 0, -20) << Vector3(-std::sin(M_PI / 3), 0, 0.5);
    QTest::newRow("skewed across the beam plane") << Vector3(4, 2, -8) << Vector3(0.5, 0.4, 1);
    QTest::newRow("skewed backward") << Vector3(4, -2, -8) << Vector3(-0.3, -0.6, 1);
    QTest::newRow("grazing") << Vector3(0, 0, -10) << Vector3(1, 0, 1e-3);
}

void tst_InterfaceModel::planarExitObeysSnell()
{
    QFETCH(Vector3, origin);
    QFETCH(Vector3, direction);

    // A plane has no use for a radius, so it is 0. The odd centre (7, 7, 7) must not show in the
    // result, and tilt starts at 1 so that the reset to 0 can be seen.
    const InterfaceMedia media{wedgeVelocity, steelVelocity, 0};
    double tilt = 1;
    const Vector3 exit = PlanarInterface().traceExitPoint(origin, media, direction, tilt, Vector3(7, 7, 7));
    QCOMPARE(tilt, 0.0);
    QVERIFY(exit.allFinite());
    QCOMPARE(exit.z(), 0.0);
    const Vector3 n(0, 0, 1);
    const Vector3 incident = exit - origin;
    // A vertical ray has no azimuth, and the forward check at the end would compare 0 with 0. It
    // is enough that the exit lies straight below the origin.
    if (direction.x() == 0 && direction.y() == 0) {
        QVERIFY(incident.head<2>().norm() < 1e-12);
        return;
    }
    QVERIFY2(snellResidual(incident, direction, n, media) <= 1e-9,
             qPrintable(QString::number(snellResidual(incident, direction, n, media))));
    QVERIFY(coplanarity(incident, direction, n) <= 1e-9);
    // The ray moves forward in the direction's own azimuth.
    QVERIFY(incident.head<2>().dot(direction.head<2>()) > 0);
}

void tst_InterfaceModel::cylinderExitObeysSnell_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<Vector3>("origin");
    QTest::addColumn<Vector3>("centre");
    QTest::addColumn<double>("angle");

    // Must equal the radius in the test's media. The centre lies at +r for convex and -r for
    // concave shapes, so in both cases the surface touches z = 0 at its apex.
    const double r = 50;
    for (const double angle : {0.0, 0.3, -0.5, 0.9}) {
        const QByteArray a = QByteArray::number(angle);
        // The axial rows keep the origin's y equal to the centre's. The exit then lies on the line
        // right above or below the axis, which the radius check of the test takes for granted.
        QTest::newRow("axial convex " + a) << 1 << Vector3(2, 0, -15) << Vector3(0, 0, r) << angle;
        QTest::newRow("axial concave " + a) << 3 << Vector3(2, 0, -15) << Vector3(0, 0, -r) << angle;
        QTest::newRow("circumferential convex " + a) << 2 << Vector3(2, 1, -15) << Vector3(0, 0, r) << angle;
        QTest::newRow("circumferential concave " + a) << 4 << Vector3(2, 1, -15) << Vector3(0, 0, -r) << angle;
        // Away from the apex the surface slopes even under a vertical ray, so the normal and the
        // tilt take part at angle 0 too.
        QTest::newRow("circumferential convex, origin off the apex " + a)
            << 2 << Vector3(-12, 0, -10) << Vector3(0, 0, r) << angle;
        QTest::newRow("circumferential concave, origin off the apex " + a)
            << 4 << Vector3(-12, 0, -10) << Vector3(0, 0, -r) << angle;
    }
}

void tst_InterfaceModel::cylinderExitObeysSnell()
{
    QFETCH(int, shape);
    QFETCH(Vector3, origin);
    QFETCH(Vector3, centre);
    QFETCH(double, angle);

    const InterfaceMedia media{wedgeVelocity, steelVelocity, 50};
    // The wanted direction is the z axis turned about y, so it stays in the beam plane and y must
    // come through unchanged.
    Vector3 direction(0, 0, 1);
    rotateAboutY(direction, angle);
    double tilt = 0;
    const Vector3 exit = makeInterfaceModel(shape)->traceExitPoint(origin, media, direction, tilt, centre);
    QVERIFY(exit.allFinite());
    QCOMPARE(exit.y(), origin.y());
    // On the surface, in the beam plane.
    const Vector3 radial = shape == 1 || shape == 3 ? Vector3(0, 0, exit.z() - centre.z())
                                                    : Vector3(exit.x() - centre.x(), 0, exit.z() - centre.z());
    QVERIFY(std::abs(radial.norm() - media.partRadius) <= 1e-9);

    // The solvers follow the refracted direction turned by the tilt.
    Vector3 refracted = direction;
    // On a sloped surface the model may turn the wanted direction and reports by how much. Snell's
    // law holds for the turned direction; checked against the original one, it would fail wherever
    // tilt is not 0.
    rotateAboutY(refracted, tilt);
    const Vector3 n = partNormal(shape, exit, centre);
    const Vector3 incident = exit - origin;
    QVERIFY2(snellResidual(incident, refracted, n, media) <= 1e-9,
             qPrintable(QString::number(snellResidual(incident, refracted, n, media))));
    QVERIFY(coplanarity(incident, refracted, n) <= 1e-9);
    // Both rays cross the surface in the same sense, into the part.
    QVERIFY(incident.dot(n) > 0);
    // Together with the check before it this settles the sense of both rays, which the residual
    // and the coplanarity leave open.
    QVERIFY(refracted.dot(n) > 0);
}

void tst_InterfaceModel::exitPointsOfTheShapes()
{
    const InterfaceMedia media{wedgeVelocity, steelVelocity, 40};
    const Vector3 origin(1, 0, -10);
    const Vector3 centre(0, 0, 40);
    double tilt = 0;

    // The axial kinds cross on the cylinder's top line (convex) or on the line 2R deeper
    // (concave) for the same centre.
    Vector3 straightDown(0, 0, 1);
    // Radius 40 around z = 40 puts the surface at z = 0 above the centre and at z = 80 below it.
    // With one centre for both kinds the difference is the diameter, 80.
    const Vector3 convex = makeInterfaceModel(1)->traceExitPoint(origin, media, straightDown, tilt, centre);
    const Vector3 concave = makeInterfaceModel(3)->traceExitPoint(origin, media, straightDown, tilt, centre);
    QCOMPARE(convex, Vector3(1, 0, 0));
    QCOMPARE(concave.z() - convex.z(), 2 * media.partRadius);

    // Straight down from above the apex: no tilt.
    const Vector3 apex = makeInterfaceModel(2)->traceExitPoint(Vector3(0, 3, -10), media, straightDown, tilt, centre);
    QVERIFY((apex - Vector3(0, 3, 0)).norm() < 1e-12);
    QVERIFY(std::abs(tilt) < 1e-12);
    const Vector3 apexConcave = makeInterfaceModel(4)->traceExitPoint(Vector3(0, 3, -10), media, straightDown, tilt,
                                                                      Vector3(0, 0, -40));
    QVERIFY((apexConcave - Vector3(0, 3, 0)).norm() < 1e-12);
    QVERIFY(std::abs(tilt) < 1e-12);
}

void tst_InterfaceModel::noRefractedRayIsNotFinite_data()
{
    QTest::addColumn<int>("shape");

    // The shape goes into the row name, so that a failure tells which model it was.
    for (int shape = 0; shape <= 4; ++shape)
        QTest::addRow("shape %d", shape) << shape;
}

void tst_InterfaceModel::noRefractedRayIsNotFinite()
{
    QFETCH(int, shape);

    const InterfaceMedia media{wedgeVelocity, steelVelocity, 60};
    // Concave shapes need the centre above the surface for the apex to lie at z = 0 under the
    // origin.
    const Vector3 centre(0, 0, shape == 3 || shape == 4 ? -60 : 60);
    Vector3 direction(0, 0, 1);
    // sin 80 degrees * 2.33 / 5.92 < 1: refracts; the wedge ray to 80 degrees exists.
    rotateAboutY(direction, 80 * M_PI / 180);
    double tilt = 0;
    QVERIFY(makeInterfaceModel(shape)->traceExitPoint(Vector3(0, 0, -5), media, direction, tilt, centre).allFinite());
    // A part slower than the wedge cannot take a ray that far off the normal.
    const InterfaceMedia slowPart{wedgeVelocity, 1.2, 60};
    QVERIFY(!makeInterfaceModel(shape)->traceExitPoint(Vector3(0, 0, -5), slowPart, direction, tilt, centre).allFinite());
}

void tst_InterfaceModel::planarEntryIsTheLeastTime_data()
{
    // Source and target share y in each row. The test relies on it: it expects the entry at the
    // source's y and searches along x only.
    QTest::addColumn<Vector3>("source");
    QTest::addColumn<Vector3>("target");
    QTest::addColumn<double>("partVelocity");

    QTest::newRow("long span") << Vector3(0, 2, -10) << Vector3(40, 2, 25) << steelVelocity;
    QTest::newRow("backward span") << Vector3(5, 0, -18) << Vector3(-30, 0, 12) << steelVelocity;
    QTest::newRow("deep target, small offset") << Vector3(0, 0, -5) << Vector3(2, 0, 80) << steelVelocity;
    QTest::newRow("shallow target, long span") << Vector3(0, 0, -30) << Vector3(60, 0, 0.5) << steelVelocity;
    QTest::newRow("slower part") << Vector3(0, 0, -12) << Vector3(25, 0, 20) << 1.5;
    // At equal speeds the path is a straight line: 10 above and 20 below over a span of 30 cross
    // at x = 10. Squaring Snell's law gives a quartic whose leading coefficient is 0 at this
    // ratio, so it needs rows of its own.
    QTest::newRow("equal speeds") << Vector3(0, 0, -10) << Vector3(30, 0, 20) << wedgeVelocity;
    QTest::newRow("equal speeds, backward") << Vector3(4, 1, -6) << Vector3(-20, 1, 9) << wedgeVelocity;
    // Spans of a micrometre to ten: the quartic's roots of other branches lie close by.
    for (const double span : {0.001, 0.0023, 0.0047, 0.0071, 0.01}) {
        QTest::newRow(qPrintable(QString("short span %1, shallow target").arg(span)))
            << Vector3(0, 0, -8.5) << Vector3(span, 0, 0.2) << steelVelocity;
        QTest::newRow(qPrintable(QString("short span %1, deep target").arg(span)))
            << Vector3(1, 0, -20) << Vector3(1 + span, 0, 35) << steelVelocity;
        QTest::newRow(qPrintable(QString("short span %1, backward").arg(span)))
            << Vector3(0, 0, -12) << Vector3(-span, 0, 6) << steelVelocity;
    }
    // Here and in the next row, where the span is 0, an entry must still be found and not reported
    // as missing.
    QTest::newRow("span too short to search") << Vector3(0, 0, -10) << Vector3(3e-5, 0, 20) << steelVelocity;
    QTest::newRow("target straight below") << Vector3(3, 0, -10) << Vector3(3, 0, 20) << steelVelocity;
}

void tst_InterfaceModel::planarEntryIsTheLeastTime()
{
    QFETCH(Vector3, source);
    QFETCH(Vector3, target);
    QFETCH(double, partVelocity);

    const InterfaceMedia media{wedgeVelocity, partVelocity, 0};
    // Starting values far from any expected entry, so that an output left unwritten fails the
    // checks.
    Vector3 entry(99, 99, 99);
    QCOMPARE(PlanarInterface().minimumTimeEntry(source, media, entry, target, Vector3::Zero()), EntryStatus::Found);
    QCOMPARE(entry.z(), 0.0);
    QCOMPARE(entry.y(), source.y());
    // The fastest crossing lies between the two points, ends included; for a target straight
    // below, both ends coincide.
    QVERIFY(entry.x() >= std::min(source.x(), target.x()) && entry.x() <= std::max(source.x(), target.x()));

    const double span = target.x() - source.x();
    const auto time = [&](double x, double) { return travelTime(source, Vector3(source.x() + x, source.y(), 0), target, media); };
    // The second axis has 0 steps, so this is a search along x in 4000 cells, refined down to
    // 1e-16. If the span is 0, no step is left and the start value is returned.
    const double best = bruteForceMinimum(time, std::min(0.0, span), std::max(0.0, span), 4000, 0, 0, 0, 1e-16);
    const double found = travelTime(source, entry, target, media);
    // One-sided, since the model may do better than the search. Travel time is flat around its
    // minimum and hides small errors in position; the residual below is the sharper check.
    QVERIFY2(found <= best * (1 + 1e-12), qPrintable(QString("excess %1").arg((found - best) / best)));
    if (std::abs(span) > 1e-9) {
        const Vector3 n(0, 0, 1);
        QVERIFY2(snellResidual(entry - source, target - entry, n, media) <= 1e-9,
                 qPrintable(QString::number(snellResidual(entry - source, target - entry, n, media))));
    }
}

void tst_InterfaceModel::cylinderEntryIsTheLeastTime_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<Vector3>("source");
    QTest::addColumn<Vector3>("target");
    QTest::addColumn<Vector3>("centre");

    // Must equal the 40 in the test's media and surface function. Rows with the same axial
    // position reduce to a path in one cross-section.
    const double r = 40;
    QTest::newRow("circumferential convex") << 2 << Vector3(-3, 1, -12) << Vector3(25, 4, 18) << Vector3(0, 0, r);
    QTest::newRow("circumferential convex, same axial position")
        << 2 << Vector3(5, 2, -9) << Vector3(-15, 2, 22) << Vector3(0, 0, r);
    QTest::newRow("circumferential concave") << 4 << Vector3(-3, 1, -12) << Vector3(25, -3, 15) << Vector3(0, 0, -r);
    QTest::newRow("circumferential concave, same axial position")
        << 4 << Vector3(2, 0, -8) << Vector3(-20, 0, 10) << Vector3(0, 0, -r);
    QTest::newRow("axial convex") << 1 << Vector3(-3, 1, -12) << Vector3(20, 15, 18) << Vector3(0, 0, r);
    QTest::newRow("axial convex, same axial position")
        << 1 << Vector3(4, -2, -10) << Vector3(4, 18, 15) << Vector3(0, 0, r);
    QTest::newRow("axial concave") << 3 << Vector3(-3, 1, -12) << Vector3(20, -15, 18) << Vector3(0, 0, -r);
    // Source and target on either side of the seam at polar angle +-pi.
    QTest::newRow("circumferential convex across the seam")
        << 2 << Vector3(-46, 0, 1.5) << Vector3(-30, 0, -2.5) << Vector3(0, 0, 0);
    // Concave, so the sides are swapped: the source lies inside at 34.1 and the target outside at
    // 47.1.
    QTest::newRow("axial concave across the seam")
        << 3 << Vector3(0, -34, 2) << Vector3(6, -47, -3) << Vector3(0, 0, 0);
}

void tst_InterfaceModel::cylinderEntryIsTheLeastTime()
{
    QFETCH(int, shape);
    QFETCH(Vector3, source);
    QFETCH(Vector3, target);
    QFETCH(Vector3, centre);

    const InterfaceMedia media{wedgeVelocity, steelVelocity, 40};
    // Decides which coordinate is axial and which two form the cross-section, for the radius check
    // and for the search alike.
    const bool axisAlongY = shape == 2 || shape == 4;
    Vector3 entry(99, 99, 99);
    QCOMPARE(makeInterfaceModel(shape)->minimumTimeEntry(source, media, entry, target, centre), EntryStatus::Found);

    const Vector3 radial = axisAlongY ? Vector3(entry.x() - centre.x(), 0, entry.z() - centre.z())
                                      : Vector3(0, entry.y() - centre.y(), entry.z() - centre.z());
    QVERIFY(std::abs(radial.norm() - media.partRadius) <= 1e-9);

    // Maps polar angle and axial position to a point exactly on the cylinder, so the search needs
    // no constraint of its own.
    const auto surface = [&](double angle, double axial) {
        return axisAlongY ? Vector3(centre.x() + 40 * std::cos(angle), axial, centre.z() + 40 * std::sin(angle))
                          : Vector3(axial, centre.y() + 40 * std::cos(angle), centre.z() + 40 * std::sin(angle));
    };
    const auto time = [&](double angle, double axial) { return travelTime(source, surface(angle, axial), target, media); };
    // The search box runs 5 beyond both points along the axis. This also gives it a width when the
    // two share an axial position.
    const double s0 = axisAlongY ? std::min(source.y(), target.y()) : std::min(source.x(), target.x());
    const double s1 = axisAlongY ? std::max(source.y(), target.y()) : std::max(source.x(), target.x());
    // Half a degree per cell around the full circle, so the search does not depend on where the
    // model looks. Steps past pi are harmless because the surface function is periodic.
    const double best = bruteForceMinimum(time, -M_PI, M_PI, 720, s0 - 5, s1 + 5, 100, 1e-12);
    const double found = travelTime(source, entry, target, media);
    // Looser than for the plane, 1e-6 against 1e-12 in time, and 1e-3 against 1e-9 in the residual
    // below.
    QVERIFY2(found <= best * (1 + 1e-6), qPrintable(QString("excess %1").arg((found - best) / best)));

    const Vector3 n = partNormal(shape, entry, centre);
    QVERIFY2(snellResidual(entry - source, target - entry, n, media) <= 1e-3,
             qPrintable(QString::number(snellResidual(entry - source, target - entry, n, media))));
    QVERIFY(coplanarity(entry - source, target - entry, n) <= 1e-3);
}

void tst_InterfaceModel::entryWithoutUsableSpeedsIsNotFound()
{
    for (int shape = 0; shape <= 4; ++shape) {
        // One speed of 0 and one that is not a number, on different sides of the interface. Every
        // shape must refuse both, and the plane is no exception.
        for (const InterfaceMedia& media :
             {InterfaceMedia{0, steelVelocity, 40}, InterfaceMedia{wedgeVelocity, std::nan(""), 40}}) {
            Vector3 entry(7, 7, 7);
            QCOMPARE(makeInterfaceModel(shape)->minimumTimeEntry(Vector3(0, 0, -10), media, entry, Vector3(5, 0, 10),
                                                                  Vector3(0, 0, 40)),
                     EntryStatus::NotFound);
            // A refusal leaves the caller's entry point as it was, so the status is what tells a
            // caller that no point was found.
            QCOMPARE(entry, Vector3(7, 7, 7));
        }
    }
}

// Runs with a QCoreApplication and without a GUI. The moc file below is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_InterfaceModel)
#include "tst_interfacemodel.moc"
