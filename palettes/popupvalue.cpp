/*
 * Keeps one number and paints it centred as rounded text; a changed number schedules a repaint.
 */
#include "palettes/popupvalue.h"

#include <QPainter>

namespace hmi::palettes {

PopupValue::PopupValue(QWidget* parent)
    : QWidget(parent)
{
    // Clicks on the label belong to the ramp below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopupValue::setValue(double value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

QString PopupValue::text() const
{
    // Precision 0 rounds away the decimals, so 33.4 reads 33 while value() still returns 33.4.
    return QString::number(m_value, 'f', 0);
}

QFont PopupValue::labelFont()
{
    return QFont(QStringLiteral("Helvetica"), 8, QFont::Bold, false);
}

void PopupValue::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(labelFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace hmi::palettes
