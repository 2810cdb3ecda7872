/*
 * Works out the line a probe is measured from and the point on it nearest to a given position.
 */
#include "view3d/probereferenceline.h"

#include "geometry/vectorhelpers.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "view3d/beamframes.h"

namespace hmi::view3d {

std::optional<ProbeReferenceLine> probeReferenceLine(const hmi::model::ProbeNode& probe)
{
    // A probe without a wedge throws here, so the pointer needs no test.
    const hmi::model::WedgeNode* wedge = probe.wedge();
    if (wedge->wedgeModeCode() != referenceLineWedgeKind)
        return std::nullopt;
    const hmi::param::Point3 point = wedge->referencePoint.value();
    // With a width of 20 and a reference y of 5 the ends lie at y -5 and 15.
    const double half = 0.5 * wedge->width.value();
    // The index axis is the configuration's y.
    ProbeReferenceLine line;
    line.first = scenePointOf({point.x, point.y - half, point.z});
    line.second = scenePointOf({point.x, point.y + half, point.z});
    return line;
}

Vector3f closestPointOnReferenceLine(const Vector3f& p, const ProbeReferenceLine& line)
{
    // No direction to project on.
    if (line.first == line.second)
        return line.first;
    return hmi::geometry::closestPointOnSegment(p, line.first, line.second);
}

} // namespace hmi::view3d
