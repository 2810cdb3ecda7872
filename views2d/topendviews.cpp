#include "views2d/topendviews.h"

#include "views2d/axisranges.h"
#include "views2d/layers/beampaths.h"
#include "views2d/layers/curvelayers.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/levelmarker.h"
#include "views2d/measurementmapping.h"
#include "views2d/viewdataexport.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The kinds' chains: the frames asked for (the lead stage the worker adds), the peak of
// each column's samples, the composer of the picture's lines. The first stage's code
// makes the view base size the extent by the kind's group.
QList<StageFactory*> extractionStages(int firstStageCode)
{
    static NamedStageFactory projection(QStringLiteral("ParallelPeakDecoder"), 3);
    static NamedStageFactory slice(QStringLiteral("ParallelPeakDecoder"), 4);
    return {firstStageCode == 4 ? &slice : &projection, lineComposerFactory()};
}

// The line C-scan reads each law over its gate as the C-scan does; the line top and end
// views project the cursor's box as the top and end views do. Both lay one composed line
// per frame.
QList<StageFactory*> lineSliceStages(int code)
{
    static NamedStageFactory gatePeaks(QStringLiteral("ParallelPeakDecoder"), 3);
    if (code != 19)
        return extractionStages(3);
    return {&gatePeaks, lineComposerFactory()};
}

// The kinds of the top family follow the box along x, those of the end family along z.
constexpr bool isTopFamily(int code)
{
    return code == 14 || code == 21 || code == 28;
}

// The end family's columns span the box's depth: its opposite corners (points 0 and 3
// of the followed cursor) along z. Silent without the cursor, as the x range is.
void boxDepthRange(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    try {
        const ValueInterval span = followedCursorSpan(grid, 2);
        const float low = float(span.low);
        const float high = float(span.high);
        if (std::isfinite(low) && std::isfinite(high)) {
            lower = low;
            upper = high;
        }
    } catch (const Exception&) {
        // A view without its cursor shows no box: nothing to tell.
    }
}

// The columns of the top family span the box's x extent, those of the end family its z
// extent.
AxisRange secondAxisRangeOf(int code)
{
    return isTopFamily(code) ? &cursorPointRangeX : &boxDepthRange;
}

// The picture's lines are the shown positions laid side by side, each line the box's
// columns from its first corner to its opposite one: the span routine over the
// composed lines' scales, since the picture has no line-grid layout of its own. Laid out
// plain, mirrored when shown.
void spanMeasurementToPixel(ScanImageView& view, const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    const int axis = isTopFamily(view.typeCode()) ? 0 : 2;
    ViewLocker locker(&view);
    LineScales scales;
    if (!view.pictureScales(scales))
        return;
    ValueInterval span;
    MeasurementValues m;
    {
        hmi::param::ParamSysLocker treeLocker;
        span = followedCursorSpan(view.grid(), axis);
        m = readMeasurementValues(point);
    }
    int px = x;
    int py = y;
    if (!pixelOfScanCursorSpan(m, axis == 0 ? m.first : m.second, view.grid(), view.image(), scales, span, px, py))
        return;
    view.mirrorPixel(px, py);
    x = px;
    y = py;
}

// The depth picture's codes: where each sample of a frame lies in the depth of the box of
// the cursor the view follows, on its law's beam outline. False, logged, where the box,
// the scan or its outlines give none.
bool fillDepthCodes(ViewBase& view, DataLayoutRecord& record)
{
    QVector<PathSegment> paths;
    double z0 = 0.0;
    double z1 = 0.0;
    try {
        hmi::param::ParamSysLocker locker;
        hmi::model::CursorNode* cursor = view.boundCursorNode();
        hmi::model::ViewNode* node = view.viewNode();
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        auto* values = scan ? hmi::model::ScanValuesRecord::ofOrNull(scan) : nullptr;
        if (!cursor || !values)
            throw Exception(QStringLiteral("no box or no scan"), 2);
        z0 = ViewBase::boxPointCoordinate(cursor, 0, 2);
        z1 = ViewBase::boxPointCoordinate(cursor, 1, 2);
        if (!sampleAxisSegments(*values, paths))
            paths.clear();
    } catch (const Exception& e) {
        logError(QStringLiteral("View %1 shows no depth: %2").arg(view.viewId(), e.message()));
        return false;
    }
    if (paths.size() != record.lineCount
        || !extractionDepthCodes(paths, record.stride, z0, z1, view.grid().fullScaleCode, record.depthCodes)) {
        logError(QStringLiteral("View %1 shows no depth: %2 beam outlines for %3 laws, the box's depth [%4, %5]")
                     .arg(view.viewId())
                     .arg(paths.size())
                     .arg(record.lineCount)
                     .arg(z0)
                     .arg(z1));
        return false;
    }
    return true;
}

} // namespace

void fillExtractionDecoder(ViewBase& view, DataLayoutRecord& record, int frames, int& lines, int& lineLength)
{
    record.window = GateSlot();
    record.maxBeams = quint32(std::max(0, record.lineCount));
    record.gateTables.clear();
    record.depthCodes.clear();
    view.buildExtractionLayout(record);
    const int columns = record.gateTables.size();
    // In depth mode each column shows where its strongest sample lies, or nothing.
    const bool shown = columns > 0 && (view.displayModeA() != 1 || fillDepthCodes(view, record));
    lines = shown ? frames : 0;
    lineLength = lines > 0 ? columns : 0;
}

// --- TopView, EndView -------------------------------------------------------------------------

template <int Code>
TopEndView<Code>::TopEndView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(Code, fileId, scanId, nodeName, extractionStages(3))
    , m_follower(this, [this] { readLevelMarker(*this, m_marker); })
{
    setSecondAxisRange(secondAxisRangeOf(Code));
}

template <int Code>
TopEndView<Code>::~TopEndView()
{
    shutdown();
}

template <int Code>
void TopEndView<Code>::registerDependencies()
{
    ScanImageView::registerDependencies();
    m_follower.follow(true);
}

template <int Code>
void TopEndView<Code>::applyConfiguration()
{
    ViewLocker locker(this);
    ViewBase::applyConfiguration();
    applyBufferSizeRule();
    m_lateralRange = QPoint(0, std::max(0, extent() - 1));
    readLevelMarker(*this, m_marker);
}

template <int Code>
void TopEndView<Code>::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    fillExtractionDecoder(*this, record, int(neededFrames().size()), lines, lineLength);
}

template <int Code>
bool TopEndView<Code>::exportToCsv(const QString& fileName)
{
    if (isTopFamily(Code) && displayModeA() == 1)
        return exportGateDistances(fileName);
    // The top view's amplitudes as the C-scan writes them; the end view's as percentages.
    CsvAmplitudeExporter exporter(host(), currentViewData(), !isTopFamily(Code));
    return saveExport(exporter, fileName);
}

template <int Code>
void TopEndView<Code>::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    spanMeasurementToPixel(*this, point, x, y);
}

template class TopEndView<14>;
template class TopEndView<16>;

// --- SliceTopView, SliceEndView ---------------------------------------------------------------

template <int Code>
SliceView<Code>::SliceView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CursorSliceView(Code, fileId, scanId, nodeName, extractionStages(4))
{
    setSecondAxisRange(secondAxisRangeOf(Code));
}

template <int Code>
SliceView<Code>::~SliceView()
{
    shutdown();
}

template <int Code>
RenderLayer SliceView<Code>::secondListRoutine(bool modeOn, int orientation)
{
    return modeOn ? PositionImageView::orientationRoutine(orientation) : &followingWindowLayer;
}

template <int Code>
void SliceView<Code>::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    fillExtractionDecoder(*this, record, int(neededFrames().size()), lines, lineLength);
}

template <int Code>
void SliceView<Code>::addFinalRoutines(RenderPlan& plan)
{
    QList<RenderLayer> second;
    if (const RenderLayer routine = secondListRoutine(!isModeBOff(), orientation()))
        second << routine;
    plan.secondList = second;
    m_secondRoutines = second;
}

template <int Code>
void SliceView<Code>::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    spanMeasurementToPixel(*this, point, x, y);
}

template class SliceView<28>;
template class SliceView<29>;

// --- LineTopView, LineEndView, LineCScanView ---------------------------------------------------

template <int Code>
LineKindView<Code>::LineKindView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : LineSliceView(Code, fileId, scanId, nodeName, lineSliceStages(Code), Code != 19)
{
    if (Code == 19)
        m_lines = std::make_unique<LineLayoutHelper>(this);
    // Across the positions the line C-scan's laws, the others' box as the top and end views
    // span it.
    setRowAxisRanges(Code == 19 ? &lineBandRange : secondAxisRangeOf(Code));
}

template <int Code>
LineKindView<Code>::~LineKindView()
{
    shutdown();
}

template <int Code>
void LineKindView<Code>::readDataLayout(DataLayoutRecord& record)
{
    LineSliceView::readDataLayout(record);
    if (m_lines)
        m_gates = m_lines->layoutStep(record);
    recomputeLayout();
    if (Code == 19)
        applyBufferSizeRule();
    if (Code == 21)
        callChangeCallback(9);
}

template <int Code>
void LineKindView<Code>::registerDependencies()
{
    ViewBase::registerDependencies();
    if (Code != 19)
        m_follower.follow(true);
    if (m_lines)
        m_lines->registerDependencies();
}

template <int Code>
void LineKindView<Code>::addDataRoutines(RenderPlan& plan)
{
    if (twoByteSamples())
        plan.layers << clearLayer << amplitudeImageLayer;
}

template <int Code>
void LineKindView<Code>::fillCursorBuffer2(StageRecord& record)
{
    DataLayoutRecord layout;
    readDataLayout(layout);
    int lines = 0;
    int lineLength = 0;
    const int frames = int(rowPositionFrames().size());
    if (Code == 19) {
        m_used = planGateOf(layout, 0, 0, m_gates.second);
        fillPlanGateDecoder(layout, m_used, frames, lines, lineLength);
    } else {
        fillExtractionDecoder(*this, layout, frames, lines, lineLength);
    }
    setLineShape(lines, lineLength);
    record = QVariant::fromValue(static_cast<const DecoderSettings&>(layout));
}

template <int Code>
void LineKindView<Code>::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(this);
    const int o = image().orientation;
    if (o < 0 || o > 3)
        return;
    int px = x;
    int py = y;
    bool placed = false;
    if (Code == 19) {
        // The laws lie side by side across the positions, each a band of the picture: the
        // laws' band [0, N] is the sector, the point in the middle of its law's.
        MeasurementValues m = readMeasurementValues(point);
        m.first = m.line + 0.5;
        placed = pixelOfRawScanSector(m, image(), ValueInterval{0.0, double(grid().lineCount)}, px, py);
    } else {
        placed = isTopFamily(Code) ? pixelOfRawScanCursorSpanFirst(point, grid(), image(), px, py)
                                   : pixelOfRawScanCursorSpanSecond(point, grid(), image(), px, py);
    }
    if (!placed)
        return;
    mirrorPixel(px, py);
    x = px;
    y = py;
}

template class LineKindView<19>;
template class LineKindView<20>;
template class LineKindView<21>;

} // namespace hmi::views2d
