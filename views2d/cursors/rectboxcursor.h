#pragma once
// The axis-aligned rectangle an inspector draws over a 2D view, in two variants made by
// one class: the rectangle box ("cursor_rectbox"), a measuring region that also serves as
// the source of extracted views, and the annotation box ("annotation_rectbox"), listed in
// the annotation table with its defect-zone values and drawn with its name.
//
//     QString id = view->cursors().addRectBoxCursor(-1, true);   // an annotation box
//
// Points 0 and 3 carry the extent; point 1 is the corner (x0, y3), point 2 (x3, y0): they
// follow points 0 and 3 through value links that every update pass makes again.

#include "views2d/cursors/boxcursorbase.h"
#include "views2d/cursors/positionlabel.h"

namespace hmi::views2d {

class RectBoxCursor;

// Draws an annotation box's display name above its upper edge (below it near the top of
// the view).
class BoxNameLabel : public CursorOverlayItem
{
public:
    BoxNameLabel(RectBoxCursor* box, const QString& cursorId);
    void draw(QPainter* painter) override;
    // Where the text box stands for a box with the corner pixels p0 and p3.
    static QPoint textOrigin(const QPoint& p0, const QPoint& p3);

private:
    RectBoxCursor* m_box;
    QString m_cursorId;
};

class RectBoxCursor : public BoxCursorBase
{
    Q_OBJECT
public:
    // The default placement: centred at this fraction of both visible ranges, reaching
    // this fraction of them to either side.
    static constexpr double defaultCentre = 0.5;
    static constexpr double defaultHalfSize = 0.1;
    // The name label's offsets from the box's upper right corner.
    static constexpr int nameLabelShiftX = 40;
    static constexpr int nameLabelRaise = 5;
    static constexpr int nameLabelTopLimit = 18;
    static constexpr int nameLabelBelow = 23;
    static constexpr int nameTextShiftX = 7;

    RectBoxCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, bool isAnnotation);
    ~RectBoxCursor() override;

    void prepareRefresh() override { ensurePlaced(); }
    void draw(QPainter* painter) override;
    void setStyles(const hmi::model::StylePair& styles) override;
    // Records no grab offset: a drag of the inside puts point 0 under the pointer.
    void beginDrag(int x, int y, int grabDetail) override;
    void updatePixelPositions() override;
    // The pixel is not used: a plain box spans the data, an annotation box moves the view's
    // linked crosshair to its maximum.
    void setPositionFromPixel(int x, int y) override;
    void placeDefault() override;
    void updateFromModel() override { linkCorners(); }

    void ensurePlaced();
    // Whether all four corners map to no visible position.
    bool isUnmapped();
    void linkCorners();

private:
    // Puts point 0 at first and point 3 at last and the other two corners between them,
    // in one update of the node: a corner written alone would carry point 1 along with
    // point 0 and be held back by corners not yet in place. Caller holds the tree lock.
    void placeCorners(hmi::model::CursorNode* cursor, const QPointF& first, const QPointF& last);

    BoxNameLabel* m_nameLabel = nullptr;
};

} // namespace hmi::views2d
