#include "model/state/pathpolyline.h"

#include <cmath>

namespace hmi::model {

int PathPolyline::segmentAt(double length) const
{
    const int n = entries.size();
    if (n < 2 || std::isnan(length))
        return -1;
    // The last segment whose start lies at or before the length.
    int segment = 0;
    while (segment + 2 < n && entries[segment + 1].length <= length)
        ++segment;
    return segment;
}

PolylinePoint PathPolyline::pointAt(double length) const
{
    const int n = entries.size();
    if (n == 0)
        return PolylinePoint{};
    if (n == 1 || !(length > entries.first().length))
        return entries.first().point;
    if (length >= entries.last().length)
        return entries.last().point;
    const int k = segmentAt(length);
    const PathEntry& a = entries[k];
    const PathEntry& b = entries[k + 1];
    const double span = b.length - a.length;
    const double t = span > 0.0 ? (length - a.length) / span : 0.0;
    PolylinePoint p;
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = float(a.point[i] + (b.point[i] - a.point[i]) * t);
    return p;
}

std::array<double, 3> swapAxes(const std::array<double, 3>& p)
{
    return {p[0], -p[2], -p[1]};
}

std::array<double, 3> swapAxes(const PolylinePoint& p)
{
    return swapAxes(std::array<double, 3>{p[0], p[1], p[2]});
}

} // namespace hmi::model
