#pragma once
// The button that shows one of a palette's special colours (no data, no IFT, filtered)
// as a swatch filling its icon; the palette editor asks for a colour on click.

#include <QColor>
#include <QPushButton>

namespace hmi::palettes {

class SpecialColorButton : public QPushButton
{
    Q_OBJECT
public:
    // A fixed size, so that the swatch and the button never chase each other's size.
    explicit SpecialColorButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Stores the colour and shows it, outlined in black, as the icon.
    void setColor(const QColor& color);

private:
    QColor m_color = Qt::white;
};

} // namespace hmi::palettes
