#pragma once
// The small label above a colour stop's marker that shows the stop's value on the ramp's
// scale, rounded to a whole number. It only paints; its marker places and shows it.

#include <QWidget>

namespace hmi::palettes {

class PopupValue : public QWidget
{
    Q_OBJECT
public:
    explicit PopupValue(QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return m_value; }
    // What the label draws.
    QString text() const;

    // The bold 8-point face of the ramp's texts.
    static QFont labelFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0.0;
};

} // namespace hmi::palettes
