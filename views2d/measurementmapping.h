#pragma once
// Where a measured point (a cursor point's node) lies in a 2D view's image: one routine per
// group of view kinds, each the plain arithmetic of its kinds over plain inputs (the
// point's values, the view's DataGrid and ViewImage, the line-grid scales and, for some,
// an interval the view reads from the tree), and a tree form that reads the point under the
// tree lock and hands it on. A view kind's measurementToPixel calls its routine:
//
//     int x = -1, y = -1;
//     if (pixelOfSectorScan(*point, grid(), image(), x, y))
//         mirrorPixel(x, y);
//
// The routines write only x and y, and only once every input is read; each answers whether
// it wrote them. Where an input gives no pixel (an orientation the routine does not lay
// out, a zero-length interval or scale, an unset interval, a line without an angle, a
// value that is no number or no int) x and y keep what the caller passed in. Pixels are truncated toward zero after adding one half, except where
// a routine rounds to nearest as qRound does.
//
// The tree forms take the tree lock for the whole read and let the model's lookup
// exceptions (hmi::Exception) pass, x and y untouched then.

#include "views2d/datagrid.h"
#include "views2d/viewimage.h"

#include <limits>

namespace hmi::model {
class CursorMeasurements;
}

namespace hmi::views2d {

// What the routines read of a measured point.
struct MeasurementValues
{
    // The line (focal law) and the sample along it; the sample counts only with its flag.
    int line = 0;
    int sample = 0;
    bool sampleFlag = false;
    // In the display unit.
    double amplitude = 0.0;
    // The grid point along the scanning axis.
    int scanIndex = 0;
    // The point in the scan's plane: the lateral coordinate and the depth.
    double first = 0.0;
    double second = 0.0;
    // Added to the first coordinate by the views that show it relative to a reference.
    double firstOffset = 0.0;
    // A value on the grid's axis 0.
    double axis0Position = 0.0;
    double soundPath = 0.0;

    int flaggedSample() const { return sampleFlag ? sample : 0; }
};

// The point's values: line pathIndex, sample stepIndex with flag hasData, amplitude
// unitScaledValue, scan index yIndex (the cell along the encoder's scan axis), first and
// second coordinates the x and the z (depth) of scanPoint, offset referenceX, axis-0
// position pointY, sound path pathDistance. Takes the tree lock.
MeasurementValues readMeasurementValues(const hmi::model::CursorMeasurements& point);

// The line-grid scales the routines place lines and samples with.
struct LineScales
{
    double firstLine = 0.0;
    double firstSample = 0.0;
    double samplesPerPixel = 0.0;
    double linesPerPixel = 0.0;
    double pixelsPerLine = 0.0;
};

// The scales of the image's line-grid layout; false, scales untouched, without one.
bool lineScalesOf(const ViewImage& image, LineScales& scales);
// The scales of lines laid side by side, each a band of acrossExtent / lines pixels, their
// values along alongExtent pixels (the first line and value at 0); false, scales
// untouched, for no lines, no values or no extent.
bool composedLineScales(int lines, int lineLength, int acrossExtent, int alongExtent, LineScales& scales);

// A closed interval of values; unset (no number) until a reader writes both ends.
struct ValueInterval
{
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
};

// The building blocks, each false (out untouched) where it gives no int.
// u(s) = trunc((s - first sample) / samples per pixel + 1/2).
bool samplePixel(const LineScales& scales, double sample, int& out);
// v(l) = trunc((l - first line) / lines per pixel + pixels per line / 2 + 1/2).
bool linePixel(const LineScales& scales, double line, int& out);
// vd(j) = trunc(j / lines per pixel + pixels per line / 2 + 1/2).
bool scanPixelByDivision(const LineScales& scales, double scanIndex, int& out);
// vm(j) = trunc(j x pixels per line + pixels per line / 2 + 1/2).
bool scanPixelByMultiplication(const LineScales& scales, double scanIndex, int& out);
// trunc(extent x (value - low) / (high - low)) and the same rounded as qRound rounds.
bool fractionPixel(int extent, double value, const ValueInterval& interval, int& out);
bool fractionPixelRounded(int extent, double value, const ValueInterval& interval, int& out);

// How placeByOrientation turns the image around a pixel: not at all, or as the path scan
// mirrors its own pixels (orientation 1 both axes, 2 only x, 3 only y).
enum class PixelMirror { None, ByOrientation };

// The one placement of the routines: lineAxis lies along x and otherAxis along y for
// orientations 0 and 1, the other way round for 2 and 3; mirrored within width x height
// when asked. False, x and y untouched, for any other orientation.
bool placeByOrientation(int orientation, int lineAxis, int otherAxis, int& x, int& y,
                        PixelMirror mirror = PixelMirror::None, int width = 0, int height = 0);
// The path scan's mirror of a pixel within width x height (its own inverse); false, x and
// y untouched, where the result is no int.
bool mirrorByOrientation(int orientation, int width, int height, int& x, int& y);

// --- the routines over plain inputs ----------------------------------------------------------

// Line and flagged sample on the line grid: 0, 1 (u, v); 2, 3 (v, u).
bool pixelOfLineSample(const MeasurementValues& m, const ViewImage& image, const LineScales& scales, int& x, int& y);
// The grid point the line passed through the measured point at (first - sin(angle) x sound
// path over the axis the grid's mode selects), with the flagged sample; mirrors by itself.
bool pixelOfPathScanSample(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                           const LineScales& scales, int& x, int& y);
// The scan index by division with the flagged sample, or, while the grid takes positions
// from the length, with the second coordinate's share of scanLength.
bool pixelOfScanSample(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                       const LineScales& scales, double scanLength, int& x, int& y);
// The scan index's line pixel with the sample the depth gives along the line.
bool pixelOfScanDepth(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                      const LineScales& scales, int& x, int& y);
// The first coordinate over the sector interval and the axis-0 position over the grid's
// axis-0 cells, both rounded.
bool pixelOfSectorScan(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                       const ValueInterval& sector, int& x, int& y);
// The scan index by multiplication with the chosen coordinate (span.low at point 0 of the
// followed cursor, span.high at point 3) over the span.
bool pixelOfScanCursorSpan(const MeasurementValues& m, double coordinate, const DataGrid& grid,
                           const ViewImage& image, const LineScales& scales, const ValueInterval& span, int& x,
                           int& y);
// The scan index as the pixel itself, with the flagged sample from the image's first
// visible sample on; every orientation but 0 and 1 as 2 and 3.
bool pixelOfRawScanShiftedSample(const MeasurementValues& m, const ViewImage& image, const LineScales& scales,
                                 int& x, int& y);
bool pixelOfRawScanCursorSpan(const MeasurementValues& m, double coordinate, const ViewImage& image,
                              const ValueInterval& span, int& x, int& y);
bool pixelOfRawScanSector(const MeasurementValues& m, const ViewImage& image, const ValueInterval& sector, int& x,
                          int& y);
// The offset first coordinate over the scan's index extent, the scan index by
// multiplication; the merged views read the extent from the sample positions of the
// scan's paths or from its path-list extent, each widened by the encoder's index axis.
bool pixelOfScanExtent(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                       const LineScales& scales, const ValueInterval& extent, int& x, int& y);
// The A-scan: the sample through indexMap (0 before it, the image's extent - 1 past it),
// the amplitude's code through coordMap (kept where the map has no entry), clamped into
// the image; Turned exchanges the axes.
bool pixelOfAScanPoint(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image, bool withoutExtra,
                       int& x, int& y);
bool pixelOfAScanPointTurned(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                             bool withoutExtra, int& x, int& y);

// The A-scan's amplitude code of a point's amplitude a (in the display unit, whose full
// scale is the unit factor F) is qRound(a / F x the samples' full scale), as the amplitude
// axis counts its full scale (amplitudeFullScale, indexmaps.h).

// --- the tree forms ----------------------------------------------------------------------------
// Each reads the point (and what its routine reads of the tree) under the tree lock, takes
// the scales from the image's line-grid layout (nothing without one where it needs them)
// and calls the routine above.

bool pixelOfLineSample(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       int& x, int& y);
bool pixelOfPathScanSample(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                           const ViewImage& image, int& x, int& y);
// scanLength: the scan's length, read by the caller; used only while the grid takes
// positions from the length.
bool pixelOfScanSample(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       double scanLength, int& x, int& y);
bool pixelOfScanDepth(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                      int& x, int& y);
// The sector interval is sectorRange's; nothing when it gives none.
bool pixelOfSectorScan(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       int& x, int& y);
// The span of the cursor the grid's view follows (points 0 and 3 in the scan's frame).
bool pixelOfScanCursorSpanFirst(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                const ViewImage& image, int& x, int& y);
bool pixelOfScanCursorSpanSecond(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                 const ViewImage& image, int& x, int& y);
bool pixelOfRawScanShiftedSample(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                 const ViewImage& image, int& x, int& y);
bool pixelOfRawScanCursorSpanFirst(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                   const ViewImage& image, int& x, int& y);
bool pixelOfRawScanCursorSpanSecond(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                    const ViewImage& image, int& x, int& y);
bool pixelOfRawScanSector(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                          int& x, int& y);
// extent: the scan's index extent, read by the caller (see pixelOfScanExtent above).
bool pixelOfScanExtent(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       const ValueInterval& extent, int& x, int& y);
bool pixelOfAScanPoint(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       bool withoutExtra, int& x, int& y);
bool pixelOfAScanPointTurned(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                             const ViewImage& image, bool withoutExtra, int& x, int& y);

// The span of a coordinate (0 the lateral, 2 the depth) over points 0 and 3 of the cursor
// the grid's view follows. Takes the tree lock; throws the model's not-found exception
// when the file, view, cursor or point is missing.
ValueInterval followedCursorSpan(const DataGrid& grid, int axis);

} // namespace hmi::views2d
