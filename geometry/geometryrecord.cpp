/*
 * Compares geometry records field by field and builds the flat, axis-aligned elements that a probe
 * grid starts from.
 */
#include "geometry/geometryrecord.h"

namespace hmi::geometry {

bool ElementRecord::operator==(const ElementRecord& other) const
{
    return centre == other.centre && normalTip == other.normalTip && corner1 == other.corner1
        && corner2 == other.corner2 && corner3 == other.corner3 && corner4 == other.corner4
        && lengthX == other.lengthX && lengthY == other.lengthY && index == other.index;
}

std::array<Point, GeometryRecord::cornerCount> GeometryRecord::zeroCorners()
{
    // Eigen leaves a default-constructed fixed-size vector uninitialised, so the corners must be
    // filled explicitly.
    std::array<Point, cornerCount> corners;
    corners.fill(Point::Zero());
    return corners;
}

bool GeometryRecord::operator==(const GeometryRecord& other) const
{
    // Equality is exact, without a tolerance, so a recomputed geometry may differ by rounding
    // alone.
    return surfaceShape == other.surfaceShape && corners == other.corners && partRadius == other.partRadius
        && centre == other.centre && curvatureCentre == other.curvatureCentre
        && arrayOffsetX == other.arrayOffsetX && arrayOffsetY == other.arrayOffsetY
        && ownerFlag == other.ownerFlag && arrayOffsetZ == other.arrayOffsetZ && normal == other.normal
        && elements == other.elements;
}

ElementRecord elementAt(double x, double y, double w, double l, qint32 index)
{
    ElementRecord element;
    element.centre = Point(x, y, 0.0);
    // A point one unit above the centre, not a direction: the normal is this point minus the
    // centre, so a rigid move must be applied to both.
    element.normalTip = Point(x, y, 1.0);
    // The corners run clockwise as seen from positive z, starting at low x and high y.
    element.corner1 = Point(x - 0.5 * w, y + 0.5 * l, 0.0);
    element.corner2 = Point(x + 0.5 * w, y + 0.5 * l, 0.0);
    element.corner3 = Point(x + 0.5 * w, y - 0.5 * l, 0.0);
    element.corner4 = Point(x - 0.5 * w, y - 0.5 * l, 0.0);
    element.lengthX = w;
    element.lengthY = l;
    element.index = index;
    return element;
}

} // namespace hmi::geometry
