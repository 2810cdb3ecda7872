#pragma once
// The views and extractions tree of one open file, a page of its configuration panel:
// the user drags whole layouts (standard, user, the file's acquisition layout, a scan's
// default views) and single items (3D views, the measurement list, the summary) from it
// into a sheet. It is a drag source only (nothing can be dropped on it); the sheet pane
// reads the payloads. Resting the mouse on a layout entry previews the layout. The user's
// own layout files (below "MyFilesPath" + "/db/layouts") can be renamed and deleted here.
//
// Payloads, each one QByteArray written with a QDataStream of payloadStreamVersion:
//   "application/x-layout-new":     current file id, layout path, StLayoutContext
//   "application/x-itemlayout-new": current file id, item class, LayoutItemRecord,
//                                   StLayoutContext
// The current file id is that of the main window holding the tree. GUI thread only.

#include "layout/layoutpayloads.h"
#include "layout/stlayoutcontext.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QTreeWidget>

class QLabel;
class QMimeData;

namespace hmi::layout {
class HLayoutDoc;
}

namespace hmi::widgets {
class ConfigTreeItem;
}

namespace hmi::app {

// The MIME formats of the two payloads.
inline constexpr const char* layoutMimeFormat = hmi::layout::layoutMimeType;
inline constexpr const char* itemLayoutMimeFormat = hmi::layout::newItemMimeType;

// The 3D view kind a 3D item shows.
enum Model3DViewKind { WedgeView = 0, ProbeView = 1, PlanView = 2, ScanView = 3, PartView = 4, GeometryView = 5,
                       OverallView = 6 };

// Where the layout preview's top-left corner goes for the mouse at globalPos: 40 to the
// right and 20 below the mouse, but above the mouse when the preview would reach the
// screen's bottom edge and to its left when it would reach the right edge.
QPoint placeLayoutPreview(const QPoint& globalPos, const QRect& screen);

// The preview of a layout: its picture (buildLayoutWidget) with the panes' labels, of
// size; a document that is not one sheet gives an empty frame.
QPixmap layoutPreviewPixmap(const hmi::layout::HLayoutDoc& doc, const QSize& size);

// Whether path is a file directly in the user's layouts folder: the canonical folder of
// the file equals the canonical layouts folder. A file elsewhere, also one reached
// through ".." or a folder whose name only begins like it, is no user layout; nor is a
// missing file.
bool isInUserLayoutsFolder(const QString& path);

class ViewsAndExtractionsTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int previewWidth = 150;
    static constexpr int previewHeight = 100;

    ViewsAndExtractionsTreeView(const QString& fileId, QWidget* parent, const QString& objectName);
    ~ViewsAndExtractionsTreeView() override;

    QString fileId() const { return m_fileId; }
    hmi::widgets::ConfigTreeItem* itemBuilder() const { return m_itemBuilder; }
    QLabel* layoutPreview() const { return m_layoutPreview; }
    QTreeWidgetItem* previewedItem() const { return m_previewedItem; }

    // A layout-file entry whose file lies in the user's layouts folder.
    static bool isUserLayoutItem(const QTreeWidgetItem* item);

    // The payload of the first item; null for no items, no formats for an item that
    // cannot be dragged.
    QMimeData* mimeData(const QList<QTreeWidgetItem*> items) const override;
    void createMimeDataForLayoutFile(QMimeData* data, const QTreeWidgetItem* item) const;
    void createMimeDataForAcquisitionLayout(QMimeData* data, const QTreeWidgetItem* item) const;
    void createMimeDataForScan(QMimeData* data, const QTreeWidgetItem* item) const;
    void createMimeDataForModel3D(QMimeData* data, const QTreeWidgetItem* item) const;
    void createMimeDataForListItem(QMimeData* data, const QTreeWidgetItem* item) const;

signals:
    // The lists must be rebuilt.
    void refreshLayoutList();
    // A user layout file got a new name and description or was deleted.
    void layoutFilesChanged();

public slots:
    void slotItemClicked(QTreeWidgetItem* item, int column);
    void renameCurrentUserLayout();
    void deleteCurrentUserLayout();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString windowFileId() const;
    // The context of an entry: the file's encoder mode and whether it holds no data,
    // each read under the tree lock.
    hmi::layout::StLayoutContext contextOf(const QTreeWidgetItem* item, const QString& scanMapping,
                                           const QString& extra) const;
    void writeLayoutPayload(QMimeData* data, const QString& layout, const hmi::layout::StLayoutContext& context) const;
    void writeItemPayload(QMimeData* data, const QString& itemClass, int viewKind,
                          const hmi::layout::StLayoutContext& context) const;
    void hidePreview();
    // The layout of a layout-file entry or of the file's acquisition layout; empty when
    // the file is missing or is no layout.
    hmi::layout::HLayoutDoc previewDocument(const QTreeWidgetItem* item) const;

    QString m_fileId;
    hmi::widgets::ConfigTreeItem* m_itemBuilder = nullptr;
    QLabel* m_layoutPreview = nullptr;
    QTreeWidgetItem* m_previewedItem = nullptr;
};

} // namespace hmi::app
