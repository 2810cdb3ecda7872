#pragma once
// A sound path as the cursor model reads it: the tracer's path, points with the length
// of their segment and the length from the path's start, looked up by distance with
// geometry's queries (they throw code 5 for a distance off the path or an empty path):
//
//     const Vector3f p = pointAt(path, 12.5);    // between the points around 12.5
//     const int i = segmentIndexAt(path, 12.5);  // 1 for the first segment
//
// Path points and the part's geometry use different axes: (a, b, c) on a path is
// (a, -c, -b) on the part, and back (swapAxes is its own inverse).

#include "geometry/soundpath.h"

#include <array>

namespace hmi::model {

using PathPolyline = hmi::geometry::tracing::SoundPath;
using hmi::geometry::tracing::pointAt;
using hmi::geometry::tracing::segmentIndexAt;

// (a, b, c) -> (a, -c, -b), between the path's axes and the part's.
std::array<double, 3> swapAxes(const std::array<double, 3>& p);
std::array<double, 3> swapAxes(const Vector3f& p);

} // namespace hmi::model
