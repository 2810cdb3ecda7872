#pragma once
// The angular cursor (kind 3): one grid point of its view, by line and sample, shown as
// a square target mark, the point's whole line (the ray) and the curve through the same
// sample of every line (the arc). Ray and arc go through the view's own mapping of a grid
// point to a pixel (ViewBase::pixelOfGridPoint), so in a fanned view the ray is one of
// the fanned lines and the arc crosses them all. An angular cursor in the annotation list
// draws no arc, a dashed ray, and the gate cursors the views following it have placed.
//
//     QString id = view->cursors().addAngularCursor(-1);
//
// Lock order as every cursor: view lock, tree lock, the cursor's mutex. The changed flag
// (a leaf outside the tree) depends on the file's cursor list and, once an annotation has
// drawn, on its linked gates' colours and points; its change reaches requestRepaint queued.

#include "views2d/cursors/cursorbase.h"

#include <QVector>

#include <array>
#include <memory>

namespace hmi::views2d {

class AngularCursor : public CursorBase
{
    Q_OBJECT
public:
    // Where a new cursor's sound path starts: this share of the scan's sound-path window
    // past its start, the middle, where a reflector is as likely as anywhere.
    // The cursor's own axes: the focal law across, the metal path along, with the mirror
    // flags of the pair a view offers. The angular box uses them too.
    static hmi::model::StylePair lawPathStyles(bool mirrorX, bool mirrorY);
    static constexpr double initialPathFactor = 0.5;
    // The arc's line step: lineCount / arcStepDivisor rounded to the nearest (plus
    // arcStepRounding, truncated), so that a large grid draws about fifty arc segments.
    static constexpr double arcStepDivisor = 50.0;
    static constexpr double arcStepRounding = 0.5;
    // Up to this many lines the arc takes every line.
    static constexpr int arcEveryLineLimit = 99;
    // The hit part of the ray, which turns the cursor from law to law.
    static constexpr int rayPart = 11;
    // The hit band: 4 pixels on either side of the ray and beyond its ends. An oblique
    // ray's corners lie at hitRadius under 45 degrees to the ray: 4 * sqrt(2), just above
    // so that truncating the offsets keeps 4 on a ray along an axis.
    static constexpr int hitHalfWidth = 4;
    static constexpr double hitRadius = 5.67;
    static constexpr double hitAngleAheadLeft = -0.25 * 3.14159265358979323846;   // C1
    static constexpr double hitAngleAheadRight = -0.75 * 3.14159265358979323846;  // C2
    static constexpr double hitAngleBehindRight = 0.75 * 3.14159265358979323846;  // C3
    static constexpr double hitAngleBehindLeft = 0.25 * 3.14159265358979323846;   // C4
    // The linked gate lines are drawn half see-through: the data under a gate stays
    // visible.
    static constexpr double gateLineOpacity = 0.6;
    static constexpr char changedFlagName[] = "angularCursorChanged";

    // cursorNumber -1 takes the next object id; annotation puts the cursor's node in the
    // file's annotation list.
    AngularCursor(int cursorNumber, ViewBase* view, bool annotation = false);
    ~AngularCursor() override;

    // The base's operations: drawing, the initial placement, the geometry, the labels,
    // the style pair (always the line and sound-path kinds) and the step along the lines.
    void draw(QPainter* painter) override;
    void prepareRefresh() override;
    void updatePixelPositions() override;
    void stylesChanged() override;
    void setStyles(const hmi::model::StylePair& styles) override;
    void stepAlongScan(bool forward) override;
    // Dragged by its ray, the cursor turns to the law whose ray points nearest the
    // pointer; its other parts drag as the base's.
    void dragTo(const int& part, int x, int y, int pointIndex) override;

    // The lines the arc passes through for a grid of lineCount lines, in order.
    static QVector<int> arcLines(int lineCount);
    static int arcStep(int lineCount);
    // The four corners of the hit band around the ray from start to end.
    static QPolygon rayHitPolygon(const QPoint& start, const QPoint& end);

    // What the last geometry update found (read under mutex()).
    QPoint targetPixel() const { return pixel(0); }
    QPoint rayStart() const { return pixel(1); }
    QPoint rayEnd() const { return pixel(2); }
    bool hasRay() const { return m_hasRay; }
    const QVector<QPoint>& arcPixels() const { return m_arc; }
    // The label slots A, B and C (0, 1, 2); null when not made.
    PositionLabel* label(int index) const { return m_labels[size_t(index)].get(); }
    hmi::param::BoolLeaf* changedFlag() const { return m_changedFlag; }

public slots:
    void requestRepaint();

private:
    // The geometry from the node, under the view lock, the tree lock and the mutex; false
    // when the node is gone or not placed.
    bool computeGeometry();
    void drawGateLines(QPainter* painter, int lineWidth);

    QVector<QPoint> m_arc;
    hmi::param::BoolLeaf* m_changedFlag = nullptr;
    std::array<std::unique_ptr<PositionLabel>, 3> m_labels;
    bool m_hasRay = false;
    // The node's annotation flag as the last geometry update read it.
    bool m_annotation = false;
    // Set while the first point stays invalid: its error is logged once.
    bool m_invalidLogged = false;
};

} // namespace hmi::views2d
