// The reflecting ray tracer: mirror physics in a plate against the unfolded straight
// ray, a pipe wall's reflection against the stationary path, the budget, the hits it
// ignores, the straight mode, tracing from a point before the start, copies, and rays
// that go nowhere.

#include "geometry/raytracer.h"
#include "geometry/vectorhelpers.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::geometry;
using namespace hmi::geometry::tracing;

Q_DECLARE_METATYPE(hmi::Vector3f)

namespace {

constexpr double tolerance = 1e-3;
constexpr double degree = M_PI / 180.0;

bool near(const Vector3f& a, const Vector3f& b, double within = tolerance)
{
    return (a - b).norm() < within;
}

bool isFinite(const Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Starting on the top face at x0, aimed into the part at `degrees` from the depth axis.
RayTracer plateTracer(float thickness, float x0, double degrees, float budget)
{
    RayTracer tracer(plateWalls(thickness));
    const double a = degrees * degree;
    const Vector3f start(x0, 0, 0);
    const Vector3f direction(float(std::sin(a)), 0, float(std::cos(a)));
    tracer.setRay(start, start + budget * direction, budget);
    return tracer;
}

// A pipe about the z axis: the inner and the outer wall.
Surfaces pipeWalls(float inner, float outer)
{
    Surfaces walls;
    walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), Vector3f(0, 0, 1000), inner));
    walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), Vector3f(0, 0, 1000), outer, true));
    return walls;
}

} // namespace

class tst_RayTracer : public QObject
{
    Q_OBJECT

private slots:
    void mirrorPhysicsInAPlate_data()
    {
        QTest::addColumn<float>("thickness");
        QTest::addColumn<float>("x0");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<float>("legs");
        QTest::newRow("30 degrees, two and a half legs") << 20.0f << 5.0f << 30.0 << 2.5f;
        QTest::newRow("45 degrees, four legs and a bit") << 12.5f << -3.0f << 45.0 << 4.2f;
        QTest::newRow("60 degrees, half a leg") << 40.0f << 0.0f << 60.0 << 0.5f;
        QTest::newRow("10 degrees, seven legs") << 8.0f << 100.0f << 10.0 << 7.3f;
    }
    // The first hit lies on the back wall at x0 + T tan a; each reflection keeps the
    // angle to the wall; the end point is the unfolded straight ray folded back into the
    // plate; the last cumulative length is the budget.
    void mirrorPhysicsInAPlate()
    {
        QFETCH(float, thickness);
        QFETCH(float, x0);
        QFETCH(double, degrees);
        QFETCH(float, legs);
        const double a = degrees * degree;
        const float budget = float(legs * thickness / std::cos(a));
        RayTracer tracer = plateTracer(thickness, x0, degrees, budget);
        int count = 32;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, int(std::ceil(legs)) + 1);
        QCOMPARE(path.size(), count);
        if (legs > 1.0f) {
            const double x1 = x0 + thickness * std::tan(a);
            QVERIFY2(std::abs(path[1].point.x() - x1) <= 1e-4 * std::abs(x1), qPrintable(QString::number(path[1].point.x())));
            QVERIFY(std::abs(path[1].point.z() - thickness) < 1e-4f);
        }
        const Vector3f wallNormal(0, 0, 1);
        for (int i = 1; i + 1 < count; ++i) {
            const Vector3f in = (path[i].point - path[i - 1].point).normalized();
            const Vector3f out = (path[i + 1].point - path[i].point).normalized();
            QVERIFY(std::abs(std::abs(in.dot(wallNormal)) - std::abs(out.dot(wallNormal))) < 1e-5f);
            QVERIFY(std::abs(in.x() - out.x()) < 1e-5f);
        }
        // Unfolded: one straight line of the budget; folded back between 0 and T.
        const double unfoldedX = x0 + budget * std::sin(a);
        double z = std::fmod(budget * std::cos(a), 2.0 * thickness);
        if (z > thickness)
            z = 2.0 * thickness - z;
        QVERIFY2(near(path.last().point, Vector3f(float(unfoldedX), 0, float(z))),
                 qPrintable(QStringLiteral("%1 %2").arg(path.last().point.x()).arg(path.last().point.z())));
        QVERIFY(std::abs(path.last().cumulativeLength - double(budget)) < tolerance);
        QCOMPARE(path[0].cumulativeLength, 0.0);
        for (int i = 1; i < count; ++i)
            QVERIFY(std::abs(path[i].segmentLength - pointDistance(path[i].point, path[i - 1].point)) < tolerance);
    }

    // Inside a pipe's wall, towards the outer wall: the reflection point is where the
    // path A -> Q -> B along the wall is stationary.
    void pipeWallReflectionIsStationary_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<bool>("outward");
        QTest::newRow("outer wall, 20 degrees") << 20.0 << true;
        QTest::newRow("outer wall, 50 degrees") << 50.0 << true;
        QTest::newRow("inner wall, 35 degrees") << 35.0 << false;
        QTest::newRow("inner wall, 60 degrees") << 60.0 << false;
    }
    void pipeWallReflectionIsStationary()
    {
        QFETCH(double, degrees);
        QFETCH(bool, outward);
        const float inner = 80.0f;
        const float outer = 100.0f;
        RayTracer tracer(pipeWalls(inner, outer), outer - inner);
        // From the middle of the wall at (90, 0, 0), tilted from the radial direction.
        const double a = degrees * degree;
        const Vector3f start(90, 0, 0);
        const Vector3f direction = outward ? Vector3f(float(std::cos(a)), float(std::sin(a)), 0)
                                           : Vector3f(float(-std::cos(a)), float(std::sin(a)), 0);
        tracer.setRay(start, start + 5.0f * direction, 30.0f);
        int count = 3;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 3);
        const Vector3f q = path[1].point;
        const double wall = outward ? outer : inner;
        QVERIFY(std::abs(std::hypot(q.x(), q.y()) - wall) < 1e-3);
        const Vector3 from = toDouble3(start);
        const Vector3 to = toDouble3(path[2].point);
        const auto length = [&](double theta) {
            const Vector3 onWall(wall * std::cos(theta), wall * std::sin(theta), 0);
            return (from - onWall).norm() + (onWall - to).norm();
        };
        const auto slope = [&](double theta) { return (length(theta + 1e-7) - length(theta - 1e-7)) / 2e-7; };
        // The stationary angle by bisection of the slope about the traced point.
        const double traced = std::atan2(q.y(), q.x());
        double low = traced - 0.05;
        double high = traced + 0.05;
        QVERIFY(slope(low) * slope(high) < 0.0);
        for (int k = 0; k < 60; ++k) {
            const double mid = 0.5 * (low + high);
            (slope(mid) * slope(low) > 0.0 ? low : high) = mid;
        }
        const double stationary = 0.5 * (low + high);
        QVERIFY2(wall * std::abs(stationary - traced) < 1e-2, qPrintable(QString::number(wall * (stationary - traced))));
    }

    void pointLimits_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("produced");
        QTest::newRow("two: the first wall ends the path") << 2 << 2;
        QTest::newRow("one counts as two") << 1 << 2;
        QTest::newRow("none counts as two") << 0 << 2;
        QTest::newRow("negative counts as two") << -4 << 2;
        QTest::newRow("three") << 3 << 3;
    }
    void pointLimits()
    {
        QFETCH(int, asked);
        RayTracer tracer = plateTracer(20.0f, 0.0f, 30.0, 100.0f);
        int count = asked;
        SoundPath path;
        tracer.trace(count, path);
        QTEST(count, "produced");
        QCOMPARE(path.size(), count);
        QCOMPARE(path[1].point.z(), 20.0f);
    }

    // No wall in reach: start and the aim pulled back to the budget. The top face under
    // the start is closer than the least hit distance and is not hit again.
    void withoutAHit()
    {
        RayTracer tracer(plateWalls(50.0f));
        tracer.setRay(Vector3f(0, 0, 0), Vector3f(0, 0, 40), 10.0f);
        int count = 8;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 2);
        QVERIFY(near(path[1].point, Vector3f(0, 0, 10)));
        QCOMPARE(path[1].segmentLength, 10.0);

        RayTracer empty;
        empty.setRay(Vector3f(0, 0, 0), Vector3f(3, 4, 0), 100.0f);
        count = 8;
        empty.trace(count, path);
        QCOMPARE(count, 2);
        QVERIFY(near(path[1].point, Vector3f(3, 4, 0)));
        QCOMPARE(path[1].cumulativeLength, 5.0);
    }

    // A budget used up before the next wall: the path ends on the mirrored leg, its
    // last segment the budget left.
    void budgetEndsOnTheMirroredLeg()
    {
        RayTracer tracer = plateTracer(20.0f, 0.0f, 0.0, 30.0f);
        int count = 8;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 3);
        QVERIFY(near(path[2].point, Vector3f(0, 0, 10)));
        QVERIFY(std::abs(path[2].segmentLength - 10.0) < tolerance);
        QVERIFY(std::abs(path[2].cumulativeLength - 30.0) < tolerance);
    }

    void straightMode()
    {
        RayTracer tracer = plateTracer(20.0f, 0.0f, 0.0, 100.0f);
        tracer.mode = 2;
        int count = 8;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 2);
        QVERIFY(near(path[1].point, Vector3f(0, 0, 100)));
        QCOMPARE(path[1].cumulativeLength, 100.0);
    }

    // Rays that go nowhere stay at their start, with no length, in both modes.
    void raysWithoutADirectionOrBudget_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Vector3f>("aim");
        QTest::addColumn<float>("budget");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (int mode : {0, 2}) {
            QTest::addRow("mode %d, aim on the start", mode) << mode << Vector3f(1, 2, 3) << 50.0f;
            QTest::addRow("mode %d, no budget", mode) << mode << Vector3f(1, 2, 40) << nan;
            QTest::addRow("mode %d, an endless budget", mode) << mode << Vector3f(1, 2, 40) << inf;
            QTest::addRow("mode %d, a negative budget", mode) << mode << Vector3f(1, 2, 40) << -3.0f;
            QTest::addRow("mode %d, an aim not finite", mode) << mode << Vector3f(1, nan, 40) << 50.0f;
        }
    }
    void raysWithoutADirectionOrBudget()
    {
        QFETCH(int, mode);
        QFETCH(Vector3f, aim);
        QFETCH(float, budget);
        RayTracer tracer(plateWalls(20.0f));
        tracer.mode = mode;
        const Vector3f start(1, 2, 3);
        tracer.setRay(start, aim, budget);
        int count = 8;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 2);
        QCOMPARE(path.size(), 2);
        for (const PathPoint& p : path) {
            QCOMPARE(p.point, start);
            QCOMPARE(p.cumulativeLength, 0.0);
            QCOMPARE(p.segmentLength, 0.0);
        }
    }

    // A pipe whose axis points coincide has no wall: the ray passes.
    void pipeWithoutAnAxisIsNoWall()
    {
        Surfaces walls;
        walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 10.0f));
        RayTracer tracer(std::move(walls));
        tracer.setRay(Vector3f(-20, 0, 0), Vector3f(20, 0, 0), 100.0f);
        int count = 8;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 2);
        QVERIFY(isFinite(path[1].point));
        QVERIFY(near(path[1].point, Vector3f(20, 0, 0)));
    }

    // From a point before the start (inside the plate): the path is cut at the start,
    // whose lengths count from 0 again.
    void traceFromAPointBefore()
    {
        RayTracer tracer = plateTracer(20.0f, 0.0f, 0.0, 30.0f);
        tracer.ray.start = Vector3f(0, 0, 5);
        tracer.ray.maxLength = 25.0f;
        int count = 8;
        SoundPath path;
        tracer.traceFrom(Vector3f(0, 0, 2), count, path);
        QCOMPARE(count, 3);
        QVERIFY(near(path[0].point, Vector3f(0, 0, 5)));
        QVERIFY(near(path[1].point, Vector3f(0, 0, 20)));
        QVERIFY(near(path[2].point, Vector3f(0, 0, 10)));
        QCOMPARE(path[0].cumulativeLength, 0.0);
        QVERIFY(std::abs(path[1].cumulativeLength - 15.0) < tolerance);
        QVERIFY(std::abs(path[2].cumulativeLength - 25.0) < tolerance);

        // From the start itself: the points as traced.
        RayTracer same = plateTracer(20.0f, 0.0f, 30.0, 60.0f);
        SoundPath direct;
        int directCount = 8;
        same.trace(directCount, direct);
        count = 8;
        same.traceFrom(same.ray.start, count, path);
        QCOMPARE(count, directCount);
        for (int i = 0; i < count; ++i) {
            QVERIFY(near(path[i].point, direct[i].point));
            QVERIFY(std::abs(path[i].cumulativeLength - direct[i].cumulativeLength) < tolerance);
        }
    }

    // A path traced into a vector that held a longer one starts afresh.
    void reusedPathStartsAtZero()
    {
        RayTracer tracer = plateTracer(20.0f, 0.0f, 0.0, 30.0f);
        SoundPath path(5, PathPoint{Vector3f(9, 9, 9), 7.0, 7.0});
        int count = 8;
        tracer.trace(count, path);
        QCOMPARE(path[0].cumulativeLength, 0.0);
        QCOMPARE(path[0].segmentLength, 0.0);
        QCOMPARE(path[0].point, Vector3f(0, 0, 0));
    }

    // A copy holds clones: destroying the original leaves it working.
    void copiesCloneTheWalls()
    {
        auto* original = new RayTracer(pipeWalls(80.0f, 100.0f), 7.0);
        original->mode = 1;
        original->setRay(Vector3f(1, 2, 3), Vector3f(4, 5, 6), 9.0f);
        RayTracer copy(*original);
        delete original;
        QCOMPARE(copy.surfaceCount(), 2);
        QCOMPARE(copy.parameter(), 7.0);
        QCOMPARE(copy.mode, 1);
        QCOMPARE(copy.ray.maxLength, 0.0f);
        QVERIFY(copy.surfaces()[1]->farSide);
        copy.setRay(Vector3f(90, 0, 0), Vector3f(100, 0, 0), 25.0f);
        int count = 8;
        SoundPath path;
        copy.trace(count, path);
        QCOMPARE(count, 3);
        QVERIFY(near(path[1].point, Vector3f(100, 0, 0)));

        RayTracer assigned;
        {
            RayTracer plate(plateWalls(20.0f), 20.0);
            assigned = plate;
        }
        assigned.setRay(Vector3f(0, 0, 0), Vector3f(0, 0, 100), 30.0f);
        count = 8;
        assigned.trace(count, path);
        QCOMPARE(count, 3);
        QVERIFY(near(path[1].point, Vector3f(0, 0, 20)));
    }
};

QTEST_APPLESS_MAIN(tst_RayTracer)
#include "tst_raytracer.moc"
