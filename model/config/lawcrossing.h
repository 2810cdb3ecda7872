#pragma once
// Where a depth or a path position meets the paths of a scan's focal laws. The law
// ranges draw their outlines with these, and the position records map their samples
// with them; both pass the paths as (x, z) segments.

#include "base/planegeometry.h"

#include <QVector>

namespace hmi::model {

// One law's path in the x-z plane.
struct LawSegment
{
    double x1 = 0;
    double z1 = 0;
    double x2 = 0;
    double z2 = 0;
    double length() const;
};
using LawSegmentList = QVector<LawSegment>;

// The horizontal extent a depth line is drawn over.
constexpr double crossingXMin = -1.0e5;
constexpr double crossingXMax = 1.0e5;

// The point at the same fraction of every path; the fraction is (v - origin) over the
// first path's length. Outside the first path, or when it has no length, every path
// answers (0, 0), which callers read as "not reached".
PointList2D alongPath(const LawSegmentList& segments, double origin, double v);
// The crossings of each path with the depth z = v; paths that do not reach it give none.
PointList2D depthCrossing(const LawSegmentList& segments, double v);
// As depthCrossing, the depth measured along each path's ray into a curved part of the
// given radius (rayDistance); paths whose ray misses give none.
PointList2D curvedCrossing(const LawSegmentList& segments, double v, double radius);
// As depthCrossing, but a path that does not reach the depth answers the end nearer to
// where its line would cross it, so every path answers a point.
PointList2D nearestCrossing(const LawSegmentList& segments, double v);
// The sample of n at a share of a path's length from its start: n times the share,
// rounded and held below n; -1 for a share that is no number or n below 1.
qint32 sampleAtShare(double share, int n);
// The share of the path's length from its start to a point on it (no number for a path
// without length).
double shareAtPoint(const LawSegment& segment, const Vector2& point);

} // namespace hmi::model
