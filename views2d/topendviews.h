#pragma once
// The kinds that project the data onto the plane seen from above (the top family, axes y
// then x) or from the end of the scan (the end family, axes y then z): each column of the
// picture is the strongest sample inside the box of the cursor the view follows, along x
// (top) or z (end), one line per shown position of the cursor's index row.
//
//     TopView 14, EndView 16            on ScanImageView: zoom, frame list, CSV export
//     SliceTopView 28, SliceEndView 29  on CursorSliceView: follow the cursor's first point
//     LineTopView 21, LineEndView 20, LineCScanView 19   on LineSliceView
//
// Each family is one template over the rows of its kinds. GUI thread.

#include "views2d/linelayouthelper.h"
#include "views2d/plangate.h"
#include "views2d/positionimageviews.h"

#include <memory>

namespace hmi::views2d {

// Puts the box extraction of the view's cursor into the record: one gate table per
// column, no window; the lines are the frames asked for, each of one value per column
// (none without columns). In depth mode (display mode A 1) a column's value is where its
// strongest sample lies in the box's depth, [z0, z1] over the full-scale code (none
// where the box or the beam outlines give no depth).
void fillExtractionDecoder(ViewBase& view, DataLayoutRecord& record, int frames, int& lines, int& lineLength);

// TopView (14) and EndView (16).
template <int Code>
class TopEndView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = Code;
    static constexpr int measurementCodes[2] = {5, 7};
    TopEndView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~TopEndView() override;

    void registerDependencies() override;
    // The base's, then the buffer rule, the lateral range [0, extent - 1] and the level
    // marker, under the view lock.
    void applyConfiguration() override;
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    // The top view: in depth mode (display mode A 1) the gates' distance, else the
    // amplitudes; the end view: the amplitudes in both modes. A failed save tells the user.
    bool exportToCsv(const QString& fileName) override;
    qint16 markerValue() const { return m_marker; }
    QPoint lateralIndexRange() const { return m_lateralRange; }
    // The shown positions of the cursor's index row (ScanImageView::cursorRowFrames).
    QList<qint64> neededFrames() override { return cursorRowFrames(); }
    // The shown position across, the point's x (top) or z (end) over the cursor's box
    // along the picture's lines; x and y kept for an orientation outside 0 to 3.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;

private:
    BoxFollower m_follower;
    qint16 m_marker = 0;
    QPoint m_lateralRange;
};
using TopView = TopEndView<14>;
using EndView = TopEndView<16>;

// SliceTopView (28) and SliceEndView (29). The second layout mode on adds the routine
// that lays the positions out by orientation to the second routine list, off the slice
// overlay routine.
template <int Code>
class SliceView : public CursorSliceView
{
public:
    static constexpr int typeCode = Code;
    static constexpr int measurementCodes[2] = {5, 7};
    SliceView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~SliceView() override;
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    QList<qint64> neededFrames() override { return cursorRowFrames(); }
    // As the top and end views place a point.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The routine of the second list for the layout mode and orientation.
    static RenderLayer secondListRoutine(bool modeOn, int orientation);

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
    void addFinalRoutines(RenderPlan& plan) override;
};
using SliceTopView = SliceView<28>;
using SliceEndView = SliceView<29>;

// LineTopView (21), LineEndView (20) and LineCScanView (19): one pixel line per recorded
// scan position of the followed cursor's index row (AlternateViewBase::rowPositionFrames),
// laid out by the line-slice lookup table. The line top and end views show the strongest
// sample in each column of the cursor's box along x (top) or z (end); the line C-scan the
// C-scan's reading, each law's strongest sample in its gate, one value per law.
template <int Code>
class LineKindView : public LineSliceView
{
public:
    static constexpr int typeCode = Code;
    LineKindView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~LineKindView() override;
    // The scan index as the pixel along the scan axis; across it the point's x (top) or z
    // (end) over the span of the box's points 0 and 3, or (the line C-scan) the middle of
    // the point's law among the laws (pixelOfRawScanSector); then mirrored. x and y kept
    // for an orientation outside 0 to 3.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The line C-scan's gate of the last records (planGateOf).
    PlanGate usedGate() const { return m_used; }
    // The base's, then the extent of the kind's group; the line top view then tells its
    // owner (change code 9).
    void readDataLayout(DataLayoutRecord& record) override;
    // The base's, then (top and end) the five leaves of the cursor's box: a change asks
    // for the picture again; the line C-scan's the gate cursors' instead.
    void registerDependencies() override;

protected:
    // The amplitude codes through the lookup table, with two-byte samples only.
    void addDataRoutines(RenderPlan& plan) override;
    void fillCursorBuffer1(StageRecord& record) override { fillRowSource(record); }
    // The data layout, then the decoder's tables: the box's columns, or the line C-scan's
    // gate per law.
    void fillCursorBuffer2(StageRecord& record) override;
    void fillCursorRequest(StageRecord& record) override { fillRowRequest(record); }

private:
    // The line C-scan's gates from its gate cursors; null for the other two.
    std::unique_ptr<LineLayoutHelper> m_lines;
    LineLayoutHelper::Gates m_gates;
    PlanGate m_used;
};
using LineTopView = LineKindView<21>;
using LineEndView = LineKindView<20>;
using LineCScanView = LineKindView<19>;

} // namespace hmi::views2d
