#pragma once
// The colour ramp editor of the palette editor: the ramp drawn from the palette's colour
// stops over a value scale of 0..100 or -100..100 with eleven labelled ticks, and above
// it one marker per stop. A press on the ramp adds a stop in the colour shown there, an
// interior stop is dragged along the ramp or off it to delete it, a double-click on a
// marker's value label asks for the position and one on the marker for the colour.
//
//     PaletteColor ramp(parent, 100, 0);
//     ramp.setStops(stops, false);         // rewrites stops to relative positions 0..1
//     connect(&ramp, &PaletteColor::rampChanged, ...);
//     const QGradientStops edited = ramp.stops();

#include <QGradientStops>
#include <QLinearGradient>
#include <QVector>
#include <QWidget>

#include <memory>

class QColorDialog;

namespace hmi::palettes {

class PaletteColorSlider;

// One colour stop of the ramp: its relative place 0..1 and its marker, which holds the colour.
struct RampStop
{
    double position = 0.0;
    PaletteColorSlider* marker = nullptr;
};

// One tick under the ramp: its line and its label, whose point is the baseline's left end.
struct RampTick
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int labelX = 0;
    int labelY = 0;
    QString label;
};

class PaletteColor : public QWidget
{
    Q_OBJECT
public:
    PaletteColor(QWidget* parent = nullptr, double maximum = 100.0, double minimum = 0.0);
    ~PaletteColor() override;

    // Loads the stops, stretched so that the lowest is at 0 and the highest at 1, and
    // writes the stretched positions back into stops. symmetric selects the -100..100
    // scale. Fewer than two stops, or stops that share one position, change nothing.
    // Clears the modified flag.
    void setStops(QGradientStops& stops, bool symmetric);
    // The stops sorted by position, with their markers' colours.
    QGradientStops stops();
    // 0: the 0..100 scale, where the ramp shows the upper half of a mirrored palette;
    // any other value: the -100..100 scale, with the ramp mirrored about its middle.
    // The values the markers show stay; the modified flag is not touched.
    void setScaleMode(int mode);
    // The colour the ramp shows at relative position p.
    QColor colorAt(double p) const;

    bool isModified() const { return m_modified; }
    // The palette editor clears the flag after a save.
    void setModified(bool modified) { m_modified = modified; }

    int stopCount() const { return m_stops.size(); }
    // The stops in list order: sorted after loading and adding, not during a drag.
    const QVector<RampStop>& rampStops() const { return m_stops; }
    // The ticks as last drawn.
    const QVector<RampTick>& ticks() const { return m_ticks; }
    double minimum() const { return m_minimum; }
    void setMinimum(double minimum);
    double maximum() const { return m_maximum; }
    void setMaximum(double maximum);
    // The dialog that a double-click on a marker runs; the ramp owns it (the one it had
    // is deleted). Without one the click only asks through updateSliderColorRequest.
    void setColorDialog(QColorDialog* dialog);
    QColorDialog* colorDialog() const { return m_colorDialog.get(); }

    // The bold 8-point face of the tick labels.
    static QFont tickFont();

signals:
    // Any edit of the stops, and every load.
    void rampChanged();
    // The colour of stop index is about to be asked for.
    void updateSliderColorRequest(int index);

public slots:
    // Sets the colour of stop index without repainting or notifying; an index outside
    // the list is ignored.
    void setSliderColor(int index, const QColor& color);
    void needtoUpdateRamp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect bandRect() const;
    int span() const;
    QRect markerRect(double position) const;
    double positionAtX(int x) const;
    double valueAt(double position) const;
    void placeMarker(const RampStop& stop) const;
    PaletteColorSlider* addStop(double position, const QColor& color);
    void deleteStop(int index);
    void deleteAllStops();
    void sortStops();
    void rebuildGradient();
    void rebuildTicks(const QRect& band);
    int stopAt(const QPoint& point, int first, int last) const;

    QLinearGradient m_gradient;
    QVector<RampStop> m_stops;
    QVector<RampTick> m_ticks;
    int m_dragIndex = -1;
    std::unique_ptr<QColorDialog> m_colorDialog;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    bool m_gradientDirty = true;
    bool m_ticksDirty = true;
    bool m_modified = false;
};

} // namespace hmi::palettes
