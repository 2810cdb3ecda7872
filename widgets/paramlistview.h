#pragma once
// The list editor of parameter sets (scans, probes, wedges): the names of a list's
// elements beside a ParamTreeView that shows the selected element. Loading from and
// saving to the user's database, adding and deleting elements are hooks that the
// editors of each kind of set fill in; here they do nothing.
//
//     auto* editor = new ParamListView(dock, QStringLiteral("scanList"));
//     editor->setList(config->scans());

#include <QPointer>
#include <QWidget>

class QListWidget;

namespace hmi::param {
class Param;
}

namespace hmi::widgets {

class ParamTreeView;

class ParamListView : public QWidget
{
    Q_OBJECT
public:
    ParamListView(QWidget* parent, const QString& name);
    ~ParamListView() override;

    // Shows the elements of list (null: none) and selects the first one.
    void setList(hmi::param::Param* list);
    hmi::param::Param* list() const;
    // The name of the selected element; empty when none is selected.
    QString selectedName() const;
    void selectElement(const QString& name);
    ParamTreeView* treeView() const { return m_tree; }
    QListWidget* namesView() const { return m_names; }

public slots:
    // Rebuilds the names from the list, keeping the selection where it can.
    void updateNames();
    // Shows the selected element in the tree view.
    void updateParamTreeView();
    void slotLoadFromDatabase();
    void slotSaveToDatabase();
    void slotAddElement();
    void slotDeleteSelected();

protected:
    virtual void loadFromDatabase(const QString& name) { Q_UNUSED(name); }
    virtual void saveToDatabase(const QString& name) { Q_UNUSED(name); }
    virtual void addElement() {}
    virtual void deleteSelected(const QString& name) { Q_UNUSED(name); }

private:
    QPointer<hmi::param::Param> m_list;
    QListWidget* m_names = nullptr;
    ParamTreeView* m_tree = nullptr;
};

} // namespace hmi::widgets
