/*
 * Runs one tab page: a tree of panes in a single box layout, linking the window's actions to the
 * current pane. Signals of the root pane drive it: focus changes update m_currentPane and the
 * remembered cursor and are passed on as view and cursor signals, while load requests arrive
 * queued. setActive(true) ties the window's commands to this sheet, and setActive(false) has to
 * undo that, or a command would still reach a sheet that is no longer in front. Tree nodes are
 * looked up under a ParamSysLocker, which is released before the sheet's own signals go out.
 */
#include "app/sheet.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/layoutitem.h"
#include "layout/layoutkinds.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"
#include "ui/currentfileid.h"
#include "widgets/propertypaths.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::layout::ChildSheet;
using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutFrameBase;
using hmi::layout::LayoutItem;
using hmi::layout::LayoutSheet;
using hmi::layout::StLayoutContext;

namespace {

constexpr int maximizedStretch = 5;

using SheetSlot = void (Sheet::*)();

// Pairs the name of a window action with the slot it runs. setActive walks the same table to
// connect and to disconnect, so a command added here is covered both ways.
struct SheetCommand
{
    const char* name;
    SheetSlot slot;
};

// The command that draws a horizontal dividing line stacks the panes.
const SheetCommand sheetCommands[] = {
    {"layout_splitHor", &Sheet::slotVerticalSplitter},
    {"layout_splitVert", &Sheet::slotHorizontalSplitter},
    {"layout_deleteArea", static_cast<SheetSlot>(&Sheet::slotDeleteSplitter)},
    {"report_createreport", &Sheet::slotCreateReport},
    {"export_generate", &Sheet::slotCreateCSV},
};

// The cursor's focus is its highlight flag: the views draw the focused cursor highlighted.
// Call under the tree lock; false when the file or the cursor is not there.
bool setCursorFocus(const QString& fileId, const QString& cursorId, bool focused)
{
    // The cast gives null both for a missing node and for one that isn't a cursor.
    auto* cursor = dynamic_cast<hmi::model::CursorNode*>(hmi::widgets::findCursorNode(fileId, cursorId));
    if (!cursor)
        return false;
    cursor->extraFlag1.setValue(focused);
    return true;
}

// The file's annotation list; null when the file is not open. Call under the tree lock.
hmi::param::ListParam* annotationListOf(const QString& fileId)
{
    auto* file = qobject_cast<model::FileNode*>(hmi::widgets::openFileNode(fileId));
    model::FileWorkerNode* worker = file ? file->worker() : nullptr;
    return worker ? worker->itemsB : nullptr;
}

} // namespace

Sheet::Sheet(QWidget* parent, const QString& name)
    : QWidget(parent)
    , m_layout(new QVBoxLayout)
    , m_tree(this)
{
    setObjectName(name);
    m_tree.setObjectName(QStringLiteral("tree_") + name);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(&m_tree.root());
    setLayout(m_layout);
    ChildSheet* root = &m_tree.root();
    connect(root, &ChildSheet::signalContentGotFocus, this, &Sheet::slotContentGotFocus);
    connect(root, &ChildSheet::signalContentFocusOut, this, &Sheet::slotContentFocusOut);
    // Queued, so the load starts from the event loop after the emitting pane's code has returned;
    // loading changes panes, possibly that very one. qOverload picks the version that takes a
    // sheet index.
    connect(root, &ChildSheet::signalLoadLayout, this,
            qOverload<int, const QString&, const StLayoutContext&, int>(&Sheet::slotLoadLayout), Qt::QueuedConnection);
    connect(root, &ChildSheet::signalCursorGotFocus, this, &Sheet::slotCursorGotFocus);
    connect(root, &ChildSheet::signalCursorListChanged, this, &Sheet::slotUpdateAnnotation);
    connect(root, &ChildSheet::signalMinMaxEvent, this, &Sheet::executeMinMax);
    connect(root, &ChildSheet::signalUnmaximize, this, &Sheet::slotUnmaximize);
}

Sheet::~Sheet()
{
    // Sent from the destructor's body, while the sheet's members still exist, so that listeners
    // drop the annotations it listed.
    emit signalAnnotationListChanged(QStringList());
}

// Counts the leaves of the tree afresh on each call, so there is no stored number to keep in step
// with splits and closes.
int Sheet::paneCount()
{
    int count = 0;
    for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&m_tree.root()); !leaf.atEnd(); ++leaf)
        ++count;
    return count;
}

// A frame may hold no item, so the result can be null even though the pane has content.
LayoutItem* Sheet::innerItemOf(ChildSheet* pane)
{
    LayoutItem* item = pane ? pane->content() : nullptr;
    if (item && item->isFrame())
        return static_cast<LayoutFrameBase*>(item)->item();
    return item;
}

bool Sheet::isEmpty()
{
    const QString empty = hmi::layout::layoutKindName(hmi::layout::LayoutKind::DefaultItem);
    for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&m_tree.root()); !leaf.atEnd(); ++leaf) {
        LayoutItem* item = innerItemOf(*leaf);
        // A pane without content counts as empty, but a frame with no item inside counts as
        // content and makes the sheet not empty.
        if ((*leaf)->content() && (!item || item->kind() != empty))
            return false;
    }
    return true;
}

void Sheet::clear()
{
    // A maximised item sits in the sheet's layout instead of its pane, so it goes back before
    // panes are closed.
    if (m_maximized)
        setMaximized(m_maximizedPane, false);
    // The loop ends only if each forced close takes a pane away; the call after it closes the
    // content of the last pane.
    while (paneCount() >= 2)
        slotDeleteSplitter(true);
    slotDeleteSplitter(true);
    emit signalAnnotationListChanged(QStringList());
}

void Sheet::updateSplitActions()
{
    // Splitting is on for 1 to 23 panes and off at 24; deleting an area needs at least two.
    const int panes = paneCount();
    hmi::ui::setActionEnabledInWindow(QStringLiteral("layout_splitHor"), this, panes < maxPanes);
    hmi::ui::setActionEnabledInWindow(QStringLiteral("layout_splitVert"), this, panes < maxPanes);
    hmi::ui::setActionEnabledInWindow(QStringLiteral("layout_deleteArea"), this, panes > 1);
}

void Sheet::setActive(bool active)
{
    m_active = active;
    for (const SheetCommand& command : sheetCommands) {
        QAction* action = hmi::ui::actionInWindow(QLatin1String(command.name), this);
        if (!action)
            continue;
        // setActive(true) may run again on an active sheet, as at the end of slotLoadLayout.
        // Without UniqueConnection each repeat would add a connection and one click would split
        // several times.
        if (active)
            connect(action, &QAction::triggered, this, command.slot,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        else
            disconnect(action, &QAction::triggered, this, command.slot);
    }
    if (active)
        updateSplitActions();
    ChildSheet* pane = m_currentPane;
    // Without a current pane, as just after loadSheetEntry, the commands are connected but no view
    // or cursor is announced.
    if (!pane || !pane->content())
        return;
    // The pane's outer content, which may be a frame, is activated; the ids announced below come
    // from the item inside it.
    pane->content()->setActive(active);
    LayoutItem* item = innerItemOf(pane);
    if (!item)
        return;
    emit signalCursorChanged(item->fileId(), item->cursorId());
    emit signalViewChanged(item->fileId(), item->viewId());
}

void Sheet::split(Qt::Orientation orientation)
{
    // The limit is checked here too, since the slots are public and can be called without going
    // through the disabled actions.
    if (paneCount() < maxPanes)
        m_tree.currentPane()->split(orientation);
    updateSplitActions();
}

void Sheet::slotHorizontalSplitter()
{
    split(Qt::Horizontal);
}

void Sheet::slotVerticalSplitter()
{
    split(Qt::Vertical);
}

void Sheet::slotDeleteSplitter(bool force)
{
    ChildSheet* pane = m_tree.currentPane();
    // Unless forced, a pane with content is closed only when that content's acceptsDrop() is true.
    if (force || !pane->content() || pane->content()->acceptsDrop())
        pane->closeContent();
    updateSplitActions();
}

// QAction::triggered carries a bool, which the other overload would take as force; the command
// table therefore connects this one.
void Sheet::slotDeleteSplitter()
{
    slotDeleteSplitter(false);
}

void Sheet::slotContentGotFocus(LayoutItem* item, uint /*uuid*/)
{
    updateSplitActions();
    if (LayoutItem* shown = innerItemOf(m_tree.currentPane()))
        emit signalViewChanged(shown->fileId(), shown->viewId());
    // Remembered for setActive, which announces this pane's item when the sheet is activated
    // again. Splitting and deleting ask m_tree.currentPane() instead.
    m_currentPane = m_tree.paneOf(item);
}

void Sheet::slotCursorGotFocus(const QString& cursorId)
{
    LayoutItem* item = innerItemOf(m_tree.currentPane());
    const QString fileId = item ? item->fileId() : QString();
    try {
        hmi::param::ParamSysLocker locker;
        hmi::param::ListParam* annotations = annotationListOf(fileId);
        if (!annotations)
            return;
        // The cursor's id is looked up in the file's annotation list, and exactly one of the two
        // delete actions is enabled by the outcome.
        const bool annotation = hmi::widgets::childNamed(annotations, cursorId) != nullptr;
        hmi::ui::setActionEnabledInWindow(QStringLiteral("annotation_delete"), this, annotation);
        hmi::ui::setActionEnabledInWindow(QStringLiteral("cursor_delete"), this, !annotation);
        // If the new cursor isn't found, the old one keeps its highlight and its place as the
        // remembered cursor, and no signal is sent.
        if (!setCursorFocus(fileId, cursorId, true))
            return;
        // The old highlight goes only if the id or the file differs; otherwise the flag just set
        // would be cleared again. Moving from "c1" of file "f1" to "c1" of file "f2" still clears
        // the first.
        if (!m_cursorId.isEmpty() && (m_cursorId != cursorId || m_cursorFileId != fileId))
            setCursorFocus(m_cursorFileId, m_cursorId, false);
    } catch (const Exception& e) {
        logError(QStringLiteral("Sheet::slotCursorGotFocus: ") + e.message());
        return;
    }
    // Told once the lock is free: the docks that hear it read the tree themselves.
    emit signalCursorChanged(fileId, cursorId);
    // Stored after the signal, so a directly connected listener that calls focusedCursorId() still
    // gets the previous cursor.
    m_cursorId = cursorId;
    m_cursorFileId = fileId;
}

void Sheet::slotContentFocusOut(LayoutItem* /*item*/, uint /*uuid*/)
{
    if (m_cursorId.isEmpty() || m_cursorFileId.isEmpty())
        return;
    try {
        hmi::param::ParamSysLocker locker;
        setCursorFocus(m_cursorFileId, m_cursorId, false);
    } catch (const Exception& e) {
        logDebug(QStringLiteral("Sheet::slotContentFocusOut: ") + e.message());
    }
}

// Collects the view ids of the panes first, then takes the lock and keeps the annotations whose
// view is among them. Without a current file or its annotation list the result is empty.
QStringList Sheet::annotationList(bool paths)
{
    const QString fileId = hmi::ui::currentFileIdOf(this);
    if (fileId.isEmpty())
        return {};
    QStringList viewIds;
    for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&m_tree.root()); !leaf.atEnd(); ++leaf) {
        if (LayoutItem* item = (*leaf)->content())
            viewIds << item->viewId();
    }
    QStringList list;
    hmi::param::ParamSysLocker locker;
    hmi::param::ListParam* annotations = annotationListOf(fileId);
    if (!annotations)
        return {};
    for (hmi::param::Param* child : annotations->children()) {
        auto* cursor = dynamic_cast<model::CursorNode*>(child);
        model::ViewNode* view = cursor ? cursor->view() : nullptr;
        // A child that isn't a cursor, or a cursor without a view, is left out.
        if (view && viewIds.contains(view->objectName()))
            list << (paths ? child->path() : child->objectName());
    }
    return list;
}

void Sheet::slotUpdateAnnotation()
{
    emit signalAnnotationListChanged(annotationList(true));
}

LayoutSheet Sheet::describeLayout()
{
    return m_tree.toLayoutSheet();
}

HLayoutDoc Sheet::toLayoutDoc()
{
    return m_tree.toLayoutDoc();
}

void Sheet::loadSheetEntry(const HLayoutDoc& doc, int index)
{
    if (doc.windows.isEmpty() || index < 0 || index >= doc.windows.first().size())
        return;
    // The tree is given a copy of the document, not the caller's own.
    HLayoutDoc copy = doc;
    LayoutSheet sheet = copy.windows.first().at(index);
    StLayoutContext context;
    context.fileId = hmi::ui::currentFileIdOf(this);
    // The load rebuilds the panes, so the old current pane no longer counts; the next focus event
    // sets a new one.
    m_currentPane = nullptr;
    try {
        m_tree.loadSheet(copy, sheet, context);
    } catch (const Exception& e) {
        // A layout or session from elsewhere may name an item this program cannot make:
        // what was built until then stays, as for a dropped layout, and the session or
        // file that carried it goes on opening.
        logError(QStringLiteral("Sheet::loadSheetEntry: ") + e.message());
        showMessageBox(QMessageBox::Warning, tr("The layout could not be loaded completely: %1").arg(e.message()),
                       tr("Unable to load layout"));
    }
    // Also runs after a failed load, because the panes built until then may show annotations.
    slotUpdateAnnotation();
}

bool Sheet::readLayout(HLayoutDoc& doc, const QString& layoutFile, const StLayoutContext& context)
{
    if (layoutFile.isEmpty()) {
        try {
            // The layout text belongs to a node of the tree, so it is read under the lock; a
            // layout file on disk needs none.
            hmi::param::ParamSysLocker locker;
            doc.loadXml(model::FilesSection::openFile(context.fileId)->secondBlock().value());
        } catch (const Exception& e) {
            logError(QStringLiteral("Sheet::slotLoadLayout: ") + e.message());
            return false;
        }
        return true;
    }
    try {
        doc.loadFile(layoutFile);
    } catch (const Exception& e) {
        logCritical(QStringLiteral("The layout is malformed in Sheet::slotLoadLayout: ") + e.message());
        return false;
    }
    return true;
}

// Loads in stages, each of which can end it: find the pane, read the document, check the index and
// the pane limit, fit the scans. The panes are touched only after all of these have passed, so a
// refusal leaves the sheet as it was.
void Sheet::slotLoadLayout(int paneId, const QString& layoutFile, const StLayoutContext& context, int sheetIndex)
{
    // A queued call: the pane may have gone with a file's close in between.
    ChildSheet* target = m_tree.findPane(paneId);
    if (!target)
        return;
    const ScopedUpdatesOff updatesOff(this);
    HLayoutDoc doc;
    if (!readLayout(doc, layoutFile, context))
        return;
    if (doc.windows.isEmpty() || sheetIndex < 0 || sheetIndex >= doc.windows.first().size()) {
        logError(QStringLiteral("Sheet::slotLoadLayout: the layout has no sheet %1").arg(sheetIndex));
        return;
    }
    LayoutSheet sheet = doc.windows.first().at(sheetIndex);
    // The target pane gives way to the loaded ones, hence the minus one. With 20 panes, a layout
    // of 5 items gives 20 - 1 + 5 = 24 and is loaded; one of 6 gives 25 and is refused.
    if (paneCount() - 1 + int(sheet.items.size()) > maxPanes) {
        showMessageBox(QMessageBox::Warning, tr("Unable to load layout: Would create too many views."),
                       tr("Unable to load layout"));
        return;
    }
    StLayoutContext loaded = context;
    try {
        // Scan ids are fitted to the file's configuration only when the context brings no mapping
        // of its own. The lock lives in this inner block, so it is free again before loadInto
        // changes the panes.
        if (context.scanMapping.isEmpty()) {
            hmi::param::ParamSysLocker locker;
            model::FileNode* file = model::FilesSection::openFile(context.fileId);
            if (!doc.reorderScanIds(0, file->config())) {
                logInfo(QStringLiteral("Could not reorder scanids to match with current config."));
                return;
            }
        }
    } catch (const hmi::param::ParamNotFoundException&) {
        // A parameter that isn't found ends the load without a log entry, unlike the other
        // exceptions.
        return;
    } catch (const Exception& e) {
        logError(QStringLiteral("Sheet::slotLoadLayout: ") + e.message());
        return;
    }
    try {
        m_tree.loadInto(target, doc, sheet, loaded);
    } catch (const Exception& e) {
        // What was built until then stays.
        logError(QStringLiteral("Sheet::slotLoadLayout: ") + e.message());
        showMessageBox(QMessageBox::Warning, tr("The layout could not be loaded completely: %1").arg(e.message()),
                       tr("Unable to load layout"));
    }
    // Reached after a partial load as well: it refreshes the split actions for the new pane count
    // and announces the current item.
    setActive(true);
}

void Sheet::slotLoadLayout(int paneId, const QString& layoutFile, const StLayoutContext& context)
{
    slotLoadLayout(paneId, layoutFile, context, 0);
}

// Swaps the pane tree and one pane's item in the same place of the box layout. While maximised,
// the item is outside its pane, yet pane->content() must still return it, since the way back finds
// it there. A call that asks for the state already in force does nothing.
void Sheet::setMaximized(ChildSheet* pane, bool on)
{
    if (!pane || on == m_maximized)
        return;
    LayoutItem* item = pane->content();
    if (!item)
        return;
    m_maximized = on;
    ChildSheet* root = &m_tree.root();
    if (on) {
        // The position is read before the removal, since indexOf gives -1 for a widget that has
        // left the layout.
        const int index = m_layout->indexOf(root);
        m_layout->removeWidget(root);
        root->hide();
        m_layout->insertWidget(index, item, maximizedStretch);
        m_maximizedPane = pane;
    } else {
        const int index = m_layout->indexOf(item);
        m_layout->removeWidget(item);
        pane->insertWidget(0, item);
        m_layout->insertWidget(index, root, maximizedStretch);
        root->show();
        m_maximizedPane = nullptr;
    }
    item->setMaximized(on);
    item->setFocus(Qt::OtherFocusReason);
}

void Sheet::executeMinMax(ChildSheet* pane)
{
    setMaximized(pane, !m_maximized);
}

void Sheet::slotUnmaximize(ChildSheet* pane)
{
    setMaximized(pane, false);
}

QPixmap Sheet::grabImage()
{
    // The tree is hidden while a pane is maximised, so the picture is taken from the item on show.
    if (m_maximized && m_maximizedPane && m_maximizedPane->content())
        return m_maximizedPane->content()->grabImage();
    return m_tree.grab();
}

void Sheet::mousePressEvent(QMouseEvent* event)
{
    if (m_maximized)
        m_pressPosition = event->pos();
    QWidget::mousePressEvent(event);
}

void Sheet::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: with a start distance of 10, a move by 6 and 4 pixels
    // starts the drag.
    if (m_maximized && !m_dragging
        && (event->pos() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const QPixmap image = grabImage();
        auto* drag = new QDrag(this);
        drag->setMimeData(createDragImageData(this, image));
        drag->setPixmap(image);
        drag->setHotSpot(event->pos());
        // drag->exec runs an event loop of its own until the drop. The flag stops further moves
        // from starting a second drag and keeps hideEvent from restoring the pane in the meantime.
        m_dragging = true;
        drag->exec(Qt::CopyAction);
        m_dragging = false;
    }
    QWidget::mouseMoveEvent(event);
}

void Sheet::hideEvent(QHideEvent* event)
{
    // The pane that is shown maximised goes back, whichever pane has the focus. Only when
    // the sheet itself is hidden, as a tab that is no longer current: a window that
    // closes hides it with everything else on its way out.
    if (m_maximized && m_maximizedPane && !m_dragging && isHidden())
        setMaximized(m_maximizedPane, false);
    QWidget::hideEvent(event);
}

// The first pane in leaf order that shows the view gets the focus; an id that no pane shows
// changes nothing.
void Sheet::focusView(const QString& viewId)
{
    for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&m_tree.root()); !leaf.atEnd(); ++leaf) {
        LayoutItem* item = (*leaf)->content();
        if (item && item->viewId() == viewId) {
            item->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace hmi::app
