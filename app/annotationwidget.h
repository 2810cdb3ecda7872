#pragma once
// The annotations dock: the annotations (defect zones) of the current sheet in a table,
// one row per annotation, one column per chosen attribute. A click selects the box in its
// view, the row of the sheet's current cursor is selected, and the context menu deletes
// an annotation, opens the two annotation dialogs and exports the table as CSV.
//
// An annotation id is the path of its node, as the sheet sends it; its last part is the
// annotation's name, which is also its cursor's id. GUI thread only.

#include <QDockWidget>
#include <QStringList>

class QModelIndex;

namespace hmi::annotations {
class AnnotationModel;
class AnnotationTableView;
} // namespace hmi::annotations

namespace hmi::widgets {
class ParamPathProxyModel;
}

namespace hmi::views2d {
class ViewBase;
}

namespace hmi::app {

class AnnotationWidget : public QDockWidget
{
    Q_OBJECT
public:
    // The part of the CSV file name proposed after the file's own name.
    static constexpr char csvNamePart[] = "AnnotationTable";
    // The table's column that answers an annotation's name.
    static constexpr int nameColumn = 1;

    explicit AnnotationWidget(QWidget* parent);
    ~AnnotationWidget() override;

    hmi::annotations::AnnotationTableView* tableView() const { return m_view; }
    hmi::widgets::ParamPathProxyModel* rowsModel() const { return m_rows; }
    const QStringList& annotationIds() const { return m_ids; }
    // The name the CSV export proposes: the current file's name, then csvNamePart.
    QString defaultCsvName() const;

public slots:
    void selectCursor(const QModelIndex& index);
    // The paths of the annotations to show.
    void setAnnotationIds(const QStringList& ids);
    // Selects the row of the annotation of that file and cursor id; clears the selection
    // for an empty id or one no row has.
    void slotCursorChanged(const QString& fileId, const QString& cursorId);
    void deleteCursor();
    // Asks for a file name when it is empty; a file that cannot be written is named in a box.
    void exportAnnotCSV(const QString& fileName = QString());
    void showPrefs();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The view showing the annotation of that name in the window's current file, and the
    // view's id; null when the annotation, its view node or its view has gone. Throws
    // when the window's current file is not open.
    hmi::views2d::ViewBase* viewOfAnnotation(const QString& name, QString& viewId) const;
    // The window's export command to exportAnnotCSV(), once.
    void connectExportAction();
    // The table row of an id; -1 when no row shows it.
    int rowOfId(const QString& id) const;

    hmi::annotations::AnnotationTableView* m_view;
    hmi::annotations::AnnotationModel* m_model = nullptr;
    hmi::widgets::ParamPathProxyModel* m_rows = nullptr;
    QStringList m_ids;
};

} // namespace hmi::app
