#pragma once
// The layout item that shows one 2D view in a sheet (kind "HViewFrame"). The registry
// makes it empty; the layout tree then hands it its record, and createView builds the
// view the record asks for (viewfactory.h) and what goes around it: the view widget in
// the middle of the item's grid, the links to the view's node, the restored cursors of a
// saved layout. Afterwards the item keeps itself in step with the view and its node.
//
//     auto* item = new ViewLayoutItem(nullptr);
//     item->restore(record, context);   // createView; a refused record leaves it empty
//     item->viewNumber();               // 1 to 200, kept until the item goes
//
// The view reaches the item only through its notifier, which posts one of the item's
// events; the refreshes among them coalesce while one waits in the queue. The tree's
// changes arrive as queued slot calls. GUI thread only.

#include "layout/layoutitem.h"

#include "views2d/viewbase.h"
#include "views2d/viewwidget.h"

#include <QEvent>
#include <QList>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class QGridLayout;

namespace hmi::param {
class BoolLeaf;
}

namespace hmi::model {
class ViewNode;
}

namespace hmi::layout {

struct LayoutItemRecord;
struct StLayoutContext;
struct ViewSource;

class ViewLayoutItem : public LayoutItem, public hmi::views2d::ViewHostItem
{
    Q_OBJECT
public:
    // The item's events; each notifier code selects one.
    enum EventType {
        RefreshAllEvent = QEvent::User + 666,
        RefreshHorizontalEvent = QEvent::User + 667,
        RefreshVerticalEvent = QEvent::User + 668,
        HostEvent = QEvent::User + 670,
        HideViewEvent = QEvent::User + 671,
        ShowViewEvent = QEvent::User + 672,
        RulerScalesEvent = QEvent::User + 673,
        ReapplyLayoutEvent = QEvent::User + 674
    };
    // Notifier codes 0 to 9 post events; a higher code posts nothing.
    static constexpr int notifierCodeCount = 10;
    // The bits of the layout-flag word.
    enum LayoutBit {
        TopRulerBit = 0x01,
        BottomRulerBit = 0x02,
        LeftRulerBit = 0x04,
        RightRulerBit = 0x08,
        DisplaySwitch1Bit = 0x10,
        DisplaySwitch2Bit = 0x20,
        DisplaySwitch3Bit = 0x40,
        SeventhBit = 0x80
    };
    static constexpr int timerIntervalMs = 200;
    static constexpr int gridMargin = 2;
    // The view widget's cell in the grid.
    static constexpr int viewRow = 3;
    static constexpr int viewColumn = 3;

    explicit ViewLayoutItem(QWidget* parent);
    ~ViewLayoutItem() override;

    // The content loader of the layout tree: createView.
    void restore(const LayoutItemRecord& record, const StLayoutContext& context) override;
    // Takes the item's view number (once per item), builds the view the record asks for
    // and its surroundings. A refused record, or one the tree refuses (no such file,
    // scan or cursor), is logged and leaves the item empty with its number.
    void createView(const LayoutItemRecord& record, const StLayoutContext& context);

    hmi::views2d::ViewBase* view() const { return m_view.get(); }
    hmi::views2d::ViewWidget* viewWidget() const { return m_viewWidget; }
    // ViewHostItem: the slot of the view number table, -1 when none.
    int viewSlot() const override { return m_viewSlot; }
    QGridLayout* grid() const { return m_grid; }
    QTimer& timer() { return m_timer; }
    quint8 layoutFlags() const { return m_layoutFlags; }
    bool isHeaderVisible() const { return m_headerVisible; }
    bool isRefreshPending() const { return m_refreshPending.load(); }
    // The view's overlay items; none without a view.
    QList<hmi::views2d::OverlayItem> overlayItems() const;

    // The view's notifier: posts the event of a code 0 to 9 to the item (context); the
    // refresh events only while none is pending. Any thread.
    static void notify(void* context, int unused, int code);
    // The event a notifier code posts; QEvent::None for a code outside 0 to 9.
    static QEvent::Type eventOfCode(int code);

    // The operations that keep the item in step with its view and node.
    void updateCapabilities();
    void applyLayoutFlags(quint8 word);
    // False, changing nothing, for a side below 2.
    bool relayout(int width, int height);
    // The view node's layout-flag word (bit order of LayoutBit); 0 without a node.
    quint8 readLayoutFlags() const;

    // GUI thread; gives the view widget the focus and announces the view's current cursor.
    void gotFocus() override;

signals:
    // The view's own signal: true when the cursor it follows has gone.
    void viewInvalid(bool invalid);

public slots:
    void onLayoutFlagsChanged();
    void onReferenceChanged();

protected:
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The view starts once its widget gave it a size.
    void startViewWhenSized();

private:
    // The view node of the item's file and view ids; null (logged when asked) when any
    // step finds nothing. Caller holds the tree lock.
    hmi::model::ViewNode* findViewNode(bool logMissing) const;
    void assemble(std::unique_ptr<hmi::views2d::ViewBase> view, const LayoutItemRecord& record,
                  const StLayoutContext& context, const ViewSource& source, const QString& title);
    void linkViewNode(const LayoutItemRecord& record, const ViewSource& source, const QString& title);
    void restoreSavedCursors(const LayoutItemRecord& record);
    // Takes the view down again: the item is empty afterwards.
    void dropView();

    std::unique_ptr<hmi::views2d::ViewBase> m_view;
    hmi::views2d::ViewWidget* m_viewWidget = nullptr;
    quint8 m_layoutFlags = 0;
    std::atomic<bool> m_refreshPending{false};
    hmi::param::BoolLeaf* m_layoutMarker = nullptr;
    bool m_headerVisible = true;
    QGridLayout* m_grid = nullptr;
    QTimer m_timer;
    int m_viewSlot = -1;
    // The first createView took the item's number.
    bool m_numbered = false;
};

} // namespace hmi::layout
