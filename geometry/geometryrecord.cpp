#include "geometry/geometryrecord.h"

#include <algorithm>

namespace hmi::geometry {

bool geometryElementsEqual(const GeometryElement& a, const GeometryElement& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.index == b.index;
}

bool GeometryRecord::operator==(const GeometryRecord& other) const
{
    return status == other.status && std::equal(origin, origin + 3, other.origin)
        && std::equal(direction, direction + 3, other.direction) && elementCountPrimary == other.elementCountPrimary
        && elementCountSecondary == other.elementCountSecondary && elements.size() == other.elements.size()
        && std::equal(elements.begin(), elements.end(), other.elements.begin(), &geometryElementsEqual);
}

} // namespace hmi::geometry
