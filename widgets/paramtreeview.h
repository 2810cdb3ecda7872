#pragma once
// The parameter tree view of docks and dialogs: it shows chosen parameters of one
// subtree as rows (name and value) in two levels, in the order they were chosen (a path
// that starts with ">" is a child row of the plain path before it), or, with
// useSelection(false), the whole subtree as a tree; and it edits them in place through
// its ParamValueDelegate. Bound to a node with setParam(); setParamPath() moves its root
// to an open file; selectParam() and addParams() choose the rows.
//
//     view->setParam(prefsSection, false);
//     view->selectParam({"language/@", "unitSystem/@"});
//
// Group rows (flag Param::EditablePreference) fold and unfold with one click; a group
// row that is a Yes/No leaf keeps its folded state in that leaf, so the state comes back
// when the rows are built again. The rows come from a FileConfigItemModel, so a file's
// rows stay editable exactly as its configuration allows. GUI thread only; every node
// access takes the tree lock.

#include <QPointer>
#include <QStringList>
#include <QTreeView>

namespace hmi::param {
class Param;
}

namespace hmi::model {
class FileConfigItemModel;
}

namespace hmi::widgets {

class ParamPathProxyModel;
class ParamValueDelegate;

class ParamTreeView : public QTreeView
{
    Q_OBJECT
public:
    // The height of a row.
    static constexpr int rowHeight = 28;

    ParamTreeView(QWidget* parent, const QString& name);
    ~ParamTreeView() override;

    using QTreeView::edit;

    // Binds the view to node; with selectOwningFile the rows follow the configuration of
    // the node's file. The chosen paths are found again below the new node.
    void setParam(hmi::param::Param* node, bool selectOwningFile);
    // Moves the root to the open file of that id (or, first, to the bound node's child of
    // that path); an empty path goes back to the bound node, an unchanged path does nothing.
    // A path that names nothing logs an error and shows nothing.
    void setParamPath(const QString& path);
    QString paramPath() const { return m_path; }
    // Shows exactly the parameters at these paths (relative to the root), in this order,
    // and selects the first row; an empty list shows nothing. A path that starts with
    // ">" is a child row of the plain path before it.
    void selectParam(const QStringList& paths);
    // Appends rows for these paths; the current row stays.
    void addParams(const QStringList& paths);
    QStringList selectedParamPaths() const;
    // The chosen rows (true, the default) or the whole subtree below the root as a tree.
    void useSelection(bool on);
    bool usesSelection() const;

    // Makes the first row whose name is text current; false when there is none.
    bool selectByText(const QString& text);
    // The name the next focus-in makes current (once).
    void setPendingText(const QString& text) { m_pendingText = text; }
    // The pending text, else the current row's value text, else the last one seen.
    QString currentText() const;
    bool allItemsValid() const;
    // The validation message of the first invalid row; empty when all are valid.
    QString firstInvalidMessage() const;
    bool selectPrevious();
    bool selectNext();
    bool hasRows() const;
    void editCurrent();

    // The node the rows are read below; null when none.
    hmi::param::Param* rootParam() const;
    hmi::model::FileConfigItemModel* treeModel() const { return m_model; }
    ParamPathProxyModel* rowsModel() const { return m_rows; }
    ParamValueDelegate* valueDelegate() const { return m_delegate; }

    // Shown over an empty view.
    static QString placeholderText();

signals:
    // A row became current, or the view got the focus: the row's description text (empty
    // without a current row), for the help dock.
    void signalHelpWanted(const QString& text);

protected slots:
    void onItemClicked(const QModelIndex& index);
    void onItemExpanded(const QModelIndex& index);
    void onItemCollapsed(const QModelIndex& index);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

protected:
    virtual void announceItem(const QModelIndex& index);
    // Group rows open no editor: a click folds them (onItemClicked).
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showRoot(hmi::param::Param* node);
    // Gives the rows first..last under parent the folded state their leaves keep.
    void restoreExpansion(const QModelIndex& parent, int first, int last);
    // Stores the folded state of a row that keeps it.
    void storeExpansion(const QModelIndex& index, bool expanded);
    QModelIndex firstInvalidRow() const;
    bool isGroupRow(const QModelIndex& index) const;

    hmi::model::FileConfigItemModel* m_model = nullptr;
    ParamPathProxyModel* m_rows = nullptr;
    ParamValueDelegate* m_delegate = nullptr;
    QPointer<hmi::param::Param> m_bound;
    bool m_followOwningFile = false;
    QString m_path;
    QString m_pendingText;
    QString m_currentValueText;
};

} // namespace hmi::widgets
