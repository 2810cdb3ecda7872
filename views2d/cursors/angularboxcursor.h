#pragma once
// The box of the beam views ("cursor_angularbox"): a region bounded by two beams and two
// sound-path depths, its corners given as beam index and sound path. On a sectorial view it
// is an annular sector: two radial edges along the bounding beams and two arcs through
// every beam between them. Offered by the view kinds that override the view's add
// operation for it.
//
// Point 2 shares the depth of point 0 and the beam of point 3; point 1 the beam of point 0
// and the depth of point 3 (value links made every update pass).

#include "views2d/cursors/boxcursorbase.h"

#include <QVector>

namespace hmi::views2d {

class AngularBoxCursor : public BoxCursorBase
{
    Q_OBJECT
public:
    // Where a new box reaches along the sound-path range: from this fraction to the other.
    static constexpr double nearFraction = 0.1;
    static constexpr double farFraction = 0.9;

    AngularBoxCursor(int cursorNumber, ViewBase* view);

    void prepareRefresh() override { placeOverAperture(); }
    void draw(QPainter* painter) override;
    // The box's own axes (focal law, metal path); only the mirror flags follow the view.
    void setStyles(const hmi::model::StylePair& offered) override;
    void updatePixelPositions() override;
    // A box is not placed by a click: logged, nothing changes.
    void setPositionFromPixel(int x, int y) override;
    void placeDefault() override;
    void updateFromModel() override { linkCorners(); }

    // Its corner (part 10) goes to the grid point nearest the pointer, the whole box (part
    // 2) by as many beams and samples as the pointer moved over: neither screen axis runs
    // along its beams or its sound paths.
    void beginDrag(int x, int y, int grabDetail) override;
    void dragTo(const int& part, int x, int y, int pointIndex) override;

    void placeOverAperture();
    void linkCorners();

    // The edge at the depth of points 0 and 2: the corner pixel of point 0, then one pixel
    // per beam between the two beams; the far edge likewise from point 1 to point 3.
    const QVector<QPoint>& nearArc() const { return m_nearArc; }
    const QVector<QPoint>& farArc() const { return m_farArc; }

    // The pixels of an arc: the corner, then the beams from the lower to the higher of the
    // two (either order), at one sample.
    static QVector<QPoint> arcPixels(ViewBase* view, const QPoint& cornerPixel, int startBeam, int endBeam,
                                     int sample);

    // The beam and sample whose pixel lies nearest (x, y); (-1, -1) while the view has no
    // grid. Each beam's samples lie evenly along its ray.
    static QPoint gridPointAt(ViewBase* view, int x, int y);

private:
    // Where the drag of the whole box took hold, in beams and samples, and the corners'
    // beams and samples then (points 0 and 3).
    QPoint m_grabGridPoint{-1, -1};
    QPoint m_grabFirst;
    QPoint m_grabLast;
    QVector<QPoint> m_nearArc;
    QVector<QPoint> m_farArc;
};

} // namespace hmi::views2d
