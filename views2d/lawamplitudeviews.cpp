/*
 * Draws charts with one amplitude per focal law: a trace joins the laws' values, and marker lines
 * show a window and, in one of the two kinds, a level. readWindow() turns the settings into
 * value-axis steps, layOutValueAxis() builds the table giving each step its pixel row, and the
 * layers look rows up in that table. They share the LawAmplitudeRecord kept as the image's layout,
 * so the window's steps and the table have to start at the same firstCode. Each layer hands its
 * input on, so the amplitude values stay available to the layer after it.
 */
#include "views2d/lawamplitudeviews.h"

#include "views2d/axisranges.h"
#include "views2d/paintercontext.h"
#include "views2d/viewlocker.h"

#include "model/config/lawrecords.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace hmi::views2d {

namespace {

// The amplitude codes of the image's axis (firstCode to lastCode).
constexpr int maxValueSteps = 1 << 16;

// Masks the alpha byte away, so only red, green and blue decide: 0xFF000000 and 0x00000000 both
// count as black.
bool isOpaqueBlack(QRgb colour)
{
    return (colour & 0x00FFFFFFu) == 0;
}

// Common body of the two marker layers. A missing window is no failure: nothing is drawn, the
// input is still passed on and the answer is true. Only a missing painter or record answers false.
bool markerLayer(ViewImage& image, const void* input, int inputCount, const void** output, int* outputCount,
                 bool withLevel)
{
    const auto* record = layoutOf<LawAmplitudeRecord>(image);
    if (!image.painter || !record)
        return false;
    if (record->windowPresent) {
        QList<ChartMarkerLine> lines = windowMarkerLines(record->valuePixels, record->windowCentre,
                                                         record->windowHalfWidth);
        if (withLevel)
            lines << levelMarkerLines(record->valuePixels, record->level, isOpaqueBlack(image.background));
        // With no laws the last column would be asked for as index -1.
        if (record->laws > 0)
            drawChartLines(image, record->lawColumn(record->laws - 1), lines);
    }
    passChartInput(input, inputCount, output, outputCount);
    return true;
}

} // namespace

// With firstCode -32752, code 0 is step 32752 and any code below -32752 is step 0. An empty table
// also yields 0, which is no valid index then, so callers have to check valuePixels first.
int LawAmplitudeRecord::stepOf(int code) const
{
    return std::clamp(code - firstCode, 0, std::max(0, int(valuePixels.size()) - 1));
}

bool lawChartTraceLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                        int* outputCount, void*)
{
    const auto* record = layoutOf<LawAmplitudeRecord>(image);
    if (!image.painter || !record || !input)
        return false;
    PainterContext& context = *image.painter;
    context.setPen(image.aScanColour, chartPenWidth(image.aScanWidth), false);
    const auto* values = static_cast<const qint16*>(input);
    // The smaller count bounds the loop, so neither the input is read past its end nor a column
    // asked for beyond the record's laws.
    const int laws = std::min(inputCount, record->laws);
    // An invalid sample (no result, shifted out) breaks the trace.
    bool previous = false;
    QPoint last;
    for (int i = 0; i < laws && !record->valuePixels.isEmpty(); ++i) {
        const int value = values[i];
        // 32753 is one past the highest amplitude code. The value was widened from qint16 to int,
        // so even -32768 has a valid absolute value.
        if (std::abs(value) >= 32753) {
            previous = false;
            continue;
        }
        const QPoint point(record->lawColumn(i), record->valuePixels[record->stepOf(value)]);
        // A segment needs two valid neighbours, so a single valid law between two invalid ones
        // leaves no mark.
        if (previous)
            context.drawLine(last.x(), last.y(), point.x(), point.y());
        last = point;
        previous = true;
    }
    passChartInput(input, inputCount, output, outputCount);
    return true;
}

bool lawWindowMarkerLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                          int* outputCount, void*)
{
    return markerLayer(image, input, inputCount, output, outputCount, false);
}

bool lawWindowLevelMarkerLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount,
                               const void** output, int* outputCount, void*)
{
    return markerLayer(image, input, inputCount, output, outputCount, true);
}

LawAmplitudeView::LawAmplitudeView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : LawAmplitudeView(typeCode, fileId, scanId, nodeName)
{
}

LawAmplitudeView::LawAmplitudeView(int code, const QString& fileId, const QString& scanId, const QString& nodeName)
    : LineChartViewBase(code, fileId, scanId, nodeName, std::make_unique<LawAmplitudeRecord>())
{
    orientationChanging(orientation());
}

LawAmplitudeView::~LawAmplitudeView()
{
    shutdown();
}

bool LawAmplitudeView::mirrorsY() const
{
    const int code = orientation();
    return code == 0 || code == 1 || code == 3;
}

LawAmplitudeRecord LawAmplitudeView::record()
{
    ViewLocker locker(this);
    const auto* record = layoutOf<LawAmplitudeRecord>(image());
    return record ? *record : LawAmplitudeRecord();
}

void LawAmplitudeView::readWindow(const DataLayoutRecord&, const hmi::model::LawChartSettings* settings)
{
    auto* record = layoutOf<LawAmplitudeRecord>(image());
    if (!record || !settings)
        return;
    using hmi::model::levelToRaw;
    record->windowPresent = true;
    record->firstCode = image().firstCode;
    // The value axis's steps start at the image's first code.
    const auto step = [&](double level) {
        // The difference is taken in 64 bits and then held to the int range, so extreme levels
        // cannot overflow. It is not held to the axis: a level off the scale keeps a step outside
        // the table.
        return qint32(std::clamp<qint64>(qint64(levelToRaw(level)) - record->firstCode, INT_MIN, INT_MAX));
    };
    record->windowCentre = step(settings->windowCentre);
    // A width is a distance, so firstCode is not subtracted. With firstCode -32752, a raw centre
    // of 1000 becomes step 33752, while a raw half width of 500 stays 500.
    record->windowHalfWidth = levelToRaw(settings->windowHalfWidth);
    record->level = float(step(settings->level));
}

void LawAmplitudeViewB::chartedLaws(const hmi::model::LawChartSettings&, const DataLayoutRecord& layout,
                                    qint64& firstLaw, qint64& lastLaw) const
{
    // 64 lines give laws 0 to 63; a layout without lines gives 0 to -1, an empty range.
    firstLaw = 0;
    lastLaw = qint64(layout.lineCount) - 1;
}

void LawAmplitudeView::layOutValueAxis()
{
    auto* record = layoutOf<LawAmplitudeRecord>(image());
    if (!record)
        return;
    // Both ends count: codes -32752 to 32752 make 65505 steps, which is within maxValueSteps.
    const qint64 steps = qint64(image().lastCode) - image().firstCode + 1;
    const int height = frontHeight(image());
    record->firstCode = image().firstCode;
    // An empty table is the sign for no usable axis; the trace layer tests for it before it looks
    // up a row.
    if (steps < 2 || steps > maxValueSteps || height < 1) {
        record->valuePixels.clear();
        record->secondAxisScale = 0.0f;
        return;
    }
    record->valuePixels.resize(int(steps));
    // Dividing by steps - 1 puts the first code on row 0 and the last on row height - 1. At height
    // 401 with 65505 steps, step 32752 lands on row 200.
    const double scale = double(height - 1) / double(steps - 1);
    for (int k = 0; k < steps; ++k)
        record->valuePixels[k] = int(std::lround(k * scale));
    record->firstAxisScale = float(record->pixelsPerLaw);
    record->secondAxisScale = float(scale);
}

void LawAmplitudeView::addChartRoutines(RenderPlan& plan)
{
    plan.layers << &lawChartTraceLayer;
    plan.layers << (marksLevel() ? &lawWindowLevelMarkerLayer : &lawWindowMarkerLayer);
}

void LawAmplitudeView::orientationChanging(int orientation)
{
    // The laws across and the amplitude along in orientations 0 and 1, the other way
    // round in 2 and 3.
    if (orientation == 2 || orientation == 3)
        setAxisRanges(&amplitudeRangeScaled, &lineAxisRange);
    else
        setAxisRanges(&lineAxisRange, &amplitudeRangeScaled);
    LineChartViewBase::orientationChanging(orientation);
}

LawAmplitudeViewB::LawAmplitudeViewB(const QString& fileId, const QString& scanId, const QString& nodeName)
    : LawAmplitudeView(typeCode, fileId, scanId, nodeName)
{
}

LawAmplitudeViewB::~LawAmplitudeViewB()
{
    // The base destructor calls shutdown() again after this one, so it has to bear repeated calls.
    shutdown();
}

} // namespace hmi::views2d
