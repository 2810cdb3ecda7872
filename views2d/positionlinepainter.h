#pragma once
// Draws the cursor position lines a view image lists (its grid entries) as full-length
// lines in the grid colour. Its three flags tell the view that a change of the grid
// entries needs a refresh. The box cursors complete the drawing.

namespace hmi::views2d {

class PainterContext;
struct ViewImage;

class PositionLinePainter
{
public:
    // The view refreshes when one of these is set and the grid entries change.
    bool horizontalLines = false;
    bool verticalLines = false;
    bool boxLines = false;

    bool anySet() const { return horizontalLines || verticalLines || boxLines; }
    // Draws nothing yet: no cursor kind lists position lines.
    void drawPositionLines(PainterContext* context, ViewImage* image, int mode) const;
};

} // namespace hmi::views2d
