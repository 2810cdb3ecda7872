#pragma once
// The modal "Annotations Columns" dialog: the column switches of the annotation table (the
// annotation-column preferences of the "prefs" section) as a tree, each switch under its
// group with its description, its column title and a check box. A check box writes its
// switch at once, so the table follows while the dialog is open. Closing it after a change
// tells the user that a restart is needed to see the changes everywhere.

#include <QDialog>
#include <QVariantList>

class QTreeView;

namespace hmi::param {
class ParamTreeModel;
}

namespace hmi::app {

class AnnotationPreferenceDialog : public QDialog
{
    Q_OBJECT
public:
    // The columns of the tree, in their order.
    enum Column { DefinitionColumn = 0, NameColumn = 1, CheckColumn = 2 };

    AnnotationPreferenceDialog(QWidget* parent, const QString& objectName);
    ~AnnotationPreferenceDialog() override;

    QTreeView* tree() const { return m_tree; }
    hmi::param::ParamTreeModel* switchesModel() const { return m_model; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTreeView* m_tree = nullptr;
    hmi::param::ParamTreeModel* m_model = nullptr;
    // The switches' values when the dialog opened, in tree order.
    QVariantList m_valuesAtOpen;
};

} // namespace hmi::app
