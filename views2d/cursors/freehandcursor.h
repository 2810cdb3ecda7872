#pragma once
// The two-point line cursor ("cursor_freehand", kind 4): a straight segment between two
// points placed and dragged anywhere on a 2D view, drawn with a mark at each end and one
// reading label beside its second end. It publishes its length in the file's measurement
// pool under its display name.
//
//     QString id = view->cursors().addFreehandCursor(-1);
//
// The points live in the cursor's node; dragging and keyboard moves are the base's. The
// gate cursor builds on it with ticks for end marks.

#include "views2d/cursors/cursorbase.h"

#include <memory>

namespace hmi::views2d {

class FreehandCursor : public CursorBase
{
    Q_OBJECT
public:
    // How the ends are marked when drawn.
    enum EndMarkStyle { NoEndMarks = 0, CircleEnds = 2, TickEnds = 3 };
    // Where a new cursor's ends go, as fractions of the shown axes: the first end at
    // (first, second), the second end at (second, first).
    static constexpr double firstPlacementFraction = 0.25;
    static constexpr double secondPlacementFraction = 0.75;
    // The band around the segment reaches this far across and along it from each end.
    static constexpr int bandMargin = 4;
    // The label stands this far from the second end.
    static constexpr int labelShiftX = -2;
    static constexpr int labelShiftY = 4;
    // The published length: the display name followed by these (stored by layouts).
    static constexpr char lengthNameSuffix[] = "Length";
    static constexpr char lengthLabelSuffix[] = " length";

    FreehandCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, int kind = FreehandKind);

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    void updatePixelPositions() override;
    void pointsObserved() override;
    void nameChanged() override;

    int endMarkStyle() const { return m_endMarkStyle; }
    // The four corners of the grab band around the segment from p1 to p2. A segment that
    // runs upwards gets a band 4 pixels short of both ends, where the end squares grab.
    static QPolygon band(const QPoint& p1, const QPoint& p2);

protected:
    // The reading label beside the second end, referring to the first point.
    virtual std::unique_ptr<PositionLabel> makeReadingLabel(hmi::model::CursorMeasurements* point);

    int m_endMarkStyle = CircleEnds;
};

} // namespace hmi::views2d
