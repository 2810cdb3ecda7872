#pragma once
// The base of the A-scan's curve cursors: cursors without points of their own that draw,
// and let the user edit, a curve of vertices kept in a curve map of the view's scan, one
// curve per key (the law the view shows, frameIndex). The base holds what every curve
// cursor shares: the enabled, dashed and dirty flags, the selected vertex, the echo the
// A-scan's samples are read from (the sample offset), the pixel vectors the subclasses
// build from the curve, the drawing of a curve and the gate of the same view.
//
//     class MyCurve : public PolyCursorBase { ... bool canEdit() override; ... };
//     cursor->selectNextVertex();          // steps through m_vertexPixels
//
// Drawing reads only the object's own vectors; every tree read takes the tree lock.

#include "views2d/cursors/cursorbase.h"

#include <QVector>

namespace hmi::model {
class ItemMapParam;
class ScanNode;
class ViewNode;
} // namespace hmi::model

namespace hmi::views2d {

class AScanView;

class PolyCursorBase : public CursorBase
{
    Q_OBJECT
public:
    // The width of the selected vertex's handle and of a highlighted curve.
    static constexpr int highlightWidth = 2;

    // A cursor of kind (12, 13 or 14) without points; follows the changes that move where
    // its curve is drawn (the followed cursor's law, the view's data offset flag and law
    // override, the start of the scan's sample axis) by marking itself dirty. A view or
    // scan that is missing is logged; the cursor then follows nothing.
    PolyCursorBase(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, int kind);
    ~PolyCursorBase() override;

    // Whether the user may change the curve now.
    virtual bool canEdit() = 0;
    // The scan's map of curves keyed by frameIndex; null when the scan has none. Takes the
    // tree lock.
    virtual hmi::model::ItemMapParam* curveMap() = 0;
    // The user's command that gives the curve its next point, as the kind takes one: the
    // recorded curve the gate's peak, the computed curve its reference echo, the correction
    // curve a vertex after its last. A curve that takes no points ignores it.
    virtual void recordPoint() {}

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isDashed() const { return m_dashed; }
    bool isDirty() const { return m_dirty; }
    bool viewEditFlag() const { return m_viewEditFlag; }
    // Whether samples are read at their plain index, without the sample offset.
    bool readsPlainSamples() const { return m_noSampleOffset; }
    int selectedVertex() const { return m_selectedVertex; }
    int sampleOffset() const { return m_sampleOffset; }
    const QVector<QPoint>& curvePixels() const { return m_curvePixels; }
    const QVector<QPoint>& vertexPixels() const { return m_vertexPixels; }

    // The key of the curve that belongs to the data the view shows: the law of the cursor
    // the view follows; -1 when the view follows none. Takes the tree lock.
    int frameIndex() const;

    // Step through the vertices: the next wraps from the last to the first (from none to
    // the first); the previous from the first to the last. No vertices: -1.
    void selectNextVertex();
    void selectPreviousVertex();

    // Pressing a vertex selects it.
    void beginDrag(int x, int y, int pointIndex) override;
    void draw(QPainter* painter) override;
    // The echo of the first buffer inside the view's synchronisation window (the window's
    // end when none crosses the threshold) becomes the sample offset; 0 without buffers or
    // while the view does not look for an echo.
    void viewNotification(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode) override;
    // The list's last-point toggle steps to the next vertex.
    void setLastPointActive(bool active) override;
    // Curve cursors have no placement of their own: logged only.
    void placeDefault() override;

    // Draws a curve through vertices (their handle and point marks) and a polyline (the
    // vertices when null). Nothing while the cursor is disabled.
    void drawCurve(QPainter* painter, const QVector<QPoint>& vertices, bool highlighted, const QColor& colour,
                   const QVector<QPoint>* polyline);
    void drawVertexHandle(QPainter* painter, const QPoint& p, int width, const QColor& colour);
    // A small square at every point strictly inside the view's image.
    void drawPointMarks(QPainter* painter, const QVector<QPoint>& points, const QColor& colour);
    void drawPolyline(QPainter* painter, const QVector<QPoint>& points, int width, const QColor& colour);

    // The node of the first gate cursor (kind 5) of the file shown on this view; null
    // when there is none. Takes the tree lock.
    hmi::model::CursorNode* findGateCursorNode() const;

public slots:
    // The next drawing rebuilds the pixel vectors.
    void markDirty();

protected:
    // The view as an A-scan; null on any other view.
    AScanView* aScan() const;
    // The view's node and its scan; null when either is gone. Caller holds the tree lock.
    hmi::model::ViewNode* viewNodeOrNull() const;
    hmi::model::ScanNode* scanOrNull() const;

    bool m_viewEditFlag = false;
    bool m_enabled = false;
    bool m_dashed = false;
    bool m_noSampleOffset = false;
    bool m_dirty = true;
    int m_selectedVertex = -1;
    int m_sampleOffset = 0;
    QVector<QPoint> m_curvePixels;
    QVector<QPoint> m_vertexPixels;
};

} // namespace hmi::views2d
