#pragma once
// A sound path: the polyline an ultrasonic ray follows through the part, as the ray
// tracer records it and the beam and cursor code read it. Each point carries the
// length of the segment that ends at it and the length from the first point, so that a
// point is found by its distance along the path:
//
//     const Vector3f p = pointAt(path, 12.5);      // code 5 beyond the path
//     const SoundPath head = pathHead(path, 12.5); // the path up to there
//
// A path is an implicitly shared QVector: heads and tails share data where nothing is cut.

#include "base/numeric.h"

#include <QVector>

#include <array>

namespace hmi::geometry::tracing {

struct PathPoint
{
    Vector3f point = Vector3f::Zero();
    // From the first point of the path to this one.
    double cumulativeLength = 0.0;
    // Of the segment that ends at this point.
    double segmentLength = 0.0;
};

using SoundPath = QVector<PathPoint>;

// The index of the point that ends the segment holding distance s: 1 for s = 0 (0 on a
// path of one point), 0 up to the first point's length (on a tail). Throws
// hmi::Exception code 5 for a negative or non-finite s, an empty path and an s beyond
// the path's last length.
int segmentIndexAt(const SoundPath& path, double s);
// The point at distance s along the path; throws as segmentIndexAt.
Vector3f pointAt(const SoundPath& path, double s);
// The path from its start to distance s (the whole path for s = 0, nothing for a
// distance before its second point's segment); the last point lies at s.
SoundPath pathHead(const SoundPath& path, double s);
// The path from distance s to its end; the points after the cut keep their lengths
// from the start of the input path, so that a tail answers the same distances.
SoundPath pathTail(const SoundPath& path, double s);
// Recomputes point i's lengths from point i - 1 and advances `running`, the sum so far;
// run for i = 0 .. n - 1 with running = 0 to restore the lengths of a whole path.
void updatePathLength(SoundPath& path, int i, double& running);
// Restores every length of the path from its points.
void updatePathLengths(SoundPath& path);

// Neighbouring paths joined by quads: each quad holds four corners, pointers into the
// paths, valid while the paths are not changed.
struct PathStrip
{
    using Quad = std::array<const Vector3f*, 4>;
    QVector<SoundPath> paths;
    QVector<Quad> quads;
};

// Appends, for each pair of neighbouring paths, one quad per segment they both have:
// (path i point j - 1, path i - 1 point j - 1, path i - 1 point j, path i point j).
void buildPathStrip(PathStrip& strip);

} // namespace hmi::geometry::tracing
