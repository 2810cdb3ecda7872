#pragma once
// Two items a pane shows without a view: the empty item, which invites a drop, and the
// measurement list, an ordered choice of the measurements one open file publishes in its
// pool ("/files/<id>/measurementsPool/<name>"). The list keeps the names with the item in
// layouts and sessions:
//
//     <options><measurements values="a;b"/></options>
//
//     auto* list = new LayoutItemMeasurement(nullptr);
//     list->restore(record, context);     // binds the views to the file
//     list->addSelected();                // appends what the selection row names
//
// GUI thread only; every access to the tree holds the tree lock.

#include "layout/layoutitem.h"

#include <QModelIndex>
#include <QStringList>

class QMimeData;
class QPushButton;

namespace hmi::param {
class Param;
class ParamRef;
} // namespace hmi::param

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

class LayoutItemDefault : public hmi::layout::LayoutItem
{
    Q_OBJECT
public:
    explicit LayoutItemDefault(QWidget* parent);
    // The invitation shown in the middle of the pane.
    static QString invitationText();
};

class LayoutItemMeasurement : public hmi::layout::LayoutItem
{
    Q_OBJECT
public:
    // The element, attribute and separator of the stored list.
    static constexpr char optionsName[] = "options";
    static constexpr char measurementsElement[] = "measurements";
    static constexpr char valuesAttribute[] = "values";
    static constexpr char separator = ';';

    explicit LayoutItemMeasurement(QWidget* parent);
    ~LayoutItemMeasurement() override;

    // Takes the file from the context, else from the record, and the names stored in the
    // record; binds the views to the file. A file that is not open leaves the views bound
    // and no selection (nothing said); no file id at all is logged and binds nothing.
    void restore(const hmi::layout::LayoutItemRecord& record, const hmi::layout::StLayoutContext& context) override;
    void save(hmi::layout::LayoutItemRecord& record) override;

    const QStringList& measurementPaths() const { return m_paths; }
    // What every path of the item's file starts with: "/files/", the id, "/measurementsPool/".
    QString poolPrefix() const;
    hmi::widgets::ParamTreeView* listView() const { return m_listView; }
    hmi::widgets::ParamTreeView* selectionView() const { return m_selectionView; }
    // The reference the selection row edits; null before a restore found the file.
    hmi::param::ParamRef* selectionNode() const { return m_selection; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    // A drop of parameter paths: the list becomes the dropped paths of the item's own
    // pool, first occurrences in dropped order; false, nothing changed, for paths that
    // do not read.
    bool dropPaths(const QMimeData* data);

public slots:
    void addSelected();
    void removeSelected();
    void moveSelectedUp();
    void moveSelectedDown();
    void selectionChanged(const QModelIndex& index);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The list view shows the paths (below its root, the file).
    void showPaths();
    void moveSelected(int direction);
    // The selected rows of the list view, in selection order.
    QModelIndexList selectedRows() const;
    // The node a row of the list view carries; null for none.
    hmi::param::Param* nodeOf(const QModelIndex& index) const;

    hmi::widgets::ParamTreeView* m_listView = nullptr;
    hmi::widgets::ParamTreeView* m_selectionView = nullptr;
    QStringList m_paths;
    hmi::param::Param* m_selectionParent = nullptr;
    hmi::param::ParamRef* m_selection = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
};

} // namespace hmi::app
