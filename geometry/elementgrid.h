#pragma once
// The element grid of a phased-array probe in the probe's own frame: x along the rows
// (the primary axis), y across them, z zero on the array plane. Builds one ElementRecord
// per element from the set-up, renumbers them in the probe's element order and keeps
// the element centroid; also tells whether every element sits inside its wedge block.

#include "geometry/focallaws.h"
#include "geometry/geometryrecord.h"

namespace hmi::geometry {

// How the elements of an R x C grid are numbered: the natural order walks row by row
// from row 0, column 0, columns increasing; each flag changes one thing of that walk.
struct ElementOrder
{
    bool byColumn = false;
    bool reverseColumns = false;
    bool reverseRows = false;
};

// The flags of an element-order value: bit 0 reverses the columns, bit 1 the rows, bit 2
// numbers column by column. Values outside 0 to 7 give the natural order.
ElementOrder elementOrderOf(qint32 value);

// Sizes the elements to rows x columns, centres them on the grid, sets the normal to
// (0, 0, 1), applies the element order and updates the centroid.
void buildElementGrid(const focal::ProbeSetup& probe, GeometryRecord& geometry);
// Reorders the elements by the set-up's element order; a natural order leaves the
// vector (and its sharing) alone.
void applyElementOrder(const focal::ProbeSetup& probe, GeometryRecord& geometry);
// The geometry's centre becomes the mean element centre; indices become positions.
void updateElementCentroid(const focal::ProbeSetup& probe, GeometryRecord& geometry);
// True when an element centre lies outside the wedge block the outline spans (across
// its width, above the top face's lowest edge or below the contact face).
bool elementsOutsideWedge(const GeometryRecord& geometry);

} // namespace hmi::geometry
