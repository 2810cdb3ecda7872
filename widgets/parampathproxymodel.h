#pragma once
// Shows chosen rows of a parameter tree model in at most two levels. The rows are named
// by a path list: a plain entry is a top-level row, an entry that starts with ">" a child
// row of the plain entry before it; each path is relative to the source's root node.
//
//     proxy->setPathList({"extracts/flag", ">config/part/thickness/@"});
//
// An entry is shown while its path names a row of the source that the source does not
// hide; a group row (the source's GroupRole) only while it has a visible child, a child
// row only while its top-level row is shown. Every change of the visible rows is
// announced as single-row insertions and removals, so that attached views keep their
// state; the source's own row changes make every entry look its path up again.
// GUI thread only.

#include <QAbstractProxyModel>
#include <QMultiHash>
#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>
#include <vector>

namespace hmi::param {
class ParamTreeModel;
}

namespace hmi::widgets {

// One requested entry and, while the proxy shows it, where. The children are held by
// pointer, so that an entry's address, which the proxy's indexes carry, never moves.
struct PathEntry
{
    PathEntry() = default;
    explicit PathEntry(const QString& entryName);
    // A copy is a request only: the children and names, nothing of a mapping.
    PathEntry(const PathEntry& other);
    // Takes other's children and name; keeps its own parent.
    PathEntry& operator=(const PathEntry& other);
    ~PathEntry();

    PathEntry* addChild(const QString& childName);

    std::vector<std::unique_ptr<PathEntry>> children;
    QString name;
    PathEntry* parent = nullptr;
    // The row among the visible siblings; -1 while hidden.
    int row = -1;
    int visibleCount = 0;
    bool resolved = false;
    QPersistentModelIndex sourceIndex;
    // The source item the reverse index files the entry under.
    const void* sourceKey = nullptr;
};

class ParamPathProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    // The name of the root entry, shown by the tree dump.
    static constexpr char rootName[] = "(paths)";
    // What joins the lines of the tree dump.
    static constexpr char dumpSeparator[] = "\n";
    // Where setPathText() splits its text.
    static constexpr char pathTextSeparators[] = "[;\\r\\n]+";
    // The mark of a child entry.
    static constexpr char childMark = '>';

    // A source that is not a parameter tree model counts as none.
    ParamPathProxyModel(QObject* parent, const QString& name, QAbstractItemModel* source);
    ~ParamPathProxyModel() override;

    void setSourceModel(QAbstractItemModel* source) override;
    hmi::param::ParamTreeModel* treeModel() const;
    // The entries as a path list, in the order given.
    QStringList pathList() const;
    // The entry a proxy index stands for; null for the invalid index.
    const PathEntry* entryAt(const QModelIndex& index) const;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    // The rows are the chosen ones: nothing more to fetch through the proxy.
    bool canFetchMore(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

public slots:
    // Replaces every entry: the old rows go first, then the new ones come as they resolve.
    void setPathList(const QStringList& paths);
    // The same for a text of paths separated by pathTextSeparators.
    void setPathText(const QString& text);
    // Appends a copy of entry as the last top-level entry and shows it when it resolves.
    void appendNode(const hmi::widgets::PathEntry& entry);
    // Appends top-level entries without children.
    void appendPaths(const QStringList& paths);
    void setTree(const hmi::widgets::PathEntry& tree);
    // Looks every entry up again.
    void refresh();
    // The source is going away: a reset to no rows and no columns.
    void detachSource();

signals:
    // The entries, one line each, depth first, each indented by '|' per level.
    void treeDump(const QString& text);

private:
    void mapNode(PathEntry* entry);
    void updateNode(PathEntry* entry, bool forceShow);
    void clearMapping();
    // Every entry hidden and unresolved, without announcing it.
    void resetMapping();
    void emitTreeDump();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void sourceColumnsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void sourceColumnsInserted();
    void sourceColumnsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceColumnsRemoved();
    // Whether the entry's source row exists and is not hidden.
    bool isShowable(const PathEntry* entry) const;
    bool isGroup(const PathEntry* entry) const;
    QModelIndex indexOfEntry(PathEntry* entry, int column = 0) const;
    void forget(PathEntry* entry);
    void watchNode(const QModelIndex& sourceIndex);
    QVariant groupSummary(const QModelIndex& index) const;

    hmi::param::ParamTreeModel* m_source = nullptr;
    PathEntry m_root;
    // Source item (internal pointer of its column-0 index) to the entries resolved to it.
    QMultiHash<const void*, PathEntry*> m_bySource;
    // Our own look-ups fetch rows of the source, which it reports while we look.
    bool m_mapping = false;
    bool m_columnsChanging = false;
};

} // namespace hmi::widgets
