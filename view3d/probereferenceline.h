#pragma once
// The line a probe's position is measured from when its wedge gives no single reference
// point (a rotated wedge): the wedge's reference point drawn across the wedge's width,
// along the index axis. Read under the tree lock, in the wedge's frame:
//
//     ParamSysLocker locker;
//     if (const auto line = probeReferenceLine(*probe))
//         foot = closestPointOnReferenceLine(elementPosition, *line);

#include "base/numeric.h"

#include <optional>

namespace hmi::model {
class ProbeNode;
}

namespace hmi::view3d {

// Both ends in the scene's axes (see `scenePointOf`), in the probe's wedge frame.
struct ProbeReferenceLine
{
    Vector3f first = Vector3f::Zero();
    Vector3f second = Vector3f::Zero();
};

// The wedge kind whose reference is a line; kind 2 (`ZeroAngleWedge`) gives its
// reference point alone and the probe-sized kind 0 neither.
inline constexpr int referenceLineWedgeKind = 1;

// None when the probe's wedge is of another kind. Throws (code 4) for a probe without a
// wedge. Call with the tree lock held.
std::optional<ProbeReferenceLine> probeReferenceLine(const hmi::model::ProbeNode& probe);

// The point of the line's segment nearest to p; the line's first end when both ends
// coincide (a wedge without width).
Vector3f closestPointOnReferenceLine(const Vector3f& p, const ProbeReferenceLine& line);

} // namespace hmi::view3d
