#pragma once
// The layout item that shows one 2D view in a sheet (kind "HViewFrame"). The registry
// makes it empty; the layout tree then hands it its record, and createView builds the
// view the record asks for (viewfactory.h) and what goes around it: the view widget in
// the middle of the item's grid, the links to the view's node, the restored cursors of a
// saved layout, four rulers (top, bottom, left, right), the colour scale and the header bar
// of labelled values. Afterwards the item keeps itself in step with the view and its node.
//
//     auto* item = new ViewLayoutItem(nullptr);
//     item->restore(record, context);   // createView; a refused record leaves it empty
//     item->viewNumber();               // 1 to 200, kept until the item goes
//
// The view reaches the item only through its notifier, which posts one of the item's
// events; the refreshes among them coalesce while one waits in the queue. The tree's
// changes arrive as queued slot calls. GUI thread only.

#include "layout/layoutitem.h"
#include "model/state/viewrange.h"

#include "views2d/viewbase.h"
#include "views2d/viewwidget.h"

#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QGridLayout;

namespace hmi::param {
class BoolLeaf;
class Param;
} // namespace hmi::param

namespace hmi::model {
class ViewNode;
}

namespace hmi::views2d {
class ColourScaleBar;
class HeaderBar;
class ScaleBar;
} // namespace hmi::views2d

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
    // The view widget's cell in the grid; the rulers sit around it, the colour scale one
    // cell further out, the header bar in row 0 across all six columns or over the view.
    static constexpr int viewRow = 3;
    static constexpr int viewColumn = 3;
    static constexpr int headerRow = 0;
    static constexpr int headerColumnSpan = 6;
    // The rulers, in the order of the layout-flag word's bits 0 to 3.
    enum Ruler { TopRuler = 0, BottomRuler, LeftRuler, RightRuler, RulerCount };
    // The colour scale's places: the view node's colour scale position (0 hidden, 1 left,
    // 3 top, 4 bottom, any other value right).
    enum ColourScalePlace { HiddenScale = 0, LeftScale = 1, TopScale = 3, BottomScale = 4 };
    // The colour range ends of the view node run from 0 to this (the colour table's last
    // code).
    static constexpr double colourRangeFullScale = hmi::model::viewrange::rangeEndHighest;
    // The range end of the samples' full scale, the colour scale's far end: a handle at
    // fraction f of the colour scale stands for f times it.
    static constexpr double colourScaleFullScale = hmi::model::viewrange::rangeEndSampleFullScale;
    // The percentage a full-scale amplitude shows on the colour scale.
    static constexpr double colourScalePercent = 100.0;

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
    // Null until the item shows a view.
    hmi::views2d::ScaleBar* ruler(Ruler which) const { return m_rulers[which]; }
    hmi::views2d::ColourScaleBar* colourScale() const { return m_colourScale; }
    hmi::views2d::HeaderBar* headerBar() const { return m_headerBar; }
    bool isHeaderVisible() const { return m_headerVisible; }
    bool isRefreshPending() const { return m_refreshPending.load(); }
    // The view's overlay items; none without a view.
    QList<hmi::views2d::OverlayItem> overlayItems() const;
    // What the last load refused of the saved settings, one sentence each, for whoever
    // loaded the layout to show.
    const QStringList& refusedSettings() const { return m_refusedSettings; }
    // The analysis bars the view offers; none without a view.
    QList<hmi::views2d::AnalysisDescriptor> analysisDescriptors() const;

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

    // The rulers' ranges from the view's value ranges, and their origins.
    void updateVerticalRulers();
    void updateHorizontalRulers();
    void updateRulerScales();
    // Turns a view axis range into the range its rulers show in the axis's unit: the sample
    // axis's paths (style kind 4) as paths or times (sampleAxisValue), lengths in the
    // display unit of the preferences, and low above high exchanged (swapped is then set).
    void convertAxisRange(int styleKind, int unit, float& low, float& high, bool& swapped) const;
    // The reference the file's encoded positions are measured from (0 or 1), which the
    // rulers follow; 0, logged, without a view.
    int inspectionSetting() const;

    // The writer of the layout record: the view's file, scan, type, cursors, annotations
    // and the state of its node, so that the record builds the same view again.
    void save(LayoutItemRecord& record) override;

    // GUI thread; gives the view widget the focus and announces the view's current cursor.
    void gotFocus() override;

signals:
    // The view's own signal: true when the cursor it follows has gone.
    void viewInvalid(bool invalid);

public slots:
    void onLayoutFlagsChanged();
    void onReferenceChanged();
    // Vertical rulers, horizontal rulers, then the rulers' origins.
    void refreshAll();
    // The visible rulers' ticks become the view's grid lines.
    void onRulerTicksChanged();
    // The colour scale at the place the view node asks for.
    void placeColourScale();
    // The colour scale's gradient and handles from the view node and its palette.
    void refreshColourScale();
    // A handle of the colour scale moved: the view node's colour range follows.
    void onColourRangeDragged(int axis);
    // The scan's signal turned unsigned: the colour range keeps its place on the scale.
    void onSignalModeChanged();
    void onHeaderVisibilityChanged();
    // The header bar's cursor labels made again.
    void rebuildHeaderItems();
    // The header follows the display leaves of the view's cursor nodes.
    void linkCursorNodes(int reason = 0);
    // The repeat of the ruler origins while they come from the encoder.
    void onTimer();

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
    // The inspection's reference selector of the item's file; null without one. Caller
    // holds the tree lock.
    hmi::param::Param* inspectionReferenceLeaf() const;
    // The x of the followed cursor's point in the part's frame, where the inspection
    // measures from that cursor (setting 1); none otherwise.
    std::optional<double> referencedCursorOrigin() const;
    void assemble(std::unique_ptr<hmi::views2d::ViewBase> view, const LayoutItemRecord& record,
                  const StLayoutContext& context, const ViewSource& source, const QString& title);
    void linkViewNode(const ViewSource& source, const QString& title);
    // The saved settings, each on its own: a refused one is named in the log and in
    // refusedSettings() and keeps the value it had.
    void restoreSavedSettings(const LayoutItemRecord& record);
    // The id of the first cursor it made, empty when none.
    QString restoreSavedCursors(const LayoutItemRecord& record);
    void buildRulers();
    void buildColourScale();
    void buildHeaderBar();
    // The column and row labels of the A-scan-like views (types 0, 1 and 9).
    void addFixedHeaderLabels();
    // The vertical (left, right) or horizontal (top, bottom) rulers from the view.
    void updateRulerPair(bool vertical);
    // The depths a pitch-catch scan's view shows along its sample axis, in the ruler's
    // unit, where the view shows its scan's geometry there; null elsewhere.
    hmi::model::ValueRecordPtr pairDepthScale(bool vertical, int unit);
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
    std::array<hmi::views2d::ScaleBar*, RulerCount> m_rulers{};
    hmi::views2d::ColourScaleBar* m_colourScale = nullptr;
    hmi::views2d::HeaderBar* m_headerBar = nullptr;
    int m_viewSlot = -1;
    // The record of a createView that built no view, saved back as it came.
    std::unique_ptr<LayoutItemRecord> m_refusedRecord;
    QStringList m_refusedSettings;
    // The first createView took the item's number.
    bool m_numbered = false;
};

} // namespace hmi::layout
