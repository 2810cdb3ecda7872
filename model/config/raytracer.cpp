/*
 * Follows a ray through a set of walls and mirrors it at the nearest one in reach, until its
 * length is spent, a segment meets no wall or the wanted number of points is reached. The tracer
 * owns its walls as raw pointers: setting new walls or destroying the tracer deletes them, and
 * copying clones them. Set ray and mode before calling trace, which only reads them; traceFrom
 * lengthens the ray backwards, traces it and cuts off the beginning.
 */
#include "model/config/raytracer.h"

#include <cmath>

namespace hmi::model::tracing {

namespace {

float tracerDistance(const PathVector& a, const PathVector& b)
{
    return (a - b).norm();
}

// The point at distance d from a towards b.
PathVector tracerPointTowards(const PathVector& a, const PathVector& b, float d)
{
    // a and b must differ, since their distance is the divisor. A d greater than that distance
    // gives a point beyond b, which the straight mode of trace relies on.
    const float length = tracerDistance(a, b);
    return a + (b - a) * (d / length);
}

} // namespace

Surface::~Surface() = default;

PlaneSurface::PlaneSurface(const PathVector& p, const PathVector& n)
    : point(p)
    , normal(n.normalized())
{
}

float segmentPlaneParameter(const PathVector& s, const PathVector& e, const PathVector& p, const PathVector& n)
{
    const PathVector d = e - s;
    const float den = d.dot(n);
    if (den == 0.0f)
        return noHit;
    // For s = (0, 0, 0), e = (0, 0, 20), p = (0, 0, 10) and n = (0, 0, -1), den is -20 and n.dot(s
    // - p) is 10, so t = 0.5. Flipping n changes both signs and leaves t alone.
    const float t = -n.dot(s - p) / den;
    // Written as a negation so that a NaN t is refused as well.
    if (!(t >= 0.0f && t <= 1.0f))
        return noHit;
    return t;
}

float PlaneSurface::intersect(const PathVector& s, const PathVector& e, PathVector& hit) const
{
    const float t = segmentPlaneParameter(s, e, point, normal);
    if (t == noHit)
        return noHit;
    hit = s + t * (e - s);
    return tracerDistance(hit, s);
}

PathVector PlaneSurface::normalAt(const PathVector& /*p*/) const
{
    return normal;
}

PathVector PlaneSurface::projectToSurface(const PathVector& p) const
{
    return p - (p - point).dot(normal) * normal;
}

Surface* PlaneSurface::clone() const
{
    return new PlaneSurface(*this);
}

QVector<Surface*> plateWalls(float thickness)
{
    return {new PlaneSurface(PathVector(0, 0, 0), PathVector(0, 0, 1)),
            new PlaneSurface(PathVector(0, 0, thickness), PathVector(0, 0, -1))};
}

// --- the tracer ----------------------------------------------------------------------

RayTracer::RayTracer(const QVector<Surface*>& surfaces, double parameter)
    : m_surfaces(surfaces)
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
    // The clones are made before setSurfaces deletes the present walls; sharing the pointers
    // instead would have both tracers delete them.
    QVector<Surface*> clones;
    clones.reserve(other.m_surfaces.size());
    for (const Surface* surface : other.m_surfaces)
        clones.append(surface ? surface->clone() : nullptr);
    setSurfaces(clones, other.m_parameter);
    mode = other.mode;
    return *this;
}

RayTracer::~RayTracer()
{
    deleteSurfaces();
}

void RayTracer::deleteSurfaces()
{
    qDeleteAll(m_surfaces);
    m_surfaces.clear();
}

void RayTracer::setSurfaces(const QVector<Surface*>& surfaces, double parameter)
{
    deleteSurfaces();
    m_surfaces = surfaces;
    m_parameter = parameter;
}

TraceRay RayTracer::makeRay(const PathVector& start, const PathVector& aim, float maxLength)
{
    return {start, aim, maxLength};
}

void RayTracer::trace(int& pointCount, SoundPath& path) const
{
    if (mode > 1) {
        path.resize(2);
        path[0] = PathPoint{ray.start, 0, 0};
        path[1] = PathPoint{tracerPointTowards(ray.start, ray.aim, ray.maxLength), ray.maxLength, ray.maxLength};
        pointCount = 2;
        return;
    }
    const int limit = pointCount;
    path.resize(limit);
    PathVector s = ray.start;
    PathVector e = ray.aim;
    // An aim nearer than maxLength is not moved out: if no wall lies before it, the path ends
    // there, short of the budget.
    if (ray.maxLength < tracerDistance(e, s))
        e = tracerPointTowards(s, e, ray.maxLength);
    path[0].point = ray.start;
    float travelled = 0.0f;
    int i = 1;
    for (;;) {
        float best = searchBound;
        const Surface* hitSurface = nullptr;
        PathVector hitPoint = PathVector::Zero();
        for (const Surface* surface : m_surfaces) {
            PathVector candidate;
            const float d = surface->intersect(s, e, candidate);
            if (d >= minimumHitDistance && d < best) {
                best = d;
                hitSurface = surface;
                hitPoint = candidate;
            }
        }
        const float segment = hitSurface ? tracerDistance(hitPoint, s) : 0.0f;
        travelled += segment;
        const double before = i >= 2 ? path[i - 1].cumulativeLength : 0.0;
        if (!hitSurface || travelled > ray.maxLength) {
            const double last = tracerDistance(e, s);
            path[i] = PathPoint{e, last + before, last};
            pointCount = i + 1;
            break;
        }
        path[i] = PathPoint{hitPoint, segment + before, segment};
        const PathVector u = (hitPoint - s) / tracerDistance(hitPoint, s);
        const PathVector n = hitSurface->normalAt(hitPoint);
        s = hitPoint;
        // Only the unspent length is laid out along the mirrored direction. With walls at z = 0
        // and 10, a start at z = 0, an aim at z = 25 and maxLength 25, the hits at 10 and 0 leave
        // 15 and then 5, so the path ends at z = 5 with a cumulative length of 25.
        e = s + (u - 2.0f * u.dot(n) * n) * (ray.maxLength - travelled);
        ++i;
        if (i >= limit) {
            pointCount = i;
            break;
        }
    }
    path.resize(pointCount);
}

void updatePathLength(SoundPath& path, int i, double& running)
{
    if (i == 0) {
        path[0].cumulativeLength = 0;
        path[0].segmentLength = 0;
        return;
    }
    path[i].segmentLength = tracerDistance(path[i].point, path[i - 1].point);
    running += path[i].segmentLength;
    path[i].cumulativeLength = running;
}

void RayTracer::traceFrom(const PathVector& from, int& pointCount, SoundPath& path)
{
    if (mode > 1) {
        trace(pointCount, path);
        return;
    }
    const float lead = tracerDistance(ray.start, from);
    // The added lead pays for the stretch before the old start, so maxLength is still left after
    // the cut. ray keeps these new values after the call.
    ray = makeRay(from, ray.aim, lead + ray.maxLength);
    trace(pointCount, path);
    float remaining = lead;
    for (int i = 0; i < pointCount; ++i) {
        const PathVector previous = i == 0 ? from : path[i - 1].point;
        // Strictly less: a lead that ends exactly on a path point passes to the next segment,
        // where remaining is 0 and the cut falls on that point.
        if (remaining < float(path[i].segmentLength)) {
            const PathVector cut = tracerPointTowards(previous, path[i].point, remaining);
            if (i == 0) {
                path.insert(0, PathPoint{cut, 0, 0});
                ++pointCount;
            } else {
                // The point the cut segment starts from is kept and overwritten by the cut. With 4
                // points and i = 2, one is removed and 4 - 2 + 1 = 3 remain.
                path.remove(0, i - 1);
                path[0].point = cut;
                pointCount = pointCount - i + 1;
                path.resize(pointCount);
            }
            double running = 0;
            for (int k = 0; k < pointCount; ++k)
                updatePathLength(path, k, running);
            return;
        }
        remaining -= float(path[i].segmentLength);
    }
    path.resize(pointCount);
}

} // namespace hmi::model::tracing
