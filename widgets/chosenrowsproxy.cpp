/*
 * Keeps a list of persistent source indexes, one for each chosen path that could be found, and
 * presents their positions in that list as the rows of a flat model. The paths are the lasting
 * state and the index list is derived from them: a change of model or paths, or a structural
 * change of the source, rebuilds the list inside a model reset. Plain data changes pass through
 * row by row instead. Mapping to the source reads the list by position, mapping back searches it.
 */
#include "widgets/chosenrowsproxy.h"

#include "param/param.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"

namespace hmi::widgets {

ChosenRowsProxy::ChosenRowsProxy(QObject* parent)
    : QAbstractProxyModel(parent)
{
}

ChosenRowsProxy::~ChosenRowsProxy() = default;

void ChosenRowsProxy::setTreeModel(hmi::param::ParamTreeModel* model)
{
    // Without this a model that was replaced would go on causing resets here.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::dataChanged, this, &ChosenRowsProxy::sourceDataChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &ChosenRowsProxy::resolve);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ChosenRowsProxy::resolve);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ChosenRowsProxy::resolve);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        connect(model, &QAbstractItemModel::columnsInserted, this, &ChosenRowsProxy::resolve);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &ChosenRowsProxy::resolve);
    }
    // Runs for a null model too: resolve clears the rows before it looks at the model, so the
    // proxy ends up empty.
    resolve();
}

void ChosenRowsProxy::setPaths(const QStringList& paths)
{
    m_paths = paths;
    resolve();
}

void ChosenRowsProxy::addPaths(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // Duplicates are kept and give a row each; mapFromSource then answers with the first of them.
    m_paths += paths;
    resolve();
}

void ChosenRowsProxy::resolve()
{
    // Finding a path fetches rows of the source, which reports them while we look.
    if (m_resolving)
        return;
    m_resolving = true;
    beginResetModel();
    m_rows.clear();
    if (m_model) {
        for (const QString& path : qAsConst(m_paths)) {
            bool found = false;
            const QModelIndex index = m_model->indexForPath(path, &found);
            // A skipped path moves the later ones up: with a, b, c and no b, c is row 1. A proxy
            // row is therefore no index into m_paths.
            if (!found || !index.isValid())
                continue;
            hmi::param::ParamSysLocker locker;
            hmi::param::Param* node = m_model->nodeForIndex(index);
            // A row whose node has gone stays in the source until its parent refreshes.
            if (!node)
                continue;
            // Stored at column 0, as mapToSource takes the column from the proxy index. Being
            // persistent, the index follows its row when rows are inserted above it, so insertions
            // need no new resolve.
            m_rows.append(QPersistentModelIndex(index.sibling(index.row(), 0)));
            // A chosen node that goes takes its row with it, after the deleting transaction.
            connect(node, &QObject::destroyed, this, &ChosenRowsProxy::resolve,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        }
    }
    endResetModel();
    m_resolving = false;
}

// Neighbours in the source may lie apart here, so the range is sent on one row at a time. If
// source rows 2 to 5 change and the list holds rows 4, 9 and 3 of that parent, proxy rows 0 and 2
// are reported. An index that has become invalid has row -1 and falls outside the range.
void ChosenRowsProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QVector<int>& roles)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const QPersistentModelIndex& source = m_rows.at(row);
        if (source.parent() == topLeft.parent() && source.row() >= topLeft.row() && source.row() <= bottomRight.row())
            emit dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()), roles);
    }
}

QModelIndex ChosenRowsProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!m_model || !proxyIndex.isValid() || proxyIndex.row() >= m_rows.size())
        return QModelIndex();
    const QPersistentModelIndex& source = m_rows.at(proxyIndex.row());
    if (!source.isValid())
        return QModelIndex();
    return m_model->index(source.row(), proxyIndex.column(), source.parent());
}

QModelIndex ChosenRowsProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    for (int row = 0; row < m_rows.size(); ++row) {
        const QPersistentModelIndex& source = m_rows.at(row);
        if (source.row() == sourceIndex.row() && source.parent() == sourceIndex.parent())
            return index(row, sourceIndex.column());
    }
    return QModelIndex();
}

QModelIndex ChosenRowsProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ChosenRowsProxy::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int ChosenRowsProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ChosenRowsProxy::columnCount(const QModelIndex& parent) const
{
    return m_model && !parent.isValid() ? m_model->columnCount() : 0;
}

bool ChosenRowsProxy::hasChildren(const QModelIndex& parent) const
{
    // The base class would ask the source row, and a chosen row with children there would look
    // expandable in this flat model.
    return !parent.isValid() && !m_rows.isEmpty();
}

QVariant ChosenRowsProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_model)
        return QVariant();
    // The base class finds a horizontal section through row 0, which does not exist while no path
    // is resolved; asking the source directly keeps the column titles then.
    if (orientation == Qt::Horizontal)
        return m_model->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

} // namespace hmi::widgets
