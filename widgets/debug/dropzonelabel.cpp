/*
 * Shows by its text and background whether a drag is over it, and writes one MIME format of the
 * dropped data to a file. Entering sets the active look and emits the drag's data; leaving goes
 * through clear(), which restores the idle look and emits null. A drop restores the idle look
 * itself, takes the bytes, and then asks for a file name and writes them.
 */
#include "widgets/debug/dropzonelabel.h"

#include "base/messagebox.h"
#include "param/paramtreemodel.h"
#include "ui/filedialogs.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>

namespace hmi::widgets {

const char* DropZoneLabel::savedFormat()
{
    return hmi::param::treemodel::xmlMimeType;
}

DropZoneLabel::DropZoneLabel(QWidget* parent)
    : QLabel(parent)
{
    setMinimumSize(70, 50);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    clear();
}

QString DropZoneLabel::idleText()
{
    return tr("<drop XML>");
}

QString DropZoneLabel::activeText()
{
    return tr("<drop here>");
}

void DropZoneLabel::clear()
{
    showIdle();
    emit changed(nullptr);
}

void DropZoneLabel::showIdle()
{
    setText(idleText());
    setBackgroundRole(QPalette::Dark);
}

void DropZoneLabel::dragEnterEvent(QDragEnterEvent* event)
{
    setText(activeText());
    setBackgroundRole(QPalette::Highlight);
    event->setDropAction(event->proposedAction());
    event->accept();
    emit changed(event->mimeData());
}

void DropZoneLabel::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void DropZoneLabel::dragLeaveEvent(QDragLeaveEvent* event)
{
    clear();
    event->accept();
}

void DropZoneLabel::dropEvent(QDropEvent* event)
{
    showIdle();
    event->acceptProposedAction();
    const QMimeData* data = event->mimeData();
    // The bytes are taken before the dialog opens, so writing needs nothing more from the event's
    // data. Data without this format gives an empty array.
    const QByteArray bytes = data ? data->data(QLatin1String(savedFormat())) : QByteArray();
    const QString fileName = hmi::ui::askSaveFileName(this, tr("Save dropped XML"), QString(),
                                                      tr("XML files (*.xml);;All files (*)"));
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showCritical(tr("The dropped data could not be saved."), QString(), QString(), this);
        return;
    }
    // write() returns the number of bytes taken, or -1 on error, so a short write is reported like
    // a failed one.
    if (file.write(bytes) != bytes.size())
        showCritical(tr("The dropped data could not be saved."), QString(), QString(), this);
}

} // namespace hmi::widgets
