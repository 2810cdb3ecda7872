#pragma once
// The sound paths of a pipe's cross-section as root-finding problems. The pipe axis is
// the origin of the section plane, the outer surface the circle of radius `outerRadius`,
// the wedge outside it. A ray starts at a point A in the wall (a target), crosses the
// outer circle at polar angle theta (a skip ray after one reflection on the inner
// circle), refracts into the wedge and should pass through the wedge point B;
// evaluate(theta) answers by how much it misses, signed, so that findRootBrent can
// bracket the theta of the path, and result(theta) the whole path there.
//
// A ray totally reflected at the outer surface throws focal::LawStatus 28. A skip ray
// that never comes back to the outer circle throws checkedValue's std::logic_error; the
// solvers treat it like a failed root search.

#include "base/numeric.h"

#include <QtGlobal>

namespace hmi::geometry {

// One traced path, in the order the solvers read it.
struct RayEvaluation
{
    double partTime = 0;
    double wedgeTime = 0;
    // Where the ray crosses the outer circle.
    Vector2 surfacePoint = Vector2::Zero();
    // Where a skip ray is reflected on the inner circle; (0, 0) for a direct ray.
    Vector2 innerPoint = Vector2::Zero();
    // A point for drawing the ray's mark.
    Vector2 markerPoint = Vector2::Zero();
    double partPath = 0;
    // A direct ray: against the inward normal at the surface point; a skip ray: the
    // reflected leg against the outward normal at its exit point.
    double rayAngle = 0;
    // Unit vector of the part leg that ends at the target, pointing toward it.
    Vector2 direction = Vector2::Zero();
};

class SurfaceRayFunction : public RootFunction
{
public:
    SurfaceRayFunction(double outerRadius, const Vector2& start, const Vector2& wedgePoint, double velocityRatio,
                       double partVelocity, double wedgeVelocity);

    // What the root finder calls: evaluate, counted for the calling thread.
    double operator()(double theta) const override;
    virtual double evaluate(double theta) const = 0;
    virtual RayEvaluation result(double theta) const = 0;

    void setWedgePoint(const Vector2& point) { m_wedgePoint = point; }
    const Vector2& wedgePoint() const { return m_wedgePoint; }
    const Vector2& start() const { return m_start; }

protected:
    double m_outerRadius;
    Vector2 m_start;
    Vector2 m_wedgePoint;
    // Wedge velocity over part velocity.
    double m_velocityRatio;
    double m_partVelocity;
    double m_wedgeVelocity;
};

// From the start point straight to the outer circle.
class DirectRayFunction : public SurfaceRayFunction
{
public:
    using SurfaceRayFunction::SurfaceRayFunction;

    double evaluate(double theta) const override;
    RayEvaluation result(double theta) const override;
};

// From the start point to the inner circle at polar angle theta, reflected there, then
// out through the outer circle.
class SkipRayFunction : public SurfaceRayFunction
{
public:
    SkipRayFunction(double outerRadius, double innerRadius, const Vector2& start, const Vector2& wedgePoint,
                    double velocityRatio, double partVelocity, double wedgeVelocity);

    double evaluate(double theta) const override;
    RayEvaluation result(double theta) const override;

private:
    struct Legs
    {
        Vector2 inner;
        Vector2 reflected;
        Vector2 exit;
    };
    Legs legs(double theta) const;

    double m_innerRadius;
};

// The ray functions evaluated by root searches on the calling thread since its last
// reset: the measure of a section solve's work that the benchmark reports.
quint64 rayEvaluationCount();
void resetRayEvaluationCount();

// -1, 0 or +1: the sign of the 2D cross product a x b.
int crossSign(const Vector2& a, const Vector2& b);
// The distance of q from the line through p with unit direction d, negative when q lies
// to the left of the direction.
double signedLineDistance(const Vector2& p, const Vector2& d, const Vector2& q);

} // namespace hmi::geometry
