#pragma once
// The per-view-kind part of a view's image record: the line buffer with its change window
// that the line callbacks fill, and in the variants the scales and counters the index-map
// builders compute. A view kind makes the variant it needs and hangs it on its ViewImage;
// a routine that needs a variant the image does not carry does nothing.
//
//     image.layout = std::make_unique<LineGridLayout>();
//     if (auto* grid = layoutOf<LineGridLayout>(image)) grid->firstLine = 0;

#include <QVector>

namespace hmi::views2d {

struct DataGrid;
struct ViewImage;

// A map builder: true when it wrote the maps, false when the records gave it nothing to
// compute (a zero divisor, a value that is no number) and it left them as they were.
using MapBuilder = bool (*)(const DataGrid& grid, ViewImage& image);

struct ImageLayout
{
    virtual ~ImageLayout() = default;

    // Where the current line's colours start in ViewImage::lineColours.
    int colourOffset = 0;
    // The line buffer: count0 rows of S samples, and the part the last line changed.
    int currentRow = -1;
    int currentRowOffset = -1;
    int firstChangedRow = 0;
    int lastChangedRow = 0;
    int firstChangedSample = 0;
    int lastChangedSample = 0;
    QVector<qint16> lineBuffer;
    // The axis-1 cell the buffer holds; kept by the view kind.
    int rememberedCell1 = 0;

    // What the image layers keep between passes: the length that splits a data index
    // into line and sample, the axis-1 cell the picture was last cleared for, the axis-0
    // cell of the previous pass, the following window's cells shown and pixels per cell,
    // and the strip charts' next row or column and scroll step.
    int splitLength = 0;
    int clearedCell1 = -1;
    int previousCell0 = 0;
    int visibleCells = 0;
    float pixelsPerCell = 0.0f;
    int writePosition = 0;
    int scrollStep = 1;
};

// Lines on a grid of pixels: counts, the first line and sample shown, and the scales.
struct LineGridLayout : ImageLayout
{
    int firstLine = 0;
    // S.
    int lineLength = 0;
    // n.
    int lineCount = 0;
    int visibleLineCount = 0;
    // N.
    int totalLineCount = 0;
    int firstSample = 0;
    float samplesPerPixel = 0.0f;
    float linesPerPixel = 0.0f;
    float pixelsPerLine = 0.0f;
    float pixelsPerSample = 0.0f;
    int sampleAxisModeA = 0;
    int sampleAxisModeB = 0;
    int markPosition = 0;
    MapBuilder chainedMap = nullptr;
};

// The A-scan: the sample axis in pixels and the offsets of the shown samples.
struct AScanLayout : ImageLayout
{
    float pixelsPerSample = 0.0f;
    int sampleOffset = 0;
    int extraSampleOffset = 0;
};

// A scale along each of the two axes.
struct ScalePairLayout : ImageLayout
{
    float firstScale = 0.0f;
    float secondScale = 0.0f;
};

// Lines placed along one axis.
struct LinePositionLayout : ImageLayout
{
    double pixelsPerLine = 0.0;
};

// Two value ranges, chosen by the mode.
struct RangeLayout : ImageLayout
{
    int mode = 0;
    double pairOne[2] = {0.0, 0.0};
    double pairTwo[2] = {0.0, 0.0};
};

} // namespace hmi::views2d
