#pragma once
// The item model through which tree and table views show a subtree of the parameter
// tree: one row per node, one column per column accessor. Rows are created as views
// expand them (canFetchMore/fetchMore), edits go back into the nodes, dragged rows carry
// the nodes' XML, texts and paths, and indexForPath() finds the row of a node path.
//
// The model lives on the GUI thread and reads nodes only under the tree lock. Its rows
// mirror the nodes as last seen: a node's change reaches its row through a queued
// connection, and a row whose node has gone stays empty until its parent row refreshes.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace hmi::param {

class Param;
class ParamTreeItem;
class ParamTreeModelPrivate;

// Fixed texts of the model.
namespace treemodel {
// The dragged nodes' XML documents, one after another.
inline constexpr char xmlMimeType[] = "application/x-vorlan-paramxml";
// The dragged nodes' absolute paths: a count, then one QString each (reads as a QStringList).
inline constexpr char pathMimeType[] = "application/x-layout-parampath";
// The plain-text form: each node's display text followed by the separator, then the terminator.
inline constexpr char textSeparator[] = "\t";
inline constexpr char textTerminator[] = "\n";
// What rootChanged() reports for a model without root node.
inline constexpr char noRootText[] = "(none)";
// The object name of a row without node.
inline constexpr char noNodeName[] = "(no node)";
} // namespace treemodel

// The drag form of parameter paths (treemodel::pathMimeType): an int count, then one
// QString each, stream version Qt 4.8. Drops come from any process: the reader refuses
// a negative count, more than maximumDroppedPaths, and a payload that ends early or goes
// on after the last path; nothing then.
inline constexpr int maximumDroppedPaths = 10000;
QByteArray writeParamPaths(const QStringList& paths);
std::optional<QStringList> readParamPaths(const QByteArray& payload);

// One column of the model: its header and how it reads, writes and flags a node. The
// display and edit roles are the column's own; every other role gets the answers all
// columns share (roleData()). Called under the tree lock with a live node.
class ParamTreeColumn
{
public:
    virtual ~ParamTreeColumn();
    virtual QVariant title() const = 0;
    virtual QVariant data(const Param* node, int role) const = 0;
    virtual bool setData(Param* node, const QVariant& value, int role);
    virtual Qt::ItemFlags flags(const Param* node) const;

    // The answers of the roles that are not a column's own (ParamTreeModel::Role).
    static QVariant roleData(const Param* node, int role);
};

// Shows and edits one QObject property of the node, named when the column is made.
class PropertyColumn : public ParamTreeColumn
{
public:
    // Without a title the header shows the property name.
    explicit PropertyColumn(const QByteArray& propertyName, const QString& title = QString());

    QByteArray propertyName() const { return m_propertyName; }
    QVariant title() const override;
    QVariant data(const Param* node, int role) const override;
    // Writes declared, writable properties only: a missing name would become a dynamic property.
    bool setData(Param* node, const QVariant& value, int role) override;
    // Editable while the property is writable and the node editable.
    Qt::ItemFlags flags(const Param* node) const override;

private:
    QByteArray m_propertyName;
    QString m_title;
};

// Shows and edits the node's value (toVariant/setFromVariant).
class ValueColumn : public ParamTreeColumn
{
public:
    explicit ValueColumn(const QString& title = QString());

    QVariant title() const override;
    QVariant data(const Param* node, int role) const override;
    bool setData(Param* node, const QVariant& value, int role) override;
    // Editable while the node is editable and holds a value.
    Qt::ItemFlags flags(const Param* node) const override;

private:
    QString m_title;
};

class ParamTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The item-data roles of the model. Qt::ToolTipRole answers the validation message of
    // an invalid node, else its description.
    enum Role {
        NodeRole = Qt::UserRole,               // Param*, of the metatype "hmi::param::Param*"
        HiddenRole = Qt::UserRole + 1,         // bool: the node is not marked (isMarked() false)
        ValidRole = Qt::UserRole + 2,          // bool: the node passes its validation
        EditableRole = Qt::UserRole + 3,       // bool: isEditable()
        NodeTextRole = Qt::UserRole + 4,       // label()
        ValidationMessageRole = Qt::UserRole + 5, // empty while valid
        DisplayTextRole = Qt::UserRole + 6,    // value leaves: displayText()
        ValueTextsRole = Qt::UserRole + 7,     // value leaves: the names of the accepted values
        EditorKindRole = Qt::UserRole + 8,     // EditorKind
        TraitsRole = Qt::UserRole + 9,         // value leaves: Leaf::Traits with the range limits
        ShortTextRole = Qt::UserRole + 10,     // the note text, when there is one
        DescriptionRole = Qt::UserRole + 11,   // the info text
        GroupRole = Qt::UserRole + 13          // bool: flag EditablePreference, a group row without editor
    };
    Q_ENUM(Role)

    // How a delegate edits a row.
    enum EditorKind {
        NoEditor = 0,
        TextEditor = 1,
        ChoiceEditor = 2,
        NumberEditor = 3,
        ActionEditor = 4
    };
    Q_ENUM(EditorKind)

    explicit ParamTreeModel(Param* root, QObject* parent = nullptr, const QString& objectName = QString());
    ~ParamTreeModel() override;

    ParamTreeItem* rootItem() const;
    Param* rootNode() const;
    // Shows another subtree (a model reset); null shows nothing.
    void setRoot(Param* node);

    // A view setting kept by the model; a change repaints every row.
    int mode() const;
    void setMode(int mode);

    // Columns are owned by the model and shared by the rows of every level.
    void setColumns(const QList<ParamTreeColumn*>& columns);
    void setColumnNames(const QList<QByteArray>& propertyNames);
    // Position -1 appends.
    void insertColumn(ParamTreeColumn* column, int position = -1);
    const QList<ParamTreeColumn*>& columns() const;

    // The row of a path below the root node, creating rows on the way. The parts read as
    // in findParamByPath: names, "#n" the n-th row, "@" the holder row (else the row
    // reached), "." ends the walk. ok tells whether every part found its row; the root
    // node's row is the invalid index.
    QModelIndex indexForPath(const QString& path, bool* ok = nullptr);
    // The node of a row; the root node for the invalid index; null for a row whose node
    // has gone. Use it under the tree lock.
    Param* nodeForIndex(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    // Rows not yet fetched count 0; hasChildren() tells whether there are any to fetch.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // True only when the change was kept: an edit that the transaction's validation
    // refuses is rolled back and answers false.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

public slots:
    // Ignored for a path with a blank, a path that names no node and the current root node.
    void setRootPath(const QString& path);
    // Repaints every row.
    void refresh();

signals:
    void rootChanged(const QString& path);

protected:
    // Called under the tree lock before a row's node is flagged, asked whether it is
    // editable or written: a subclass may lift, for the running transaction only, a write
    // protection that the rows' editors are meant to pass. Nothing by default.
    virtual void openForEdit(const Param* node) const;

private:
    friend class ParamTreeItem;
    // Called by an item when its node changed: drops its rows when the node's children
    // are no longer those rows, then repaints the item's row.
    void refreshItem(ParamTreeItem* item);
    void populate(ParamTreeItem* item, const QModelIndex& parent);
    void announceData(ParamTreeItem* item);
    QModelIndex indexOf(ParamTreeItem* item) const;
    ParamTreeItem* itemFor(const QModelIndex& index) const;

    std::unique_ptr<ParamTreeModelPrivate> d;
};

} // namespace hmi::param
