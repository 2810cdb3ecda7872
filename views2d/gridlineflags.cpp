/*
 * Builds the grid as a list of lines from the image's grid entries and draws it in one call,
 * either with the caller's painter or on the context's front image. Only the second way takes the
 * context's lock.
 */
#include "views2d/gridlineflags.h"

#include "views2d/paintercontext.h"
#include "views2d/viewimage.h"

#include "model/state/displaypreferences.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <QVector>

namespace hmi::views2d {

// An options value of 0x50 has bits 4 and 6 set: vertical lines and crosses, no horizontal lines.
void GridLineFlags::setFromDisplayOptions(int options)
{
    m_vertical = (options >> verticalBit) & 1;
    m_horizontal = (options >> horizontalBit) & 1;
    m_crosses = (options >> crossesBit) & 1;
}

void GridLineFlags::drawPositionLines(PainterContext* context, ViewImage* image, QPainter* painter) const
{
    if (!context || !image || !isAnyOn())
        return;
    // Width 0 and the cosmetic flag keep the lines one pixel wide under any painter scale.
    QPen pen(QColor::fromRgb(QRgb(hmi::model::DisplayPreferences::instance().gridColor)), 0, Qt::SolidLine);
    pen.setCosmetic(true);
    const int width = image->width;
    const int height = image->height;
    // Copies, so that mirroring leaves the image's own entries alone; at width 100, x = 0 becomes
    // 99.
    QList<int> xs = image->horizontalGridEntries;
    QList<int> ys = image->verticalGridEntries;
    if (context->mirrorX()) {
        for (int& x : xs)
            x = width - 1 - x;
    }
    if (context->mirrorY()) {
        for (int& y : ys)
            y = height - 1 - y;
    }
    QVector<QLine> lines;
    if (m_vertical) {
        for (int x : xs)
            lines.append(QLine(x, 0, x, height));
    }
    if (m_horizontal) {
        for (int y : ys)
            lines.append(QLine(0, y, width, y));
    }
    if (m_crosses) {
        for (int y : ys) {
            for (int x : xs) {
                lines.append(QLine(x, y - 1, x, y + 1));
                lines.append(QLine(x - 1, y, x + 1, y));
            }
        }
    }
    // Crosses need entries on both axes, so a flag that is on can still give no lines.
    if (lines.isEmpty())
        return;
    if (painter) {
        painter->setPen(pen);
        painter->drawLines(lines);
        return;
    }
    context->lock();
    if (QImage* target = context->frontImage()) {
        QPainter own(target);
        own.setPen(pen);
        own.drawLines(lines);
        own.end();
    }
    context->unlock();
}

} // namespace hmi::views2d
