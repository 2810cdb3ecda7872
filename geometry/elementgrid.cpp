/*
 * Lays the elements out as a regular grid on the plane z = 0 and stores them in the geometry
 * record shared by these functions. The grid is filled row by row, permuted when the set-up asks
 * for another numbering, and then renumbered by position while the centres are averaged. The wedge
 * test reads the finished centres and the outline corners, so both must be in the same frame by
 * then.
 */
#include "geometry/elementgrid.h"

#include <algorithm>

namespace hmi::geometry {

ElementOrder elementOrderOf(qint32 value)
{
    if (value < 0 || value > 7)
        return {};
    return {(value & 4) != 0, (value & 1) != 0, (value & 2) != 0};
}

void buildElementGrid(const focal::ProbeSetup& probe, GeometryRecord& geometry)
{
    const int rows = int(probe.rowCount);
    const int columns = int(probe.elementsPerRow);
    const double w = probe.elementLengthX;
    const double l = probe.elementLengthY;
    // The first-element position is the element's near edge, so half a length is added to reach
    // its centre. With w = 0.5, gapX = 0.1 and firstElementX = 1, the centres lie at x = 1.25,
    // 1.85 and so on.
    const double x0 = 0.5 * w + probe.firstElementX;
    const double y0 = 0.5 * l + probe.firstElementY;
    geometry.normal = Point(0.0, 0.0, 1.0);
    geometry.elements.resize(rows * columns);
    ElementRecord* elements = geometry.elements.data();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double x = c * (w + probe.gapX) + x0;
            const double y = r * (l + probe.gapY) + y0;
            elements[r * columns + c] = elementAt(x, y, w, l, r * columns + c);
        }
    }
    if (probe.elementOrder != 0)
        applyElementOrder(probe, geometry);
    // Must follow the reordering, which moves whole records along with their old indices.
    updateElementCentroid(probe, geometry);
}

void applyElementOrder(const focal::ProbeSetup& probe, GeometryRecord& geometry)
{
    const ElementOrder order = elementOrderOf(probe.elementOrder);
    if (!order.byColumn && !order.reverseColumns && !order.reverseRows)
        return;
    const int rows = int(probe.rowCount);
    const int columns = int(probe.elementsPerRow);
    if (geometry.elements.size() != rows * columns)
        return;
    // The copy shares its buffer until data() detaches the geometry's vector; without it, the loop
    // would read entries it had already overwritten.
    const QVector<ElementRecord> source = geometry.elements;
    ElementRecord* target = geometry.elements.data();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // In a 2 x 3 grid numbered by column, row 0, column 1 becomes n = 2; with reversed
            // columns too, n = 0 takes its record from column 2.
            const int n = order.byColumn ? c * rows + r : r * columns + c;
            const int sourceRow = order.reverseRows ? rows - 1 - r : r;
            const int sourceColumn = order.reverseColumns ? columns - 1 - c : c;
            target[n] = source.at(sourceRow * columns + sourceColumn);
        }
    }
}

void updateElementCentroid(const focal::ProbeSetup& probe, GeometryRecord& geometry)
{
    Point sum = Point::Zero();
    ElementRecord* elements = geometry.elements.data();
    for (int i = 0; i < geometry.elements.size(); ++i) {
        sum += elements[i].centre;
        elements[i].index = i;
    }
    // The divisor comes from the set-up, not the vector, so the two counts must agree and not be
    // zero.
    geometry.centre = sum / double(probe.elementCount);
}

bool elementsOutsideWedge(const GeometryRecord& geometry)
{
    const Point& p0 = geometry.corners[0];
    const Point& p5 = geometry.corners[5];
    const Point& p7 = geometry.corners[7];
    // Corners 5 and 7 may come in either order across the width. Centres exactly on a bound count
    // as inside, and x is not tested.
    const double y1 = std::min(p5.y(), p7.y());
    const double y2 = std::max(p5.y(), p7.y());
    return std::any_of(geometry.elements.cbegin(), geometry.elements.cend(), [&](const ElementRecord& element) {
        const Point& c = element.centre;
        return c.y() > y2 || c.y() < y1 || c.z() < p5.z() || c.z() > p0.z();
    });
}

} // namespace hmi::geometry
