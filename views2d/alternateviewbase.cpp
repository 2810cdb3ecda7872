#include "views2d/alternateviewbase.h"

#include "views2d/layers/curvelayers.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/viewlocker.h"

#include <algorithm>

namespace hmi::views2d {

namespace {

// The routines by layout mode (rows) and by whether the lines run along x (column 0, the
// orientations 0 and 1) or along y (column 1).
constexpr RenderLayer orientationRoutines[2][2] = {
    {&rowBandLayer, &columnBandLayer},
    {&stripChartRowsLayer, &stripChartColumnsLayer},
};

} // namespace

AlternateViewBase::AlternateViewBase(int typeCode, const QString& fileId, const QString& scanId,
                                     bool cursorStyleFlag, const hmi::model::StyleHandle& firstAxis,
                                     const hmi::model::StyleHandle& secondAxis, const QString& nodeName,
                                     const QList<StageFactory*>& stages)
    : ViewBase(typeCode, fileId, scanId, false, cursorStyleFlag, firstAxis, secondAxis, nodeName, stages)
    , m_record(std::make_unique<RenderRecord>())
{
}

AlternateViewBase::~AlternateViewBase()
{
    shutdown();
}

RenderLayer AlternateViewBase::orientationRoutine(int orientation, int mode)
{
    if (mode < 0 || mode > 1 || orientation < 0 || orientation > 3)
        return nullptr;
    return orientationRoutines[mode][orientation < 2 ? 0 : 1];
}

void AlternateViewBase::addDataRoutines(RenderPlan& plan)
{
    if (m_twoByteSamples)
        plan.layers << &thresholdStripLayer;
}

void AlternateViewBase::addLineRoutines(RenderPlan& plan)
{
    if (const RenderLayer routine = orientationRoutine(orientation(), layoutMode()))
        plan.layers << routine;
}

void AlternateViewBase::addOverlayRoutines(RenderPlan& plan)
{
    plan.layers << &positionLinesLayer;
}

void AlternateViewBase::updateRenderRecord()
{
    const int o = orientation();
    if (o < 0 || o > 3)
        return;
    const ViewImage& im = image();
    const int along = o < 2 ? im.width : im.height;
    const int across = o < 2 ? im.height : im.width;
    const int lines = std::max(0, grid().lineCount);
    RenderRecord& r = *m_record;
    r.scaledExtent = along;
    r.lineCount = lines;
    // An image or a grid without lines leaves no step and no share to speak of.
    r.lineStep = lines > 0 ? double(across) / lines : 0.0;
    r.fraction = across > 0 ? double(lines) / across : 0.0;
}

void AlternateViewBase::afterResize()
{
    updateRenderRecord();
    resetLineValues();
}

void AlternateViewBase::resetLineValues()
{
    ViewLocker locker(this);
    const int o = orientation();
    const int extent = (o == 2 || o == 3) ? image().width : image().height;
    applyBufferSizeRule();
    m_lineValues.fill(0, std::max(0, extent));
}

} // namespace hmi::views2d
