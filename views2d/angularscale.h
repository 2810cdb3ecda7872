#pragma once
// The angular scale of a view that shows a fan of beam angles: short ticks along the
// fan's edge, each labelled with its angle in whole degrees. The view computes the ticks
// whenever its angles or geometry change and draws the labels with its picture.
//
//     AngularScale scale;
//     scale.computeTicks(angles, beamCount, geometry);   // angles in degrees
//     scale.penColour = foreground;
//     scale.drawLabels(image.painter.get());
//
// Runs on the thread that paints the view.

#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <QVector>

namespace hmi::views2d {

class PainterContext;

// One tick: its end points in view pixels and its angle in whole degrees.
struct AngularTick
{
    QPointF inner;
    QPointF outer;
    int label = 0;
};

// A beam of a fan whose beams do not leave one centre: where it starts and its unit
// direction, in view pixels.
struct FanBeam
{
    QPointF position;
    QPointF direction;
};

// Where the fan lies in the view: the view's origin offsets, the radius of the fan's
// edge, and, for beams that do not leave one centre, one record per beam.
struct FanGeometry
{
    int originX = 0;
    int originY = 0;
    double radius = 0.0;
    QVector<FanBeam> beams;
};

class AngularScale
{
public:
    // The ticks run from the edge's radius plus the first to plus the second.
    static constexpr double innerOffset = 2.0;
    static constexpr double outerOffset = 8.0;
    // More ticks than this give no scale at all.
    static constexpr int tickLimit = 100;

    // The degrees between two ticks for a span of whole degrees.
    static int tickStep(int span);
    // Where a tick's label is drawn (the text's baseline origin).
    static QPoint labelPosition(const AngularTick& tick);

    // The ticks from the first to the last angle (degrees) of the fan, every tickStep
    // degrees. With per-beam records, a tick lies on the beam its angle falls on (the
    // last beam for an angle past the table). No tick, or more than tickLimit, leave
    // the scale empty.
    void computeTicks(const QVector<float>& angles, int beamCount, const FanGeometry& geometry);
    // Every tick's label in the pen colour and the label font; the context's font is
    // kept. Nothing without a context.
    void drawLabels(PainterContext* context) const;

    const QVector<AngularTick>& ticks() const { return m_ticks; }

    // The view's foreground colour, set before each drawing.
    QRgb penColour = 0xFFFFFFu;
    QFont labelFont;

private:
    QVector<AngularTick> m_ticks;
};

} // namespace hmi::views2d
