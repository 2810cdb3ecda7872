#pragma once
// The wedge under a probe: the element grid moved onto the wedge's inclined top face,
// the ten outline points of the wedge block with its centre, and the point of the
// curved part's axis under the wedge (alone or beside a second probe). All in the probe's
// frame: the contact face is z = 0, the wedge at negative z, the part at positive z.

#include "geometry/focallaws.h"
#include "geometry/geometryrecord.h"

namespace hmi::geometry {

// A wedge or roof angle (radians) this close to zero counts as zero.
inline constexpr double nearZeroAngle = 1e-6;

// Builds the element grid and moves it onto the top face: offset by the grid offsets,
// tilted by the roof and the wedge angle, lowered by the back height.
void placeGridOnWedge(const focal::ProbeSetup& probe, GeometryRecord& geometry);
// The outline P0..P9, the block centre, the curvature centre, the surface shape, the
// part radius and the array offsets.
void buildWedgeSolid(const focal::ProbeSetup& probe, GeometryRecord& geometry);
// A point of the curved part's axis, at the part radius from both long edges of the
// contact face; the centre of the contact face on a flat part. A footprint wider than
// the curvature gives NaN (the calculator refuses such wedges first).
Point curvatureCentre(const focal::ProbeSetup& probe);
// The same for probe p paired with q: the pair's combined footprint across the
// curvature when they stand side by side across it.
Point pairCurvatureCentre(const focal::ProbeSetup& p, const focal::ProbeSetup& q);

} // namespace hmi::geometry
