#pragma once
// The base of the view kinds whose picture is an image of the scan data laid out along
// the scan positions: the B-scan, the C-scan, the top and end views and their relatives.
// It keeps their render parameters and per-pixel values, and navigates the scan
// positions through the view's node: a Control + left drag or a pan gesture scrolls, the
// wheel and the pinch gesture zoom, in highlight mode the step keys scroll (the edge
// markers show the mode). Navigation never changes the
// view itself: it writes the node (the first shown position, settings.rangeInputRef; the
// zoom, settings.rangeInput, which sets the positions shown, settings.rangeInputIndex;
// the switch, settings.zoomEnabled), whose change reaches the view through its
// dependencies.
//
//     class BScanView : public ScanImageView { ... };   // type code, axes and rule
//
// GUI thread; the tree is read and written under its lock.

#include "views2d/measurementmapping.h"
#include "views2d/viewbase.h"

#include <QPoint>
#include <QSize>
#include <QVector>

#include <memory>

namespace hmi::model {
class InspectionNode;
}

namespace hmi::views2d {

class ScanImageView : public ViewBase
{
    Q_OBJECT
public:
    // What the image routines read of a scan image view. The sample window (all four -1)
    // means none; the samples are the position image views' own: counters[0] rows of
    // `stride` values each.
    struct RenderParams
    {
        // The record's routine: takes each result's composed codes (codeCount of them, in
        // `count` lines) before the cursors and the picture read the result.
        using Routine = void (*)(RenderParams& params, const qint16* codes, qint64 codeCount);

        qint32 first = 0;
        qint32 blockLength = 1024;
        qint32 stride = 1;
        qint32 unset4 = 0;
        qint32 count = 0;
        qint32 offset = 0;
        float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // counters[0]: the rows the sample array holds.
        qint32 counters[5] = {0, 0, 0, 0, 0};
        qint32 sampleWindow[4] = {-1, -1, -1, -1};
        qint16* samples = nullptr;
        qint32 value21 = 0;
        qint32 value22 = 0;
        qint32 unset23 = 0;
        qint32 unset24 = 0;
        qint32 unset25 = 0;
        Routine routine = nullptr;
    };

    // One zoom step of the zoom setting (settings.rangeInput: the positions shown are the
    // position count over it); values within the tolerance are equal.
    static constexpr double zoomStep = 1.0;
    static constexpr double zoomTolerance = 1e-9;
    // The factors the wheel zooms by; zoomAt only tells which side of 1 they lie on.
    static constexpr double wheelZoomIn = 1.25;
    static constexpr double wheelZoomOut = 0.8;
    // The most frames a window asks for at once.
    static constexpr int maxShownFrames = 1 << 16;
    // The most samples a composed result holds.
    static constexpr qint64 maxComposedSamples = qint64(1) << 28;
    // The pixel value of a pixel that shows no sample (the sample code of no data).
    static constexpr int noDataSample = 32753;
    // Wheel units of one step (15 degrees of 1/8 degree).
    static constexpr int wheelStepUnits = 8 * 15;

    ScanImageView(int typeCode, const QString& fileId, const QString& scanId, bool scanAxisEncoded,
                  bool cursorStyleFlag, const hmi::model::StyleHandle& firstAxis,
                  const hmi::model::StyleHandle& secondAxis, const QString& nodeName,
                  const QList<StageFactory*>& stages);
    ~ScanImageView() override;

    RenderParams& renderParams() { return *m_params; }
    // Puts the kind's routine into the record's routine slot: none for the scan image
    // kinds (the argument is not used).
    virtual void installRecordRoutine(int unused);

    // The scan position under a pixel of the view image (mirrored first), within
    // [first shown, first shown + positions shown]; -1 for an orientation outside 0 to 3.
    int positionAtPixel(int x, int y);
    // Moves the first shown position by delta, held to [0, position count - positions
    // shown]. Nothing when the view's node is gone.
    void scrollBy(int delta);
    // One zoom step in (factor above 1) or out, keeping position at its place in the
    // window. Nothing while the node's zoom switch is off or the node is gone.
    virtual void zoomAt(int position, double factor);

    // One value per pixel of the image, all 0: the kinds call it first in their
    // pixel-layout reset.
    void clearPixelValues();
    const QVector<int>& pixelValues() const { return m_pixelValues; }

    // Orientations 0 and 1: the scan axis horizontally and the second axis vertically;
    // 2 and 3 the other way round; any other orientation leaves the outputs.
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    // The base's, but degrees across where the second axis shows the laws' beam angles.
    int horizontalAxisUnit() const override;
    int verticalAxisUnit() const override;
    // The scan's laws on the screen axis that shows lineAxisRange as the second axis.
    int lawsAlong(bool horizontal) const override;
    QString lawText(int law) const override;

    void pointerPressed(QWidget* host, QMouseEvent* event) override;
    void pointerMoved(QWidget* host, QMouseEvent* event) override;
    void pointerReleased(QWidget* host, QMouseEvent* event) override;
    void wheelTurned(QWidget* host, QWheelEvent* event) override;
    void pinchGesture(QPinchGesture* gesture) override;
    void panGesture(QPanGesture* gesture) override;
    // Five times the key's step: the vertical one scrolls on orientations 2 and 3, the
    // horizontal one on 0 and 1.
    void stepVertical(double amount) override;
    void stepHorizontal(double amount) override;

    bool isDragging() const { return m_dragging; }

    // The first buffer of a result as the picture lays it out: lines of lineLength
    // values, one after the other. Set by the kinds with the records they hand the worker
    // (under the view lock); a result of another size shows nothing.
    void setLineShape(int lines, int lineLength);
    int shapeLines() const { return m_shapeLines; }
    int shapeLineLength() const { return m_shapeLength; }
    // The pixel layout of the line shape: clears the pixel values, then maps each pixel of
    // the front image (the painter context mirrors it on the way out) to its value, the lines along x for
    // orientations 0 and 1 and along y for 2 and 3 (the other way round for a kind whose
    // lines' values run along its first axis); every pixel unmapped for another
    // orientation or an empty shape. Caller holds the view lock.
    void layOutLines();
    // The pixel whose centre shows value `value` of composed line `line` as layOutLines
    // lays the shape out (the middle pixel of the line's band and of the value's), mirrored
    // as the view mirrors its pixels; a line or value outside the shape lies on the same
    // scale beyond its edge. Without a shape, or for an orientation outside 0 to 3, (0, 0).
    // Caller holds the view lock.
    QPoint pixelOfLineValue(int line, int value);
    // The line-grid scales of that layout (measurementmapping.h): the composed lines as
    // bands across the front image, their values along it, unmirrored; false, scales
    // untouched, without a shape or for an orientation outside 0 to 3. Caller holds the
    // view lock.
    bool pictureScales(LineScales& scales);
    // Whether the composed lines lie side by side along x in an orientation (0 to 3): in 0
    // and 1, or, for a kind whose lines' values run along its first axis
    // (setLinesAlongFirstAxis), in 2 and 3.
    bool linesAlongX(int orientation) const { return (orientation < 2) != m_linesAlongFirstAxis; }
    // The frames of the shown window: the first shown position and the count after it,
    // positionsShown by default (none while it is 0). Takes the tree lock.
    QList<qint64> shownFrames(int count = -1) const;
    // The shown window's frames on the index row of the followed cursor: each moved on by
    // its first point's index coordinate (0 below 0 or without the cursor) times the
    // frames per index step (layoutStride). Takes the tree lock.
    QList<qint64> cursorRowFrames() const;
    // The base's dependencies, then the view node's window (first shown position, zoom
    // and positions shown) and the inspection's defect-zone settings
    // (defectZoneSettings): a change of the window or of a setting asks for the picture
    // again.
    void registerDependencies() override;
    // The nine inspection settings that decide how the picture marks defect zones: the
    // bonding reference, the depth range, the detection mode, the amplitude range and its
    // absolute switch, the attenuation and its inversion. Caller holds the tree lock.
    static QList<hmi::param::Param*> defectZoneSettings(const hmi::model::InspectionNode& inspection);
    // The pixel values of the result's first buffer (the no-data code where a pixel shows
    // nothing), laid out again when the shape, the image size or the orientation changed,
    // before the cursors read the result; then the record's routine takes the buffer.
    // Called by the worker under the view lock.
    void beforeCursorData(const CursorDataRecord& record) override;
    // A scan image composes many frames per picture: its worker runs at high priority.
    QThread::Priority workerPriority() const override { return QThread::HighPriority; }

protected:
    // In highlight mode (the edge-image flag): the markers at the left and right for lines
    // along x (orientations 0 and 1), at the top and bottom for lines along y (2 and 3).
    void drawEdgeImages(QPainter* painter) override;
    // The value range of the second (non-scan) axis; none by default, the outputs stay.
    void setSecondAxisRange(AxisRange range) { m_secondAxisRange = range; }
    // Whether the frame around the view shows the range bar: the window of scan positions
    // the view shows, which the bar moves and stretches. Every scan image asks for it at
    // construction; a kind whose picture is no such window says no.
    void requestRangeBar(bool requested);
    // The composed lines' values run along the first axis (x in orientations 0 and 1).
    void setLinesAlongFirstAxis(bool on) { m_linesAlongFirstAxis = on; }

private slots:
    // Refreshes (queued) when the first shown position or the positions shown differ from
    // the last ones seen; nothing once the view stops.
    void windowChanged();
    // Refreshes (queued); nothing once the view stops.
    void defectZoneSettingChanged();

private:
    // Whether the file holds acquisition data (read under the tree lock).
    bool fileHasData() const;
    void rangeByOrientation(bool horizontal, float& low, float& high);
    // Whether the screen axis shows the second axis (not the scan axis); false for an
    // orientation outside 0 to 3.
    bool showsSecondAxis(bool horizontal) const;
    // The screen axis's unit: the laws' unit where it shows lineAxisRange as the second
    // axis, else the given one.
    int secondAxisUnit(bool horizontal, int unit) const;
    // Whether the screen axis shows lineAxisRange as the second axis: the laws.
    bool showsLaws(bool horizontal) const;

    std::unique_ptr<RenderParams> m_params;
    QVector<int> m_pixelValues;
    int m_shapeLines = 0;
    int m_shapeLength = 0;
    bool m_linesAlongFirstAxis = false;
    // The shape, front image size and orientation the pixel layout was made for.
    int m_laidLines = -1;
    int m_laidLength = -1;
    QSize m_laidSize;
    int m_laidOrientation = -1;
    // The window the last refresh was asked for: first shown position, positions shown.
    int m_seenFirst = -1;
    int m_seenShown = -1;
    AxisRange m_secondAxisRange = nullptr;
    QPoint m_lastPointer;
    bool m_dragging = false;
};

} // namespace hmi::views2d
