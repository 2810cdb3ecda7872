/*
 * Turns a scan's grid record and the size and orientation of a view's image into the lookup tables
 * and scales that place lines, samples and amplitude codes on pixels. One family of builders
 * stores counts and scales in the layout variant hung on the image; the other fills indexMap,
 * coordMap and segmentStarts, several of them from those stored values, so the scales must be
 * computed before the maps that read them. A data index is line x line length + sample. Bounds are
 * tested in double before values are cast to int. A false result means something could not be
 * computed, though counts or an independent second result may already be stored.
 */
#include "views2d/indexmaps.h"

#include "views2d/pixelmath_p.h"

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

using pixelmath::finite;
using pixelmath::truncated;

namespace {

// Which of E (the line extent) and E' an orientation takes from the view image.
int indexmapsExtent(const ViewImage& image)
{
    // Orientations 0 and 1 space the lines over the width. Any other value, even one outside 0..3,
    // falls to the height, so a caller that must refuse unknown orientations has to test for them
    // itself.
    return image.orientation == 0 || image.orientation == 1 ? image.width : image.height;
}

// The partner of indexmapsExtent: the pixels across the lines, on which samples or codes are
// spread. Both must split the orientations the same way, or the two scales would share one image
// side.
int indexmapsCrossExtent(const ViewImage& image)
{
    return image.orientation == 0 || image.orientation == 1 ? image.height : image.width;
}

// Guards the casts to int below: converting a double outside the int range is undefined in C++.
// NaN and infinities fail too, so a zero divisor upstream ends here as a false result.
bool indexmapsFitsInt(double magnitude)
{
    return finite(magnitude) && std::fabs(magnitude) <= double(INT_MAX);
}

// AlongRows: the pixel row picks the line and the pixel column the sample. AlongColumns: the
// column picks the line and the row the sample.
enum class IndexmapsLines { AlongRows, AlongColumns };
enum class IndexmapsOrder { DivideFirst, Segmented };

// The image-sized maps differ in the axis the lines run along and in the order of the
// operations (i x (N / H) divides first, i / H x N multiplies the quotient); the order
// is part of the result.
template <IndexmapsLines lines, IndexmapsOrder order>
bool indexmapsImageSized(ViewImage& image, int lineCount, int lineLength)
{
    // The map must already hold width x height entries; it is not resized here. The product is
    // taken in 64 bits so that a large image cannot overflow the comparison.
    const int width = frontWidth(image);
    const int height = frontHeight(image);
    if (width < 0 || height < 0 || image.indexMap.size() < qint64(width) * height)
        return false;
    // The largest entry is below (N + 1) x S.
    if (!indexmapsFitsInt((std::fabs(double(lineCount)) + 1.0) * std::fabs(double(lineLength))))
        return false;
    const double n = lineCount;
    const double s = lineLength;
    const double w = width;
    const double h = height;
    constexpr bool segmented = order == IndexmapsOrder::Segmented;
    if (segmented) {
        // One start per line-carrying pixel: the line shown there, truncated. With 4 columns and
        // 10 lines the starts are 0, 2, 5 and 7. They use the same i / H x N order as the
        // segmented map, so both name the same line for a pixel.
        const int count = lines == IndexmapsLines::AlongColumns ? width : height;
        // Without rows the row builders have no line-carrying pixel; the column builders
        // still have one per column.
        const int entries = height == 0 && lines == IndexmapsLines::AlongRows ? 0 : count;
        image.segmentStarts.resize(entries);
        for (int k = 0; k < entries; ++k)
            image.segmentStarts[k] = int(k / double(count) * n);
    }
    // Comes after the segment starts, which are resized even for an empty image, and before the
    // divisions by the width and height.
    if (height == 0 || width == 0)
        return true;
    int* map = image.indexMap.data();
    for (int i = 0; i < height; ++i) {
        int* row = map + qint64(i) * width;
        if (lines == IndexmapsLines::AlongRows) {
            if (order == IndexmapsOrder::DivideFirst) {
                // The line is truncated before it is multiplied by S, so a row stays on one line.
                // With 10 lines on 4 rows and 100 samples on 8 columns, row 1 starts at 2 x 100 =
                // 200, and column 3 adds 37.5, giving 237.
                const double base = std::trunc(i * (n / h)) * s;
                const double step = s / w;
                for (int j = 0; j < width; ++j)
                    row[j] = int(base + j * step);
            } else {
                // Line and sample are truncated separately here, and the product is in int; the
                // bound tested at the top keeps it in range.
                const int base = int(i / h * n) * lineLength;
                for (int j = 0; j < width; ++j)
                    row[j] = base + int(j / w * s);
            }
        } else {
            if (order == IndexmapsOrder::DivideFirst) {
                // The sample depends on the row alone, so it is computed once per row, while the
                // line is found again for each column.
                const int sample = int(i * (s / h));
                const double step = n / w;
                for (int j = 0; j < width; ++j)
                    row[j] = lineLength * int(j * step) + sample;
            } else {
                const int sample = int(i / h * s);
                for (int j = 0; j < width; ++j)
                    row[j] = int(j / w * n) * lineLength + sample;
            }
        }
    }
    return true;
}

// Lets the callers pass the line count without a layout variable of their own. They test for the
// layout first, so the 0 stands in only for an absent one.
int indexmapsLayoutLines(const ViewImage& image)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    return layout ? layout->totalLineCount : 0;
}

// indexMap[i] = trunc(i x (S / size)) over the map's own size.
bool indexmapsSampleMap(ViewImage& image, int lineLength)
{
    QVector<int>& map = image.indexMap;
    if (map.isEmpty())
        return true;
    // Spreads one line's samples over the map: 1000 samples on 400 entries give a factor of 2.5,
    // so entry 3 holds sample 7. The empty map has returned already, which keeps the divisor from
    // being zero.
    const double factor = lineLength / double(map.size());
    if (!indexmapsFitsInt(factor * map.size()))
        return false;
    int* entries = map.data();
    for (int i = 0; i < map.size(); ++i)
        entries[i] = int(i * factor);
    return true;
}

// map[i] = trunc(a + b x i) when both ends fit an int (the values between then do too).
bool indexmapsLinear(QVector<int>& map, double a, double b)
{
    // Tested first because the last index, size - 1, would be -1 for an empty map.
    if (map.isEmpty())
        return true;
    if (!indexmapsFitsInt(a) || !indexmapsFitsInt(a + b * (map.size() - 1)))
        return false;
    int* entries = map.data();
    for (int i = 0; i < map.size(); ++i)
        entries[i] = int(a + b * i);
    return true;
}

// Shared start of the line grid builders: shows the grid from its first line and sample, then
// derives the scales from the counts just stored. The counts stay stored when the scales fail.
// Callers may replace lineCount afterwards without harming the scales, which come from
// totalLineCount.
bool indexmapsLineGrid(const DataGrid& grid, ViewImage& image, int lines, int lineLength)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    layout->firstLine = 0;
    layout->firstSample = 0;
    layout->lineCount = lines;
    layout->totalLineCount = lines;
    layout->lineLength = lineLength;
    Q_UNUSED(grid);
    return computeLineGridScales(*layout, image);
}

// The grid point count, or false when the step gives none that is an int.
bool indexmapsGridPointCount(const DataGrid& grid, int& count)
{
    // Axis 1 is counted only when axisMode is 2 and modeFlag is 0. Both ends of the axis count,
    // hence the + 1: from 0 to 10 in steps of 2.5 there are 5 points.
    const int axis = grid.axisMode == 2 && grid.modeFlag == 0 ? 1 : 0;
    return truncated((grid.axisLast(axis) - grid.axisFirst(axis)) / grid.axisStep(axis) + 1.0, count);
}

} // namespace

// Takes the line count from the grid but the line length from the layout, so a line grid builder
// must have set lineLength before this runs.
bool indexMapRowsByLine(const DataGrid& grid, ViewImage& image)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    return layout
        && indexmapsImageSized<IndexmapsLines::AlongRows, IndexmapsOrder::DivideFirst>(image, grid.lineCount,
                                                                                       layout->lineLength);
}

bool indexMapColumnsByLine(const DataGrid& grid, ViewImage& image)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    return layout
        && indexmapsImageSized<IndexmapsLines::AlongColumns, IndexmapsOrder::DivideFirst>(image, grid.lineCount,
                                                                                          layout->lineLength);
}

// Reads both the line count and the line length from the layout, unlike indexMapColumnsByLine, and
// also refills segmentStarts with one entry per column.
bool segmentedMapColumns(const DataGrid& /*grid*/, ViewImage& image)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    return layout
        && indexmapsImageSized<IndexmapsLines::AlongColumns, IndexmapsOrder::Segmented>(
               image, layout->totalLineCount, layout->lineLength);
}

// The same map with viewLineLength as the distance between lines, for data whose lines have the
// image's own length; the layout supplies only the line count.
bool segmentedMapColumnsImageLength(const DataGrid& /*grid*/, ViewImage& image)
{
    return layoutOf<LineGridLayout>(image)
        && indexmapsImageSized<IndexmapsLines::AlongColumns, IndexmapsOrder::Segmented>(
               image, indexmapsLayoutLines(image), image.viewLineLength);
}

bool segmentedMapRows(const DataGrid& /*grid*/, ViewImage& image)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    return layout
        && indexmapsImageSized<IndexmapsLines::AlongRows, IndexmapsOrder::Segmented>(image, layout->totalLineCount,
                                                                                     layout->lineLength);
}

bool segmentedMapRowsImageLength(const DataGrid& /*grid*/, ViewImage& image)
{
    return layoutOf<LineGridLayout>(image)
        && indexmapsImageSized<IndexmapsLines::AlongRows, IndexmapsOrder::Segmented>(
               image, indexmapsLayoutLines(image), image.viewLineLength);
}

bool sampleMapFromGrid(const DataGrid& grid, ViewImage& image)
{
    return indexmapsSampleMap(image, grid.samplesPerLine);
}

bool sampleMapFromImage(const DataGrid& /*grid*/, ViewImage& image)
{
    return indexmapsSampleMap(image, image.viewLineLength);
}

// Fills coordMap downwards, so that higher entries get smaller coordinates, and indexMap upwards
// from 0. With codes 1 to 101 and a second scale of 2, coordMap starts at 198 and entry 10 holds
// 178. The scales come from an earlier builder for the same layout variant.
bool linearCoordMaps(const DataGrid& /*grid*/, ViewImage& image)
{
    const auto* layout = layoutOf<ScalePairLayout>(image);
    if (!layout)
        return false;
    const double a = layout->firstScale;
    const double b = layout->secondScale;
    const double top = b * (double(image.lastCode) - image.firstCode - 1.0);
    // Both maps are linear, so testing their end values covers what lies between. All tests come
    // before the first write: either both maps are written or neither is.
    if (!indexmapsFitsInt(top) || !indexmapsFitsInt(top - b * std::max(image.coordMap.size() - 1, 0))
        || !indexmapsFitsInt(a * std::max(image.indexMap.size() - 1, 0)))
        return false;
    QVector<int>& coords = image.coordMap;
    for (int i = 0; i < coords.size(); ++i)
        coords[i] = int(b * ((double(image.lastCode) - image.firstCode) - 1.0 - i));
    QVector<int>& indexes = image.indexMap;
    for (int i = 0; i < indexes.size(); ++i)
        indexes[i] = int(a * i);
    return true;
}

bool lineCoordMap(const DataGrid& grid, ViewImage& image)
{
    const auto* layout = layoutOf<LinePositionLayout>(image);
    const int n = grid.lineCount;
    if (!layout || n < 0 || image.indexMap.size() < n)
        return false;
    const double p = layout->pixelsPerLine;
    int offset = 0;
    const bool reversed = image.orientation == 1 || image.orientation == 3;
    if (!reversed && image.orientation != 0 && image.orientation != 2)
        return false;
    // Reversed: (N - i) x p - off, one line further than the mirror of the other
    // orientations; the drawing code relies on these values as they are.
    const double first = reversed ? double(n) - 1.0 - image.firstLine : double(image.firstLine);
    if (!truncated(first * p, offset))
        return false;
    const auto place = [&](int i) { return (reversed ? double(n - i) : double(i)) * p - offset; };
    if (n == 0)
        return true;
    if (!indexmapsFitsInt(place(0)) || !indexmapsFitsInt(place(n - 1)))
        return false;
    int* entries = image.indexMap.data();
    for (int i = 0; i < n; ++i)
        entries[i] = int(place(i));
    return true;
}

// Stretches coordMap over the line extent: 4 entries on 10 pixels hold 0, 2, 5 and 7. Then it
// hands over to the layout's chained builder, if one is set.
bool coordMapFromExtent(const DataGrid& grid, ViewImage& image)
{
    const int extent = image.orientation == 0 || image.orientation == 1 ? frontWidth(image) : frontHeight(image);
    QVector<int>& map = image.coordMap;
    if (!map.isEmpty()) {
        const double size = map.size();
        int* entries = map.data();
        for (int i = 0; i < map.size(); ++i)
            entries[i] = int(i / size * extent);
    }
    const auto* layout = layoutOf<LineGridLayout>(image);
    // The chained result becomes this one's, while coordMap stays written even if it is false. The
    // chained builder must not lead back here, or the calls would never end.
    if (layout && layout->chainedMap)
        return layout->chainedMap(grid, image);
    return true;
}

// Returns 0 for a full scale outside 1..amplitudeCodeHighest; buildAmplitudeMaps then has a zero
// span and leaves coordMap alone.
int amplitudeFullScale(const DataGrid& grid)
{
    return grid.fullScaleCode > 0 && grid.fullScaleCode <= amplitudeCodeHighest ? grid.fullScaleCode : 0;
}

// Fills coordMap from amplitude code to pixel and indexMap from sample to pixel. The halves are
// independent: if one cannot be computed its map keeps its old values, the other is still written,
// and the result is false.
bool buildAmplitudeMaps(const DataGrid& grid, ViewImage& image)
{
    const auto* layout = layoutOf<AScanLayout>(image);
    if (!layout)
        return false;
    bool written = true;
    const int m = amplitudeFullScale(grid);
    // With signedAmplitude 0 the range runs from -m to m, otherwise from 0 to m. For m = 100 and a
    // height of 201, the first case gives one pixel per code: code 100 at y 0, code 0 at y 100 and
    // code -100 at y 200.
    const int offset = grid.signedAmplitude == 0 ? -m : 0;
    const int span = m - offset;
    const bool alongY = image.orientation == 0 || image.orientation == 1;
    const bool alongX = image.orientation == 2 || image.orientation == 3;
    const double last = (alongY ? image.height : image.width) - 1.0;
    const double scale = span != 0 ? last / span : 0.0;
    const double largest = (double(amplitudeCodeHighest) + std::abs(offset)) * std::fabs(scale) + std::fabs(last);
    if (span != 0 && (alongX || alongY) && image.coordMap.size() >= 65536 && indexmapsFitsInt(largest)) {
        int* coords = image.coordMap.data();
        for (int s = amplitudeCodeLowest; s <= amplitudeCodeHighest; ++s) {
            const double pixel = std::round((s - offset) * scale);
            // The index is the code's 16-bit pattern, so -1 sits at 65535, which is why the map
            // needs 65536 entries. Along y the pixel is subtracted because y grows downwards.
            // Codes beyond full scale are not clamped and land outside the image.
            coords[quint16(qint16(s))] = int(alongY ? last - pixel : pixel);
        }
    } else {
        written = false;
    }
    const double p = layout->pixelsPerSample;
    int first = 0;
    const int samples = grid.samplesPerLine;
    if (samples >= 0 && image.indexMap.size() >= samples && truncated(image.firstSample * p, first)) {
        // indexmapsLinear fills a map's whole size, so a temporary of exactly the sample count is
        // built and copied over the front of indexMap; any entries behind it keep their values.
        QVector<int> map(samples);
        if (indexmapsLinear(map, -double(first), p))
            std::copy(map.cbegin(), map.cend(), image.indexMap.begin());
        else
            written = false;
    } else {
        written = false;
    }
    return written;
}

int gridPointCount(const DataGrid& grid)
{
    int count = 0;
    return indexmapsGridPointCount(grid, count) ? count : 0;
}

// Expects lineLength and totalLineCount to be set. An 800 x 600 image in orientation 0 with 200
// lines of 301 samples gives 4 pixels a line and, over the 300 steps between samples, 2 pixels a
// sample. On false the previous scales remain.
bool computeLineGridScales(LineGridLayout& layout, const ViewImage& image)
{
    const bool turned = image.orientation == 2 || image.orientation == 3;
    if (!turned && image.orientation != 0 && image.orientation != 1)
        return false;
    const double along = turned ? image.height : image.width;
    const double across = turned ? image.width : image.height;
    const double samples = double(layout.lineLength) - 1.0;
    const double lines = layout.totalLineCount;
    // A one-sample line, no lines or an empty image gives no scale.
    if (samples == 0.0 || lines == 0.0 || along == 0.0 || across == 0.0)
        return false;
    layout.samplesPerPixel = float(samples / across);
    layout.linesPerPixel = float(lines / along);
    layout.pixelsPerLine = float(along / lines);
    layout.pixelsPerSample = float(across / samples);
    return true;
}

// Replaces samplesPerPixel with x spread over the cross extent, so it must run after
// computeLineGridScales, which would overwrite it. The axis modes and the mark are set even when
// the scale fails.
bool setSampleAxisScale(ViewImage& image, double x)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    layout->sampleAxisModeA = 0;
    layout->sampleAxisModeB = 3;
    truncated(indexmapsExtent(image) * sampleAxisMarkShare, layout->markPosition);
    const double across = indexmapsCrossExtent(image);
    if (across == 0.0 || !finite(x / across))
        return false;
    layout->samplesPerPixel = float(x / across);
    return true;
}

bool lineGridFromAxis1(const DataGrid& grid, ViewImage& image)
{
    return indexmapsLineGrid(grid, image, grid.count1, grid.samplesPerLine);
}

bool lineGridFromAxis0(const DataGrid& grid, ViewImage& image)
{
    return indexmapsLineGrid(grid, image, grid.count0, grid.samplesPerLine);
}

bool lineGridImageLength(const DataGrid& grid, ViewImage& image)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    bool written = indexmapsLineGrid(grid, image, grid.count0, image.viewLineLength);
    // The call stands before "&& written" so that it runs even when the step before it failed; the
    // same holds for the point count in the return.
    written = setSampleAxisScale(image, 1.0) && written;
    // Overwrites lineCount with the number of grid points, while totalLineCount keeps count0, from
    // which the scales were computed.
    return indexmapsGridPointCount(grid, layout->lineCount) && written;
}

// A line length of 1 makes computeLineGridScales return false, so that result is dropped. The call
// still stores the counts; of the scales only samplesPerPixel is set, by the step after it.
bool lineGridSingleSample(const DataGrid& grid, ViewImage& image)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    // One sample per line has no sample scale of its own; the sample axis scale gives it.
    indexmapsLineGrid(grid, image, grid.count0, 1);
    bool written = setSampleAxisScale(image, image.viewLineLength);
    return indexmapsGridPointCount(grid, layout->lineCount) && written;
}

// Leaves firstLine and firstSample as they are. samplesPerPixel is computed again from the shown
// samples only: samples 100 to 700 on 300 pixels give 2.
bool lineGridVisibleSamples(const DataGrid& grid, ViewImage& image)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    layout->lineCount = grid.count0;
    layout->totalLineCount = grid.count0;
    layout->lineLength = grid.samplesPerLine;
    bool written = computeLineGridScales(*layout, image);
    const double across = image.orientation == 0 || image.orientation == 1 ? image.height : image.width;
    const double perPixel = (double(image.lastSample) - image.firstSample) / across;
    if (across != 0.0 && finite(perPixel))
        layout->samplesPerPixel = float(perPixel);
    else
        written = false;
    return indexmapsGridPointCount(grid, layout->lineCount) && written;
}

// Unlike computeLineGridScales it counts all samples, not the steps between them, and swaps the
// image sides. In orientation 0, 100 lines on a height of 400 give 4 pixels a line. An orientation
// outside 0..3 returns true with only the counts stored.
bool lineGridFromRecord(const DataGrid& grid, ViewImage& image)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    layout->lineCount = grid.lineCount;
    layout->totalLineCount = grid.lineCount;
    layout->lineLength = grid.samplesPerLine;
    layout->firstLine = 0;
    layout->firstSample = 0;
    const bool turned = image.orientation == 2 || image.orientation == 3;
    if (!turned && image.orientation != 0 && image.orientation != 1)
        return true;
    // Lines run along y here.
    const double acrossLines = turned ? image.height : image.width;
    const double alongLines = turned ? image.width : image.height;
    const double samples = grid.samplesPerLine;
    const double lines = grid.lineCount;
    if (samples == 0.0 || lines == 0.0 || acrossLines == 0.0 || alongLines == 0.0)
        return false;
    layout->samplesPerPixel = float(samples / acrossLines);
    layout->linesPerPixel = float(lines / alongLines);
    layout->pixelsPerLine = float(alongLines / lines);
    layout->pixelsPerSample = float(acrossLines / samples);
    return true;
}

// Gives each line a whole number of pixels, at least 3, and derives how many lines fit. It does
// not touch the line counts or the line length.
bool computeScrollingLineGrid(const DataGrid& grid, ViewImage& image)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    layout->sampleAxisModeA = 0;
    layout->sampleAxisModeB = 3;
    const int extent = indexmapsExtent(image);
    truncated(extent * sampleAxisMarkShare, layout->markPosition);
    bool written = true;
    const double across = indexmapsCrossExtent(image);
    const double perPixel = (double(image.lastSample) - image.firstSample) / across;
    if (across != 0.0 && finite(perPixel))
        layout->samplesPerPixel = float(perPixel);
    else
        written = false;
    const int n = grid.count0;
    if (n <= 0)
        return false;
    // An extent of 1000 with 150 lines rounds 6.67 up to 7 pixels, so 142 lines are visible; with
    // 400 lines the minimum of 3 pixels leaves 333 visible. This branch gives at least 4 pixels,
    // since extent / n exceeds 3.
    if (extent / 3.0 > n) {
        const int k = int(std::ceil(double(extent) / n));
        layout->pixelsPerLine = float(k);
        layout->visibleLineCount = extent / k;
        layout->linesPerPixel = float(1.0 / k);
    } else {
        layout->pixelsPerLine = 3.0f;
        layout->visibleLineCount = extent / 3;
        layout->linesPerPixel = float(1.0 / 3.0);
    }
    return written;
}

// Sets the pixels per line and per code that linearCoordMaps can read. N pixels have N - 1 steps,
// so 200 lines over 801 pixels give 4. Each scale fails on its own when its range is empty.
bool computeRangeScales(const DataGrid& /*grid*/, ViewImage& image)
{
    auto* layout = layoutOf<ScalePairLayout>(image);
    if (!layout)
        return false;
    const double lines = double(image.lastLine) - image.firstLine;
    const double codes = double(image.lastCode) - image.firstCode;
    bool written = true;
    if (lines != 0.0)
        layout->firstScale = float((indexmapsExtent(image) - 1.0) / lines);
    else
        written = false;
    if (codes != 0.0)
        layout->secondScale = float((indexmapsCrossExtent(image) - 1.0) / codes);
    else
        written = false;
    return written;
}

// Supplies the scale that lineCoordMap reads, kept in double; an empty line range leaves the old
// value.
bool computeRangeScale(const DataGrid& /*grid*/, ViewImage& image)
{
    auto* layout = layoutOf<LinePositionLayout>(image);
    const double lines = double(image.lastLine) - image.firstLine;
    if (!layout || lines == 0.0)
        return false;
    layout->pixelsPerLine = (indexmapsExtent(image) - 1.0) / lines;
    return true;
}

// Shares ScalePairLayout with computeRangeScales, but the first scale is per sample, over one less
// than the range: samples 0 to 401 on 801 pixels give 2.
bool computeScalesWithUnit(const DataGrid& /*grid*/, ViewImage& image)
{
    auto* layout = layoutOf<ScalePairLayout>(image);
    if (!layout)
        return false;
    bool written = true;
    const double samples = double(image.lastSample) - image.firstSample - 1.0;
    if (samples != 0.0)
        layout->firstScale = float((indexmapsExtent(image) - 1.0) / samples);
    else
        written = false;
    const double codes = double(image.lastCode) - image.firstCode;
    const double perCode = (indexmapsCrossExtent(image) - 1.0) / codes;
    // Turns pixels per code into the preference's unit. The factor is read now, so a later change
    // of the preference reaches the scale only when this runs again. A zero code range has already
    // been divided by here; the test below discards the outcome.
    const double second = perCode / (pixelmath::preferenceUnitFactor() * unitScaleCodesPerUnit);
    if (codes != 0.0 && finite(second))
        layout->secondScale = float(second);
    else
        written = false;
    return written;
}

} // namespace hmi::views2d
