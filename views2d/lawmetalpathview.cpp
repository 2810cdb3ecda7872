#include "views2d/lawmetalpathview.h"

#include "views2d/axisranges.h"
#include "views2d/paintercontext.h"
#include "views2d/viewlocker.h"

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

bool lawPathWindowMarkerLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void*)
{
    const auto* record = layoutOf<LawPathRecord>(image);
    if (!image.painter || !record)
        return false;
    if (record->windowPresent && record->laws > 0)
        drawChartLines(image, record->lawColumn(record->laws - 1),
                       intervalMarkerLines(record->windowStart, record->windowEnd, record->windowCentre,
                                           record->intervalLow(), record->intervalHigh(), frontHeight(image) - 1));
    passChartInput(input, inputCount, output, outputCount);
    return true;
}

bool lawPathPositionLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount, const void** output,
                          int* outputCount, void*)
{
    const auto* record = layoutOf<LawPathRecord>(image);
    if (!image.painter || !record)
        return false;
    PainterContext& context = *image.painter;
    context.setPen(image.envelopeColour, chartPenWidth(image.envelopeWidth), false);
    const QList<QPolygon> curves =
        lawPositionCurves(*record, record->firstSamples, record->lastSamples, frontHeight(image));
    for (const QPolygon& curve : curves)
        for (int i = 1; i < curve.size(); ++i)
            context.drawLine(curve[i - 1].x(), curve[i - 1].y(), curve[i].x(), curve[i].y());
    passChartInput(input, inputCount, output, outputCount);
    return true;
}

void lawPathRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    const auto* record = layoutOf<LawPathRecord>(image);
    if (!record || grid.samplesPerLine <= 0)
        return;
    // Samples of one A-scan to the sample axis's values.
    const double perSample = (double(grid.sampleEnd) - grid.sampleStart) / grid.samplesPerLine;
    const double low = grid.sampleStart + record->intervalLow() * perSample;
    const double high = grid.sampleStart + record->intervalHigh() * perSample;
    if (std::isfinite(low) && std::isfinite(high)) {
        lower = float(low);
        upper = float(high);
    }
}

LawMetalPathView::LawMetalPathView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : LawMetalPathView(typeCode, fileId, scanId, nodeName)
{
}

LawMetalPathView::LawMetalPathView(int code, const QString& fileId, const QString& scanId, const QString& nodeName)
    : LineChartViewBase(code, fileId, scanId, nodeName, std::make_unique<LawPathRecord>())
{
    orientationChanging(orientation());
    reloadWindow();
}

LawMetalPathView::~LawMetalPathView()
{
    shutdown();
}

LawPathRecord LawMetalPathView::record()
{
    ViewLocker locker(this);
    const auto* record = layoutOf<LawPathRecord>(image());
    return record ? *record : LawPathRecord();
}

void LawMetalPathView::readDataLayout(DataLayoutRecord& record)
{
    LineChartViewBase::readDataLayout(record);
    const qint64 n = std::max(0, record.stride);
    QList<int> firstSamples;
    QList<int> lastSamples;
    for (int i = 0; i < record.gateTables.size(); ++i) {
        const QVector<int>& list = record.gateTables[i];
        firstSamples << (list.isEmpty() ? -1 : int(list.constFirst() - i * n));
        lastSamples << (list.isEmpty() ? -1 : int(list.constLast() - i * n));
    }
    ViewLocker locker(this);
    if (auto* chart = layoutOf<LawPathRecord>(image())) {
        chart->firstSamples = firstSamples;
        chart->lastSamples = lastSamples;
    }
}

void LawMetalPathView::readWindow(const DataLayoutRecord& layout)
{
    auto* record = layoutOf<LawPathRecord>(image());
    if (!record)
        return;
    int first = 0;
    int last = 0;
    sampleInterval(layout, first, last);
    // The window as the data window lays it out: its echo's place is its centre.
    const GateSlot& window = layout.window;
    record->windowPresent = window.present;
    record->windowStart = window.present ? window.start : 0.0;
    record->windowEnd = window.present ? double(window.end) - 1.0 : 0.0;
    record->windowCentre = window.present ? window.centre : 0.0;
    record->geometryMode = 0;
    record->lawOrPathLow = 0.0;
    record->lawOrPathHigh = double(quint32(std::max(0, layout.lineCount)));
    record->pathLow = first;
    record->pathHigh = last;
}

void LawMetalPathView::addChartRoutines(RenderPlan& plan)
{
    if (marksWindow())
        plan.layers << &lawPathWindowMarkerLayer;
    plan.layers << &lawPathPositionLayer;
}

void LawMetalPathView::orientationChanging(int orientation)
{
    if (orientation == 2 || orientation == 3)
        setAxisRanges(&lawPathRange, &lineAxisRange);
    else
        setAxisRanges(&lineAxisRange, &lawPathRange);
    LineChartViewBase::orientationChanging(orientation);
}

GeometryViewKind46::GeometryViewKind46(const QString& fileId, const QString& scanId, const QString& nodeName)
    : LawMetalPathView(typeCode, fileId, scanId, nodeName)
{
}

GeometryViewKind46::~GeometryViewKind46()
{
    shutdown();
}

} // namespace hmi::views2d
