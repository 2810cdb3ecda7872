#include "views2d/elementindexview.h"

#include "views2d/elementplacement.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/measurementmapping.h"
#include "views2d/samples/decoderstages.h"
#include "views2d/viewlocker.h"

#include "model/config/scannode.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <algorithm>

namespace hmi::views2d {

namespace {

// Each frame's line across the laws, then the composer of the picture's lines. The first
// stage's code makes the view base size the extent by the kind's group.
QList<StageFactory*> elementStages()
{
    static NamedStageFactory decoder(QStringLiteral("BeamLineDecoder"), 4);
    return {&decoder, lineComposerFactory()};
}

} // namespace

ElementIndexView::ElementIndexView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CursorSliceView(typeCode, fileId, scanId, nodeName, elementStages())
    , m_lines(std::make_unique<LineLayoutHelper>(this))
{
}

ElementIndexView::~ElementIndexView()
{
    shutdown();
}

void ElementIndexView::readDataLayout(DataLayoutRecord& record)
{
    CursorSliceView::readDataLayout(record);
    const LineLayoutHelper::Gates gates = m_lines->layoutStep(record);
    // The line reads the followed gate's sample only when there is one.
    record.secondGate.present = gates.second;
    // The window's echo would move the gate law by law: the gate is in recorded samples.
    record.window = GateSlot();
    record.resampledLine = true;
    int lines = 0;
    {
        hmi::param::ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNode();
        if (hmi::model::ScanNode* scan = node ? node->scan() : nullptr)
            lines = std::max(0, scan->beamCount()); // 1 for a scan of kind 2 or 3
    }
    record.resampledLength = quint32(lines);
    {
        ViewLocker locker(this);
        m_linesPerPosition = lines;
    }
    recomputeLayout();
    applyBufferSizeRule();
}

void ElementIndexView::registerDependencies()
{
    hmi::param::ParamSysLocker locker;
    CursorSliceView::registerDependencies();
    m_lines->registerDependencies();
}

void ElementIndexView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    record.maxBeams = quint32(std::max(0, record.lineCount));
    record.expectedSamples = quint32(std::max(0, record.totalSamples));
    // The decoder refuses a longer line: the picture then has none.
    const quint32 longest = BeamLineDecoder::maxResampledLength;
    const int length = record.resampledLength <= longest ? int(record.resampledLength) : 0;
    lines = length > 0 ? int(neededFrames().size()) : 0;
    lineLength = lines > 0 ? length : 0;
}

RenderLayer ElementIndexView::lastListRoutine(bool modeOn, int orientation)
{
    return modeOn ? PositionImageView::orientationRoutine(orientation) : &followingWindowLayer;
}

void ElementIndexView::addFinalRoutines(RenderPlan& plan)
{
    QList<RenderLayer> last;
    if (const RenderLayer routine = lastListRoutine(!isModeBOff(), orientation()))
        last << routine;
    plan.secondList = last;
    m_secondRoutines = last;
}

void ElementIndexView::horizontalValueRange(float& low, float& high)
{
    elementViewAxisRange(*this, true, low, high);
}

void ElementIndexView::verticalValueRange(float& low, float& high)
{
    elementViewAxisRange(*this, false, low, high);
}

void ElementIndexView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ValueInterval extent;
    if (!elementIndexExtent(*this, extent.low, extent.high))
        return;
    ViewLocker locker(this);
    LineScales scales;
    if (!pictureScales(scales))
        return;
    const MeasurementValues m = readMeasurementValues(point);
    int px = x;
    int py = y;
    if (!pixelOfScanExtent(m, grid(), image(), scales, extent, px, py))
        return;
    mirrorPixel(px, py);
    x = px;
    y = py;
}

} // namespace hmi::views2d
