#pragma once
// The widget that shows one 2D view inside its layout item. It keeps no picture of its
// own: it lets the view paint onto it, and turns every paint, resize, show and hide,
// focus, pointer, wheel, key and gesture event into a call of one of the view's virtual
// operations. It also carries the closing mark the view sets when it shuts down.
//
//     auto* widget = new ViewWidget(item);       // item: the view's layout item
//     widget->setView(view);
//     view->setHost(widget);
//     ...
//     widget->setView(nullptr);                  // before the view is deleted
//
// GUI thread only. Every handler leaves the view alone while the pointer is null.

#include <QPointer>
#include <QWidget>

class QGestureEvent;
class QPanGesture;
class QPinchGesture;

namespace hmi::views2d {

class ViewBase;

// What a view widget asks of the layout item that holds it: the item's view slot. The
// view's layout item implements it; a widget whose parent does not is hosted by no item.
class ViewHostItem
{
public:
    virtual ~ViewHostItem();
    // The item's view slot, 0 to 199, or -1 when it holds none.
    virtual int viewSlot() const = 0;
};

class ViewWidget : public QWidget
{
    Q_OBJECT
public:
    // The layout item's focus reason when it activates its view.
    static constexpr int activationFocusReason = 9;
    // The dynamic property of the layout item that carries the closing mark.
    static constexpr char closingProperty[] = "viewClosing";

    explicit ViewWidget(QWidget* parent = nullptr);
    ~ViewWidget() override;

    ViewBase* view() const { return m_view.data(); }
    // Set by the layout item once it built the view; cleared before it deletes the view.
    // A view deleted without that leaves the widget without a view.
    void setView(ViewBase* view) { m_view = view; }
    // The layout item's widget; null when the parent is no view layout item.
    QWidget* layoutItem() const { return m_itemWidget; }

    // Marks the layout item as closing; nothing without one.
    void markClosing();
    // The layout item's closing mark; true without a layout item.
    bool isClosing() const;
    // The layout item's view slot; -1 without a layout item.
    int viewNumber() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void setVisible(bool visible) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    virtual bool gestureEvent(QGestureEvent* event);
    virtual void pinchTriggered(QPinchGesture* gesture);
    virtual void panTriggered(QPanGesture* gesture);

private:
    // The first stage of a key press: the view's own keys; true when it took the key.
    bool handleViewKey(QKeyEvent* event);
    // The second stage: the cursor list's keys, for every key.
    void handleCursorKey(QKeyEvent* event);

    QPointer<ViewBase> m_view;
    bool m_handlingKey = false;
    // Guarded: the item is the parent and goes after the widget, but a reparented widget
    // may outlive it.
    QPointer<QWidget> m_itemWidget;
    ViewHostItem* m_item = nullptr;
};

} // namespace hmi::views2d
