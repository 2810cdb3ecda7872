#include "geometry/raytracer.h"

#include "geometry/raytracerpack_p.h"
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
    // A pipe wall on the same axis as the wall before it (the inner and outer wall of a
    // pipe): the tests of both share their work on the axis.
    bool sameAxis = false;
};

bool raytracerSameAxis(const walls::CylinderFrame& a, const walls::CylinderFrame& b)
{
    return a.hasAxis == b.hasAxis && a.origin == b.origin && a.axis == b.axis && a.across1 == b.across1
           && a.across2 == b.across2 && a.halfLength == b.halfLength;
}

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
            walls[k].sameAxis = k > 0 && kind == RaytracerWallKind::Cylinder
                                && walls[k - 1].kind == RaytracerWallKind::Cylinder
                                && raytracerSameAxis(walls[k].frame, walls[k - 1].frame);
            oneAxis = oneAxis && (k == 0 || walls[k].sameAxis);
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
    // Every wall after the first on the first one's axis.
    bool oneAxis = true;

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

// How many rays a batch traces side by side; in packed arithmetic, eight times this many.
constexpr int raytracerLanes = 4;
constexpr int raytracerPackGroups = 2;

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

#ifdef RAYTRACER_PACKED_ARITHMETIC

RAYTRACER_AVX_BEGIN

// A packed trace writes a path point as two registers: its coordinates with the padding
// after them, and its two lengths.
static_assert(sizeof(Vector3f) == 12 && alignof(PathPoint) == 8 && sizeof(PathPoint) == 32,
              "a path point is three floats, padding and two doubles");

// A wall's fixed quantities as a packed trace reads them, each in all eight floats of a
// register (aligned, so that the arithmetic can take them from memory).
struct RaytracerSplatWall
{
    // A plane.
    __m256 point[3];
    __m256 normal[3];
    // A pipe wall.
    __m256 origin[3];
    __m256 axis[3];
    __m256 across1[3];
    __m256 across2[3];
    __m256 halfLength;
    __m256 radius2;
};

void raytracerSplat(const RaytracerWall& wall, RaytracerSplatWall& to)
{
    to = RaytracerSplatWall{};
    if (wall.kind == RaytracerWallKind::Plane) {
        packed::splat(wall.plane->point, to.point);
        packed::splat(wall.plane->normal, to.normal);
    } else if (wall.kind == RaytracerWallKind::Cylinder) {
        packed::splat(wall.frame.origin, to.origin);
        packed::splat(wall.frame.axis, to.axis);
        packed::splat(wall.frame.across1, to.across1);
        packed::splat(wall.frame.across2, to.across2);
        to.halfLength = _mm256_set1_ps(wall.frame.halfLength);
        to.radius2 = _mm256_set1_ps(wall.frame.radius2);
    }
}

// The point s + t step in hit, and its distance from s, as the walls work them out.
template<int G>
RAYTRACER_PACKED packed::RaytracerPack<G> raytracerPackedReach(const packed::RaytracerPack3<G>& s,
                                                               const packed::RaytracerPack<G>& t,
                                                               const packed::RaytracerPack3<G>& step,
                                                               packed::RaytracerPack3<G>& hit)
{
    hit = s + t * step;
    const packed::RaytracerPack3<G> run = hit - s;
    return packed::packSqrt(packed::dot(run, run));
}

// The walls of one kind a packed trace tests: planes or pipe walls.
template<int G, RaytracerWallKind Only>
struct RaytracerPackedHit;

// A hit's wall, as the mirroring needs it: the plane's normal.
template<int G>
struct RaytracerPackedHit<G, RaytracerWallKind::Plane>
{
    using Pack = packed::RaytracerPack<G>;
    using Pack3 = packed::RaytracerPack3<G>;

    // Planes share nothing.
    struct Shared
    {
    };

    Pack3 normal;

    // The plane's test of the segments s..s + d (walls::planeIntersect): the distances,
    // the hit points and where there is a hit.
    RAYTRACER_PACKED static Pack test(const RaytracerWall& /*wall*/, const RaytracerSplatWall& splat, const Pack3& s,
                                      const Pack3& d, const Pack3& /*dir*/, const Pack& /*hasDirection*/,
                                      Shared& /*shared*/, Pack3& hit, Pack& distance)
    {
        const Pack3 normal = Pack3::all(splat.normal);
        const Pack den = packed::dot(d, normal);
        const Pack t = -packed::dot(normal, s - Pack3::all(splat.point)) / den;
        const Pack zero = Pack::all(0.0f);
        const Pack valid = packed::notEqual(den, zero) & packed::greaterEqual(t, zero)
                           & packed::lessEqual(t, Pack::all(1.0f));
        distance = raytracerPackedReach(s, t, d, hit);
        return valid;
    }
    RAYTRACER_PACKED void take(const Pack& mask, const RaytracerSplatWall& splat)
    {
        normal = packed::select(mask, Pack3::all(splat.normal), normal);
    }
    RAYTRACER_PACKED Pack3 normalAt(const Pack3& /*p*/) const { return normal; }
};

// What the tests of the pipe walls on one axis share: the rays' starts and directions in
// the axis' frame, which of walls::cylinderRayParameters' three cases each ray takes, and
// the quantities of the cases that do not depend on the radius.
template<int G>
struct RaytracerPackedAxis
{
    using Pack = packed::RaytracerPack<G>;
    using Pack3 = packed::RaytracerPack3<G>;

    Pack o, d, m, along, e, n, b, a2, offAxis2;
    Pack parallel, across, slanted;
    int parallelBits = 0;
    int acrossBits = 0;
    int slantedBits = 0;
    // Across the axis: 1 / a2; slanted: the caps' ray parameters, their radii squared and
    // the parameters' order.
    Pack inverse, tLow, tHigh, lowRadial2, highRadial2, low, high;

    RAYTRACER_PACKED void project(const RaytracerSplatWall& frame, const Pack3& s, const Pack3& dir)
    {
        using packed::select;
        const Pack h = Pack::all(frame.halfLength);
        const Pack3 w = s - Pack3::all(frame.origin);
        o = packed::dot(w, Pack3::all(frame.axis));
        d = packed::dot(w, Pack3::all(frame.across1));
        m = packed::dot(w, Pack3::all(frame.across2));
        along = packed::dot(dir, Pack3::all(frame.axis));
        e = packed::dot(dir, Pack3::all(frame.across1));
        n = packed::dot(dir, Pack3::all(frame.across2));
        const Pack absAlong = packed::packAbs(along);
        parallel = packed::greaterEqual(absAlong, Pack::all(CylinderSurface::parallelLimit));
        across = packed::andNot(parallel, packed::lessEqual(absAlong, Pack::all(CylinderSurface::epsilon)));
        slanted = packed::packNot(parallel | across);
        parallelBits = parallel.bits();
        acrossBits = across.bits();
        slantedBits = slanted.bits();
        b = e * d + m * n;
        a2 = e * e + n * n;
        offAxis2 = d * d + m * m;
        if (acrossBits)
            inverse = Pack::all(1.0f) / a2;
        if (slantedBits) {
            tLow = (-o - h) / along;
            tHigh = (h - o) / along;
            const auto radial2 = [&](const Pack& p) { return (e * p + d) * (e * p + d) + (n * p + m) * (n * p + m); };
            lowRadial2 = radial2(tLow);
            highRadial2 = radial2(tHigh);
            low = select(packed::lessThan(tHigh, tLow), tHigh, tLow);
            high = select(packed::lessThan(tLow, tHigh), tHigh, tLow);
        }
    }
};

// A hit's wall, as the mirroring needs it: the pipe wall's axis.
template<int G>
struct RaytracerPackedHit<G, RaytracerWallKind::Cylinder>
{
    using Pack = packed::RaytracerPack<G>;
    using Pack3 = packed::RaytracerPack3<G>;
    using Axis = RaytracerPackedAxis<G>;
    using Shared = Axis;

    Pack3 origin;
    Pack3 axis;
    Pack3 across;

    // The pipe wall's test of the rays from s along the unit vectors dir
    // (walls::cylinderRayParameters and walls::cylinderIntersect), each of its three
    // cases worked out only when a ray needs it. The axis is projected unless the wall
    // shares the one projected last.
    RAYTRACER_PACKED static Pack test(const RaytracerWall& wall, const RaytracerSplatWall& splat, const Pack3& s,
                                      const Pack3& /*d*/, const Pack3& dir, const Pack& hasDirection, Axis& projected,
                                      Pack3& hit, Pack& distance)
    {
        using packed::select;
        const walls::CylinderFrame& frame = wall.frame;
        if (!frame.hasAxis) {
            hit = s;
            distance = Pack::all(0.0f);
            return distance;
        }
        if (!wall.sameAxis)
            projected.project(splat, s, dir);
        const Axis& p = projected;
        const Pack h = Pack::all(splat.halfLength);
        const Pack r2 = Pack::all(splat.radius2);
        const Pack zero = Pack::all(0.0f);
        const Pack epsilon = Pack::all(CylinderSurface::epsilon);
        const Pack disc = p.b * p.b - p.a2 * (p.offAxis2 - r2);

        // Up to two ray parameters each (the first and second found), and where they are.
        Pack first = zero;
        Pack second = zero;
        Pack hasFirst = zero;
        Pack hasSecond = zero;
        if (p.parallelBits) {
            const Pack inside = p.parallel & packed::packNot(packed::greaterThan(p.offAxis2, r2));
            const Pack forward = packed::greaterThan(p.along, zero);
            first = select(p.parallel, select(forward, -p.o - h, p.o - h), first);
            second = select(p.parallel, select(forward, h - p.o, p.o + h), second);
            hasFirst = hasFirst | inside;
            hasSecond = hasSecond | inside;
        }
        if (p.acrossBits) {
            // Often every ray of a batch runs across the axis: then the other cases add nothing.
            const bool onlyAcross = p.acrossBits == Pack::allBits;
            const Pack outside = packed::greaterThan(packed::packAbs(p.o), h) | packed::lessThan(disc, zero);
            const Pack met = onlyAcross ? packed::packNot(outside) : packed::andNot(outside, p.across);
            const Pack touching = packed::lessEqual(disc, epsilon);
            const Pack root = packed::packSqrt(disc);
            Pack near = p.inverse * (-p.b - root);
            if ((touching & met).bits())
                near = select(touching, -p.b / p.a2, near);
            const Pack far = p.inverse * (root - p.b);
            first = onlyAcross ? near : select(p.across, near, first);
            second = onlyAcross ? far : select(p.across, far, second);
            hasFirst = hasFirst | met;
            hasSecond = hasSecond | packed::andNot(touching, met);
        }
        if (p.slantedBits) {
            const Pack lowCap = packed::lessEqual(p.lowRadial2, r2);
            const Pack highCap = packed::lessEqual(p.highRadial2, r2);
            const Pack two = packed::greaterThan(disc, epsilon);
            const Pack one = packed::andNot(two, packed::greaterEqual(disc, zero));
            const Pack root = packed::packSqrt(disc);
            const Pack nearRoot = select(two, (-p.b - root) / p.a2, -p.b / p.a2);
            const Pack farRoot = (-p.b + root) / p.a2;
            const auto within = [&](const Pack& t) {
                return packed::greaterEqual(t, p.low) & packed::lessEqual(t, p.high);
            };
            const Pack nearSide = (two | one) & within(nearRoot);
            const Pack farSide = two & within(farRoot);
            // The first two found, in the order the caps and the roots are looked at.
            const Pack fromNear = select(nearSide, nearRoot, farRoot);
            const Pack fromHigh = select(highCap, p.tHigh, fromNear);
            first = select(p.slanted, select(lowCap, p.tLow, fromHigh), first);
            second = select(p.slanted, select(lowCap, fromHigh, select(highCap, fromNear, farRoot)), second);
            const Pack afterLow = highCap | nearSide | farSide;
            const Pack afterHigh = nearSide | farSide;
            hasFirst = hasFirst | (p.slanted & (lowCap | afterLow));
            const Pack afterNear = nearSide & farSide;
            hasSecond = hasSecond | (p.slanted & select(lowCap, afterLow, select(highCap, afterHigh, afterNear)));
        }
        // A ray leaving the wall does not meet it again at once.
        const Pack cap = Pack::all(CylinderSurface::capFactor);
        const Pack keepFirst = hasFirst & packed::greaterThan(first, cap);
        const Pack keepSecond = hasSecond & packed::greaterThan(second, cap);
        const Pack valid = hasDirection & (keepFirst | keepSecond);
        // A wall behind every ray (the inner wall of a pipe for rays going out) needs no
        // hit points.
        if (!valid.bits()) {
            hit = s;
            distance = zero;
            return valid;
        }
        const Pack either = frame.farSide ? packed::packMax(first, second) : packed::packMin(first, second);
        const Pack chosen = select(keepFirst & keepSecond, either, select(keepFirst, first, second));
        distance = raytracerPackedReach(s, chosen, dir, hit);
        return valid;
    }
    RAYTRACER_PACKED void take(const Pack& mask, const RaytracerSplatWall& wall)
    {
        origin = packed::select(mask, Pack3::all(wall.origin), origin);
        axis = packed::select(mask, Pack3::all(wall.axis), axis);
        across = packed::select(mask, Pack3::all(wall.across1), across);
    }
    // walls::cylinderNormal of the hit wall.
    RAYTRACER_PACKED Pack3 normalAt(const Pack3& p) const
    {
        const Pack3 x = origin + packed::dot(p - origin, axis) * axis;
        const Pack3 run = p - x;
        const Pack length = packed::packSqrt(packed::dot(run, run));
        const Pack offAxis = packed::greaterThan(length, Pack::all(0.0f));
        const Pack3 unit = run / length;
        return offAxis.bits() == Pack::allBits ? unit : packed::select(offAxis, unit, across);
    }
};

// The batches of a scene of planes only or of pipe walls only: the rays' legs in packed
// arithmetic, 8 G rays side by side, each exactly as raytracerRun traces it. The rays'
// state stays in lanes; a lane whose ray ends takes the next ray of the batch.
template<int G, RaytracerWallKind Only>
void raytracerRunPacked(const RaytracerScene& scene, const TraceRay* rays, int count, int mode, int* pointCounts,
                        SoundPath* paths)
{
    using Pack = packed::RaytracerPack<G>;
    using Pack3 = packed::RaytracerPack3<G>;
    using Hit = RaytracerPackedHit<G, Only>;
    constexpr int lanes = 8 * G;
    // Lanes without a ray keep whatever they held: their results are never read.
    alignas(32) float sx[lanes] = {};
    alignas(32) float sy[lanes] = {};
    alignas(32) float sz[lanes] = {};
    alignas(32) float ex[lanes] = {};
    alignas(32) float ey[lanes] = {};
    alignas(32) float ez[lanes] = {};
    alignas(32) float budget[lanes] = {};
    alignas(32) float travelled[lanes] = {};
    // The lengths up to the current point, and up to the point before.
    alignas(32) double before[lanes] = {};
    alignas(32) double beforeLeg[lanes] = {};
    int point[lanes] = {};
    int limit[lanes] = {};
    int ray[lanes] = {};
    PathPoint* out[lanes] = {};
    int running = 0;
    int next = 0;
    // Gives lane l the next ray that has legs to go.
    const auto fill = [&](int l) {
        while (next < count) {
            const int k = next++;
            RaytracerStart start;
            if (raytracerStart(rays[k], mode, pointCounts[k], paths[k], start)) {
                sx[l] = start.s.x();
                sy[l] = start.s.y();
                sz[l] = start.s.z();
                ex[l] = start.e.x();
                ey[l] = start.e.y();
                ez[l] = start.e.z();
                budget[l] = start.budget;
                travelled[l] = 0.0f;
                before[l] = 0.0;
                point[l] = 1;
                limit[l] = start.limit;
                ray[l] = k;
                out[l] = start.out;
                running |= 1 << l;
                return;
            }
        }
        running &= ~(1 << l);
    };
    for (int l = 0; l < lanes; ++l)
        fill(l);
    typename Hit::Shared shared{};
    RaytracerSplatWall localSplats[raytracerLocalWalls];
    std::vector<RaytracerSplatWall> manySplats;
    RaytracerSplatWall* splats = localSplats;
    if (scene.count > raytracerLocalWalls) {
        manySplats.resize(size_t(scene.count));
        splats = manySplats.data();
    }
    for (int k = 0; k < scene.count; ++k)
        raytracerSplat(scene.walls[k], splats[k]);
    while (running) {
        const Pack3 s{Pack::load(sx), Pack::load(sy), Pack::load(sz)};
        const Pack3 e{Pack::load(ex), Pack::load(ey), Pack::load(ez)};
        const Pack3 d = e - s;
        Pack hasDirection = Pack::all(0.0f);
        Pack3 dir = d;
        if (Only == RaytracerWallKind::Cylinder) {
            const Pack length = packed::packSqrt(packed::dot(d, d));
            hasDirection = packed::greaterThan(length, Pack::all(0.0f));
            dir = d / length;
        }
        // The nearest wall each segment meets, at least the least hit distance away.
        Pack best = Pack::all(RayTracer::searchBound);
        Pack hitAny = Pack::all(0.0f);
        Pack3 hit = Pack3::all(Vector3f::Zero());
        Hit wall{};
        // Walls on one axis have one normal at a point.
        const bool oneAxis = Only == RaytracerWallKind::Cylinder && scene.oneAxis;
        if (oneAxis)
            wall.take(Pack::all(0.0f) == Pack::all(0.0f), splats[0]);
        for (int k = 0; k < scene.count; ++k) {
            Pack3 candidate;
            Pack distance;
            const Pack valid =
                Hit::test(scene.walls[k], splats[k], s, d, dir, hasDirection, shared, candidate, distance);
            const Pack accepted = valid & packed::greaterEqual(distance, Pack::all(RayTracer::minimumHitDistance))
                                  & packed::lessThan(distance, best);
            const int acceptedBits = accepted.bits();
            if (!acceptedBits)
                continue;
            // The rays of a batch often meet the same wall together.
            if (acceptedBits == Pack::allBits) {
                best = distance;
                hit = candidate;
            } else {
                best = packed::select(accepted, distance, best);
                hit = packed::select(accepted, candidate, hit);
            }
            hitAny = hitAny | accepted;
            if (!oneAxis)
                wall.take(accepted, splats[k]);
        }
        // The walls of these kinds answer exactly |hit - s|.
        const Pack leg = hitAny & best;
        const Pack gone = Pack::load(travelled) + leg;
        const Pack total = Pack::load(budget);
        const int ended = packed::packNot(hitAny).bits() | packed::greaterThan(gone, total).bits();
        // The mirrored next leg, for the rays that go on.
        const Pack3 u = (hit - s) / leg;
        const Pack3 n = wall.normalAt(hit);
        const Pack3 next3 = hit + (total - gone) * (u - (Pack::all(2.0f) * packed::dot(u, n)) * n);
        if (ended) {
            // Ended rays keep their last leg for their last point.
            const Pack keep = hitAny & packed::packNot(packed::greaterThan(gone, total));
            packed::select(keep, hit.x, s.x).store(sx);
            packed::select(keep, hit.y, s.y).store(sy);
            packed::select(keep, hit.z, s.z).store(sz);
            packed::select(keep, next3.x, e.x).store(ex);
            packed::select(keep, next3.y, e.y).store(ey);
            packed::select(keep, next3.z, e.z).store(ez);
        } else {
            hit.x.store(sx);
            hit.y.store(sy);
            hit.z.store(sz);
            next3.x.store(ex);
            next3.y.store(ey);
            next3.z.store(ez);
        }
        gone.store(travelled);
        // The hit points of the rays that go on, in the lanes' paths, four lanes at a time
        // (half a register): each point's three coordinates (and a fourth for the padding
        // before its lengths) in one register, its lengths in another.
        const int goesOn = running & ~ended;
        int full = 0;
        for (int quarter = 0; quarter < 2 * G; ++quarter) {
            const int g = quarter / 2;
            const auto fourOf = [&](__m256 v) {
                return quarter % 2 ? _mm256_extractf128_ps(v, 1) : _mm256_castps256_ps128(v);
            };
            __m128 rows[4] = {fourOf(hit.x.v[g]), fourOf(hit.y.v[g]), fourOf(hit.z.v[g]), _mm_setzero_ps()};
            _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
            const __m128 legs = fourOf(leg.v[g]);
            __m128d lengths[4];
            for (int half = 0; half < 2; ++half) {
                double* cumulative = before + 4 * quarter + 2 * half;
                const __m128d segments = _mm_cvtps_pd(half ? _mm_movehl_ps(legs, legs) : legs);
                const __m128d previous = _mm_load_pd(cumulative);
                _mm_store_pd(beforeLeg + 4 * quarter + 2 * half, previous);
                const __m128d sums = _mm_add_pd(previous, segments);
                _mm_store_pd(cumulative, sums);
                lengths[2 * half] = _mm_unpacklo_pd(sums, segments);
                lengths[2 * half + 1] = _mm_unpackhi_pd(sums, segments);
            }
            for (int j = 0; j < 4; ++j) {
                const int l = 4 * quarter + j;
                if (!(goesOn >> l & 1))
                    continue;
                PathPoint* to = out[l] + point[l];
                _mm_storeu_ps(to->point.data(), rows[j]);
                _mm_storeu_pd(&to->cumulativeLength, lengths[j]);
                if (++point[l] >= limit[l])
                    full |= 1 << l;
            }
        }
        // The rays that end here: without a hit or beyond the budget at their aim, else
        // with all the points they may have.
        for (int ending = (running & ended) | full; ending; ending &= ending - 1) {
            const int l = __builtin_ctz(unsigned(ending));
            if (ended >> l & 1) {
                const int i = point[l];
                const Vector3f last(ex[l], ey[l], ez[l]);
                const double lastLength = pointDistance(last, Vector3f(sx[l], sy[l], sz[l]));
                out[l][i] = PathPoint{last, lastLength + beforeLeg[l], lastLength};
                pointCounts[ray[l]] = i + 1;
            } else {
                pointCounts[ray[l]] = point[l];
            }
            paths[ray[l]].resize(pointCounts[ray[l]]);
            fill(l);
        }
    }
}

RAYTRACER_AVX_END

#endif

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
#ifdef RAYTRACER_PACKED_ARITHMETIC
    if (scene.onlyKind == RaytracerWallKind::Plane && packed::raytracerHasAvx()) {
        raytracerRunPacked<raytracerPackGroups, RaytracerWallKind::Plane>(scene, rays, count, mode, pointCounts, paths);
        return;
    }
    if (scene.onlyKind == RaytracerWallKind::Cylinder && packed::raytracerHasAvx()) {
        raytracerRunPacked<raytracerPackGroups, RaytracerWallKind::Cylinder>(scene, rays, count, mode, pointCounts,
                                                                             paths);
        return;
    }
#endif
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
