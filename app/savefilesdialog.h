#pragma once
// Lists the open files with unsaved changes and lets the user choose which to save.
// result() tells which button ended it (SaveQuestionDialog); filesToSave() the ids of the
// rows selected when Save was pressed.
//
// A file counts as changed by its "unsavedSummary" leaf (modified or never stored, or a
// configuration that differs from the last load or save): the same question the
// window's close and session flows ask, so the dialog never opens without the file
// that made them ask.

#include "app/savequestiondialog.h"

#include <QStringList>

class QLabel;
class QTreeWidget;
class QVBoxLayout;

namespace hmi::app {

class SaveFilesDialog : public SaveQuestionDialog
{
    Q_OBJECT
public:
    explicit SaveFilesDialog(QWidget* parent);
    ~SaveFilesDialog() override;

    QStringList filesToSave() const { return m_filesToSave; }
    QTreeWidget* treeWidget() const { return m_tree; }

public slots:
    void saveClicked() override;
    void updateSaveBtnText();

private:
    void listChangedFiles();

    QStringList m_filesToSave;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_message = nullptr;
    QTreeWidget* m_tree = nullptr;
};

} // namespace hmi::app
