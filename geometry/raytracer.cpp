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
enum class RaytracerWallKind : unsigned char { None, Plane, Sphere, Cylinder, Other };

RaytracerWallKind raytracerKindOf(const Surface* surface)
{
    if (!surface)
        return RaytracerWallKind::None;
    const std::type_info& type = typeid(*surface);
    if (type == typeid(PlaneSurface))
        return RaytracerWallKind::Plane;
    if (type == typeid(SphereSurface))
        return RaytracerWallKind::Sphere;
    if (type == typeid(CylinderSurface))
        return RaytracerWallKind::Cylinder;
    return RaytracerWallKind::Other;
}

// One wall as a trace sees it. The fields are read at the start of every trace, so a
// wall changed in place between traces is traced as it is.
struct RaytracerWall
{
    RaytracerWallKind kind = RaytracerWallKind::None;
    const Surface* surface = nullptr;
    const PlaneSurface* plane = nullptr;
    const SphereSurface* sphere = nullptr;
    walls::CylinderFrame frame;
};

constexpr int raytracerLocalWalls = 8;

void raytracerPrepare(RaytracerWall& wall, const Surface* surface, unsigned char kind)
{
    wall.kind = RaytracerWallKind(kind);
    wall.surface = surface;
    if (wall.kind == RaytracerWallKind::Plane)
        wall.plane = static_cast<const PlaneSurface*>(surface);
    else if (wall.kind == RaytracerWallKind::Sphere)
        wall.sphere = static_cast<const SphereSurface*>(surface);
    else if (wall.kind == RaytracerWallKind::Cylinder)
        wall.frame = walls::cylinderFrame(*static_cast<const CylinderSurface*>(surface));
}

Vector3f raytracerNormal(const RaytracerWall& wall, const Vector3f& p)
{
    switch (wall.kind) {
    case RaytracerWallKind::Plane:
        return wall.plane->normal;
    case RaytracerWallKind::Sphere:
        return walls::sphereNormal(wall.sphere->centre, p);
    case RaytracerWallKind::Cylinder:
        return walls::cylinderNormal(wall.frame, p);
    case RaytracerWallKind::None:
    case RaytracerWallKind::Other:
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

namespace {

// The walls as one trace sees them, worked out once for all the rays of a call; the few
// walls of a part fit on the stack.
class RaytracerScene
{
public:
    RaytracerScene(const Surfaces& surfaces, const std::vector<unsigned char>& kinds)
        : count(int(surfaces.size()))
    {
        if (count > raytracerLocalWalls) {
            m_many.resize(size_t(count));
            walls = m_many.data();
        }
        for (int k = 0; k < count; ++k) {
            raytracerPrepare(walls[k], surfaces[size_t(k)].get(), kinds[size_t(k)]);
            const RaytracerWallKind kind = walls[k].kind;
            needsDirection = needsDirection || kind == RaytracerWallKind::Sphere || kind == RaytracerWallKind::Cylinder;
            if (k == 0)
                onlyKind = kind;
            else if (kind != onlyKind)
                onlyKind = RaytracerWallKind::Other;
        }
        // Walls asked through their members take the general loop too.
        if (onlyKind != RaytracerWallKind::Plane && onlyKind != RaytracerWallKind::Cylinder)
            onlyKind = RaytracerWallKind::Other;
    }
    RaytracerScene(const RaytracerScene&) = delete;
    RaytracerScene& operator=(const RaytracerScene&) = delete;

    RaytracerWall* walls = m_local;
    const int count;
    // Spheres and cylinders take the segment's unit direction.
    bool needsDirection = false;
    // Plane or Cylinder when every wall is of that kind, else Other.
    RaytracerWallKind onlyKind = RaytracerWallKind::Other;

private:
    RaytracerWall m_local[raytracerLocalWalls];
    std::vector<RaytracerWall> m_many;
};

// Where a ray's path begins: its first leg, budget and room.
struct RaytracerStart
{
    Vector3f s;
    Vector3f e;
    float budget;
    int limit;
    PathPoint* out;
};

// Starts the ray on its path; answers false when the path is complete already (a ray
// that goes nowhere, the straight mode).
bool raytracerStart(const TraceRay& ray, int mode, int& pointCount, SoundPath& path, RaytracerStart& start)
{
    const float budget = ray.maxLength;
    if (!raytracerFinite(ray.start) || !raytracerFinite(ray.aim) || !std::isfinite(budget) || budget < 0.0f
        || ray.start == ray.aim) {
        raytracerStandStill(ray.start, pointCount, path);
        return false;
    }
    if (mode > 1) {
        path.resize(2);
        path[0] = PathPoint{ray.start, 0.0, 0.0};
        path[1] = PathPoint{pointAtDistanceF(ray.start, ray.aim, budget), budget, budget};
        pointCount = 2;
        return false;
    }
    // Point 1 is always written: at least the start and one more.
    start.limit = std::max(pointCount, 2);
    path.resize(start.limit);
    start.out = path.data();
    start.budget = budget;
    start.s = ray.start;
    start.e = ray.aim;
    if (budget < pointDistance(start.e, start.s))
        start.e = pointAtDistanceF(start.s, start.e, budget);
    start.out[0] = PathPoint{ray.start, 0.0, 0.0};
    return true;
}

// How many rays a batch traces side by side.
constexpr int raytracerLanes = 4;

// Traces the rays a group of Lanes at a time, leg by leg in step (Only: the one kind of
// wall of the scene, Other for walls of several kinds). Each leg waits on the one before,
// so one ray alone leaves the processor idle most of the time; the legs of the other
// rays of the group fill that wait. Every stage of a leg runs over the group's rays in
// turn, so that their independent work lies side by side. The rays' state lives in local
// arrays, which the compiler keeps in registers.
template<int Lanes, RaytracerWallKind Only>
void raytracerRun(const RaytracerScene& scene, const TraceRay* rays, int count, int mode, int* pointCounts,
                  SoundPath* paths)
{
    Vector3f s[Lanes];
    Vector3f e[Lanes];
    float budget[Lanes];
    float travelled[Lanes];
    double before[Lanes];
    int point[Lanes];
    int limit[Lanes];
    int ray[Lanes];
    PathPoint* out[Lanes];
    int running = 0;
    int next = 0;
    // Gives lane l the next ray that has legs to go.
    const auto fill = [&](int l) {
        while (next < count) {
            const int k = next++;
            RaytracerStart start;
            if (raytracerStart(rays[k], mode, pointCounts[k], paths[k], start)) {
                s[l] = start.s;
                e[l] = start.e;
                budget[l] = start.budget;
                travelled[l] = 0.0f;
                before[l] = 0.0;
                point[l] = 1;
                limit[l] = start.limit;
                ray[l] = k;
                out[l] = start.out;
                return true;
            }
        }
        return false;
    };
    while (running < Lanes && fill(running))
        ++running;
    while (running > 0) {
        Vector3f d[Lanes];
        float length[Lanes];
        Vector3f dir[Lanes];
        for (int l = 0; l < running; ++l) {
            // The segment's direction, as the walls that need one work it out.
            d[l] = e[l] - s[l];
            length[l] = 0.0f;
            dir[l] = Vector3f::Zero();
            if (scene.needsDirection) {
                length[l] = pointDistance(e[l], s[l]);
                if (length[l] > 0.0f)
                    dir[l] = walls::dividedBy(d[l], length[l]);
            }
        }
        // The nearest wall the segment s..e meets, at least the least hit distance away.
        float best[Lanes];
        const RaytracerWall* hitWall[Lanes];
        Vector3f hitPoint[Lanes];
        for (int l = 0; l < running; ++l) {
            best[l] = RayTracer::searchBound;
            hitWall[l] = nullptr;
            hitPoint[l] = Vector3f::Zero();
        }
        for (int k = 0; k < scene.count; ++k) {
            const RaytracerWall& wall = scene.walls[k];
            for (int l = 0; l < running; ++l) {
                Vector3f candidate;
                float distance = noHit;
                // A scene of one kind of wall has its tests chosen here, once.
                switch (Only == RaytracerWallKind::Other ? wall.kind : Only) {
                case RaytracerWallKind::None:
                    continue;
                case RaytracerWallKind::Plane:
                    distance = walls::planeIntersect(wall.plane->point, wall.plane->normal, s[l], d[l], candidate);
                    break;
                case RaytracerWallKind::Sphere:
                    if (length[l] > 0.0f)
                        distance = walls::sphereIntersect(wall.sphere->centre, wall.sphere->radius,
                                                          wall.sphere->farSide, s[l], dir[l], candidate);
                    break;
                case RaytracerWallKind::Cylinder:
                    if (length[l] > 0.0f)
                        distance = walls::cylinderIntersect(wall.frame, s[l], dir[l], candidate);
                    break;
                case RaytracerWallKind::Other:
                    distance = wall.surface->intersect(s[l], e[l], candidate);
                    break;
                }
                if (distance >= RayTracer::minimumHitDistance && distance < best[l]) {
                    best[l] = distance;
                    hitWall[l] = &wall;
                    hitPoint[l] = candidate;
                }
            }
        }
        // The point there and the mirrored next leg; an ended ray makes room for the next
        // one, or for the last lane.
        int kept = 0;
        for (int l = 0; l < running; ++l) {
            // The walls this tracer knows answer exactly |hit - s|.
            const float segment = !hitWall[l]                                  ? 0.0f
                                  : hitWall[l]->kind == RaytracerWallKind::Other ? pointDistance(hitPoint[l], s[l])
                                                                                 : best[l];
            travelled[l] += segment;
            const int i = point[l];
            bool ended = false;
            if (!hitWall[l] || travelled[l] > budget[l]) {
                const double last = pointDistance(e[l], s[l]);
                out[l][i] = PathPoint{e[l], last + before[l], last};
                pointCounts[ray[l]] = i + 1;
                ended = true;
            } else {
                before[l] += segment;
                out[l][i] = PathPoint{hitPoint[l], before[l], segment};
                const Vector3f u = walls::dividedBy(hitPoint[l] - s[l], segment);
                const Vector3f n = Only == RaytracerWallKind::Plane ? hitWall[l]->plane->normal
                                   : Only == RaytracerWallKind::Cylinder
                                       ? walls::cylinderNormal(hitWall[l]->frame, hitPoint[l])
                                       : raytracerNormal(*hitWall[l], hitPoint[l]);
                s[l] = hitPoint[l];
                e[l] = hitPoint[l] + (u - 2.0f * u.dot(n) * n) * (budget[l] - travelled[l]);
                point[l] = i + 1;
                if (point[l] >= limit[l]) {
                    pointCounts[ray[l]] = point[l];
                    ended = true;
                }
            }
            if (ended) {
                paths[ray[l]].resize(pointCounts[ray[l]]);
                if (!fill(l))
                    continue;
            }
            if (kept != l) {
                s[kept] = s[l];
                e[kept] = e[l];
                budget[kept] = budget[l];
                travelled[kept] = travelled[l];
                before[kept] = before[l];
                point[kept] = point[l];
                limit[kept] = limit[l];
                ray[kept] = ray[l];
                out[kept] = out[l];
            }
            ++kept;
        }
        running = kept;
    }
}

template<int Lanes>
void raytracerRun(const RaytracerScene& scene, const TraceRay* rays, int count, int mode, int* pointCounts,
                  SoundPath* paths)
{
    switch (scene.onlyKind) {
    case RaytracerWallKind::Plane:
        raytracerRun<Lanes, RaytracerWallKind::Plane>(scene, rays, count, mode, pointCounts, paths);
        return;
    case RaytracerWallKind::Cylinder:
        raytracerRun<Lanes, RaytracerWallKind::Cylinder>(scene, rays, count, mode, pointCounts, paths);
        return;
    default:
        raytracerRun<Lanes, RaytracerWallKind::Other>(scene, rays, count, mode, pointCounts, paths);
        return;
    }
}

} // namespace

void RayTracer::trace(int& pointCount, SoundPath& path) const
{
    const RaytracerScene scene(m_surfaces, m_kinds);
    raytracerRun<1>(scene, &ray, 1, mode, &pointCount, &path);
}

void RayTracer::traceRays(const TraceRay* rays, int count, int* pointCounts, SoundPath* paths) const
{
    if (count <= 0)
        return;
    const RaytracerScene scene(m_surfaces, m_kinds);
    raytracerRun<raytracerLanes>(scene, rays, count, mode, pointCounts, paths);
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
