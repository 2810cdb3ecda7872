#pragma once
// The kinds that show the lines of one position against the samples, laid out as the
// A-scan lays out its trace: LineTraceView (18, samples along the metal path) and
// LineDepthTraceView (23, along the depth). One template over the two rows; the depth
// trace places its cursors' points and offers one more cursor kind, a one-point cursor.
// Both draw one pixel line per recorded scan position of the followed cursor's index row
// (AlternateViewBase::rowPositionFrames), each the selected law's A-scan across, laid out
// by the line-slice lookup table.
// GUI thread; the tree is read under its lock, the view lock taken first.

#include "views2d/alternateviewbase.h"
#include "views2d/positionimageviews.h"

namespace hmi::views2d {

template <int Code>
class LineTraceKindView : public AlternateViewBase
{
public:
    static constexpr int typeCode = Code;
    LineTraceKindView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~LineTraceKindView() override;

    // The metal-path trace: the base's record, then the followed cursor's law as the
    // selected beam while the view node follows it (the A-scan's rule).
    void readDataLayout(DataLayoutRecord& record) override;
    // The metal-path trace offers 3 and 7, the depth trace none.
    QList<MeasurementBinding> boundMeasurements() const override;
    // The depth trace's one-point cursor (a null id when the list is full); none on the
    // metal-path trace.
    QString addExtraKindCursor(int number) override;
    // The depth trace: the point's position index itself across, its depth's fraction of
    // the image along the samples; then mirrored. x and y kept on the metal-path trace and
    // for an orientation outside 0 to 3.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The base's dependencies; the metal-path trace also follows what its data layout
    // reads of the followed cursor (its first point's law and index row, and the view
    // node's switch that takes the law), so that a change asks for the data again; the
    // depth trace follows the scan's data window.
    void registerDependencies() override;
    // The rulers' styles: the base's, with the metal path shown as depth (ZAxis) on the
    // metal-path trace, as every ruler of the view base shows it.
    hmi::model::StyleHandle horizontalAxisStyle() const override;
    hmi::model::StyleHandle verticalAxisStyle() const override;

protected:
    // The codes through the lookup table, with two-byte samples only.
    void addDataRoutines(RenderPlan& plan) override;
    void fillCursorBuffer1(StageRecord& record) override { fillRowSource(record); }
    // The data layout, then one A-scan of the selected law per frame.
    void fillCursorBuffer2(StageRecord& record) override;
    void fillCursorRequest(StageRecord& record) override { fillRowRequest(record); }

private:
    BoxFollower m_follower;
};
using LineTraceView = LineTraceKindView<18>;
using LineDepthTraceView = LineTraceKindView<23>;

} // namespace hmi::views2d
