/*
 * Draws a part's reference line and leg grooves over a 2D view by mapping them onto two screen
 * axes. The painting first gives the overlay the rectangle those axes span and only then reads its
 * lines, so the lines fit the current axes. Both ends of a line go through the same axis mapping,
 * and the depth axis's orientation decides which result becomes x.
 */
#include "views2d/viewpartoverlay.h"
#include "views2d/partoverlay.h"

#include "model/state/style.h"
#include "model/state/viewenums.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace hmi::views2d {

bool drawsPartOverlay(int typeCode)
{
    const hmi::model::ViewKindRow* row = hmi::model::viewKindRow(typeCode);
    return row && drawsSkipLines(typeCode) && row->secondAxis == hmi::model::StyleKind::ZAxis;
}

double axisPixel(double value, const SkipLineAxis& axis)
{
    const double span = std::abs(axis.high - axis.low);
    // A value of 20 on an axis from 10 to 50 with an extent of 200 lands at 10 * 200 / 40 = 50, or
    // at 150 when reversed. An axis without a span gives position 0 before the reversal instead of
    // dividing by zero.
    const double position = span > 0.0 ? (value - axis.low) * axis.extent / span : 0.0;
    return axis.reversed ? axis.extent - position : position;
}

QPointF partOverlayPixel(const QPointF& point, const SkipLineAxis& depth, const SkipLineAxis& position)
{
    const double across = axisPixel(point.x(), position);
    const double down = axisPixel(point.y(), depth);
    return depth.horizontal ? QPointF(down, across) : QPointF(across, down);
}

void paintPartOverlay(QPainter& painter, PartOverlay& overlay, const SkipLineAxis& depth, const SkipLineAxis& position)
{
    const QRectF rect(position.low, depth.low, position.high - position.low, depth.high - depth.low);
    // A rectangle of zero width passes; one without depth has nothing to draw.
    if (!std::isfinite(rect.width()) || !std::isfinite(rect.height()) || !(std::abs(rect.height()) > 0.0))
        return;
    if (overlay.viewRect() != rect)
        overlay.setViewRect(rect.x(), rect.y(), rect.width(), rect.height());
    QVector<QLineF> reference;
    QVector<QLineF> groove;
    const QVector<QLineF>& lines = overlay.lines();
    for (int i = 0; i < lines.size(); ++i) {
        if (overlay.isLegLine(i))
            continue;
        const QLineF pixels(partOverlayPixel(lines[i].p1(), depth, position),
                            partOverlayPixel(lines[i].p2(), depth, position));
        // The reference line comes first, whenever the rectangle has a width.
        (i == 0 ? reference : groove) << pixels;
    }
    painter.save();
    QPen pen(QColor::fromRgba(partReferenceRed), 0, Qt::SolidLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawLines(reference);
    pen.setColor(QColor::fromRgba(partProfileGrey));
    painter.setPen(pen);
    painter.drawLines(groove);
    painter.restore();
}

} // namespace hmi::views2d
