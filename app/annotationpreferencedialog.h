#pragma once
// The modal "Annotations Columns" dialog: the column switches of the annotation table (the
// annotation-columns preferences of the "prefs" section) in a parameter tree view, each
// switch edited in place, so the table follows at once. Closing it after a change tells
// the user that a restart is needed to see the changes everywhere.

#include <QDialog>
#include <QVariantList>

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

class AnnotationPreferenceDialog : public QDialog
{
    Q_OBJECT
public:
    AnnotationPreferenceDialog(QWidget* parent, const QString& objectName);
    ~AnnotationPreferenceDialog() override;

    hmi::widgets::ParamTreeView* tree() const { return m_tree; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    hmi::widgets::ParamTreeView* m_tree = nullptr;
    // The switches' values when the dialog opened, in tree order.
    QVariantList m_valuesAtOpen;
};

} // namespace hmi::app
