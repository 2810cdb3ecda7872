#pragma once
// Two small helpers of the 2D drawing: where a segment enters and leaves a rectangle
// (cursors, box extraction and curve layers clip their lines with it), and a palette's
// gradient stops placed into a window of the unit range (the views' colour tables).
//
//     QVector<QPointF> points;
//     combinePathPoints(points, start, end, QPointF(0, 0), QPointF(w - 1, h - 1));
//     if (points.size() == 2) painter.drawLine(points[0], points[1]);

#include <QGradient>
#include <QPointF>
#include <QVector>

namespace hmi {

// Empties points; when the bounding box of p1-p2 overlaps the rectangle from corner1
// (smaller x and y) to corner2, appends p1 when it lies inside (borders included), each
// crossing of the segment with the rectangle's edges, then p2 when it lies inside. A point
// found twice (an end on a border, a crossing through a corner) is kept once. Two points
// are ordered by their distance from p1, nearer first.
void combinePathPoints(QVector<QPointF>& points, const QPointF& p1, const QPointF& p2, const QPointF& corner1,
                       const QPointF& corner2);

// The stops, meant for 0..1, placed into [from, to] of a linear gradient over 0..1: a stop
// at p moves to from + p * (to - from). The result is sorted, lies inside [0, 1] (a window
// reaching beyond the unit range is cut there, with the colour the palette has at the
// cut), and holds at least one stop. With oneSided the unit range below `from` shows the
// first colour; without it the palette runs back down from `from` as a mirror image, so
// that values on either side of the window's start (signed amplitudes) get the same
// colours. A window that is empty, reversed or not finite gives the stops unchanged.
QGradientStops fitGradientStops(const QGradientStops& stops, double from, double to, bool oneSided);

} // namespace hmi
