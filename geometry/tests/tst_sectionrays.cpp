/*
 * Checks the ray geometry of a pipe cross-section, whose circles are centred on the origin. A ray
 * function is built for one target and one wedge point. Its evaluate() gives the signed distance
 * by which the refracted ray misses the wedge point for a trial angle, and result() gives the
 * angles, paths and points of that ray. The tests compare these with Snell's law, equal reflection
 * angles and plain distances.
 */
#include "geometry/sectionrays.h"

#include "geometry/focallaws.h"

#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::geometry;

namespace {

Vector2 polar(double angle, double radius)
{
    return radius * Vector2(std::cos(angle), std::sin(angle));
}

double normalAngle(const Vector2& direction, const Vector2& normal)
{
    // Rounding can push the dot product of two parallel unit vectors just past 1, where acos would
    // return NaN, so it is clamped first. The result is unsigned, from 0 to pi.
    return std::acos(std::clamp(direction.normalized().dot(normal.normalized()), -1.0, 1.0));
}

} // namespace

class tst_SectionRays : public QObject
{
    Q_OBJECT
private slots:
    void signedLineDistanceSign_data();
    void signedLineDistanceSign();
    void directRayFromTheSurfaceUsesTheRadius();
    void directRootObeysSnell_data();
    void directRootObeysSnell();
    void totalReflectionStopsWith28();
    void skipRayAtNormalIncidenceComesBackAlongTheRadius();
    void skipRayReflectsAtEqualAngles();
};

void tst_SectionRays::signedLineDistanceSign_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    // The line through the origin along +x.
    QTest::newRow("left of the ray") << 3.0 << 2.0 << -2.0;
    QTest::newRow("right of the ray") << 3.0 << -2.0 << 2.0;
    QTest::newRow("on the ray") << 5.0 << 0.0 << 0.0;
    // The distance is taken to the whole line, so a point behind the start still counts: (-4, 1.5)
    // lies left of +x and gives -1.5.
    QTest::newRow("behind the start, left") << -4.0 << 1.5 << -1.5;
}

void tst_SectionRays::signedLineDistanceSign()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    QCOMPARE(signedLineDistance(Vector2(0, 0), Vector2(1, 0), Vector2(x, y)), expected);
}

void tst_SectionRays::directRayFromTheSurfaceUsesTheRadius()
{
    const double theta = 1.3;
    const Vector2 surface = polar(theta, 100);
    const Vector2 wedgePoint(-12, 115);
    // The target is the surface point itself, so the leg inside the part has zero length and no
    // direction. The radius takes its place, which makes the incidence normal and lets the ray
    // enter the wedge unbent.
    const DirectRayFunction f(100, surface, wedgePoint, 0.7, 3240, 2330);
    QCOMPARE(f.evaluate(theta), signedLineDistance(surface, Vector2(std::cos(theta), std::sin(theta)), wedgePoint));
    QVERIFY(std::isfinite(f.result(theta).rayAngle));
    QCOMPARE(f.result(theta).rayAngle, 0.0);
}

void tst_SectionRays::directRootObeysSnell_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

void tst_SectionRays::directRootObeysSnell()
{
    QFETCH(int, seed);
    QRandomGenerator random{quint32(seed)};
    const auto uniform = [&](double low, double high) { return low + (high - low) * random.generateDouble(); };
    const double radius = uniform(60, 300);
    const double wall = uniform(5, 0.4 * radius);
    const double partVelocity = 3240;
    // The wedge is slower than the part for every seed: sin(beta) is at most 3000 / 3240, about
    // 0.93, times sin(alpha), so no trial angle is totally reflected.
    const double wedgeVelocity = uniform(1500, 3000);
    // A target in the wall a little to the right of the top, a wedge point above the top.
    const Vector2 target = polar(M_PI / 2 - uniform(0.05, 0.3), radius - uniform(0, wall));
    const Vector2 wedgePoint = polar(M_PI / 2 + uniform(0.05, 0.2), radius + uniform(5, 30));
    const DirectRayFunction f(radius, target, wedgePoint, wedgeVelocity / partVelocity, partVelocity, wedgeVelocity);

    // Bracket the root on a coarse scan of the upper half.
    double lower = M_PI / 2 - 0.6;
    double upper = lower;
    // While the sign is unchanged both ends move on together, so lower equals upper in the loop.
    // The step after it leaves a bracket 0.01 rad wide, with the opposite signs at its ends that
    // Brent's method needs.
    while (upper < M_PI / 2 + 0.6 && f.evaluate(lower) * f.evaluate(upper + 0.01) > 0)
        lower = upper += 0.01;
    upper += 0.01;
    QVERIFY(f.evaluate(lower) * f.evaluate(upper) < 0);
    const double tolerance = 1e-9;
    const double theta = findRootBrent(f, lower, upper, tolerance, 100);

    QVERIFY(std::fabs(f.evaluate(theta)) <= tolerance);
    const RayEvaluation r = f.result(theta);
    const Vector2 outward = r.surfacePoint.normalized();
    const double alpha = normalAngle(target - r.surfacePoint, -outward);
    const double beta = normalAngle(wedgePoint - r.surfacePoint, outward);
    QVERIFY(std::fabs(alpha - r.rayAngle) <= 1e-12);
    // Multiplying by partVelocity turns the Snell residual into a difference of sines, so the
    // bound does not depend on the size of the velocities.
    QVERIFY(std::fabs(std::sin(alpha) / partVelocity - std::sin(beta) / wedgeVelocity) * partVelocity <= 1e-9);
    QVERIFY(std::fabs(r.partPath - (target - r.surfacePoint).norm()) <= 1e-12);
    QVERIFY(std::fabs(r.wedgeTime - (wedgePoint - r.surfacePoint).norm() / wedgeVelocity) <= 1e-15);
}

void tst_SectionRays::totalReflectionStopsWith28()
{
    // A wedge three times faster than the part: a ray leaving 30 degrees off the normal
    // already cannot refract.
    const Vector2 target(0, 80);
    const DirectRayFunction f(100, target, Vector2(0, 120), 3.0, 1000, 3000);
    QVERIFY(std::isfinite(f.evaluate(M_PI / 2)));
    try {
        // The surface point is about (47.9, 87.8), which the ray from (0, 80) meets some 52
        // degrees off the normal. Three times that sine is about 2.4, above 1.
        f.evaluate(M_PI / 2 - 0.5);
        QFAIL("no status thrown");
    } catch (const focal::LawStatus& status) {
        QCOMPARE(status.code, int(focal::NoSectionRay));
    }
}

void tst_SectionRays::skipRayAtNormalIncidenceComesBackAlongTheRadius()
{
    const double theta = 1.2;
    const SkipRayFunction f(100, 80, polar(theta, 90), Vector2(0, 120), 0.7, 3240, 2330);
    const RayEvaluation r = f.result(theta);
    QVERIFY((r.innerPoint - polar(theta, 80)).norm() <= 1e-12);
    QVERIFY((r.surfacePoint - polar(theta, 100)).norm() <= 1e-9);
    // From radius 90 down to 80 is 10 and back out to 100 is 20, together 30.
    QVERIFY(std::fabs(r.partPath - 30) <= 1e-9);
    QVERIFY(r.rayAngle <= 1e-7);
}

void tst_SectionRays::skipRayReflectsAtEqualAngles()
{
    QRandomGenerator random(7);
    for (int i = 0; i < 20; ++i) {
        const double along = random.generateDouble();
        const Vector2 start = polar(0.9 + 0.2 * along, 85 + 14 * random.generateDouble());
        const SkipRayFunction f(100, 80, start, Vector2(0, 120), 0.7, 3240, 2330);
        // Starts lie between 0.9 and 1.1 rad and reflection points from 1.15 rad on, so no ray
        // runs along the radius.
        const double theta = 1.15 + 0.3 * random.generateDouble();
        const RayEvaluation r = f.result(theta);
        const Vector2 normal = r.innerPoint.normalized();
        const double incoming = normalAngle(start - r.innerPoint, normal);
        const double outgoing = normalAngle(r.surfacePoint - r.innerPoint, normal);
        QVERIFY2(std::fabs(incoming - outgoing) <= 1e-9, qPrintable(QString::number(incoming - outgoing)));
        QVERIFY(std::fabs(r.surfacePoint.norm() - 100) <= 1e-9);
    }
}

QTEST_APPLESS_MAIN(tst_SectionRays)
#include "tst_sectionrays.moc"
