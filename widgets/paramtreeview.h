#pragma once
// The parameter tree view of docks and dialogs: it shows chosen parameters of one
// subtree as a flat list of rows (name and value), in the order they were chosen, and
// edits them in place. Bound to a node with setParam(); setParamPath() moves its root to
// an open file; selectParam() chooses the rows.
//
//     view->setParam(prefsSection, false);
//     view->selectParam({"language/@", "unitSystem/@"});
//
// The rows come from a FileConfigItemModel, so a file's rows stay editable exactly as
// its configuration allows. GUI thread only; every node access takes the tree lock.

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

class ChosenRowsProxy;

class ParamTreeView : public QTreeView
{
    Q_OBJECT
public:
    ParamTreeView(QWidget* parent, const QString& name);
    ~ParamTreeView() override;

    // Binds the view to node; with selectOwningFile the rows follow the configuration of
    // the node's file. The chosen paths are found again below the new node.
    void setParam(hmi::param::Param* node, bool selectOwningFile);
    // Moves the root to the open file of that id (or, first, to the bound node's child of
    // that path); an empty path goes back to the bound node, an unchanged path does nothing.
    void setParamPath(const QString& path);
    QString paramPath() const { return m_path; }
    // Shows exactly the parameters at these paths (relative to the root), in this order,
    // and selects the first row; an empty list shows nothing.
    void selectParam(const QStringList& paths);
    QStringList selectedParamPaths() const;

    // The node the rows are read below; null when none.
    hmi::param::Param* rootParam() const;
    hmi::model::FileConfigItemModel* treeModel() const { return m_model; }
    ChosenRowsProxy* rowsModel() const { return m_rows; }

signals:
    // A row became current: its description text, for the help dock.
    void signalHelpWanted(const QString& text);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void showRoot(hmi::param::Param* node);

    hmi::model::FileConfigItemModel* m_model = nullptr;
    ChosenRowsProxy* m_rows = nullptr;
    QPointer<hmi::param::Param> m_bound;
    bool m_followOwningFile = false;
    QString m_path;
};

} // namespace hmi::widgets
