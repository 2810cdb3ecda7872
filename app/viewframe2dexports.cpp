/*
 * Carries out the export and extraction work of a 2D view frame: file names, images, reference
 * traces and drag payloads. Both reference functions take samples from the view, find the list of
 * the view's open file, add to it and select the new id in the view's settings, the last three
 * under one tree lock. The payload function may first add a cursor to the view, and takes it back
 * when the payload cannot be built. No state is kept here between calls; a refusal comes back as
 * an empty result or false.
 */
#include "app/viewframe2dexports.h"

#include "app/layoutcontainerviewdata2d.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutpayloads.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/referenceascanlist.h"
#include "model/state/viewnode.h"
#include "param/enumnames.h"
#include "param/paramsys.h"
#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPixmap>

namespace hmi::app {

using hmi::param::ParamSysLocker;

namespace {

// Looks texts up under the frame class's context, so translations of the strings in this file must
// be filed there.
QString tr(const char* text)
{
    return QCoreApplication::translate("hmi::app::LayoutContainerViewData2D", text);
}

// The open file of a view; null when it is not open. Under the tree lock.
hmi::model::FileNode* fileOfView(const hmi::views2d::ViewBase& view)
{
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    return files ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(view.fileId())) : nullptr;
}

// Null when the file is not open or has no configuration. The list belongs to the tree, so callers
// hold the tree lock from this call until they are done with it.
hmi::model::ReferenceAScanList* referenceListOf(const hmi::views2d::ViewBase& view)
{
    hmi::model::FileNode* file = fileOfView(view);
    return file && file->config() ? file->config()->referenceAScans() : nullptr;
}

// Selects the reference in the view, unless the view's choice refuses it or holds it.
// The view's settings are the view's to change: the change is the view's own, in the
// caller's transaction.
void selectReference(hmi::model::ViewNode* node, const QString& id)
{
    if (!node || id.isEmpty())
        return;
    // Held until the function returns, so it spans the change of the setting.
    hmi::model::ViewItemWriteLock write(node);
    node->settings.referenceName.setValue(id);
}

// createExtractionMimeData consults these only to make a new cursor; an existing cursor of another
// kind is not refused there.
constexpr int extractionCursorKinds[] = {3, 5, 6, 10};

} // namespace

QString viewCsvFileName(int viewNumber, const QString& filePath, const QString& scanCaption, int typeCode)
{
    // View number 2, file "plate17.a.dat" and caption "S1" give "3_plate17.a_S1_" before the type
    // name. An empty caption takes its underscore with it, but an empty path leaves two in a row:
    // "3__".
    QString name = QString::number(viewNumber + 1) + QLatin1Char('_') + QFileInfo(filePath).completeBaseName()
        + QLatin1Char('_');
    if (!scanCaption.isEmpty())
        name += scanCaption + QLatin1Char('_');
    return name + hmi::param::enumToString(hmi::param::ViewTypeEnum(typeCode)) + QStringLiteral(".csv");
}

QString proposedViewCsvFileName(const hmi::views2d::ViewBase& view)
{
    QString filePath;
    QString caption;
    {
        // The texts are taken out under the lock and joined after it is released. A file that is
        // not open leaves both empty, and a name is still proposed.
        ParamSysLocker locker;
        if (hmi::model::FileNode* file = fileOfView(view)) {
            filePath = file->value().filePath();
            if (!view.scanId().isEmpty() && file->config() && file->config()->scans()) {
                if (hmi::param::Param* scan = file->config()->scans()->tryChild(view.scanId()))
                    caption = scan->label();
            }
        }
    }
    return viewCsvFileName(view.viewNumber(), filePath, caption, view.typeCode());
}

// Only the two listed suffixes count: "frame.JPG" stays as it is, "frame.bmp" becomes
// "frame.bmp.png".
QString imageExportPath(const QString& chosen)
{
    if (chosen.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || chosen.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".png");
}

bool writeFrameImage(const QPixmap& image, const QString& path)
{
    // The format follows the suffix; a format without its plug-in writes nothing.
    if (image.save(path))
        return true;
    showCritical(tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)));
    return false;
}

QString saveViewReferenceAScan(hmi::views2d::ViewBase* view, const QString& path)
{
    auto* ascan = dynamic_cast<hmi::views2d::AScanView*>(view);
    if (!ascan)
        return QString();
    // The view writes the file outside the tree lock: its export runs under a progress
    // dialog and reads the tree itself, and the workers wait for nothing meanwhile.
    QVector<short> samples;
    if (!ascan->saveReferenceTrace(path, &samples))
        return QString();
    // The tree was free to change during the export, so the list is looked up only now, under the
    // lock that also covers adding and selecting.
    ParamSysLocker locker(false);
    hmi::model::ReferenceAScanList* list = referenceListOf(*view);
    // The trace file is already written here, so an empty id does not mean that path is untouched.
    if (!list)
        return QString();
    const QString id = list->addReference(QFileInfo(path).baseName(), samples);
    selectReference(view->viewNode(), id);
    return id;
}

QStringList saveViewEnvelopeReferences(hmi::views2d::ViewBase* view)
{
    if (!view)
        return {};
    QStringList ids;
    // One lock spans the whole function, unlike the trace export above, because no file is written
    // here.
    ParamSysLocker locker(false);
    hmi::model::ReferenceAScanList* list = referenceListOf(*view);
    hmi::model::ViewNode* node = view->viewNode();
    if (!list || !node)
        return {};
    QVector<qint16> samples;
    view->saveEnvelopeToReferenceAScan(&samples, true);
    ids << list->addReference(tr("Envelope"), samples);
    // Only the first envelope is selected; the minimum added below leaves the selection alone.
    selectReference(node, ids.last());
    hmi::model::ScanNode* scan = node->scan();
    if (scan && scan->scanMode().value() == 0) {
        // Emptied so that nothing of the first trace can carry over into the second.
        samples.clear();
        view->saveEnvelopeToReferenceAScan(&samples, false);
        ids << list->addReference(tr("Envelope Minimum"), samples);
    }
    return ids;
}

bool isExtractionCursorKind(int kind)
{
    for (int extractionKind : extractionCursorKinds) {
        if (kind == extractionKind)
            return true;
    }
    return false;
}

// Only the new-cursor marker in data touches the view; for an existing cursor its layout id is
// used as given, and view may be null. createdCursor is written on success alone, and is then
// empty if no cursor was made.
bool createExtractionMimeData(hmi::views2d::ViewBase* view, const QString& windowFileId, const QString& itemFileId,
                              const QString& scanId, const QHash<QString, QVariant>& data, QMimeData& mime,
                              QString& createdCursor)
{
    using Frame = LayoutContainerViewData2D;
    const QString cursor = data.value(QLatin1String(Frame::cursorIdKey)).toString();
    int layoutId = data.value(QLatin1String(Frame::cursorLayoutIdKey)).toInt();
    QString made;
    if (cursor == QLatin1String(Frame::newCursorId)) {
        // The same fresh id goes to the new cursor and into the payload below, so the two must not
        // draw separate ones.
        layoutId = hmi::layout::nextLayoutId();
        if (!view)
            return false;
        // Checked before adding, so that a full view gets advice on what to do instead of the
        // general failure message below.
        if (view->cursors().count() >= hmi::views2d::CursorList::maxCursors) {
            showWarning(tr("You have reached the maximum number of cursors. Extract the view from an existing cursor "
                           "or delete an unused cursor."),
                        tr("Unable to add cursor"));
            return false;
        }
        const int kind = data.value(QLatin1String(Frame::cursorTypeKey)).toInt();
        // A kind outside the list, including the 0 that a missing key yields, adds nothing and
        // ends in the critical message.
        if (isExtractionCursorKind(kind))
            made = view->cursors().add(kind, layoutId, false);
        view->cursors().updateCursors();
        if (made.isEmpty()) {
            showCritical(tr("Can't create cursor for extraction, too many cursors!"));
            return false;
        }
    }
    try {
        const hmi::layout::NewItemPayload payload = hmi::layout::extractionPayload(
            windowFileId, data.value(QLatin1String(Frame::layoutFileKey)).toString(), layoutId,
            hmi::layout::newItemContext(itemFileId, scanId, QString()));
        mime.setData(QLatin1String(hmi::layout::newItemMimeType), hmi::layout::writeNewItemPayload(payload));
    } catch (const Exception& e) {
        // A cursor made for a view that cannot come goes again.
        logError(QStringLiteral("No view can be extracted: ") + e.message());
        // An existing cursor leaves made empty, so a failed extraction deletes only what this call
        // added.
        if (!made.isEmpty())
            view->deleteCursor(&made);
        return false;
    }
    createdCursor = made;
    return true;
}

} // namespace hmi::app
