#pragma once
// A sound path as the cursor model reads it: entries of a length along the path and the
// point reached there, ordered by length. A point is looked up by its length, and so is
// the segment (the leg) that holds it:
//
//     const PolylinePoint p = path.pointAt(12.5);   // between the entries around 12.5
//     const int leg = path.segmentAt(12.5);     // 0 for the first segment
//
// Path points and the part's geometry use different axes: (a, b, c) on a path is
// (a, -c, -b) on the part, and back (swapAxes is its own inverse).

#include <QVector>

#include <array>

namespace hmi::model {

using PolylinePoint = std::array<float, 3>;

struct PathEntry
{
    double length = 0.0;
    PolylinePoint point{};
};

class PathPolyline
{
public:
    PathPolyline() = default;
    explicit PathPolyline(const QVector<PathEntry>& entries)
        : entries(entries)
    {
    }

    // The segment that holds the length: k with length(k) <= length < length(k + 1); the
    // first segment before the path, the last one beyond it; -1 for a path of fewer than
    // two entries or a length that is not a number.
    int segmentAt(double length) const;
    // The point at the length: interpolated between the entries around it, the first
    // point before the path and the last beyond it; the origin for an empty path.
    PolylinePoint pointAt(double length) const;
    PolylinePoint firstPoint() const { return entries.isEmpty() ? PolylinePoint{} : entries.first().point; }

    QVector<PathEntry> entries;
};

// (a, b, c) -> (a, -c, -b), between the path's axes and the part's.
std::array<double, 3> swapAxes(const std::array<double, 3>& p);
std::array<double, 3> swapAxes(const PolylinePoint& p);

} // namespace hmi::model
