/*
 * Passes Qt's widget events on to one view and decides whether an event counts as handled. Two
 * guarded pointers steer it: the view, without which nothing is painted or forwarded, and the
 * layout item's widget, which answers for the closing mark, the slot and the focus. A key press
 * runs through the view's own keys and then the cursor list's, while gestures come in through the
 * general event handler. Resizing takes the view lock, as the worker thread does when it applies a
 * result.
 */
#include "views2d/viewwidget.h"

#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/logger.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPanGesture>
#include <QPinchGesture>
#include <QResizeEvent>
#include <QWheelEvent>

namespace hmi::views2d {

ViewHostItem::~ViewHostItem() = default;

ViewWidget::ViewWidget(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
{
    // Without these grabs Qt sends the widget no gesture events, and gestureEvent() would not be
    // reached.
    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::PanGesture);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    // A cross-cast: the parent is a QWidget that may also implement ViewHostItem. The raw m_item
    // is set together with the guarded m_itemWidget, whose null state tells that the item is gone.
    m_item = dynamic_cast<ViewHostItem*>(parent);
    if (m_item)
        m_itemWidget = parent;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setContentsMargins(0, 0, 0, 0);
}

// The view belongs to the layout item, which deletes it itself.
ViewWidget::~ViewWidget() = default;

void ViewWidget::markClosing()
{
    if (m_itemWidget)
        m_itemWidget->setProperty(closingProperty, true);
}

bool ViewWidget::isClosing() const
{
    return !m_itemWidget || m_itemWidget->property(closingProperty).toBool();
}

int ViewWidget::viewNumber() const
{
    // The guarded pointer is tested first because m_item does not turn null when the item is
    // deleted.
    return m_itemWidget && m_item ? m_item->viewSlot() : -1;
}

bool ViewWidget::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture)
        return gestureEvent(static_cast<QGestureEvent*>(event));
    return QWidget::event(event);
}

void ViewWidget::paintEvent(QPaintEvent* event)
{
    event->accept();
    if (!m_view)
        return;
    if (m_view->isRenderPlanSuspended() || testAttribute(Qt::WA_UpdatesDisabled)) {
        logWarning(QStringLiteral("View widget: painting skipped while the view's drawing is suspended"));
        return;
    }
    // A size that came while the updates were off, or a setting that changed the layout,
    // waits for this: the first paint after it would otherwise show the old layout until
    // the next resize.
    m_view->relayoutIfNeeded();
    QPainter painter(this);
    m_view->paint(&painter);
    painter.end();
}

void ViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_view)
        return;
    // The flag goes up before the lock is awaited, so a result being applied meanwhile can see it
    // and be kept back. It comes down with the lock still held, as the locker lives to the end of
    // the method.
    m_view->setHostResizing(true);
    ViewLocker locker(m_view.data());
    m_view->resize(event->size().width(), event->size().height(), this);
    m_view->setHostResizing(false);
}

void ViewWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!m_view)
        return;
    // Being asked to show is not enough: under a hidden parent isVisible() stays false, and the
    // view is not told.
    if (!visible)
        m_view->onHostHidden();
    else if (isVisible())
        m_view->onHostEvent();
}

void ViewWidget::focusInEvent(QFocusEvent* event)
{
    if (!m_itemWidget)
        return;
    // Qt's own reasons end at 8, so the item's reason 9 lies outside the enumeration and is
    // compared as an int.
    if (event->reason() == Qt::MouseFocusReason || int(event->reason()) == activationFocusReason) {
        m_itemWidget->update();
        update();
    } else {
        event->ignore();
    }
}

void ViewWidget::focusOutEvent(QFocusEvent* event)
{
    Q_UNUSED(event)
    if (!m_itemWidget)
        return;
    // Qt has already moved the focus when this event comes, so focusWidget() names the new holder.
    // Focus going to the item's parent widget counts as staying and changes nothing.
    if (QApplication::focusWidget() != m_itemWidget->parentWidget()) {
        m_itemWidget->update();
        if (m_view)
            m_view->onHostFocusOut();
    }
}

void ViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_view) {
        event->ignore();
        return;
    }
    m_view->setHighlightMode(false);
    m_view->pointerPressed(this, event);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_view)
        m_view->pointerMoved(this, event);
    if (event->buttons() != Qt::NoButton)
        update();
    event->accept();
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_view) {
        m_view->setHighlightMode(false);
        m_view->pointerReleased(this, event);
    }
    event->accept();
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_view)
        m_view->pointerDoubleClicked(this, event);
}

void ViewWidget::wheelEvent(QWheelEvent* event)
{
    if (m_view) {
        m_view->setHighlightMode(false);
        m_view->wheelTurned(this, event);
    }
    event->accept();
}

void ViewWidget::leaveEvent(QEvent* event)
{
    if (m_view)
        m_view->pointerLeft(this, event);
    event->accept();
}

void ViewWidget::keyPressEvent(QKeyEvent* event)
{
    // A view handler that processes events may deliver a second press meanwhile: it is
    // dropped untouched.
    if (m_handlingKey)
        return;
    m_handlingKey = true;
    // Key events start out accepted. Ignoring this one first lets a key that neither stage accepts
    // go on to the parent widget.
    event->ignore();
    if (m_view) {
        // A key the view does not know ends the highlight mode. The cursor stage runs in either
        // case.
        if (!handleViewKey(event))
            m_view->setHighlightMode(false);
        handleCursorKey(event);
    }
    update();
    m_handlingKey = false;
}

bool ViewWidget::handleViewKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    auto plusMinus = [&](bool plus) {
        // With the mode already on, the other branch is taken, so that the key does not switch it
        // off afterwards.
        if (ctrl && !m_view->isHighlightMode()) {
            // Ctrl steps as the highlight mode does, for this one key only.
            m_view->setHighlightMode(true);
            m_view->plusMinusKeyPressed(plus);
            event->accept();
            m_view->setHighlightMode(false);
        } else {
            m_view->plusMinusKeyPressed(plus);
            event->accept();
        }
    };
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        plusMinus(true);
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        plusMinus(false);
        return true;
    // With the keypad modifier Down steps as plus and Up as minus; without it they move by +1 and
    // -1 vertically.
    case Qt::Key_Down:
        if (keypad)
            m_view->plusMinusKeyPressed(true);
        else
            m_view->arrowKeyPressed(1, Qt::Vertical);
        break;
    case Qt::Key_Up:
        if (keypad)
            m_view->plusMinusKeyPressed(false);
        else
            m_view->arrowKeyPressed(-1, Qt::Vertical);
        break;
    case Qt::Key_Right:
        m_view->arrowKeyPressed(1, Qt::Horizontal);
        break;
    case Qt::Key_Left:
        m_view->arrowKeyPressed(-1, Qt::Horizontal);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_view->enterKeyPressed();
        break;
    case Qt::Key_Z:
    case Qt::Key_F17:
        // The first press toggles the mode. The repeats of a held key report the hold and leave
        // the mode off, instead of flipping it each time.
        if (event->isAutoRepeat()) {
            m_view->highlightKeyHeld();
            m_view->setHighlightMode(false);
        } else {
            m_view->toggleHighlightMode();
        }
        break;
    default:
        return false;
    }
    event->accept();
    return true;
}

void ViewWidget::handleCursorKey(QKeyEvent* event)
{
    CursorList& cursors = m_view->cursors();
    switch (event->key()) {
    case Qt::Key_Delete:
        cursors.deleteSelected();
        event->accept();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_C:
    case Qt::Key_F12:
        // With no cursors the event stays ignored and the key is passed on.
        if (cursors.count() > 0) {
            cursors.selectNext();
            event->accept();
        }
        break;
    case Qt::Key_PageUp:
        if (cursors.count() > 0) {
            cursors.selectPrevious();
            event->accept();
        }
        break;
    default:
        break;
    }
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
    // A held key can send releases between its repeats; skipping them keeps the key step until the
    // key really goes up.
    if (!m_view || event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_view->cursors().resetKeyStep();
        break;
    default:
        break;
    }
}

bool ViewWidget::gestureEvent(QGestureEvent* event)
{
    if (QGesture* pinch = event->gesture(Qt::PinchGesture))
        pinchTriggered(static_cast<QPinchGesture*>(pinch));
    if (QGesture* pan = event->gesture(Qt::PanGesture))
        panTriggered(static_cast<QPanGesture*>(pan));
    return true;
}

void ViewWidget::pinchTriggered(QPinchGesture* gesture)
{
    if (m_view)
        m_view->pinchGesture(gesture);
}

void ViewWidget::panTriggered(QPanGesture* gesture)
{
    if (m_view)
        m_view->panGesture(gesture);
}

} // namespace hmi::views2d
