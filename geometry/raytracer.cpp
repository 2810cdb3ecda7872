#include "geometry/raytracer.h"

#include "geometry/vectorhelpers.h"

#include <algorithm>
#include <cmath>

namespace hmi::geometry::tracing {

namespace {

bool raytracerFinite(const Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The path of a ray that goes nowhere: its start twice, no length.
void raytracerStandStill(const Vector3f& start, int& pointCount, SoundPath& path)
{
    const Vector3f p = raytracerFinite(start) ? start : Vector3f::Zero();
    path.resize(2);
    path[0] = PathPoint{p, 0.0, 0.0};
    path[1] = PathPoint{p, 0.0, 0.0};
    pointCount = 2;
}

} // namespace

RayTracer::RayTracer(Surfaces surfaces, double parameter)
    : m_surfaces(std::move(surfaces))
    , m_parameter(parameter)
{
}

RayTracer::RayTracer(const RayTracer& other)
{
    *this = other;
}

RayTracer& RayTracer::operator=(const RayTracer& other)
{
    if (this == &other)
        return *this;
    Surfaces clones;
    clones.reserve(other.m_surfaces.size());
    for (const std::unique_ptr<Surface>& surface : other.m_surfaces)
        clones.push_back(surface ? surface->clone() : nullptr);
    setSurfaces(std::move(clones), other.m_parameter);
    mode = other.mode;
    return *this;
}

RayTracer::~RayTracer() = default;

void RayTracer::setSurfaces(Surfaces surfaces, double parameter)
{
    m_surfaces = std::move(surfaces);
    m_parameter = parameter;
}

TraceRay RayTracer::makeRay(const Vector3f& start, const Vector3f& aim, float maxLength)
{
    return {start, aim, maxLength};
}

void RayTracer::trace(int& pointCount, SoundPath& path) const
{
    const float budget = ray.maxLength;
    if (!raytracerFinite(ray.start) || !raytracerFinite(ray.aim) || !std::isfinite(budget) || budget < 0.0f
        || ray.start == ray.aim) {
        raytracerStandStill(ray.start, pointCount, path);
        return;
    }
    if (mode > 1) {
        path.resize(2);
        path[0] = PathPoint{ray.start, 0.0, 0.0};
        path[1] = PathPoint{pointAtDistanceF(ray.start, ray.aim, budget), budget, budget};
        pointCount = 2;
        return;
    }
    // Point 1 is always written: at least the start and one more.
    const int limit = std::max(pointCount, 2);
    path.resize(limit);
    Vector3f s = ray.start;
    Vector3f e = ray.aim;
    if (budget < pointDistance(e, s))
        e = pointAtDistanceF(s, e, budget);
    path[0] = PathPoint{ray.start, 0.0, 0.0};
    float travelled = 0.0f;
    int i = 1;
    for (;;) {
        float best = searchBound;
        const Surface* hitSurface = nullptr;
        Vector3f hitPoint = Vector3f::Zero();
        for (const std::unique_ptr<Surface>& surface : m_surfaces) {
            if (!surface)
                continue;
            Vector3f candidate;
            const float d = surface->intersect(s, e, candidate);
            if (d >= minimumHitDistance && d < best) {
                best = d;
                hitSurface = surface.get();
                hitPoint = candidate;
            }
        }
        const float segment = hitSurface ? pointDistance(hitPoint, s) : 0.0f;
        travelled += segment;
        const double before = i >= 2 ? path[i - 1].cumulativeLength : 0.0;
        if (!hitSurface || travelled > budget) {
            const double last = pointDistance(e, s);
            path[i] = PathPoint{e, last + before, last};
            pointCount = i + 1;
            break;
        }
        path[i] = PathPoint{hitPoint, segment + before, segment};
        const Vector3f u = (hitPoint - s) / segment;
        const Vector3f n = hitSurface->normalAt(hitPoint);
        s = hitPoint;
        e = s + (u - 2.0f * u.dot(n) * n) * (budget - travelled);
        ++i;
        if (i >= limit) {
            pointCount = i;
            break;
        }
    }
    path.resize(pointCount);
}

void RayTracer::traceFrom(const Vector3f& from, int& pointCount, SoundPath& path)
{
    if (mode > 1 || !raytracerFinite(from)) {
        trace(pointCount, path);
        return;
    }
    const float lead = pointDistance(ray.start, from);
    ray = makeRay(from, ray.aim, lead + ray.maxLength);
    trace(pointCount, path);
    // Point 0 has no length: the walk starts with the first segment.
    float remaining = lead;
    for (int i = 1; i < pointCount; ++i) {
        if (remaining < float(path[i].segmentLength)) {
            const Vector3f cut = pointAtDistanceF(path[i - 1].point, path[i].point, remaining);
            path.remove(0, i - 1);
            path[0].point = cut;
            pointCount = pointCount - i + 1;
            path.resize(pointCount);
            updatePathLengths(path);
            return;
        }
        remaining -= float(path[i].segmentLength);
    }
    path.resize(pointCount);
}

Surfaces plateWalls(float thickness)
{
    Surfaces walls;
    walls.push_back(std::make_unique<PlaneSurface>(Vector3f(0, 0, 0), Vector3f(0, 0, 1)));
    walls.push_back(std::make_unique<PlaneSurface>(Vector3f(0, 0, thickness), Vector3f(0, 0, -1)));
    return walls;
}

} // namespace hmi::geometry::tracing
