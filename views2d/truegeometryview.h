#pragma once
// The true-geometry view (type code 0): a phased-array scan drawn as it lies in the part.
// Every beam is a quadrilateral of a graphics scene filled with its row of the colour
// image; the part's outline and the beam-angle labels lie over the beams. The scene is
// shown by a BeamSceneView inside the view's host, transparent for the mouse: the base
// keeps the input, the cursors and the context menu, and paints them in the scene view's
// foreground. The wheel zooms, a drag pans; zoom and scroll positions are saved in the
// view's TrueGeometryViewNode and restored when the view is opened again.

#include "views2d/beamgeometrygrid.h"
#include "views2d/beamimagecolours.h"
#include "views2d/beamsceneview.h"
#include "views2d/lawpeaks.h"
#include "views2d/viewbase.h"

#include "model/config/scanarrays.h"

#include <QImage>
#include <QPointer>

#include <memory>

class QGraphicsScene;

namespace hmi::model {
class CursorMeasurements;
class ScanNode;
class TrueGeometryViewNode;
}

namespace hmi::views2d {

class BeamImageItem;
class BeamImageRenderer;
class CursorFrameFollower;
class GeometryOverlayItem;
class LabelOverlayItem;

// The scan's beams as the view draws them: the outlines and the sound path's start and
// end (the box cursors measure along the same paths).
struct ScanBeams
{
    QVector<hmi::model::BeamOutlineRecord> outlines;
    double start = 0.0;
    double end = 0.0;
};
// Under the tree lock; empty without a scan.
ScanBeams scanBeamsOf(hmi::model::ScanNode* scan);

// The boundary rows of a scan's beams: row k is beam k's first boundary (the last row
// the last beam's second one), each running `columns` points from the start to the end
// distance along its boundary angle, as (x, 0, z).
QVector<QVector3D> beamBoundaryPoints(const QVector<hmi::model::BeamOutlineRecord>& outlines, double start,
                                      double end, int columns);

class TrueGeometryView : public ViewBase, public SceneForeground
{
    Q_OBJECT
public:
    static constexpr int typeCode = 0;
    // One wheel step's zoom.
    static constexpr double zoomInFactor = 1.25;
    static constexpr double zoomOutFactor = 0.8;
    // After a wheel zoom the picture moves toward the pointer by this share of the
    // pointer's distance from the viewport's middle.
    static constexpr double wheelFollowShare = 0.25;
    static constexpr double wheelFollowCentre = 0.5;
    // Content rectangles closer than this (scene units) are the same; saved values
    // closer than saveTolerance are not written again.
    static constexpr double refitTolerance = 1e-6;
    static constexpr double saveTolerance = 1e-9;
    // The labels' room around the content, in viewport pixels.
    static constexpr int labelMarginX = 12;
    static constexpr int labelMarginY = 7;

    TrueGeometryView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~TrueGeometryView() override;

    void setHost(QWidget* host) override;
    void registerDependencies() override;
    void applyConfiguration() override;
    void resize(int width, int height, QWidget* owner) override;
    void pointerMoved(QWidget* host, QMouseEvent* event) override;
    void pointerReleased(QWidget* host, QMouseEvent* event) override;
    void wheelTurned(QWidget* host, QWheelEvent* event) override;
    void drawSceneForeground(QPainter* painter) override;
    // The followed cursor's frame, every law, through the data CSV exporter; false, the
    // user told, when the cursor stands on no frame or the file could not be written.
    bool exportToCsv(const QString& fileName) override;
    // The worker's records: the frame the followed cursor stands on, and all its laws.
    void fillCursorBuffer1(StageRecord& record) override;
    void fillCursorBuffer2(StageRecord& record) override;
    // The result step: the frame's samples kept, their colours written into the beams.
    void beforeCursorData(const CursorDataRecord& record) override;
    // The job's colours into the colour image, law k into row k, under the view lock and
    // the painter context's; the scene is repainted from the event loop.
    void copyColours(const BeamColourJob& job);
    // The cursors' pixels. A measured point at its position in the scan's plane (x, z) as
    // the scene view shows it; the point (line, sample) in the middle of beam `line` (the
    // grid's rows are the beams' boundaries) at the sample held to the beam's, and the
    // fixed default pixel for a line the grid does not have. GUI thread.
    void measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y) override;
    QPoint pixelOfGridPoint(const int& line, const int& sample) override;
    static constexpr QPoint defaultPixel{0, 0};
    // The scene's x (horizontal) and depth (vertical) at the first and last pixel of the
    // view's image, as the scene view shows them: mirrored in orientation 1.
    void horizontalValueRange(float& low, float& high) override;
    void verticalValueRange(float& low, float& high) override;
    // The followed cursor's measurements the view offers: the data kinds 6 and 7.
    static constexpr int measurementCodes[2] = {6, 7};
    QList<MeasurementBinding> boundMeasurements() const override { return measurementBindings(measurementCodes); }
    // The cursor's frame: the laws the sector shows.
    QList<AnalysisDescriptor> analysisDescriptors() const override { return cursorAnalysisDescriptors({6}); }
    // The base step, then the frame the cursor stands on asked for again.
    void followBoundCursor() override;
    QString addAngularBoxCursor(int number) override { return cursors().addAngularBoxCursor(number); }
    // The kept frame's samples back to zeros of the base's image size (samples per trace ×
    // laws), under the view lock; nothing kept for a size beyond maxSampleImage.
    void imageBufferResized() override;
    static constexpr qint64 maxSampleImage = qint64(1) << 28;
    // The kept frame's samples, law after law.
    QVector<qint16> sampleImage();

    // The strongest sample of each law of the shown frame inside the depth window
    // [start, end] (lawpeaks.h); nothing before a frame arrived. Takes the view lock, then
    // the tree lock; throws Exception (code 5) when the scan's law records do not fit its
    // law count.
    LawPeaks peakPerLaw(double start, double end);

    BeamSceneView* sceneView() const { return m_sceneView; }
    QGraphicsScene* scene() const { return m_scene; }
    const BeamGeometryGrid& grid() const { return m_grid; }
    BeamImageItem* beamItem() const { return m_beamItem; }
    GeometryOverlayItem* geometryOverlay() const { return m_geometryOverlay; }
    LabelOverlayItem* labelOverlay() const { return m_labelOverlay; }
    const QImage* colourImage() const { return m_colourImage.get(); }
    ScrollBarAdapter& horizontalScroll() { return *m_horizontalScroll; }
    ScrollBarAdapter& verticalScroll() { return *m_verticalScroll; }
    // The view's node in the file's view list; null once it is gone.
    hmi::model::TrueGeometryViewNode* viewStateNode() const;
    // The beams' bounds, widened by the labels' room while they are shown.
    QRectF contentRect() const;
    bool isLinearScan() const;

public slots:
    void updateScene(bool force = false);
    // The beams again from the scan's outlines (GUI thread only).
    void rebuildGeometry();
    // The beams painted again with the colour image's current rows (GUI thread; the
    // result step queues it).
    void repaintBeams();

protected:
    // In the navigation (highlight) mode the marker images at all four edges: the arrow
    // keys scroll the scene both ways and plus and minus zoom it.
    void drawEdgeImages(QPainter* painter) override;
    void stepHorizontal(double amount) override;
    void stepVertical(double amount) override;

private:
    // The scan the view's node shows; the caller holds the tree lock.
    hmi::model::ScanNode* viewScan() const;
    bool needsRefit(bool force, const QRectF& r) const;
    bool contentSizeChanged(const QRectF& r) const;
    void storeContentRect(const QRectF& r);
    void centreOnContent(const QRectF& r);
    void saveViewState();
    void restoreViewState();
    bool imageSizeChanged(int width, int height);

    QGraphicsScene* m_scene = nullptr;
    BeamSceneView* m_sceneView = nullptr;
    std::unique_ptr<BeamImageRenderer> m_renderer;
    BeamImageItem* m_beamItem = nullptr;
    BeamGeometryGrid m_grid;
    GeometryOverlayItem* m_geometryOverlay = nullptr;
    LabelOverlayItem* m_labelOverlay = nullptr;
    std::unique_ptr<ScrollBarAdapter> m_horizontalScroll;
    std::unique_ptr<ScrollBarAdapter> m_verticalScroll;
    std::unique_ptr<QImage> m_colourImage;
    WheelZoomSteps m_wheel;
    bool m_initialised = false;
    bool m_initialisePending = false;
    bool m_panning = false;
    QPoint m_lastMouse;
    QRectF m_contentRect;
    bool m_pendingResize = false;
    // The shown frame's samples, law after law, m_frameStride per law (under the view lock).
    QVector<qint16> m_sampleImage;
    int m_frameStride = 0;
    // Asks for the picture again when the followed cursor moves onto another frame: the
    // view shows every law, so another law alone changes nothing.
    std::unique_ptr<CursorFrameFollower> m_frames;
};

} // namespace hmi::views2d
