/*
 * Ties the annotation table to the cursors of the window's current file, in both directions.
 * Annotation paths come in through setAnnotationIds, which gives them to the path proxy over the
 * annotation model and keeps a copy in m_ids. A click goes from row to path to name, then through
 * the cursor's node to its view; slotCursorChanged goes the other way, from a cursor id to a path
 * and its row. Tree nodes are read under the parameter lock. The public slots catch Exception and
 * log it, since an exception must not leave a slot and run into Qt's event loop.
 */
#include "app/annotationwidget.h"

#include "annotations/annotationcolumns.h"
#include "annotations/annotationmodel.h"
#include "annotations/annotationtableexporter.h"
#include "annotations/annotationtableview.h"
#include "app/maintabwidget.h"
#include "app/sheet.h"
#include "app/vorlanmainwindow.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"
#include "ui/branding.h"
#include "ui/currentfileid.h"
#include "ui/filedialogs.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"
#include "widgets/parampathproxymodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>

namespace hmi::app {

using hmi::param::ParamSysLocker;

namespace {

constexpr char dockIcon[] = ":/icons/menus/measurements/annotations.png";
constexpr char csvSuffix[] = ".csv";
constexpr char csvFilter[] = "*.csv";
// The window's shared actions the context menu offers, in its order.
constexpr const char* menuActions[] = {"edit_annotpreference", "edit_annotproperties", "export_annotation_csv"};
// Must be spelled as in the command table, where this row has no slot and is marked as connected
// elsewhere: connectExportAction() makes that link.
constexpr char exportActionName[] = "export_annotation_csv";

// The file part of an annotation path (the part after the files section's name); empty
// when the path has none.
QString fileComponentOf(const QString& id)
{
    const hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        return QString();
    const QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const int section = parts.indexOf(files->objectName());
    // With a section named "files", "/files/ab12/zone1" splits into files, ab12 and zone1, and the
    // answer is "ab12". A path that lacks the section (index -1) or ends with it gives an empty
    // string instead of reading past the list.
    return section >= 0 && section + 1 < parts.size() ? parts.at(section + 1) : QString();
}

} // namespace

AnnotationWidget::AnnotationWidget(QWidget* parent)
    : QDockWidget(parent)
    , m_view(new hmi::annotations::AnnotationTableView(this))
{
    setObjectName(QStringLiteral("AnnotationWidget"));
    {
        ParamSysLocker locker;
        // Built under the lock because it starts from the root of the parameter tree. The proxy on
        // top begins with no paths, so the table is empty until setAnnotationIds is called.
        m_model = new hmi::annotations::AnnotationModel(locker.root(), nullptr, QString());
        m_rows = new hmi::widgets::ParamPathProxyModel(this, QString(), m_model);
    }
    m_view->setModel(m_rows);
    setWindowTitle(tr("Annotations"));
    setWidget(m_view);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_view, &QAbstractItemView::clicked, this, &AnnotationWidget::selectCursor);
    toggleViewAction()->setIcon(QIcon(QString::fromLatin1(dockIcon)));
    toggleViewAction()->setShortcut(QKeySequence(Qt::Key_F5));
    // The window's own menu command exports too, not only the one of the context menu.
    connectExportAction();
}

AnnotationWidget::~AnnotationWidget()
{
    // From the reader to the source: the view lets go of the proxy, then the proxy goes, then the
    // model it reads. Left to QObject, the view and the proxy would be destroyed after this body,
    // when the model is already gone.
    m_view->setModel(nullptr);
    delete m_rows;
    delete m_model;
}

QString AnnotationWidget::defaultCsvName() const
{
    QString base;
    {
        ParamSysLocker locker;
        const hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
        const QString fileId = hmi::ui::currentFileIdOf(this);
        auto* file = files && !fileId.isEmpty() ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId))
                                                : nullptr;
        if (file)
            base = file->value().baseName();
    }
    const QString name = QLatin1String(csvNamePart) + QLatin1String(csvSuffix);
    // A base of "weld" gives "weld_AnnotationTable.csv"; with no current file the name is plain
    // "AnnotationTable.csv".
    return base.isEmpty() ? name : base + QLatin1Char('_') + name;
}

hmi::views2d::ViewBase* AnnotationWidget::viewOfAnnotation(const QString& name, QString& viewId) const
{
    // Outlives the lock below, so it is a guarded pointer: if the view object is destroyed it
    // turns null, and the cast at the end then answers null as well.
    QPointer<QObject> shown;
    {
        ParamSysLocker locker;
        hmi::model::FileNode* file = hmi::model::FilesSection::openFile(hmi::ui::currentFileIdOf(this));
        hmi::model::FileWorkerNode* worker = file->worker();
        auto* cursor = worker ? dynamic_cast<hmi::model::CursorNode*>(worker->itemsB->tryChild(name)) : nullptr;
        hmi::model::ViewNode* view = cursor ? cursor->view() : nullptr;
        if (!view)
            return nullptr;
        shown = view->view;
        // Filled even when the view object turns out to be gone and the result is null, so callers
        // test the returned pointer before they use the id.
        viewId = view->objectName();
    }
    return qobject_cast<hmi::views2d::ViewBase*>(shown.data());
}

int AnnotationWidget::rowOfId(const QString& id) const
{
    // Asks the proxy row by row instead of taking the position in m_ids, so the answer is the row
    // the table really has. Names are compared as whole paths.
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const hmi::widgets::PathEntry* entry = m_rows->entryAt(m_rows->index(row, 0));
        if (entry && entry->name == id)
            return row;
    }
    return -1;
}

void AnnotationWidget::selectCursor(const QModelIndex& index)
{
    try {
        const hmi::widgets::PathEntry* entry = m_rows->entryAt(index);
        if (!entry)
            return;
        // The last part of the path: "a/b/zone1" gives "zone1", which is the key for both the
        // cursor node and the view's cursor list.
        const QString name = entry->name.section(QLatin1Char('/'), -1);
        QString viewId;
        hmi::views2d::ViewBase* view = viewOfAnnotation(name, viewId);
        if (!view)
            return;
        // Bringing the view to the front is optional: in another kind of window, or with no sheet,
        // the cursor is still made current below.
        if (auto* window = qobject_cast<VorlanMainWindow*>(this->window())) {
            if (Sheet* sheet = window->tabWidget()->currentSheet())
                sheet->focusView(viewId);
        }
        const int cursor = view->cursors().indexOfId(name);
        if (cursor >= 0)
            view->cursors().setCurrent(cursor);
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationWidget::selectCursor(QModelIndex)") + e.message());
    }
}

void AnnotationWidget::setAnnotationIds(const QStringList& ids)
{
    try {
        // Comes before the copy into m_ids: if it throws, m_ids keeps the earlier list.
        m_rows->setPathList(ids);
        if (ids != m_ids)
            m_ids = ids;
        // An item view paints in its viewport, so that is what has to be updated. The repaint is
        // queued, not done here.
        m_view->viewport()->update();
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationWidget::setAnnotationIds(QStringList)") + e.message());
    }
}

void AnnotationWidget::slotCursorChanged(const QString& fileId, const QString& cursorId)
{
    try {
        // An id is the annotation's path: its name must be the cursor's id itself (a
        // part of it would take "zone1" for "zone10"), its file the cursor's file.
        if (!cursorId.isEmpty()) {
            for (const QString& id : qAsConst(m_ids)) {
                if (id.section(QLatin1Char('/'), -1) != cursorId || fileComponentOf(id) != fileId)
                    continue;
                const int row = rowOfId(id);
                if (row >= 0) {
                    // Current as well as selected: the context menu offers its deletion.
                    m_view->setCurrentIndex(m_rows->index(row, 0));
                    m_view->selectRow(row);
                    return;
                }
                // The annotation is known but has no row. Leaving the loop leads to the clearing
                // below, the same end as for an unknown cursor.
                break;
            }
        }
        m_view->clearSelection();
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationWidget::slotCursorChanged(QString,QString)") + e.message());
    }
}

void AnnotationWidget::deleteCursor()
{
    try {
        // Works from the selection, while the context menu looks at the current index. Clearing a
        // selection keeps the current index, so an empty selection is possible here and simply
        // ends the command.
        const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
        if (selected.isEmpty())
            return;
        // Whichever cell of the row came first: the name column answers the name.
        const QString name =
            selected.first().siblingAtColumn(nameColumn).data(hmi::annotations::annotationroles::ObjectNameRole).toString();
        if (name.isEmpty())
            return;
        QString viewId;
        if (hmi::views2d::ViewBase* view = viewOfAnnotation(name, viewId))
            view->cursors().removeCursorById(name);
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationWidget::deleteCursor()") + e.message());
    }
}

void AnnotationWidget::exportAnnotCSV(const QString& fileName)
{
    try {
        hmi::annotations::AnnotationTableExporter exporter(this);
        QString target = fileName;
        // The menu command passes no name, so it arrives here empty and the user is asked. A name
        // that is still empty afterwards means nothing is written.
        if (target.isEmpty())
            target = hmi::ui::getSaveFileNameInLastDir(this, defaultCsvName(), tr("Save to CSV file"),
                                                       QString::fromLatin1(csvFilter),
                                                       QString::fromLatin1(hmi::ui::settingskeys::lastDirectoryCsv));
        if (target.isEmpty())
            return;
        if (!exporter.save(target))
            showCritical(tr("The file %1 could not be written.").arg(QDir::toNativeSeparators(target)));
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationWidget::exportAnnotCSV(QString)") + e.message());
    }
}

void AnnotationWidget::showPrefs()
{
    try {
        if (auto* window = qobject_cast<VorlanMainWindow*>(this->window()))
            window->slotShowAnnotationPreferenceDialog();
    } catch (const Exception& e) {
        logError(QStringLiteral("void AnnotationWidget::showPrefs()") + e.message());
    }
}

void AnnotationWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && current.model()) {
        menu.addAction(tr("Delete annotation"), this, &AnnotationWidget::deleteCursor);
        menu.addSeparator();
    }
    if (hmi::ui::ActionRegistry* registry = hmi::ui::actionRegistryOf(this)) {
        for (const char* name : menuActions) {
            // A name the registry does not know is left out. QMenu does not take ownership of an
            // action added this way, so the shared actions outlive this menu, which goes at the
            // end of the function.
            if (QAction* action = registry->action(QLatin1String(name)))
                menu.addAction(action);
        }
    }
    connectExportAction();
    menu.exec(event->globalPos());
}

// Uses the text form of connect on purpose: moc offers exportAnnotCSV() without its defaulted
// argument, which matches triggered() and leaves the file name empty. Does nothing while the
// window has no such action, so calling it again before each menu can still make the link.
void AnnotationWidget::connectExportAction()
{
    // Made anew with each menu, and by the window before: connected once however often.
    if (QAction* exportAction = hmi::ui::actionInWindow(QLatin1String(exportActionName), this))
        connect(exportAction, SIGNAL(triggered()), this, SLOT(exportAnnotCSV()), Qt::UniqueConnection);
}

} // namespace hmi::app
