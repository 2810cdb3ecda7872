/*
 * Draws a colour as an outlined rectangle and sets it as the button's icon.
 */
#include "palettes/specialcolorbutton.h"

#include <QPainter>
#include <QPixmap>

namespace hmi::palettes {

SpecialColorButton::SpecialColorButton(QWidget* parent)
    : QPushButton(parent)
{
    // Must precede setColor(), which derives the swatch's 47 by 23 pixels from the button's size.
    setFixedSize(48, 24);
    setColor(m_color);
}

void SpecialColorButton::setColor(const QColor& color)
{
    m_color = color;
    const QSize size(width() - 1, height() - 1);
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    {
        QPainter painter(&swatch);
        painter.setPen(Qt::black);
        painter.setBrush(m_color);
        painter.drawRect(0, 0, size.width() - 2, size.height() - 2);
    }
    setIcon(QIcon(swatch));
    setIconSize(size);
}

} // namespace hmi::palettes
