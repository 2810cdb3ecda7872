/*
 * Cuts sound paths by length and writes them into VTK point sets and cell arrays as lines, dashes
 * and quadrilaterals. pathBetween does the cutting: trimmedPath and appendDashes take their
 * stretches from it, and appendPolyline turns a stretch into points and lines. A stretch keeps the
 * lengths of the path it came from, so it can be cut again on the same scale. The append functions
 * add behind what the arrays already hold, so a caller that redraws clears them first.
 */
#include "view3d/beampaths_p.h"

#include "view3d/partprofileobject.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>

#include <algorithm>
#include <cmath>

namespace hmi::view3d {

namespace {

void beamPathsAppendPoint(vtkPoints* points, const Vector3f& p)
{
    points->InsertNextPoint(double(p.x()), double(p.y()), double(p.z()));
}

} // namespace

double pathEndLength(const PathPolyline& path)
{
    return path.isEmpty() ? 0.0 : path.last().cumulativeLength;
}

PathPolyline pathBetween(const PathPolyline& path, double from, double to)
{
    if (path.isEmpty() || !std::isfinite(from) || !std::isfinite(to))
        return {};
    const double first = path.first().cumulativeLength;
    const double last = path.last().cumulativeLength;
    // The second clamp starts at the clamped from, so to never lies before it: on a path running
    // from 5 to 20, asking for 2 to 4 gives 5 and 5, hence one point.
    from = std::clamp(from, first, last);
    to = std::clamp(to, from, last);
    PathPolyline stretch;
    stretch.append(PathPoint{hmi::geometry::tracing::pointAt(path, from), from, 0.0});
    if (to == from)
        return stretch;
    for (const PathPoint& p : path) {
        // Strict on both sides: a path point lying exactly at from or to would otherwise appear
        // twice, next to the end point made by pointAt.
        if (p.cumulativeLength > from && p.cumulativeLength < to)
            stretch.append(p);
    }
    const PathPoint end{hmi::geometry::tracing::pointAt(path, to), to, 0.0};
    stretch.append(end);
    // Segment lengths of the stretch's own points; the lengths from the start stay the path's.
    for (int i = 1; i < stretch.size(); ++i)
        stretch[i].segmentLength = stretch[i].cumulativeLength - stretch[i - 1].cumulativeLength;
    return stretch;
}

PathPolyline trimmedPath(const PathPolyline& path, double length)
{
    if (length == 0.0)
        return path;
    // A length beyond the end leaves the last point alone.
    return pathBetween(path, length, pathEndLength(path));
}

void clearPoints(vtkPoints* points)
{
    points->Reset();
    points->Modified();
}

void clearCells(vtkCellArray* cells)
{
    cells->Reset();
    cells->Modified();
}

vtkIdType appendPolyline(vtkPoints* points, vtkCellArray* lines, const PathPolyline& path)
{
    const vtkIdType first = points->GetNumberOfPoints();
    for (int k = 0; k < path.size(); ++k) {
        beamPathsAppendPoint(points, path[k].point);
        // Ids count from the points already present; a path of one point adds that point and no
        // line.
        if (k > 0)
            insertLineCell(lines, int(first + k - 1), int(first + k));
    }
    return first;
}

int appendDashes(vtkPoints* points, vtkCellArray* lines, const PathPolyline& path, double dash)
{
    if (path.size() < 2 || !(dash > 0.0))
        return 0;
    const double start = path.first().cumulativeLength;
    const double end = path.last().cumulativeLength;
    int count = 0;
    // With dash 1 a path from 0 to 4.5 gives 0 to 1, 2 to 3 and 4 to 4.5, the last one cut at the
    // end.
    for (double from = start; from < end; from += 2.0 * dash) {
        const PathPolyline piece = pathBetween(path, from, std::min(from + dash, end));
        const int before = int(lines->GetNumberOfCells());
        appendPolyline(points, lines, piece);
        // A dash over a bend makes several lines, so cells are counted, not dashes.
        count += int(lines->GetNumberOfCells()) - before;
    }
    return count;
}

int appendQuadStrip(vtkPoints* points, vtkCellArray* polygons, const QVector<PathPolyline>& curves)
{
    hmi::geometry::tracing::PathStrip strip;
    strip.paths = curves;
    hmi::geometry::tracing::buildPathStrip(strip);
    for (const auto& quad : strip.quads) {
        const int first = int(points->GetNumberOfPoints());
        for (const Vector3f* corner : quad)
            beamPathsAppendPoint(points, *corner);
        insertQuadCell(polygons, first, first + 1, first + 2, first + 3);
    }
    return int(strip.quads.size());
}

} // namespace hmi::view3d
