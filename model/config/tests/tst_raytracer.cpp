// The reflecting ray tracer on plane walls: the path through a plate, the budget, the
// hits it ignores, the straight mode, tracing from a point before the start, and copies.

#include "model/config/raytracer.h"

#include <QtTest>

#include <cmath>

using namespace hmi::model::tracing;

namespace {

constexpr double tolerance = 1e-3;

bool near(const PathVector& a, const PathVector& b)
{
    return (a - b).norm() < tolerance;
}

// Starting on the top face at x0, aimed into the part at `degrees` from the depth axis.
RayTracer plateTracer(float thickness, float x0, double degrees, float budget)
{
    RayTracer tracer(plateWalls(thickness));
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const PathVector start(x0, 0, 0);
    const PathVector direction(float(std::sin(a)), 0, float(std::cos(a)));
    tracer.ray = RayTracer::makeRay(start, start + budget * direction, budget);
    return tracer;
}

} // namespace

class TestRayTracer : public QObject
{
    Q_OBJECT

private slots:
    void segmentAndPlane_data()
    {
        QTest::addColumn<float>("endZ");
        QTest::addColumn<float>("parameter");
        QTest::newRow("crossing halfway") << 20.0f << 0.5f;
        QTest::newRow("ending on the plane") << 10.0f << 1.0f;
        QTest::newRow("ending before it") << 9.0f << noHit;
        QTest::newRow("parallel") << 0.0f << noHit;
    }
    void segmentAndPlane()
    {
        QFETCH(float, endZ);
        QFETCH(float, parameter);
        const PathVector s(0, 0, 0);
        const PathVector e(endZ == 0.0f ? 5.0f : 0.0f, 0, endZ);
        QCOMPARE(segmentPlaneParameter(s, e, PathVector(0, 0, 10), PathVector(0, 0, 1)), parameter);
    }

    // The beam reflects at the back wall at x0 + T tan a, comes back mirrored, reflects
    // again at the top face, and the path is as long as its budget.
    void plateReflections()
    {
        const float thickness = 20.0f;
        const float x0 = 5.0f;
        const double degrees = 30.0;
        const float leg = float(thickness / std::cos(degrees * 3.14159265358979323846 / 180.0));
        const float budget = 2.5f * leg;
        RayTracer tracer = plateTracer(thickness, x0, degrees, budget);
        int count = 10;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 4);
        QCOMPARE(path.size(), 4);
        const float tanA = float(std::tan(degrees * 3.14159265358979323846 / 180.0));
        QVERIFY(near(path[1].point, PathVector(x0 + thickness * tanA, 0, thickness)));
        QVERIFY(near(path[2].point, PathVector(x0 + 2 * thickness * tanA, 0, 0)));
        // Half a leg down again after the second reflection.
        QVERIFY(near(path[3].point, PathVector(x0 + 2.5f * thickness * tanA, 0, 0.5f * thickness)));
        QVERIFY(qAbs(path[3].cumulativeLength - double(budget)) < tolerance);
        QVERIFY(qAbs(path[3].segmentLength - 0.5 * double(leg)) < tolerance);
        QCOMPARE(path[0].cumulativeLength, 0.0);
    }

    void stopsAtThePointLimit()
    {
        RayTracer tracer = plateTracer(20.0f, 0.0f, 30.0, 100.0f);
        int count = 2;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 2);
        QCOMPARE(path.size(), 2);
        QCOMPARE(path[1].point.z(), 20.0f);
    }

    // No wall in reach: start and the aim pulled back to the budget. The top face under
    // the start is closer than the least hit distance and is not hit again.
    void withoutAHit()
    {
        RayTracer tracer(plateWalls(50.0f));
        tracer.ray = RayTracer::makeRay(PathVector(0, 0, 0), PathVector(0, 0, 40), 10.0f);
        int count = 8;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 2);
        QVERIFY(near(path[1].point, PathVector(0, 0, 10)));
        QCOMPARE(path[1].segmentLength, 10.0);

        RayTracer empty;
        empty.ray = RayTracer::makeRay(PathVector(0, 0, 0), PathVector(3, 4, 0), 100.0f);
        count = 8;
        empty.trace(count, path);
        QCOMPARE(count, 2);
        QVERIFY(near(path[1].point, PathVector(3, 4, 0)));
        QCOMPARE(path[1].cumulativeLength, 5.0);
    }

    void straightMode()
    {
        RayTracer tracer = plateTracer(20.0f, 0.0f, 0.0, 100.0f);
        tracer.mode = 2;
        int count = 8;
        SoundPath path;
        tracer.trace(count, path);
        QCOMPARE(count, 2);
        QVERIFY(near(path[1].point, PathVector(0, 0, 100)));
        QCOMPARE(path[1].cumulativeLength, 100.0);
    }

    // From a point before the start (inside the plate): the path is cut at the start,
    // whose lengths count from 0 again.
    void traceFromAPointBefore()
    {
        RayTracer tracer = plateTracer(20.0f, 0.0f, 0.0, 30.0f);
        tracer.ray.start = PathVector(0, 0, 5);
        tracer.ray.maxLength = 25.0f;
        int count = 8;
        SoundPath path;
        tracer.traceFrom(PathVector(0, 0, 2), count, path);
        QCOMPARE(count, 3);
        QVERIFY(near(path[0].point, PathVector(0, 0, 5)));
        QVERIFY(near(path[1].point, PathVector(0, 0, 20)));
        QVERIFY(near(path[2].point, PathVector(0, 0, 10)));
        QCOMPARE(path[0].cumulativeLength, 0.0);
        QVERIFY(qAbs(path[2].cumulativeLength - 25.0) < tolerance);

        // From the start itself: the points as traced.
        RayTracer same = plateTracer(20.0f, 0.0f, 0.0, 30.0f);
        SoundPath direct;
        int directCount = 8;
        same.trace(directCount, direct);
        count = 8;
        same.traceFrom(same.ray.start, count, path);
        QCOMPARE(count, directCount);
        for (int i = 0; i < count; ++i)
            QVERIFY(near(path[i].point, direct[i].point));
    }

    // A copy holds clones: destroying the original leaves it working.
    void copiesCloneTheWalls()
    {
        auto* original = new RayTracer(plateWalls(20.0f), 7.0);
        original->mode = 1;
        RayTracer copy(*original);
        delete original;
        QCOMPARE(copy.surfaceCount(), 2);
        QCOMPARE(copy.parameter(), 7.0);
        QCOMPARE(copy.mode, 1);
        copy.ray = RayTracer::makeRay(PathVector(0, 0, 0), PathVector(0, 0, 100), 30.0f);
        int count = 8;
        SoundPath path;
        copy.trace(count, path);
        QCOMPARE(count, 3);
        QVERIFY(near(path[1].point, PathVector(0, 0, 20)));
    }
};

QTEST_APPLESS_MAIN(TestRayTracer)
#include "tst_raytracer.moc"
