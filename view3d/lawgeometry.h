#pragma once
// The focal laws of a scan as the 3D view draws them: the law table's half of a probe
// turned into scene-axis records in the first probe's wedge frame, with each element's
// delay and activity, and the small geometry the beam builders share.
//
//     LawConversion how;
//     how.firstElement = 0; how.lastElement = 15;
//     const QVector<BeamLawGeometry> laws = convertLaws(table, delays, how);

#include "geometry/delaylaws.h"
#include "geometry/focallaws.h"
#include "view3d/beamsource.h"

#include <functional>

namespace hmi::view3d {

// The fixed numbers of the beam geometry.
namespace beam {
// The share of the active aperture at which a law's centre element sits.
inline constexpr double centerFraction = 0.5;
// The delay table counts nanoseconds; elements show microseconds.
inline constexpr double delayDivisor = 1000.0;
} // namespace beam

struct LawConversion
{
    // The half, delay entry and element range of the second probe.
    bool secondProbe = false;
    // The role's active element range, as the scan holds it.
    int firstElement = 0;
    int lastElement = 0;
    int scanKind = 0;
    // The distance from a beam's source to its exit.
    double scanValueB = 0.0;
    // From the first probe's wedge frame into the second's; used for a second-probe
    // conversion, left out it changes nothing.
    std::function<Vector3f(const Vector3f&)> firstToSecond;
};

// One record per law of the table; a law's delays come from the same row of the delay
// table when it has one. Element rays are left empty.
QVector<BeamLawGeometry> convertLaws(const hmi::geometry::focal::LawTable& laws,
                                     const hmi::geometry::DelayTable& delays, const LawConversion& how);
// The same into `into`, whose records are overwritten: their element rays are emptied but
// keep their storage, so that a refresh traces into the memory of the one before.
void convertLawsInto(const hmi::geometry::focal::LawTable& laws, const hmi::geometry::DelayTable& delays,
                     const LawConversion& how, QVector<BeamLawGeometry>& into);

// The point `distance` from `from` towards `to`; `from` itself when the two coincide.
Vector3f pointAtDistance(const Vector3f& from, const Vector3f& to, double distance);

// How far an element's ray runs for a focused law: the element's distance behind the
// source along the beam plus the source's distance to the exit, never below 0.
double focusedRayLength(const Vector3f& direction, const Vector3f& source, const Vector3f& position,
                        double scanValueB);

} // namespace hmi::view3d

namespace hmi::geometry::tracing {
class RayTracer;
}

namespace hmi::view3d {

class ResolvedBeamFrames;

struct RayPassSettings
{
    bool secondProbe = false;
    // The scan draws its own paths (its flag set on kind 0 or 1) instead of traced rays.
    bool useScanPath = false;
    double scanValueB = 0.0;
    // The most points of one traced ray.
    int pointLimit = 32;
    // How deep a focused law's rays run into the part once refracted at its surface: to
    // the bottom of the last layer the view draws. 0 keeps them at the surface.
    double partDepth = 0.0;
};

// Fills every active element's ray of every law: traced through the tracer's walls in
// the scene, kept in the role's wedge frame, and sets each law's first ray end and end
// point. A focused law's element ray runs straight through the wedge to the element's
// point on the part's surface and from there, refracted, towards the law's focal point
// (along the law's own refracted ray when the focal point lies on the surface) through
// the tracer's walls for `partDepth` of depth; the tracer's walls only reflect,
// so the refraction is the law table's, not the tracer's. The frames are resolved once by the caller, who holds the tree lock. A ray
// is traced into the element's own path, whose storage is reused when it has room.
void traceLawRays(QVector<BeamLawGeometry>& laws, const hmi::geometry::tracing::RayTracer& tracer,
                  ResolvedBeamFrames& frames, const RayPassSettings& settings);

} // namespace hmi::view3d
