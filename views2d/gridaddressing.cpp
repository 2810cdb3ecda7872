/*
 * Turns scan positions into grid cells, stores incoming lines at the place of their cell, and
 * writes one line's colours into a single pixel row or column. Both accumulate functions end in
 * one helper and differ only in the row length they pass; both fill functions share a template
 * whose parameter says which coordinate moves. The image layout carries the state between calls:
 * the line buffer, the remembered axis-1 cell and the window of the line written last.
 */
#include "views2d/gridaddressing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace hmi::views2d {

namespace {

// Rows and columns of the picture differ only in which coordinate runs along the line.
struct GridaddressingColumn
{
    static int length(int /*width*/, int height) { return height; }
    static QRgb* pixel(QImage& picture, int fixed, int along)
    {
        // The scan line is addressed as QRgb, so the picture must have 32 bits per pixel.
        return reinterpret_cast<QRgb*>(picture.scanLine(along)) + fixed;
    }
};

struct GridaddressingRow
{
    static int length(int width, int /*height*/) { return width; }
    static QRgb* pixel(QImage& picture, int fixed, int along)
    {
        return reinterpret_cast<QRgb*>(picture.scanLine(fixed)) + along;
    }
};

// The map and the colours are read through raw pointers without a range check: indexMap needs an
// entry for each pixel written, and each entry plus the colour offset must lie inside lineColours.
// fixed must lie inside the picture too.
template <typename Axis>
void gridaddressingFill(const ViewImage& image, QImage& picture, int fixed)
{
    // The picture and the image's front size may differ; the smaller extent bounds the loop.
    const int width = std::min(frontWidth(image), picture.width());
    const int height = std::min(frontHeight(image), picture.height());
    const int count = Axis::length(width, height);
    if (image.lineColours.isEmpty()) {
        for (int i = 0; i < count; ++i)
            *Axis::pixel(picture, fixed, i) = image.background;
        return;
    }
    const int offset = image.layout ? image.layout->colourOffset : 0;
    const QRgb* colours = image.lineColours.constData() + offset;
    const int* map = image.indexMap.constData();
    for (int i = 0; i < count; ++i)
        *Axis::pixel(picture, fixed, i) = colours[map[i]];
}

// Row length r: the view's line length or the grid's samples per line.
void gridaddressingAccumulate(const DataGrid& grid, ViewImage& image, const qint16* line, int n, int r,
                              const qint16** output, int* outputCount)
{
    ImageLayout* layout = image.layout.get();
    if (!layout) {
        *output = nullptr;
        *outputCount = 0;
        return;
    }
    const int h = gridBinIndex(grid.position0, grid.first0, grid.step0);
    const int c = gridBinIndex(grid.position1, grid.first1, grid.step1);
    QVector<qint16>& buffer = layout->lineBuffer;
    // This comes before the axis-0 test, so a line outside the rows still clears the buffer when
    // its axis-1 cell is new. The remembered cell is only compared here, not stored: while it
    // differs from c, each call clears again.
    if (c != layout->rememberedCell1) {
        const qint64 clearCount = std::min<qint64>(qint64(std::max(grid.count0, 0)) * std::max(grid.samplesPerLine, 0),
                                                   buffer.size());
        std::fill_n(buffer.data(), clearCount, qint16(0));
    }
    // A cell index from a position that is no number is no row at all; one outside the
    // rows (grid fields that disagree with each other) is held to the nearest row, and
    // the line to its row and the row to the buffer, so nothing lands outside it.
    if (!gridContains(grid.position0, grid.first0, grid.last0, grid.step0) || h < 0 || r <= 0 || grid.count0 <= 0) {
        clearLineWindow(output, outputCount, *layout);
        return;
    }
    // With 4 rows of 100 samples and a buffer of 400, cell 2 starts at offset 200, and at most 100
    // samples are copied there.
    const int row = std::min(h, grid.count0 - 1);
    const qint64 rowOffset = qint64(row) * r;
    const qint64 total = std::min<qint64>(qint64(grid.count0) * r, buffer.size());
    if (rowOffset >= total || rowOffset > INT_MAX) {
        clearLineWindow(output, outputCount, *layout);
        return;
    }
    setLineWindow(*layout, row, int(rowOffset), r - 1);
    // A line shorter than its row leaves the rest of the row as it was.
    const qint64 copied = std::min<qint64>({qint64(std::max(n, 0)), qint64(r), total - rowOffset});
    if (copied > 0 && line)
        std::memcpy(buffer.data() + rowOffset, line, size_t(copied) * sizeof(qint16));
    *output = buffer.constData();
    *outputCount = int(total);
}

} // namespace

bool gridContains(double p, double first, double last, double step)
{
    // With first 0, last 10 and step 2 the margin is 1, so positions from -1 up to but not
    // including 11 are inside.
    const double margin = gridCellMargin * step;
    return p >= first - margin && p < last + margin;
}

int gridBinIndex(double p, double first, double step)
{
    // With first 0 and step 2, position 2.9 gives 3.9 / 2 = 1.95 and so cell 1, while 3.0 gives
    // cell 2.
    const double cell = std::trunc((p - (first - gridCellMargin * step)) / step);
    if (!(cell >= double(INT_MIN) && cell <= double(INT_MAX)))
        return -1;
    return int(cell);
}

int segmentLength(int n, int total, const QVector<int>& starts, int s)
{
    // Starts 0, 3, 3 with a total of 8 give the lengths 3, 1 and 5; the middle one is 0 before it
    // is raised to 1.
    const int length = s == n - 1 ? total - starts.at(n - 1) : starts.at(s + 1) - starts.at(s);
    return length <= 0 ? 1 : length;
}

void fillImageColumn(const ViewImage& image, QImage& picture, int column)
{
    gridaddressingFill<GridaddressingColumn>(image, picture, column);
}

void fillImageRow(const ViewImage& image, QImage& picture, int row)
{
    gridaddressingFill<GridaddressingRow>(image, picture, row);
}

bool clearPendingAndTestRun(int k, const QVector<int>& map, QVector<char>& pending)
{
    // Cleared before the scan, because k itself belongs to the run that is tested.
    pending[k] = 0;
    const int value = map.at(k);
    // For the map 0, 0, 1, 1, 1 and k = 3 the run is 2 to 4, so the flags at 2 and 4 decide.
    // pending must be at least as long as the map.
    int first = k;
    while (first > 0 && map.at(first - 1) == value)
        --first;
    int last = k;
    while (last + 1 < map.size() && map.at(last + 1) == value)
        ++last;
    for (int i = first; i <= last; ++i)
        if (pending.at(i))
            return false;
    return true;
}

void accumulateLine(const DataGrid& grid, ViewImage& image, const qint16* line, int n, const qint16** output,
                    int* outputCount)
{
    gridaddressingAccumulate(grid, image, line, n, image.viewLineLength, output, outputCount);
}

void accumulateLineGridLength(const DataGrid& grid, ViewImage& image, const qint16* line, int n,
                              const qint16** output, int* outputCount)
{
    gridaddressingAccumulate(grid, image, line, n, grid.samplesPerLine, output, outputCount);
}

// lastSample is inclusive, which is why the caller passes the row length less one.
void setLineWindow(ImageLayout& layout, int row, int offset, int lastSample)
{
    layout.currentRow = row;
    layout.firstChangedRow = row;
    layout.lastChangedRow = row;
    layout.currentRowOffset = offset;
    layout.firstChangedSample = 0;
    layout.lastChangedSample = lastSample;
}

void clearLineWindow(const qint16** output, int* outputCount, ImageLayout& layout)
{
    *output = nullptr;
    *outputCount = 0;
    // Row and offset -1 mark that there is no current line; the changed rows and samples keep
    // their earlier values.
    layout.currentRow = -1;
    layout.currentRowOffset = -1;
}

} // namespace hmi::views2d
