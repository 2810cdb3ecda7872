/*
 * Shows a parameter node as a tree of labels and values that can be edited in place. Two models
 * stand behind the view: the node's full tree, and a path proxy on top of it that holds chosen
 * rows. useSelection() swaps them, so code that means the rows on show asks model(), while the
 * path list is kept in the proxy whichever is shown. The folding of group rows lives in the
 * parameter tree itself: expanding and collapsing write it to a leaf, and inserted or changed rows
 * read it back.
 */
#include "widgets/paramtreeview.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/fileconfigitemmodel.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "widgets/itemdata.h"
#include "widgets/logcaught.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramvaluedelegate.h"
#include "widgets/propertypaths.h"

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSysLocker;
using hmi::param::ParamTreeModel;

namespace {

// Walks down one name per part and stops with null at the first that is missing. Empty parts are
// skipped, so "/a//b" equals "a/b", and an empty path gives the start node. The caller holds the
// tree lock.
Param* treeViewNodeAtPath(Param* node, const QString& path)
{
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        node = childNamed(node, part);
        if (!node)
            return nullptr;
    }
    return node;
}

// The Yes/No leaf that keeps the folded state of a group row; null for other rows.
hmi::param::BoolValueLeaf* treeViewExpansionLeaf(const QModelIndex& index)
{
    // A group row whose node is not a BoolValueLeaf also gives null, and its folding is then
    // neither stored nor restored.
    if (!index.data(ParamTreeModel::GroupRole).toBool())
        return nullptr;
    return dynamic_cast<hmi::param::BoolValueLeaf*>(nodeFromVariant(index.data(ParamTreeModel::NodeRole)));
}

} // namespace

ParamTreeView::ParamTreeView(QWidget* parent, const QString& name)
    : QTreeView(parent)
{
    // The name also marks this view's log lines.
    setObjectName(name);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setAnimated(true);
    setHeaderHidden(true);
    setSortingEnabled(false);
    // Folding follows single clicks (onItemClicked).
    setExpandsOnDoubleClick(false);
    // These signals come for setExpanded() calls as well as for the user's clicks, so
    // restoreExpansion() passes through the same slots.
    connect(this, &QTreeView::expanded, this, &ParamTreeView::onItemExpanded);
    connect(this, &QTreeView::collapsed, this, &ParamTreeView::onItemCollapsed);
    connect(this, &QAbstractItemView::clicked, this, &ParamTreeView::onItemClicked);

    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setAlternatingRowColors(true);
    // Lets the view take one row's height for all of them instead of measuring each.
    setUniformRowHeights(true);
    setWordWrap(true);
    setIndentation(10);
    // Only column 1, the value, gets the delegate; labels keep the default one.
    m_delegate = new ParamValueDelegate(this, rowHeight);
    setItemDelegateForColumn(1, m_delegate);

    {
        ParamSysLocker locker;
        m_model = new hmi::model::FileConfigItemModel(nullptr, this, name + QStringLiteral("_model"));
        m_model->setColumns({new hmi::param::PropertyColumn("label", tr("Parameter")),
                             new hmi::param::ValueColumn(tr("Value"))});
        m_model->setMode(1);
        m_rows = new ParamPathProxyModel(this, name + QStringLiteral("_rows"), m_model);
    }
    setModel(m_rows);
    // The view starts on the proxy; useSelection() turns the root decoration on for the full tree.
    setRootIsDecorated(false);
    // The columns share the width themselves (resizeEvent).
    header()->setStretchLastSection(false);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

ParamTreeView::~ParamTreeView() = default;

QString ParamTreeView::placeholderText()
{
    return tr("(empty)");
}

// Clearing the path makes a later setParamPath() with the former path take effect again instead of
// being skipped as unchanged. The follow flag is set first because showRoot() reads it.
void ParamTreeView::setParam(Param* node, bool selectOwningFile)
{
    m_bound = node;
    m_followOwningFile = selectOwningFile;
    m_path.clear();
    showRoot(node);
}

void ParamTreeView::setParamPath(const QString& path)
{
    if (path == m_path)
        return;
    // An empty path leads back to the node given to setParam().
    m_path = path;
    if (path.isEmpty()) {
        showRoot(m_bound);
        return;
    }
    Param* node = nullptr;
    {
        ParamSysLocker locker;
        // The path is tried below the bound node first. Only when that fails is the whole text,
        // unsplit, taken as the name of a child of the files section.
        node = treeViewNodeAtPath(m_bound, path);
        if (!node && hmi::model::FilesSection::instance())
            node = childNamed(hmi::model::FilesSection::instance(), path);
    }
    // A miss is logged, and showRoot() then gets null as the root.
    if (!node)
        logError(QStringLiteral("%1: no open file or node named %2").arg(objectName(), path));
    showRoot(node);
}

// Picks the configuration that goes with the root: a file node brings its own, another node that
// of its owning file if setParam() asked for this, and otherwise there is none. The lock covers
// only this look-up and is released before the models are changed.
void ParamTreeView::showRoot(Param* node)
{
    hmi::model::ConfigNode* config = nullptr;
    {
        ParamSysLocker locker;
        if (auto* file = qobject_cast<hmi::model::FileNode*>(node)) {
            config = file->config();
        } else if (m_followOwningFile && node) {
            try {
                config = hmi::model::findOwningFile(node)->config();
            } catch (const Exception&) {
                // A node outside every file follows no configuration.
            }
        }
    }
    m_model->setConfigNode(config);
    m_model->setRoot(node);
}

void ParamTreeView::selectParam(const QStringList& paths)
{
    m_rows->setPathList(paths);
    // The new list replaces all proxy rows, and the old current row with them, so the first row on
    // show becomes current.
    if (model()->rowCount() > 0) {
        const QModelIndex first = model()->index(0, 0);
        setCurrentIndex(first);
        scrollTo(first);
    }
}

void ParamTreeView::addParams(const QStringList& paths)
{
    // New entries go to the end, so an earlier top-level row keeps its number: row 2 of 3 is still
    // row 2 of 5 after two more appear. The checks below skip this when nothing was current, the
    // full tree is on show or the row no longer exists.
    const int current = currentIndex().row();
    m_rows->appendPaths(paths);
    if (current >= 0 && model() == m_rows && current < m_rows->rowCount())
        setCurrentIndex(m_rows->index(current, 0));
}

QStringList ParamTreeView::selectedParamPaths() const
{
    return m_rows->pathList();
}

void ParamTreeView::useSelection(bool on)
{
    // Setting a model again would drop the selection and the expanded rows, so an unchanged choice
    // returns early.
    if (on == usesSelection())
        return;
    if (on)
        setModel(m_rows);
    else
        setModel(m_model);
    setRootIsDecorated(!on);
}

bool ParamTreeView::usesSelection() const
{
    // The model on show is itself the state; there is no separate flag to keep in step.
    return model() == m_rows;
}

Param* ParamTreeView::rootParam() const
{
    return m_model->rootNode();
}

bool ParamTreeView::isGroupRow(const QModelIndex& index) const
{
    try {
        ParamSysLocker locker;
        const Param* node = nodeFromVariant(index.data(ParamTreeModel::NodeRole));
        // Decided by the node's EditablePreference flag, whereas treeViewExpansionLeaf() goes by
        // GroupRole.
        return node && (node->flags() & Param::EditablePreference);
    } catch (const std::exception& e) {
        // Exceptions stop here because Qt's event handling, from which this is reached, does not
        // support them passing through.
        logCaught(objectName(), "isGroupRow", e);
        return false;
    }
}

bool ParamTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // No trigger, whether double click or key, opens an editor on a group row; a click folds it
    // instead.
    if (index.isValid() && isGroupRow(index))
        return false;
    return QTreeView::edit(index, trigger, event);
}

void ParamTreeView::onItemClicked(const QModelIndex& index)
{
    // QTreeView keeps the expanded state for column 0, so a click on the value cell has to be led
    // back to the label cell.
    const QModelIndex row = index.sibling(index.row(), 0);
    if (isGroupRow(index))
        setExpanded(row, !isExpanded(row));
    else if (model()->flags(index) & Qt::ItemIsEditable)
        edit(index);
}

// Does nothing for rows without a folding leaf. It takes the lock itself, so callers need not hold
// it.
void ParamTreeView::storeExpansion(const QModelIndex& index, bool expanded)
{
    try {
        ParamSysLocker locker;
        if (hmi::param::BoolValueLeaf* leaf = treeViewExpansionLeaf(index))
            leaf->setValue(expanded);
    } catch (const std::exception& e) {
        logCaught(objectName(), "storeExpansion", e);
    }
}

void ParamTreeView::onItemExpanded(const QModelIndex& index)
{
    storeExpansion(index, true);
    // Only the current row scrolls, so restoring other rows does not move the view. The last child
    // is brought into view first and the row itself second, so the row wins when both do not fit.
    // With 3 children last is 2; without children it is -1 and that step is skipped.
    if (index == currentIndex()) {
        const int last = model()->rowCount(index) - 1;
        if (last >= 0)
            scrollTo(model()->index(last, 0, index));
        scrollTo(index);
    }
}

void ParamTreeView::onItemCollapsed(const QModelIndex& index)
{
    storeExpansion(index, false);
}

// Applies the stored folding to the rows first to last, both included. A row without a leaf, or
// whose leaf cannot be read, keeps the state it has.
void ParamTreeView::restoreExpansion(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, parent);
        bool expanded = false;
        try {
            // Ends with the try block: setExpanded() below leads to storeExpansion(), which takes
            // the lock on its own.
            ParamSysLocker locker;
            const hmi::param::BoolValueLeaf* leaf = treeViewExpansionLeaf(index);
            if (!leaf)
                continue;
            expanded = leaf->value();
        } catch (const std::exception& e) {
            logCaught(objectName(), "restoreExpansion", e);
            continue;
        }
        // Touching only rows that differ avoids signals, and so writes to the leaf, for a state
        // that already matches.
        if (isExpanded(index) != expanded)
            setExpanded(index, expanded);
    }
    // Folding rows above the current one shifts it, so it is brought back into view.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void ParamTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // The base class goes first, since it has to know the new rows before they can be expanded.
    QTreeView::rowsInserted(parent, start, end);
    restoreExpansion(parent, start, end);
}

void ParamTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    // The leaf can change without a click in this view, and this makes the folding follow it.
    // Indexes of a model that is not on show are ignored.
    if (topLeft.isValid() && topLeft.model() == model())
        restoreExpansion(topLeft.parent(), topLeft.row(), bottomRight.row());
}

void ParamTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    announceItem(current);
    // When the current row becomes invalid the last value text is kept, for currentText() to fall
    // back on.
    if (current.isValid())
        m_currentValueText = current.sibling(current.row(), 1).data().toString();
    QTreeView::currentChanged(current, previous);
}

void ParamTreeView::announceItem(const QModelIndex& index)
{
    QString text;
    if (index.isValid()) {
        try {
            ParamSysLocker locker;
            if (const Param* node = nodeFromVariant(index.data(ParamTreeModel::NodeRole)))
                text = node->infoText();
        } catch (const std::exception& e) {
            logCaught(objectName(), "announceItem", e);
        }
    }
    // Sent in every case: no row, no node or a failed read gives an empty text, which replaces the
    // help of the row before.
    emit signalHelpWanted(text);
}

bool ParamTreeView::selectByText(const QString& text)
{
    const QModelIndex start = model()->index(0, 0);
    if (!start.isValid())
        return false;
    // match() looks in the start index's column, so the text is compared with labels, not values.
    // It descends into children and stops at the first hit.
    const QModelIndexList hits = model()->match(start, Qt::DisplayRole, text, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    if (hits.isEmpty())
        return false;
    const QModelIndex row = hits.first().sibling(hits.first().row(), 0);
    setCurrentIndex(row);
    scrollTo(row);
    return true;
}

// Three sources in order: a text still waiting for the focus, the current row's value, and the
// value remembered by currentChanged() when that is empty.
QString ParamTreeView::currentText() const
{
    if (!m_pendingText.isEmpty())
        return m_pendingText;
    const QModelIndex current = currentIndex();
    const QString shown = current.isValid() ? current.sibling(current.row(), 1).data().toString() : QString();
    return shown.isEmpty() ? m_currentValueText : shown;
}

// Searches the shown model from its first row, children included. An empty model gives an invalid
// index, so allItemsValid() is then true and firstInvalidMessage() empty.
QModelIndex ParamTreeView::firstInvalidRow() const
{
    const QModelIndex start = model()->index(0, 0);
    if (!start.isValid())
        return QModelIndex();
    const QModelIndexList hits =
        model()->match(start, ParamTreeModel::ValidRole, QVariant(false), 1, Qt::MatchExactly | Qt::MatchRecursive);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

bool ParamTreeView::allItemsValid() const
{
    return !firstInvalidRow().isValid();
}

QString ParamTreeView::firstInvalidMessage() const
{
    const QModelIndex row = firstInvalidRow();
    return row.isValid() ? row.data(ParamTreeModel::ValidationMessageRole).toString() : QString();
}

bool ParamTreeView::selectPrevious()
{
    // moveCursor() works out the row above as the Up key would. The result is true even if the
    // current row stays the same.
    setCurrentIndex(moveCursor(QAbstractItemView::MoveUp, Qt::NoModifier));
    return true;
}

bool ParamTreeView::selectNext()
{
    setCurrentIndex(moveCursor(QAbstractItemView::MoveDown, Qt::NoModifier));
    return true;
}

bool ParamTreeView::hasRows() const
{
    // Counts the rows on show: with the proxy this can be false while the full tree has rows.
    return model()->rowCount() > 0;
}

void ParamTreeView::editCurrent()
{
    if (hasRows())
        edit(currentIndex());
}

void ParamTreeView::resizeEvent(QResizeEvent* event)
{
    // The scroll bar's room is kept, so that the columns do not jump when it comes.
    const int width = contentsRect().width() - verticalScrollBar()->sizeHint().width();
    // Without a model the count is 0 and no width is set.
    const int columns = model() ? model()->columnCount() : 0;
    if (columns == 1) {
        setColumnWidth(0, width);
    } else if (columns == 2) {
        setColumnWidth(0, width / 2);
        // The second column takes what is left, so an odd pixel is not lost: a width of 301 gives
        // 150 and 151.
        setColumnWidth(1, width - columnWidth(0));
    }
    QTreeView::resizeEvent(event);
}

void ParamTreeView::focusInEvent(QFocusEvent* event)
{
    // A waiting text is used once: it selects its row and is then cleared, so the next focus
    // leaves the selection alone.
    if (!m_pendingText.isEmpty()) {
        selectByText(m_pendingText);
        m_pendingText.clear();
    }
    // Gives the keyboard a row to start from if there is still none.
    if (!currentIndex().isValid() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
    announceItem(currentIndex());
    QTreeView::focusInEvent(event);
}

void ParamTreeView::paintEvent(QPaintEvent* event)
{
    // The base class paints only when there are rows; otherwise the placeholder is drawn in its
    // place.
    if (model() && model()->rowCount() > 0) {
        QTreeView::paintEvent(event);
        return;
    }
    event->accept();
    // Paint events of a scroll area belong to its viewport, so the painter has to open on that and
    // not on the view.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Inactive, QPalette::Text), 1));
    QFont italic = font();
    italic.setItalic(true);
    italic.setWeight(QFont::Normal);
    painter.setFont(italic);
    painter.drawText(viewport()->rect(), Qt::AlignCenter, placeholderText());
}

} // namespace hmi::widgets
