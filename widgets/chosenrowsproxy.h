#pragma once
// A flat view of chosen rows of a parameter tree model: exactly the rows at the given
// paths, in the order given, each with all of the source's columns. Paths that name no
// row are left out. The rows are found again whenever the source resets or drops rows,
// so they follow a root change or a subtree rebuilt under them.

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QVector>

namespace hmi::param {
class ParamTreeModel;
}

namespace hmi::widgets {

class ChosenRowsProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit ChosenRowsProxy(QObject* parent = nullptr);
    ~ChosenRowsProxy() override;

    void setTreeModel(hmi::param::ParamTreeModel* model);
    hmi::param::ParamTreeModel* treeModel() const { return m_model; }
    // Paths relative to the source's root node.
    void setPaths(const QStringList& paths);
    // Appends rows for these paths after the present ones.
    void addPaths(const QStringList& paths);
    QStringList paths() const { return m_paths; }

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void resolve();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

    hmi::param::ParamTreeModel* m_model = nullptr;
    QStringList m_paths;
    QVector<QPersistentModelIndex> m_rows;
    bool m_resolving = false;
};

} // namespace hmi::widgets
