/*
 * Draws per-law charts along a path axis: curves of each law's first and last gated samples, with
 * marker lines for a window's start, end and centre. readDataLayout() supplies the sample lists
 * and readWindow() the interval, window, angles and part radius; both write to the LawPathRecord
 * kept as the image's layout, from which the layers and lawPathRange() read. The geometry mode and
 * the curved flag decide whether the markers run straight across or are worked out law by law.
 * When either changes, the routines are marked as due, because addChartRoutines() chooses the
 * marker layer from them.
 */
#include "views2d/lawmetalpathview.h"

#include "views2d/axisranges.h"
#include "views2d/paintercontext.h"
#include "views2d/viewlocker.h"

#include "base/planegeometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

// Draws the window as lines reaching across to the last law's column, each at one path value for
// every law. frontHeight - 1 is the last pixel row. Without a window or laws, the input is just
// passed on.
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

// Turns each of the three window values into a polyline over the laws, as the same value lies at a
// different ray distance for each law angle on a curved part. Only the centre line is dashed. The
// height passed in is the last row, not the row count.
QList<ChartMarkerSegment> perLawMarkerSegments(const LawPathRecord& record, int height)
{
    QList<ChartMarkerSegment> segments;
    const double span = record.pathHigh - record.pathLow;
    // The angles come from the settings and the law count from the chart, so the lists can differ
    // in length; laws without an angle get no marker.
    const int laws = std::min(record.laws, int(record.lawAngles.size()));
    const struct
    {
        double value;
        bool dashed;
    } marks[] = {{record.windowStart, false}, {record.windowEnd, false}, {record.windowCentre, true}};
    for (const auto& mark : marks) {
        int kept = 0;
        for (int i = 0; i < laws; ++i) {
            const double r = rayDistance(mark.value, record.lawAngles[i], record.partRadius);
            // With pathLow 10 and pathHigh 50, a distance of 20 gives 0.25, which is row 100 for a
            // height of 400. A distance that is not positive skips the scaling, so a negative one
            // fails the range test below.
            const double f = r > 0.0 ? (r - record.pathLow) / span : r;
            // Written as a negation so that NaN is dropped too, which also covers the division by
            // a span of zero.
            if (!(f >= 0.0 && f <= 1.0))
                continue;
            const int y = int(std::lround(f * height));
            // The first law has no column to its left, so it only sets the starting row.
            if (i > 0)
                segments << ChartMarkerSegment{QLine(record.lawColumn(i - 1), kept, record.lawColumn(i), y), mark.dashed};
            kept = y;
        }
    }
    return segments;
}

bool lawPathPerLawMarkerLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void*)
{
    const auto* record = layoutOf<LawPathRecord>(image);
    if (!image.painter || !record)
        return false;
    if (record->windowPresent) {
        PainterContext& context = *image.painter;
        // The pen is changed per segment, as solid and dashed marks alternate by window value, and
        // the caller's pen is put back afterwards.
        const QPen saved = context.pen();
        for (const ChartMarkerSegment& segment : perLawMarkerSegments(*record, frontHeight(image) - 1)) {
            context.setPen(chartWindowColour, chartPenWidth(image.aScanWidth), segment.dashed);
            context.drawLine(segment.line.x1(), segment.line.y1(), segment.line.x2(), segment.line.y2());
        }
        context.setPen(saved);
    }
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
    // Points are joined in order and the polygon is not closed; a curve of fewer than two points
    // draws nothing.
    for (const QPolygon& curve : curves)
        for (int i = 1; i < curve.size(); ++i)
            context.drawLine(curve[i - 1].x(), curve[i - 1].y(), curve[i].x(), curve[i].y());
    passChartInput(input, inputCount, output, outputCount);
    return true;
}

// The caller's bounds stay as they were when there is no record or either end is not finite, so
// they need usable values beforehand.
void lawPathRange(const DataGrid&, const ViewImage& image, float& lower, float& upper)
{
    const auto* record = layoutOf<LawPathRecord>(image);
    if (!record)
        return;
    const double low = record->intervalLow();
    const double high = record->intervalHigh();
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

// Stores each line's first and last gated sample for the position curves. The lists are built
// before the lock is taken, so it is held only while they are assigned.
void LawMetalPathView::readDataLayout(DataLayoutRecord& record)
{
    LineChartViewBase::readDataLayout(record);
    const qint64 n = std::max(0, record.stride);
    QList<int> firstSamples;
    QList<int> lastSamples;
    for (int i = 0; i < record.gateTables.size(); ++i) {
        const QVector<int>& list = record.gateTables[i];
        // Table entries count through the whole data, so the start of line i is subtracted: with a
        // stride of 500, entry 1620 in table 3 becomes sample 120. An empty table is stored as -1,
        // which keeps the list index equal to the table index.
        firstSamples << (list.isEmpty() ? -1 : int(list.constFirst() - i * n));
        lastSamples << (list.isEmpty() ? -1 : int(list.constLast() - i * n));
    }
    ViewLocker locker(this);
    if (auto* chart = layoutOf<LawPathRecord>(image())) {
        chart->firstSamples = firstSamples;
        chart->lastSamples = lastSamples;
    }
}

void LawMetalPathView::readWindow(const DataLayoutRecord&, const hmi::model::LawChartSettings* settings)
{
    auto* record = layoutOf<LawPathRecord>(image());
    if (!record || !settings)
        return;
    const int g = settings->geometryMode;
    const double s = settings->intervalStart;
    const double w = settings->intervalWidth;
    // Mode 1 puts the interval in the lawOrPath pair and zeroes the path pair. Modes 0 and 2 put
    // it in the path pair and use the other for first law and law count. A start of 10 and a width
    // of 40 give 10 to 50. Any other mode leaves both pairs unchanged.
    if (g == 1) {
        record->lawOrPathLow = s;
        record->lawOrPathHigh = w + s;
        record->pathLow = 0.0;
        record->pathHigh = 0.0;
    } else if (g == 0 || g == 2) {
        record->pathLow = s;
        record->pathHigh = w + s;
        record->lawOrPathLow = double(quint32(settings->firstLaw));
        record->lawOrPathHigh = double(quint32(settings->lawCount));
    }
    const double c = settings->windowCentre;
    const double h = settings->windowHalfWidth;
    record->windowPresent = true;
    record->windowCentre = c;
    record->windowStart = c - h;
    record->windowEnd = h + c;
    // Has to be worked out before the assignments below, which would make the old and new values
    // equal.
    const bool routinesChange = record->geometryMode != g || record->curvedPart != settings->curved;
    record->geometryMode = g;
    m_geometryMode = g;
    record->curvedPart = settings->curved;
    record->partRadius = settings->radius;
    record->lawAngles.clear();
    // The settings hold degrees, while the angles are kept in radians: 90 becomes about 1.571.
    for (double degrees : settings->lawValues)
        record->lawAngles << qDegreesToRadians(degrees);
    // The window's markers run law by law in mode 2 on a curved part.
    if (routinesChange)
        m_routinesDue = true;
}

// Swaps the metal path ruler for the Z axis one unless the mode is 1; other styles pass through
// unchanged. Both axis getters go through here, so the swap holds whichever axis carries the path.
hmi::model::StyleHandle LawMetalPathView::rulerStyle(hmi::model::StyleHandle style) const
{
    if (style.kind() != int(hmi::model::StyleKind::MetalPathAxis) || m_geometryMode == 1)
        return style;
    return hmi::model::StyleHandle(hmi::model::StyleKind::ZAxis);
}

hmi::model::StyleHandle LawMetalPathView::horizontalAxisStyle() const
{
    return rulerStyle(LineChartViewBase::horizontalAxisStyle());
}

hmi::model::StyleHandle LawMetalPathView::verticalAxisStyle() const
{
    return rulerStyle(LineChartViewBase::verticalAxisStyle());
}

void LawMetalPathView::addChartRoutines(RenderPlan& plan)
{
    if (marksWindow()) {
        const auto* record = layoutOf<LawPathRecord>(image());
        // Both conditions are needed; without a record this is false and the straight marker layer
        // is taken.
        const bool perLaw = record && record->curvedPart && record->geometryMode == 2;
        plan.layers << (perLaw ? &lawPathPerLawMarkerLayer : &lawPathWindowMarkerLayer);
    }
    plan.layers << &lawPathPositionLayer;
}

void LawMetalPathView::orientationChanging(int orientation)
{
    // The path runs along the first axis in orientations 2 and 3 and along the second otherwise.
    // The ranges are set before the base class handles the change.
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
    // Runs while the object is still of this class; the base destructor then calls shutdown() once
    // more.
    shutdown();
}

} // namespace hmi::views2d
