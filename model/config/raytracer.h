#pragma once
// A ray followed from a start point towards an aim point through reflecting walls: at
// every wall it is mirrored, until its length budget is used up or no wall is hit. The
// walls are planes here (a plate's two faces); everything is in single precision, in the
// coordinates the caller gives. The names are those of the 3D scene's tracer, apart
// from the part's wall description.

#include <Eigen/Core>

#include <QVector>

namespace hmi::model::tracing {

using PathVector = Eigen::Vector3f;

// One point of a sound path, with the length of the segment that ends at it and the
// length from the path's first point.
struct PathPoint
{
    PathVector point = PathVector::Zero();
    double cumulativeLength = 0;
    double segmentLength = 0;
};

using SoundPath = QVector<PathPoint>;

// What the walls answer when a segment does not reach them; never accepted as a hit.
inline constexpr float noHit = -1.0f;

// A reflecting wall.
class Surface
{
public:
    virtual ~Surface();
    // The distance from s to where the segment s-e first meets the wall (hit receives
    // the point), or noHit.
    virtual float intersect(const PathVector& s, const PathVector& e, PathVector& hit) const = 0;
    virtual PathVector normalAt(const PathVector& p) const = 0;
    virtual PathVector projectToSurface(const PathVector& p) const = 0;
    virtual Surface* clone() const = 0;

    bool farSide = false;
};

// A plane through P with the unit normal N.
class PlaneSurface : public Surface
{
public:
    PlaneSurface(const PathVector& point, const PathVector& normal);
    float intersect(const PathVector& s, const PathVector& e, PathVector& hit) const override;
    PathVector normalAt(const PathVector& p) const override;
    PathVector projectToSurface(const PathVector& p) const override;
    Surface* clone() const override;

    PathVector point;
    PathVector normal;
};

// Where the segment s-e meets the plane (p, n): the parameter along the segment in
// [0, 1], or noHit when it ends before the plane, starts beyond it or runs parallel.
float segmentPlaneParameter(const PathVector& s, const PathVector& e, const PathVector& p, const PathVector& n);

// The two faces of a plate of thickness t below the plane z = 0 (the part's depth runs
// along +z): ownership passes to the caller.
QVector<Surface*> plateWalls(float thickness);

struct TraceRay
{
    PathVector start = PathVector::Zero();
    PathVector aim = PathVector::Zero();
    float maxLength = 0;
};

class RayTracer
{
public:
    // Ownership of the walls passes to the tracer.
    explicit RayTracer(const QVector<Surface*>& surfaces = {}, double parameter = 0.0);
    RayTracer(const RayTracer& other);
    RayTracer& operator=(const RayTracer& other);
    virtual ~RayTracer();

    // Deletes the current walls and takes the new ones.
    void setSurfaces(const QVector<Surface*>& surfaces, double parameter);
    int surfaceCount() const { return m_surfaces.size(); }
    double parameter() const { return m_parameter; }

    static TraceRay makeRay(const PathVector& start, const PathVector& aim, float maxLength);

    // Above 1: the ray runs straight through the walls.
    int mode = 0;
    TraceRay ray;

    // Traces `ray`. pointCount is the most points wanted (at least 2) and receives the
    // number produced; the path is sized to it.
    void trace(int& pointCount, SoundPath& path) const;
    // Traces from `from` through the ray's start and keeps the part beyond the start.
    void traceFrom(const PathVector& from, int& pointCount, SoundPath& path);

    // Hits closer than this to the current point are taken for the wall the ray is
    // leaving.
    static constexpr float minimumHitDistance = 1.0f;
    // Beyond every distance of a scene.
    static constexpr float searchBound = 1.0e30f;

private:
    void deleteSurfaces();

    QVector<Surface*> m_surfaces;
    double m_parameter = 0.0;
};

// Restores the lengths of record i from record i - 1; `running` carries the sum.
void updatePathLength(SoundPath& path, int i, double& running);

} // namespace hmi::model::tracing
