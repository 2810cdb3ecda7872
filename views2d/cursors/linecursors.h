#pragma once
// Two one-point cursors drawn as lines across the view:
// - the frame extractor ("cursor_frameextractor", kind 10): a dashed line across the view
//   at one frame, perpendicular to the axis of style kind 6 (the frames' axis); single-line,
//   so the A-scan views that follow it update after every move; stepped one frame at a time;
// - the segment line (kind 2), restored from saved layouts: a segment between its second
//   and third pixel points and, unless single-line, a line across the view through its first.

#include "views2d/cursors/cursorbase.h"

namespace hmi::views2d {

class FrameExtractorCursor : public CursorBase
{
    Q_OBJECT
public:
    // Where an unplaced cursor starts between the first encoder axis' start and end (the
    // first and last recorded frame while the scan is not encoded).
    static constexpr double initialFraction = 0.5;
    // The style kind of the frames' axis, and the kind the view shows it as while the
    // scan is not encoded.
    static constexpr int frameAxisKind = 6;
    static constexpr int plainFrameAxisKind = 8;
    static constexpr int lineTolerance = 3;

    FrameExtractorCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);

    // Along frames shown as the plain axis a step is one frame a key press: the base's
    // step of one pixel, rounded to the nearest frame, is lost where a frame spans more
    // than a pixel.
    void nudge(int steps, int axis) override;

    void prepareRefresh() override;
    void draw(QPainter* painter) override;
    void stepAlongScan(bool forward) override;
    void updatePixelPositions() override;
    void nameChanged() override { removeDerivedNodes(); }

    // Which screen axis shows the frames: 1 the first, 2 the second, 0 none. Caller holds
    // the tree lock.
    int frameAxis() const;
};

class SegmentLineCursor : public CursorBase
{
    Q_OBJECT
public:
    SegmentLineCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles);
    // The pixel points are drawn as they are: this kind computes none and has no hit region.
    void draw(QPainter* painter) override;
};

} // namespace hmi::views2d
