#pragma once
// The base of the view kinds that draw one line of values per image row or column (the
// line slices, the line traces and the gated trace): a render record of its own and the
// choice of image routines that read it, by the sample width, the orientation and the
// view's second layout mode.
//
//     class LineTraceView : public AlternateViewBase { ... };   // type code, axes, rule
//
// GUI thread; the layout step also runs on the view's worker, under the view lock.

#include "views2d/axisranges.h"
#include "views2d/viewbase.h"

#include <QSize>
#include <QVector>

#include <memory>

namespace hmi::views2d {

class AlternateViewBase : public ViewBase
{
    Q_OBJECT
public:
    // What the alternate image routines read. The render-parameter update writes the
    // extent along the lines, the per-line step, the line count and the fraction of a
    // line a pixel covers from the image by orientation.
    struct RenderRecord
    {
        qint32 first = 0;
        qint32 blockLength = 1024;
        qint32 unset2 = 0;
        qint32 unset3 = 0;
        qint32 count = 0;
        float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        qint32 scaledExtent = 0;
        double lineStep = 0.0;
        qint32 middle = 0;
        qint32 lineCount = 0;
        double fraction = 0.0;
        qint32 last = 0;
    };

    // The views' samples are two bytes wide unless a kind says otherwise: the gated
    // image routine draws them.
    AlternateViewBase(int typeCode, const QString& fileId, const QString& scanId, bool cursorStyleFlag,
                      const hmi::model::StyleHandle& firstAxis, const hmi::model::StyleHandle& secondAxis,
                      const QString& nodeName, const QList<StageFactory*>& stages);
    ~AlternateViewBase() override;

    // The most positions a picture of one pixel line per position asks for.
    static constexpr int maxRowFrames = 1 << 16;

    RenderRecord& renderRecord() { return *m_record; }

    // The routine of the orientation (0 and 1 horizontal, 2 and 3 vertical) and the
    // second layout mode (0 the bands, 1 the strip chart); null for any other mode or
    // orientation.
    static RenderLayer orientationRoutine(int orientation, int mode);
    // The second layout mode word (0 while it is off, ViewBase::isModeBOff); a word other
    // than 0 or 1 chooses no routine.
    int layoutMode() { return image().displayModeB; }
    bool twoByteSamples() const { return m_twoByteSamples; }
    void setTwoByteSamples(bool on) { m_twoByteSamples = on; }

    // The render record from the image by orientation: the extent along the lines, the
    // step of one line, the line count and the share of a line one pixel shows; other
    // orientations leave it. Caller holds the view lock.
    void updateRenderRecord();
    // The layout step the kinds' pixel-layout resets run first: the kind's buffer rule
    // runs, then one 0 per pixel along the scan axis (the image width for orientations 2
    // and 3, its height otherwise).
    void resetLineValues();
    const QVector<int>& lineValues() const { return m_lineValues; }

    // The pictures of the kinds that draw one pixel line per scan position: the shape of
    // their composed result (one line per position, its values across) and its lookup
    // table (layOutLineSlice). The reset is the layout step, then the table; it runs after
    // each resize and orientation change, and again before a result when the shape or
    // the picture's size changed.
    void resetPixelLayout();
    void setLineShape(int lines, int lineLength);
    int shapeLines() const { return m_shapeLines; }
    int shapeLineLength() const { return m_shapeLength; }
    void beforeCursorData(const CursorDataRecord& record) override;
    // The frames of those pictures: positions 0 on of the followed cursor's index row, one
    // per pixel along the scan axis, up to the first position not recorded. Takes the tree
    // lock.
    QList<qint64> rowPositionFrames() const;

    // A new image size: the render record, then the reset. Under the view lock.
    void afterResize() override;

    // The rulers of those pictures: along the scan axis the positions one pixel each
    // (rowPositionRange), across it the kind's range (null: nothing). Until a kind asks for
    // them the view base's ranges stand.
    void setRowAxisRanges(AxisRange across);
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    // Across the rows a law axis over beam angles is labelled in degrees.
    int horizontalAxisUnit() const override;
    int verticalAxisUnit() const override;

protected:
    void orientationChanging(int orientation) override;
    // The chain records of those pictures: the store and rowPositionFrames for the lead
    // stage; one composed line per frame of shapeLines() values.
    void fillRowSource(StageRecord& record);
    void fillRowRequest(StageRecord& record);
    // The gated image routine, only with two-byte samples.
    void addDataRoutines(RenderPlan& plan) override;
    // The orientation's routine of the second layout mode.
    void addLineRoutines(RenderPlan& plan) override;
    // The view's position lines, always.
    void addOverlayRoutines(RenderPlan& plan) override;

private:
    void rangeOfScreenAxis(bool horizontal, float& low, float& high);
    int acrossAxisUnit(bool horizontal, int unit) const;

    std::unique_ptr<RenderRecord> m_record;
    QVector<int> m_lineValues;
    bool m_twoByteSamples = true;
    int m_shapeLines = 0;
    int m_shapeLength = 0;
    // What the lookup table was laid out for: shape, picture size and orientation.
    int m_laidLines = -1;
    int m_laidLength = -1;
    QSize m_laidSize;
    int m_laidOrientation = -1;
    bool m_rowRanges = false;
    AxisRange m_acrossRange = nullptr;
};

// The scan axis of a picture of one pixel per position of the index row: pixel p shows
// the row's position p, so the image's extent along the scan axis (its width for
// orientations 0 and 1, else its height) spans from half a step before the row's first
// position (the scan axis's start, frame 0 while the axis is not encoded) to half a step
// before position extent. Nothing for another orientation or a value that is no number.
void rowPositionRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);

// The line-slice lookup table over the front image (the painter's, else width x height):
// along the scan axis (x for orientations 0 and 1, y for 2 and 3) pixel p shows line p,
// across it each pixel the value under its centre, lines of lineLength values; pixels past
// the last line, every pixel of another orientation and of an empty shape unmapped.
void layOutLineSlice(ViewImage& image, int lines, int lineLength);

} // namespace hmi::views2d
