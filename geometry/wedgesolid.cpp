/*
 * Places a probe's element grid on its wedge and works out the outline of the wedge block and the
 * curvature centre of the part below. placeGridOnWedge and buildWedgeSolid write to the same
 * GeometryRecord: one moves the elements and the normal, the other sets the corners and the part
 * data. buildWedgeSolid overwrites centre, so the shifted grid centre is lost when it runs second.
 * The curvature functions depend on the probe setups alone.
 */
#include "geometry/wedgesolid.h"

#include "geometry/elementgrid.h"
#include "geometry/vectorhelpers.h"

#include <cmath>

namespace hmi::geometry {

namespace {

bool wedgeSolidRoofIsFlat(double roofAngle)
{
    return -nearZeroAngle < roofAngle && roofAngle < nearZeroAngle;
}

void wedgeSolidPlacePoint(Point& point, const Point& offset, const focal::ProbeSetup& probe)
{
    // The turns are about the origin, so the offset comes first for the grid to tilt as a whole,
    // and the lowering last so that it stays vertical. The two rotations do not commute, so their
    // order matters too.
    point += offset;
    rotateAboutX(point, -probe.roofAngle);
    rotateAboutY(point, probe.wedgeAngle);
    point.z() -= probe.wedgeHeight2;
}

} // namespace

void placeGridOnWedge(const focal::ProbeSetup& probe, GeometryRecord& geometry)
{
    buildElementGrid(probe, geometry);
    const Point offset(probe.gridOffsetX, probe.gridOffsetY, probe.gridOffsetZ);
    geometry.arrayOffsetZ = probe.gridOffsetZ;
    geometry.centre += offset;
    for (ElementRecord& element : geometry.elements) {
        for (Point* point : {&element.centre, &element.normalTip, &element.corner1, &element.corner2,
                             &element.corner3, &element.corner4})
            wedgeSolidPlacePoint(*point, offset, probe);
    }
    // A direction takes the turns but neither the offset nor the lowering.
    rotateAboutX(geometry.normal, -probe.roofAngle);
    rotateAboutY(geometry.normal, probe.wedgeAngle);
}

void buildWedgeSolid(const focal::ProbeSetup& probe, GeometryRecord& geometry)
{
    const double h1 = probe.wedgeHeight1;
    const double h2 = probe.wedgeHeight2;
    const double w = probe.wedgeWidth;
    const double l = probe.wedgeLength;
    const double a = probe.wedgeAngle;
    const double b = probe.roofAngle;
    // The x at which the top face, rising from h2, reaches h1: heights 20 and 10 at 45 degrees
    // give 10. It stays 0 for equal heights or a near-zero wedge angle, which keeps tan(0) out of
    // the division.
    double d = 0.0;
    if (std::fabs(h1 - h2) > focal::equalHeightTolerance && !(-nearZeroAngle <= a && a <= nearZeroAngle))
        d = (h1 - h2) / std::tan(a);

    auto& p = geometry.corners;
    p[0] = Point(l, 0, 0);
    p[1] = Point(0, 0, 0);
    p[2] = Point(0, w, 0);
    p[3] = Point(l, w, 0);
    p[4] = Point(l, w, -h1);
    p[5] = Point(l, 0, -h1);

    // The roof point on the side y = W, where the top face comes down to the front height,
    // held inside the block.
    const auto roofPoint = [&](double u, double zInside) {
        // u is the height of this side at x = 0, so u = 12, h1 = 20 and 45 degrees give x7 = 8.
        // Beyond l the edge ends at x = l, and P4 moves to the same height.
        const double x7 = (h1 - u) / std::tan(a);
        if (x7 > l) {
            p[7] = Point(l, w, -u - l * std::tan(a));
            p[4].z() = p[7].z();
        } else if (x7 < 0) {
            p[7] = Point(0, w, -u);
        } else {
            p[7] = Point(x7, w, zInside);
        }
    };

    if (a == 0.0 && b == 0.0) {
        p[6] = Point(0, 0, -h1);
        p[7] = Point(0, w, -h1);
        p[8] = p[7];
    } else if (d > l) {
        // The top face leaves the block before it comes down to the front height.
        const double z6 = -(h2 + l * std::tan(a));
        // With h2 = 10, 45 degrees and l = 5 the face is 15 high at x = l, so P5 and P6 meet at z
        // = -15.
        p[6] = Point(l, 0, z6);
        p[5].z() = z6;
        if (wedgeSolidRoofIsFlat(b)) {
            p[7] = Point(l, w, z6);
            p[8] = Point(0, w, -h2);
            p[4].z() = z6;
        } else {
            const double u = h2 + w * std::tan(b);
            p[8] = Point(0, w, -u);
            roofPoint(u, z6);
        }
    } else {
        p[6] = Point(d, 0, -h1);
        if (wedgeSolidRoofIsFlat(b)) {
            p[7] = Point(d, w, -h1);
            p[8] = Point(0, w, -h2);
        } else {
            // The roof angle raises the side y = W: h2 = 10, w = 20 and tan(b) = 0.1 give u = 12.
            const double u = h2 + w * std::tan(b);
            p[8] = Point(0, w, -u);
            // Without a slope along x there is no crossing to find, and roofPoint would divide by
            // tan(0).
            if (a == 0.0) {
                p[7] = Point(d, w, -u);
                p[4].z() = -u;
            } else {
                roofPoint(u, -h1);
            }
        }
    }
    p[9] = Point(0, 0, -h2);
    geometry.centre = Point(0.5 * l, 0.5 * w, -0.5 * h2);
    geometry.curvatureCentre = curvatureCentre(probe);
    geometry.surfaceShape = probe.surfaceShape;
    geometry.partRadius = probe.partRadius;
    geometry.arrayOffsetX = probe.gridOffsetX + probe.firstElementX;
    geometry.arrayOffsetY = probe.gridOffsetY + probe.firstElementY;
}

Point curvatureCentre(const focal::ProbeSetup& probe)
{
    const double r = probe.partRadius;
    const double halfWidth = 0.5 * probe.wedgeWidth;
    const double halfLength = 0.5 * probe.wedgeLength;
    // Radius and half footprint form a right triangle: r = 50 and a width of 60 give a depth of
    // sqrt(2500 - 900) = 40. Shapes 1 and 2 put the centre on the part's side, 3 and 4 on the
    // wedge's.
    switch (probe.surfaceShape) {
    case 0: return Point(halfLength, halfWidth, 0.0);
    case 1: return Point(0.0, halfWidth, std::sqrt(r * r - halfWidth * halfWidth));
    case 3: return Point(0.0, halfWidth, -std::sqrt(r * r - halfWidth * halfWidth));
    case 2: return Point(halfLength, 0.0, std::sqrt(r * r - halfLength * halfLength));
    case 4: return Point(halfLength, 0.0, -std::sqrt(r * r - halfLength * halfLength));
    default: return Point::Zero();
    }
}

Point pairCurvatureCentre(const focal::ProbeSetup& p, const focal::ProbeSetup& q)
{
    const double r = p.partRadius;
    // Radius, shape and pair axis come from p alone. Widths of 40 and 40 with spacings of 10 and
    // 10 give y = 50 for pairAxis 0, and r = 130 then gives z = 120.
    const double spacing = p.pairSpacing + q.pairSpacing;
    switch (p.surfaceShape) {
    case 0: return Point(0.5 * p.wedgeLength, 0.5 * p.wedgeWidth, 0.0);
    case 1:
    case 3: {
        const double y = p.pairAxis == 0 ? 0.5 * (p.wedgeWidth + q.wedgeWidth + spacing) : 0.5 * p.wedgeWidth;
        const double z = std::sqrt(r * r - y * y);
        return Point(0.0, y, p.surfaceShape == 1 ? z : -z);
    }
    case 2:
    case 4: {
        const double x = p.pairAxis == 1 ? 0.5 * (p.wedgeLength + q.wedgeLength + spacing) : 0.5 * p.wedgeLength;
        const double z = std::sqrt(r * r - x * x);
        return Point(x, 0.0, p.surfaceShape == 2 ? z : -z);
    }
    default: return Point::Zero();
    }
}

} // namespace hmi::geometry
