/*
 * Maps a point between two axis systems; the vector overload goes through the array one.
 */
#include "model/state/pathpolyline.h"

namespace hmi::model {

std::array<double, 3> swapAxes(const std::array<double, 3>& p)
{
    return {p[0], -p[2], -p[1]};
}

std::array<double, 3> swapAxes(const Vector3f& p)
{
    return swapAxes(std::array<double, 3>{p.x(), p.y(), p.z()});
}

} // namespace hmi::model
