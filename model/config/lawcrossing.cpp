/*
 * Finds where focal laws' paths meet a depth or path position, and turns a point on a path into a
 * sample index. Each path is a segment in the x-z plane, with z carried as the y of a Vector2. The
 * depth functions cut it with a wide horizontal line, while alongPath applies one fraction to all
 * paths. A crossing given to shareAtPoint yields the share that sampleAtShare converts.
 */
#include "model/config/lawcrossing.h"

#include <QtGlobal>

#include <cmath>

namespace hmi::model {

namespace {

Vector2 startOf(const LawSegment& s) { return Vector2(s.x1, s.z1); }
Vector2 endOf(const LawSegment& s) { return Vector2(s.x2, s.z2); }

OptionalPoint2D crossingAt(const LawSegment& s, double z)
{
    return segmentIntersection(startOf(s), endOf(s), Vector2(crossingXMin, z), Vector2(crossingXMax, z));
}

} // namespace

double LawSegment::length() const
{
    return std::hypot(x2 - x1, z2 - z1);
}

PointList2D alongPath(const LawSegmentList& segments, double origin, double v)
{
    PointList2D points;
    if (segments.isEmpty())
        return points;
    const double length = segments.first().length();
    // With origin 10, v 25 and a first path of length 60, t is 0.25; a path of length 80 then
    // answers its point 20 from the start.
    const double t = (v - origin) / length;
    // A first path without length leaves t undefined: nothing is reached.
    const bool reached = length > 0.0 && std::isfinite(t) && t >= 0.0 && t <= 1.0;
    points.reserve(segments.size());
    for (const LawSegment& s : segments)
        points.append(reached ? Vector2(startOf(s) + t * (endOf(s) - startOf(s))) : Vector2(0.0, 0.0));
    return points;
}

PointList2D depthCrossing(const LawSegmentList& segments, double v)
{
    PointList2D points;
    for (const LawSegment& s : segments) {
        const OptionalPoint2D p = crossingAt(s, v);
        if (p.set)
            points.append(p.value);
    }
    return points;
}

PointList2D curvedCrossing(const LawSegmentList& segments, double v, double radius)
{
    PointList2D points;
    for (const LawSegment& s : segments) {
        // The angle is measured from the z axis, so a path straight down has angle 0 and laws of
        // different tilt can be cut at different depths.
        const double angle = std::atan2(s.x2 - s.x1, s.z2 - s.z1);
        const OptionalPoint2D p = crossingAt(s, rayDistance(v, angle, radius));
        if (p.set)
            points.append(p.value);
    }
    return points;
}

PointList2D nearestCrossing(const LawSegmentList& segments, double v)
{
    PointList2D points;
    for (const LawSegment& s : segments) {
        const OptionalPoint2D p = crossingAt(s, v);
        if (p.set) {
            points.append(p.value);
            continue;
        }
        // Here the path counts as an endless line: from (0, 0) to (10, 20) it meets depth 30 at
        // (15, 30), so the end (10, 20) is answered.
        const OptionalPoint2D line =
            lineIntersection(startOf(s), endOf(s), Vector2(crossingXMin, v), Vector2(crossingXMax, v));
        // A path parallel to the depth line has no crossing; its end at the nearer depth
        // stands in.
        const Vector2 target = line.set ? line.value : Vector2(s.x1, v);
        const bool startNearer = (startOf(s) - target).norm() <= (endOf(s) - target).norm();
        points.append(startNearer ? startOf(s) : endOf(s));
    }
    return points;
}

qint32 sampleAtShare(double share, int n)
{
    if (n <= 0 || !std::isfinite(share))
        return -1;
    // With n 100 a share of 0.5 gives 50 and a share of 1 gives 99. The upper limit is tested
    // before rounding, so a huge share cannot overflow the int.
    const double scaled = n * share;
    return scaled < double(n - 1) ? qRound(scaled) : n - 1;
}

double shareAtPoint(const LawSegment& segment, const Vector2& point)
{
    return std::hypot(point.x() - segment.x1, point.y() - segment.z1) / segment.length();
}

} // namespace hmi::model
