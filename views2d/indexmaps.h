#pragma once
// The lookup tables and scales a view kind computes before it paints: index maps from
// pixels to data (line x S + sample), coordinate maps from data to pixels, the amplitude
// map of the A-scan kinds and the scale fields of the line-grid, scale-pair and
// line-position layouts. Each builder is plain arithmetic on the records (only the two
// that use the unit preference read the tree, under its lock).
//
//     image.indexMap.resize(width * height);
//     segmentedMapColumns(grid, image);
//
// The builders do not size the maps they fill (only segmentStarts): the view kind sizes
// indexMap to W x H, N or S entries and coordMap to 65536 for the amplitude map. A builder
// that would divide by zero, or would put a value into an int that is no number or lies
// beyond the int range, or finds a map too short or the layout missing, leaves its
// outputs as they were and answers false.

#include "views2d/datagrid.h"
#include "views2d/viewimage.h"

namespace hmi::views2d {

// Where the sample axis mark sits, as a share of the extent.
inline constexpr double sampleAxisMarkShare = 0.8;
// computeScalesWithUnit: amplitude codes per unit of the shown scale.
inline constexpr double unitScaleCodesPerUnit = 128.0;
// The first and last amplitude code a map covers.
inline constexpr int amplitudeCodeLowest = -32752;
inline constexpr int amplitudeCodeHighest = 32752;

// Image-sized index maps (W x H of the painter context's front image, rows first).
bool indexMapRowsByLine(const DataGrid& grid, ViewImage& image);
bool indexMapColumnsByLine(const DataGrid& grid, ViewImage& image);
// The same with segment starts; the ImageLength forms take the view line length as S.
bool segmentedMapColumns(const DataGrid& grid, ViewImage& image);
bool segmentedMapColumnsImageLength(const DataGrid& grid, ViewImage& image);
bool segmentedMapRows(const DataGrid& grid, ViewImage& image);
bool segmentedMapRowsImageLength(const DataGrid& grid, ViewImage& image);

// One-dimensional maps over the vector's current size.
bool sampleMapFromGrid(const DataGrid& grid, ViewImage& image);
bool sampleMapFromImage(const DataGrid& grid, ViewImage& image);
bool linearCoordMaps(const DataGrid& grid, ViewImage& image);
bool lineCoordMap(const DataGrid& grid, ViewImage& image);
// Then the line-grid layout's chained map, whose answer it gives.
bool coordMapFromExtent(const DataGrid& grid, ViewImage& image);
// The amplitude-to-pixel map of every code in the span and the sample-to-pixel map.
bool buildAmplitudeMaps(const DataGrid& grid, ViewImage& image);
// The amplitude axis's full scale in codes: the samples' own (the grid's full-scale code),
// so that 100 % on the axis is 100 % of what the instrument records. 0 for a grid whose
// full scale is no amplitude code.
int amplitudeFullScale(const DataGrid& grid);

// Grid points along the axis the grid's mode selects; 0 when the step gives none.
int gridPointCount(const DataGrid& grid);

// Line-grid scales.
bool computeLineGridScales(LineGridLayout& layout, const ViewImage& image);
bool setSampleAxisScale(ViewImage& image, double x);
bool lineGridFromAxis1(const DataGrid& grid, ViewImage& image);
bool lineGridFromAxis0(const DataGrid& grid, ViewImage& image);
bool lineGridImageLength(const DataGrid& grid, ViewImage& image);
bool lineGridSingleSample(const DataGrid& grid, ViewImage& image);
bool lineGridVisibleSamples(const DataGrid& grid, ViewImage& image);
bool lineGridFromRecord(const DataGrid& grid, ViewImage& image);
// A line is never drawn narrower than 3 pixels.
bool computeScrollingLineGrid(const DataGrid& grid, ViewImage& image);
bool computeRangeScales(const DataGrid& grid, ViewImage& image);
bool computeRangeScale(const DataGrid& grid, ViewImage& image);
bool computeScalesWithUnit(const DataGrid& grid, ViewImage& image);

} // namespace hmi::views2d
