/*
 * Lets a pane show one layout item inside a frame, trade it with another pane by drag and drop,
 * and give it up when its file closes. New content passes through setContent(), which puts a frame
 * round a bare item. Dropped layouts are only announced by a signal, while dropped new items are
 * built and restored here. When one pane is dragged onto another, the target merely accepts and
 * the source then swaps the contents. dragEnterEvent() accepts only payloads that carry the
 * current file id of this pane's own window.
 */
#include "app/vlchildsheet.h"

#include "app/layoutitemlists.h"
#include "app/vorlanmainwindow.h"
#include "base/exception.h"
#include "base/logger.h"
#include "layout/layoutitem.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/layoutpayloads.h"
#include "layout/layoutregistry.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <memory>

namespace hmi::app {

using hmi::layout::ChildSheet;
using hmi::layout::LayoutFrameBase;
using hmi::layout::LayoutItem;
using hmi::layout::LayoutKind;

namespace {

// The scans of the open file; 0 when it is not open.
int scanCountOf(const QString& fileId)
{
    // Held until the count is returned, as the nodes belong to the shared tree. A file without a
    // configuration or scan list also counts as 0.
    hmi::param::ParamSysLocker locker;
    model::FilesSection* files = model::FilesSection::instance();
    auto* file = files ? dynamic_cast<model::FileNode*>(files->tryChild(fileId)) : nullptr;
    if (!file || !file->config() || !file->config()->scans())
        return 0;
    return file->config()->scans()->childCount();
}

} // namespace

VLChildSheet::VLChildSheet(QWidget* parent, int uuid, LayoutItem* item)
    : ChildSheet(parent, uuid)
{
    setOpaqueResize(false);
    setAcceptDrops(true);
    // Called during construction, this reaches the version of this class, not an override in a
    // class derived from it.
    setContent(item);
    watchWindow();
}

VLChildSheet::VLChildSheet(QWidget* parent, int uuid)
    : ChildSheet(parent, uuid)
{
    setOpaqueResize(false);
    setAcceptDrops(true);
    setContent(createDefaultItem());
    watchWindow();
}

void VLChildSheet::watchWindow()
{
    // The window is looked up once, at construction. A pane that finds none then is not told when
    // a file closes.
    if (VorlanMainWindow* window = VorlanMainWindow::getMainWindow(this))
        connect(window, &VorlanMainWindow::signalFileAboutToBeClosed, this, &VLChildSheet::slotFileWillBeRemoved);
}

// Children are of this class as well, so they accept drops and watch the window too.
ChildSheet* VLChildSheet::createChild(QWidget* parent, int uuid, LayoutItem* item)
{
    return new VLChildSheet(parent, uuid, item);
}

LayoutItem* VLChildSheet::createDefaultItem()
{
    return new LayoutItemDefault(this);
}

void VLChildSheet::setContent(LayoutItem* item)
{
    // Null is passed straight on, since there is nothing to wrap or to name.
    if (!item) {
        ChildSheet::setContent(item);
        return;
    }
    LayoutItem* frame = item;
    // An item that is already a frame is installed as it is, so content that comes with its frame
    // does not get a second one.
    if (!item->isFrame()) {
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // An unknown frame kind raises before anything is installed: the item is the
        // caller's still, and the pane keeps what it shows.
        std::unique_ptr<LayoutItem> made(hmi::layout::createLayoutFrame(item->frameKind()));
        auto* wrapper = dynamic_cast<LayoutFrameBase*>(made.get());
        if (!wrapper)
            throw Exception(QStringLiteral("%1 is no frame").arg(item->frameKind()), InternalError);
        wrapper->setItem(item);
        // From here on the frame is no longer deleted by this function; it is handed to the base
        // class.
        frame = made.release();
    }
    ChildSheet::setContent(frame);
    setObjectName(QStringLiteral("ChildSheet_%1_%2").arg(frame->frameKind(), frame->kind()));
}

// Gives the item inside the frame, the content itself when it is no frame, or null when the pane
// is empty or its frame holds nothing.
LayoutItem* VLChildSheet::innerItem() const
{
    LayoutItem* shown = content();
    if (auto* frame = dynamic_cast<LayoutFrameBase*>(shown))
        return frame->item();
    return shown;
}

// Closing takes two steps. A pane with a real item falls back to the default item and stays; a
// pane that has only the default item, a plain "LayoutItem" or nothing goes on to the base class.
void VLChildSheet::closeContent()
{
    if (!isLeaf())
        return;
    // Sent before the content changes, while the pane still shows its old item.
    emit signalUnmaximize(this);
    if (content()) {
        LayoutItem* inner = innerItem();
        const QString kind = inner ? inner->kind() : QString();
        if (inner && kind != hmi::layout::layoutKindName(LayoutKind::DefaultItem)
            && kind != QLatin1String("LayoutItem")) {
            setContent(createDefaultItem());
            return;
        }
    }
    ChildSheet::closeContent();
}

void VLChildSheet::slotFileWillBeRemoved(const QString& fileId)
{
    if (content() && content()->fileId() == fileId)
        closeContent();
}

QString VLChildSheet::windowFileId() const
{
    VorlanMainWindow* window = VorlanMainWindow::getMainWindow(const_cast<VLChildSheet*>(this));
    return window ? window->currentFileId() : QString();
}

// If the data holds several formats, the order of paneMimeTypes() decides. Null data gives an
// empty text, like data without a known format.
QString VLChildSheet::paneTypeOf(const QMimeData* data)
{
    for (const QString& type : hmi::layout::paneMimeTypes()) {
        if (data && data->hasFormat(type))
            return type;
    }
    return QString();
}

// No value means that the payload does not read, which differs from an empty id: a source without
// a main window writes an empty one, and it matches a pane that has no window either.
std::optional<QString> VLChildSheet::payloadFileId(const QMimeData* data, const QString& type)
{
    const QByteArray bytes = data->data(type);
    if (type == QLatin1String(hmi::layout::layoutMimeType)) {
        if (const auto payload = hmi::layout::readLayoutPayload(bytes))
            return payload->windowFileId;
    } else if (type == QLatin1String(hmi::layout::itemMimeType)) {
        return hmi::layout::readItemPayload(bytes);
    } else if (type == QLatin1String(hmi::layout::newItemMimeType)) {
        // Only the first field decides here; the whole payload is checked at the drop.
        QDataStream in(bytes);
        in.setVersion(hmi::layout::payloadStreamVersion);
        QString fileId;
        in >> fileId;
        if (in.status() == QDataStream::Ok)
            return fileId;
    }
    return std::nullopt;
}

bool VLChildSheet::dropMimeData(const QMimeData* data)
{
    const QString type = paneTypeOf(data);
    if (type == QLatin1String(hmi::layout::layoutMimeType)) {
        const std::optional<hmi::layout::LayoutPayload> payload =
            hmi::layout::readLayoutPayload(data->data(type));
        if (!payload)
            return false;
        // An empty path is let through, as it asks for the layout kept in the file itself; a path
        // that is given must exist.
        if (!payload->layoutPath.isEmpty() && !QFileInfo::exists(payload->layoutPath))
            return false;
        // The drop counts as done here although nothing is loaded, whereas a new item is refused
        // in the same situation.
        if (content() && !content()->acceptsDrop())
            return true;
        emit signalLoadLayout(uuid(), payload->layoutPath, payload->context, 0);
        return true;
    }
    // Nothing is left to do in the target: true makes the drop accepted, and the source pane swaps
    // the contents once its drag returns.
    if (type == QLatin1String(hmi::layout::itemMimeType))
        return true;
    if (type == QLatin1String(hmi::layout::newItemMimeType)) {
        if (content() && !content()->acceptsDrop())
            return false;
        const QByteArray bytes = data->data(type);
        // The scans a record may name are those of the file its context shows.
        QString fileId;
        {
            QDataStream in(bytes);
            in.setVersion(hmi::layout::payloadStreamVersion);
            // The payload is read twice. This first pass only finds out which file is meant, so
            // that its scan count can be given to the checked read below, which alone decides
            // whether the data is good.
            hmi::layout::NewItemPayload head;
            in >> head.windowFileId >> head.itemClass >> head.record >> head.context;
            fileId = head.context.fileId.isEmpty() ? head.windowFileId : head.context.fileId;
        }
        const std::optional<hmi::layout::NewItemPayload> payload =
            hmi::layout::readNewItemPayload(bytes, scanCountOf(fileId));
        if (!payload) {
            logError(QStringLiteral("A dropped item was refused: its data does not read"));
            return false;
        }
        if (payload->itemClass.isEmpty())
            return true;
        try {
            std::unique_ptr<LayoutItem> item(hmi::layout::createLayoutItem(payload->itemClass));
            // Release comes after setContent() on purpose: if that raises, the unique_ptr still
            // owns the item and deletes it.
            setContent(item.get());
            item.release();
            // content() is the frame, not the item itself, when setContent() has wrapped the item.
            content()->restore(payload->record, payload->context);
        } catch (const Exception& e) {
            logError(QStringLiteral("A dropped item could not be made: %1").arg(e.message()));
            return false;
        }
        return true;
    }
    return false;
}

// The caller owns the result. Without a main window the data still has the format that panes know,
// with an empty file id.
QMimeData* createDragImageData(QWidget* source, const QPixmap& image)
{
    if (VorlanMainWindow* window = VorlanMainWindow::getMainWindow(source))
        return window->createDraggableImage(image);
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(hmi::layout::itemMimeType), hmi::layout::writeItemPayload(QString()));
    return mime;
}

void VLChildSheet::mousePressEvent(QMouseEvent* event)
{
    if (isLeaf()) {
        m_pressPosition = event->pos();
        // A press of any other button disarms, so a drag has to begin with the left one. Moves are
        // measured from the position stored above.
        m_dragArmed = event->button() == Qt::LeftButton;
    }
    QWidget::mousePressEvent(event);
}

void VLChildSheet::mouseMoveEvent(QMouseEvent* event)
{
    // Only a left drag that began on the pane moves its item. A view that takes its own
    // drags (the 3D views turn their camera) lets the moves pass up to here without
    // having let the press: such a move must not start a drag, whose grab would also
    // keep the release from the view and leave its camera turning.
    if (isLeaf() && content() && m_dragArmed && (event->buttons() & Qt::LeftButton)
        && (m_pressPosition - event->pos()).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before exec(), which runs its own event loop and takes the mouse, so the
        // release may not reach this pane.
        m_dragArmed = false;
        const QPixmap pixmap = content()->grabImage();
        auto* drag = new QDrag(this);
        drag->setMimeData(createDragImageData(this, pixmap));
        drag->setPixmap(pixmap);
        drag->setHotSpot(event->pos());
        // Only a copy is offered, and any other result means that nobody took the drop. The target
        // is null outside this application, and the cast rejects widgets that are no panes.
        if (drag->exec(Qt::CopyAction) == Qt::CopyAction) {
            auto* target = qobject_cast<ChildSheet*>(drag->target());
            if (target && target != this)
                swapContent(target);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void VLChildSheet::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QWidget::mouseReleaseEvent(event);
}

void VLChildSheet::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const QString type = paneTypeOf(data);
    QObject* source = event->source();
    // The shown item can itself be the source of a drag; dropping it on its own pane would change
    // nothing.
    const bool ownItem = source && source == static_cast<QObject*>(content());
    if (isLeaf() && source != this && !type.isEmpty() && !ownItem) {
        const std::optional<QString> fileId = payloadFileId(data, type);
        // Data dragged from a window with another current file does not match and is not accepted.
        if (fileId && *fileId == windowFileId())
            event->acceptProposedAction();
    }
    QWidget::dragEnterEvent(event);
}

void VLChildSheet::dragMoveEvent(QDragMoveEvent* event)
{
    QWidget::dragMoveEvent(event);
}

void VLChildSheet::dropEvent(QDropEvent* event)
{
    // A drop that comes from this pane itself is not handled here, since there is nothing to swap.
    if (isLeaf() && event->source() != this) {
        if (dropMimeData(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    QWidget::dropEvent(event);
}

} // namespace hmi::app

#include "layout/layouttree_impl.h"

// The member bodies come from the header included just above. Instantiating them here, where the
// pane class is complete, provides them for this pane type.
template class hmi::layout::LayoutTree<hmi::app::VLChildSheet>;
