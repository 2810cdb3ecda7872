// The list editors of probes, wedges and scans on a real file: stepping through the
// elements (wrapping at both ends), the index after a removal, the element an add makes
// shown at once, the button states of a file with and without data, the wedge editor's
// texts, and the file questions (start folder, suffix).

#include "model/document/tests/documentfixture.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"
#include "widgets/hinputdialog.h"
#include "widgets/paramlistview.h"
#include "widgets/paramtreeview.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// Brings the scan list to exactly count elements from either side: at most one of the two loops
// runs, and a count of 0 empties the list.
void setScanCount(FileNode* file, int count)
{
    ParamSysLocker locker(false);
    ScanListNode* scans = file->config()->scans();
    // Which scan class is added plays no part in these tests, so each new element is of the class
    // for kind 0.
    while (scans->childCount() < count)
        scans->appendElement(scanClassNameForKind(hmi::param::ScanKind(0)));
    // Elements leave from the end, so those that stay keep their index. The count is read again
    // for each removal because it shrinks with every pass.
    while (scans->childCount() > count)
        scans->removeElement(scans->childAt(uint(scans->childCount() - 1)));
}

bool shown(const ParamListView& editor, ParamListView::Button which)
{
    // The editors are never shown on screen, so isVisible() would be false for every button.
    // isHidden() tells whether the button itself was hidden.
    return !editor.button(which)->isHidden();
}

bool enabled(const ParamListView& editor, ParamListView::Button which)
{
    return editor.button(which)->isEnabled();
}

} // namespace

// Each test opens an editor on a file of the fixture. File dialogs, message boxes and the item
// chooser are replaced by callbacks, so a slot that asks something returns at once.
class TestParamListView : public Fixture
{
    Q_OBJECT

    QList<hmi::ui::FileQuestion> m_questions;
    // The path given back to every file question. Empty stands for a cancelled dialog, which is
    // also the state each test starts in.
    QString m_answer;

private slots:
    // Runs before every data row, so recorded questions and the prepared answer are cleared here
    // and no row sees those of the one before.
    void init()
    {
        Fixture::init();
        m_questions.clear();
        m_answer.clear();
        // The base of the start folder of the file questions; saveAddsTheSuffixOnce() expects
        // "/db/probes/" below it.
        qApp->setProperty(hmi::ui::myFilesPathProperty, m_directory->path());
        // Records the question before answering it, so a test can check the kind, start path and
        // filter afterwards. The callback holds this, so cleanup() has to replace it.
        hmi::ui::setFileDialogProvider([this](const hmi::ui::FileQuestion& question) {
            m_questions << question;
            return m_answer;
        });
        setMessageBoxPresenter([](AppMessageBox&) { return int(QMessageBox::Ok); });
    }
    void cleanup()
    {
        // All callbacks are taken back here and not in the tests, because a failed QCOMPARE leaves
        // a test function early. That includes the item chooser, which only
        // addedProbeIsShownAtOnce() sets.
        hmi::ui::setFileDialogProvider({});
        setMessageBoxPresenter({});
        setItemChooser({});
        Fixture::cleanup();
    }

    // With 3 elements, one step forward from index 2 gives 0 and one step back from 0 gives 2. A
    // single element is its own neighbour on both sides, so the index stays 0.
    void navigationWrapsAround_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        QTest::newRow("forward from the last") << 3 << 2 << true << 0;
        QTest::newRow("back from the first") << 3 << 0 << false << 2;
        QTest::newRow("forward in the middle") << 3 << 1 << true << 2;
        QTest::newRow("one element, forward") << 1 << 0 << true << 0;
        QTest::newRow("one element, back") << 1 << 0 << false << 0;
    }
    void navigationWrapsAround()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        FileNode* file = addFile();
        setScanCount(file, count);
        ScanParamListView editor(file->objectName(), nullptr, QStringLiteral("scans"));
        QCOMPARE(editor.elementNames().size(), count);
        QCOMPARE(editor.currentIndex(), 0);
        // Elements are selected by name, not by index, so the comparison that follows also shows
        // that the name leads back to the position it was taken from.
        editor.selectElement(editor.elementNames().at(start));
        QCOMPARE(editor.currentIndex(), start);
        if (forward)
            editor.slotRightButtonClicked();
        else
            editor.slotLeftButtonClicked();
        QCOMPARE(editor.currentIndex(), expected);
        // Covers the reads of the parameter tree below. It is taken only after the slot has run,
        // so the slot is not called with this lock held.
        ParamSysLocker locker;
        QCOMPARE(editor.nameLabel()->text(), file->config()->scans()->childAt(uint(expected))->label());
        QVERIFY(editor.treeView()->hasRows());
    }

    // The current last element removed: the index starts again at the first.
    void removingTheCurrentLastResetsTheIndex()
    {
        FileNode* file = addFile();
        setScanCount(file, 3);
        ScanParamListView editor(file->objectName(), nullptr, QStringLiteral("scans"));
        editor.selectElement(editor.elementNames().at(2));
        setScanCount(file, 2);
        // Waits with the event loop running until the editor has taken in the removal. Index 2 is
        // then out of range, as only 0 and 1 are left.
        QTRY_COMPARE(editor.elementNames().size(), 2);
        QCOMPARE(editor.currentIndex(), 0);
        // A name that is not in the list is no error: the index stays at 0.
        editor.selectElement(QStringLiteral("not there"));
        QCOMPARE(editor.currentIndex(), 0);
    }

    // No events are processed between slotAdd() and the checks, so the slot itself has to refresh
    // the names and move to the new element. That comes last, so its index equals the old count.
    void addedProbeIsShownAtOnce()
    {
        FileNode* file = addFile();
        ProbeParamListView editor(file->objectName(), nullptr, QStringLiteral("probes"));
        const int before = editor.elementNames().size();
        QString label;
        {
            // The block ends the lock before slotAdd() is called; only the finished text is
            // carried out of it.
            ParamSysLocker locker;
            label = QStringLiteral("Copy of %1").arg(file->config()->probes()->childAt(0)->label());
        }
        setItemChooser([label](QWidget*, const QString&, const QStringList&) { return ItemChoice{true, label}; });
        editor.slotAdd();
        QCOMPARE(editor.elementNames().size(), before + 1);
        QCOMPARE(editor.currentIndex(), before);
    }

    // Button states: a file with data loads nothing and takes no new elements; the wedge
    // editor never adds or deletes; the scan editor has no files.
    void buttonsFollowTheEditorAndTheData_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QList<bool>>("expected"); // load shown, load enabled, save shown, add shown, delete shown
        QTest::newRow("probe") << "probe" << false << QList<bool>{true, true, true, true, true};
        // Data disables the load button but leaves it in view, while add and delete disappear
        // altogether.
        QTest::newRow("probe, data") << "probe" << true << QList<bool>{true, false, true, false, false};
        QTest::newRow("wedge") << "wedge" << false << QList<bool>{true, true, true, false, false};
        QTest::newRow("wedge, data") << "wedge" << true << QList<bool>{true, false, true, false, false};
        // The scan editor hides load and save, yet the enabled state of the hidden load button
        // still follows the data, as the next row shows.
        QTest::newRow("scan") << "scan" << false << QList<bool>{false, true, false, true, true};
        QTest::newRow("scan, data") << "scan" << true << QList<bool>{false, false, false, false, false};
    }
    void buttonsFollowTheEditorAndTheData()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hasData);
        QFETCH(QList<bool>, expected);
        FileNode* file = addFile();
        {
            // The flag is set before the editor is built, so the rows check the states an editor
            // starts with, not a change while it is open.
            ParamSysLocker locker(false);
            file->config()->hasData()->setValue(hasData);
        }
        std::unique_ptr<ParamListView> editor;
        if (kind == QLatin1String("probe"))
            editor = std::make_unique<ProbeParamListView>(file->objectName(), nullptr, kind);
        else if (kind == QLatin1String("wedge"))
            editor = std::make_unique<WedgeParamListView>(file->objectName(), nullptr, kind);
        else
            editor = std::make_unique<ScanParamListView>(file->objectName(), nullptr, kind);
        // The order must match the expected column. The extra parentheses keep the macro from
        // splitting the braced list at its commas.
        QCOMPARE((QList<bool>{shown(*editor, ParamListView::LoadButton), enabled(*editor, ParamListView::LoadButton),
                              shown(*editor, ParamListView::SaveButton), shown(*editor, ParamListView::AddButton),
                              shown(*editor, ParamListView::DeleteButton)}),
                 expected);
        // Saving stays enabled in every row, with data too, and even in the scan editor where the
        // button is hidden.
        QVERIFY(enabled(*editor, ParamListView::SaveButton));
    }

    // The wedge editor steps through the probes and names their wedges.
    void wedgeEditorShowsTheWedges()
    {
        FileNode* file = addFile();
        WedgeParamListView editor(file->objectName(), nullptr, QStringLiteral("wedges"));
        ParamSysLocker locker;
        QStringList probes;
        for (const Param* probe : file->config()->probes()->children())
            probes << probe->objectName();
        QCOMPARE(editor.elementNames(), probes);
        // A new editor stands at index 0, hence the first probe. The element names are those of
        // the probes, but the label shown belongs to the probe's wedge.
        QCOMPARE(editor.nameLabel()->text(),
                 static_cast<ProbeNode*>(file->config()->probes()->childAt(0))->wedge()->label());
    }

    // The file questions start in the user's database folder; a save gets the suffix
    // unless the name ends with it in any case.
    void saveAddsTheSuffixOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "mine" << "mine.vlprobe";
        QTest::newRow("suffix") << "mine.vlprobe" << "mine.vlprobe";
        QTest::newRow("suffix, upper case") << "MINE.VLPROBE" << "MINE.VLPROBE";
        // A foreign suffix is kept and the own one added after it, not put in its place.
        QTest::newRow("other suffix") << "mine.xml" << "mine.xml.vlprobe";
    }
    void saveAddsTheSuffixOnce()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        FileNode* file = addFile();
        ProbeParamListView editor(file->objectName(), nullptr, QStringLiteral("probes"));
        // The folder is made beforehand, so the file can be written into it.
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("db/probes"))));
        m_answer = pathOf(QStringLiteral("db/probes/") + answer);
        editor.slotSaveToDb();
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(m_questions.first().kind, hmi::ui::FileQuestion::SaveFile);
        QCOMPARE(m_questions.first().startPath, m_directory->path() + QStringLiteral("/db/probes/"));
        QCOMPARE(m_questions.first().filter, QStringLiteral("*.vlprobe"));
        QVERIFY(QFileInfo::exists(pathOf(QStringLiteral("db/probes/") + written)));

        // A cancelled question does nothing; the load asks with its own filter.
        m_answer.clear();
        // The empty answer cancels the load, but the question itself is still asked and recorded,
        // which brings the count to 2.
        editor.slotLoadFromDb();
        QCOMPARE(m_questions.size(), 2);
        QCOMPARE(m_questions.last().kind, hmi::ui::FileQuestion::OpenFile);
        QCOMPARE(m_questions.last().filter, QStringLiteral("*.vlprobe;;*"));
    }

    // An editor of a file that is not open is built and its slots throw nothing.
    void unknownFileLeavesAnEmptyEditor()
    {
        // No file of this name was added, so the editor has no elements and its load button is
        // disabled.
        ProbeParamListView editor(QStringLiteral("nofile"), nullptr, QStringLiteral("probes"));
        QVERIFY(editor.elementNames().isEmpty());
        QVERIFY(!enabled(editor, ParamListView::LoadButton));
        editor.slotListChanged();
        editor.slotRightButtonClicked();
        editor.slotAdd();
        editor.slotDelete();
        // Neither the change slot, the step, the add nor the delete may open a file dialog here.
        QVERIFY(m_questions.isEmpty());
    }
};

QTEST_MAIN(TestParamListView)
#include "tst_paramlistview.moc"
