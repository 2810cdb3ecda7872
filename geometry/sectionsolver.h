#pragma once
// The focal laws of an angle sweep on a pipe, worked out in the pipe's cross-section:
// a plane across the pipe axis in which the outer and inner surfaces are two concentric
// circles about the origin and the reference probe's wedge stands on the outer circle,
// both ends of its contact face on it. A probe-frame point (x, y, z) has the section
// coordinates (x - c, s - z), c half the wedge length and s = sqrt(R^2 - c^2), so that
// the top point of the outer circle under the wedge is (0, R).
//
// SectionSolverBase holds the frame and the solve sequence (targets and rays from
// generateRays, the law table from fillLaws), SectionSolver the angle sweeps at a sound
// path or a true depth, and SectionRayTracer (sectionraytracer.h) the traced targets.
// Every law the solve keeps has side 1 filled with its element paths and copied into
// side 0; the law table is cut to the laws filled, so callers read its size.
//
// Failures are thrown as focal::LawStatus: 15 an aperture centre inside the pipe, 28 a
// ray with no refraction at the outer surface, 14 a solve that keeps no law, 1 of side 1
// a root search that fails for an element of a law. A target whose reachability search
// fails is only skipped.

#include "geometry/focalpointsolver.h"
#include "geometry/sectionrays.h"

#include <optional>
#include <vector>

namespace hmi::geometry {

struct SectionRay
{
    // The target the ray was made for.
    Vector2 start = Vector2::Zero();
    // The point the law focuses on: the target, or a point past it along the ray.
    Vector2 current = Vector2::Zero();
    RayEvaluation evaluation;
    // 0 direct, 1 reflected once on the inner wall.
    qint32 kind = 0;
};

using SectionRays = std::vector<SectionRay>;

class SectionSolverBase : public FocalPointSolver
{
public:
    explicit SectionSolverBase(const SolverContext& context);

    void solve() override;

    Vector2 toSection(const Vector3& point) const;
    Vector3 fromSection(const Vector2& point) const;
    // The least entry angle a ray from a point outside the outer circle can leave the
    // part through: just past the far tangent point, never below the wedge's arc.
    double tangentLimit(const Vector2& point) const;
    // A root of the ray function on [lower, upper]; none when the search fails (no sign
    // change, no convergence, a skip ray that never comes back to the surface).
    static std::optional<double> searchRoot(const SurfaceRayFunction& function, double lower, double upper);

    double minEntryAngle() const { return m_minEntryAngle; }
    double maxEntryAngle() const { return m_maxEntryAngle; }
    double innerRadius() const { return m_innerRadius; }
    double outerRadius() const { return m_outerRadius; }

protected:
    virtual SectionRays generateRays() = 0;
    virtual void fillLaws(const SectionRays& rays) = 0;

    // The root of an element's search; a failed search throws status 1 of side 1.
    static double traceRoot(const SurfaceRayFunction& function, double lower, double upper);
    // The central ray's results of a law side.
    void fillLawSide(focal::LawSide& side, const SectionRay& ray) const;
    // Every law's element vectors to probe A's element count.
    void resizeElementPaths() const;
    // The centre of probe B's element in the section plane.
    Vector2 elementInSection(int element) const;
    const Vector3& elementCentre(int element) const;
    int elementCount() const;
    DirectRayFunction directRay(const Vector2& start, const Vector2& wedgePoint) const;
    SkipRayFunction skipRay(const Vector2& start, const Vector2& wedgePoint) const;

    double m_axisX = 0;
    double m_axisDepth = 0;
    double m_sectionY = 0;
    double m_minEntryAngle = 0;
    double m_maxEntryAngle = 0;
    double m_innerRadius = 0;
    double m_outerRadius = 0;
    double m_velocityRatio = 0;
    double m_wedgeVelocity = 0;
    double m_partVelocity = 0;

private:
    void placeAtSectionY() const;
    void copySide1ToSide0() const;
};

// Where the targets of a section sweep lie.
enum class SectionTarget {
    // At focalValue from the top point (0, R) along the law's angle.
    SoundPath,
    // At depth focalValue under the top point.
    TrueDepth
};

class SectionSolver : public SectionSolverBase
{
public:
    SectionSolver(const SolverContext& context, SectionTarget target);

    SectionTarget target() const { return m_target; }
    // The law angles walk from angleStart toward angleEnd by this much, negated.
    double signedSweepStep() const;
    // The target of a law angle, before it is turned to the aperture.
    Vector2 targetAt(double angle) const;
    // Both ends of the element range can reach the target.
    bool canReachTarget(const Vector2& target) const;
    bool searchEntryAngle(const Vector2& wedgePoint, const Vector2& point) const;
    // The path from the top point to `target` at part angle `angle` turned about the axis
    // until its wedge leg passes through `aperture`: the turned target and entry point.
    // Throws 28 when the angle has no wedge angle.
    std::pair<Vector2, Vector2> alignPathToAperture(const Vector2& aperture, const Vector2& target,
                                                    double angle) const;

protected:
    SectionRays generateRays() override;
    void fillLaws(const SectionRays& rays) override;

private:
    void traceLawSide(focal::LawSide& side, DirectRayFunction& function, const SectionRay& ray, double lower,
                      double upper) const;

    SectionTarget m_target;
};

} // namespace hmi::geometry
