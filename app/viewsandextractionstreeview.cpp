/*
 * Fills the drag data for the entries of a tree and shows a floating picture of the layout under
 * the mouse. A drag begins in mimeData(), which picks a create function by the entry's type; these
 * read the entry's columns and end in one of two writers, one for whole layouts and one for single
 * items. Mouse moves keep track of one previewed entry, and hidePreview() forgets it when the
 * mouse leaves or the lists are rebuilt. Renaming and deleting work on the current entry, test
 * again that it is a user layout, change the file on disk and then emit layoutFilesChanged(); they
 * leave the tree's entries alone.
 */
#include "app/viewsandextractionstreeview.h"

#include "app/savelayoutdialog.h"
#include "app/vorlanmainwindow.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutsheetwidget.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/layoutpayloads.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"
#include "ui/usererrortext.h"
#include "widgets/configtreeitem.h"
#include "widgets/propertypaths.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace hmi::app {

using hmi::layout::StLayoutContext;
using hmi::param::ParamSysLocker;

namespace {

// The offset of the preview from the mouse.
constexpr QPoint previewOffset(40, 20);

// The 3D view kind of each 3D entry.
struct Model3DRow
{
    // Compared with QTreeWidgetItem::type() of the dragged entry.
    int type;
    // A Model3DViewKind value, kept as an int because it ends up in the record's contentId.
    int viewKind;
};
// Holds the same seven types that mimeData() sends to createMimeDataForModel3D(). A 3D type added
// there needs a row here too, or its payload carries -1 as its view kind.
constexpr Model3DRow model3DRows[] = {
    {widgets::ProbeItem, ProbeView},     {widgets::ScanItem, ScanView},   {widgets::PartItem, PartView},
    {widgets::PlanItem, PlanView},       {widgets::OverallItem, OverallView}, {widgets::WedgeItem, WedgeView},
    {widgets::GeometryItem, GeometryView},
};

int model3DViewKind(int type)
{
    for (const Model3DRow& row : model3DRows) {
        if (row.type == type)
            return row.viewKind;
    }
    // The miss has to be negative, since 0 is a real view kind: a WedgeItem gives WedgeView, which
    // is 0.
    return -1;
}

// The default layout of a scan view entry; 1561 depends on the scan's kind.
QString defaultScanLayout(int type, bool scanOfKind0)
{
    switch (type) {
    case widgets::ScanViewPhasedArray0:
    case widgets::ScanViewPhasedArray1:
        return QStringLiteral(":/default_view_layouts/1PAV.xml");
    case widgets::ScanViewAscan:
        return scanOfKind0 ? QStringLiteral(":/default_view_layouts/1AH.xml")
                           : QStringLiteral(":/default_view_layouts/1CONVH.xml");
    case widgets::ScanViewBscan0:
    case widgets::ScanViewBscan1:
        return QStringLiteral(":/default_view_layouts/1BV.xml");
    case widgets::ScanViewTofd:
        return QStringLiteral(":/default_view_layouts/TOFDV.xml");
    // A null path is also what an acquisition layout entry sends to mean the file's own layout, so
    // a new scan view type needs its own case above.
    default:
        return QString();
    }
}

// Null when no such node is found and also when the node is of another class. Both callers hold a
// ParamSysLocker around this call and for as long as they use the pointer.
hmi::model::FileNode* openFile(const QString& fileId)
{
    return qobject_cast<hmi::model::FileNode*>(widgets::openFileNode(fileId));
}

// An empty text, as the payloads write it where a value is empty but not missing.
QString emptyText()
{
    return QString(QLatin1String(""));
}

} // namespace

QPoint placeLayoutPreview(const QPoint& globalPos, const QRect& screen)
{
    QPoint offset = previewOffset;
    // On a screen 1080 high bottom() is 1079. A mouse at y 960 gives 960 + 20 + 100 - 1 = 1079 and
    // flips: the offset becomes -120 and the preview covers 840 to 939. At y 959 it still goes
    // below the mouse.
    if (globalPos.y() + offset.y() + ViewsAndExtractionsTreeView::previewHeight - 1 >= screen.bottom())
        offset.setY(-ViewsAndExtractionsTreeView::previewHeight - offset.y());
    // Decided apart from the vertical flip, so near the bottom right corner both apply. On a
    // screen 1920 wide a mouse at x 1730 reaches 1919 and flips, which puts the left edge at 1730
    // - 190 = 1540.
    if (globalPos.x() + offset.x() + ViewsAndExtractionsTreeView::previewWidth - 1 >= screen.right())
        offset.setX(-ViewsAndExtractionsTreeView::previewWidth - offset.x());
    return globalPos + offset;
}

QPixmap layoutPreviewPixmap(const hmi::layout::HLayoutDoc& doc, const QSize& size)
{
    QPixmap pixmap(size);
    QPalette palette;
    // Both colours are set for the active group alone; the inactive and disabled groups keep the
    // application's own colours.
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Active, QPalette::Text, Qt::darkGray);
    hmi::layout::buildLayoutWidget(doc, nullptr, &pixmap, palette, true);
    return pixmap;
}

bool isInUserLayoutsFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Only direct children count: with the folder /d/layouts, /d/layouts/a.xml passes, while
    // /d/layouts/sub/a.xml fails because its parent is another folder.
    const QString layoutsFolder = QFileInfo(widgets::ConfigTreeItem::userLayoutsFolder()).canonicalFilePath();
    const QFileInfo file(path);
    // canonicalFilePath() is empty for a folder that does not exist, so that case has to end here
    // and must not reach the comparison.
    if (layoutsFolder.isEmpty() || !file.isFile())
        return false;
    // The folder the file really lies in, links and ".." resolved.
    return QFileInfo(file.canonicalFilePath()).absolutePath() == layoutsFolder;
}

ViewsAndExtractionsTreeView::ViewsAndExtractionsTreeView(const QString& fileId, QWidget* parent,
                                                         const QString& objectName)
    : QTreeWidget(parent), m_fileId(fileId)
{
    setObjectName(objectName);
    // A drag source only: an entry dropped on the tree would move the builder's entries
    // under it.
    setDragEnabled(true);
    setAcceptDrops(false);
    // An item view receives drag events through its viewport, so the viewport has to refuse them
    // as well as the tree.
    viewport()->setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::DragOnly);
    // The builder works on the invisible root item, the parent of the top-level entries. The tree
    // owns the builder and deletes it in the destructor.
    m_itemBuilder = new widgets::ConfigTreeItem(fileId, invisibleRootItem());
    m_layoutPreview = new QLabel(this);
    m_layoutPreview->hide();
    // The tool tip flag makes the label a window of its own: it may reach beyond the tree, and
    // move() takes screen coordinates. The tree stays its parent and still deletes it.
    m_layoutPreview->setWindowFlags(Qt::ToolTip);
    m_layoutPreview->setFrameStyle(QFrame::StyledPanel);
    m_layoutPreview->setFixedSize(previewWidth, previewHeight);
    m_layoutPreview->setAlignment(Qt::AlignCenter);
    // Without tracking, move events arrive only while a button is held, and no preview would
    // appear on plain hovering.
    setMouseTracking(true);
    connect(this, &QTreeWidget::itemClicked, this, &ViewsAndExtractionsTreeView::slotItemClicked);
    // The rebuilt lists hold new entries: the previewed one may be gone.
    connect(this, &ViewsAndExtractionsTreeView::refreshLayoutList, this, &ViewsAndExtractionsTreeView::hidePreview);
    // Slots run in the order of their connections, so hidePreview() has let go of its entry before
    // the builder replaces the entries. Keep this connection second.
    connect(this, &ViewsAndExtractionsTreeView::refreshLayoutList, m_itemBuilder,
            &widgets::ConfigTreeItem::slotScanListChanged);
    // The context menu looks up the same two action names. An action that is not found leaves its
    // command unconnected and out of the menu.
    if (QAction* rename = hmi::ui::actionInWindow(QStringLiteral("layout_renameFile"), this))
        connect(rename, &QAction::triggered, this, &ViewsAndExtractionsTreeView::renameCurrentUserLayout);
    if (QAction* remove = hmi::ui::actionInWindow(QStringLiteral("layout_deleteFile"), this))
        connect(remove, &QAction::triggered, this, &ViewsAndExtractionsTreeView::deleteCurrentUserLayout);
}

ViewsAndExtractionsTreeView::~ViewsAndExtractionsTreeView()
{
    // Runs before the base class destructor, so the root item handed to the builder still exists
    // when the builder goes.
    delete m_itemBuilder;
}

// The type is tested first because only layout file entries are judged by their path. The folder
// test asks the disk on each call, so an entry whose file has gone stops being a user layout.
bool ViewsAndExtractionsTreeView::isUserLayoutItem(const QTreeWidgetItem* item)
{
    return item && item->type() == widgets::LayoutFileItem
        && isInUserLayoutsFolder(item->text(widgets::LayoutPathColumn));
}

// This is the window's current file, not m_fileId. A sheet pane compares it with the current file
// of its own window before it accepts a drag. It is empty when the tree has no main window; the
// cast is needed because the lookup takes a non-const widget.
QString ViewsAndExtractionsTreeView::windowFileId() const
{
    VorlanMainWindow* window = VorlanMainWindow::getMainWindow(const_cast<ViewsAndExtractionsTreeView*>(this));
    return window ? window->currentFileId() : QString();
}

StLayoutContext ViewsAndExtractionsTreeView::contextOf(const QTreeWidgetItem* item, const QString& scanMapping,
                                                       const QString& extra) const
{
    // The file id comes from the entry, so it may differ from the window's file id, which the
    // payload carries as a separate field.
    return hmi::layout::newItemContext(item->text(widgets::FileIdColumn), scanMapping, extra);
}

void ViewsAndExtractionsTreeView::writeLayoutPayload(QMimeData* data, const QString& layout,
                                                     const StLayoutContext& context) const
{
    data->setData(QLatin1String(layoutMimeFormat),
                  hmi::layout::writeLayoutPayload(hmi::layout::LayoutPayload{windowFileId(), layout, context}));
}

void ViewsAndExtractionsTreeView::writeItemPayload(QMimeData* data, const QString& itemClass, int viewKind,
                                                   const StLayoutContext& context) const
{
    // A new item: only its content is known; the pane gives it its place.
    hmi::layout::NewItemPayload payload;
    payload.windowFileId = windowFileId();
    payload.itemClass = itemClass;
    // For list entries this is -1, as they have no 3D view.
    payload.record.contentId = viewKind;
    payload.context = context;
    data->setData(QLatin1String(itemLayoutMimeFormat), hmi::layout::writeNewItemPayload(payload));
}

QMimeData* ViewsAndExtractionsTreeView::mimeData(const QList<QTreeWidgetItem*> items) const
{
    // The item view starts no drag when it gets null here.
    if (items.isEmpty())
        return nullptr;
    // The caller takes over this object. An Exception raised while it is filled is caught below,
    // so the pointer still reaches the caller.
    auto* data = new QMimeData;
    const QTreeWidgetItem* item = items.first();
    try {
        switch (item->type()) {
        case widgets::ProbeItem:
        case widgets::ScanItem:
        case widgets::PartItem:
        case widgets::PlanItem:
        case widgets::OverallItem:
        case widgets::WedgeItem:
        case widgets::GeometryItem:
            createMimeDataForModel3D(data, item);
            break;
        case widgets::ScanViewPhasedArray0:
        case widgets::ScanViewPhasedArray1:
        case widgets::ScanViewAscan:
        case widgets::ScanViewBscan0:
        case widgets::ScanViewBscan1:
        case widgets::ScanViewTofd:
            createMimeDataForScan(data, item);
            break;
        case widgets::LayoutFileItem:
            createMimeDataForLayoutFile(data, item);
            break;
        case widgets::AcquisitionLayoutItem:
            createMimeDataForAcquisitionLayout(data, item);
            break;
        case widgets::MeasurementItem:
        case widgets::SummaryItem:
            createMimeDataForListItem(data, item);
            break;
        // Other types give data without formats. A drag may still begin, but paneTypeOf() of the
        // sheet pane finds nothing in it and the pane does not accept it.
        default:
            break;
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Nothing can be dragged from %1: %2")
                     .arg(item->text(widgets::LabelColumn), e.message()));
        // Removes whatever was set before the failure, so a drag carries a whole payload or none.
        data->clear();
    }
    return data;
}

void ViewsAndExtractionsTreeView::createMimeDataForLayoutFile(QMimeData* data, const QTreeWidgetItem* item) const
{
    // The entry's node id goes in as the scan mapping, as it does for the scan views.
    writeLayoutPayload(data, item->text(widgets::LayoutPathColumn),
                       contextOf(item, item->text(widgets::NodeIdColumn), QString()));
}

void ViewsAndExtractionsTreeView::createMimeDataForAcquisitionLayout(QMimeData* data,
                                                                     const QTreeWidgetItem* item) const
{
    // A null layout path loads the layout the file itself keeps.
    writeLayoutPayload(data, QString(), contextOf(item, emptyText(), QString()));
}

void ViewsAndExtractionsTreeView::createMimeDataForScan(QMimeData* data, const QTreeWidgetItem* item) const
{
    const int type = item->type();
    // mimeData() passes only the six scan view types, but this method is public and can be called
    // with others. The test treats the types as one unbroken range of numbers; on a mismatch the
    // data is left as it was.
    if (type < widgets::ScanViewPhasedArray0 || type > widgets::ScanViewTofd) {
        logError(QStringLiteral("ViewsAndExtractionsTreeView::createMimeDataForScan WRONG ITEM TYPE"));
        return;
    }
    bool scanOfKind0 = false;
    // Only this view's default layout depends on the scan, so the other types need neither the
    // lock nor an open file.
    if (type == widgets::ScanViewAscan) {
        // The lock lasts to the end of this block because file, scan and scanNode point into the
        // shared tree. Only the bool leaves the block.
        ParamSysLocker locker;
        const QString fileId = item->text(widgets::FileIdColumn);
        const QString scanId = item->text(widgets::NodeIdColumn);
        hmi::model::FileNode* file = openFile(fileId);
        if (!file || !file->config())
            throw Exception(QStringLiteral("the file %1 is not open").arg(fileId), FileError);
        // The cast also gives null for a child of another class, which then ends in the same
        // exception as an unknown id. mimeData() catches it, logs it and clears the data.
        auto* scan = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->child(scanId));
        hmi::model::ScanNode* scanNode = scan ? scan->scanObject() : nullptr;
        if (!scanNode)
            throw Exception(QStringLiteral("%1 is no scan").arg(scanId), FileError);
        scanOfKind0 = scanNode->isKind0();
    }
    writeLayoutPayload(data, defaultScanLayout(type, scanOfKind0),
                       contextOf(item, item->text(widgets::NodeIdColumn), QString()));
}

void ViewsAndExtractionsTreeView::createMimeDataForModel3D(QMimeData* data, const QTreeWidgetItem* item) const
{
    const int type = item->type();
    // The node id travels in one of two places, or in neither. A ScanItem sends it as the mapping
    // with view kind 3, a WedgeItem sends it as the extra text with view kind 0, and a PlanItem
    // sends both empty with view kind 2.
    const QString scanMapping = type == widgets::ScanItem ? item->text(widgets::NodeIdColumn) : emptyText();
    const bool showsProbe = type == widgets::ProbeItem || type == widgets::WedgeItem;
    const QString extra = showsProbe ? item->text(widgets::NodeIdColumn) : emptyText();
    writeItemPayload(data, hmi::layout::layoutKindName(hmi::layout::LayoutKind::Model3DItem), model3DViewKind(type),
                     contextOf(item, scanMapping, extra));
}

void ViewsAndExtractionsTreeView::createMimeDataForListItem(QMimeData* data, const QTreeWidgetItem* item) const
{
    using hmi::layout::LayoutKind;
    // Anything that is not a MeasurementItem becomes the summary, so a third list type routed here
    // needs its own choice.
    const QString itemClass = hmi::layout::layoutKindName(
        item->type() == widgets::MeasurementItem ? LayoutKind::MeasurementItem : LayoutKind::SummaryItem);
    writeItemPayload(data, itemClass, -1, contextOf(item, emptyText(), emptyText()));
}

// A click on an entry toggles it. An entry that is no longer in a tree is left alone, as there is
// no view to expand it in.
void ViewsAndExtractionsTreeView::slotItemClicked(QTreeWidgetItem* item, int /*column*/)
{
    if (item && item->treeWidget())
        item->setExpanded(!item->isExpanded());
}

void ViewsAndExtractionsTreeView::hidePreview()
{
    // Forgetting the entry makes the next hover draw a new picture. A new entry created at the
    // address of a deleted one would otherwise pass for the old one and keep its picture.
    m_previewedItem = nullptr;
    m_layoutPreview->hide();
}

void ViewsAndExtractionsTreeView::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    if (!item || (item->type() != widgets::LayoutFileItem && item->type() != widgets::AcquisitionLayoutItem)) {
        hidePreview();
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // Building the picture reads and parses a layout, so it happens only when the mouse reaches
    // another entry; moves within one entry just shift the label.
    if (item != m_previewedItem) {
        m_previewedItem = item;
        m_layoutPreview->setPixmap(layoutPreviewPixmap(previewDocument(item), m_layoutPreview->size()));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle has right and bottom at -1, so for a mouse at
    // non-negative coordinates the preview goes above and to the left.
    m_layoutPreview->move(placeLayoutPreview(event->globalPos(), screen ? screen->geometry() : QRect()));
    m_layoutPreview->show();
    // The base class must see the moves too, because it starts the drags from them.
    QTreeWidget::mouseMoveEvent(event);
}

hmi::layout::HLayoutDoc ViewsAndExtractionsTreeView::previewDocument(const QTreeWidgetItem* item) const
{
    hmi::layout::HLayoutDoc doc;
    try {
        if (item->type() == widgets::LayoutFileItem) {
            const QString path = item->text(widgets::LayoutPathColumn);
            // A missing file is passed over without a log entry and leaves the document empty;
            // only a failed load is logged.
            if (QFileInfo(path).isFile())
                doc.loadFile(path);
        } else {
            QByteArray layout;
            {
                // The lock covers just fetching the bytes. Parsing works on the local copy after
                // the lock is released, so a large layout does not hold up other users of the
                // tree.
                ParamSysLocker locker;
                if (hmi::model::FileNode* file = openFile(m_fileId))
                    layout = file->store()
                                 ->value(QLatin1String(hmi::model::FileNode::Names::secondBlock))
                                 .toByteArray();
            }
            if (!layout.isEmpty())
                doc.loadXml(layout);
        }
    } catch (const Exception& e) {
        // A failed read leaves the document cleared: the preview shows an empty frame.
        logError(QStringLiteral("No preview of %1: %2").arg(item->text(widgets::LabelColumn), e.message()));
    }
    return doc;
}

void ViewsAndExtractionsTreeView::leaveEvent(QEvent* event)
{
    // The label is a separate window and would stay on the screen after the mouse has left the
    // tree.
    hidePreview();
    QTreeWidget::leaveEvent(event);
}

void ViewsAndExtractionsTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is decided by the entry under the mouse, whereas the commands act on the current
    // entry and test it again themselves.
    if (!isUserLayoutItem(itemAt(event->pos())))
        return;
    hidePreview();
    QMenu menu(this);
    for (const char* name : {"layout_renameFile", "layout_deleteFile"}) {
        // addAction() does not take ownership, so the actions outlive this local menu.
        if (QAction* action = hmi::ui::actionInWindow(QLatin1String(name), this))
            menu.addAction(action);
    }
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void ViewsAndExtractionsTreeView::deleteCurrentUserLayout()
{
    QTreeWidgetItem* item = currentItem();
    if (!isUserLayoutItem(item))
        return;
    const QString question = tr("Do you really want to delete layout \"%1\" ?").arg(item->text(widgets::LabelColumn));
    // No is the default button, and any answer but Yes keeps the file.
    if (askQuestionFull(question, QString(), MessageYes | MessageNo, MessageNo, QString(), this) != MessageYes)
        return;
    const QString path = item->text(widgets::LayoutPathColumn);
    if (!QFile::remove(path)) {
        showCritical(tr("Could not delete file %1").arg(path), QString(), QString(), this);
        return;
    }
    logInfo(QStringLiteral("Deleted layout file ") + path);
    // The entry is still in the tree at this point; it goes when a receiver of the signal has the
    // lists rebuilt.
    emit layoutFilesChanged();
}

void ViewsAndExtractionsTreeView::renameCurrentUserLayout()
{
    QTreeWidgetItem* item = currentItem();
    if (!isUserLayoutItem(item))
        return;
    const QString path = item->text(widgets::LayoutPathColumn);
    hmi::layout::HLayoutDoc doc;
    try {
        // The whole document is loaded so that saving writes the unchanged parts back together
        // with the new name and description.
        doc.loadFile(path);
    } catch (const Exception& e) {
        logCritical(QStringLiteral("The layout is malformed in ViewsAndExtractionsTreeView::renameCurrentUserLayout: ")
                    + e.message());
        return;
    }
    SaveLayoutDialog dialog(this, tr("Rename Layout"), doc.name, doc.description);
    if (dialog.exec() != QDialog::Accepted)
        return;
    doc.name = dialog.name();
    doc.description = dialog.description();
    try {
        // The document goes back to the same path: renaming changes the name stored inside the
        // layout, not the file's name. A failed save ends before the signal, so nobody rebuilds
        // the lists.
        doc.saveFile(path);
    } catch (const Exception& e) {
        showCritical(tr("Error while saving layout:\n") + hmi::ui::userErrorText(e.message()), QString(), QString(), this);
        return;
    }
    logInfo(QStringLiteral("Saved layout file ") + path);
    emit layoutFilesChanged();
}

} // namespace hmi::app
