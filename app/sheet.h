#pragma once
// One sheet of a main window: the page of a tab, a tree of panes that show views. The
// sheet follows the current pane, carries out the split, delete-area, maximise and
// restore commands on its panes (at most maxPanes panes), describes itself as a layout
// sheet and loads layouts: a whole sheet of a document (loadSheetEntry) or a dropped
// layout into one pane (slotLoadLayout, queued from the pane's drop).
//
//     sheet->loadSheetEntry(doc, 0);
//     sheet->slotHorizontalSplitter();     // splits the current pane side by side
//
// GUI thread only; the tree lock is held for node lookups, never while panes change.

#include "app/vlchildsheet.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutitem.h"
#include "layout/layouttree.h"
#include "report/reportgenerator.h"
#include "ui/scopedupdatesoff.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace hmi::app {

using hmi::ui::ScopedUpdatesOff;

// Renders a 3D model picture of a file for a report: (file id, label, 3D view type, the
// widget that hosts the rendering). The 3D model item installs it; without one, reports
// carry no 3D pictures.
using Model3DImageRenderer = std::function<QPixmap(const QString&, const QString&, int, QWidget*)>;
void setModel3DImageRenderer(Model3DImageRenderer renderer);

class Sheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxPanes = 24;

    Sheet(QWidget* parent, const QString& name);
    ~Sheet() override;

    hmi::layout::LayoutTree<VLChildSheet>& tree() { return m_tree; }
    int paneCount();
    // True when no pane shows more than the empty item.
    bool isEmpty();
    // Closes pane after pane until one shows the empty item.
    void clear();
    bool isActive() const { return m_active; }
    // Connects (on) or disconnects the window's sheet commands, then announces the
    // current item's view and cursor.
    void setActive(bool active);
    void updateSplitActions();
    hmi::layout::LayoutSheet describeLayout();
    hmi::layout::HLayoutDoc toLayoutDoc();
    // Rebuilds the panes from sheet index of the document's first window, for the
    // window's current file; no limit, no scan fitting. A record the panes cannot take (an
    // item of a kind this program cannot make) ends the load with what was built, logged
    // and told in a warning; nothing is thrown.
    void loadSheetEntry(const hmi::layout::HLayoutDoc& doc, int index);
    bool isMaximized() const { return m_maximized; }
    void setMaximized(hmi::layout::ChildSheet* pane, bool on);
    QVBoxLayout* boxLayout() const { return m_layout; }
    QPixmap grabImage();
    void focusView(const QString& viewId);
    // The annotations of the window's current file whose views the sheet shows, in the
    // order of the file's annotation list: their paths, or their names.
    QStringList annotationList(bool paths);
    QStringList annotationIds() { return annotationList(false); }
    // The cursor the sheet last focused and its file; kept when its item loses the focus.
    const QString& focusedCursorId() const { return m_cursorId; }
    const QString& focusedCursorFileId() const { return m_cursorFileId; }
    bool isDragging() const { return m_dragging; }
    // The views of the report of fileId (every file's for an empty id): one entry per
    // view item of the panes, left to right, with the ids of the file's cursors that
    // belong to the view, in the order of the file's cursor list.
    QList<hmi::report::ViewEntry> reportViews(const QString& fileId);

signals:
    void signalCursorChanged(const QString& fileId, const QString& cursorId);
    void signalViewChanged(const QString& fileId, const QString& viewId);
    void signalAnnotationListChanged(const QStringList& ids);

public slots:
    virtual void slotHorizontalSplitter();
    virtual void slotVerticalSplitter();
    virtual void slotDeleteSplitter(bool force);
    void slotDeleteSplitter();
    void slotContentGotFocus(hmi::layout::LayoutItem* item, uint uuid);
    void slotCursorGotFocus(const QString& cursorId);
    void slotContentFocusOut(hmi::layout::LayoutItem* item, uint uuid);
    void slotUpdateAnnotation();
    // Loads sheet sheetIndex of the layout file (the file's own layout text when the path
    // is empty) into the pane of that layout id, if it is still there.
    void slotLoadLayout(int paneId, const QString& layoutFile, const hmi::layout::StLayoutContext& context,
                        int sheetIndex);
    void slotLoadLayout(int paneId, const QString& layoutFile, const hmi::layout::StLayoutContext& context);
    void executeMinMax(hmi::layout::ChildSheet* pane);
    void slotUnmaximize(hmi::layout::ChildSheet* pane);
    // The window's report and CSV commands on its current file (sheetoutputs.cpp).
    void slotCreateReport();
    void slotCreateCSV();

protected:
    // While a pane is maximised, a press and a long enough move drag the sheet's image.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A hidden sheet shows its panes again when it comes back.
    void hideEvent(QHideEvent* event) override;

private:
    void split(Qt::Orientation orientation);
    // The item a pane shows, inside its frame; null for none.
    static hmi::layout::LayoutItem* innerItemOf(hmi::layout::ChildSheet* pane);
    // Reads the document of a layout load; false (reported) when it does not read.
    bool readLayout(hmi::layout::HLayoutDoc& doc, const QString& layoutFile,
                    const hmi::layout::StLayoutContext& context);

    QVBoxLayout* m_layout = nullptr;
    hmi::layout::LayoutTree<VLChildSheet> m_tree;
    QPointer<hmi::layout::ChildSheet> m_currentPane;
    QString m_cursorId;
    QString m_cursorFileId;
    bool m_maximized = false;
    QPointer<hmi::layout::ChildSheet> m_maximizedPane;
    bool m_active = false;
    bool m_dragging = false;
    QPoint m_pressPosition;
};

} // namespace hmi::app
