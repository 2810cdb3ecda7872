#pragma once
// The section focusing mode of a pipe: instead of a fixed angle sweep, target points
// are laid out in the wall (along the outer arc away from the wedge, down the wall at
// the arc's start, and on the inner surface there), the sound path to the probe is
// traced from each, directly or after one reflection on the inner wall, and the paths
// that the whole element range can reach are sorted by the angle at which they cross
// the outer surface. The paths inside the set-up's angle range go to consecutive laws,
// each with the path of every active element.

#include "geometry/sectionsolver.h"

#include "base/planegeometry.h"

namespace hmi::geometry {

class SectionRayTracer : public SectionSolverBase
{
public:
    explicit SectionRayTracer(const SolverContext& context);

    // Lays out both target lists afresh.
    void rebuildTargets();
    const PointList2D& directTargets() const { return m_directTargets; }
    const PointList2D& skipTargets() const { return m_skipTargets; }

    // The polar angle of the first arc target.
    double arcOrigin() const;
    // The polar angle lies past the wedge's front edge.
    bool isBeyondArc(double angle) const;
    // The segment from the outer-circle point at `theta` to `point` stays clear of the
    // inner circle (touching it at an end is allowed).
    bool lineOfSight(double theta, const Vector2& point) const;
    // A direct, or a once reflected, path from `point` can reach the wedge point; a failed
    // search answers false.
    bool reachesDirectly(const Vector2& wedgePoint, const Vector2& point) const;
    bool reachesViaInnerWall(const Vector2& wedgePoint, const Vector2& point) const;
    // The bracket of the polar angle of a skip ray's reflection point.
    std::pair<double, double> innerTangentBracket(const Vector2& point) const;
    // Moves the ray's focus point sectionStep along its part leg.
    void advanceRay(SectionRay& ray) const;

    // Every usable ray, sorted by its ray angle.
    SectionRays sortedRays();
    // Gives the rays inside the angle range, in order, to consecutive laws whose element
    // paths they can be traced for, and cuts the table to the laws given; stops when the
    // table is full.
    void assignLaws(const SectionRays& rays);

protected:
    SectionRays generateRays() override { return sortedRays(); }
    void fillLaws(const SectionRays& rays) override { assignLaws(rays); }

private:
    struct RayEnds
    {
        Vector2 aperture;
        Vector2 firstElement;
        Vector2 lastElement;
    };
    RayEnds rayEnds() const;
    SectionRays collectRays() const;
    void collectDirectRays(SectionRays& rays, const RayEnds& ends) const;
    void collectSkipRays(SectionRays& rays, const RayEnds& ends, double limit) const;
    bool traceElements(focal::LawSide& side, SurfaceRayFunction& function, const SectionRay& ray, double lower,
                       double upper, bool requireSight) const;
    double directLowerBound(const Vector2& point) const;

    PointList2D m_directTargets;
    PointList2D m_skipTargets;
};

} // namespace hmi::geometry
