/*
 * Answers Qt's item views from a parameter subtree. A tree of row items, grown as views ask for
 * it, mirrors the nodes, and column objects turn a node into the text, flags or edit result of one
 * cell. A model index carries its row item as internal pointer; the item yields the node, and the
 * index's column number picks the column object that answers. Rows come into being in populate(),
 * reached from fetchMore() or indexForPath(), and refreshItem() drops them when they no longer
 * match the node's children. The tree lock nests, so methods that hold it may call one another.
 */
#include "param/paramtreemodel.h"
#include "param/paramtreemodel_p.h"

#include "base/logger.h"
#include "param/displayunits.h"
#include "param/leaf.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QDataStream>
#include <QMetaProperty>
#include <QMimeData>

namespace hmi::param {

namespace {

// The node properties behind the description and short-text answers.
constexpr char descriptionProperty[] = "infoText";
constexpr char shortTextProperty[] = "noteText";

// Node accessors may throw; an exception must never travel into Qt's view code.
template <typename Result, typename Body>
Result answerGuarded(const char* operation, const Param* node, Result fallback, Body body)
{
    try {
        return body();
    } catch (const Exception& e) {
        logWarning(QStringLiteral("Parameter tree model: %1 of %2 failed: %3")
                       .arg(QLatin1String(operation), node ? node->objectName() : QString(), e.message()));
        // The view gets the fallback as an ordinary answer, such as an invalid QVariant or no item
        // flags; the log line is the only trace of the failure.
        return fallback;
    }
}

// The node's validation with an empty (not null) message, so that a refusal explains itself.
bool validateNode(const Param* node, QString& message)
{
    message = QLatin1String("");
    return node->validate(message);
}

// The order of the tests decides: the action flag wins over the preference flag, both win over the
// node's kind, and a numeric type wins over a list of accepted values. An Int leaf with named
// values thus gets a NumberEditor, while a leaf of a type outside the switch with the same list
// gets a ChoiceEditor.
int editorKind(const Param* node)
{
    const Param::Flags flags = node->flags();
    if (flags & Param::EditableAction)
        return ParamTreeModel::ActionEditor;
    if (flags & Param::EditablePreference)
        return ParamTreeModel::NoEditor;
    if (node->kind() != Leaf::ValueKind)
        return ParamTreeModel::NoEditor;
    switch (node->dataType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return ParamTreeModel::NumberEditor;
    default:
        break;
    }
    const auto* leaf = dynamic_cast<const Leaf*>(node);
    if (leaf && (leaf->isDiscrete() || !leaf->values(true).isEmpty()))
        return ParamTreeModel::ChoiceEditor;
    return ParamTreeModel::TextEditor;
}

} // namespace

// --- columns ------------------------------------------------------------------------------

ParamTreeColumn::~ParamTreeColumn() = default;

// A column that does not override this is read-only: ParamTreeModel::setData() passes the false on
// and emits no dataChanged.
bool ParamTreeColumn::setData(Param* /*node*/, const QVariant& /*value*/, int /*role*/)
{
    return false;
}

Qt::ItemFlags ParamTreeColumn::flags(const Param* /*node*/) const
{
    return Qt::NoItemFlags;
}

QVariant ParamTreeColumn::roleData(const Param* node, int role)
{
    // Null for a node that is not a Leaf; the roles that need a leaf then answer an invalid
    // QVariant instead of failing.
    const auto* leaf = dynamic_cast<const Leaf*>(node);
    QString message;
    switch (role) {
    case Qt::ToolTipRole:
        if (!validateNode(node, message))
            return message;
        return node->property(descriptionProperty);
    case ParamTreeModel::ValidationMessageRole:
        return validateNode(node, message) ? QString(QLatin1String("")) : message;
    case ParamTreeModel::ValidRole:
        return node->isValid();
    case ParamTreeModel::HiddenRole:
        return !node->isMarked();
    case ParamTreeModel::EditableRole:
        return node->isEditable();
    case ParamTreeModel::NodeTextRole:
        return node->label();
    case ParamTreeModel::DisplayTextRole:
        return leaf ? QVariant(leaf->displayText()) : QVariant();
    case ParamTreeModel::ValueTextsRole:
        return leaf ? QVariant(namedValueNames(leaf->values(true))) : QVariant();
    case ParamTreeModel::TraitsRole:
        return leaf ? leaf->traits(true) : QVariant();
    case ParamTreeModel::DescriptionRole:
        return node->property(descriptionProperty).toString();
    case ParamTreeModel::ShortTextRole: {
        const QString text = node->property(shortTextProperty).toString();
        // An empty note and a missing one look the same to the view: both give an invalid
        // QVariant.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case ParamTreeModel::GroupRole:
        return bool(node->flags() & Param::EditablePreference);
    case ParamTreeModel::EditorKindRole:
        // Wrapped as the enum rather than as int, so the QVariant carries the EditorKind metatype.
        return QVariant::fromValue(ParamTreeModel::EditorKind(editorKind(node)));
    // Qt's other roles, such as font or alignment, end here; the invalid answer lets the view use
    // its defaults.
    default:
        return QVariant();
    }
}

// The test is isNull(), not isEmpty(): a null title falls back to the property name, while an
// empty but non-null one gives a blank header.
PropertyColumn::PropertyColumn(const QByteArray& propertyName, const QString& title)
    : m_propertyName(propertyName)
    , m_title(title.isNull() ? QString::fromLatin1(propertyName) : title)
{
}

QVariant PropertyColumn::title() const
{
    return m_title;
}

QVariant PropertyColumn::data(const Param* node, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return node->property(m_propertyName.constData());
    return roleData(node, role);
}

namespace {

// Searches the class's declared properties only, so a dynamic property is not found. The default
// QMetaProperty returned then answers false to isWritable(), which spares the callers a separate
// check for a missing name.
QMetaProperty declaredProperty(const Param* node, const QByteArray& name)
{
    const QMetaObject* meta = node->metaObject();
    const int index = meta->indexOfProperty(name.constData());
    return index < 0 ? QMetaProperty() : meta->property(index);
}

} // namespace

bool PropertyColumn::setData(Param* node, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !declaredProperty(node, m_propertyName).isWritable())
        return false;
    // The result tells whether the property took the value, for instance false when it cannot be
    // converted to the property's type; what the setter then does with the value is not part of
    // it.
    return node->setProperty(m_propertyName.constData(), value);
}

Qt::ItemFlags PropertyColumn::flags(const Param* node) const
{
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (declaredProperty(node, m_propertyName).isWritable() && node->isEditable())
        result |= Qt::ItemIsEditable;
    return result;
}

ValueColumn::ValueColumn(const QString& title)
    : m_title(title)
{
}

QVariant ValueColumn::title() const
{
    return m_title;
}

QVariant ValueColumn::data(const Param* node, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return node->toVariant();
    return roleData(node, role);
}

bool ValueColumn::setData(Param* node, const QVariant& value, int role)
{
    // The role is tested first, so a write under any other role never reaches the node.
    return role == Qt::EditRole && node->setFromVariant(value);
}

Qt::ItemFlags ValueColumn::flags(const Param* node) const
{
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (node->isEditable() && node->toVariant().isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

// --- items --------------------------------------------------------------------------------

ParamTreeItem::ParamTreeItem(Param* node, ParamTreeModel* model, ParamTreeItem* parentItem, int row)
    : QObject(parentItem ? static_cast<QObject*>(parentItem) : model)
    , m_node(node)
    , m_model(model)
    , m_parentItem(parentItem)
    , m_row(row)
{
    // Held across both steps, so that no change of the node can slip in between reading its name
    // and connecting to its changes.
    ParamSysLocker locker;
    // Taken once, when the row is made; indexForPath() matches path parts against this name and
    // does not ask the node.
    setObjectName(node ? node->objectName() : QString::fromLatin1(treemodel::noNodeName));
    if (node)
        node->connectChanged(this, SLOT(refresh()));
}

// Deleting a child item also deletes the rows below it, because each item is the QObject parent of
// its children. Model indexes hold bare pointers to items, so a caller must announce the removal
// to the views around this call, as refreshItem() does.
void ParamTreeItem::deleteChildren()
{
    qDeleteAll(m_childItems);
    m_childItems.clear();
}

void ParamTreeItem::refresh()
{
    m_model->refreshItem(this);
}

// --- model --------------------------------------------------------------------------------

ParamTreeModel::ParamTreeModel(Param* root, QObject* parent, const QString& objectName)
    : QAbstractItemModel(parent)
    , d(std::make_unique<ParamTreeModelPrivate>())
{
    // The root item is never a row of its own: the invalid index stands for it. itemFor() falls
    // back to it, so it has to exist for as long as the model answers calls, even when its node is
    // null.
    d->root = new ParamTreeItem(root, this, nullptr, 0);
    setObjectName(objectName);
    ParamSysLocker locker;
    // Display texts carry units: repaint when the unit system changes.
    const QString unitSystemPath =
        QStringLiteral("/%1/%2").arg(QLatin1String(prefsSectionName), QLatin1String(unitSystemName));
    if (Param* unitSystem = findParamByPath(unitSystemPath))
        unitSystem->connectChanged(this, SLOT(refresh()));
}

ParamTreeModel::~ParamTreeModel()
{
    // The root item is also a QObject child of the model, but deleting it here removes it from the
    // child list, so the base class does not delete it again. Columns are no QObjects and have no
    // other owner.
    delete d->root;
    qDeleteAll(d->columns);
}

ParamTreeItem* ParamTreeModel::rootItem() const
{
    return d->root;
}

Param* ParamTreeModel::rootNode() const
{
    ParamSysLocker locker;
    return d->root->node();
}

void ParamTreeModel::setRoot(Param* node)
{
    // A reset rather than removing the old rows: a view that saw no rows under the old root
    // would not learn of the new root's rows, and views fetch new rows while a removal is
    // still being announced.
    beginResetModel();
    // Takes all fetched rows along. Every index handed out earlier points into them, which is why
    // the deletion lies between the begin and the end of the reset.
    delete d->root;
    d->root = new ParamTreeItem(node, this, nullptr, 0);
    endResetModel();
    // Sent after the reset has ended, so that a receiver that queries the model already sees the
    // new root.
    emit rootChanged(node ? node->path() : QString::fromLatin1(treemodel::noRootText));
}

void ParamTreeModel::setRootPath(const QString& path)
{
    if (path.contains(QLatin1Char(' ')))
        return;
    ParamSysLocker locker;
    Param* node = findParamByPath(path);
    // The present root is skipped because a reset would throw away all fetched rows for nothing.
    if (node && node != d->root->node())
        setRoot(node);
}

int ParamTreeModel::mode() const
{
    return d->mode;
}

void ParamTreeModel::setMode(int mode)
{
    if (mode == d->mode)
        return;
    d->mode = mode;
    refresh();
}

void ParamTreeModel::setColumns(const QList<ParamTreeColumn*>& columns)
{
    // The old columns are deleted, so the new list must not contain any of them. The two emptiness
    // checks keep Qt from being told of a range that ends at -1.
    if (!d->columns.isEmpty()) {
        beginRemoveColumns(QModelIndex(), 0, d->columns.size() - 1);
        // The model's list is emptied before the objects go, so that it never holds a deleted
        // column.
        const QList<ParamTreeColumn*> old = d->columns;
        d->columns.clear();
        qDeleteAll(old);
        endRemoveColumns();
    }
    if (!columns.isEmpty()) {
        beginInsertColumns(QModelIndex(), 0, columns.size() - 1);
        d->columns = columns;
        endInsertColumns();
    }
    if (d->mode < 0)
        d->mode = 0;
}

void ParamTreeModel::setColumnNames(const QList<QByteArray>& propertyNames)
{
    QList<ParamTreeColumn*> columns;
    for (const QByteArray& name : propertyNames)
        columns.append(new PropertyColumn(name));
    setColumns(columns);
}

void ParamTreeModel::insertColumn(ParamTreeColumn* column, int position)
{
    // Any position out of range appends: with three columns, both -1 and 7 become 3.
    if (position < 0 || position > d->columns.size())
        position = d->columns.size();
    beginInsertColumns(QModelIndex(), position, position);
    d->columns.insert(position, column);
    endInsertColumns();
}

const QList<ParamTreeColumn*>& ParamTreeModel::columns() const
{
    return d->columns;
}

ParamTreeItem* ParamTreeModel::itemFor(const QModelIndex& index) const
{
    // The cast holds only for indexes made by this model, whose internal pointer is always a
    // ParamTreeItem.
    return index.isValid() ? static_cast<ParamTreeItem*>(index.internalPointer()) : d->root;
}

QModelIndex ParamTreeModel::indexOf(ParamTreeItem* item) const
{
    // The row number stored in the item stays right because the children of an item are inserted
    // and removed only as a whole block, never singly.
    return item == d->root ? QModelIndex() : createIndex(item->row(), 0, item);
}

Param* ParamTreeModel::nodeForIndex(const QModelIndex& index) const
{
    ParamSysLocker locker;
    return itemFor(index)->node();
}

QModelIndex ParamTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), so an item whose rows are not
    // fetched yet yields an invalid index, and at(row) below stays in range.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, itemFor(parent)->childItems().at(row));
}

QModelIndex ParamTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    ParamTreeItem* parentItem = itemFor(index)->parentItem();
    // Top-level rows answer the invalid index too, since the root item is not a row.
    if (!parentItem || parentItem == d->root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int ParamTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 carries children, by Qt's convention for tree models; the same test opens the
    // other methods that take a parent.
    if (parent.column() > 0)
        return 0;
    ParamTreeItem* item = itemFor(parent);
    if (item->isPopulated())
        return item->childItems().size();
    ParamSysLocker locker;
    const Param* node = item->node();
    // A childless node has nothing to fetch, so it is marked here and canFetchMore() turns false.
    // If it gains a child later, refreshItem() finds one child against no rows and clears the mark
    // again.
    if (node && node->childCount() == 0)
        item->setPopulated(true);
    return 0;
}

int ParamTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return d->columns.size();
}

bool ParamTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    ParamTreeItem* item = itemFor(parent);
    if (item->isPopulated())
        return !item->childItems().isEmpty();
    // Before the rows exist the node itself is asked, so that a view can show an expander without
    // any row being created.
    ParamSysLocker locker;
    const Param* node = item->node();
    return node && node->childCount() > 0;
}

bool ParamTreeModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    ParamTreeItem* item = itemFor(parent);
    if (item->isPopulated())
        return false;
    ParamSysLocker locker;
    // Also true for a childless node that nothing has marked yet; populate() then marks it without
    // inserting rows.
    return item->node() != nullptr;
}

void ParamTreeModel::fetchMore(const QModelIndex& parent)
{
    if (parent.column() > 0)
        return;
    populate(itemFor(parent), parent);
}

void ParamTreeModel::populate(ParamTreeItem* item, const QModelIndex& parent)
{
    if (item->isPopulated())
        return;
    ParamSysLocker locker;
    const Param* node = item->node();
    if (!node)
        return;
    const QList<Param*> children = node->children();
    // Handled apart because beginInsertRows() must not be given a last row of -1.
    if (children.isEmpty()) {
        item->setPopulated(true);
        return;
    }
    // Marked first: a view that reacts to the announcement by fetching again must not
    // insert the rows a second time.
    item->setPopulated(true);
    beginInsertRows(parent, 0, children.size() - 1);
    for (int row = 0; row < children.size(); ++row)
        item->appendChild(new ParamTreeItem(children.at(row), this, item, row));
    endInsertRows();
}

void ParamTreeModel::refreshItem(ParamTreeItem* item)
{
    ParamSysLocker locker;
    if (item->isPopulated()) {
        const Param* node = item->node();
        const QList<Param*> children = node ? node->children() : QList<Param*>();
        const QVector<ParamTreeItem*>& rows = item->childItems();
        // Rows and children are compared by node pointer and in order, so a mere reordering counts
        // as a difference. A row whose node is gone has an empty child list and loses all rows
        // below it.
        bool same = children.size() == rows.size();
        for (int row = 0; same && row < rows.size(); ++row)
            same = rows.at(row)->node() == children.at(row);
        if (!same) {
            // All rows go, not just the differing ones: with rows for A, B and C and children now
            // A and C, three rows are removed and the next fetch makes two. An item marked as
            // childless has no rows to announce and only loses its mark.
            if (!rows.isEmpty()) {
                beginRemoveRows(indexOf(item), 0, rows.size() - 1);
                item->deleteChildren();
                endRemoveRows();
            }
            // The new rows are not built here; clearing the mark makes canFetchMore() true, and
            // they follow when a view or indexForPath() asks.
            item->setPopulated(false);
        }
    }
    // The root item has no cells to repaint. For other items the range spans the whole row: with
    // four columns it runs from column 0 to 3.
    if (item != d->root && !d->columns.isEmpty()) {
        const QModelIndex first = indexOf(item);
        emit dataChanged(first, first.siblingAtColumn(d->columns.size() - 1));
    }
}

// Emits one signal per parent, because the two corners of a dataChanged range must share the same
// parent, and then descends into each fetched row. Needs at least one column, which refresh()
// checks; without it the corners would be invalid indexes.
void ParamTreeModel::announceData(ParamTreeItem* item)
{
    const QVector<ParamTreeItem*>& rows = item->childItems();
    if (rows.isEmpty())
        return;
    const QModelIndex parent = indexOf(item);
    emit dataChanged(index(0, 0, parent), index(rows.size() - 1, d->columns.size() - 1, parent));
    for (ParamTreeItem* row : rows)
        announceData(row);
}

void ParamTreeModel::refresh()
{
    // Views and proxies ignore a change over invalid indexes: name every fetched range.
    if (!d->columns.isEmpty())
        announceData(d->root);
}

QVariant ParamTreeModel::data(const QModelIndex& index, int role) const
{
    ParamSysLocker locker;
    // Answered before the validity check, so the invalid index yields the root node.
    if (role == NodeRole)
        return QVariant::fromValue(itemFor(index)->node());
    if (!index.isValid())
        return QVariant();
    Param* node = itemFor(index)->node();
    // value() gives null for a column number out of range, which the next test turns into an empty
    // answer.
    const ParamTreeColumn* column = d->columns.value(index.column());
    if (!node || node->isDestroying() || !column)
        return QVariant();
    return answerGuarded("data", node, QVariant(), [&] {
        // openForEdit() must come first, because a subclass may lift a write protection there that
        // would otherwise make isEditable() answer false.
        if (role == EditableRole)
            openForEdit(node);
        return column->data(node, role);
    });
}

bool ParamTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    ParamSysLocker locker;
    Param* node = itemFor(index)->node();
    ParamTreeColumn* column = d->columns.value(index.column());
    if (!node || node == d->root->node() || node->isDestroying() || !column)
        return false;
    // An Exception from any step, the delivery included, counts as a refused edit.
    const bool kept = answerGuarded("setData", node, false, [&] {
        openForEdit(node);
        // Called by a view that holds no lock, this method's own locker makes the depth 1 and the
        // pending changes are delivered below. Under a caller's locker the depth is at least 2,
        // and the answer only says that the column took the value.
        bool stored = column->setData(node, value, role);
        // Only the outermost holder of the lock learns whether the change survives its
        // validation; inside an open transaction the caller decides.
        if (stored && ParamSys::depth() == 1 && ParamSys::hasPendingNotifications())
            stored = ParamSys::deliverNotifications();
        return stored;
    });
    // The whole row is repainted, since other columns show the same node and may have changed with
    // it.
    if (kept)
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(d->columns.size() - 1));
    return kept;
}

Qt::ItemFlags ParamTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    ParamSysLocker locker;
    const Param* node = itemFor(index)->node();
    const ParamTreeColumn* column = d->columns.value(index.column());
    if (!node || node->isDestroying() || !column)
        return Qt::NoItemFlags;
    return answerGuarded("flags", node, Qt::ItemFlags(Qt::NoItemFlags), [&] {
        openForEdit(node);
        // Added for each row with a live node, so a read-only row can still be dragged.
        return column->flags(node) | Qt::ItemIsDragEnabled;
    });
}

void ParamTreeModel::openForEdit(const Param* /*node*/) const
{
}

QVariant ParamTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < d->columns.size())
        return d->columns.at(section)->title();
    // Vertical headers and other roles get the base class's answer, which for the display role is
    // the section number counted from 1.
    return QAbstractItemModel::headerData(section, orientation, role);
}

QStringList ParamTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(treemodel::xmlMimeType), QStringLiteral("text/plain"),
            QString::fromLatin1(treemodel::pathMimeType)};
}

QByteArray writeParamPaths(const QStringList& paths)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Must stay the same as in readParamPaths(): a fixed version keeps the bytes independent of
    // the Qt release on either side.
    out.setVersion(QDataStream::Qt_4_8);
    out << int(paths.size());
    for (const QString& path : paths)
        out << path;
    return payload;
}

std::optional<QStringList> readParamPaths(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_4_8);
    int count = 0;
    in >> count;
    // The list's own reader reserves the stated count before reading any path.
    if (in.status() != QDataStream::Ok || count < 0 || count > maximumDroppedPaths)
        return std::nullopt;
    QStringList paths;
    // Nothing is reserved from the count, it only limits the reads: a payload that states 10000
    // paths but holds two fails at the third read and is refused as a whole.
    for (int i = 0; i < count; ++i) {
        QString path;
        in >> path;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        paths << path;
    }
    if (!in.atEnd())
        return std::nullopt;
    // A count of 0 with nothing behind it gives an empty list, which differs from the nullopt of a
    // refused payload.
    return paths;
}

QMimeData* ParamTreeModel::mimeData(const QModelIndexList& indexes) const
{
    ParamSysLocker locker;
    QList<Param*> nodes;
    for (const QModelIndex& index : indexes) {
        Param* node = index.isValid() ? itemFor(index)->node() : nullptr;
        // Views pass one index per selected cell, so a selected row with four columns names its
        // node four times. The node is taken once, at its first appearance.
        if (node && !node->isDestroying() && !nodes.contains(node))
            nodes.append(node);
    }
    // Without mime data a view starts no drag.
    if (nodes.isEmpty())
        return nullptr;

    // The first node only names the drag in the log. If any of the nodes throws, the whole drag is
    // given up rather than carrying part of the selection.
    return answerGuarded("mimeData", nodes.first(), static_cast<QMimeData*>(nullptr), [&] {
        QByteArray xml;
        QString text;
        QStringList pathList;
        for (Param* node : nodes) {
            xml += XmlContext(node, XmlContext::Plain).text();
            // A node that is no leaf adds only its separator, so positions in the text still match
            // the nodes: a leaf showing 5 followed by a group gives the 5, two tabs and the line
            // end.
            if (const auto* leaf = dynamic_cast<const Leaf*>(node))
                text += leaf->displayText();
            text += QLatin1String(treemodel::textSeparator);
            pathList << node->path();
        }
        const QByteArray paths = writeParamPaths(pathList);
        text += QLatin1String(treemodel::textTerminator);

        // Allocated after everything that reads the nodes, so an exception from there leaves no
        // object behind.
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(treemodel::xmlMimeType), xml);
        mime->setText(text);
        mime->setData(QString::fromLatin1(treemodel::pathMimeType), paths);
        return mime;
    });
}

QModelIndex ParamTreeModel::indexForPath(const QString& path, bool* ok)
{
    // An empty path ends at the root's invalid index with ok true; since a failed walk also
    // returns an invalid index, only ok tells the two apart.
    if (ok)
        *ok = true;
    ParamSysLocker locker;
    ParamTreeItem* item = d->root;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Creates the rows of this level if they are missing, which the views see as an ordinary
        // insertion; a level already fetched is left alone.
        populate(item, indexOf(item));
        const QVector<ParamTreeItem*>& rows = item->childItems();
        ParamTreeItem* next = nullptr;
        if (part.startsWith(QLatin1Char('#'))) {
            bool converted = false;
            const int row = part.midRef(1).toInt(&converted);
            // Counts from 0: with three rows, "#0" to "#2" find one, while "#3", "#-1" and "#x"
            // leave next null and the walk fails.
            if (converted && row >= 0 && row < rows.size())
                next = rows.at(row);
        } else if (part.startsWith(QLatin1Char('@'))) {
            // As the tree's own paths: the holder row, else the row reached.
            next = item;
            for (ParamTreeItem* row : rows) {
                if (row->objectName().endsWith(QLatin1String(holderSuffix))) {
                    next = row;
                    break;
                }
            }
        } else if (part == QLatin1String(currentNodeMarker)) {
            break; // as the tree's own paths: the walk ends here
        } else {
            // Where several rows share a name, the first one is taken.
            for (ParamTreeItem* row : rows) {
                if (row->objectName() == part) {
                    next = row;
                    break;
                }
            }
        }
        if (!next) {
            if (ok)
                *ok = false;
            return QModelIndex();
        }
        item = next;
    }
    return indexOf(item);
}

} // namespace hmi::param
