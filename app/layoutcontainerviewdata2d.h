#pragma once
// The frame a sheet's pane puts around a 2D data view (kind "LayoutContainerViewData2D").
// While it is the active frame it binds the main window's shared view, cursor and export
// actions to its view; it carries out the cursor actions (add, delete, link, unlink),
// zooms the view, asks before a view that others were extracted from goes away, and runs
// the view's context menu, whose "Extract From" entries start an extraction.
//
//     auto* frame = new LayoutContainerViewData2D(pane);
//     frame->setItem(viewItem);          // a ViewLayoutItem
//     frame->setActive(true);            // the window's actions now act on its view
//
// A link ("cursor_link") or an extraction waits for the next mouse release on the frame;
// a key press cancels either. Every slot that reaches the model catches the model's
// exceptions: none leaves the frame. GUI thread only.

#include "app/layoutframe.h"

#include <QHash>
#include <QString>
#include <QVariant>

class QAction;
class QMenu;
class QMimeData;

namespace hmi::layout {
class ViewLayoutItem;
}

namespace hmi::model {
class ViewNode;
}

namespace hmi::views2d {
class ViewBase;
}

namespace hmi::widgets {
class RangeBarWidget;
}

namespace hmi::app {

class LayoutContainerViewData2D : public LayoutFrame
{
    Q_OBJECT
public:
    // The extraction data's keys, which every "Extract From" entry carries.
    static constexpr char extractKey[] = "extract";
    static constexpr char cursorIdKey[] = "cursorId";
    static constexpr char layoutFileKey[] = "layoutfile";
    static constexpr char cursorTypeKey[] = "cursorType";
    static constexpr char cursorLayoutIdKey[] = "cursorLayoutId";
    static constexpr char pixmapKey[] = "pixmap";
    // The cursor id of an entry that makes a new cursor.
    static constexpr char newCursorId[] = "New";
    static constexpr char linkCursorImage[] = ":/icons/menus/cursors/linkarrows.png";

    explicit LayoutContainerViewData2D(QWidget* parent);
    ~LayoutContainerViewData2D() override;

    // The 2D view item the frame holds; null for any other item.
    hmi::layout::ViewLayoutItem* viewItem() const;
    // The view of that item; null without one.
    hmi::views2d::ViewBase* view() const;
    // The item's view node. Caller holds the tree lock; null when the file or the view
    // node is not there.
    hmi::model::ViewNode* viewNode() const;

    // The item's state, then what the view asks for around it: an analysis bar per
    // descriptor of the view and, when its node requests one, the range bar below the
    // title. A context of an extraction without acquisition data adds neither.
    void restore(const hmi::layout::LayoutItemRecord& record, const hmi::layout::StLayoutContext& context) override;
    // The range bar follows the frame's active state.
    void setActive(bool active) override;
    // The range bar the view's node asked for; null without one.
    hmi::widgets::RangeBarWidget* rangeBar() const { return m_ptrRangeBar; }

    // The views of the file whose followed cursors lead back to this frame's view.
    int extractedViewCount() const override;
    // Whether the view may go: asks "Closing view" when views were extracted from it.
    // A Yes closes the panes of those views first: they stand on the view's cursors.
    bool acceptsDrop() const override;

    // The pending states: a link waits for its target, an extraction for its pane.
    bool isLinkPending() const { return !m_linkSourceCursorId.isEmpty(); }
    const QString& linkSourceCursorId() const { return m_linkSourceCursorId; }
    bool isExtractionPending() const { return !m_extractionData.isEmpty(); }
    const QHash<QString, QVariant>& extractionData() const { return m_extractionData; }

    // A wheel event of 120 units a step at the view widget's centre: the view zooms.
    void zoomView(int steps);

    // An "Extract From" entry in menu: its icon, text and extraction data, connected to
    // slotCreateExtractedView.
    QAction* addExtractionAction(QMenu* menu, const QString& iconPath, const QString& text, int extractCode,
                                 const QString& layoutFile, int cursorKind, const QString& cursorId = newCursorId,
                                 int cursorLayoutId = -1);
    // The scan id of the frame's view; empty without a view.
    QString viewScanId() const;
    // The title bar's close without an argument: unforced.
    using LayoutFrameBase::slotCloseEvent;

public slots:
    void slotCursorActionTriggered(QAction* action);
    // Reads the sender's extraction data and waits for the click that places it.
    void slotCreateExtractedView();
    // An unforced close goes ahead only when acceptsDrop agrees; else the close button
    // works again.
    void slotCloseEvent(bool force) override;
    void slotZoomInView();
    void slotZoomOutView();
    // The extraction's drop payload into mimeData; createdCursor receives the id of a
    // cursor made for it. False when nothing can be placed.
    bool createMimeDataForExtraction(QHash<QString, QVariant>& inExtractionData, QMimeData& mimeData,
                                     QString& createdCursor);
    void slotExportToCSV();
    void slotExportToPNG();
    void slotSaveRefAScan();
    void slotSaveEnvToRefAScan();

protected:
    void enableAction() override;
    void disableAction() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A pending extraction released with the left button at globalPosition.
    void placeExtraction(const QPoint& globalPosition);
    void completeLink(const QPoint& globalPosition);
    void endPendingModes();
    // The cursor the action asks for, added with no layout id; the marker for others.
    QString addCursorFor(QAction* action, hmi::views2d::ViewBase* shown);
    void addViewAnalysisBars();
    void addRequestedRangeBar();
    // Empties the panes, in every window, that show a view extracted from this one.
    void closeExtractedViews() const;

    QHash<QString, QVariant> m_extractionData;
    QString m_linkSourceCursorId;
    // A child of the frame, so the widget tree owns it.
    hmi::widgets::RangeBarWidget* m_ptrRangeBar = nullptr;
};

} // namespace hmi::app
