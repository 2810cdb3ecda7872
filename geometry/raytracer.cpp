#include "geometry/raytracer.h"

#include "geometry/surfaces_p.h"
#include "geometry/vectorhelpers.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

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

// A wall of a class derived from these, or of another class, is asked through its
// virtual members.
enum class WallKind : unsigned char { None, Plane, Sphere, Cylinder, Other };

WallKind raytracerKindOf(const Surface* surface)
{
    if (!surface)
        return WallKind::None;
    const std::type_info& type = typeid(*surface);
    if (type == typeid(PlaneSurface))
        return WallKind::Plane;
    if (type == typeid(SphereSurface))
        return WallKind::Sphere;
    if (type == typeid(CylinderSurface))
        return WallKind::Cylinder;
    return WallKind::Other;
}

// One wall as a trace sees it. The fields are read at the start of every trace, so a
// wall changed in place between traces is traced as it is.
struct RaytracerWall
{
    WallKind kind = WallKind::None;
    const Surface* surface = nullptr;
    const PlaneSurface* plane = nullptr;
    const SphereSurface* sphere = nullptr;
    walls::CylinderFrame frame;
};

constexpr int raytracerLocalWalls = 8;

void raytracerPrepare(RaytracerWall& wall, const Surface* surface, unsigned char kind)
{
    wall.kind = WallKind(kind);
    wall.surface = surface;
    if (wall.kind == WallKind::Plane)
        wall.plane = static_cast<const PlaneSurface*>(surface);
    else if (wall.kind == WallKind::Sphere)
        wall.sphere = static_cast<const SphereSurface*>(surface);
    else if (wall.kind == WallKind::Cylinder)
        wall.frame = walls::cylinderFrame(*static_cast<const CylinderSurface*>(surface));
}

Vector3f raytracerNormal(const RaytracerWall& wall, const Vector3f& p)
{
    switch (wall.kind) {
    case WallKind::Plane:
        return wall.plane->normal;
    case WallKind::Sphere:
        return walls::sphereNormal(wall.sphere->centre, p);
    case WallKind::Cylinder:
        return walls::cylinderNormal(wall.frame, p);
    case WallKind::None:
    case WallKind::Other:
        break;
    }
    return wall.surface->normalAt(p);
}

} // namespace

RayTracer::RayTracer(Surfaces surfaces, double parameter)
    : m_surfaces(std::move(surfaces))
    , m_parameter(parameter)
{
    classifySurfaces();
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
    classifySurfaces();
}

void RayTracer::classifySurfaces()
{
    m_kinds.resize(m_surfaces.size());
    for (size_t k = 0; k < m_surfaces.size(); ++k)
        m_kinds[k] = static_cast<unsigned char>(raytracerKindOf(m_surfaces[k].get()));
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

    // The walls' fixed quantities, worked out once for the whole trace; the few walls
    // of a part fit on the stack.
    const int wallCount = int(m_surfaces.size());
    RaytracerWall local[raytracerLocalWalls];
    std::vector<RaytracerWall> many;
    RaytracerWall* prepared = local;
    if (wallCount > raytracerLocalWalls) {
        many.resize(size_t(wallCount));
        prepared = many.data();
    }
    bool needsDirection = false;
    for (int k = 0; k < wallCount; ++k) {
        raytracerPrepare(prepared[k], m_surfaces[size_t(k)].get(), m_kinds[size_t(k)]);
        needsDirection = needsDirection || prepared[k].kind == WallKind::Sphere || prepared[k].kind == WallKind::Cylinder;
    }

    // Point 1 is always written: at least the start and one more.
    const int limit = std::max(pointCount, 2);
    path.resize(limit);
    PathPoint* out = path.data();
    Vector3f s = ray.start;
    Vector3f e = ray.aim;
    if (budget < pointDistance(e, s))
        e = pointAtDistanceF(s, e, budget);
    out[0] = PathPoint{ray.start, 0.0, 0.0};
    float travelled = 0.0f;
    double before = 0.0;
    int i = 1;
    for (;;) {
        // The segment's direction, as the walls that need one work it out.
        const Vector3f d = e - s;
        float length = 0.0f;
        Vector3f dir = Vector3f::Zero();
        if (needsDirection) {
            length = pointDistance(e, s);
            if (length > 0.0f)
                dir = d / length;
        }
        float best = searchBound;
        const RaytracerWall* hitWall = nullptr;
        Vector3f hitPoint = Vector3f::Zero();
        for (int k = 0; k < wallCount; ++k) {
            const RaytracerWall& wall = prepared[k];
            Vector3f candidate;
            float distance = noHit;
            switch (wall.kind) {
            case WallKind::None:
                continue;
            case WallKind::Plane:
                distance = walls::planeIntersect(wall.plane->point, wall.plane->normal, s, d, candidate);
                break;
            case WallKind::Sphere:
                if (length > 0.0f)
                    distance = walls::sphereIntersect(wall.sphere->centre, wall.sphere->radius, wall.sphere->farSide, s,
                                                      dir, candidate);
                break;
            case WallKind::Cylinder:
                if (length > 0.0f)
                    distance = walls::cylinderIntersect(wall.frame, s, dir, candidate);
                break;
            case WallKind::Other:
                distance = wall.surface->intersect(s, e, candidate);
                break;
            }
            if (distance >= minimumHitDistance && distance < best) {
                best = distance;
                hitWall = &wall;
                hitPoint = candidate;
            }
        }
        // The walls this tracer knows answer exactly |hit - s|.
        const float segment =
            !hitWall ? 0.0f : hitWall->kind == WallKind::Other ? pointDistance(hitPoint, s) : best;
        travelled += segment;
        if (!hitWall || travelled > budget) {
            const double last = pointDistance(e, s);
            out[i] = PathPoint{e, last + before, last};
            pointCount = i + 1;
            break;
        }
        before += segment;
        out[i] = PathPoint{hitPoint, before, segment};
        const Vector3f u = (hitPoint - s) / segment;
        const Vector3f n = raytracerNormal(*hitWall, hitPoint);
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
