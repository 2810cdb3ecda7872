#pragma once
// The value interval that the shown pixels of an axis cover, for the rulers and scales of
// the 2D views: positions along a scan axis, times and sound paths along the samples,
// amplitudes, line numbers and pixel extents. Every member has the same signature, so a
// view kind keeps one per axis as a pointer:
//
//     AxisRange range = axisValueRange;
//     float lower = 0, upper = 0;
//     range(grid, image, lower, upper);
//
// A member writes both outputs or neither: where the records give a zero divisor, or a
// value that is no number, the outputs keep what they held. Members that do not read the
// grid accept any grid.

#include "views2d/datagrid.h"
#include "views2d/viewimage.h"

namespace hmi::views2d {

using AxisRange = void (*)(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);

// A cell reaches this share of a step beyond its point; times are distances over this
// share of the velocity (there and back).
inline constexpr double axisRangeMargin = 0.5;
// amplitudeRangeScaled: the full-scale code shows as this value.
inline constexpr double amplitudeFullScalePercent = 100.0;
// sampleAxisRange starts this many samples into the line.
inline constexpr double sampleAxisStartSamples = 1.0;
// followingWindowRange keeps the position at this share of the window, and treats a
// window this close to the grid's end as at the end.
inline constexpr double followingWindowShare = 0.5;
inline constexpr double followingWindowEndTolerance = 1.0e-6;

// [first0 - margin, last0 + margin] of axis 0.
void axisValueRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// With the mode flag set and axis mode 1 or 2 the axis range; axis mode 2 with the flag
// clear the layout's line times; otherwise nothing.
void axisValueRangeByMode(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void layoutLineTimeRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void visibleLineTimeRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void lineEndTime(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void visibleLineRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void amplitudeRangeScaled(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// In the unit of the preferences (reads the tree under its lock).
void amplitudeRangeInUnits(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// [1, N] for numbered lines, else the first and last line value.
void lineAxisRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// The same for a picture that lays the lines out in equal bands: its ends half a line's
// step beyond, so that each line's value stands at its band's middle.
void lineBandRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// The unit code of an axis lineAxisRange spans: degrees (hmi::Degrees) where its values
// are the laws' beam angles (a scan of kind 0), else law numbers (unit code 47).
int lineAxisUnit(const DataGrid& grid);
void lineAxisRangeReversed(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void layoutPairRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void pixelRangeToValueRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper,
                            bool withoutExtra);
void visibleSampleValueRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// A sound path (mm, as the sample axis ranges give it) as the sample axis reads under the
// grid's axis step setting: 0 the path there and back, 1 the path, 2 the time there and
// back and 3 the time of the path, both in µs at the grid's velocity (m/s). False, the
// value untouched, for a velocity that gives no time.
bool sampleAxisValue(const DataGrid& grid, double& value);
void sampleAxisRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void horizontalPixelRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void horizontalPixelRangeExact(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void horizontalPixelRangeShifted(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void horizontalPixelRangeAtPosition(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void verticalPixelRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// [0, width] for orientations 0 and 1, [0, height] for 2 and 3.
void imageExtentRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// The window of the visible extent following the current position on axis 0 (scrolling
// views); also sets the line-grid layout's first line.
void followingWindowRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);

// The members below read the parameter tree under its lock, through the grid's file, scan
// and view ids; where the tree does not give a range they write nothing.
// The value source of the grid's file and scan at 0 and at 1; an error logged when there
// is none.
void valueSourceRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// Sectorial views: the horizontal extent at the sample axis's start, from the angles of
// line 0 and of the image's last line (held to the lines there are) and the exit points
// of the first and last sound paths. An error logged when the scan's paths are not one
// per line.
void sectorRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
// The box of the cursor the grid's view follows: x from its points 0 and 2, y from its
// points 0 and 1 (the points in the scan's frame). Without that cursor or point the X
// range stays silent and the Y range logs an error.
void cursorPointRangeX(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);
void cursorPointRangeY(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);

} // namespace hmi::views2d
