// The pixel layers: colour coding, per-pixel maps, strip colours and picture assembly.
// They run on the view's worker thread under the view lock; direct image work happens
// between PainterContext::lock and unlock, and no self-locking context call is made there.

#include "views2d/layers/imagelayers.h"

#include "views2d/gridaddressing.h"
#include "views2d/layers/layersupport_p.h"
#include "views2d/samples/samplebuffer.h"

#include "base/logger.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hmi::views2d {

namespace layers {

// Logs the reason and hands back false in every case, so a layer can report and give up in one
// return statement.
bool refusePass(const char* layer, const QString& why)
{
    logError(QStringLiteral("%1 skips its pass: %2").arg(QLatin1String(layer), why));
    return false;
}

// A pass here lets the layers index the table without further bounds checks, so it has to come
// before the table pointer is used. A table larger than needed is accepted.
bool colourTableReady(const ViewImage& image, const char* layer)
{
    if (image.colourTable.size() >= colourTableSize)
        return true;
    return refusePass(layer, QStringLiteral("the colour table holds %1 colours").arg(image.colourTable.size()));
}

// Checks only how many entries the map has, not what they hold; the entries themselves are bounded
// through mapMaximum and lineColoursReadable. The count is 64 bits wide so that a width times
// height product can be passed without overflow.
bool mapCovers(const QVector<int>& map, qint64 n, const char* layer, const char* name)
{
    if (qint64(map.size()) >= n)
        return true;
    return refusePass(layer, QStringLiteral("%1 holds %2 entries, %3 are read")
                                 .arg(QLatin1String(name))
                                 .arg(map.size())
                                 .arg(n));
}

// Reads the first n entries unchecked, so mapCovers must have accepted the same n before. The -1
// for an empty range is chosen to fit the callers, which add 1 to get a count: nothing mapped
// becomes a count of 0, which lineColoursReadable accepts.
int mapMaximum(const QVector<int>& map, int n)
{
    if (n <= 0)
        return -1;
    return *std::max_element(map.constBegin(), map.constBegin() + n);
}

// An empty array passes whatever the range, because it stands for a line still wholly in the
// background colour, as sizeLineColours leaves it. Otherwise first to first + count - 1 must lie
// inside: first 100 and count 50 need at least 150 entries.
bool lineColoursReadable(const ViewImage& image, qint64 first, qint64 count, const char* layer)
{
    if (image.lineColours.isEmpty() || count <= 0 || (first >= 0 && first + count <= image.lineColours.size()))
        return true;
    return refusePass(layer, QStringLiteral("entries %1 to %2 of %3 line colours are read")
                                 .arg(first)
                                 .arg(first + count - 1)
                                 .arg(image.lineColours.size()));
}

// Makes the array real before the first write and then checks the range. After sizeLineColours
// with n = 512, the first call here allocates 512 background entries, and a write of entries 0 to
// 511 is accepted while entry 512 is refused.
bool lineColoursWritable(ViewImage& image, qint64 first, qint64 count, const char* layer)
{
    if (count <= 0)
        return true;
    // The fill may reallocate, so callers take their data pointer only after this function has
    // returned. Entries a layer does not write keep the background.
    if (image.lineColours.isEmpty() && image.lineColourCount > 0)
        image.lineColours.fill(image.background, image.lineColourCount);
    if (first >= 0 && first + count <= image.lineColours.size())
        return true;
    return refusePass(layer, QStringLiteral("entries %1 to %2 of %3 line colours are written")
                                 .arg(first)
                                 .arg(first + count - 1)
                                 .arg(image.lineColours.size()));
}

// The result is not clamped to the grid: a position outside it can give a negative or too large
// cell, so code that indexes with the cell tests it first, as cellSpan does.
int currentCell(const DataGrid& grid, int axis)
{
    return gridBinIndex(grid.axisPosition(axis), grid.axisFirst(axis), grid.axisStep(axis));
}

} // namespace layers

using namespace layers;

namespace {

// Works on int because the lowest 16-bit code, -32768, has no positive counterpart in qint16; here
// it becomes 32768.
inline int magnitude(int code)
{
    return code < 0 ? -code : code;
}

// Below-threshold colour when |code| < |threshold|, else the code's colour.
inline QRgb thresholdColour(int code, int threshold, const QRgb* table)
{
    // The sign of the threshold is ignored and a code equal to it keeps its own colour. With a
    // threshold of -200, codes -199 to 199 get the below-threshold colour and 200 does not.
    return magnitude(code) < magnitude(threshold) ? table[belowThresholdColourIndex]
                                                  : table[amplitudeColourIndex(qint16(code))];
}

// Orientations below 2 have their lines along x, all others along y. The layers use this to swap
// the roles of width and height.
bool linesAlongX(const ViewImage& image)
{
    return image.orientation < 2;
}

// The pixel offset of the current line's colours.
int rowOffset(const ImageLayout& layout)
{
    // A negative offset counts as 0, so the callers can add it to a map entry or a data pointer as
    // it is.
    return std::max(layout.currentRowOffset, 0);
}

// A change of the axis-1 cell clears the picture and is remembered.
void clearOnNewCell(const DataGrid& grid, ViewImage& image)
{
    // Needs both painter and layout, which the callers test first. amplitudeStripLayer compares
    // against the same clearedCell1 without updating it, so it notices a new cell only if it runs
    // before the layer that calls this.
    const int c1 = currentCell(grid, 1);
    if (c1 != image.layout->clearedCell1) {
        image.painter->clear();
        image.layout->clearedCell1 = c1;
    }
}

// Whether the current line's colours can fill a row or column of `along` pixels.
bool fillReady(const ViewImage& image, int along, const char* layer)
{
    // The map length is settled first because mapMaximum below reads that many entries without a
    // check.
    if (!mapCovers(image.indexMap, along, layer, "indexMap"))
        return false;
    // Without a layout the colours start at entry 0. The largest map entry plus one is the number
    // of colours needed from the offset on: a maximum of 499 needs 500.
    const int offset = image.layout ? image.layout->colourOffset : 0;
    return lineColoursReadable(image, offset, qint64(mapMaximum(image.indexMap, along)) + 1, layer);
}

// The parts of the band and window layers that place the current cell: the cell, the
// segment start and length along the coordMap axis, and whether the cell's run is done.
struct CellSpan
{
    // First pixel of the segment along the coordMap axis. It is not clipped to the picture;
    // bandLayer does that itself.
    int start = 0;
    int length = 0;
    // While this is false the band layers paint the segment in the no-data colour instead of the
    // line's colours.
    bool ready = false;
};

// Fills span for the current cell of the given axis, or logs and returns false with span
// untouched. The along value is the picture's extent in pixels in the direction the cells are laid
// out.
bool cellSpan(const DataGrid& grid, ViewImage& image, int axis, int along, const char* layer, CellSpan& span)
{
    const int cell = currentCell(grid, axis);
    const int n = int(grid.axisCount(axis));
    // Guards the coordMap lookup below, since currentCell can give a cell outside the grid.
    if (cell < 0 || cell >= n)
        return refusePass(layer, QStringLiteral("cell %1 outside %2 cells").arg(cell).arg(n));
    if (!mapCovers(image.coordMap, n, layer, "coordMap"))
        return false;
    // The run test is given the whole coordMap, so the flags are measured against its length and
    // not merely against the cell count.
    if (image.pendingFlags.size() < image.coordMap.size())
        return refusePass(layer, QStringLiteral("%1 pending flags for %2 cells")
                                     .arg(image.pendingFlags.size())
                                     .arg(image.coordMap.size()));
    span.start = image.coordMap.at(cell);
    span.length = segmentLength(n, along, image.coordMap, cell);
    // This step updates the pending flags, so it stands after all the checks: a refused call
    // leaves the flags as they were.
    span.ready = clearPendingAndTestRun(cell, image.coordMap, image.pendingFlags);
    return true;
}

} // namespace

// Maps a code to a colour in steps of eight codes. Negative codes fill indices 0 to 4093, codes
// from zero up to 32752 fill 4095 to 8189, and the few codes above that are special cases.
int amplitudeColourIndex(qint16 code)
{
    const int c = code;
    // Codes -32768 to -32753 would give a negative index in the formula below, so they share the
    // lowest colour.
    if (c < -32752)
        return 0;
    // The sum is never negative here, so the shift is a plain division by eight: -32752 gives 0
    // and -1 gives 32751 >> 3 = 4093.
    if (c < 0)
        return (c + 32752) >> 3;
    // The offset is 8 larger than on the negative side, which puts zero at 4095. Codes 0 to 7
    // share that index, 8 gives 4096 and 32752 gives 8189.
    if (c <= 32752)
        return (c + 32760) >> 3;
    // Only 32753 to 32767 get here. The first three carry their own meaning and colour; the rest
    // share 8189, the top amplitude colour.
    switch (c) {
    case 32753: return noDataColourIndex;
    case 32754: return noResultColourIndex;
    case 32755: return belowThresholdColourIndex;
    default: return 8189;
    }
}

// Uses just the non-negative half of the amplitude colours: 0.0 gives 4095, 0.5 gives 4095 +
// (16376 >> 3) = 6142 and 1.0 gives 8189, the same index as code 32752.
int fractionColourIndex(double fraction)
{
    // NaN needs its own case because clamp would let it through and converting it to int is
    // undefined. It is treated as 0.
    const double r = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    return 4095 + (int(32752.0 * r) >> 3);
}

// Only records the size and colour and drops the old entries; lineColoursWritable allocates them
// when a layer first writes.
void sizeLineColours(ViewImage& image, int n, QRgb colour)
{
    image.lineColourCount = n;
    image.background = colour;
    image.lineColours.clear();
}

// Also forgets the uniform code, which described the picture that has just been cleared.
bool clearLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                int* outputCount, void*)
{
    if (!image.painter)
        return false;
    image.painter->clear();
    image.uniformCode.reset();
    // Without input the output pointer and count are left as the caller set them, and the pass
    // still succeeds.
    if (input)
        passThrough(input, inputCount, output, outputCount);
    return true;
}

namespace {

// The colour of each pixel's code through indexMap: the code's own colour, or (Thresholded)
// the below-threshold colour under the image's threshold.
template <bool Thresholded>
bool codeImagePass(ViewImage& image, const void* input, int inputCount, const void** output, int* outputCount,
                   const char* layer)
{
    if (!image.painter || !input)
        return false;
    // Taken before the size is read, so that width, height and the pixel pointer all belong to the
    // same locked image.
    ContextBracket bracket(*image.painter);
    const QImage* front = image.painter->frontImage();
    const int w = front->width();
    const int h = front->height();
    // Both checks come before the first write, so a refused pass leaves the picture unchanged. The
    // product is formed in 64 bits to avoid overflow.
    if (!colourTableReady(image, layer) || !mapCovers(image.indexMap, qint64(w) * h, layer, "indexMap"))
        return false;
    quint32* pixels = image.painter->bits();
    const auto* codes = static_cast<const qint16*>(input);
    const int* map = image.indexMap.constData();
    const QRgb* table = image.colourTable.constData();
    const qint64 n = qint64(w) * h;
    OneCodeWatch watch;
    for (qint64 i = 0; i < n; ++i) {
        const int k = map[i];
        // Unmapped pixels, and those beyond the frame, keep the cleared background.
        if (k >= 0 && k < inputCount) {
            // Only codes that are drawn reach the watch; input samples that no pixel maps to have
            // no influence on uniformCode.
            watch.add(codes[k]);
            pixels[i] = Thresholded ? thresholdColour(codes[k], image.amplitudeThreshold, table)
                                    : table[amplitudeColourIndex(codes[k])];
        }
    }
    // The next layer receives the pixels as its input, but the count passed on is still the number
    // of input codes, not the number of pixels.
    image.uniformCode = watch.code();
    *output = pixels;
    *outputCount = inputCount;
    return true;
}

} // namespace

// The template flag is fixed at compile time, so this pass has no threshold to evaluate in its
// pixel loop.
bool amplitudeImageLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                         int* outputCount, void*)
{
    return codeImagePass<false>(image, input, inputCount, output, outputCount, "amplitudeImageLayer");
}

// The threshold comes from the image and is compared by magnitude, so its sign does not matter.
bool thresholdImageLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                         int* outputCount, void*)
{
    return codeImagePass<true>(image, input, inputCount, output, outputCount, "thresholdImageLayer");
}

bool lineAmplitudeImageLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount,
                             const void** output, int* outputCount, void*)
{
    if (!image.painter || !input || !image.layout)
        return false;
    ContextBracket bracket(*image.painter);
    const unsigned lineLength = unsigned(std::max(image.layout->splitLength, 0));
    // The length is a divisor in the pixel loop, so zero, or a negative value raised to zero
    // above, ends the pass here.
    if (lineLength == 0)
        return false;
    const QImage* front = image.painter->frontImage();
    const int w = front->width();
    const int h = front->height();
    if (!colourTableReady(image, "lineAmplitudeImageLayer")
        || !mapCovers(image.indexMap, qint64(w) * h, "lineAmplitudeImageLayer", "indexMap"))
        return false;
    const bool alongX = linesAlongX(image);
    const int segments = alongX ? w : h;
    // Set when the last segment start reaches or passes the number of pixel columns (or rows) that
    // the segments run over. Each pixel then also has to pass segmentLinesPresent before it is
    // coloured.
    const bool dense = !image.segmentStarts.isEmpty() && image.segmentStarts.constLast() >= segments;
    // A dense image needs one start per segment; this is checked once here rather than at each
    // pixel.
    if (dense && image.segmentStarts.size() < segments)
        return refusePass("lineAmplitudeImageLayer", QStringLiteral("%1 segment starts for %2 segments")
                                                         .arg(image.segmentStarts.size())
                                                         .arg(segments));
    const auto& lines = *static_cast<const LineEntries*>(input);
    quint32* pixels = image.painter->bits();
    const QRgb* table = image.colourTable.constData();
    const QRgb noData = table[noDataColourIndex];
    const int threshold = magnitude(image.amplitudeThreshold);
    const unsigned lineCount = unsigned(lines.size());
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const qint64 i = qint64(r) * w + c;
            const unsigned k = unsigned(image.indexMap.at(int(i)));
            const unsigned line = k / lineLength;
            const unsigned sample = k % lineLength;
            const SampleBuffer* buffer = line < lineCount ? lines.at(int(line)).first : nullptr;
            // The order matters: the buffer is tested for null before its count is read, and a
            // line shorter than splitLength shows no data past its end. The segment test runs last
            // and only for dense images.
            if (!buffer || sample >= buffer->count()
                || (dense && !segmentLinesPresent(image, alongX, lines, r, c, w, h))) {
                pixels[i] = noData;
                continue;
            }
            const int code = buffer->at(sample);
            // The same rule as thresholdColour, with the threshold's magnitude taken once outside
            // the loops.
            pixels[i] = magnitude(code) < threshold ? table[belowThresholdColourIndex]
                                                    : table[amplitudeColourIndex(qint16(code))];
        }
    }
    *output = pixels;
    *outputCount = inputCount;
    return true;
}

// Only the number of input samples counts here, their values are not read. The strip takes one
// colour over that length and the input goes on unchanged.
bool belowThresholdStripLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void*)
{
    if (!colourTableReady(image, "belowThresholdStripLayer")
        || !lineColoursWritable(image, 0, inputCount, "belowThresholdStripLayer"))
        return false;
    // A count of zero or less passes the writable check without any entries being guaranteed, so a
    // negative count is raised to 0 to write nothing.
    std::fill_n(image.lineColours.data(), std::max(inputCount, 0), image.colourTable.at(belowThresholdColourIndex));
    passThrough(input, inputCount, output, outputCount);
    return true;
}

// Colours the strip from one of two sources. With all four change bounds at -1 it converts the
// input codes; with all four set it converts the current row of the layout's line buffer. With
// only some set, no colour changes and the input is just passed on.
bool amplitudeStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void*)
{
    ImageLayout* layout = image.layout.get();
    if (!layout)
        return refusePass("amplitudeStripLayer", QStringLiteral("the image has no layout"));
    // On a new axis-1 cell the old line's colours are dropped, and with background 0 the entries
    // are refilled as 0 at the next write. The new cell is not recorded here; that is left to
    // clearOnNewCell in a later layer.
    if (currentCell(grid, 1) != layout->clearedCell1) {
        image.background = 0;
        image.lineColours.clear();
    }
    // Comes after the reset above, so a new cell drops the old colours even in a pass without
    // input.
    if (!input) {
        endPass(output, outputCount);
        return true;
    }
    if (!colourTableReady(image, "amplitudeStripLayer"))
        return false;
    const QRgb* table = image.colourTable.constData();
    const int window[4] = {layout->firstChangedRow, layout->lastChangedRow, layout->firstChangedSample,
                           layout->lastChangedSample};
    const bool noWindow = std::all_of(std::begin(window), std::end(window), [](int v) { return v == -1; });
    // Not simply the opposite of noWindow: both are false when only some of the bounds are -1.
    const bool fullWindow = std::none_of(std::begin(window), std::end(window), [](int v) { return v == -1; });
    if (noWindow && inputCount != 0) {
        if (!lineColoursWritable(image, 0, inputCount, "amplitudeStripLayer"))
            return false;
        const auto* codes = static_cast<const qint16*>(input);
        QRgb* colours = image.lineColours.data();
        for (int i = 0; i < inputCount; ++i)
            colours[i] = table[amplitudeColourIndex(codes[i])];
    } else if (fullWindow) {
        // The same offset applies to the line buffer and to the colours. With offset 1000 and 500
        // samples per line, samples 1000 to 1499 colour entries 1000 to 1499, and the rest keep
        // what they had.
        const int offset = rowOffset(*layout);
        const int samples = std::max(grid.samplesPerLine, 0);
        // The sum is made in 64 bits so a large offset cannot wrap round and pass the test.
        if (qint64(offset) + samples > layout->lineBuffer.size())
            return refusePass("amplitudeStripLayer", QStringLiteral("the line buffer holds %1 samples")
                                                         .arg(layout->lineBuffer.size()));
        if (!lineColoursWritable(image, offset, samples, "amplitudeStripLayer"))
            return false;
        const qint16* buffer = layout->lineBuffer.constData() + offset;
        QRgb* colours = image.lineColours.data() + offset;
        for (int i = 0; i < samples; ++i)
            colours[i] = table[amplitudeColourIndex(buffer[i])];
    }
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool thresholdStripLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                         int* outputCount, void*)
{
    // Missing or empty input is not an error: the colours stay as they are and the chain goes on.
    if (!input || inputCount <= 0) {
        passThrough(input, inputCount, output, outputCount);
        return true;
    }
    if (!colourTableReady(image, "thresholdStripLayer")
        || !lineColoursWritable(image, 0, inputCount, "thresholdStripLayer"))
        return false;
    const auto* codes = static_cast<const qint16*>(input);
    const QRgb* table = image.colourTable.constData();
    QRgb* colours = image.lineColours.data();
    for (int i = 0; i < inputCount; ++i)
        colours[i] = thresholdColour(codes[i], image.amplitudeThreshold, table);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

// Recolours only the changed samples when the layout gives a complete window; entries outside it
// keep the colours of earlier passes.
bool windowedThresholdStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                                 const void** output, int* outputCount, void* extra)
{
    if (!input) {
        endPass(output, outputCount);
        return true;
    }
    const ImageLayout* layout = image.layout.get();
    // A single bound at -1 makes the window unusable, so the whole input is recoloured instead.
    if (!layout || layout->firstChangedRow == -1 || layout->lastChangedRow == -1 || layout->firstChangedSample == -1
        || layout->lastChangedSample == -1)
        return thresholdStripLayer(grid, image, input, inputCount, output, outputCount, extra);
    // The row is widened before multiplying to avoid overflow. Row 3, samples 10 to 19 and a
    // viewLineLength of 500 give first = 1510 and count = 10.
    const qint64 first = layout->firstChangedSample + qint64(layout->firstChangedRow) * image.viewLineLength;
    const qint64 count = qint64(layout->lastChangedSample) - layout->firstChangedSample + 1;
    // A window whose last sample lies before its first colours nothing, but the input is still
    // passed on.
    if (count > 0) {
        if (first < 0 || first + count > inputCount)
            return refusePass("windowedThresholdStripLayer",
                              QStringLiteral("samples %1 to %2 of %3 are read").arg(first).arg(first + count - 1).arg(inputCount));
        if (!colourTableReady(image, "windowedThresholdStripLayer")
            || !lineColoursWritable(image, first, count, "windowedThresholdStripLayer"))
            return false;
        const auto* codes = static_cast<const qint16*>(input);
        const QRgb* table = image.colourTable.constData();
        QRgb* colours = image.lineColours.data();
        // Codes and colours share the index k, so the strip must be laid out like the whole input
        // and not like the window.
        for (qint64 k = first; k < first + count; ++k)
            colours[k] = thresholdColour(codes[k], image.amplitudeThreshold, table);
    }
    passThrough(input, inputCount, output, outputCount);
    return true;
}

// Paints the current cell as a band: the axis-0 cell gives the segment along the lines through
// cellSpan, the axis-1 cell gives the position across them. The rest of the picture is left alone.
bool lineBandLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
                   int* outputCount, void*)
{
    if (!image.painter || !image.layout)
        return false;
    const int c1 = currentCell(grid, 1);
    // Leaves before cellSpan is called, so a pass without a current row does not touch the pending
    // flags.
    if (image.layout->currentRow == -1) {
        endPass(output, outputCount);
        return true;
    }
    const bool alongX = linesAlongX(image);
    const QSize size = image.painter->size();
    const int along = alongX ? size.width() : size.height();
    const int across = alongX ? size.height() : size.width();
    if (!colourTableReady(image, "lineBandLayer"))
        return false;
    CellSpan span;
    if (!cellSpan(grid, image, 0, along, "lineBandLayer", span))
        return false;
    // Both ends count as cells: from 0 to 9 in steps of 1 gives 10.
    const double cells1 = std::trunc((grid.last1 - grid.first1) / grid.step1 + 1.0);
    // Written as a negated range test so that NaN, as from 0 / 0 with a zero step, is refused as
    // well. The upper bound also shuts out infinity.
    if (!(cells1 >= 1.0 && cells1 <= double(INT_MAX)))
        return refusePass("lineBandLayer", QStringLiteral("the axis-1 grid has no cells"));
    // The first pixel of the band across the lines: cell 3 of 10 on 200 pixels starts at 60.
    const int pos = int(std::trunc(double(c1) * across / cells1));
    const int offset = rowOffset(*image.layout);
    const QRgb noData = image.colourTable.at(noDataColourIndex);
    // At least one pixel line is drawn per band, and the division by m below cannot meet a zero.
    const float m = std::max(image.linesPerBand, 1.0f);
    // One pixel line per step across a band.
    constexpr float bandStep = 1.0f;
    // A single line takes its colour from map entry 0 alone, so only that entry has to exist and
    // be checked.
    const int mapped = grid.lineCount == 1 ? 1 : across;
    if (!mapCovers(image.indexMap, mapped, "lineBandLayer", "indexMap")
        || !lineColoursReadable(image, offset, qint64(mapMaximum(image.indexMap, mapped)) + 1, "lineBandLayer"))
        return false;
    ContextBracket bracket(*image.painter);
    QPainter painter(image.painter->frontImage());
    // Takes positions across the lines and swaps x and y by orientation, so the code below need
    // not know which way the lines run.
    auto fill = [&](int acrossStart, int acrossLength, QRgb colour) {
        const QRect rect = alongX ? QRect(span.start, acrossStart, span.length, acrossLength)
                                  : QRect(acrossStart, span.start, acrossLength, span.length);
        painter.fillRect(rect, QColor::fromRgb(colour));
    };
    if (grid.lineCount == 1) {
        // One colour fills the cell's full share, 200 pixels over 10 cells giving 20. The minimum
        // of 1 keeps a very narrow cell visible.
        const int w = std::max(1, qRound(across / cells1));
        fill(pos, w, span.ready ? lineColourAt(image, offset + image.indexMap.at(0)) : noData);
    } else {
        for (float j = 0.0f; j < m; j += bandStep) {
            // Spreads the band's pixel lines over the whole map: with m = 4 and across = 200 they
            // read entries 0, 50, 100 and 150. The upper limit keeps float rounding from reaching
            // past the last entry.
            const int k = std::min(int(std::trunc(j * across / m)), across - 1);
            fill(qRound(pos + j), 1, span.ready ? lineColourAt(image, offset + image.indexMap.at(k)) : noData);
        }
    }
    painter.end();
    passThrough(input, inputCount, output, outputCount);
    return true;
}

namespace {

// The band twins: the lines run along x (a pixel column per map entry, the band along y)
// or along y.
template <bool LinesAlongX>
bool bandLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
               int* outputCount, void* extra, const char* name)
{
    if (!image.painter || !image.layout)
        return false;
    // Done before the test for a current row, so a new axis-1 cell blanks the picture even if
    // there is no line to draw yet.
    clearOnNewCell(grid, image);
    if (image.layout->currentRow == -1) {
        endPass(output, outputCount);
        return true;
    }
    // The extra pointer carries a flag and not an address: null selects axis 0, the value 1 passed
    // by the axis-1 wrappers selects axis 1. It must not be dereferenced.
    const int axis = int(reinterpret_cast<quintptr>(extra)) ? 1 : 0;
    const QSize size = image.painter->size();
    const int bandExtent = LinesAlongX ? size.height() : size.width();
    const int lines = LinesAlongX ? size.width() : size.height();
    const int offset = rowOffset(*image.layout);
    if (!colourTableReady(image, name) || !mapCovers(image.indexMap, lines, name, "indexMap")
        || !lineColoursReadable(image, offset, qint64(mapMaximum(image.indexMap, lines)) + 1, name))
        return false;
    CellSpan span;
    // Called after the colour and map checks, so a pass refused there keeps the cell's pending
    // flag.
    if (!cellSpan(grid, image, axis, bandExtent, name, span))
        return false;
    // Clips the segment to the picture, since the loop below writes raw pixels. With an extent of
    // 200, start 195 and length 20 become 195 to 200, and start -5 becomes 0 to 15.
    const int from = std::clamp(span.start, 0, bandExtent);
    const int to = std::clamp(span.start + span.length, from, bandExtent);
    const QRgb noData = image.colourTable.at(noDataColourIndex);
    ContextBracket bracket(*image.painter);
    quint32* pixels = image.painter->bits();
    const int width = size.width();
    for (int x = 0; x < lines; ++x) {
        const QRgb colour = span.ready ? lineColourAt(image, offset + image.indexMap.at(x)) : noData;
        // Using from as the lower limit of to means a segment wholly outside the picture simply
        // runs no steps. The index takes the width as the row stride, which holds because 32-bit
        // pixels leave no padding at a row's end.
        for (int b = from; b < to; ++b)
            pixels[LinesAlongX ? qint64(b) * width + x : qint64(x) * width + b] = colour;
    }
    passThrough(input, inputCount, output, outputCount);
    return true;
}

} // namespace

bool rowBandLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
                  int* outputCount, void* extra)
{
    return bandLayer<true>(grid, image, input, inputCount, output, outputCount, extra, "rowBandLayer");
}

bool columnBandLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                     const void** output, int* outputCount, void* extra)
{
    return bandLayer<false>(grid, image, input, inputCount, output, outputCount, extra, "columnBandLayer");
}

// Ignores its own extra argument and passes 1 in its place, which makes bandLayer place the band
// by the axis-1 cell.
bool rowBandAxis1Layer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                       const void** output, int* outputCount, void*)
{
    return rowBandLayer(grid, image, input, inputCount, output, outputCount, reinterpret_cast<void*>(quintptr(1)));
}

// The axis-1 form of columnBandLayer; the axis is chosen here and not by the caller's extra
// argument.
bool columnBandAxis1Layer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                          const void** output, int* outputCount, void*)
{
    return columnBandLayer(grid, image, input, inputCount, output, outputCount,
                           reinterpret_cast<void*>(quintptr(1)));
}

// Shows a window of the axis-0 cells that follows the current one. Each pass copies the old
// picture, shifted if the window moved, and then paints only the uncovered cells and the current
// cell, reading the colours of any cell from lineColours.
bool followingWindowLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                          const void** output, int* outputCount, void*)
{
    if (!image.painter || !image.layout)
        return false;
    ImageLayout& layout = *image.layout;
    clearOnNewCell(grid, image);
    if (layout.currentRow == -1) {
        endPass(output, outputCount);
        return true;
    }
    const int n0 = int(grid.axisCount(0));
    const int c0 = currentCell(grid, 0);
    const int samples = std::max(grid.samplesPerLine, 0);
    const bool alongX = linesAlongX(image);
    const QSize size = image.painter->size();
    const int across = alongX ? size.height() : size.width();
    if (c0 < 0 || c0 >= n0)
        return refusePass("followingWindowLayer", QStringLiteral("cell %1 outside %2 cells").arg(c0).arg(n0));
    // The colours of all cells lie one after another, samples entries per cell, so the furthest
    // read is the largest map entry in the last cell. A maximum of 499 with 500 samples and 100
    // cells needs 499 + 1 + 49500 = 50000 entries.
    if (!mapCovers(image.indexMap, across, "followingWindowLayer", "indexMap")
        || !lineColoursReadable(image, 0, qint64(mapMaximum(image.indexMap, across)) + 1 + qint64(n0 - 1) * samples,
                                "followingWindowLayer"))
        return false;
    ContextBracket bracket(*image.painter);
    const int previous = layout.previousCell0;
    layout.previousCell0 = c0;
    // Negative when the scan moves forward: going from cell 50 to 51 gives -1, which shifts the
    // picture back by one cell.
    const int d = previous - c0;
    const int visible = layout.visibleCells;
    const int w = qRound(layout.pixelsPerCell);
    // Cells that round to zero pixels share pixels with their neighbours, so the pass ends here,
    // without a log entry, until the run test accepts the cell.
    if (w == 0) {
        if (image.pendingFlags.size() < image.coordMap.size() || c0 >= image.coordMap.size()
            || !clearPendingAndTestRun(c0, image.coordMap, image.pendingFlags))
            return false;
    }
    const QImage old = *image.painter->frontImage();
    // A separate target keeps the shifted copy from overwriting its own source. Its pixels start
    // undefined, so cells uncovered by the shift have to be painted, which is what exposed is for.
    QImage next(old.size(), QImage::Format_RGB32);
    QPainter painter(&next);
    const int t = (3 * visible) / 4;
    int windowStart = 0;
    int column = c0;
    QPoint shift(0, 0);
    QVector<int> exposed;
    // With 20 visible cells and 100 in all, t is 15. Up to cell 15 the window starts at 0 and the
    // column moves; cell 50 gives windowStart 35 with the column held at 15; from cell 94 on the
    // start stays at 79 and the column moves again.
    if (c0 <= t) {
        windowStart = 0;
    } else if (n0 - 1 <= c0 + visible - t) {
        windowStart = n0 - visible - 1;
        column = c0 - windowStart;
    } else {
        windowStart = c0 - t;
        column = t;
        if (d != 0) {
            shift = alongX ? QPoint(d * w, 0) : QPoint(0, d * w);
            // Moving forward uncovers cells at the far end, moving back uncovers them at the near
            // end. With 20 visible, d = -2 exposes 18 and 19, and d = 2 exposes 0 and 1.
            if (d < 0)
                for (int k = visible + d; k < visible; ++k)
                    exposed << k;
            else
                for (int k = 0; k < d; ++k)
                    exposed << k;
        }
    }
    // Must come before the cells are painted, or the old picture would cover them.
    painter.drawImage(shift, old);
    const int extentAlong = alongX ? size.width() : size.height();
    // Here k counts cells from the window's start, while cell counts from the start of the grid.
    // With stretch set, the cell runs on to the picture's edge and covers what rounding the cell
    // width left over.
    auto paintCell = [&](int k, bool stretch) {
        const int cell = windowStart + k;
        // The window can reach past the grid, for instance when there are fewer cells than it
        // shows; such places are skipped.
        if (cell < 0 || cell >= n0)
            return;
        const int first = k * w;
        const int length = stretch ? std::max(extentAlong - first, 0) : w;
        for (int i = 0; i < across; ++i) {
            const QRgb colour = lineColourAt(image, image.indexMap.at(i) + qint64(cell) * samples);
            const QRect rect = alongX ? QRect(first, i, length, 1) : QRect(i, first, 1, length);
            painter.fillRect(rect, QColor::fromRgb(colour));
        }
    };
    for (int k : exposed)
        paintCell(k, false);
    // The current cell is painted in every pass that gets this far, even when nothing shifted.
    // Only the last cell, with lines along x, is stretched.
    paintCell(column, alongX && c0 == n0 - 1);
    // Painting is ended before the image is handed over, since an image with an active painter
    // should not be shared.
    painter.end();
    image.painter->setFrontImage(next);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

namespace {

// The strip-chart twins: each pass writes the current line into the next row (column) of
// the back image; at the end the picture moves by the scroll step.
template <bool Rows>
bool stripChartLayer(ViewImage& image, const void* input, int inputCount, const void** output, int* outputCount,
                     const char* name)
{
    if (!image.painter || !image.layout)
        return false;
    ImageLayout& layout = *image.layout;
    const QSize size = image.painter->size();
    if (!fillReady(image, Rows ? size.width() : size.height(), name))
        return false;
    ContextBracket bracket(*image.painter);
    QImage* back = image.painter->backImage();
    const int extent = Rows ? back->height() : back->width();
    int p = layout.writePosition;
    if (p > 0 && image.scrollFlag)
        --p;
    if (p >= extent) {
        const int s = std::clamp(layout.scrollStep, 0, extent);
        // The fourth byte of a 32-bit RGB pixel has to be 0xFF, so it is forced whatever the
        // background holds.
        const QRgb background = image.painter->background() | 0xFF000000u;
        const int bytesPerLine = back->bytesPerLine();
        if (Rows) {
            // The two ranges overlap when the step is less than half the extent, which memmove
            // allows and memcpy does not.
            std::memmove(back->bits(), back->constBits() + qint64(s) * bytesPerLine,
                         size_t(extent - s) * size_t(bytesPerLine));
            // Starts one row late because row extent - s receives the current line below and needs
            // no clearing.
            for (int y = extent - s + 1; y < extent; ++y)
                std::fill_n(reinterpret_cast<QRgb*>(back->scanLine(y)), back->width(), background);
        } else {
            for (int y = 0; y < back->height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(back->scanLine(y));
                std::memmove(line, line + s, size_t(extent - s) * sizeof(QRgb));
                // With a step of 0 the start would lie one past the end of the line; the limit
                // turns that into an empty range.
                std::fill(line + std::min(extent - s + 1, extent), line + extent, background);
            }
        }
        p = extent - s;
    }
    // With a step of 0 and a full picture p equals the extent, so nothing is written. A negative
    // position is skipped as well.
    if (p >= 0 && p < extent) {
        if (Rows)
            fillImageRow(image, *back, p);
        else
            fillImageColumn(image, *back, p);
    }
    // The back image keeps the chart from pass to pass; the front is replaced only once the new
    // line is in it.
    image.painter->setFrontImage(*back);
    layout.writePosition = p + 1;
    passThrough(input, inputCount, output, outputCount);
    return true;
}

// The scrolling twins: the picture moves one pixel right (down) and the current line is
// written into the first column (row); with the scroll flag set it stays and the first
// column (row) is rewritten.
template <bool Right>
bool scrollLayer(ViewImage& image, const void* input, int inputCount, const void** output, int* outputCount,
                 const char* name)
{
    if (!image.painter)
        return false;
    const QSize size = image.painter->size();
    // A picture moving right gets a new column, so it needs a map entry per pixel row; one moving
    // down needs an entry per pixel column.
    if (!fillReady(image, Right ? size.height() : size.width(), name))
        return false;
    ContextBracket bracket(*image.painter);
    QImage* back = image.painter->backImage();
    // A shift of 0 copies the picture in place, so the line written below replaces the first
    // column or row and the rest stays.
    const int s = image.scrollFlag ? 0 : 1;
    QImage next(back->size(), QImage::Format_RGB32);
    QPainter painter(&next);
    // Drawn into a new image because source and target would overlap. The column or row the shift
    // leaves free is undefined until the fill below writes it.
    painter.drawImage(Right ? QPoint(s, 0) : QPoint(0, s), *back);
    painter.end();
    if (Right)
        fillImageColumn(image, next, 0);
    else
        fillImageRow(image, next, 0);
    *back = next;
    // Back and front now hold the same picture, which the next pass needs because it shifts the
    // back image.
    image.painter->setFrontImage(next);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

} // namespace

// Each line becomes a pixel row, and the chart grows downwards until it is full and scrolls up.
bool stripChartRowsLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                         int* outputCount, void*)
{
    return stripChartLayer<true>(image, input, inputCount, output, outputCount, "stripChartRowsLayer");
}

// Each line becomes a pixel column, and the chart grows to the right until it is full and scrolls
// left.
bool stripChartColumnsLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount,
                            const void** output, int* outputCount, void*)
{
    return stripChartLayer<false>(image, input, inputCount, output, outputCount, "stripChartColumnsLayer");
}

// The newest line stands in the leftmost column and older ones move right until they leave the
// picture.
bool scrollRightLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                      int* outputCount, void*)
{
    return scrollLayer<true>(image, input, inputCount, output, outputCount, "scrollRightLayer");
}

// The newest line stands in the top row and older ones move down until they leave the picture.
bool scrollDownLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                     int* outputCount, void*)
{
    return scrollLayer<false>(image, input, inputCount, output, outputCount, "scrollDownLayer");
}

} // namespace hmi::views2d
