// The reflecting walls: where a segment meets a plane, a sphere and a closed cylinder,
// checked against a march along the ray for seeded rays; normals, projections, clones
// and the walls that nothing can hit.

#include "geometry/surfaces.h"

#include <QtTest>

#include <cmath>
#include <random>

using namespace hmi;
using namespace hmi::geometry::tracing;

// Lets Vector3f serve as a column type; the macro has to stand at global scope.
Q_DECLARE_METATYPE(hmi::Vector3f)

namespace {

bool isFinite(const Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The first distance along s + t dir (t > from) where `inside` changes: a march of
// 1e-3, then bisection; -1 when it does not change before `reach`.
template <typename Inside>
double marchedCrossing(const Vector3f& s, const Vector3f& dir, double from, double reach, Inside inside)
{
    const auto at = [&](double t) { return inside(Vector3f(s + float(t) * dir)); };
    // The side is read at `from`, so a start inside yields the exit and a start outside the entry.
    const bool startInside = at(from);
    const double step = 1e-3;
    // Two crossings less than one step apart can slip between samples, so the march suits rays
    // that pass well through a solid, not grazing ones.
    for (double t = from + step; t <= reach; t += step) {
        if (at(t) != startInside) {
            double low = t - step;
            double high = t;
            // low stays on the starting side and high on the other. Forty halvings of 1e-3 go far
            // below what float coordinates resolve, so the rounding of the point limits the
            // result.
            for (int k = 0; k < 40; ++k) {
                const double mid = 0.5 * (low + high);
                (at(mid) == startInside ? low : high) = mid;
            }
            return 0.5 * (low + high);
        }
    }
    // A distance found here is at least `from`, which callers keep at 0 or more, so -1 cannot be
    // mistaken for one.
    return -1.0;
}

// Draws from a cube centred on the origin, with coordinates from -extent to extent; callers add
// their own centre.
Vector3f randomPoint(std::mt19937& random, float extent)
{
    std::uniform_real_distribution<float> d(-extent, extent);
    return Vector3f(d(random), d(random), d(random));
}

} // namespace

class tst_Surfaces : public QObject
{
    Q_OBJECT
private slots:
    void plane_data();
    void plane();
    void sphere_data();
    void sphere();
    void cylinderParameters_data();
    void cylinderParameters();
    void firstHitsMatchAMarch_data();
    void firstHitsMatchAMarch();
    void wallsWithoutExtent();
    void normalsAndProjections();
    void clonesKeepTheirSide();
};

void tst_Surfaces::plane_data()
{
    QTest::addColumn<Vector3f>("s");
    QTest::addColumn<Vector3f>("e");
    QTest::addColumn<float>("distance");
    QTest::newRow("crossing halfway") << Vector3f(0, 0, 0) << Vector3f(0, 0, 20) << 10.0f;
    // The distance is measured along the ray, not along the normal: the plane is met at (10, 0,
    // 10), which is 14.14 away.
    QTest::newRow("slanted") << Vector3f(0, 0, 0) << Vector3f(20, 0, 20) << float(10 * std::sqrt(2.0));
    QTest::newRow("ending on the plane") << Vector3f(0, 0, 0) << Vector3f(0, 0, 10) << 10.0f;
    // A plane is met only within the segment, and this one stops 1 short. Spheres differ: see the
    // row that ends before the ball.
    QTest::newRow("ending before it") << Vector3f(0, 0, 0) << Vector3f(0, 0, 9) << noHit;
    QTest::newRow("starting beyond it") << Vector3f(0, 0, 11) << Vector3f(0, 0, 30) << noHit;
    QTest::newRow("parallel") << Vector3f(0, 0, 0) << Vector3f(5, 0, 0) << noHit;
    // Both ends lie on the plane, yet without a direction there is no hit.
    QTest::newRow("no segment") << Vector3f(0, 0, 10) << Vector3f(0, 0, 10) << noHit;
}

void tst_Surfaces::plane()
{
    QFETCH(Vector3f, s);
    QFETCH(Vector3f, e);
    QFETCH(float, distance);
    // The normal is given with length 3 to show that the constructor scales it to 1 and keeps its
    // sign, here pointing back towards the origin.
    const PlaneSurface wall(Vector3f(0, 0, 10), Vector3f(0, 0, -3));
    QCOMPARE(wall.normal, Vector3f(0, 0, -1));
    // No point of the plane has z = -7, so a hit left unwritten fails the check below.
    Vector3f hit(-7, -7, -7);
    const float d = wall.intersect(s, e, hit);
    // The same comparison serves the rows without a hit, which works only while noHit is finite:
    // infinity minus infinity is NaN and would fail.
    QVERIFY2(std::abs(d - distance) < 1e-4f, qPrintable(QString::number(d)));
    if (distance != noHit)
        QVERIFY(std::abs(hit.z() - 10.0f) < 1e-5f);
}

void tst_Surfaces::sphere_data()
{
    QTest::addColumn<Vector3f>("s");
    QTest::addColumn<Vector3f>("e");
    QTest::addColumn<bool>("farSide");
    QTest::addColumn<float>("distance");
    // A sphere of radius 5 about (0, 0, 20).
    QTest::newRow("from outside: the near side") << Vector3f(0, 0, 0) << Vector3f(0, 0, 30) << false << 15.0f;
    // The ray enters at z = 15 and leaves at z = 25; farSide picks the second.
    QTest::newRow("from outside, far side") << Vector3f(0, 0, 0) << Vector3f(0, 0, 30) << true << 25.0f;
    // The segment stops at z = 1 and the answer is still 15, so for a sphere the end point gives
    // only the direction.
    QTest::newRow("beyond the segment's end") << Vector3f(0, 0, 0) << Vector3f(0, 0, 1) << false << 15.0f;
    // From z = 18 the entry at z = 15 lies 3 behind the start, which leaves the exit at z = 25, 7
    // ahead.
    QTest::newRow("from inside: the exit") << Vector3f(0, 0, 18) << Vector3f(0, 0, 30) << false << 7.0f;
    // Both crossings lie at negative distances, 15 and 25 behind the start.
    QTest::newRow("behind the start") << Vector3f(0, 0, 0) << Vector3f(0, 0, -1) << false << noHit;
    QTest::newRow("passing beside") << Vector3f(6, 0, 0) << Vector3f(6, 0, 1) << false << noHit;
    QTest::newRow("no direction") << Vector3f(0, 0, 0) << Vector3f(0, 0, 0) << false << noHit;
}

void tst_Surfaces::sphere()
{
    QFETCH(Vector3f, s);
    QFETCH(Vector3f, e);
    QFETCH(bool, farSide);
    QFETCH(float, distance);
    const SphereSurface ball(Vector3f(0, 0, 20), 5.0f, farSide);
    Vector3f hit;
    const float d = ball.intersect(s, e, hit);
    QVERIFY2(std::abs(d - distance) < 1e-4f, qPrintable(QString::number(d)));
    if (distance != noHit) {
        QVERIFY(std::abs((hit - ball.centre).norm() - 5.0f) < 1e-4f);
        // The normal points away from the centre even when the hit is on the far side or the ray
        // starts inside.
        QVERIFY((ball.normalAt(hit) - (hit - ball.centre) / 5.0f).norm() < 1e-5f);
    }
}

void tst_Surfaces::cylinderParameters_data()
{
    QTest::addColumn<Vector3f>("s");
    QTest::addColumn<Vector3f>("dir");
    QTest::addColumn<QVector<float>>("parameters");
    // Radius 10 about the z axis, from z = -50 to 50.
    QTest::newRow("along the axis inside: both caps") << Vector3f(3, 0, -60) << Vector3f(0, 0, 1) << QVector<float>{10, 110};
    // Crossings behind the start are reported too, as negative parameters; choosing one in front
    // is left to intersect().
    QTest::newRow("down the axis inside") << Vector3f(0, 4, 0) << Vector3f(0, 0, -1) << QVector<float>{-50, 50};
    QTest::newRow("along the axis outside") << Vector3f(11, 0, 0) << Vector3f(0, 0, 1) << QVector<float>{};
    QTest::newRow("across through the axis") << Vector3f(-20, 0, 0) << Vector3f(1, 0, 0) << QVector<float>{10, 30};
    // A tangent touches at one point, so the double root counts once.
    QTest::newRow("across, tangent") << Vector3f(-20, 10, 0) << Vector3f(1, 0, 0) << QVector<float>{20};
    // The unbounded cylinder would be crossed at 10 and 30, but z = 51 is past the cap at 50 and
    // both are dropped.
    QTest::newRow("across, beyond a cap") << Vector3f(-20, 0, 51) << Vector3f(1, 0, 0) << QVector<float>{};
    // Falling 0.8 per unit from z = 60, the ray reaches the cap at 10 / 0.8 = 12.5, where x = 7.5
    // is within the radius. It reaches x = 10 at 10 / 0.6 = 16.67, where z = 46.67 is between the
    // caps.
    QTest::newRow("slanted through a cap and the side")
        << Vector3f(0, 0, 60) << Vector3f(0.6f, 0, -0.8f) << QVector<float>{12.5f, 16.6666667f};
}

void tst_Surfaces::cylinderParameters()
{
    QFETCH(Vector3f, s);
    QFETCH(Vector3f, dir);
    QFETCH(QVector<float>, parameters);
    // The first point is the middle of the pipe, not an end: the points are 100 apart and the caps
    // lie 50 to either side of the first.
    const CylinderSurface pipe(Vector3f(0, 0, 0), Vector3f(0, 0, 100), 10.0f);
    // Two places are enough, because a line enters and leaves a convex solid at most once.
    float t[2] = {0, 0};
    const int count = pipe.rayParameters(s, dir, t);
    QCOMPARE(count, parameters.size());
    // Compared by position, so the parameters must come in ascending order.
    for (int k = 0; k < count; ++k)
        QVERIFY2(std::abs(t[k] - parameters[k]) < 1e-3f, qPrintable(QString::number(t[k])));
}

void tst_Surfaces::firstHitsMatchAMarch_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("spheres") << 0;
    QTest::newRow("closed cylinders") << 1;
}

// Seeded rays from inside and outside, aimed through the solid (no grazing): the
// distance of the first hit is where a march along the ray first changes side.
void tst_Surfaces::firstHitsMatchAMarch()
{
    QFETCH(int, kind);
    // Adding the kind gives both rows their own rays while a rerun repeats them.
    std::mt19937 random(20261215u + unsigned(kind));
    const float radius = 8.0f;
    const SphereSurface ball(Vector3f(1, -2, 3), radius);
    const CylinderSurface pipe(Vector3f(1, -2, 3), Vector3f(7, 1, 9), radius);
    const Vector3f axis = (pipe.axisPoint2 - pipe.axisPoint1).normalized();
    // The axis vector is (6, 3, 6) with length 9, and capFactor turns that into the reach on
    // either side of axisPoint1.
    const float half = (pipe.axisPoint2 - pipe.axisPoint1).norm() * CylinderSurface::capFactor;
    const auto insideBall = [&](const Vector3f& p) { return (p - ball.centre).norm() <= radius; };
    // Splits the offset into a part along the axis and a part across it, so the caps and the side
    // are judged without using the intersection code under test.
    const auto insidePipe = [&](const Vector3f& p) {
        const Vector3f w = p - pipe.axisPoint1;
        const float along = w.dot(axis);
        return std::abs(along) <= half && (w - along * axis).norm() <= radius;
    };
    int checked = 0;
    for (int ray = 0; ray < 40; ++ray) {
        const Vector3f s = randomPoint(random, 25.0f);
        // Targets stay within 3.2 of the centre on each coordinate. For the ball the farthest
        // corner is 5.54 away, inside the radius of 8, so the ray is sure to cross it.
        const Vector3f target = Vector3f(1, -2, 3) + randomPoint(random, 0.4f * radius);
        const Vector3f dir = (target - s).normalized();
        // The end is only 2 ahead, so most hits lie beyond it; both walls have to take it as a
        // direction.
        const Vector3f e = s + 2.0f * dir;
        const bool in = kind == 0 ? insideBall(s) : insidePipe(s);
        Vector3f hit;
        const float d = kind == 0 ? ball.intersect(s, e, hit) : pipe.intersect(s, e, hit);
        // The reach of 80 is ample: starts lie within 47.1 of the centre and both solids within
        // 9.2 of it. The pipe's march begins capFactor along the ray, so its starting side is
        // judged there.
        const double marched = kind == 0 ? marchedCrossing(s, dir, 0.0, 80.0, insideBall)
                                         : marchedCrossing(s, dir, CylinderSurface::capFactor, 80.0, insidePipe);
        // A start within reach of the wall's own ignore band proves nothing.
        if (marched >= 0.0 && marched < 1.0)
            continue;
        // A march that finds no crossing gives -1, which is not skipped above and fails here
        // against a reported hit.
        QVERIFY2(std::abs(double(d) - marched) < 2e-3,
                 qPrintable(QStringLiteral("ray %1 (%2): %3 against %4").arg(ray).arg(in).arg(d).arg(marched)));
        // Ties the returned point to the returned distance, which could otherwise each be right
        // for a different crossing.
        QVERIFY((hit - (s + d * dir)).norm() < 1e-3f);
        ++checked;
    }
    // Guards against a run where most rays were skipped and nothing much was compared.
    QVERIFY(checked > 30);
}

// Walls that nothing can hit: no axis, no normal, no direction; nothing not finite.
void tst_Surfaces::wallsWithoutExtent()
{
    // Equal axis points leave no direction to normalise. The ray below passes right through that
    // point, so the miss comes from the missing axis and not from the aim.
    const CylinderSurface noAxis(Vector3f(1, 2, 3), Vector3f(1, 2, 3), 10.0f);
    Vector3f hit(0, 0, 0);
    QCOMPARE(noAxis.intersect(Vector3f(-20, 2, 3), Vector3f(20, 2, 3), hit), noHit);
    QVERIFY(isFinite(noAxis.normalAt(Vector3f(5, 5, 5))));
    QVERIFY(isFinite(noAxis.projectToSurface(Vector3f(5, 5, 5))));
    QVERIFY(isFinite(noAxis.projectToAxis(Vector3f(5, 5, 5))));
    const PlaneSurface noNormal(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    QCOMPARE(noNormal.intersect(Vector3f(0, 0, -1), Vector3f(0, 0, 1), hit), noHit);
    const CylinderSurface pipe(Vector3f(0, 0, 0), Vector3f(0, 0, 100), 10.0f);
    QCOMPARE(pipe.intersect(Vector3f(0, 0, 0), Vector3f(0, 0, 0), hit), noHit);
    // On the axis no radial direction exists, and dividing by its zero length would give NaN. The
    // centre of the sphere in the next check is the same case.
    QVERIFY(isFinite(pipe.normalAt(Vector3f(0, 0, 5))));
    QVERIFY(isFinite(SphereSurface(Vector3f(0, 0, 0), 1.0f).normalAt(Vector3f(0, 0, 0))));
}

void tst_Surfaces::normalsAndProjections()
{
    const CylinderSurface pipe(Vector3f(0, 0, 0), Vector3f(0, 0, 100), 10.0f);
    QCOMPARE(pipe.projectToAxis(Vector3f(3, 4, 7)), Vector3f(0, 0, 7));
    // The radial part (3, 4) has length 5, giving (0.6, 0.8); the projection below stretches it to
    // the radius of 10, so (6, 8), and leaves z alone.
    QVERIFY((pipe.normalAt(Vector3f(3, 4, 7)) - Vector3f(0.6f, 0.8f, 0)).norm() < 1e-6f);
    QVERIFY((pipe.projectToSurface(Vector3f(3, 4, 7)) - Vector3f(6, 8, 7)).norm() < 1e-5f);
    const PlaneSurface plane(Vector3f(0, 0, 10), Vector3f(0, 0, 1));
    QCOMPARE(plane.projectToSurface(Vector3f(1, 2, 3)), Vector3f(1, 2, 10));
    // A ray leaving the pipe's wall outwards does not meet it again at once.
    Vector3f hit;
    // The start is itself a crossing at distance 0, which must be ignored or a reflected ray would
    // stick to its wall.
    QCOMPARE(pipe.intersect(Vector3f(10, 0, 0), Vector3f(20, 0, 0), hit), noHit);
    // Inwards, it meets the far side.
    QVERIFY(std::abs(pipe.intersect(Vector3f(10, 0, 0), Vector3f(0, 0, 0), hit) - 20.0f) < 1e-4f);
    Vector3f b1;
    Vector3f b2;
    // The inputs have unit length, the last one too: 0.1296 + 0.2304 + 0.64 = 1. The x and y axes
    // catch a helper vector that happens to be parallel to the input.
    for (const Vector3f& a : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.36f, 0.48f, 0.8f)}) {
        perpendicularBasis(a, b1, b2);
        QVERIFY(std::abs(a.dot(b1)) < 1e-6f && std::abs(a.dot(b2)) < 1e-6f && std::abs(b1.dot(b2)) < 1e-6f);
        QVERIFY(std::abs(b1.norm() - 1.0f) < 1e-6f && std::abs(b2.norm() - 1.0f) < 1e-6f);
    }
}

void tst_Surfaces::clonesKeepTheirSide()
{
    const CylinderSurface pipe(Vector3f(0, 0, 0), Vector3f(0, 0, 100), 10.0f, true);
    // The copy is held through the base class, so the cast below shows that the full cylinder was
    // copied and not just its Surface part.
    const std::unique_ptr<Surface> copy = pipe.clone();
    const auto* cylinder = dynamic_cast<const CylinderSurface*>(copy.get());
    QVERIFY(cylinder);
    QVERIFY(cylinder->farSide);
    QCOMPARE(cylinder->radius, 10.0f);
    Vector3f near;
    Vector3f far;
    // From outside, across: the far crossing.
    QVERIFY(std::abs(copy->intersect(Vector3f(-20, 0, 0), Vector3f(20, 0, 0), far) - 30.0f) < 1e-4f);
    // The same ray without farSide stops at x = -10, which shows that the 30 above comes from the
    // flag.
    QVERIFY(std::abs(CylinderSurface(Vector3f(0, 0, 0), Vector3f(0, 0, 100), 10.0f).intersect(
                         Vector3f(-20, 0, 0), Vector3f(20, 0, 0), near)
                     - 10.0f)
            < 1e-4f);
    // The original is a temporary that is gone after this statement, so the clone has to stand on
    // its own.
    const std::unique_ptr<Surface> ball = SphereSurface(Vector3f(0, 0, 0), 2.0f, true).clone();
    QVERIFY(ball->farSide);
}

QTEST_APPLESS_MAIN(tst_Surfaces)
#include "tst_surfaces.moc"
