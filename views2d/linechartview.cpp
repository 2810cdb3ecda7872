/*
 * Charts one value per law. Stage results reach beforeCursorData, which copies them into the
 * LineChartLayout; the render plan clears the picture, optionally replaces the values by held
 * maxima, and then adds the chart routines. Changes of the scan's settings arrive at reloadWindow,
 * which updates the layout under the view lock and rebuilds and refreshes after releasing it.
 * readDataLayout works out which samples of each law are searched and passes them on as index
 * lists in the decoder's record. The free functions turn windows, levels and positions into marker
 * lines, curves and those lists.
 */
#include "views2d/linechartview.h"

#include "views2d/cursorframe.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/paintercontext.h"
#include "views2d/samples/samplebuffer.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/viewkinds.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The factories are function-local statics shared by all line charts, so the pointers outlive each
// view and must not be deleted. The list order is decoder first, accumulator second.
QList<StageFactory*> lineChartStages()
{
    static NamedStageFactory decoder(QStringLiteral("ParallelPeakDecoder"), 0);
    static NamedStageFactory accumulator(QStringLiteral("LatestAccumulator"), 0);
    return {&decoder, &accumulator};
}

// Halves round away from zero: 0.5 of 25 is row 13. A fraction of 1 gives height itself, so
// lawPositionCurves passes height - 1 to stay on the last row.
int roundedRow(double fraction, int height)
{
    return int(std::lround(fraction * height));
}

} // namespace

// Clamped before narrowing, because a width of 300 would otherwise wrap to 44.
quint8 chartPenWidth(int width)
{
    return quint8(std::clamp(width, 1, 255));
}

void passChartInput(const void* input, int inputCount, const void** output, int* outputCount)
{
    *output = input;
    *outputCount = inputCount;
}

// Draws in list order, so later lines cover earlier ones. The pen is set anew for each line, as
// colour and dashes vary, and the context gets its own pen back at the end.
void drawChartLines(ViewImage& image, int right, const QList<ChartMarkerLine>& lines)
{
    if (!image.painter || lines.isEmpty())
        return;
    PainterContext& context = *image.painter;
    const QPen saved = context.pen();
    for (const ChartMarkerLine& line : lines) {
        context.setPen(line.colour, chartPenWidth(image.aScanWidth), line.dashed);
        context.drawLine(0, line.position, right, line.position);
    }
    context.setPen(saved);
}

// At 2.5 pixels per law, law 3 lies at 7.5 and is drawn in column 8. While layOutChart has set the
// scale to 0, every law falls on column 0.
int LineChartLayout::lawColumn(int law) const
{
    return int(std::lround(law * pixelsPerLaw));
}

// Must run whenever laws changes: the envelope layer takes its loop bound and its output count
// from these vectors. Since the maxima restart at 0, negative values never replace them.
void LineChartLayout::resetEnvelope()
{
    heldMaxima.fill(0, std::max(0, laws));
    heldPositions.fill(0, std::max(0, laws));
}

// Keeps the largest value seen per law across passes. The output points into the layout's own
// vector, so it holds only until that vector is next changed, and its count is the number of held
// laws rather than inputCount.
bool lineChartEnvelopeLayer(const DataGrid&, ViewImage& image, const void* input, int inputCount,
                            const void** output, int* outputCount, void*)
{
    auto* layout = layoutOf<LineChartLayout>(image);
    if (!layout || !input)
        return false;
    if (!layout->envelope) {
        passChartInput(input, inputCount, output, outputCount);
        return true;
    }
    const auto* values = static_cast<const qint16*>(input);
    const int n = std::min(inputCount, int(layout->heldMaxima.size()));
    for (int i = 0; i < n && i < layout->heldPositions.size(); ++i) {
        // An equal value also wins, so the position follows the latest peak: with 120 held at
        // position 40, a new 120 at 44 moves it to 44, while 90 changes nothing.
        if (values[i] >= layout->heldMaxima[i]) {
            layout->heldMaxima[i] = values[i];
            layout->heldPositions[i] = i < layout->positions.size() ? layout->positions[i] : -1;
        }
    }
    *output = layout->heldMaxima.constData();
    *outputCount = layout->heldMaxima.size();
    return true;
}

// Always returns one list per law, empty for laws not charted. Both interval ends are included and
// the samples are counted across all laws: with 100 samples per law, law 2 from 10 to 12 gives
// 210, 211 and 212.
QVector<QVector<int>> lawIndexLists(const QVector<int>& starts, const QVector<int>& ends, quint32 firstLaw,
                                    quint32 lastLaw, int laws, int samplesPerLaw)
{
    QVector<QVector<int>> lists(std::max(0, laws));
    if (laws <= 0 || samplesPerLaw < 0)
        return lists;
    // A law whose path does not reach the interval's start (-1) has no samples in it.
    auto charted = [&](int i) {
        // The end must lie beyond the start, so an interval that falls on a single sample leaves
        // its law's list empty.
        return quint32(i) >= firstLaw && quint32(i) <= lastLaw && starts[i] >= 0 && ends[i] > starts[i];
    };
    // Every list is sized before it is filled: the whole is bounded first.
    qint64 points = 0;
    for (int i = 0; i < laws && i < starts.size() && i < ends.size(); ++i) {
        if (!charted(i))
            continue;
        points += qint64(ends[i]) - starts[i] + 1;
        // Limits both the memory for all lists together and the largest index, which must fit an
        // int. If either is exceeded, no law is charted, rather than only the first few.
        if (points > maxLawSamplePoints || qint64(i) * samplesPerLaw + ends[i] > INT_MAX)
            return QVector<QVector<int>>(laws);
    }
    // Laws beyond the shorter of the two tables keep their empty lists.
    for (int i = 0; i < laws && i < starts.size() && i < ends.size(); ++i) {
        if (!charted(i))
            continue;
        QVector<int>& list = lists[i];
        list.reserve(ends[i] - starts[i] + 1);
        for (int s = starts[i]; s <= ends[i]; ++s)
            list << i * samplesPerLaw + s;
    }
    return lists;
}

// Edges are solid and the centre dashed; the centre comes last and is thus drawn on top. For a
// table of 256 steps, centre 10 and half width 20 give edges at steps 0 and 30.
QList<ChartMarkerLine> windowMarkerLines(const QVector<int>& valuePixels, int centre, int halfWidth)
{
    const qint64 n = valuePixels.size();
    const qint64 start = std::max<qint64>(qint64(centre) - halfWidth, 0);
    const qint64 end = std::min<qint64>(qint64(centre) + halfWidth, n - 1);
    QList<ChartMarkerLine> lines;
    // A window reaching past the table is held to it; a step that still lies outside (a
    // centre beyond the table) has no pixel.
    for (const qint64 step : {start, end})
        if (step >= 0 && step < n)
            lines << ChartMarkerLine{valuePixels[int(step)], false, chartWindowColour};
    if (centre >= 0 && centre < n)
        lines << ChartMarkerLine{valuePixels[centre], true, chartWindowColour};
    return lines;
}

QList<ChartMarkerLine> levelMarkerLines(const QVector<int>& valuePixels, float level, bool blackBackground)
{
    // A value that is no number would pass both comparisons, so it is ruled out first; converting
    // it to an int would be undefined.
    if (!std::isfinite(level) || level < 0.0f || level >= float(valuePixels.size()))
        return {};
    const int step = int(level);
    return {ChartMarkerLine{valuePixels[step], true, blackBackground ? chartLevelColourOnBlack : chartLevelColour}};
}

QList<ChartMarkerLine> intervalMarkerLines(double start, double end, double centre, double low, double high,
                                           int height)
{
    QList<ChartMarkerLine> lines;
    const double span = high - low;
    // Only a span of 0 is refused. A negative one, with high below low, still works and merely
    // reverses the axis.
    if (!std::isfinite(span) || span == 0.0 || height <= 0)
        return lines;
    const struct
    {
        double value;
        bool dashed;
    } marks[] = {{start, false}, {end, false}, {centre, true}};
    for (const auto& mark : marks) {
        const double f = (mark.value - low) / span;
        // Marks outside the axis are dropped, not moved to its edge, and a value that is no number
        // fails both comparisons. On an axis from 0 to 80 over 400 rows, the value 20 gives row
        // 100.
        if (f >= 0.0 && f <= 1.0)
            lines << ChartMarkerLine{roundedRow(f, height), mark.dashed, chartWindowColour};
    }
    return lines;
}

// Joins neighbouring laws into polylines and starts a new one after each law without a usable
// interval or position. A run of a single point is dropped, as it makes no line.
QList<QPolygon> lawPositionCurves(const LineChartLayout& layout, const QList<int>& firstSamples,
                                  const QList<int>& lastSamples, int height)
{
    QList<QPolygon> curves;
    QPolygon run;
    const QVector<int>& positions = layout.shownPositions();
    const int laws =
        std::min({layout.laws, int(positions.size()), int(firstSamples.size()), int(lastSamples.size())});
    for (int i = 0; i < laws; ++i) {
        const int first = firstSamples[i];
        const int last = lastSamples[i];
        const int position = positions[i];
        if (first < 0 || last <= first || position < 0) {
            if (run.size() > 1)
                curves << run;
            run.clear();
            continue;
        }
        // Positions count across all laws, so the law's own start is taken off first. With 100
        // samples per law, position 230 in law 2 is sample 30; in an interval from 10 to 50 that
        // is 0.5, row 100 of a picture 201 high.
        const double f = (double(position) - double(i) * layout.samplesPerLaw - first) / double(last - first);
        run << QPoint(layout.lawColumn(i), roundedRow(std::clamp(f, 0.0, 1.0), height - 1));
    }
    // The last run has no gap after it to close it.
    if (run.size() > 1)
        curves << run;
    return curves;
}

// --- the view base ---------------------------------------------------------------------

LineChartViewBase::LineChartViewBase(int typeCode, const QString& fileId, const QString& scanId,
                                     const QString& nodeName, std::unique_ptr<LineChartLayout> layout)
    : ViewBase(typeCode, fileId, scanId, ViewKindArgs(typeCode).scanAxisEncoded,
               ViewKindArgs(typeCode).cursorStyleFlag, ViewKindArgs(typeCode).firstAxis,
               ViewKindArgs(typeCode).secondAxis, nodeName, lineChartStages())
{
    setBufferSizeRule(ViewKindArgs(typeCode).rule);
    ViewLocker locker(this);
    // Hands ownership to the image; chartLayout has a chart layout to find only from here on.
    image().layout = std::move(layout);
    setAxisRanges(&lineAxisRange, nullptr);
}

LineChartViewBase::~LineChartViewBase()
{
    // Runs while this class is still whole: once the base destructor starts, its overrides are no
    // longer called.
    shutdown();
}

LineChartLayout* LineChartViewBase::chartLayout() const
{
    // The cast is needed because image() is not const. The result can be null, and callers test
    // for that.
    return layoutOf<LineChartLayout>(const_cast<LineChartViewBase*>(this)->image());
}

// The record's window excludes its end, while last is included. A window from 100 to 200 in laws
// of 150 samples gives 100 to 149. An absent or empty window selects the whole law.
void LineChartViewBase::sampleInterval(const DataLayoutRecord& record, int& first, int& last)
{
    const int n = std::max(0, record.stride);
    if (record.window.present && record.window.end > record.window.start) {
        first = std::clamp(record.window.start, 0, std::max(0, n - 1));
        last = std::clamp(record.window.end - 1, first, std::max(0, n - 1));
    } else {
        first = 0;
        last = std::max(0, n - 1);
    }
}

// The variant for scans without chart settings. Values are truncated and held to the law: with 500
// samples, 12.9 gives 12 and 900 gives 499. A scan without laws arrives with lastLaw -1 and charts
// nothing.
void LineChartViewBase::lawSampleIndices(DataLayoutRecord& record, double a, double b, qint64 firstLaw,
                                         qint64 lastLaw)
{
    const int laws = std::max(0, record.lineCount);
    const int n = std::max(0, record.stride);
    // Every law shares the scan's sample axis: a position along it is the same sample in
    // each law.
    auto sampleOf = [n](double value) {
        if (!std::isfinite(value) || n <= 0)
            return 0;
        return int(std::clamp(std::trunc(value), 0.0, double(n - 1)));
    };
    const QVector<int> starts(laws, sampleOf(a));
    const QVector<int> ends(laws, sampleOf(b));
    // A range below 0 or past the 32-bit laws charts nothing.
    const bool inRange = firstLaw >= 0 && lastLaw >= 0 && firstLaw <= UINT_MAX && lastLaw <= UINT_MAX;
    record.gateTables = inRange ? lawIndexLists(starts, ends, quint32(firstLaw), quint32(lastLaw), laws, n)
                                : QVector<QVector<int>>(laws);
}

// The variant for scans with chart settings: the interval is mapped law by law, so its samples may
// differ from one law to the next. Both ends must go through the same routine and inputs to stay
// comparable.
void LineChartViewBase::lawSampleIndices(DataLayoutRecord& record, const hmi::model::LawChartSettings& settings,
                                         qint64 firstLaw, qint64 lastLaw)
{
    using namespace hmi::model;
    const int laws = std::max(0, record.lineCount);
    LawIndexInputs inputs;
    inputs.samplesPerLaw = std::max(0, record.stride);
    inputs.pathStart = settings.pathStart;
    inputs.radius = settings.radius;
    // A whole number of the path; a value beyond what a path can be counts from 0.
    const double origin = std::trunc(settings.modeValue);
    inputs.origin = std::isfinite(origin) && std::abs(origin) < 1.0e15 ? qint64(origin) : 0;
    const LawIndexRoutine routine = lawIndexRoutine(settings.geometryMode, settings.option, settings.curved);
    const double start = settings.intervalStart;
    const double end = settings.intervalStart + settings.intervalWidth;
    const QVector<qint32> starts = intervalToLawIndices(routine, settings.laws, start, inputs);
    const QVector<qint32> ends = intervalToLawIndices(routine, settings.laws, end, inputs);
    const bool inRange = firstLaw >= 0 && lastLaw >= 0 && firstLaw <= UINT_MAX && lastLaw <= UINT_MAX;
    record.gateTables = inRange ? lawIndexLists(starts, ends, quint32(firstLaw), quint32(lastLaw), laws,
                                                inputs.samplesPerLaw)
                                : QVector<QVector<int>>(laws);
}

// The last law is included: first 5 with a count of 10 gives 5 to 14. A count of 0 puts the last
// before the first, which charts nothing.
void LineChartViewBase::chartedLaws(const hmi::model::LawChartSettings& settings, const DataLayoutRecord&,
                                    qint64& firstLaw, qint64& lastLaw) const
{
    firstLaw = settings.firstLaw;
    lastLaw = qint64(settings.firstLaw) + settings.lawCount - 1;
}

QList<hmi::model::StVectorPair> LineChartViewBase::lawGeometry()
{
    // The view lock is taken before the tree lock that readChartSettings takes; keep that order.
    ViewLocker locker(this);
    hmi::model::LawChartSettings settings;
    if (!readChartSettings(settings))
        return {};
    // The samples of one recorded law, as the chart's sample lists count them.
    DataLayoutRecord layout;
    // The base version is called on purpose: only the stride is needed, and the override would
    // also build the index lists.
    ViewBase::readDataLayout(layout);
    return hmi::model::lawGeometry(settings, layout.stride);
}

// The settings are copied out under the tree lock, so callers can use them after it is released.
// False makes readDataLayout fall back to one interval for every law.
bool LineChartViewBase::readChartSettings(hmi::model::LawChartSettings& settings) const
{
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    return scan && hmi::model::readLawChartSettings(*scan, lawChartGroup(), settings);
}

void LineChartViewBase::readDataLayout(DataLayoutRecord& record)
{
    ViewBase::readDataLayout(record);
    int first = 0;
    int last = 0;
    // Must be read before the window is cleared below, since the interval comes from it.
    sampleInterval(record, first, last);
    // The peaks are searched in the recorded samples: no echo moves the interval.
    record.window = GateSlot();
    // Negative counts are raised to 0 before the unsigned conversion, which would turn -1 into
    // 4294967295.
    record.maxBeams = quint32(std::max(0, record.lineCount));
    record.expectedSamples = quint32(std::max(0, record.totalSamples));
    hmi::model::LawChartSettings settings;
    if (readChartSettings(settings)) {
        qint64 firstLaw = 0;
        qint64 lastLaw = 0;
        chartedLaws(settings, record, firstLaw, lastLaw);
        lawSampleIndices(record, settings, firstLaw, lastLaw);
        return;
    }
    // The scan's every law: it holds no law window of its own.
    lawSampleIndices(record, first, last, 0, qint64(record.lineCount) - 1);
}

void LineChartViewBase::registerDependencies()
{
    ViewBase::registerDependencies();
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    if (!scan)
        return;
    // SLOT makes a string of the name, so renaming reloadWindow without changing it here would
    // still compile but break the connections.
    const char* slot = SLOT(reloadWindow());
    scan->dataWindowFlag().connectChanged(this, slot);
    scan->dataWindowStart().connectChanged(this, slot);
    scan->dataWindowWidth().connectChanged(this, slot);
    scan->dataWindowCentre().connectChanged(this, slot);
    scan->dataWindowLevel().connectChanged(this, slot);
    scan->sampleDivisor().connectChanged(this, slot);
    for (hmi::param::Param* source : hmi::model::lawChartSources(*scan, lawChartGroup()))
        source->connectChanged(this, slot);
}

// Runs for each change of a registered setting and at the end of applyConfiguration. A failed read
// is logged, not thrown on.
void LineChartViewBase::reloadWindow()
{
    try {
        DataLayoutRecord layout;
        ViewBase::readDataLayout(layout);
        hmi::model::LawChartSettings settings;
        const bool grouped = readChartSettings(settings);
        {
            ViewLocker locker(this);
            if (LineChartLayout* chart = chartLayout()) {
                // Held maxima belong to individual laws, so they are dropped only when the number
                // of laws changes; other settings leave the envelope alone.
                if (chart->laws != std::max(0, layout.lineCount)) {
                    chart->laws = std::max(0, layout.lineCount);
                    chart->resetEnvelope();
                }
                chart->samplesPerLaw = std::max(0, layout.stride);
            }
            readWindow(layout, grouped ? &settings : nullptr);
            layOutChart();
        }
        // Done after the inner scope has released the view lock. The flag is cleared before the
        // rebuild, so a request raised meanwhile is kept for the next call.
        if (std::exchange(m_routinesDue, false))
            rebuildImageRoutines();
        if (isStarted())
            refresh();
    } catch (const Exception& error) {
        logWarning(QStringLiteral("View %1 keeps its window: %2").arg(viewId(), error.message()));
    }
}

void LineChartViewBase::applyConfiguration()
{
    ViewBase::applyConfiguration();
    reloadWindow();
}

void LineChartViewBase::beforeCursorData(const CursorDataRecord& record)
{
    LineChartLayout* layout = chartLayout();
    if (!layout)
        return;
    // Without a result the chart is emptied, but the held envelope stays as it is.
    if (record.buffers.isEmpty() || record.buffers.constFirst().isNull()) {
        layout->values.clear();
        layout->positions.clear();
        return;
    }
    const SampleBuffer& result = record.buffers.constFirst();
    // Copies the samples, so the layout does not depend on the record's buffer after this call.
    layout->values = QVector<qint16>(result.constData(), result.constData() + result.count());
    layout->positions = result.side(SampleBuffer::FirstSide);
    // Makes one index serve both vectors; positions missing from the side table become 0.
    layout->positions.resize(layout->values.size());
}

void LineChartViewBase::addDataRoutines(RenderPlan& plan)
{
    // Comes first so that the picture shows its background even when no chart routine follows.
    plan.layers << &clearLayer;
    if (LineChartLayout* layout = chartLayout(); layout && layout->envelope) {
        // The held values start from 0 whenever the routines are rebuilt with it on.
        layout->resetEnvelope();
        // Placed ahead of the chart routines so that they receive the held maxima as their input.
        plan.layers << &lineChartEnvelopeLayer;
    }
    // The laws run along y in orientations 2 and 3: there the chart is its background.
    if (isOrientationHorizontal() && grid().sampleDivisor == 1)
        addChartRoutines(plan);
}

void LineChartViewBase::setEnvelope(bool on)
{
    {
        ViewLocker locker(this);
        LineChartLayout* layout = chartLayout();
        if (!layout)
            return;
        layout->envelope = on;
        // Clears the maxima in both directions, so switching the envelope on again does not bring
        // back old peaks.
        layout->resetEnvelope();
    }
    rebuildImageRoutines();
    refreshUnlessInitialising();
}

bool LineChartViewBase::isEnvelopeOn()
{
    ViewLocker locker(this);
    const LineChartLayout* layout = chartLayout();
    return layout && layout->envelope;
}

void LineChartViewBase::fillCursorBuffer1(StageRecord& record)
{
    ViewBase::fillCursorBuffer1(record);
    // value() returns a copy, so the changed settings must be stored back into the record to take
    // effect.
    auto settings = record.value<SourceSettings>();
    settings.keys = {boundFrame()};
    record = QVariant::fromValue(settings);
}

void LineChartViewBase::fillCursorBuffer2(StageRecord& record)
{
    DataLayoutRecord layout;
    try {
        readDataLayout(layout);
    } catch (const Exception& error) {
        logWarning(QStringLiteral("View %1 keeps its decoder's record: %2").arg(viewId(), error.message()));
        return;
    }
    // Only the decoder's part of the layout goes into the record. When the read above fails, the
    // record keeps what the caller put in.
    record = QVariant::fromValue(static_cast<const DecoderSettings&>(layout));
}

qint64 LineChartViewBase::boundFrame() const
{
    try {
        // A negative frame number counts as frame 0, the same answer as after a failed read.
        return std::max<qint64>(0, boundCursorFrame(*this));
    } catch (const Exception& error) {
        logWarning(QStringLiteral("View %1 charts the first frame: %2").arg(viewId(), error.message()));
    }
    return 0;
}

void LineChartViewBase::afterResize()
{
    ViewLocker locker(this);
    layOutChart();
}

void LineChartViewBase::orientationChanging(int orientation)
{
    Q_UNUSED(orientation)
    ViewLocker locker(this);
    layOutChart();
}

// Callers hold the view lock. A width of 801 with 200 laws gives 4 pixels per law, so law 199 lies
// in column 796. The scale is 0 without laws, in the other orientations and for a width of 1 or
// less.
void LineChartViewBase::layOutChart()
{
    LineChartLayout* layout = chartLayout();
    if (!layout)
        return;
    const int width = frontWidth(image());
    layout->pixelsPerLaw =
        isOrientationHorizontal() && layout->laws > 0 && width > 1 ? double(width - 1) / layout->laws : 0.0;
    layOutValueAxis();
}

} // namespace hmi::views2d
