#pragma once
// The gate's reading label: the gate's name and its reading, composed by the gate's
// display mode and placed by the gate's two ends rather than by a point. A gate puts one in
// its third label slot, bound to its first point.

#include "views2d/cursors/positionlabel.h"

#include <QPoint>

namespace hmi::views2d {

class GateLabel : public PositionLabel
{
public:
    // The reading and the extra reading (display mode 0), or the reading and the
    // measurement's coordinate along the label axis (display mode 1).
    static constexpr char peakFormat[] = "%1 (%2)";
    static constexpr char crossingFormat[] = "%1 @ %2";
    // The amplitude, then the same in decibels of full scale.
    static constexpr char decibelFormat[] = "%1, %2 dB";
    // The reading, then the echo's time of flight.
    static constexpr char timeFormat[] = "%1 at %2 \xc2\xb5s";
    // Labels keep this many pixels from the view's right and bottom edges.
    static constexpr int labelWidth = 125;

    GateLabel(CursorBase* cursor, const QString& cursorId, hmi::param::Param* record, int placement);

    void draw(QPainter* painter) override;
    // The text, built under the tree lock; false when the record is gone (logged).
    bool compose(QString& text) const;

    // The baseline origin of the text for a gate with ends a and b on a view of that
    // width and height: beside a flat gate, below an upright one, in the corner otherwise;
    // a text of a known width wider than the room kept for it is placed by that width.
    static QPoint textOrigin(const QPoint& a, const QPoint& b, int width, int height, int textWidth = 0);
};

} // namespace hmi::views2d
