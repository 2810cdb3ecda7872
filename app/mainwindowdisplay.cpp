// The main window's display commands: the unit and background toggles, the properties
// dock's two tabs, the dialogs, the palette refresh, the cursor-property bindings and the
// drag data of a view's picture.

#include "app/annotationpreferencedialog.h"
#include "palettes/palettesdialog.h"
#include "app/preferencedialog.h"
#include "app/propertiesdock.h"
#include "app/reportdialog.h"
#include "app/vlaboutdialog.h"
#include "app/vorlanmainwindow.h"
#include "base/exception.h"
#include "base/logger.h"
#include "layout/layoutpayloads.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/cursornode.h"
#include "model/state/palettemanager.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "ui/bridgeparamandaction.h"
#include "widgets/propertypaths.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QInputDialog>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>

namespace hmi::app {

using hmi::model::ViewNode;
using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

namespace {

const char dragImageTemplate[] = "/tmpfileXXXXXX.png";
// The child of a cursor node holding what triggers it, where its kind has one.
const char displayTriggeredByChild[] = "triggeredBy";
const char dragImageHtml[] = "<!--StartFragment--><IMG src=\"%1\" width=%2 height=%3><!--EndFragment-->";

// The 2D view state nodes of an open file: the children of its worker's view list whose
// kind is that of a 2D view. Caller holds the tree lock.
QList<ViewNode*> planeViewsOf(Param* fileNode)
{
    QList<ViewNode*> views;
    auto* file = qobject_cast<hmi::model::FileNode*>(fileNode);
    hmi::model::FileWorkerNode* worker = file ? file->worker() : nullptr;
    if (!worker || !worker->itemsC)
        return views;
    for (Param* child : worker->itemsC->children()) {
        auto* view = dynamic_cast<ViewNode*>(child);
        if (view && view->nodeKind() == 1)
            views << view;
    }
    return views;
}

// The 2D view state nodes of every open file. Caller holds the tree lock.
QList<ViewNode*> planeViewsOfAllFiles()
{
    QList<ViewNode*> views;
    if (hmi::model::FilesSection* files = hmi::model::FilesSection::instance()) {
        for (Param* file : files->children())
            views << planeViewsOf(file);
    }
    return views;
}

QString paletteNameOf(const ViewNode* view)
{
    return view->settings.paletteName.toVariant().toString();
}

// The 2D view of that name in the open file; null when it has gone. Caller holds the
// tree lock.
ViewNode* planeViewNamed(const QString& fileId, const QString& viewId)
{
    if (fileId.isEmpty() || viewId.isEmpty())
        return nullptr;
    for (ViewNode* view : planeViewsOf(hmi::widgets::openFileNode(fileId)))
        if (view->objectName() == viewId)
            return view;
    return nullptr;
}

// Runs a dialog made on the heap modally and deletes it, unless the window took it with
// it meanwhile.
template <typename Dialog>
void runDialog(Dialog* made)
{
    QPointer<Dialog> dialog = made;
    dialog->exec();
    delete dialog.data();
}

} // namespace

// --- toggles ----------------------------------------------------------------------------

void VorlanMainWindow::slotToggleUnits()
{
    try {
        ParamSysLocker locker;
        if (hmi::model::RootSection* prefs = hmi::model::rootSectionNode()) {
            hmi::param::IntLeaf& units = prefs->unitSystem();
            units.setValue(units.value() == 1 ? 0 : 1);
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Toggling the unit system failed: %1").arg(e.message()));
    }
}

void VorlanMainWindow::slotToggleBackground()
{
    try {
        ParamSysLocker locker;
        if (hmi::model::RootSection* prefs = hmi::model::rootSectionNode()) {
            if (hmi::param::BackgroundModeLeaf* background = prefs->uiPalette())
                background->toggle();
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Toggling the background failed: %1").arg(e.message()));
    }
}

// --- properties dock and dialogs --------------------------------------------------------

void VorlanMainWindow::slotViewDisplayProperties()
{
    m_ptrPropertiesDock->show();
    m_ptrPropertiesDock->raise();
    m_ptrPropertiesDock->showViewTab();
}

void VorlanMainWindow::slotCursorDisplayProperties()
{
    m_ptrPropertiesDock->show();
    m_ptrPropertiesDock->raise();
    m_ptrPropertiesDock->showCursorTab();
}

void VorlanMainWindow::slotShowAnnotationPropertieDialog()
{
    if (!m_ptrDefectZoneDock)
        return;
    m_ptrDefectZoneDock->show();
    m_ptrDefectZoneDock->raise();
}

void VorlanMainWindow::slotShowPreferenceDialog()
{
    runDialog(new PreferenceDialog(this, QStringLiteral("preferenceDialog")));
}

void VorlanMainWindow::slotShowAnnotationPreferenceDialog()
{
    try {
        runDialog(new AnnotationPreferenceDialog(this, QStringLiteral("annotpreferenceDialog")));
    } catch (const Exception& e) {
        logError(QStringLiteral("The annotation columns could not be shown: %1").arg(e.message()));
    }
}

void VorlanMainWindow::slotShowAboutDialog()
{
    runDialog(new VlAboutDialog(this));
}

void VorlanMainWindow::slotShowReportOptions()
{
    if (m_currentFileId.isEmpty())
        return;
    try {
        runDialog(new ReportDialog(m_currentFileId, this));
    } catch (const Exception& e) {
        logError(QStringLiteral("The report options of %1 could not be shown: %2").arg(m_currentFileId, e.message()));
    }
}

void VorlanMainWindow::slotShowPalettesDialog()
{
    QString paletteName;
    // The editor gives its palette to the view it was opened for, one that draws with a
    // palette of its own.
    const QString fileId = m_currentFileId;
    const QString viewId = m_currentViewId;
    bool viewTakesPalette = false;
    {
        ParamSysLocker locker;
        // A view that names no palette of its own draws the default of its scale: the
        // amplitude palette, or the depth palette on a depth scale.
        const auto defaultOf = [](bool depth) {
            hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
            Param* leaf = prefs ? prefs->childNamed(depth ? QStringLiteral("defaultDepthPalette") : QStringLiteral("defaultPalette"))
                                : nullptr;
            return leaf ? leaf->toVariant().toString() : QString();
        };
        paletteName = defaultOf(false);
        if (ViewNode* view = planeViewNamed(fileId, viewId)) {
            const QString own = paletteNameOf(view);
            paletteName = own.isEmpty() ? defaultOf(view->settings.scaleMode.value() != 0) : own;
            viewTakesPalette = view->settings.paletteName.flag();
        }
    }
    QPointer<hmi::palettes::PalettesDialog> dialog = new hmi::palettes::PalettesDialog(this, QStringLiteral("palettesDialog"));
    dialog->selectPalette(paletteName);
    dialog->setApplyOffered(viewTakesPalette);
    connect(dialog.data(), &hmi::palettes::PalettesDialog::palettesChanged, this, &VorlanMainWindow::slotPalettesChanged);
    connect(dialog.data(), &hmi::palettes::PalettesDialog::paletteApplied, this,
            [fileId, viewId](const QString& name) { applyPaletteToView(fileId, viewId, name); });
    dialog->exec();
    if (!dialog)
        return;
    dialog->disconnect();
    delete dialog.data();
}

void VorlanMainWindow::applyPaletteToView(const QString& fileId, const QString& viewId, const QString& paletteName)
{
    try {
        // The user's own choice for the view: the palette manager hears of it as of a
        // choice in the view's properties, and offers it to the view's kind.
        ParamSysLocker locker;
        ViewNode* view = planeViewNamed(fileId, viewId);
        if (!view) {
            logWarning(QStringLiteral("The palette %1 was not applied: its view was closed").arg(paletteName));
            return;
        }
        hmi::model::ViewItemWriteLock writing(view);
        view->settings.paletteName.setFromVariant(paletteName);
    } catch (const Exception& e) {
        logError(QStringLiteral("Applying the palette %1 failed: %2").arg(paletteName, e.message()));
    }
}

void VorlanMainWindow::slotPalettesChanged(const QString& paletteName)
{
    try {
        ParamSysLocker locker;
        hmi::model::PaletteManager* manager = hmi::model::PaletteManager::instance();
        const QList<ViewNode*> views = planeViewsOfAllFiles();
        for (ViewNode* view : views) {
            manager->disconnectNode(view);
            if (paletteNameOf(view) == paletteName)
                view->notifyObservers(false);
        }
        // The marked views hear of it while none of them is attached to the manager.
        ParamSys::deliverNotifications();
        for (ViewNode* view : views)
            manager->connectNode(view);
    } catch (const Exception& e) {
        logError(QStringLiteral("Refreshing the views' palettes failed: %1").arg(e.message()));
    }
}

// --- cursor properties ------------------------------------------------------------------

void VorlanMainWindow::clearCursorBridges()
{
    qDeleteAll(m_cursorBridges);
    m_cursorBridges.clear();
}

void VorlanMainWindow::slotCursorChanged(const QString& fileId, const QString& cursorId)
{
    clearCursorBridges();
    if (cursorId.isEmpty())
        return;
    try {
        ParamSysLocker locker;
        auto* cursor = dynamic_cast<hmi::model::CursorNode*>(hmi::widgets::findCursorNode(fileId, cursorId));
        if (!cursor)
            return;
        const auto bind = [this](Param* leaf, const char* command) {
            auto* bridge = new hmi::ui::BridgeParamAndAction(leaf, m_actionRegistry.action(QLatin1String(command)));
            bridge->setParent(this);
            m_cursorBridges << bridge;
        };
        bind(&cursor->locked, "cursorprop_lock");
        bind(&cursor->color, "cursorprop_color");
        // Only the cursor kind with a triggering source keeps this choice; no cursor class
        // of the model holds it yet, so for now the command stays unbound and disabled.
        if (Param* triggeredBy = cursor->tryChild(QLatin1String(displayTriggeredByChild)))
            bind(triggeredBy, "cursorprop_triggeredby");
    } catch (const Exception& e) {
        logError(e.message());
    }
}

// --- drag image -------------------------------------------------------------------------

QMimeData* VorlanMainWindow::createDraggableImage(const QPixmap& picture)
{
    auto* data = new QMimeData;

    QTemporaryFile file(QDir::tempPath() + QLatin1String(dragImageTemplate));
    file.setAutoRemove(false);
    if (!file.open()) {
        logError(QStringLiteral("VorlanMainWindow::createDraggableImage: FAILURE TO CREATE TEMP IMAGE FILE"));
        return data;
    }
    const QByteArray itemLayout = hmi::layout::writeItemPayload(m_currentFileId);
    const QString path = file.fileName();
    m_temporaryImageFiles << path;
    picture.save(path, "PNG");
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setHtml(QString::fromLatin1(dragImageHtml).arg(path).arg(picture.width()).arg(picture.height()));
    data->setData(QLatin1String(hmi::layout::itemMimeType), itemLayout);
    file.close();
    return data;
}

// --- the marker file's confirmation -----------------------------------------------------

QString VorlanMainWindow::askMarkerText(const QString& title, const QString& label)
{
    QPointer<QInputDialog> dialog = new QInputDialog(QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("markerTextDialog"));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setTextValue(QString());
    const int result = dialog->exec();
    if (!dialog)
        return QString();
    const QString text = result == QDialog::Accepted ? dialog->textValue() : QString();
    delete dialog.data();
    return text;
}

} // namespace hmi::app
