#pragma once
// The addressing layer the drawing routines share: the grid cell of a scan position,
// segment lengths over segment starts, one pixel row or column of the picture written
// from the current line's colours, the tests that tell whether a pixel's lines have all
// arrived, and the line callbacks that copy an incoming line into the line buffer.
//
//     if (gridContains(p, grid.first0, grid.last0, grid.step0))
//         row = gridBinIndex(p, grid.first0, grid.step0);
//
// A cell reaches half a step to either side of its grid point.

#include "views2d/datagrid.h"
#include "views2d/viewimage.h"

#include <QImage>
#include <QVector>

namespace hmi::views2d {

// The share of a step that a grid cell reaches beyond its point, on either side.
inline constexpr double gridCellMargin = 0.5;

// p in [first - margin, last + margin); false when any operand is no number.
bool gridContains(double p, double first, double last, double step);
// The cell of p, truncated toward zero (a quotient between -1 and 0 is cell 0); -1 when
// the quotient is no finite int (a zero step).
int gridBinIndex(double p, double first, double step);

// The length of segment s of n (at least 1): up to the next start, the last up to total.
int segmentLength(int n, int total, const QVector<int>& starts, int s);

// Writes the current line's colours (lineColours from the layout's colour offset, through
// indexMap) into one pixel column or row of the picture; the background colour when the
// line has no colours.
void fillImageColumn(const ViewImage& image, QImage& picture, int column);
void fillImageRow(const ViewImage& image, QImage& picture, int row);

// Whether every line that pixel segment s stands for has arrived: line hi and every line
// strictly between lo and hi (see the segment starts). s is the column and n the width
// when the lines run along x, else the row and the height. A line has arrived when its
// entry's sample buffer (first member) is set. With one segment the whole list is tested.
template <typename Lines>
bool segmentLinesPresent(const ViewImage& image, bool linesAlongX, const Lines& lines, int row, int column,
                         int width, int height)
{
    const int s = linesAlongX ? column : row;
    const int n = linesAlongX ? width : height;
    int lo = -1;
    int hi = int(lines.size()) - 1;
    if (n > 1) {
        if (s == n - 1) {
            lo = image.segmentStarts.at(s - 1);
        } else if (s == 0) {
            lo = 0;
            hi = image.segmentStarts.at(0);
        } else {
            lo = image.segmentStarts.at(s - 1);
            hi = image.segmentStarts.at(s);
        }
    }
    if (hi < 0 || hi >= int(lines.size()) || !lines.at(hi).first)
        return false;
    for (int i = lo + 1; i < hi; ++i)
        if (!lines.at(i).first)
            return false;
    return true;
}

// Clears pending[k]; true when no flag of the run of equal map entries around k is set.
bool clearPendingAndTestRun(int k, const QVector<int>& map, QVector<char>& pending);

// Copies an incoming line into the layout's line buffer at the row of its axis-0 cell
// (row length the view line length); a line in a new axis-1 cell first clears the buffer.
// The line is cut to the row and the row to the buffer. Outputs the buffer and its size,
// or null and 0 when the line lies outside the grid on axis 0.
void accumulateLine(const DataGrid& grid, ViewImage& image, const qint16* line, int n, const qint16** output,
                    int* outputCount);
// The same with the grid's samples per line as the row length.
void accumulateLineGridLength(const DataGrid& grid, ViewImage& image, const qint16* line, int n,
                              const qint16** output, int* outputCount);

void setLineWindow(ImageLayout& layout, int row, int offset, int lastSample);
void clearLineWindow(const qint16** output, int* outputCount, ImageLayout& layout);

} // namespace hmi::views2d
