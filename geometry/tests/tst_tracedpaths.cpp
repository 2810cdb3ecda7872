// The tracer's paths, one ray at a time and in batches, against a plain tracer that asks
// every wall through its own members at every leg: for seeded rays in plates, pipes (also
// across their axis), spheres, short cylinders met at their caps, scenes of mixed walls and
// of many walls, the points and lengths must be equal to the last bit.

#include "geometry/raytracer.h"
#include "geometry/vectorhelpers.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace hmi;
using namespace hmi::geometry;
using namespace hmi::geometry::tracing;

namespace {

// The tracing rule written out plainly: each leg asks every wall for its hit, takes the
// nearest one at least the least hit distance away, and mirrors the ray there.
void referenceTrace(const Surfaces& walls, int mode, const TraceRay& ray, int& pointCount, SoundPath& path)
{
    const auto finite = [](const Vector3f& v) { return v.allFinite(); };
    const float budget = ray.maxLength;
    if (!finite(ray.start) || !finite(ray.aim) || !std::isfinite(budget) || budget < 0.0f || ray.start == ray.aim) {
        const Vector3f p = finite(ray.start) ? ray.start : Vector3f::Zero();
        path = SoundPath{PathPoint{p, 0.0, 0.0}, PathPoint{p, 0.0, 0.0}};
        pointCount = 2;
        return;
    }
    if (mode > 1) {
        path = SoundPath{PathPoint{ray.start, 0.0, 0.0},
                         PathPoint{pointAtDistanceF(ray.start, ray.aim, budget), budget, budget}};
        pointCount = 2;
        return;
    }
    const int limit = std::max(pointCount, 2);
    path = SoundPath(limit);
    Vector3f s = ray.start;
    Vector3f e = ray.aim;
    if (budget < pointDistance(e, s))
        e = pointAtDistanceF(s, e, budget);
    path[0] = PathPoint{ray.start, 0.0, 0.0};
    float travelled = 0.0f;
    for (int i = 1;; ++i) {
        float best = RayTracer::searchBound;
        const Surface* hitWall = nullptr;
        Vector3f hitPoint = Vector3f::Zero();
        for (const std::unique_ptr<Surface>& wall : walls) {
            Vector3f candidate;
            const float d = wall ? wall->intersect(s, e, candidate) : noHit;
            if (d >= RayTracer::minimumHitDistance && d < best) {
                best = d;
                hitWall = wall.get();
                hitPoint = candidate;
            }
        }
        const float segment = hitWall ? pointDistance(hitPoint, s) : 0.0f;
        travelled += segment;
        const double before = i >= 2 ? path[i - 1].cumulativeLength : 0.0;
        if (!hitWall || travelled > budget) {
            const double last = pointDistance(e, s);
            path[i] = PathPoint{e, last + before, last};
            pointCount = i + 1;
            break;
        }
        path[i] = PathPoint{hitPoint, segment + before, segment};
        const Vector3f u = (hitPoint - s) / segment;
        const Vector3f n = hitWall->normalAt(hitPoint);
        s = hitPoint;
        e = s + (u - 2.0f * u.dot(n) * n) * (budget - travelled);
        if (i + 1 >= limit) {
            pointCount = i + 1;
            break;
        }
    }
    path.resize(pointCount);
}

// Where two paths first differ, or nothing when they are equal to the last bit.
QString tracedPathsDifference(const SoundPath& got, int gotCount, const SoundPath& expected, int expectedCount)
{
    if (gotCount != expectedCount || got.size() != expected.size())
        return QStringLiteral("%1 points (path of %2) instead of %3 (%4)")
            .arg(gotCount)
            .arg(got.size())
            .arg(expectedCount)
            .arg(expected.size());
    for (int i = 0; i < got.size(); ++i) {
        const PathPoint& a = got[i];
        const PathPoint& b = expected[i];
        if (a.point != b.point || a.cumulativeLength != b.cumulativeLength || a.segmentLength != b.segmentLength)
            return QStringLiteral("point %1: (%2 %3 %4; %5, %6) instead of (%7 %8 %9; %10, %11)")
                .arg(i)
                .arg(double(a.point.x()), 0, 'g', 9)
                .arg(double(a.point.y()), 0, 'g', 9)
                .arg(double(a.point.z()), 0, 'g', 9)
                .arg(a.cumulativeLength, 0, 'g', 17)
                .arg(a.segmentLength, 0, 'g', 17)
                .arg(double(b.point.x()), 0, 'g', 9)
                .arg(double(b.point.y()), 0, 'g', 9)
                .arg(double(b.point.z()), 0, 'g', 9)
                .arg(b.cumulativeLength, 0, 'g', 17)
                .arg(b.segmentLength, 0, 'g', 17);
    }
    return {};
}

using SceneMaker = std::function<Surfaces(std::mt19937&)>;

Surfaces tracedPathsPipe(float inner, float outer, const Vector3f& axis)
{
    Surfaces walls;
    walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), axis, inner));
    walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), axis, outer, true));
    return walls;
}

} // namespace

Q_DECLARE_METATYPE(SceneMaker)
Q_DECLARE_METATYPE(hmi::Vector3f)

class tst_TracedPaths : public QObject
{
    Q_OBJECT

private slots:
    void equalToThePlainTracer_data()
    {
        QTest::addColumn<SceneMaker>("scene");
        // Starts lie in a box of this half size about the centre.
        QTest::addColumn<Vector3f>("centre");
        QTest::addColumn<float>("spread");
        QTest::addColumn<int>("mode");
        // Scales the rays' directions: a zero component keeps them across that axis.
        QTest::addColumn<Vector3f>("directionScale");

        QTest::newRow("plate") << SceneMaker([](std::mt19937&) { return plateWalls(25.0f); }) << Vector3f(0, 0, 12)
                               << 12.0f << 0 << Vector3f(1, 1, 1);
        QTest::newRow("pipe wall") << SceneMaker([](std::mt19937&) {
            return tracedPathsPipe(80.0f, 100.0f, Vector3f(0, 0, 4000));
        }) << Vector3f(90, 0, 0) << 40.0f << 0 << Vector3f(1, 1, 1);
        // Half a length of 30 either side: many rays end on a cap or run along the axis.
        QTest::newRow("short tilted pipe, caps") << SceneMaker([](std::mt19937&) {
            return tracedPathsPipe(20.0f, 45.0f, Vector3f(6, 2, 60));
        }) << Vector3f(30, 0, 0) << 25.0f << 0 << Vector3f(1, 1, 1);
        QTest::newRow("spheres, near and far side") << SceneMaker([](std::mt19937&) {
            Surfaces walls;
            walls.push_back(std::make_unique<SphereSurface>(Vector3f(0, 0, 0), 60.0f));
            walls.push_back(std::make_unique<SphereSurface>(Vector3f(5, -3, 2), 25.0f, true));
            return walls;
        }) << Vector3f(0, 0, 0) << 30.0f << 0 << Vector3f(1, 1, 1);
        QTest::newRow("mixed walls, an empty slot, a pipe without axis") << SceneMaker([](std::mt19937&) {
            Surfaces walls;
            walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), Vector3f(120, 0, 0), 70.0f, true));
            walls.push_back(nullptr);
            walls.push_back(std::make_unique<PlaneSurface>(Vector3f(0, 10, 0), Vector3f(0.1f, -1, 0.2f)));
            walls.push_back(std::make_unique<SphereSurface>(Vector3f(0, -20, 0), 15.0f));
            walls.push_back(std::make_unique<CylinderSurface>(Vector3f(3, 3, 3), Vector3f(3, 3, 3), 50.0f));
            return walls;
        }) << Vector3f(0, 0, 0) << 40.0f << 0 << Vector3f(1, 1, 1);
        // More walls than a trace keeps on the stack.
        QTest::newRow("a box of twelve tilted planes") << SceneMaker([](std::mt19937& random) {
            std::uniform_real_distribution<float> tilt(-0.2f, 0.2f);
            Surfaces walls;
            for (int k = 0; k < 12; ++k) {
                const int axis = k % 3;
                const float side = (k / 3) % 2 ? 1.0f : -1.0f;
                Vector3f normal(tilt(random), tilt(random), tilt(random));
                normal[axis] = -side;
                Vector3f point = Vector3f::Zero();
                point[axis] = side * (50.0f + 5.0f * float(k / 6));
                walls.push_back(std::make_unique<PlaneSurface>(point, normal));
            }
            return walls;
        }) << Vector3f(0, 0, 0) << 40.0f << 0 << Vector3f(1, 1, 1);
        // Directions exactly across the axis, as a beam in a pipe's cross-section.
        QTest::newRow("pipe wall, rays across its axis") << SceneMaker([](std::mt19937&) {
            return tracedPathsPipe(80.0f, 100.0f, Vector3f(0, 0, 4000));
        }) << Vector3f(90, 0, 0) << 40.0f << 0 << Vector3f(1, 1, 0);
        QTest::newRow("pipe wall, straight mode") << SceneMaker([](std::mt19937&) {
            return tracedPathsPipe(80.0f, 100.0f, Vector3f(0, 0, 4000));
        }) << Vector3f(90, 0, 0) << 40.0f << 2 << Vector3f(1, 1, 1);
    }
    void equalToThePlainTracer()
    {
        QFETCH(SceneMaker, scene);
        QFETCH(Vector3f, centre);
        QFETCH(float, spread);
        QFETCH(int, mode);
        QFETCH(Vector3f, directionScale);
        std::mt19937 random(20261216);
        RayTracer tracer(scene(random));
        tracer.mode = mode;
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> budgets(0.0f, 3000.0f);
        constexpr int rayCount = 400;
        std::vector<TraceRay> rays;
        std::vector<int> limits;
        for (int k = 0; k < rayCount; ++k) {
            const Vector3f start = centre + spread * Vector3f(unit(random), unit(random), unit(random));
            const Vector3f direction =
                Vector3f(unit(random), unit(random), unit(random)).cwiseProduct(directionScale).normalized();
            const float budget = budgets(random);
            // Most aims end the first leg at the budget; some fall short of the walls.
            const float reach = k % 5 == 0 ? 5.0f + 10.0f * (unit(random) + 1.0f) : budget;
            TraceRay ray = RayTracer::makeRay(start, start + reach * direction, budget);
            // Rays without a path to trace, among the others of a batch.
            if (k % 37 == 5)
                ray.aim = ray.start;
            if (k % 41 == 7)
                ray.maxLength = std::numeric_limits<float>::infinity();
            rays.push_back(ray);
            // Limits that end the rays of a batch at different legs.
            const int choices[] = {30, 30, 30, 2, 5, 1, 12};
            limits.push_back(choices[k % 7]);
        }

        std::vector<SoundPath> expected(rayCount);
        std::vector<int> expectedCounts(limits);
        for (int k = 0; k < rayCount; ++k)
            referenceTrace(tracer.surfaces(), mode, rays[size_t(k)], expectedCounts[size_t(k)], expected[size_t(k)]);
        int reflections = 0;
        for (int count : expectedCounts)
            reflections += count - 2;
        // The scene is not one the rays pass through untouched.
        QVERIFY(mode > 1 || reflections > rayCount);

        SoundPath path;
        for (int k = 0; k < rayCount; ++k) {
            tracer.ray = rays[size_t(k)];
            int count = limits[size_t(k)];
            tracer.trace(count, path);
            const QString difference =
                tracedPathsDifference(path, count, expected[size_t(k)], expectedCounts[size_t(k)]);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("ray %1 alone: %2").arg(k).arg(difference)));
        }

        // Batches of every size up to a few lanes' worth, then all rays at once, into
        // paths that held longer paths before.
        std::vector<SoundPath> paths(rayCount, SoundPath(40));
        for (const int batch : {1, 3, 4, 5, 9, rayCount}) {
            std::vector<int> counts(limits);
            for (int first = 0; first < rayCount; first += batch) {
                const int size = std::min(batch, rayCount - first);
                tracer.traceRays(rays.data() + first, size, counts.data() + first, paths.data() + first);
            }
            for (int k = 0; k < rayCount; ++k) {
                const QString difference = tracedPathsDifference(paths[size_t(k)], counts[size_t(k)],
                                                                 expected[size_t(k)], expectedCounts[size_t(k)]);
                QVERIFY2(difference.isEmpty(),
                         qPrintable(QStringLiteral("ray %1 in batches of %2: %3").arg(k).arg(batch).arg(difference)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_TracedPaths)
#include "tst_tracedpaths.moc"
