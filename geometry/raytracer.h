#pragma once
// A ray followed from a start point towards an aim point through reflecting walls
// (planes, spheres, pipe walls): at every wall it is mirrored, until its length budget
// is used up or no wall is hit any more; the sound path records every turn. The part
// node keeps one as its wall description (its parameter is the wall thickness, its mode
// the part's display setting), and the beam code copies it to trace:
//
//     RayTracer tracer(std::move(walls), thickness);
//     tracer.setRay(start, aim, budget);
//     int count = 32;
//     SoundPath path;
//     tracer.trace(count, path);   // count: the points produced
//
// Everything is in single precision, in the coordinates the caller gives. A tracer is
// used from one thread at a time (the ray is its scratch state); copies are independent.
// Many rays through the same walls (the elements of a law) trace faster together:
//
//     tracer.traceRays(rays, count, pointCounts, paths);

#include "geometry/soundpath.h"
#include "geometry/surfaces.h"

#include <memory>
#include <vector>

namespace hmi::geometry::tracing {

struct TraceRay
{
    Vector3f start = Vector3f::Zero();
    // Gives the direction; in reflect mode also the natural end of the first leg.
    Vector3f aim = Vector3f::Zero();
    // The length of the whole path.
    float maxLength = 0.0f;
};

using Surfaces = std::vector<std::unique_ptr<Surface>>;

class RayTracer
{
public:
    RayTracer() = default;
    explicit RayTracer(Surfaces surfaces, double parameter = 0.0);
    // A copy clones the walls and keeps the parameter and the mode, not the ray.
    RayTracer(const RayTracer& other);
    RayTracer& operator=(const RayTracer& other);
    RayTracer(RayTracer&& other) noexcept = default;
    RayTracer& operator=(RayTracer&& other) noexcept = default;
    virtual ~RayTracer();

    // Deletes the current walls and takes the new ones with their parameter.
    void setSurfaces(Surfaces surfaces, double parameter);
    const Surfaces& surfaces() const { return m_surfaces; }
    int surfaceCount() const { return int(m_surfaces.size()); }
    // Given with the walls, not read by the tracing.
    double parameter() const { return m_parameter; }

    static TraceRay makeRay(const Vector3f& start, const Vector3f& aim, float maxLength);
    void setRay(const Vector3f& start, const Vector3f& aim, float maxLength) { ray = makeRay(start, aim, maxLength); }

    // Traces `ray`. pointCount is the most points wanted (fewer than 2 count as 2) and
    // receives the number produced; the path is sized to it. Every point is finite:
    // a ray without direction, without a finite budget or with a point that is not
    // finite gives [start, start] with zero lengths (the origin for a start that is
    // not finite).
    void trace(int& pointCount, SoundPath& path) const;
    // Traces each of `count` rays as trace() would (the tracer's own ray is not read),
    // into paths[k] with pointCounts[k] in and out. Faster than one trace per ray: the
    // rays are traced side by side.
    void traceRays(const TraceRay* rays, int count, int* pointCounts, SoundPath* paths) const;
    // Traces from `from` through the ray's start and keeps the path beyond the start,
    // measured from there; the ray is left extended back to `from`.
    void traceFrom(const Vector3f& from, int& pointCount, SoundPath& path);

    // Above 1: the ray runs straight through the walls.
    int mode = 0;
    TraceRay ray;

    // Hits closer than this to the current point are taken for the wall the ray leaves.
    static constexpr float minimumHitDistance = 1.0f;
    // Beyond every distance of a scene.
    static constexpr float searchBound = 1.0e30f;

private:
    void classifySurfaces();

    Surfaces m_surfaces;
    // What kind of wall each surface is, by its exact class, so that a trace can run the
    // walls' arithmetic without a call through the surface per test.
    std::vector<unsigned char> m_kinds;
    double m_parameter = 0.0;
};

// The two faces of a plate of the thickness: the plane z = 0 and z = thickness, their
// normals facing into the plate (depth along +z).
Surfaces plateWalls(float thickness);

} // namespace hmi::geometry::tracing
