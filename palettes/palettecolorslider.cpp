/*
 * Draws the marker of one colour stop and keeps its value label in place above it. The label is a
 * sibling of the marker, so it does not move along by itself: both a new value and a new rectangle
 * place it again. After construction the label pointer is tested before use, since the common
 * parent may delete the label first.
 */
#include "palettes/palettecolorslider.h"

#include "palettes/popupvalue.h"

#include <QPainter>
#include <QPolygon>

namespace hmi::palettes {

namespace {
// Rows of the marker: the colour box, the tip on the ramp's top edge.
constexpr int paletteColorSliderBoxTop = 17;
constexpr int paletteColorSliderBoxBottom = 25;
constexpr int paletteColorSliderTip = 35;
} // namespace

PaletteColorSlider::PaletteColorSlider(QWidget* parent, double value, const QColor& color)
    : QWidget(parent)
    , m_popup(new PopupValue(parent))
{
    // Presses, drags and double-clicks are the ramp's.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_popup->resize(50, 15);
    // Changing the window flags hides a widget, so this comes before setValue, which shows the
    // label.
    m_popup->setWindowFlags(m_popup->windowFlags() | Qt::FramelessWindowHint);
    setValue(value);
    m_color = color;
}

PaletteColorSlider::~PaletteColorSlider()
{
    // The guarded pointer is null once the parent has deleted the label, so it is not deleted
    // twice.
    delete m_popup;
}

void PaletteColorSlider::setValue(double value)
{
    m_value = value;
    if (m_popup)
        m_popup->setValue(value);
    showValue();
    update();
}

void PaletteColorSlider::setSliderGeometry(const QRect& rectangle)
{
    setGeometry(rectangle);
    placePopup();
    update();
}

void PaletteColorSlider::showValue()
{
    if (!m_popup)
        return;
    placePopup();
    m_popup->show();
    m_popup->raise();
}

void PaletteColorSlider::hideValue()
{
    if (m_popup)
        m_popup->hide();
}

void PaletteColorSlider::placePopup()
{
    if (!m_popup)
        return;
    // In marker coordinates; mapToParent turns it into the parent's, where the label lives. A
    // marker 20 wide with a 50 by 15 label gives (-15, 2), and the label's lower edge meets the
    // box at 17.
    const QPoint corner(width() / 2 - m_popup->width() / 2, paletteColorSliderBoxTop - m_popup->height());
    m_popup->move(mapToParent(corner));
}

void PaletteColorSlider::paintEvent(QPaintEvent*)
{
    const int markerWidth = width();
    const int middle = markerWidth / 2;
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(m_color, Qt::Dense2Pattern));
    painter.drawPolygon(QPolygon({QPoint(5, paletteColorSliderBoxTop), QPoint(markerWidth - 6, paletteColorSliderBoxTop),
                                  QPoint(markerWidth - 6, paletteColorSliderBoxBottom),
                                  QPoint(5, paletteColorSliderBoxBottom)}));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygon({QPoint(5, paletteColorSliderBoxBottom),
                                  QPoint(markerWidth - 6, paletteColorSliderBoxBottom),
                                  QPoint(middle, paletteColorSliderTip)}));
    painter.drawLine(middle, paletteColorSliderTip, middle, height() - 1);
}

} // namespace hmi::palettes
