#pragma once
// The element-placed slice view (40): per shown position of the followed cursor's index
// row one line across the probe's elements, each value the sample at the echo of the
// followed gate cursor's gate in the law its element position falls on; the index axis
// shows the element positions widened by the encoder's index axis.
//
//     std::unique_ptr<ViewBase> view(createView(40, fileId, scanId, nodeName));
//
// GUI thread; the tree is read under its lock.

#include "views2d/linelayouthelper.h"
#include "views2d/positionimageviews.h"

#include <memory>

namespace hmi::views2d {

class ElementIndexView : public CursorSliceView
{
    Q_OBJECT
public:
    static constexpr int typeCode = 40;
    ElementIndexView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~ElementIndexView() override;

    // The base's, the gates of the followed gate cursors, the line across the laws
    // resampled to the lines per position (1 for a scan of kind 2 or 3, else its law
    // count), then the extent and the buffer rule.
    void readDataLayout(DataLayoutRecord& record) override;
    void registerDependencies() override;
    // The scan axis by the view's mode words (scanAxisRangeOf), the index axis across.
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    QList<qint64> neededFrames() override { return cursorRowFrames(); }
    // The point's position line (its scan index in the shown window) and, across, its
    // offset first coordinate over the index axis's extent (pixelOfScanExtent), mirrored
    // as the view mirrors; x and y kept without a picture or for an orientation outside 0
    // to 3.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    // The lines per position the last layout asked for.
    int linesPerPosition() const { return m_linesPerPosition; }
    // The routine of the last list for the second layout mode and orientation: the
    // positions laid out by orientation while the mode is on, the slice overlay off.
    static RenderLayer lastListRoutine(bool modeOn, int orientation);

protected:
    void fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength) override;
    void addFinalRoutines(RenderPlan& plan) override;

private:
    std::unique_ptr<LineLayoutHelper> m_lines;
    int m_linesPerPosition = 0;
};

} // namespace hmi::views2d
