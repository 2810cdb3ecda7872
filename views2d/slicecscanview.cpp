#include "views2d/slicecscanview.h"

#include "views2d/axisranges.h"
#include "views2d/topendviews.h"
#include "views2d/viewworkerthread.h"

namespace hmi::views2d {

namespace {

// The frames asked for (the lead stage the worker adds), the gate peak of each law, the
// composer of the picture's lines. The slice decoder's code makes the view base size the
// extent by the plan group: one value per law.
QList<StageFactory*> sliceCScanStages()
{
    static NamedStageFactory decoder(QStringLiteral("ParallelPeakDecoder"), 4);
    return {&decoder, lineComposerFactory()};
}

} // namespace

SliceCScanView::SliceCScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CursorSliceView(typeCode, fileId, scanId, nodeName, sliceCScanStages())
{
    setSecondAxisRange(&lineBandRange);
}

SliceCScanView::~SliceCScanView()
{
    shutdown();
}

void SliceCScanView::registerDependencies()
{
    CursorSliceView::registerDependencies();
    m_lines.registerDependencies();
}

void SliceCScanView::readDataLayout(DataLayoutRecord& record)
{
    CursorSliceView::readDataLayout(record);
    m_gates = m_lines.layoutStep(record);
    recomputeLayout();
}

void SliceCScanView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    m_used = planGateOf(record, 0, 0, m_gates.second);
    fillPlanGateDecoder(record, m_used, int(neededFrames().size()), lines, lineLength);
}

void SliceCScanView::addFinalRoutines(RenderPlan& plan)
{
    // The slice views' second list: the positions laid out by orientation while the second
    // layout mode is on, the window that follows the cursor otherwise.
    QList<RenderLayer> second;
    if (const RenderLayer routine = SliceTopView::secondListRoutine(!isModeBOff(), orientation()))
        second << routine;
    plan.secondList = second;
    m_secondRoutines = second;
}

void SliceCScanView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    planMeasurementToPixel(*this, point, x, y);
}

} // namespace hmi::views2d
