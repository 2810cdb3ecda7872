#pragma once
// The colour scale beside a 2D view: a strip painted with the palette's gradient, on which
// the user drags the low handle, the high handle or the whole range between them (the
// colour axis, marker 4 of the ScaleBar base) to choose which part of the value range the
// palette spans. A tooltip shows the values under the handles while dragging; a double
// click on the range resets it; the context menu resets, widens or narrows it and reaches
// the window's palette editor and view properties.
//
//     auto* scale = new ColourScaleBar(item);
//     scale->resetMarker(ScaleBar::colourAxis);       // the axis set-up: see ScaleBar
//     ...
//     scale->setGradient(stops, unsignedValues, fullScale);
//     connect(scale, &ScaleBar::rangeChanged, item, &Item::onColourRangeDragged);
//     // in the slot: low = scale->markerStartFraction(4), high = scale->markerEndFraction(4),
//     // each 1 minus itself on sides 2 and 3.
//
// Its extent is the whole width (sides 0 and 1) or height (2 and 3). Handle positions are
// whole pixels: low left of high on a horizontal bar; on a vertical bar, which runs
// reversed, low below high. GUI thread only.

#include "views2d/scalebar.h"

#include <QGradientStops>

namespace hmi::views2d {

class ColourScaleBar : public ScaleBar
{
    Q_OBJECT
public:
    // The unit code whose bar shows amplitudes in percent of the full scale.
    static constexpr int amplitudeKind = 26;
    // widenRange and narrowRange move each handle by the extent over this, rounded up.
    static constexpr int zoomDivisor = 20;
    // The names of the window's commands the last two menu entries trigger.
    static constexpr char palettesCommand[] = "edit_palettes";
    static constexpr char propertiesCommand[] = "view_viewproperties";

    explicit ColourScaleBar(QWidget* parent = nullptr);
    ~ColourScaleBar() override;

    // Stores the three and repaints. With unsignedValues the bar shows 0 to the full scale
    // and the upper half of the gradient, otherwise minus to plus the full scale and all of it.
    void setGradient(const QGradientStops& stops, bool unsignedValues, double fullScale);
    const QGradientStops& gradientStops() const { return m_stops; }
    bool isUnsigned() const { return m_unsigned; }
    double fullScale() const { return m_fullScale; }

    // The text of a handle's value at a pixel along the bar (the low handle's text of a
    // horizontal amplitude bar carries its own unit text).
    QString handleText(double pixel, bool low) const;

public slots:
    // The range over the whole bar.
    void resetRange();
    void widenRange();
    void narrowRange();

protected:
    int extentAlongFor(const QSize& size) const override;
    bool reversedForSide(int side, bool current) const override;
    void paintBackground(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Both handles n pixels outwards (inwards for a negative n), from whole pixels.
    void zoomRange(int n);

    QGradientStops m_stops;
    bool m_unsigned = false;
    double m_fullScale = 0.0;
};

} // namespace hmi::views2d
