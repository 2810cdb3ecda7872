/*
 * Fills a two-column list with the changed files, selects every row at first and keeps the Save
 * button in step with the selection. Each row carries its file's object name as hidden data, and
 * saveClicked() turns the selected rows into the list of ids before the base class handles the
 * button. The button box comes from the base class, so createButtons() runs before buttonBox() is
 * used.
 */
#include "app/savefilesdialog.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::param::ParamSysLocker;

SaveFilesDialog::SaveFilesDialog(QWidget* parent)
    : SaveQuestionDialog(parent)
{
    // A name that is already set by this point is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SaveFilesDialog"));
    resize(457, 200);
    setWindowTitle(tr("Save Changes"));
    setSizeGripEnabled(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("vboxLayout"));
    m_message = new QLabel(tr("The following files have unsaved changes.  Select files to save:"), this);
    m_message->setObjectName(QStringLiteral("msgLabel"));
    m_message->setWordWrap(true);
    m_message->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setColumnCount(2);
    // The columns say what they hold: the file's name and the folder it lies in.
    m_tree->setHeaderLabels({tr("File"), tr("Folder")});
    m_tree->setIndentation(0);
    m_tree->setSelectionMode(QAbstractItemView::MultiSelection);
    m_layout->addWidget(m_message);
    m_layout->addWidget(m_tree);
    m_layout->addWidget(createButtons());
    connect(buttonBox(), &QDialogButtonBox::rejected, this, &QDialog::reject);

    listChangedFiles();
    m_tree->resizeColumnToContents(0);
    m_tree->resizeColumnToContents(1);
    m_tree->selectAll();

    // Connected after the list is filled and selected, so the set-up does not trigger the slot;
    // the call below then sets the button once, also for an empty list.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &SaveFilesDialog::updateSaveBtnText);
    updateSaveBtnText();
}

SaveFilesDialog::~SaveFilesDialog() = default;

// Without a files section the list stays empty. An exception is only logged, and rows added before
// it remain.
void SaveFilesDialog::listChangedFiles()
{
    try {
        ParamSysLocker locker;
        hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
        if (!files)
            return;
        for (hmi::param::Param* child : files->children()) {
            // The cast gives null for children that are not file nodes, and those are skipped.
            auto* file = qobject_cast<hmi::model::FileNode*>(child);
            if (!file || !file->unsavedSummaryLeaf()->value())
                continue;
            // The node's value is its path: "/data/run/a.dat" gives "a.dat" and "/data/run". A
            // value without a file name shows the placeholder and an empty folder.
            const QFileInfo info = file->value();
            auto* row = new QTreeWidgetItem(m_tree);
            row->setText(0, info.fileName().isEmpty() ? tr("<New File>") : info.fileName());
            row->setText(1, info.fileName().isEmpty() ? QString() : QDir::toNativeSeparators(info.absolutePath()));
            // The shown text cannot identify a file, as two new files look the same, so the object
            // name is kept with the row.
            row->setData(0, Qt::UserRole, file->objectName());
        }
    } catch (const Exception& error) {
        logWarning(error.message());
    }
}

// With three rows, none selected disables the button, two give "Save Selected" and three give
// "Save All". A single selected row in a list of one also reads "Save All".
void SaveFilesDialog::updateSaveBtnText()
{
    QPushButton* save = buttonBox()->button(QDialogButtonBox::Save);
    const int selected = m_tree->selectedItems().size();
    if (selected == 0) {
        save->setEnabled(false);
        save->setText(tr("Save"));
    } else {
        save->setEnabled(true);
        save->setText(selected == m_tree->topLevelItemCount() ? tr("Save All") : tr("Save Selected"));
    }
}

// Clears the list first so that a repeated call does not add ids twice, and fills it before the
// base handler runs.
void SaveFilesDialog::saveClicked()
{
    m_filesToSave.clear();
    for (const QTreeWidgetItem* row : m_tree->selectedItems())
        m_filesToSave << row->data(0, Qt::UserRole).toString();
    SaveQuestionDialog::saveClicked();
}

} // namespace hmi::app
