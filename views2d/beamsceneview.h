#pragma once
// The graphics view that shows the true-geometry view's scene. It owns that view's zoom:
// it fits the scene into its viewport, remembers the fitted scale so that it can tell a
// user's zoom from a fit, zooms in steps, restores a saved zoom exactly, mirrors the
// scene, and paints its owner's cursors and overlays in its foreground in viewport
// pixels. It is transparent for the mouse: the owning view handles the input.
//
//     auto* shown = new BeamSceneView(owner, scene);
//     shown->fitToScene();
//     save(shown->zoomFactor(), shown->minViewportSide());
//     shown->setZoom(savedFactor, savedBase);

#include <QGraphicsView>
#include <QPointer>

class QScrollBar;

namespace hmi::views2d {

// What the scene view paints over the scene, in viewport pixels.
class SceneForeground
{
public:
    virtual ~SceneForeground() = default;
    virtual void drawSceneForeground(QPainter* painter) = 0;
};

class BeamSceneView : public QGraphicsView
{
    Q_OBJECT
public:
    // A viewport this size or smaller on either side is neither fitted nor centred.
    static constexpr int smallestSide = 25;
    // Scales within this of the fitted one are the fit.
    static constexpr double scaleTolerance = 1e-9;
    // The largest growth of the scale one zoom step may make.
    static constexpr double zoomStepLimit = 1000.0;
    // A viewport nearly as large as the scene refits even after a user's zoom.
    static constexpr int refitMarginPixels = 4;

    BeamSceneView(SceneForeground* owner, QGraphicsScene* scene, QWidget* parent = nullptr);
    ~BeamSceneView() override;

    bool hasUsableSize() const;
    // The viewport's shorter side; -1 when it has no size.
    double minViewportSide() const;
    bool isZoomedByUser() const;
    double fittedScale() const { return m_fittedScale; }
    bool isMirrored() const { return m_mirrored; }
    bool keepsAspectRatio() const { return m_keepAspect; }

    void fitToScene();
    void setKeepAspectRatio(bool keep);
    void setMirrored(bool mirrored);
    // The zoom as saved: the scale over the viewport's shorter side; -1 while the scene
    // is fitted or the viewport has no size.
    double zoomFactor() const;
    // Scales by f; never below the fit, and not at all by a step beyond the limit.
    void zoomBy(double f);
    // The saved zoom back: the scale factor times base (or times the viewport's shorter
    // side when base is not positive). Nothing for a factor that is not positive.
    void setZoom(double factor, double base);

signals:
    // The view set its own transform: a fit, a mirror, a zoom step or a resize.
    void transformChanged();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SceneForeground* m_owner;
    bool m_mirrored = false;
    double m_fittedScale = 1.0;
    bool m_keepAspect = true;
    Qt::AspectRatioMode m_aspectMode = Qt::KeepAspectRatio;
};

// One of the scene view's scroll bars, its position read and set as a fraction of its
// range (the page included), which is how the view saves and restores scrolling.
class ScrollBarAdapter
{
public:
    explicit ScrollBarAdapter(QScrollBar* bar);
    virtual ~ScrollBarAdapter() = default;

    virtual void scrollBy(double delta);
    // 0 for an empty range.
    virtual double position() const;
    // 0 is taken as "never saved" and leaves the bar where it is.
    virtual void setPosition(double fraction);

private:
    QPointer<QScrollBar> m_bar;
};

// Wheel turns as zoom steps: a notch (120) in either direction is one step, its sign
// the direction; smaller deltas, as touchpads send, add up to a notch first, and a turn
// back drops what the other direction had gathered.
class WheelZoomSteps
{
public:
    static constexpr int notch = 120;
    // The whole steps the delta completes: positive zooms in, negative out.
    int add(int delta);

private:
    qint64 m_gathered = 0;
};

} // namespace hmi::views2d
