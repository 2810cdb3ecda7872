#pragma once
// Value records of two and three doubles, the values of the point leaves.

#include <QMetaType>

namespace hmi::param {

struct Point2
{
    double x = 0;
    double y = 0;
    // Exact comparison: a NaN coordinate never compares equal.
    bool operator==(const Point2& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point2& other) const { return !(*this == other); }
};

struct Point3
{
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Point3& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const Point3& other) const { return !(*this == other); }
};

} // namespace hmi::param

Q_DECLARE_METATYPE(hmi::param::Point2)
Q_DECLARE_METATYPE(hmi::param::Point3)
