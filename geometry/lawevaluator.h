#pragma once
// The paths of every law side once a focal-point solver has placed its focal point:
// where each active element's ray enters the part and how far it then travels to the
// focal point, where the central ray (from the aperture centre) leaves the wedge, its
// incidence angle in the wedge, its signed refracted angle in the part and the near field
// left in the part. A probe in contact fires straight from its elements; a probe on a
// wedge crosses the contact surface through its interface model.
//
// A side that cannot be evaluated ends the evaluation with a status of that side: 1 when
// a ray finds no crossing of the surface or a value comes out not finite, 12 when the
// central ray or an element's ray leaves the wedge outside its length, 26 for a surface
// shape without an interface model. The laws before it keep what was written; the caller
// must not use the table then.

#include "geometry/focallaws.h"
#include "geometry/probemodel.h"

namespace hmi::geometry {

class LawEvaluator
{
public:
    // None of the three is owned; probes[s] is the probe of side s.
    LawEvaluator(focal::LawTable& table, const ProbePairs& probes, const focal::LawSetup& setup);
    virtual ~LawEvaluator();

    // Every law side of one probe in contact.
    focal::LawStatus evaluateContactLaws();
    // Every law side of one probe on a wedge.
    focal::LawStatus evaluateWedgeLaws();
    // Two probes, each side by its own probe: in contact or on its wedge.
    focal::LawStatus evaluatePairLaws();

    // One side of a probe in contact: the element centres are the entry points, the
    // aperture centre the exit point.
    focal::LawStatus evaluateContactSide(focal::LawSide& side, int s) const;
    // One side of a probe on a wedge: the element rays, then the central ray.
    focal::LawStatus evaluateWedgeSide(focal::LawSide& side, int s) const;
    // The entry points and path lengths of the side's active elements.
    focal::LawStatus traceElementRays(focal::LawSide& side, int s) const;
    // Where the ray from `origin` meets the part surface: along `direction` in the part for
    // an unfocused law, on the least-time path to `target` for a focused one.
    focal::LawStatus traceRay(Vector3 origin, Vector3 direction, Vector3 target, int s, Vector3& point) const;
    focal::LawStatus refractAtInterface(const Vector3& origin, const Vector3& direction, const Vector3& target,
                                        int s, Vector3& point) const;
    // 12 of the side when the point lies outside the wedge's length by more than
    // exitTolerance.
    focal::LawStatus checkExitPoint(const Vector3& point, int s) const;

    // The normal of the part surface at `point`, pointing into the part, not normalised:
    // (0, 0, 1) on a flat part, radial across a cylinder's axis (toward the axis on a
    // convex part, away from it on a concave one); zero for an unknown shape.
    static Vector3 surfaceNormal(int shape, const Vector3& curvatureCentre, const Vector3& point);
    // The angle in the part between the surface normal at the exit point and the ray to
    // the focal point; positive for a ray heading toward +x on a flat part.
    double signedRefractedAngle(const Vector3& focalPoint, const Vector3& exitPoint, int s) const;
    // The unsigned angle in the wedge between the ray from the aperture centre and the
    // surface normal at the exit point.
    double incidenceAngle(const Vector3& apertureCentre, const Vector3& exitPoint, int s) const;
    // The unsigned angle between the probe's normal and the ray from the aperture centre to
    // the focal point; 0 when the two points are the same.
    static double beamAxisAngle(const Vector3& apertureCentre, const Vector3& normal, const Vector3& focalPoint);

    // How far (mm) an exit point may lie beyond the wedge's ends.
    static constexpr double exitTolerance = 1e-3;

private:
    focal::LawStatus evaluateSide(focal::LawSide& side, int s) const;

    focal::LawTable& m_table;
    const ProbePairs& m_probes;
    const focal::LawSetup& m_setup;
};

} // namespace hmi::geometry
