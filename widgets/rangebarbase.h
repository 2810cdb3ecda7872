#pragma once
// A thin framed bar that shows a range [low, high] of an axis of count units as a handle
// and turns mouse drags into new ranges: the middle of the handle shifts the range, its
// edges move either end. Each accepted step emits rangeChanged; so does the release.
//
//     auto* bar = new RangeBarBase(frame);
//     bar->setCount(500);
//     bar->setRange(100, 200);
//
// A bar without units or without width (hidden) draws its handle where it was and takes
// no drag steps.

#include <QFrame>

namespace hmi::widgets {

class RangeBarBase : public QFrame
{
    Q_OBJECT
public:
    enum DragMode { NoDrag = 0, ShiftDrag = 1, LowEdgeDrag = 2, HighEdgeDrag = 3 };
    // The half width of the zones at the handle's edges, in pixels.
    static constexpr int edgeZone = 7;

    explicit RangeBarBase(QWidget* parent = nullptr);

    int count() const { return m_count; }
    int low() const { return m_low; }
    int high() const { return m_high; }
    QRect handleRect() const { return m_handleRect; }
    int dragMode() const { return m_dragMode; }
    bool isActive() const { return m_active; }

    void setCount(int count);
    void setActive(bool active);

    // Drag steps by a mouse movement in pixels; each says whether it changed the range.
    bool shiftBy(int dx);
    bool moveLowEdge(int dx);
    bool moveHighEdge(int dx);
    // Shows the whole axis and announces it.
    void showAll();

signals:
    void rangeChanged(int low, int high);

public slots:
    void setRange(int low, int high);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The zone of the handle under (x, y): a drag mode, NoDrag outside.
    int zoneAt(int x, int y) const;
    // A movement in pixels as units of the axis; 0 while the bar has no width or units.
    int unitsFor(int dx) const;
    void stepDone();

    int m_count = 0;
    int m_low = 10;
    int m_high = 30;
    QRect m_handleRect{QPoint(10, 0), QPoint(39, 15)};
    int m_dragMode = NoDrag;
    bool m_active = false;
    int m_lastX = 0;
};

} // namespace hmi::widgets
