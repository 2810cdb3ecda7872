#pragma once
// The pixel of a data point, for cursors, overlays and curves: an A-scan point (sample,
// amplitude), a grid point (line, sample) in its three layouts, and a line position. The
// routines read the maps and scales the index-map builders computed; only beamPointToPixel
// reads the parameter tree. Each writes a pixel
// (x, y) through its first argument, unless it returns a single coordinate.
//
//     QPoint pixel;
//     gridPointToPixel(pixel, grid, image, line, sample);
//
// Every conversion to int adds one half (the pixel centre) and truncates toward zero. A
// conversion whose scale is zero, or whose result is no finite int, leaves its output as
// it was.

#include "views2d/datagrid.h"
#include "views2d/viewimage.h"

#include <QPoint>

namespace hmi::views2d {

// Added before truncation: a value lands on its nearest pixel.
inline constexpr double pixelCentre = 0.5;

// The pixel of sample k through indexMap (offsets of the A-scan layout; the extra offset
// unless withoutExtra): limit - 1 beyond the map's end, 0 before its start.
int sampleToPixel(int k, const ViewImage& image, int limit, bool withoutExtra);
// The pixel of an amplitude through coordMap, the amplitude held to the code span; 0
// when the map has no entry for it.
int amplitudeToPixel(int amplitude, const ViewImage& image);
void ascanPointToPixel(QPoint& out, const ViewImage& image, int amplitude, int sample, bool withoutExtra);
void ascanPointToPixelTurned(QPoint& out, const ViewImage& image, int amplitude, int sample, bool withoutExtra);

// Grid points through the line-grid layout.
void gridPointToPixel(QPoint& out, const DataGrid& grid, const ViewImage& image, int line, int sample);
// Orientation 0: (v, u); 1: (W - v, H - u); 2: (W - u, H - v); 3: (u, v).
void gridPointToPixelMirrored(QPoint& out, const DataGrid& grid, const ViewImage& image, int line, int sample);
void gridPointToPixelShifted(QPoint& out, const ViewImage& image, int line, int sample);

// The pixel of a line across the visible line range: x for orientations 0 and 1, y for
// 2 and 3, the other coordinate -1; (-1, -1) for other orientations and for a visible
// range that gives no divisor.
void linePositionToPixel(QPoint& out, const ViewImage& image, double line);

// The pixel of a sample along a line's sound path, for sectorial and other path views: the
// path of that line in the grid's scan (read under the tree lock), its points at the start
// and at the end of the scan's sample axis (held to the path's ends), and the sample's
// share of the way between them, over the image's scales and offsets. (0, 0) for a line
// outside the grid, and, with an error logged, when the scan's paths are not one per line.
// The lookups of the file and the scan throw what they throw (hmi::Exception).
void beamPointToPixel(QPoint& out, const DataGrid& grid, const ViewImage& image, int line, int sample);

} // namespace hmi::views2d
