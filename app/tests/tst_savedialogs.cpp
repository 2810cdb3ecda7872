// The save questions (their buttons, texts and result codes, the files listed and the
// ones chosen) and the layout properties dialog (trimmed texts, Ok only with a name).

#include "apptestsupport.h"

#include "app/savefilesdialog.h"
#include "app/savelayoutdialog.h"
#include "app/savesessiondialog.h"
#include "ui_savelayoutdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace apptest;
using namespace hmi::app;

namespace {

enum Ending { SaveButton, IgnoreButton, CancelButton, CloseBox, EscapeKey };

void endDialog(SaveQuestionDialog& dialog, int ending)
{
    switch (ending) {
    case SaveButton:
        dialog.buttonBox()->button(QDialogButtonBox::Save)->click();
        break;
    case IgnoreButton:
        dialog.buttonBox()->button(QDialogButtonBox::Ignore)->click();
        break;
    case CancelButton:
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        break;
    case CloseBox:
        dialog.close();
        break;
    default:
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
}

void addEndings()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("dialogCode");
    QTest::newRow("save") << int(SaveButton) << 0x800 << int(QDialog::Accepted);
    QTest::newRow("do not save") << int(IgnoreButton) << 0x100000 << int(QDialog::Rejected);
    QTest::newRow("cancel") << int(CancelButton) << 0x400000 << int(QDialog::Rejected);
    QTest::newRow("close box") << int(CloseBox) << 0x400000 << int(QDialog::Rejected);
    QTest::newRow("escape") << int(EscapeKey) << 0x400000 << int(QDialog::Rejected);
}

} // namespace

class TestSaveDialogs : public AppFixture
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
    void sessionQuestion_data() { addEndings(); }
    void sessionQuestion()
    {
        QFETCH(int, ending);
        QFETCH(int, result);
        QFETCH(int, dialogCode);
        SaveSessionDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Session..."));
        QCOMPARE(dialog.result(), 0x400000);
        dialog.setMessage(QStringLiteral("File \"a.vlsession\" has unsaved changes."));
        QCOMPARE(dialog.findChild<QLabel*>()->text(), QStringLiteral("File \"a.vlsession\" has unsaved changes."));
        QCOMPARE(dialog.buttonBox()->button(QDialogButtonBox::Ignore)->text(), QStringLiteral("Do not Save"));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Save)->isDefault());
        dialog.show();
        endDialog(dialog, ending);
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.QDialog::result(), dialogCode);
    }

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

    void layoutTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("trimmedName");
        QTest::addColumn<QString>("trimmedDescription");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "Weld" << "Two views" << "Weld" << "Two views" << true;
        QTest::newRow("outer blanks go") << "  Weld  seam \t" << " a  b " << "Weld  seam" << "a  b" << true;
        QTest::newRow("blanks only") << "   " << "text" << "" << "text" << false;
        QTest::newRow("empty name") << "" << "" << "" << "" << false;
        QTest::newRow("empty description") << "Weld" << "" << "Weld" << "" << true;
    }
    void layoutTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, trimmedName);
        QFETCH(QString, trimmedDescription);
        QFETCH(bool, ok);
        // Typed into the dialog...
        SaveLayoutDialog typed(nullptr, QStringLiteral("Save Layout"), QString(), QString());
        QCOMPARE(typed.windowTitle(), QStringLiteral("Save Layout"));
        QVERIFY(!typed.okButton()->isEnabled());
        typed.form()->nameLineEdit->setText(name);
        typed.form()->descriptionLineEdit->setText(description);
        QCOMPARE(typed.name(), trimmedName);
        QCOMPARE(typed.description(), trimmedDescription);
        QCOMPARE(typed.okButton()->isEnabled(), ok);
        // ...or given when it opens.
        SaveLayoutDialog given(nullptr, QStringLiteral("Layout"), name, description);
        QCOMPARE(given.name(), trimmedName);
        QCOMPARE(given.okButton()->isEnabled(), ok);
        QVERIFY(given.okButton()->isDefault());
    }

    void layoutForm()
    {
        SaveLayoutDialog dialog(nullptr, QString(), QString(), QString());
        QCOMPARE(dialog.objectName(), QStringLiteral("SaveLayoutDialog"));
        QCOMPARE(dialog.size(), QSize(400, 134));
        QCOMPARE(dialog.form()->formGroupBox->title(), QStringLiteral("Layout Properties"));
        QCOMPARE(dialog.form()->nameLabel->text(), QStringLiteral("Name"));
        QCOMPARE(dialog.form()->descriptionLabel->text(), QStringLiteral("Description"));
        QCOMPARE(dialog.form()->formLayout->fieldGrowthPolicy(), QFormLayout::AllNonFixedFieldsGrow);
    }
};

QTEST_MAIN(TestSaveDialogs)
#include "tst_savedialogs.moc"
