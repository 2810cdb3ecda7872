/*
 * Turns mouse movement in pixels into a range of whole units and paints that range as a handle. A
 * press picks a drag mode from the zone under the pointer, a move hands the distance since the
 * last accepted step to the matching step method, and a step that changes the range emits
 * rangeChanged. setRange fits a range to the axis and derives the handle from it, so a new count
 * and a resize both go through it.
 */
#include "widgets/rangebarbase.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hmi::widgets {

namespace {

// The nearest integer, halves towards positive infinity.
int rangebarNearest(double value)
{
    // std::round would take halves away from zero: -2.5 gives -2 here and -3 there.
    return int(std::floor(value + 0.5));
}

} // namespace

RangeBarBase::RangeBarBase(QWidget* parent)
    : QFrame(parent)
{
    // Mouse tracking delivers moves without a pressed button, which the hover cursor needs.
    // setCount(100) keeps the initial range 10 to 30, since it fits the new axis.
    setMinimumHeight(16);
    setMaximumHeight(16);
    setCount(100);
    setMouseTracking(true);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void RangeBarBase::setRange(int low, int high)
{
    // A range past a shrunk axis ends at its end; one that would start after its end
    // starts there, since the drags refuse an inverted range.
    m_high = std::clamp(high, 0, std::max(0, m_count));
    // Needs the clamped m_high: on an axis of 50 units, setRange(60, 80) ends as 50 to 50.
    m_low = std::clamp(low, 0, m_high);
    const int width = frameRect().width();
    // Without units or width there is nothing to map: the handle stays where it was.
    if (m_count > 0 && width > 0) {
        const double scale = double(width) / double(m_count);
        // With a width of 200 and 100 units, the range 10 to 30 puts the handle at 20 with a width
        // of 40.
        m_handleRect.moveLeft(rangebarNearest(m_low * scale));
        m_handleRect.setWidth(rangebarNearest((m_high - m_low) * scale));
    }
    update();
}

void RangeBarBase::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    // Cuts the range instead of scaling it: 10 to 30 becomes 10 to 20 when the count drops to 20.
    // No signal goes out.
    setRange(std::max(0, m_low), std::min(m_high, count));
}

void RangeBarBase::setActive(bool active)
{
    m_active = active;
    update();
}

int RangeBarBase::unitsFor(int dx) const
{
    const int width = frameRect().width();
    if (width <= 0 || m_count <= 0)
        return 0;
    // With a width of 200 and 100 units, dx 3 is 1.5 units and gives 2, while dx -3 gives -1.
    return rangebarNearest(double(dx) / double(width) * m_count);
}

void RangeBarBase::stepDone()
{
    // Emitted before the repaint is requested, so a directly connected receiver may still correct
    // the range through setRange.
    emit rangeChanged(m_low, m_high);
    update();
}

bool RangeBarBase::shiftBy(int dx)
{
    int delta = unitsFor(dx);
    // Less than half a unit is no step. The caller then keeps its reference position, so slow
    // movements add up until they make one.
    if (delta == 0)
        return false;
    // Limits the movement, not the ends, so the length survives: 10 to 30 moved by -15 becomes 0
    // to 20.
    if (m_low + delta < 0)
        delta = -m_low;
    if (m_high + delta > m_count)
        delta = m_count - m_high;
    if (delta == 0)
        return false;
    m_low += delta;
    m_high += delta;
    m_handleRect.translate(delta * (frameRect().width() / m_count), 0);
    stepDone();
    return true;
}

bool RangeBarBase::moveLowEdge(int dx)
{
    const int delta = unitsFor(dx);
    if (delta == 0)
        return false;
    const int low = std::max(0, m_low + delta);
    // A range of no length is refused like an inverted one.
    if (low >= m_high)
        return false;
    m_low = low;
    m_handleRect.setLeft(m_handleRect.left() + dx);
    stepDone();
    return true;
}

bool RangeBarBase::moveHighEdge(int dx)
{
    const int delta = unitsFor(dx);
    if (delta == 0)
        return false;
    const int high = std::min(m_count, m_high + delta);
    if (high <= m_low)
        return false;
    m_high = high;
    m_handleRect.setRight(m_handleRect.right() + dx);
    stepDone();
    return true;
}

void RangeBarBase::showAll()
{
    setRange(0, m_count);
    emit rangeChanged(m_low, m_high);
}

int RangeBarBase::zoneAt(int x, int y) const
{
    const QRect& handle = m_handleRect;
    if (!(handle.top() < y && y <= handle.bottom()))
        return NoDrag;
    // The low edge is tested first and wins where the zones of a narrow handle overlap. For a
    // handle from 20 to 59 it takes 13 to 27, the high edge 53 to 67 and the shift 29 to 51.
    if (x >= handle.left() - edgeZone && x <= handle.left() + edgeZone)
        return LowEdgeDrag;
    if (x > handle.right() - edgeZone && x < handle.right() + edgeZone + 2)
        return HighEdgeDrag;
    if (x > handle.left() + edgeZone + 1 && x < handle.right() - edgeZone)
        return ShiftDrag;
    return NoDrag;
}

void RangeBarBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // An ignored press goes on to the parent widget and starts no drag here.
        event->ignore();
        return;
    }
    const QPoint at = event->pos();
    m_lastX = at.x();
    m_dragMode = zoneAt(std::clamp(at.x(), 0, frameRect().width()), at.y());
    event->accept();
}

void RangeBarBase::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->pos().x();
    bool accepted = false;
    switch (m_dragMode) {
    case ShiftDrag: accepted = shiftBy(x - m_lastX); break;
    case LowEdgeDrag: accepted = moveLowEdge(x - m_lastX); break;
    case HighEdgeDrag: accepted = moveHighEdge(x - m_lastX); break;
    default: break;
    }
    if (accepted)
        m_lastX = x;
    event->accept();
    if (m_dragMode == HighEdgeDrag)
        return;
    // Reached without a drag too, where the cursor shows what a press would do.
    switch (zoneAt(x, event->pos().y())) {
    case LowEdgeDrag:
    case HighEdgeDrag: setCursor(Qt::SizeHorCursor); break;
    case ShiftDrag: setCursor(Qt::SizeAllCursor); break;
    default: unsetCursor(); break;
    }
}

void RangeBarBase::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragMode = NoDrag;
    unsetCursor();
    emit rangeChanged(m_low, m_high);
    event->accept();
}

void RangeBarBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    showAll();
    event->accept();
}

void RangeBarBase::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_handleRect.setTop(0);
    m_handleRect.setBottom(frameRect().height() - 1);
    // The same range again, to fit the handle to the new width.
    setRange(m_low, m_high);
}

void RangeBarBase::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (m_active)
        painter.fillRect(m_handleRect, QApplication::palette().brush(QPalette::Current, QPalette::Highlight));
    else
        painter.fillRect(m_handleRect, Qt::gray);
    // A pen of width 0 draws one pixel wide. The four lines per side, at offsets 0 to 6, lie
    // within the edge zones.
    QPen grips(Qt::black, 0, Qt::DashLine);
    painter.setPen(grips);
    const int left = m_handleRect.left();
    const int right = m_handleRect.right();
    for (int offset = 0; offset <= 6; offset += 2) {
        painter.drawLine(left + offset, 0, left + offset, height());
        painter.drawLine(right - offset, 0, right - offset, height());
    }
}

} // namespace hmi::widgets
