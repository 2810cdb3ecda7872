#pragma once
// What the beam drawing objects share: stretches of a sound path taken by length, and
// polylines, dashes and quadrilateral strips appended to VTK point sets and cell arrays.
// Lengths are the path's own (a trimmed path keeps the lengths of the untrimmed one).

#include "view3d/beamsource.h"

#include <vtkType.h>

class vtkCellArray;
class vtkPoints;

namespace hmi::view3d {

// The stretch of the path between two of its lengths, both clamped to the path: the point
// at from, the path's points strictly between, the point at to. One point when to is not
// beyond from; empty for an empty path or a length that is not finite.
PathPolyline pathBetween(const PathPolyline& path, double from, double to);
// The path from that length on (the whole path for 0).
PathPolyline trimmedPath(const PathPolyline& path, double length);
// The length of the path's last point; 0 for an empty path.
double pathEndLength(const PathPolyline& path);

// Empties a point set or a cell array and keeps its memory.
void clearPoints(vtkPoints* points);
void clearCells(vtkCellArray* cells);

// Appends the path's points and one two-point line per segment; answers the id of the
// first point appended.
vtkIdType appendPolyline(vtkPoints* points, vtkCellArray* lines, const PathPolyline& path);
// Appends the path as dashes of the given length with gaps of the same length, from its
// first point on; a dash follows the path's bends. Answers the number of lines appended.
int appendDashes(vtkPoints* points, vtkCellArray* lines, const PathPolyline& path, double dash);
// One quadrilateral for every segment two neighbouring curves both have, four points of
// its own each (corners: curve c point k-1, curve c-1 point k-1, curve c-1 point k,
// curve c point k); answers the number of quadrilaterals.
int appendQuadStrip(vtkPoints* points, vtkCellArray* polygons, const QVector<PathPolyline>& curves);

} // namespace hmi::view3d
