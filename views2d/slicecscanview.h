#pragma once
// The slice C-scan (type 25): the C-scan's picture, one value per law and scan position
// (the strongest sample of the gate), on the slice base: it shows the shown positions of
// the index row of the cursor it follows, moves with that cursor's first point, and does
// not zoom. Its gates come from the gate cursors its node refers to, as the C-scan's do:
// with a followed gate each law is read over that gate's samples, else over the scan's
// data window when it is in use, else over the whole A-scan.
//
//     std::unique_ptr<ViewBase> view(createView(SliceCScanView::typeCode, fileId, scanId, nodeName));
//
// GUI thread, as every view.

#include "views2d/linelayouthelper.h"
#include "views2d/plangate.h"
#include "views2d/positionimageviews.h"

namespace hmi::views2d {

class SliceCScanView : public CursorSliceView
{
public:
    static constexpr int typeCode = 25;
    static constexpr int measurementCodes[1] = {7};
    SliceCScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~SliceCScanView() override;

    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    // The base's, then the gate cursors' dependencies.
    void registerDependencies() override;
    // The base's, then the two gates of the gate cursors the view node refers to, then the
    // extent of the plan group.
    void readDataLayout(DataLayoutRecord& record) override;
    QList<qint64> neededFrames() override { return cursorRowFrames(); }
    // As the C-scan places a point: its position along the scan axis, its law across.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The gate the last records used.
    PlanGate usedGate() const { return m_used; }

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
    void addFinalRoutines(RenderPlan& plan) override;

private:
    LineLayoutHelper m_lines{this};
    LineLayoutHelper::Gates m_gates;
    PlanGate m_used;
};

} // namespace hmi::views2d
