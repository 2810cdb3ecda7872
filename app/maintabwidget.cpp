/*
 * Keeps the sheets as tabs and carries out the window's sheet commands on the current one. Every
 * change of tab passes through slotTabChanged, which uses m_previousIndex to deactivate the sheet
 * left behind before it activates the new one. Adding and removing go through slotAddTab and
 * slotRemoveTab, which keep the count between one and the maximum and refresh the actions and
 * close buttons. Layouts are loaded by reducing the tabs to one cleared sheet and filling up from
 * there; they are written by documentOf, which combines the open files with each sheet's
 * description of itself.
 */
#include "app/maintabwidget.h"

#include "app/sheet.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"
#include "ui/usererrortext.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

namespace hmi::app {

using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutEntry;
using hmi::layout::LayoutSheet;
using hmi::layout::LayoutItemRecord;
using hmi::param::ParamSysLocker;

MainTabWidget::MainTabWidget(QWidget* parent) : QTabWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTabWidget::currentChanged, this, &MainTabWidget::slotTabChanged);
    connectCommands();
    // No sheet was shown before: widget(-1) is null, so the first tab change deactivates nothing.
    m_previousIndex = -1;
    auto* corner = new QToolButton(this);
    // The button takes its icon and its enabled state from the action, so updateActions also
    // disables the button at the limit.
    if (QAction* add = hmi::ui::actionInWindow(QStringLiteral("layout_addTabSheet"), this))
        corner->setDefaultAction(add);
    setCornerWidget(corner, Qt::TopRightCorner);
    setTabsClosable(true);
    connect(this, &QTabWidget::tabCloseRequested, this, &MainTabWidget::slotRequestDeleteSheet);
    setMovable(true);
}

MainTabWidget::~MainTabWidget()
{
    // The sheets go after this part of the widget, saying so on the way: no longer to it.
    for (int i = 0; i < count(); ++i) {
        if (Sheet* page = sheet(i))
            disconnect(page, nullptr, this, nullptr);
    }
}

void MainTabWidget::connectCommands()
{
    const struct
    {
        const char* name;
        void (MainTabWidget::*slot)();
    } commands[] = {
        {"layout_addTabSheet", &MainTabWidget::slotAddTab},
        {"layout_copyTabSheet", &MainTabWidget::slotCopyTab},
        {"layout_clearTabSheet", &MainTabWidget::slotClearSheet},
        {"layout_removeTabSheet", &MainTabWidget::slotDeleteSheet},
        {"layout_renameTabSheet", &MainTabWidget::slotRenameSheet},
        {"layout_saveSheet", &MainTabWidget::slotSaveSheet},
    };
    // Queued, so a slot runs from the event loop once the trigger has returned, and a command that
    // deletes a sheet or opens a dialog does not run inside the menu or button that started it. A
    // name without an action in the window is skipped.
    for (const auto& command : commands) {
        if (QAction* action = hmi::ui::actionInWindow(QLatin1String(command.name), this))
            connect(action, &QAction::triggered, this, command.slot, Qt::QueuedConnection);
    }
}

Sheet* MainTabWidget::sheet(int index) const
{
    return qobject_cast<Sheet*>(widget(index));
}

Sheet* MainTabWidget::currentSheet() const
{
    return sheet(currentIndex());
}

void MainTabWidget::updateActions()
{
    hmi::ui::setActionEnabledInWindow(QStringLiteral("layout_addTabSheet"), this, count() < maximumSheets);
    hmi::ui::setActionEnabledInWindow(QStringLiteral("layout_copyTabSheet"), this, count() < maximumSheets);
    hmi::ui::setActionEnabledInWindow(QStringLiteral("layout_clearTabSheet"), this, count() < maximumSheets);
    // One sheet has to stay; slotRemoveTab keeps the same rule for callers that do not come
    // through the action.
    hmi::ui::setActionEnabledInWindow(QStringLiteral("layout_removeTabSheet"), this, count() > 1);
}

// Disables the tabs' close buttons while a single sheet is left, since slotRemoveTab would refuse
// the request.
void MainTabWidget::updateTabCloseButtons()
{
    for (int i = 0; i < count(); ++i) {
        if (QWidget* button = tabBar()->tabButton(i, QTabBar::RightSide))
            button->setEnabled(count() > 1);
    }
}

void MainTabWidget::slotAddTab()
{
    if (count() >= maximumSheets)
        return;
    const QString name = tr("Sheet %1").arg(count() + 1);
    auto* added = new Sheet(this, name);
    // Connected before the tab is added: becoming current activates the sheet through
    // slotTabChanged, and what it emits then is already passed on.
    connect(added, &Sheet::signalCursorChanged, this, &MainTabWidget::signalCursorChanged);
    connect(added, &Sheet::signalViewChanged, this, &MainTabWidget::signalViewChanged);
    connect(added, &Sheet::signalAnnotationListChanged, this, &MainTabWidget::signalAnnotationListChanged);
    setCurrentIndex(addTab(added, name));
    updateActions();
    updateTabCloseButtons();
}

void MainTabWidget::slotTabChanged()
{
    if (Sheet* previous = sheet(m_previousIndex))
        previous->setActive(false);
    // Empty names tell the listeners that the old sheet's cursor and view no longer count. They go
    // out before the new sheet is activated, so that they cannot wipe out what it announces.
    emit signalCursorChanged(QString(), QString());
    emit signalViewChanged(QString(), QString());
    m_previousIndex = currentIndex();
    if (Sheet* current = sheet(m_previousIndex)) {
        current->updateSplitActions();
        current->setActive(true);
        current->slotUpdateAnnotation();
    }
}

void MainTabWidget::slotRemoveTab(int index)
{
    if (index < 0 || index >= count() || count() <= 1)
        return;
    // Fetched before removeTab, after which the index names another page or none.
    Sheet* removed = sheet(index);
    if (removed)
        removed->setActive(false);
    removeTab(index);
    if (index < m_previousIndex || m_previousIndex >= count())
        --m_previousIndex;
    if (removed) {
        // removeTab only takes the page out and does not delete it. Events still queued for the
        // sheet are delivered while it exists, since its destruction would drop them.
        QApplication::sendPostedEvents(removed, 0);
        delete removed;
    }
    updateActions();
    updateTabCloseButtons();
    // Emitted by hand so that slotTabChanged also runs when the removal itself did not announce a
    // change; it activates the sheet now shown and refreshes its split actions and annotations.
    emit currentChanged(currentIndex());
}

void MainTabWidget::slotRemoveTab()
{
    if (count() > 1)
        slotRemoveTab(currentIndex());
}

void MainTabWidget::slotDeleteSheet()
{
    slotRequestDeleteSheet(currentIndex());
}

void MainTabWidget::slotClearSheet()
{
    slotRequestClearSheet(currentIndex());
}

void MainTabWidget::slotRequestDeleteSheet(int index)
{
    if (index < 0 || index >= count())
        return;
    // An empty sheet has nothing to lose and goes without a question.
    if (sheet(index) && sheet(index)->isEmpty()) {
        slotRemoveTab(index);
        return;
    }
    if (askQuestion(tr("Do you really want to delete sheet \"%1\" ?").arg(tabText(index))) == MessageYes)
        slotRemoveTab(index);
}

void MainTabWidget::slotRequestClearSheet(int index)
{
    if (index < 0 || index >= count())
        return;
    if (askQuestion(tr("Do you really want to clear sheet \"%1\" ?").arg(tabText(index))) == MessageYes)
        slotClearTab(index);
}

void MainTabWidget::slotClearTab(int index)
{
    if (Sheet* cleared = sheet(index))
        cleared->clear();
}

void MainTabWidget::slotRenameSheet()
{
    if (count() == 0)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Rename sheet"));
    dialog.setLabelText(tr("Enter the new name:"));
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(tabText(currentIndex()));
    // An empty name counts as a cancel. Only the tab's text changes, and documentOf takes the
    // sheet's name from there.
    if (dialog.exec() == QDialog::Accepted && !dialog.textValue().isEmpty())
        setTabText(currentIndex(), dialog.textValue());
}

void MainTabWidget::slotCopyTab()
{
    // Taken before slotAddTab, which makes the new sheet the current one.
    Sheet* source = currentSheet();
    slotAddTab();
    // The copy of an empty sheet is just the new empty sheet.
    if (!source || source->isEmpty())
        return;
    try {
        // Through the written form, as a layout file would carry it: the copy shares
        // nothing with the source, the links between its cursors included.
        HLayoutDoc copy;
        copy.loadXml(source->toLayoutDoc().toXml());
        const ScopedUpdatesOff updatesOff(this);
        // The written document holds the source sheet alone, hence the entry 0.
        currentSheet()->loadSheetEntry(copy, 0);
    } catch (const Exception& e) {
        showMessageBox(MessageCritical, tr("Error copying sheet: %1").arg(hmi::ui::userErrorText(e.message())), tr("Error copying sheet"));
    }
}

void MainTabWidget::resetSheets()
{
    // Removes from the end, so the remaining indexes do not shift. The first sheet is cleared, not
    // removed, because slotRemoveTab refuses the last one.
    while (count() >= 2)
        slotRemoveTab(count() - 1);
    if (Sheet* first = sheet(0))
        first->clear();
    updateTabCloseButtons();
}

void MainTabWidget::applyLayoutDoc(const HLayoutDoc& doc)
{
    // A document without windows leaves the present sheets untouched; otherwise only its first
    // window is used.
    if (doc.windows.isEmpty())
        return;
    resetSheets();
    const QVector<LayoutSheet>& sheets = doc.windows.first();
    for (int i = 0; i < sheets.size() && i < maximumSheets; ++i) {
        // After the reset one sheet is left and serves as the first. Each later one is appended,
        // so its tab index equals i.
        if (i != 0)
            slotAddTab();
        setTabText(i, sheets.at(i).name);
        if (Sheet* target = sheet(i))
            target->loadSheetEntry(doc, i);
    }
    if (sheets.size() > maximumSheets)
        logError(QStringLiteral("The layout has %1 sheets; those after the first %2 were not loaded")
                     .arg(sheets.size())
                     .arg(maximumSheets));
    setCurrentIndex(0);
}

HLayoutDoc MainTabWidget::sessionLayout(const QString& fileId) const
{
    // Only this file gets an entry; documentOf writes the panes of other files as empty ones.
    return documentOf({fileId});
}

HLayoutDoc MainTabWidget::sessionDoc() const
{
    QStringList ids;
    // Held until documentOf has returned, so that the ids gathered here still name open files when
    // it looks them up; it throws for an id it cannot find.
    ParamSysLocker locker;
    if (model::FilesSection* files = model::FilesSection::instance()) {
        for (hmi::param::Param* element : files->children())
            ids << element->objectName();
    }
    return documentOf(ids);
}

namespace {

LayoutItemRecord emptyRecordOf(int paneId)
{
    // Only the pane's id is carried over, so the pane keeps its place in the sheet while its file
    // and content are dropped.
    LayoutItemRecord record(paneId);
    record.itemKind = hmi::layout::layoutKindName(hmi::layout::LayoutKind::DefaultItem);
    return record;
}

} // namespace

HLayoutDoc MainTabWidget::documentOf(const QStringList& fileIds) const
{
    HLayoutDoc doc;
    doc.kind = HLayoutDoc::SessionLayout;
    ParamSysLocker locker;
    model::FilesSection* files = model::FilesSection::instance();
    for (const QString& id : fileIds) {
        auto* file = files ? dynamic_cast<model::FileNode*>(files->tryChild(id)) : nullptr;
        // A missing files section is treated like an unknown id, so either one ends the whole
        // document with an exception.
        if (!file)
            throw Exception(tr("No open file has the id %1").arg(id), NotFoundError);
        LayoutEntry entry;
        entry.fileId = file->objectName();
        entry.filePath = file->value().filePath();
        const QList<hmi::param::Param*> scans = file->config()->scans()->children();
        entry.scanCount = scans.size();
        for (int i = 0; i < scans.size(); ++i) {
            model::ScanNode* scan = model::scanOf(scans.at(i));
            // Keyed by the scan's position among its siblings; -1 marks a child that is not a scan
            // node.
            entry.scanKinds.insert(i, scan ? int(scan->kind().value()) : -1);
        }
        doc.files.append(entry);
    }
    doc.windows.append(QVector<LayoutSheet>());
    for (int i = 0; i < count(); ++i) {
        LayoutSheet described = sheet(i)->describeLayout();
        described.name = tabText(i);
        // A pane of a file the document has no entry for is written as an empty pane.
        for (LayoutItemRecord& record : described.items) {
            // A record without a file id belongs to no file and is kept as it is.
            if (!record.fileId.isEmpty() && !fileIds.contains(record.fileId))
                record = emptyRecordOf(record.paneId);
        }
        doc.windows.last().append(described);
    }
    // The finishing pass of the collection counts scans from the items; the entries
    // already say what the configurations hold.
    const QVector<LayoutEntry> entries = doc.files;
    doc.collectCursorLinks();
    doc.files = entries;
    return doc;
}

void MainTabWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The event's position is relative to this widget, while tabAt expects the tab bar's
    // coordinates. A click beside the tabs gives -1 and opens no menu.
    const int index = tabBar()->tabAt(tabBar()->mapFrom(this, event->pos()));
    if (index < 0)
        return;
    // The commands act on the current sheet, so the clicked tab has to become current before one
    // of them is chosen.
    setCurrentIndex(index);
    QMenu menu(this);
    for (const char* name : {"layout_addTabSheet", "layout_copyTabSheet", "layout_renameTabSheet", "layout_clearTabSheet",
                             "layout_removeTabSheet", "", "layout_saveSheet"}) {
        if (!*name)
            menu.addSeparator();
        else if (QAction* action = hmi::ui::actionInWindow(QLatin1String(name), const_cast<MainTabWidget*>(this)))
            menu.addAction(action);
    }
    menu.exec(event->globalPos());
}

} // namespace hmi::app
