#pragma once
// The pane of the program's sheets: a library pane that puts every item into the frame
// the item names, closes the items of a file that closes (a view gives way to the empty
// item, an empty pane goes), and takes drops: a pane's item dragged onto another pane
// changes places with that pane's item, a layout dropped loads into the pane (later, from
// the event loop), a new item dropped is made in the pane.
//
//     auto* pane = new VLChildSheet(sheetWidget, paneId);   // shows the empty item
//     pane->dropMimeData(mime);                             // as a drop would
//
// Drops are taken only from the window that shows the same file. GUI thread only.

#include "layout/childsheet.h"

#include <QPoint>

#include <optional>

class QMimeData;
class QPixmap;

namespace hmi::app {

// What a pane or a sheet drags of itself: the image as the main window of source makes it
// (a file, its HTML and the window's file id), or only an item payload without a file
// outside a main window. The caller owns the result.
QMimeData* createDragImageData(QWidget* source, const QPixmap& image);

class VLChildSheet : public hmi::layout::ChildSheet
{
    Q_OBJECT
public:
    VLChildSheet(QWidget* parent, int uuid, hmi::layout::LayoutItem* item);
    VLChildSheet(QWidget* parent, int uuid);

    hmi::layout::ChildSheet* createChild(QWidget* parent, int uuid, hmi::layout::LayoutItem* item) override;
    hmi::layout::LayoutItem* createDefaultItem() override;
    // Wraps an item that is no frame into the frame it names; names the pane after both.
    void setContent(hmi::layout::LayoutItem* item) override;
    // Applies a payload as a drop would; true when the drop is taken.
    bool dropMimeData(const QMimeData* data);
    // The file id of the pane's main window; empty without one.
    QString windowFileId() const;
    // The item inside the pane's frame (the content when it is no frame); null for none.
    hmi::layout::LayoutItem* innerItem() const;

public slots:
    // A view closes to the empty item and the pane stays; an empty pane closes.
    void closeContent() override;
    void slotFileWillBeRemoved(const QString& fileId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void watchWindow();
    // The first of the pane's MIME types the data has; empty for none.
    static QString paneTypeOf(const QMimeData* data);
    // The file id a payload of that type begins with; nothing when it does not read.
    static std::optional<QString> payloadFileId(const QMimeData* data, const QString& type);

    QPoint m_pressPosition;
    // The pane itself took a left press (no view inside it did) and no drag came of it yet.
    bool m_dragArmed = false;
};

} // namespace hmi::app
