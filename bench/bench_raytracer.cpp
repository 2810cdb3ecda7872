// The cost of tracing the beams of a scan through the part's walls, as the beam code
// traces them: one ray per element and law, 64 elements x 181 laws (-45 to 45 degrees by
// 0.5), at most 30 points a ray, (1) in a plate of 25 mm and (2) in a pipe wall of
// 20 mm (radii 80 and 100). Anchor, in the same run: as many segment-plane
// intersections as the traces tested, in a plain loop; a pass should stay within three
// times its anchor and under 5 ms, so that rays, laws and delays fit one 10 ms update.
// Each case runs twice: one trace per ray, and each law's 64 rays in one batch
// (traceRays), which traces them side by side. The wall tests counted are the same in
// both: every wall at every point, as the tracing rule states it, whatever the tracer
// leaves out. Each figure is the median of a number of runs of the thread's processor
// time.
//
// usage: bench_raytracer [runs]

#include "geometry/raytracer.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using hmi::Vector3f;
using namespace hmi::geometry::tracing;

namespace {

constexpr int elements = 64;
constexpr int laws = 181;
constexpr int pointLimit = 30;
constexpr float pitch = 0.6f;
constexpr double benchDegree = M_PI / 180.0;

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

struct Case
{
    const char* name;
    RayTracer tracer;
    // Element k's start and its direction for law j.
    Vector3f (*start)(int k);
    Vector3f (*direction)(int k, double angle);
};

Vector3f plateStart(int k)
{
    return Vector3f(k * pitch, 0, 0);
}

Vector3f plateDirection(int /*k*/, double angle)
{
    return Vector3f(float(std::sin(angle)), 0, float(std::cos(angle)));
}

// In the middle of the wall, spread along its axis; tilted from the radial direction.
Vector3f pipeStart(int k)
{
    return Vector3f(90, 0, k * pitch);
}

Vector3f pipeDirection(int /*k*/, double angle)
{
    return Vector3f(float(std::cos(angle)), float(std::sin(angle)), 0);
}

Case plateCase()
{
    Case c{"(1) plate 25 mm", RayTracer(plateWalls(25.0f), 25.0), plateStart, plateDirection};
    return c;
}

Case pipeCase()
{
    Surfaces walls;
    walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), Vector3f(0, 0, 4000), 80.0f));
    walls.push_back(std::make_unique<CylinderSurface>(Vector3f(0, 0, 0), Vector3f(0, 0, 4000), 100.0f, true));
    return {"(2) pipe wall 80..100 mm", RayTracer(std::move(walls), 20.0), pipeStart, pipeDirection};
}

// One pass: every element and law, one trace per ray; answers the number of wall tests
// it made.
long long tracePass(Case& c, SoundPath& path, double& checksum)
{
    long long tests = 0;
    const float budget = 2000.0f;
    for (int law = 0; law < laws; ++law) {
        const double angle = (-45.0 + 0.5 * law) * benchDegree;
        for (int k = 0; k < elements; ++k) {
            const Vector3f s = c.start(k);
            // The aim ends the first leg: at the budget, so that the walls end it.
            c.tracer.setRay(s, s + budget * c.direction(k, angle), budget);
            int count = pointLimit;
            c.tracer.trace(count, path);
            tests += (long long)count * c.tracer.surfaceCount();
            checksum += path[count - 1].point.x();
        }
    }
    return tests;
}

// The same pass with each law's rays traced in one batch.
long long batchPass(Case& c, std::vector<SoundPath>& paths, double& checksum)
{
    long long tests = 0;
    const float budget = 2000.0f;
    TraceRay rays[elements];
    int counts[elements];
    for (int law = 0; law < laws; ++law) {
        const double angle = (-45.0 + 0.5 * law) * benchDegree;
        for (int k = 0; k < elements; ++k) {
            const Vector3f s = c.start(k);
            rays[k] = RayTracer::makeRay(s, s + budget * c.direction(k, angle), budget);
            counts[k] = pointLimit;
        }
        c.tracer.traceRays(rays, elements, counts, paths.data());
        for (int k = 0; k < elements; ++k) {
            tests += (long long)counts[k] * c.tracer.surfaceCount();
            checksum += paths[size_t(k)][counts[k] - 1].point.x();
        }
    }
    return tests;
}

// As many segment-plane intersections, in a plain loop over the same kind of data.
double anchorPass(long long tests)
{
    const Vector3f p(0, 0, 25);
    const Vector3f n(0, 0, -1);
    double sum = 0.0;
    Vector3f s(0, 0, 1);
    for (long long i = 0; i < tests; ++i) {
        const Vector3f e = s + Vector3f(float(i % 7), 0.5f, 40.0f);
        const Vector3f d = e - s;
        const float den = d.dot(n);
        const float t = -n.dot(s - p) / den;
        if (t >= 0.0f && t <= 1.0f) {
            const Vector3f hit = s + t * d;
            sum += (hit - s).norm();
        }
        s.x() = float(i % 13);
    }
    return sum;
}

double median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::printf("median of %d runs, processor time of the thread; %d elements x %d laws, at most %d points\n", runs,
                elements, laws, pointLimit);
    std::printf("%-28s %10s %10s %8s %12s   goal: <= 3x anchor, <= 5 ms\n", "case", "pass ms", "anchor ms", "ratio",
                "wall tests");
    for (Case c : {plateCase(), pipeCase()}) {
        for (const bool batched : {false, true}) {
            SoundPath path;
            path.reserve(pointLimit);
            std::vector<SoundPath> paths(elements);
            for (SoundPath& each : paths)
                each.reserve(pointLimit);
            double checksum = 0.0;
            const auto pass = [&] { return batched ? batchPass(c, paths, checksum) : tracePass(c, path, checksum); };
            long long tests = pass();
            checksum = 0.0;
            std::vector<double> passMs;
            std::vector<double> anchorMs;
            double sink = 0.0;
            for (int r = 0; r < runs; ++r) {
                double t0 = threadMs();
                tests = pass();
                passMs.push_back(threadMs() - t0);
                t0 = threadMs();
                sink += anchorPass(tests);
                anchorMs.push_back(threadMs() - t0);
            }
            const double p = median(passMs);
            const double a = median(anchorMs);
            std::printf("%-28s %10.3f %10.3f %8.2f %12lld   (checksum %.1f %.1f)\n",
                        batched ? "    each law in one batch" : c.name, p, a, p / a, tests, checksum / runs, sink);
        }
    }
    return 0;
}
