// The curve and overlay layers. Pen changes and PainterContext::drawLine lock the context
// themselves and are never called inside ContextBracket; the long traces open one painter
// of their own inside it.

#include "views2d/layers/curvelayers.h"

#include "views2d/datagrid.h"
#include "views2d/gridaddressing.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/layers/labellist.h"
#include "views2d/layers/layersupport_p.h"
#include "views2d/gridlineflags.h"
#include "views2d/samples/samplebuffer.h"

#include "base/planegeometry.h"
#include "model/document/rootsection.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

using namespace layers;

namespace {

// Draws sample traces, envelopes, gate curves and the markers, level lines, regions and labels
// over them into a view's image. The layers share one signature and work on ViewImage, whose
// indexMap takes a sample or line to a pixel and whose coordMap takes a code to a pixel across it.
// Order matters: a pen layer sets the pen that a later trace layer reads back from the painter,
// and resetEnvelope must size the buffers before envelopeAccumulateLayer fills them and
// envelopeCurveLayer draws them. Gate traces also keep their last cell and rows in the layout
// between calls.
constexpr QRgb green = 0x00FF00;
constexpr QRgb blue = 0x0000FF;
constexpr QRgb lightBlue = 0x00AAFF;
constexpr QRgb white = 0xFFFFFF;
constexpr QRgb black = 0x000000;
constexpr QRgb grey = 0xFF808080;
constexpr QRgb opaqueBlack = 0xFF000000;
// A code's row is drawn only while it is an amplitude (markers go to row -1).
constexpr int polylineFactor = 1;
constexpr int polylineDivisor = 1;
// The largest code aScanPolylineLayer still looks up in coordMap; resetEnvelope starts the minima
// at the same value.
constexpr int polylineLimit = 32752;
// Where a sample's point sits within its pixel in the smooth trace, and a cell's centre
// in the gate traces.
constexpr double smoothOffset = 0.5;
constexpr double gateCellOffset = 0.5;
// One entry per unsigned 16-bit code.
constexpr int codeMapSize = 65536;

// Both signs count. walkColumns leaves markers out and joins the samples on either side, while
// drawSmoothCurve breaks the curve at them.
bool isMarker(int code)
{
    return code >= invalidSampleMagnitude || code <= -invalidSampleMagnitude;
}

// An exact comparison: a background that is merely very dark counts as light.
bool onBlack(const ViewImage& image)
{
    return image.painter->background() == opaqueBlack;
}

quint8 penWidth(int width)
{
    // Without the clamp a width of 256 would wrap to 0 in the cast.
    return quint8(std::clamp(width, 0, 255));
}

bool samplesAlongX(const ViewImage& image)
{
    // Orientations 0 and 1 run the samples along x, the others along y; widths, heights and point
    // coordinates all swap on this.
    return image.orientation < 2;
}

// The trace's point of a code at a pixel column along the sample axis.
QPoint tracePoint(const ViewImage& image, int column, int code)
{
    // A negative code wraps to the upper half of the map, -1 to entry 65535, which is why
    // traceRange insists on one entry for each 16-bit code before anything is drawn.
    const int row = image.coordMap.at(int(quint16(code)));
    return samplesAlongX(image) ? QPoint(column, row) : QPoint(row, column);
}

// The samples a trace reads: first visible to the last visible (at most count - 1).
bool traceRange(const ViewImage& image, int count, int& first, int& last, const char* layer)
{
    first = std::max(image.firstSample, 0);
    last = std::min(image.lastSample, count - 1);
    // An empty input or a visible range beyond the data ends here, before the maps are looked at.
    if (last < first)
        return false;
    return mapCovers(image.indexMap, qint64(last) + 1, layer, "indexMap")
        && mapCovers(image.coordMap, codeMapSize, layer, "coordMap");
}

// A pixel position along the sample axis from a fraction of it.
int positionOf(const ViewImage& image, double fraction)
{
    const int n = image.indexMap.size();
    // With 500 entries a fraction of 0.25 reads entry 125, and 1.0 is held to entry 499. The map
    // must not be empty, since the clamp would then have no valid range; aScanMarkers returns
    // early for that reason.
    const int i = std::clamp(int(std::lround(fraction * n)), 0, n - 1);
    return image.indexMap.at(i);
}

// A full-length line across the sample axis at pixel position p.
void drawAcross(PainterContext& context, const ViewImage& image, int p)
{
    const QSize size = context.size();
    if (samplesAlongX(image))
        context.drawLine(p, 0, p, size.height() - 1);
    else
        context.drawLine(0, p, size.width() - 1, p);
}

// The rectangle across the image between two positions along the sample axis.
QPolygonF spanPolygon(const ViewImage& image, int a, int b)
{
    const QSize size = image.painter->size();
    const QRectF rect = samplesAlongX(image) ? QRectF(QPointF(a, 0), QPointF(b, size.height() - 1))
                                             : QRectF(QPointF(0, a), QPointF(size.width() - 1, b));
    // The two positions may come in either order, as on a reversed axis; normalising gives the
    // rectangle a positive size.
    return QPolygonF(rect.normalized());
}

void aScanMarkers(ViewImage& image, const CurveLayout& layout)
{
    if (image.indexMap.isEmpty())
        return;
    PainterContext& context = *image.painter;
    // Restored at the end, because the trace drawn next by aScanCurveLayer takes its pen from the
    // painter.
    const QPen saved = context.pen();
    const QRgb colour = onBlack(image) ? white : black;
    context.setPen(colour, penWidth(image.aScanWidth), false);
    drawAcross(context, image, positionOf(image, layout.cursorFraction));
    // Cleared together, since each polygon goes with the colour at its index and regions from the
    // last call must not be painted again.
    image.overlayPolygons.clear();
    image.overlayColours.clear();
    if (layout.box) {
        context.setPen(colour, penWidth(image.aScanWidth), true);
        image.overlayPolygons << spanPolygon(image, positionOf(image, layout.boxFractions[0]),
                                             positionOf(image, layout.boxFractions[1]));
        image.overlayColours << QColor(204, 255, 255, 64);
    }
    if (layout.band) {
        image.overlayPolygons << spanPolygon(image, positionOf(image, layout.bandFractions[0]),
                                             positionOf(image, layout.bandFractions[1]));
        image.overlayColours << QColor(255, 165, 0, 80);
    }
    // Each region once: a second fill of the window would darken it.
    if (!image.overlayPolygons.isEmpty())
        context.fillPolygons(image.overlayPolygons, image.overlayColours);
    // A level above 1, or one that is no number, draws no line; one below 0 is held to the first
    // pixel by positionOf.
    if (layout.levelFraction <= 1.0) {
        context.setPen(blue, penWidth(image.aScanWidth), false);
        drawAcross(context, image, positionOf(image, layout.levelFraction));
    }
    context.setPen(saved);
}

void drawPeakPolyline(ViewImage& image, const qint16* codes, int first, int last)
{
    // The reduction works on columns and codes only; tracePoint then applies coordMap and the
    // orientation.
    const QVector<QPoint> columns = peakColumns(codes, image.indexMap.constData(), first, last);
    QPolygon points;
    points.reserve(columns.size());
    for (const QPoint& p : columns)
        points << tracePoint(image, p.x(), p.y());
    ContextBracket bracket(*image.painter);
    // Declared after the bracket, so the painter is destroyed before the bracket is and does not
    // outlive it. The same order holds wherever this file opens a painter of its own.
    QPainter painter(image.painter->frontImage());
    painter.setPen(image.painter->pen());
    painter.drawPolyline(points);
}

void drawMinMaxSegments(ViewImage& image, const qint16* codes, int first, int last)
{
    // Each line holds a pixel column with its largest and smallest code, not yet image
    // coordinates.
    const QVector<QLine> columns = minMaxColumns(codes, image.indexMap.constData(), first, last);
    QVector<QLine> lines;
    lines.reserve(columns.size());
    for (const QLine& l : columns)
        lines << QLine(tracePoint(image, l.x1(), l.y1()), tracePoint(image, l.x2(), l.y2()));
    ContextBracket bracket(*image.painter);
    QPainter painter(image.painter->frontImage());
    painter.setPen(image.painter->pen());
    painter.drawLines(lines);
}

void drawSmoothCurve(ViewImage& image, const qint16* codes, int first, int last)
{
    const auto* scale = dynamic_cast<const AScanLayout*>(image.layout.get());
    const double p = scale ? scale->pixelsPerSample : 1.0;
    // The whole pixel of the first visible sample moves to 0 and the fraction stays: at 2.5 pixels
    // per sample, sample 3 lies at 7.5, the offset is 7, and the curve starts at 0.5.
    const double o = std::trunc(first * p);
    const double low = image.firstCode;
    const double span = double(image.lastCode) - low;
    // All codes would share one position, and the division below would have no meaning.
    if (span == 0.0)
        return;
    const QSize size = image.painter->size();
    QVector<QLineF> lines;
    bool havePrevious = false;
    QPointF previous;
    for (int i = first; i <= last; ++i) {
        const int code = codes[i];
        if (isMarker(code)) {
            havePrevious = false;
            continue;
        }
        const double along = i * p - o;
        QPointF point;
        if (samplesAlongX(image)) {
            const double h = size.height() - 1;
            // Rows count downward, so the first code lies at the bottom. For codes 0 to 1000 on
            // 101 rows, code 250 gives -25 + 100 + 0.5 = 75.5.
            point = QPointF(along, (code - low) / span * -h + h + smoothOffset);
        } else {
            point = QPointF((code - low) / span * (size.width() - 1) + smoothOffset, along);
        }
        if (havePrevious)
            lines << QLineF(previous, point);
        previous = point;
        havePrevious = true;
    }
    QPen pen = image.painter->pen();
    // The smooth curve takes only the colour and style of the current pen; its width is fixed.
    pen.setWidthF(1.0);
    ContextBracket bracket(*image.painter);
    QPainter painter(image.painter->frontImage());
    // Qt 5.15 ignores the high-quality hint; plain anti-aliasing is the same drawing.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.drawLines(lines);
}

// The row of a value within [low, high]; false outside it.
bool rowOf(double value, double low, double high, int height, int& row)
{
    const double r = (value - low) / (high - low);
    // Written as a negation so that a value or range giving NaN is refused too. In a range of 20
    // to 60 over a height of 400, the value 30 gives row 100, counted from the top.
    if (!(r >= 0.0 && r <= 1.0))
        return false;
    row = qRound(r * height);
    return true;
}

// x_end of the line layers: the pixel of the last line.
bool lineEnd(const ViewImage& image, const char* layer, int& end)
{
    if (image.lastLine < 0 || !mapCovers(image.indexMap, qint64(image.lastLine) + 1, layer, "indexMap"))
        return false;
    end = image.indexMap.at(image.lastLine);
    return true;
}

double normalisedRayDistance(double level, double angle, double pathLength, double start, double span)
{
    double d = rayDistance(level, angle, pathLength);
    // Only a distance above 0 is scaled to the range: 30 with start 20 and span 40 gives 0.25. A
    // result of 0 or below is returned as it is, so 0 lands on the first row and a negative one
    // fails the caller's range test.
    if (d > 0.0)
        d = (d - start) / span;
    return d;
}

void drawOrientedLine(PainterContext& context, int a, int b, int c, int d, bool swap)
{
    if (swap)
        context.drawLine(b, a, d, c);
    else
        context.drawLine(a, b, c, d);
}

bool gateEnabled(QRgb colour)
{
    // On means that the top bit of the colour is clear: 0x0000FF00 is drawn, while 0xFF00FF00 is
    // negative as a signed number and is skipped.
    return qint32(colour) >= 0;
}

// Gate colour k draws gate value k - 1, colour 0 the fourth.
int gateValueOf(int colourIndex)
{
    return colourIndex == 0 ? 3 : colourIndex - 1;
}

} // namespace

namespace {

// Walks codes[first..last], markers left out: start(column, code) for the first sample,
// then same(code) while the pixel column stays and next(column, code) when it changes.
// False when every sample is a marker.
template <typename Start, typename Same, typename Next>
bool walkColumns(const qint16* codes, const int* columns, int first, int last, Start start, Same same, Next next)
{
    int i = first;
    while (i <= last && isMarker(codes[i]))
        ++i;
    if (i > last)
        return false;
    int column = columns[i];
    start(column, int(codes[i]));
    for (++i; i <= last; ++i) {
        const int code = codes[i];
        if (isMarker(code))
            continue;
        // Only neighbouring samples are grouped, so the map may rise or fall, but a column met
        // again after another one starts a new group.
        if (columns[i] == column) {
            same(code);
        } else {
            column = columns[i];
            next(column, code);
        }
    }
    return true;
}

} // namespace

QVector<QPoint> peakColumns(const qint16* codes, const int* columns, int first, int last)
{
    // For columns 0 0 0 1 1 with codes 3 9 5 4 7 the points are (0, 3), (0, 9) and (1, 7): the
    // first sample is placed as it is, so the trace starts at its true height, and then each
    // column adds its peak.
    QVector<QPoint> points;
    int column = 0;
    int value = 0;
    const bool any = walkColumns(
        codes, columns, first, last,
        [&](int c, int code) {
            column = c;
            value = code;
            points << QPoint(c, code);
        },
        [&](int code) { value = std::max(value, code); },
        [&](int c, int code) {
            // A column's peak is known only once the next column begins; the last one is added
            // after the walk.
            points << QPoint(column, value);
            column = c;
            value = code;
        });
    if (any)
        points << QPoint(column, value);
    return points;
}

QVector<QLine> minMaxColumns(const qint16* codes, const int* columns, int first, int last)
{
    // For columns 0 0 1 1 with codes 2 5 8 9 the segments are 5 to 2 in column 0 and 9 to 5 in
    // column 1. The second reaches down to 5, the top of the first, although its own codes start
    // at 8.
    QVector<QLine> segments;
    int column = 0;
    int maximum = 0;
    int minimum = 0;
    const bool any = walkColumns(
        codes, columns, first, last,
        [&](int c, int code) {
            column = c;
            maximum = minimum = code;
        },
        [&](int code) {
            maximum = std::max(maximum, code);
            minimum = std::min(minimum, code);
        },
        [&](int c, int code) {
            segments << QLine(column, maximum, column, minimum);
            column = c;
            // Starting from the last column's extremes keeps the trace connected.
            const int newMaximum = std::max(minimum, code);
            minimum = std::min(maximum, code);
            maximum = newMaximum;
        });
    if (any)
        segments << QLine(column, maximum, column, minimum);
    return segments;
}

void resetEnvelope(ViewImage& image, int n, int envelopeMode)
{
    const int size = std::max(n, 0);
    // Starting at 0, the maxima are not raised by negative codes. In a mode other than 0 the
    // minima keep their old size and values.
    image.envelopeMaximum.fill(0, size);
    // Every amplitude must be able to lower the minimum, so it starts at full scale.
    if (envelopeMode == 0)
        image.envelopeMinimum.fill(qint16(32752), size);
}

bool aScanPenLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                   int* outputCount, void*)
{
    if (!image.painter)
        return false;
    // Left set on purpose of the chain: the trace layers that follow read this pen from the
    // painter.
    image.painter->setPen(image.aScanColour, penWidth(image.aScanWidth), false);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool contrastPenLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                      int* outputCount, void*)
{
    if (!image.painter)
        return false;
    const QRgb colour = onBlack(image) ? image.aScanColour : image.aScanContrastColour;
    image.painter->setPen(colour, penWidth(image.aScanWidth), false);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool aScanPolylineLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                        int* outputCount, void*)
{
    if (!image.painter || !input)
        return false;
    // One point per sample, with no reduction per column; fewer than two points draw nothing.
    const int n = std::min(image.indexMap.size(), inputCount);
    if (!mapCovers(image.coordMap, codeMapSize, "aScanPolylineLayer", "coordMap"))
        return false;
    const auto* codes = static_cast<const qint16*>(input);
    auto point = [&](int k) {
        const int code = codes[k];
        const int row = code * polylineFactor / polylineDivisor <= polylineLimit ? image.coordMap.at(int(quint16(code)))
                                                                                  : -1;
        return QPoint(image.indexMap.at(k), row);
    };
    {
        ContextBracket bracket(*image.painter);
        QPainter painter(image.painter->frontImage());
        painter.setPen(image.painter->pen());
        for (int i = 1; i < n; ++i)
            painter.drawLine(point(i - 1), point(i));
    }
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool aScanCurveLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                     int* outputCount, void*)
{
    // Having no samples counts as a finished pass, not as a failure, and is settled before the
    // painter is asked for.
    if (!input) {
        endPass(output, outputCount);
        return true;
    }
    if (!image.painter)
        return false;
    const QSize size = image.painter->size();
    const int pixels = samplesAlongX(image) ? size.width() : size.height();
    const auto* layout = dynamic_cast<const CurveLayout*>(image.layout.get());
    // Markers come first, so the trace is drawn over the filled regions.
    if (layout && layout->markers)
        aScanMarkers(image, *layout);
    int first = 0;
    int last = 0;
    // Samples that cannot be drawn are still passed on, and the layer still succeeds.
    if (traceRange(image, inputCount, first, last, "aScanCurveLayer")) {
        const auto* codes = static_cast<const qint16*>(input);
        if (image.antiAliasing)
            drawSmoothCurve(image, codes, first, last);
        else if (pixels < image.lastSample - image.firstSample)
            drawMinMaxSegments(image, codes, first, last);
        else
            drawPeakPolyline(image, codes, first, last);
    }
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool referenceCurveLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void* extra)
{
    if (!image.painter)
        return false;
    const QPen saved = image.painter->pen();
    image.painter->setPen(grey, 0, false);
    // Draws the stored reference trace instead of the input. The called layer may set the output
    // to that trace, so passThrough must come after it to hand the live samples on.
    if (image.referenceLayer)
        image.referenceLayer(grid, image, image.referenceAScan.constData(), image.referenceAScan.size(), output,
                             outputCount, extra);
    image.painter->setPen(saved);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool envelopeCurveLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                        const void** output, int* outputCount, void* extra)
{
    if (!image.painter)
        return false;
    const QPen saved = image.painter->pen();
    image.painter->setPen(image.envelopeColour, penWidth(image.envelopeWidth), false);
    // The input is not drawn here, only the envelope gathered so far. As with the reference curve,
    // the final passThrough replaces whatever output these calls set.
    if (image.curveLayer) {
        image.curveLayer(grid, image, image.envelopeMaximum.constData(), image.envelopeMaximum.size(), output,
                         outputCount, extra);
        // The lower curve needs amplitudes of both signs, which signedAmplitude 0 stands for here,
        // and minima that resetEnvelope has set up.
        if (grid.signedAmplitude == 0 && !image.envelopeMinimum.isEmpty())
            image.curveLayer(grid, image, image.envelopeMinimum.constData(), image.envelopeMinimum.size(), output,
                             outputCount, extra);
    }
    image.painter->setPen(saved);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool envelopeAccumulateLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                             const void** output, int* outputCount, void*)
{
    // Either switch is enough to keep both envelopes growing.
    if (input && (image.envelopeSwitches[0] || image.envelopeSwitches[1])) {
        const auto* codes = static_cast<const qint16*>(input);
        const int n = std::min(image.envelopeMaximum.size(), inputCount);
        qint16* maximum = image.envelopeMaximum.data();
        const bool signedAmplitudes = grid.signedAmplitude == 0;
        // The minima can be empty or shorter than the maxima, since resetEnvelope sizes them in
        // mode 0 alone; hence the separate index test in the loop.
        const int minimumSize = image.envelopeMinimum.size();
        qint16* minimum = minimumSize ? image.envelopeMinimum.data() : nullptr;
        for (int i = 0; i < n; ++i) {
            const qint16 code = codes[i];
            if (code > maximum[i])
                maximum[i] = code;
            else if (signedAmplitudes && i < minimumSize && code < minimum[i])
                minimum[i] = code;
        }
    }
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool peakHoldLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                   int* outputCount, void* extra)
{
    if (!input || !extra)
        return false;
    // extra carries one position per sample, stored beside the peak it belongs to. The output is
    // the list of held positions as int, no longer the codes, so the next layer must read it as
    // such.
    const auto& positions = *static_cast<const QVector<int>*>(extra);
    const int n = positions.size();
    // All three lengths are tested before anything is written, so a refused pass leaves the held
    // peaks as they were.
    if (n > inputCount || n > image.envelopeMaximum.size() || n > image.peakPositions.size())
        return refusePass("peakHoldLayer", QStringLiteral("%1 positions for %2 samples, %3 peaks and %4 peak positions")
                                               .arg(n)
                                               .arg(inputCount)
                                               .arg(image.envelopeMaximum.size())
                                               .arg(image.peakPositions.size()));
    const auto* codes = static_cast<const qint16*>(input);
    for (int i = 0; i < n; ++i) {
        // An equal code replaces the held one too: a peak of 500 held at position 12 moves to
        // position 30 when 500 comes again there.
        if (codes[i] >= image.envelopeMaximum.at(i)) {
            image.envelopeMaximum[i] = codes[i];
            image.peakPositions[i] = positions.at(i);
        }
    }
    *output = image.peakPositions.constData();
    *outputCount = image.peakPositions.size();
    return true;
}

bool windowCurveLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                      const void** output, int* outputCount, void*)
{
    if (!image.painter)
        return false;
    // This pen stays set after the layer, unlike in envelopeCurveLayer.
    image.painter->setPen(image.envelopeColour, penWidth(image.envelopeWidth), false);
    const auto* layout = dynamic_cast<const CurveLayout*>(image.layout.get());
    if (layout && input && !layout->windowStarts.isEmpty() && !layout->windowEnds.isEmpty()) {
        const int n = image.indexMap.size();
        if (n > inputCount || n > layout->windowStarts.size() || n > layout->windowEnds.size())
            return refusePass("windowCurveLayer", QStringLiteral("%1 pixels for %2 positions and %3, %4 windows")
                                                      .arg(n)
                                                      .arg(inputCount)
                                                      .arg(layout->windowStarts.size())
                                                      .arg(layout->windowEnds.size()));
        // The input is read as int positions counted over the whole frame, such as peakHoldLayer
        // puts out, not as 16-bit codes.
        const auto* positions = static_cast<const int*>(input);
        const quint32 samples = quint32(grid.samplesPerLine);
        const int height = image.painter->size().height();
        // A window of no length places no point.
        auto row = [&](int k, int& y) {
            const quint32 span = quint32(layout->windowEnds.at(k)) - quint32(layout->windowStarts.at(k));
            if (span == 0)
                return false;
            const quint32 offset = quint32(positions[k]) - samples * quint32(k) - quint32(layout->windowStarts.at(k));
            y = qRound(height * (double(offset) / double(span)));
            return true;
        };
        ContextBracket bracket(*image.painter);
        QPainter painter(image.painter->frontImage());
        painter.setPen(image.painter->pen());
        for (int i = 1; i < n; ++i) {
            int y0 = 0;
            int y1 = 0;
            // Both ends need a window, so a line without one leaves a gap on each side of it.
            if (row(i - 1, y0) && row(i, y1))
                painter.drawLine(image.indexMap.at(i - 1), y0, image.indexMap.at(i), y1);
        }
    }
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool indexLinesLayer(const DataGrid&, ViewImage& image, const void*, int, const void**, int*, void*)
{
    const auto* layout = dynamic_cast<const CurveLayout*>(image.layout.get());
    int end = 0;
    if (!image.painter || !layout || !lineEnd(image, "indexLinesLayer", end))
        return false;
    const int last = image.coordMap.size() - 1;
    const int i = layout->index;
    // The index itself must lie in the map; only the band around it is cut at the map's ends.
    // Index 3 with a half width of 5 reads its lower edge from entry 0.
    if (i < 0 || i > last)
        return refusePass("indexLinesLayer", QStringLiteral("index %1 outside coordMap's %2 entries").arg(i).arg(last + 1));
    const int low = image.coordMap.at(std::max(i - layout->indexHalfWidth, 0));
    const int high = image.coordMap.at(std::min(i + layout->indexHalfWidth, last));
    const int at = image.coordMap.at(i);
    PainterContext& context = *image.painter;
    context.setPen(green, penWidth(image.aScanWidth), false);
    context.drawLine(0, low, end, low);
    context.drawLine(0, high, end, high);
    context.setPen(green, penWidth(image.aScanWidth), true);
    context.drawLine(0, at, end, at);
    return true;
}

bool indexAndLevelLinesLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                             const void** output, int* outputCount, void* extra)
{
    // This call also proves the painter, the layout's type and the reach of indexMap, which the
    // static_cast and the lookups below rely on.
    if (!indexLinesLayer(grid, image, input, inputCount, output, outputCount, extra))
        return false;
    const auto* layout = static_cast<const CurveLayout*>(image.layout.get());
    const double level = std::trunc(layout->levels[0]);
    // A level outside the map, or one that is no number, leaves out its line, but the index lines
    // stand and the pass succeeds.
    if (!(level >= 0.0 && level < image.coordMap.size()))
        return true;
    const int y = image.coordMap.at(int(level));
    const int end = image.indexMap.at(image.lastLine);
    image.painter->setPen(onBlack(image) ? lightBlue : blue, penWidth(image.aScanWidth), true);
    image.painter->drawLine(0, y, end, y);
    return true;
}

bool levelLinesLayer(const DataGrid&, ViewImage& image, const void*, int, const void**, int*, void*)
{
    const auto* layout = dynamic_cast<const CurveLayout*>(image.layout.get());
    int end = 0;
    if (!image.painter || !layout || !lineEnd(image, "levelLinesLayer", end))
        return false;
    // Selector 1 measures the levels against the first range, any other value against the second.
    const double* range = layout->ranges[layout->rangeSelector == 1 ? 0 : 1];
    const int height = image.painter->size().height();
    const int count = std::clamp(layout->levelCount, 0, 3);
    PainterContext& context = *image.painter;
    context.setPen(green, penWidth(image.aScanWidth), false);
    int y = 0;
    for (int k = 1; k < count; ++k)
        if (rowOf(layout->levels[k], range[0], range[1], height, y))
            context.drawLine(0, y, end, y);
    // Level 0 has a pen setting of its own and is drawn last, so it lies on top where lines meet.
    if (count > 0) {
        context.setPen(green, penWidth(image.aScanWidth), true);
        if (rowOf(layout->levels[0], range[0], range[1], height, y))
            context.drawLine(0, y, end, y);
    }
    return true;
}

bool sectorLevelCurvesLayer(const DataGrid& grid, ViewImage& image, const void*, int, const void**, int*, void*)
{
    const auto* layout = dynamic_cast<const CurveLayout*>(image.layout.get());
    if (!image.painter || !layout)
        return false;
    const int lines = grid.lineAngles.size();
    if (!mapCovers(image.indexMap, lines, "sectorLevelCurvesLayer", "indexMap"))
        return false;
    const double start = layout->ranges[1][0];
    const double span = layout->ranges[1][1] - layout->ranges[1][0];
    const int height = image.painter->size().height();
    const int count = std::clamp(layout->levelCount, 0, 3);
    int previous[3] = {0, 0, 0};
    PainterContext& context = *image.painter;
    for (int k = 0; k < lines; ++k) {
        for (int level = 0; level < count; ++level) {
            const double d =
                normalisedRayDistance(layout->levels[level], grid.lineAngles.at(k), grid.extraValue1, start, span);
            // A law outside the range draws nothing and keeps the last height. With height 40 at
            // law 4, law 5 outside and 60 at law 6, the next line runs from law 5's column at 40
            // to law 6's at 60.
            if (!(d >= 0.0 && d <= 1.0))
                continue;
            const int y = qRound(d * height);
            // The first law has no column before it and only sets the starting height.
            if (k > 0) {
                context.setPen(green, penWidth(image.aScanWidth), level == 0);
                context.drawLine(image.indexMap.at(k - 1), previous[level], image.indexMap.at(k), y);
            }
            previous[level] = y;
        }
    }
    return true;
}

bool gateTraceLayer(const DataGrid& grid, ViewImage& image, const void*, int, const void**, int*, void* extra)
{
    auto* layout = dynamic_cast<CurveLayout*>(image.layout.get());
    if (!image.painter || !layout || !extra)
        return false;
    const auto* values = static_cast<const quint32*>(extra);
    const QSize size = image.painter->size();
    const int w = size.width();
    const int h = size.height();
    const bool swap = image.orientation == 2 || image.orientation == 3;
    int scale = layout->gateScale;
    int n = int(grid.axisCount(0));
    int c = currentCell(grid, 0);
    // Read before it is overwritten below: each call adds one segment per gate, from the cell of
    // the last call to the current one.
    const int previous = layout->gatePreviousCell;
    // With a single cell along the axis, each pixel becomes a cell and the write position gives
    // the current one. At a height of 400 and a gate fraction of 0.5 the scale is 200, so a value
    // of 50 lies at row 100.
    if (n == 1) {
        scale = int(std::trunc((swap ? w : h) * layout->gateFraction));
        n = swap ? h : w;
        c = layout->writePosition == 0 ? 1 : layout->writePosition;
    }
    // Once the write position reaches the width, the next segment starts scrollStep before the
    // edge instead of at the current cell. This is stored ahead of the early return, so the cell
    // moves on even when nothing is drawn.
    layout->gatePreviousCell = layout->writePosition + 1 > w ? w - layout->scrollStep : c;
    const bool anyGate = std::any_of(std::begin(image.gateColours), std::end(image.gateColours), gateEnabled);
    if (w == 0 || h == 0 || scale == 0 || n <= 0 || !anyGate)
        return true;
    const double sx = double(swap ? h : w) / n;
    const double sy = double(swap ? w : h) / scale;
    int rows[4];
    // Disabled gates get a row as well, so one switched on later continues from its last value.
    for (int k = 0; k < 4; ++k)
        rows[k] = int(std::trunc(values[gateValueOf(k)] * sy));
    // Cell 0 has no cell before it to join to; its rows are only stored for the next call.
    if (c != 0) {
        const int xNew = qRound((c + gateCellOffset) * sx);
        const int xOld = qRound((previous + gateCellOffset) * sx);
        PainterContext& context = *image.painter;
        // All white outlines go down before any coloured line, so no gate's outline covers another
        // gate's colour.
        context.setPen(white, 4, false);
        for (int k = 0; k < 4; ++k)
            if (gateEnabled(image.gateColours[k]))
                drawOrientedLine(context, xOld, layout->gateRows[k], xNew, rows[k], swap);
        for (int k = 0; k < 4; ++k) {
            if (!gateEnabled(image.gateColours[k]))
                continue;
            context.setPen(image.gateColours[k], 2, false);
            drawOrientedLine(context, xOld, layout->gateRows[k], xNew, rows[k], swap);
        }
    }
    std::copy(std::begin(rows), std::end(rows), layout->gateRows);
    return true;
}

bool gateHistoryLayer(const DataGrid&, ViewImage& image, const void* input, int, const void**, int*, void*)
{
    const auto* layout = dynamic_cast<const CurveLayout*>(image.layout.get());
    if (!image.painter || !layout || !input)
        return false;
    // The input is the list of line entries, not samples; the whole history is drawn in one call,
    // without the rows gateTraceLayer keeps.
    const auto& lines = *static_cast<const LineEntries*>(input);
    const auto hasData = [](const LineEntry& e) { return e.first && !e.first->isNull(); };
    if (std::none_of(lines.cbegin(), lines.cend(), hasData) || layout->gateScale == 0)
        return true;
    const QSize size = image.painter->size();
    const bool swap = image.orientation == 2 || image.orientation == 3;
    const double sx = double(swap ? size.height() : size.width()) / lines.size();
    const double sy = double(swap ? size.width() : size.height()) / layout->gateScale;
    PainterContext& context = *image.painter;
    // The first pass draws the wide white outlines of all gates, the second the colours over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 4; ++k) {
            if (!gateEnabled(image.gateColours[k]))
                continue;
            context.setPen(pass == 0 ? white : image.gateColours[k], pass == 0 ? 4 : 2, false);
            int lastRow = 0;
            for (int i = 0; i < lines.size(); ++i) {
                if (!hasData(lines.at(i)))
                    continue;
                const int row = int(std::trunc(quint32(lines.at(i).first->result(gateValueOf(k))) * sy));
                // Row 0 counts as no result. It does not reset lastRow, so with row 40 at entry 2,
                // nothing at 3 and row 60 at 4, the line runs from entry 3's column at 40 to entry
                // 4's at 60.
                if (row == 0)
                    continue;
                if (lastRow != 0)
                    drawOrientedLine(context, qRound((i - 1) * sx), lastRow, qRound(i * sx), row, swap);
                lastRow = row;
            }
        }
    }
    return true;
}

bool polygonsLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                   int* outputCount, void*)
{
    if (!image.painter)
        return false;
    // aScanMarkers fills and paints these same lists, so running this layer after it on one image
    // lays the translucent colours on twice.
    const QList<QPolygonF> polygons = image.overlayPolygons;
    const QList<QColor> colours = image.overlayColours;
    image.painter->fillPolygons(polygons, colours);
    passThrough(input, inputCount, output, outputCount);
    return true;
}

bool labelsLayer(const DataGrid&, ViewImage& image, const void*, int, const void**, int*, void*)
{
    const auto* layout = dynamic_cast<const CurveLayout*>(image.layout.get());
    if (!image.painter || !layout || !layout->labels)
        return false;
    // A copy, because the colour is replaced below and the layout's own list must stay as it is.
    LabelList labels = *layout->labels;
    {
        // The inner block ends the tree lock before any text is drawn. Without a palette the list
        // keeps its own colour.
        hmi::param::ParamSysLocker locker;
        hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
        if (prefs && prefs->uiPalette())
            labels.colour = prefs->uiPalette()->background().rgba();
    }
    drawLabels(labels, image.painter.get());
    return true;
}

bool positionLinesLayer(const DataGrid&, ViewImage& image, const void*, int, const void**, int*, void*)
{
    if (!image.painter || !image.positionLines)
        return false;
    image.positionLines->drawPositionLines(image.painter.get(), &image, nullptr);
    return true;
}

void drawLabels(const LabelList& list, PainterContext* context)
{
    if (!context)
        return;
    // Pen and font belong to the shared context, so both are put back for whoever draws next.
    const QPen savedPen = context->pen();
    const QFont savedFont = context->font();
    context->setFont(list.font);
    context->setPen(list.colour, 1, false);
    for (const LabelRecord& label : list.labels)
        context->drawText(label.position.x(), label.position.y(), label.text);
    context->setPen(savedPen);
    context->setFont(savedFont);
}

} // namespace hmi::views2d
