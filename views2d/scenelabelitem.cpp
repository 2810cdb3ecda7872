/*
 * Draws a text label that keeps its size under view zoom and hides where it would cover an earlier
 * label of its chain. Setting text or font recomputes the cached rectangle that bounds, shape and
 * hit test share. Visibility is decided only while painting, from screen rectangles stored by
 * earlier labels, so a chain must be painted from its first label on.
 */
#include "views2d/scenelabelitem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <QtMath>

namespace hmi::views2d {

SceneLabelItem::SceneLabelItem(QGraphicsItem* parent, SceneLabelItem* previous)
    : QAbstractGraphicsShapeItem(parent)
    , m_previous(previous)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

SceneLabelItem::SceneLabelItem(const QString& text, QGraphicsItem* parent, SceneLabelItem* previous)
    : SceneLabelItem(parent, previous)
{
    setText(text);
}

void SceneLabelItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
    update();
}

void SceneLabelItem::setFont(const QFont& font)
{
    m_font = font;
    relayout();
}

void SceneLabelItem::relayout()
{
    QRectF next;
    if (!m_text.isEmpty()) {
        // The integer rectangle's inclusive width and height, as the text is laid in pixels.
        const QRect pixels = QFontMetrics(m_font).boundingRect(m_text);
        // Right and left are both inside: left 2 and right 11 give a width of 10.
        const double w = pixels.right() - pixels.left() + 1;
        const double h = pixels.bottom() - pixels.top() + 1;
        next = QRectF(-w * placementFraction, -h * placementFraction, w, h);
    }
    if (qFuzzyCompare(next.x(), m_textRect.x()) && qFuzzyCompare(next.y(), m_textRect.y())
        && qFuzzyCompare(next.width(), m_textRect.width()) && qFuzzyCompare(next.height(), m_textRect.height()))
        return;
    // Must precede the assignment, as the scene still needs the old boundingRect() to update its
    // index.
    prepareGeometryChange();
    m_textRect = next;
    update();
}

QRectF SceneLabelItem::boundingRect() const
{
    return m_textRect;
}

QPainterPath SceneLabelItem::shape() const
{
    QPainterPath path;
    path.addRect(m_textRect);
    return path;
}

bool SceneLabelItem::contains(const QPointF& point) const
{
    return m_textRect.contains(point);
}

void SceneLabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
    // The first label's place too: the next one hides behind it.
    m_screenRect = painter->deviceTransform().mapRect(boundingRect());
    if (!m_previous) {
        m_shown = true;
    } else {
        const SceneLabelItem* earlier = m_previous;
        // Hidden labels block nothing: if B is hidden behind A, C is tested against A. The walk
        // ends at the chain's first label at the latest.
        while (!earlier->m_shown && earlier->m_previous)
            earlier = earlier->m_previous;
        m_shown = !m_screenRect.intersects(earlier->m_screenRect);
    }
    if (!m_shown)
        return;
    painter->setFont(m_font);
    painter->setPen(pen());
    painter->drawText(m_textRect, m_text, QTextOption());
}

} // namespace hmi::views2d
