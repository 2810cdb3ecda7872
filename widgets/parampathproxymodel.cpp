/*
 * Presents chosen nodes of a ParamTreeModel as a tree of its own, laid out by a list of paths
 * instead of by the source's structure. The paths are kept as PathEntry objects below m_root;
 * mapNode looks each one up in the source, and updateNode inserts or removes its row depending on
 * whether the node can be shown. An entry's row is its position among its visible siblings, or -1
 * while hidden. m_bySource leads from a source row back to the entries that name it. Source
 * signals end in refresh, which looks up all paths, or in mapNode for a single changed row.
 */
#include "widgets/parampathproxymodel.h"

#include "param/param.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"
#include "widgets/itemdata.h"

#include <QMetaMethod>
#include <QMimeData>
#include <QRegularExpression>

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSysLocker;
using hmi::param::ParamTreeModel;

namespace {

// The pieces of a group row's description around its heading and its rows' labels.
constexpr char summaryOpening[] = "<html><body>";
constexpr char summaryAfterHeading[] = "<ul>";
constexpr char summaryLinePrefix[] = "<li>";
constexpr char summaryLineSuffix[] = "</li>";
constexpr char summaryClosing[] = "</ul></body></html>";

// The key identifies a source row in m_bySource. Comparing it with the key stored in an entry also
// shows whether the entry's persistent index still stands for the same source item.
const void* sourceKeyOf(const QModelIndex& index)
{
    return index.isValid() ? index.internalPointer() : nullptr;
}

// The visible siblings before entry.
int prospectiveRow(const PathEntry* entry)
{
    // For siblings with rows 0, -1 and 1 before the entry, the result is 2: the hidden one does
    // not count.
    int row = 0;
    for (const auto& sibling : entry->parent->children) {
        if (sibling.get() == entry)
            break;
        if (sibling->row >= 0)
            ++row;
    }
    return row;
}

// Moves the rows of the visible siblings after entry by delta.
void shiftFollowing(PathEntry* entry, int delta)
{
    // Keeps visible siblings numbered without gaps. When an entry is inserted at row 1, a later
    // sibling at row 1 moves to 2; when it is removed, that sibling moves back to 1. Hidden
    // siblings keep their -1.
    bool after = false;
    for (const auto& sibling : entry->parent->children) {
        if (after && sibling->row >= 0)
            sibling->row += delta;
        if (sibling.get() == entry)
            after = true;
    }
}

// Only visibility is dropped; the look-up results stay, unlike in forget. The rows can therefore
// return when mapNode next walks down from this entry.
void hideBelow(PathEntry* entry)
{
    for (const auto& child : entry->children) {
        child->row = -1;
        hideBelow(child.get());
    }
    entry->visibleCount = 0;
}

void dumpLines(const PathEntry* entry, int depth, QStringList& lines)
{
    // One bar per level precedes the name, so the root has none, a top-level path one and its
    // child two.
    lines << QString(depth, QLatin1Char('|')) + entry->name;
    for (const auto& child : entry->children)
        dumpLines(child.get(), depth + 1, lines);
}

} // namespace

PathEntry::PathEntry(const QString& entryName)
    : name(entryName)
{
}

// Only names and structure are copied. The new entry starts without a mapping, because the rows
// and source indexes of the other one belong to its place in its own tree.
PathEntry::PathEntry(const PathEntry& other)
    : name(other.name)
    , parent(other.parent)
{
    for (const auto& child : other.children)
        addChild(QString())->operator=(*child);
}

PathEntry& PathEntry::operator=(const PathEntry& other)
{
    if (this == &other)
        return *this;
    // other may lie below this entry: copy before dropping our children.
    std::vector<std::unique_ptr<PathEntry>> copies;
    copies.reserve(other.children.size());
    for (const auto& child : other.children)
        copies.push_back(std::make_unique<PathEntry>(*child));
    children = std::move(copies);
    for (const auto& child : children)
        child->parent = this;
    name = other.name;
    // The assigned entry is hidden and unmapped until mapNode handles it. Its own parent is left
    // alone, so an entry just made by addChild can be filled by assignment and keeps its place.
    row = -1;
    visibleCount = 0;
    resolved = false;
    sourceIndex = QPersistentModelIndex();
    sourceKey = nullptr;
    return *this;
}

PathEntry::~PathEntry() = default;

// Entries are held by pointer so their addresses survive growth of the vector. Model indexes and
// m_bySource store these raw addresses, and the returned pointer relies on this too.
PathEntry* PathEntry::addChild(const QString& childName)
{
    children.push_back(std::make_unique<PathEntry>(childName));
    children.back()->parent = this;
    return children.back().get();
}

ParamPathProxyModel::ParamPathProxyModel(QObject* parent, const QString& name, QAbstractItemModel* source)
    : QAbstractProxyModel(parent)
    , m_root(QLatin1String(rootName))
{
    setObjectName(name);
    setSourceModel(source);
}

ParamPathProxyModel::~ParamPathProxyModel() = default;

ParamTreeModel* ParamPathProxyModel::treeModel() const
{
    return m_source;
}

void ParamPathProxyModel::setSourceModel(QAbstractItemModel* source)
{
    // The columns are the source's: another source is a reset, and the entries are
    // looked up again in it.
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // A source of another type gives null here, and the proxy is then empty, with no columns.
    m_source = qobject_cast<ParamTreeModel*>(source);
    resetMapping();
    QAbstractProxyModel::setSourceModel(m_source);
    if (m_source) {
        connect(m_source, &QObject::destroyed, this, &ParamPathProxyModel::detachSource);
        connect(m_source, &QAbstractItemModel::modelReset, this, &ParamPathProxyModel::refresh);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &ParamPathProxyModel::refresh);
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &ParamPathProxyModel::refresh);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &ParamPathProxyModel::refresh);
        // The source drops the rows of a node whose children changed and fetches them
        // again only when asked, after its announcement: what the look-up during the
        // announcement missed (the children made since) is found by a second one after it.
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &ParamPathProxyModel::refresh, Qt::QueuedConnection);
        connect(m_source, &QAbstractItemModel::columnsAboutToBeInserted, this,
                &ParamPathProxyModel::sourceColumnsAboutToBeInserted);
        connect(m_source, &QAbstractItemModel::columnsInserted, this, &ParamPathProxyModel::sourceColumnsInserted);
        connect(m_source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                &ParamPathProxyModel::sourceColumnsAboutToBeRemoved);
        connect(m_source, &QAbstractItemModel::columnsRemoved, this, &ParamPathProxyModel::sourceColumnsRemoved);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &ParamPathProxyModel::sourceDataChanged);
        connect(m_source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    endResetModel();
    // This must come after endResetModel, since refresh announces row insertions of its own and
    // these may not fall inside a reset.
    refresh();
}

// The entries themselves stay, so a source set later is searched for the same paths. m_source is
// cleared first so that columnCount and the mapping functions no longer reach the model being
// destroyed.
void ParamPathProxyModel::detachSource()
{
    beginResetModel();
    m_source = nullptr;
    resetMapping();
    QAbstractProxyModel::setSourceModel(nullptr);
    endResetModel();
}

// Emits nothing, so a caller with visible rows has to wrap it in a reset or a row removal. m_root
// keeps its own row, which marks an installed tree.
void ParamPathProxyModel::resetMapping()
{
    m_bySource.clear();
    for (const auto& top : m_root.children)
        forget(top.get());
    m_root.visibleCount = 0;
}

void ParamPathProxyModel::setPathList(const QStringList& paths)
{
    // The list "a", ">b", "c" gives a top-level "a" with child "b", followed by a top-level "c".
    // Only one mark is taken off, so the tree built here has at most two levels.
    PathEntry tree;
    PathEntry* lastTop = nullptr;
    for (const QString& path : paths) {
        if (path.startsWith(QLatin1Char(childMark))) {
            // A list that starts with a child entry has nothing to hang it on.
            if (lastTop)
                lastTop->addChild(path.mid(1));
        } else {
            lastTop = tree.addChild(path);
        }
    }
    setTree(tree);
}

void ParamPathProxyModel::setPathText(const QString& text)
{
    // Skipping empty parts keeps neighbouring separators, or one at either end, from producing
    // entries without a path.
    static const QRegularExpression separators{QLatin1String(pathTextSeparators)};
    setPathList(text.split(separators, Qt::SkipEmptyParts));
}

void ParamPathProxyModel::appendNode(const PathEntry& entry)
{
    // The first entry installs the tree: rows exist only below an installed root.
    if (m_root.row < 0) {
        PathEntry tree;
        tree.addChild(QString())->operator=(entry);
        setTree(tree);
        return;
    }
    PathEntry* appended = m_root.addChild(QString());
    *appended = entry;
    // The entry is the last child of the root, so only it needs a look-up and the rows before it
    // keep their numbers. Without a source it waits, hidden, for the refresh in setSourceModel.
    if (m_source)
        mapNode(appended);
    emitTreeDump();
}

void ParamPathProxyModel::appendPaths(const QStringList& paths)
{
    for (const QString& path : paths)
        appendNode(PathEntry(path));
}

void ParamPathProxyModel::setTree(const PathEntry& tree)
{
    // The visible rows are announced as removed before their entries are destroyed, because the
    // views' indexes point at those entries.
    if (m_root.visibleCount > 0) {
        beginRemoveRows(QModelIndex(), 0, m_root.visibleCount - 1);
        m_bySource.clear();
        m_root.children.clear();
        m_root.visibleCount = 0;
        endRemoveRows();
    }
    // The entries the reverse index points to are about to go.
    m_bySource.clear();
    m_root = tree;
    m_root.parent = nullptr;
    // Row 0 marks the root as installed; index and rowCount answer with nothing while it is
    // negative. It has to be set after the assignment, which resets it to -1, and before refresh
    // inserts the first rows.
    m_root.row = 0;
    m_root.name = QLatin1String(rootName);
    refresh();
    emitTreeDump();
}

QStringList ParamPathProxyModel::pathList() const
{
    // Gives back the form that setPathList reads. Only two levels are written, so entries further
    // down in a tree given to setTree or appendNode are left out.
    QStringList paths;
    for (const auto& top : m_root.children) {
        paths << top->name;
        for (const auto& child : top->children)
            paths << QLatin1Char(childMark) + child->name;
    }
    return paths;
}

void ParamPathProxyModel::refresh()
{
    // A path look-up can make the source announce rows while mapNode is still at work; m_mapping
    // keeps these signals from starting a second pass inside the first.
    if (m_mapping || m_root.children.empty())
        return;
    if (!m_source || !m_source->hasChildren()) {
        clearMapping();
        return;
    }
    // With the reverse index empty, no entry passes the "kept" test in mapNode, so each path is
    // looked up afresh. Rows already visible are not removed for this: if their node can still be
    // shown they only report changed data.
    m_bySource.clear();
    mapNode(&m_root);
}

void ParamPathProxyModel::clearMapping()
{
    if (m_root.visibleCount <= 0) {
        resetMapping();
        return;
    }
    // Announcing the top-level rows is enough, as their children go with them. The count has to be
    // read before resetMapping sets it to zero.
    beginRemoveRows(QModelIndex(), 0, m_root.visibleCount - 1);
    resetMapping();
    endRemoveRows();
}

void ParamPathProxyModel::forget(PathEntry* entry)
{
    entry->row = -1;
    entry->visibleCount = 0;
    entry->resolved = false;
    entry->sourceIndex = QPersistentModelIndex();
    entry->sourceKey = nullptr;
    for (const auto& child : entry->children)
        forget(child.get());
}

void ParamPathProxyModel::mapNode(PathEntry* entry)
{
    if (!m_source) {
        clearMapping();
        return;
    }
    if (entry != &m_root) {
        // An entry keeps its look-up only if its index is valid, still leads to the same source
        // item and is still registered in m_bySource. Otherwise the path is searched again.
        const bool kept = entry->sourceIndex.isValid() && entry->resolved
                          && entry->sourceKey == sourceKeyOf(entry->sourceIndex)
                          && m_bySource.contains(entry->sourceKey, entry);
        if (!kept) {
            bool found = false;
            QModelIndex index;
            {
                // The earlier value is restored, not simply false, so a call made while another
                // look-up is running does not lift that one's guard.
                const bool wasMapping = m_mapping;
                m_mapping = true;
                index = m_source->indexForPath(entry->name, &found);
                m_mapping = wasMapping;
            }
            if (index.isValid())
                index = index.sibling(index.row(), 0);
            // The root node's row is the invalid index: nothing to show for it.
            entry->resolved = found && index.isValid();
            const void* key = sourceKeyOf(index);
            // The entry is taken out under its old key before sourceKey is overwritten; afterwards
            // that key would be lost and m_bySource would keep a stale pair.
            if (entry->sourceKey != key || !entry->resolved)
                m_bySource.remove(entry->sourceKey, entry);
            entry->sourceIndex = QPersistentModelIndex(index);
            entry->sourceKey = key;
            if (entry->resolved && !m_bySource.contains(key, entry))
                m_bySource.insert(key, entry);
            if (entry->resolved)
                watchNode(entry->sourceIndex);
        }
        updateNode(entry, false);
    }
    // Children follow their parent. A group is hidden at first because it has no visible child
    // yet; the first child that can be shown then brings the group's row in through updateNode.
    for (const auto& child : entry->children)
        mapNode(child.get());
}

bool ParamPathProxyModel::isShowable(const PathEntry* entry) const
{
    if (!m_source || !entry->resolved || !entry->sourceIndex.isValid())
        return false;
    {
        // The source keeps the row of a node that went until the row's parent refreshes.
        ParamSysLocker locker;
        if (!m_source->nodeForIndex(entry->sourceIndex))
            return false;
    }
    // An entry whose node is hidden stays resolved and registered, so a later change of that node
    // still finds it and can show its row.
    return !m_source->data(entry->sourceIndex, ParamTreeModel::HiddenRole).toBool();
}

bool ParamPathProxyModel::isGroup(const PathEntry* entry) const
{
    return m_source && entry->sourceIndex.isValid()
           && m_source->data(entry->sourceIndex, ParamTreeModel::GroupRole).toBool();
}

// The root and hidden entries give the invalid index, which is also the parent index the model
// interface expects for top-level rows.
QModelIndex ParamPathProxyModel::indexOfEntry(PathEntry* entry, int column) const
{
    if (!entry || entry == &m_root || entry->row < 0)
        return QModelIndex();
    return createIndex(entry->row, column, entry);
}

// Brings one entry's row in line with whether it should be visible: it reports a change, inserts
// the row, removes it or does nothing. It may go on to the parent, since a group's visibility
// depends on its children.
void ParamPathProxyModel::updateNode(PathEntry* entry, bool forceShow)
{
    if (entry == &m_root)
        return;
    PathEntry* parent = entry->parent;
    // A child needs a top-level row that could show; forcing waives only a group's
    // need of a visible child.
    bool show = isShowable(entry) && (parent == &m_root || isShowable(parent));
    if (show && !forceShow && entry->visibleCount == 0 && isGroup(entry))
        show = false;

    if (show && entry->row >= 0) {
        const int columns = columnCount();
        if (columns > 0)
            emit dataChanged(indexOfEntry(entry, 0), indexOfEntry(entry, columns - 1));
        return;
    }
    if (show) {
        // A child row cannot be announced below a parent without a row. The parent is therefore
        // inserted first, forced because a group would refuse while its count is still 0; if it
        // stays hidden, so does the child.
        if (parent != &m_root && parent->row < 0) {
            updateNode(parent, true);
            if (parent->row < 0)
                return;
        }
        // The row is worked out and announced while the old numbering still holds; only then are
        // the later siblings moved and the parent's count raised.
        const int row = prospectiveRow(entry);
        beginInsertRows(indexOfEntry(parent), row, row);
        shiftFollowing(entry, 1);
        entry->row = row;
        ++parent->visibleCount;
        endInsertRows();
        return;
    }
    if (entry->row >= 0) {
        const int row = entry->row;
        // The parent's index and the row are taken before anything changes. The entry's row is set
        // to -1 before the later siblings close the gap.
        beginRemoveRows(indexOfEntry(parent), row, row);
        hideBelow(entry);
        entry->row = -1;
        shiftFollowing(entry, -1);
        --parent->visibleCount;
        endRemoveRows();
        // A group goes with its last visible child.
        if (parent != &m_root)
            updateNode(parent, false);
    }
}

void ParamPathProxyModel::watchNode(const QModelIndex& sourceIndex)
{
    // mapNode comes here again after each new look-up, so the unique connection keeps one node
    // from queuing several refreshes. The lock covers the use of the node pointer.
    ParamSysLocker locker;
    // A shown node that goes takes its row with it, once the deleting transaction is over.
    if (Param* node = m_source->nodeForIndex(sourceIndex))
        connect(node, &QObject::destroyed, this, &ParamPathProxyModel::refresh,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void ParamPathProxyModel::emitTreeDump()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&ParamPathProxyModel::treeDump);
    // The text is put together only if someone listens, since this runs after each change of the
    // tree.
    if (!isSignalConnected(signal))
        return;
    QStringList lines;
    dumpLines(&m_root, 0, lines);
    emit treeDump(lines.join(QLatin1String(dumpSeparator)));
}

void ParamPathProxyModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (m_mapping || m_root.children.empty())
        return;
    // A change within one source row touches only the entries registered for it, and none if no
    // path names that row. A range of several rows falls through to a full refresh.
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.row() == bottomRight.row()
        && topLeft.parent() == bottomRight.parent()) {
        // The entries are copied out because mapNode may change m_bySource during the loop. There
        // can be several, as the same node may be listed under more than one path.
        const QList<PathEntry*> entries = m_bySource.values(sourceKeyOf(topLeft.sibling(topLeft.row(), 0)));
        for (PathEntry* entry : entries) {
            // An earlier entry's mapping may have dropped this one from the index.
            if (m_bySource.contains(sourceKeyOf(topLeft.sibling(topLeft.row(), 0)), entry))
                mapNode(entry);
        }
        return;
    }
    refresh();
}

void ParamPathProxyModel::sourceColumnsAboutToBeInserted(const QModelIndex& parent, int first, int last)
{
    // The proxy has the columns of the source's root.
    m_columnsChanging = !parent.isValid();
    if (m_columnsChanging)
        beginInsertColumns(QModelIndex(), first, last);
}

void ParamPathProxyModel::sourceColumnsInserted()
{
    if (m_columnsChanging)
        endInsertColumns();
    m_columnsChanging = false;
}

void ParamPathProxyModel::sourceColumnsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    m_columnsChanging = !parent.isValid();
    if (m_columnsChanging)
        beginRemoveColumns(QModelIndex(), first, last);
}

void ParamPathProxyModel::sourceColumnsRemoved()
{
    if (m_columnsChanging)
        endRemoveColumns();
    m_columnsChanging = false;
}

const PathEntry* ParamPathProxyModel::entryAt(const QModelIndex& index) const
{
    // The model check comes before the cast, because the internal pointer of another model's index
    // is not a PathEntry.
    return index.isValid() && index.model() == this ? static_cast<const PathEntry*>(index.internalPointer())
                                                    : nullptr;
}

QModelIndex ParamPathProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    const PathEntry* entry = entryAt(proxyIndex);
    if (!entry || !m_source || !entry->sourceIndex.isValid())
        return QModelIndex();
    // The stored index is that of column 0, so the cell is built from its row and parent with the
    // proxy's column.
    return m_source->index(entry->sourceIndex.row(), proxyIndex.column(), entry->sourceIndex.parent());
}

QModelIndex ParamPathProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != m_source)
        return QModelIndex();
    // Several entries may share the key; the first visible one found stands for the node, and
    // hidden ones are passed over.
    const auto entries = m_bySource.equal_range(sourceKeyOf(sourceIndex));
    for (auto it = entries.first; it != entries.second; ++it) {
        PathEntry* entry = it.value();
        if (entry->row >= 0 && entry->resolved)
            return createIndex(entry->row, sourceIndex.column(), entry);
    }
    return QModelIndex();
}

QModelIndex ParamPathProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    const PathEntry* node = parent.isValid() ? entryAt(parent) : &m_root;
    if (!node || row < 0 || column < 0 || node->row < 0 || row >= node->visibleCount || column >= columnCount())
        return QModelIndex();
    // Rows count visible children only, so the position in the vector cannot be used. With
    // children at rows 0, -1 and 1, row 1 is the third child.
    for (const auto& child : node->children) {
        if (child->row == row)
            return createIndex(row, column, child.get());
    }
    return QModelIndex();
}

QModelIndex ParamPathProxyModel::parent(const QModelIndex& child) const
{
    const PathEntry* entry = entryAt(child);
    if (!entry || !entry->parent || entry->parent == &m_root || entry->parent->row < 0)
        return QModelIndex();
    // Parents are given in column 0, the only column for which rowCount reports children.
    return createIndex(entry->parent->row, 0, entry->parent);
}

int ParamPathProxyModel::rowCount(const QModelIndex& parent) const
{
    const PathEntry* node = parent.isValid() ? entryAt(parent) : &m_root;
    if (!node || node->row < 0 || (parent.isValid() && parent.column() != 0))
        return 0;
    return node->visibleCount;
}

int ParamPathProxyModel::columnCount(const QModelIndex& /*parent*/) const
{
    return m_source ? m_source->columnCount() : 0;
}

// Answered from the proxy's own rows, since the base class would ask the source, whose children
// need not be listed here.
bool ParamPathProxyModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0 && columnCount(parent) > 0;
}

bool ParamPathProxyModel::canFetchMore(const QModelIndex& /*parent*/) const
{
    // The base class would pass the question to the source. The proxy's rows come from the path
    // list alone, so there is nothing for a view to fetch.
    return false;
}

QVariant ParamPathProxyModel::data(const QModelIndex& index, int role) const
{
    // A group's description lists what is visible below it in this proxy, which the source cannot
    // know. The inner query uses another role and so does not come back to this branch.
    if (role == ParamTreeModel::DescriptionRole && index.isValid()
        && index.data(ParamTreeModel::GroupRole).toBool())
        return groupSummary(index);
    return QAbstractProxyModel::data(index, role);
}

QVariant ParamPathProxyModel::groupSummary(const QModelIndex& index) const
{
    ParamSysLocker locker;
    const Param* node = nodeFromVariant(index.data(ParamTreeModel::NodeRole));
    if (!node)
        return QVariant();
    QString text = QLatin1String(summaryOpening) + tr("<b>%1</b> shows:").arg(node->label())
                   + QLatin1String(summaryAfterHeading);
    // Children hang on column 0, so the summary works for whichever column was asked. Hidden
    // children have no row and do not appear in the text.
    const QModelIndex first = index.sibling(index.row(), 0);
    for (int row = 0; row < rowCount(first); ++row) {
        if (const Param* child = nodeFromVariant(this->index(row, 0, first).data(ParamTreeModel::NodeRole)))
            text += QLatin1String(summaryLinePrefix) + child->label() + QLatin1String(summaryLineSuffix);
    }
    return QVariant(text + QLatin1String(summaryClosing));
}

QVariant ParamPathProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return QVariant();
    // Columns are the source's own, so the section needs no mapping and the headers are there even
    // when no row is visible.
    if (orientation == Qt::Horizontal)
        return m_source->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

QMimeData* ParamPathProxyModel::mimeData(const QModelIndexList& indexes) const
{
    if (!m_source)
        return nullptr;
    // The source knows only its own indexes, so each one is translated before the source builds
    // the data.
    QModelIndexList sources;
    for (const QModelIndex& index : indexes)
        sources << mapToSource(index);
    return m_source->mimeData(sources);
}

} // namespace hmi::widgets
