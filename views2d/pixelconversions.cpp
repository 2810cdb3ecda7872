/*
 * Turns data positions into pixels by two routes. A-scan points are looked up in the image's index
 * and amplitude maps, while grid points and line positions are computed from scales. The grid
 * routines work on local u and v and assign the output only after their checks pass;
 * linePositionToPixel presets its output instead.
 */
#include "views2d/pixelconversions.h"

#include "views2d/indexmaps.h"
#include "views2d/pixelmath_p.h"

#include <algorithm>

namespace hmi::views2d {

using pixelmath::truncated;

namespace {

// u (sample axis) and v (line axis) of a grid point; false when a scale gives none.
// With the line term, v also moves by half a line's pixels.
bool pixelconversionsGridPixel(const LineGridLayout& layout, double sample, double line, bool lineTerm, int& u,
                               int& v)
{
    const double along = lineTerm ? line / layout.linesPerPixel + pixelCentre * layout.pixelsPerLine + pixelCentre
                                  : line / layout.linesPerPixel + pixelCentre;
    return truncated(sample / layout.samplesPerPixel + pixelCentre, u) && truncated(along, v);
}

} // namespace

int sampleToPixel(int k, const ViewImage& image, int limit, bool withoutExtra)
{
    const auto* layout = layoutOf<AScanLayout>(image);
    qint64 index = k;
    if (layout)
        index += layout->sampleOffset + (withoutExtra ? 0 : layout->extraSampleOffset);
    // With 100 entries and offsets adding up to 10, k = 95 gives index 105 and so limit - 1.
    // Without an A-scan layout k itself is the index.
    if (index >= image.indexMap.size())
        return limit - 1;
    if (index < 0)
        return 0;
    return image.indexMap.at(int(index));
}

int amplitudeToPixel(int amplitude, const ViewImage& image)
{
    const int code = std::clamp(amplitude, amplitudeCodeLowest, amplitudeCodeHighest);
    // The 16-bit pattern is the index: code 0 reads entry 0, -1 reads entry 65535. It is never
    // negative, so one bound check is enough.
    const int index = quint16(qint16(code));
    return index < image.coordMap.size() ? image.coordMap.at(index) : 0;
}

void ascanPointToPixel(QPoint& out, const ViewImage& image, int amplitude, int sample, bool withoutExtra)
{
    out = QPoint(sampleToPixel(sample, image, image.width, withoutExtra), amplitudeToPixel(amplitude, image));
}

void ascanPointToPixelTurned(QPoint& out, const ViewImage& image, int amplitude, int sample, bool withoutExtra)
{
    out = QPoint(amplitudeToPixel(amplitude, image), sampleToPixel(sample, image, image.height, withoutExtra));
}

void gridPointToPixel(QPoint& out, const DataGrid& grid, const ViewImage& image, int line, int sample)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout || image.orientation < 0 || image.orientation > 3)
        return;
    int u = 0;
    int v = 0;
    if (!pixelconversionsGridPixel(*layout, double(sample) - layout->firstSample, double(line) - layout->firstLine,
                                   true, u, v))
        return;
    // The offset moves the finished pixel here, whereas gridPointToPixelMirrored takes it from the
    // line before scaling. The sum is 64-bit so its range can be tested.
    const qint64 shifted = qint64(v) + grid.lineAxisPixelOffset;
    if (shifted < INT_MIN || shifted > INT_MAX)
        return;
    out = image.orientation <= 1 ? QPoint(u, int(shifted)) : QPoint(int(shifted), u);
}

void gridPointToPixelMirrored(QPoint& out, const DataGrid& grid, const ViewImage& image, int line, int sample)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout || image.orientation < 0 || image.orientation > 3)
        return;
    int u = 0;
    int v = 0;
    if (!pixelconversionsGridPixel(*layout, double(sample) - layout->firstSample,
                                   double(line) - layout->firstLine - grid.lineAxisPixelOffset,
                                   true, u, v))
        return;
    const qint64 w = image.width;
    const qint64 h = image.height;
    qint64 x = 0;
    qint64 y = 0;
    // w - v can leave the int range for a far-off v, hence 64-bit values. The default is
    // orientation 3, as others returned above.
    switch (image.orientation) {
    case 0: x = v, y = u; break;
    case 1: x = w - v, y = h - u; break;
    case 2: x = w - u, y = h - v; break;
    default: x = u, y = v; break;
    }
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX)
        return;
    out = QPoint(int(x), int(y));
}

void gridPointToPixelShifted(QPoint& out, const ViewImage& image, int line, int sample)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return;
    int u = 0;
    int v = 0;
    // Without the line term, v is where the line starts, not its middle.
    if (!pixelconversionsGridPixel(*layout, double(sample) - image.firstSample + layout->firstSample,
                                   double(line) - layout->firstLine, false, u, v))
        return;
    out = image.orientation == 0 || image.orientation == 1 ? QPoint(v, u) : QPoint(u, v);
}

void linePositionToPixel(QPoint& out, const ViewImage& image, double line)
{
    out = QPoint(-1, -1);
    const double span = double(image.lastLine) - image.firstLine - 1.0;
    const double f = (line - image.firstLine) / span;
    int pixel = 0;
    switch (image.orientation) {
    case 0:
        if (truncated(pixelCentre + image.width * f, pixel))
            out.setX(pixel);
        break;
    case 1:
        if (truncated(pixelCentre + image.width * (1.0 - f), pixel))
            out.setX(pixel);
        break;
    case 2:
        if (truncated(pixelCentre + image.height * f, pixel))
            out.setY(pixel);
        break;
    case 3:
        if (truncated(pixelCentre + image.height * (1.0 - f), pixel))
            out.setY(pixel);
        break;
    default: break;
    }
}

} // namespace hmi::views2d
