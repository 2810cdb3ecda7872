// The files save question: the files listed (every file whose unsavedSummary is set),
// the save button following the selection, the result codes and the files chosen.

#include "apptestsupport.h"
#include "savequestiontesting.h"

#include "app/savefilesdialog.h"

#include <QTreeWidget>

using namespace apptest;
using namespace hmi::app;
using namespace savequestiontest;

class TestSaveFilesDialog : public AppFixture
{
    Q_OBJECT

    // Two files never saved: both count as changed.
    QStringList makeNewFiles()
    {
        ParamSysLocker locker;
        return {addFile()->objectName(), addFile()->objectName()};
    }

    // A saved file, then marked modified; a new file never saved; a saved file unchanged.
    QStringList makeFiles()
    {
        FileNode* modified = addFile();
        modified->saveAs(pathOf(QStringLiteral("changed.vlcfg")), true);
        FileNode* fresh = addFile();
        FileNode* unchanged = addFile();
        unchanged->saveAs(pathOf(QStringLiteral("kept.vlcfg")), true);
        ParamSysLocker locker;
        modified->modifiedLeaf()->setValue(true);
        return {modified->objectName(), fresh->objectName()};
    }

private slots:
    void filesQuestion_data() { addEndings(); }
    void filesQuestion()
    {
        QFETCH(int, ending);
        QFETCH(int, result);
        const QStringList ids = makeNewFiles();
        SaveFilesDialog dialog(nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("SaveFilesDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Changes"));
        dialog.show();
        endDialog(dialog, ending);
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.filesToSave(), result == 0x800 ? ids : QStringList());
    }

    // Listed: the modified file by name and folder, and the file never saved (unsaved but
    // not modified), which the close and session flows also count as changed.
    void changedFilesAreListed()
    {
        const QStringList ids = makeFiles();
        SaveFilesDialog dialog(nullptr);
        QTreeWidget* tree = dialog.treeWidget();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("File"));
        QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Folder"));
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("changed.vlcfg"));
        QCOMPARE(tree->topLevelItem(0)->text(1), QDir::toNativeSeparators(m_directory->path()));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("<New File>"));
        QCOMPARE(tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), ids.at(0));
        QCOMPARE(tree->topLevelItem(1)->data(0, Qt::UserRole).toString(), ids.at(1));
        QCOMPARE(tree->selectedItems().size(), 2);
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Save)->isEnabled());
    }

    void saveButtonFollowsTheSelection()
    {
        const QStringList ids = makeNewFiles();
        SaveFilesDialog dialog(nullptr);
        QTreeWidget* tree = dialog.treeWidget();
        QPushButton* save = dialog.buttonBox()->button(QDialogButtonBox::Save);
        QCOMPARE(save->text(), QStringLiteral("Save All"));
        tree->topLevelItem(0)->setSelected(false);
        QCOMPARE(save->text(), QStringLiteral("Save Selected"));
        QVERIFY(save->isEnabled());
        tree->topLevelItem(1)->setSelected(false);
        QCOMPARE(save->text(), QStringLiteral("Save"));
        QVERIFY(!save->isEnabled());
        tree->selectAll();
        QCOMPARE(save->text(), QStringLiteral("Save All"));
        tree->topLevelItem(0)->setSelected(false);
        save->click();
        QCOMPARE(dialog.result(), 0x800);
        QCOMPARE(dialog.filesToSave(), QStringList{ids.at(1)});
    }

};

QTEST_MAIN(TestSaveFilesDialog)
#include "tst_savefilesdialog.moc"
