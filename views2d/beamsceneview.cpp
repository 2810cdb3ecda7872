/*
 * Keeps a view's transform either at a fit of the whole scene or at a scale the user chose. A fit
 * stores its horizontal scale; zooming, resizing and saving compare the present scale with it to
 * tell the two states apart. A zoom step that would land at or below the stored scale becomes a
 * new fit. Two small helpers turn scroll positions into fractions and wheel deltas into steps.
 */
#include "views2d/beamsceneview.h"

#include "base/numeric.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

BeamSceneView::BeamSceneView(SceneForeground* owner, QGraphicsScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("beamSceneView"));
    setDragMode(QGraphicsView::NoDrag);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The owning view keeps the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Hidden bars still carry the range and value that scrolling uses. Fixed policies also keep a
    // fit made inside a resize event from toggling the bars and so resizing the viewport again.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

BeamSceneView::~BeamSceneView() = default;

bool BeamSceneView::hasUsableSize() const
{
    return viewport()->width() > smallestSide && viewport()->height() > smallestSide;
}

double BeamSceneView::minViewportSide() const
{
    const int side = std::min(viewport()->width(), viewport()->height());
    return side > 0 ? double(side) : -1.0;
}

bool BeamSceneView::isZoomedByUser() const
{
    // A mirrored transform's horizontal scale is negative: the fit is compared by size.
    return !fuzzyEqual(std::fabs(transform().m11()), m_fittedScale, scaleTolerance);
}

void BeamSceneView::fitToScene()
{
    // Qt rescales by the size of a mapped unit square, which is positive, so a mirrored view stays
    // mirrored through the fit.
    fitInView(sceneRect(), m_aspectMode);
    m_fittedScale = std::fabs(transform().m11());
    emit transformChanged();
}

void BeamSceneView::setKeepAspectRatio(bool keep)
{
    if (keep == m_keepAspect)
        return;
    m_keepAspect = keep;
    m_aspectMode = keep ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
    // The fit replaces the transform, so a change of mode drops the user's zoom.
    fitToScene();
}

void BeamSceneView::setMirrored(bool mirrored)
{
    if (mirrored == m_mirrored)
        return;
    // This multiplies the present transform, so repeating it would undo the mirror; the early
    // return prevents that.
    scale(-1.0, 1.0);
    m_mirrored = mirrored;
    emit transformChanged();
}

double BeamSceneView::zoomFactor() const
{
    const double side = minViewportSide();
    if (side <= 0.0 || !isZoomedByUser())
        return -1.0;
    return std::fabs(transform().m11()) / side;
}

void BeamSceneView::zoomBy(double f)
{
    const double current = std::fabs(transform().m11());
    const double next = std::fabs(f * current);
    if (next <= m_fittedScale) {
        fitToScene();
        return;
    }
    // Only growth is limited: from scale 600, doubling adds 600 and passes, tripling adds 1200 and
    // is refused.
    if (next - current > zoomStepLimit)
        return;
    scale(f, f);
    emit transformChanged();
}

void BeamSceneView::setZoom(double factor, double base)
{
    const double side = minViewportSide();
    if (!(factor > 0.0) || side <= 0.0)
        return;
    // A scale of 10 saved at side 500 has factor 0.02; with base 500 it returns as 10 in a
    // viewport of any size, without a base as 5 at side 250.
    const double target = base > 0.0 ? factor * base : factor * side;
    const QTransform t = transform();
    double vertical = std::max(m_fittedScale, target);
    const double ratio = t.m11() != 0.0 ? t.m22() / t.m11() : -1.0;
    if (!m_keepAspect && ratio >= 0.0)
        vertical *= ratio;
    setTransform(QTransform(m_mirrored ? -target : target, t.m12(), t.m13(), t.m21(), vertical, t.m23(), t.m31(),
                            t.m32(), t.m33()));
    // A step of 1 leaves a larger zoom alone and emits the signal, but turns a target at or below
    // the fit into a fit.
    zoomBy(1.0);
}

void BeamSceneView::drawForeground(QPainter* painter, const QRectF& /*rect*/)
{
    painter->setWorldMatrixEnabled(false);
    if (m_owner)
        m_owner->drawSceneForeground(painter);
}

void BeamSceneView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (hasUsableSize()) {
        const QRect shown = mapFromScene(sceneRect()).boundingRect();
        const QSize port = viewport()->size();
        // The stored scale still belongs to the size before this resize. A scene smaller than the
        // viewport gives negative differences and refits too.
        if (!isZoomedByUser()
            || (shown.height() - port.height() < refitMarginPixels && shown.width() - port.width() < refitMarginPixels))
            fitToScene();
    }
    emit transformChanged();
}

// --- scroll bars --------------------------------------------------------------------------

ScrollBarAdapter::ScrollBarAdapter(QScrollBar* bar)
    : m_bar(bar)
{
}

void ScrollBarAdapter::scrollBy(double delta)
{
    if (m_bar)
        m_bar->setValue(int(std::trunc(m_bar->value() + delta)));
}

double ScrollBarAdapter::position() const
{
    if (!m_bar)
        return 0.0;
    const int low = m_bar->minimum();
    // The page belongs to the span: with range 0 to 300 and page 100, value 100 reads as 0.25.
    const int high = m_bar->maximum() + m_bar->pageStep();
    if (low >= high)
        return 0.0;
    return double(m_bar->value() - low) / double(high - low);
}

void ScrollBarAdapter::setPosition(double fraction)
{
    if (!m_bar || fraction == 0.0 || !std::isfinite(fraction))
        return;
    const int low = m_bar->minimum();
    const int high = m_bar->maximum() + m_bar->pageStep();
    m_bar->setValue(int(std::trunc(fraction * (high - low) + low)));
}

// --- the wheel ----------------------------------------------------------------------------

int WheelZoomSteps::add(int delta)
{
    if ((delta > 0 && m_gathered < 0) || (delta < 0 && m_gathered > 0))
        m_gathered = 0;
    m_gathered += delta;
    // Division truncates towards zero, so the remainder keeps its direction: 80 and 80 give one
    // step and leave 40; a following -50 drops the 40 and gives none.
    const qint64 steps = m_gathered / notch;
    m_gathered -= steps * notch;
    return int(steps);
}

} // namespace hmi::views2d
