/*
 * Connects a renderer to the scene: geometry and image changes are handed on to it, and painting
 * draws its paths and brushes pairwise by index. Only painting takes the mutex here; the setters
 * leave locking to their caller.
 */
#include "views2d/beamimageitem.h"

#include "views2d/beamimagerenderer.h"

#include <QPainter>

namespace hmi::views2d {

BeamImageItem::BeamImageItem(BeamImageRenderer* renderer, std::recursive_mutex* mutex, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_renderer(renderer)
    , m_mutex(mutex)
{
}

BeamImageItem::~BeamImageItem() = default;

QRectF BeamImageItem::boundingRect() const
{
    return m_renderer ? m_renderer->boundingRect() : QRectF();
}

void BeamImageItem::setBeams(const BeamGeometryGrid* grid, const QVector<QPolygonF>& outlines)
{
    // Must come before the renderer takes the new outlines, because the scene needs notice while
    // the old bounding rectangle still holds.
    prepareGeometryChange();
    if (m_renderer)
        m_renderer->setBeams(grid, outlines);
}

void BeamImageItem::setImage(const QImage* image)
{
    if (m_renderer)
        m_renderer->setImage(image);
}

void BeamImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    std::unique_lock<std::recursive_mutex> guard;
    if (m_mutex)
        guard = std::unique_lock<std::recursive_mutex>(*m_mutex);
    // Checked only once the lock is held, so the brushes cannot change between this test and the
    // drawing under a holder of the same mutex.
    if (!m_renderer || !m_renderer->hasBrushes())
        return;
    const QVector<QPainterPath> paths = m_renderer->paths();
    const QVector<QBrush> brushes = m_renderer->brushes();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < brushes.size() && i < paths.size(); ++i) {
        painter->setBrush(brushes.at(i));
        painter->drawPath(paths.at(i));
    }
    painter->restore();
}

} // namespace hmi::views2d
