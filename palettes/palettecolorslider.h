#pragma once
// The marker of one colour stop above the colour ramp: a box in the stop's colour, a tip
// on the ramp's top edge and a line down across the ramp, with a value label above it.
// The ramp decides where the marker goes and which value it shows; the label is a child
// of the ramp (not of the marker), so it may reach beyond the marker's narrow rectangle.
//
//     auto* marker = new PaletteColorSlider(ramp, 37.6, Qt::red);   // label "38"
//     marker->setSliderGeometry(QRect(x, top, 20, height));

#include <QColor>
#include <QPointer> // the label may go with the ramp before the marker
#include <QWidget>

namespace hmi::palettes {

class PopupValue;

class PaletteColorSlider : public QWidget
{
    Q_OBJECT
public:
    PaletteColorSlider(QWidget* parent, double value, const QColor& color);
    ~PaletteColorSlider() override;

    // Stores the value in the marker and its label and shows the label.
    void setValue(double value);
    double value() const { return m_value; }
    // Takes effect at the next repaint.
    void setColor(const QColor& color) { m_color = color; }
    QColor color() const { return m_color; }
    // Places the marker in the ramp and its label centred above the colour box.
    void setSliderGeometry(const QRect& rectangle);
    PopupValue* popup() const { return m_popup; }

public slots:
    void showValue();
    void hideValue();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placePopup();

    QColor m_color;
    double m_value = 0.0;
    QPointer<PopupValue> m_popup;
};

} // namespace hmi::palettes
