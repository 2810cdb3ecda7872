// Saving the current sheet as a user layout: the sheets refused before any question, the
// name the dialog suggests, the file names a layout's name gives, the saved file read
// back, and saves that fail without touching what is on disk.

#include "windowtesting.h"

#include "modalanswering.h"
#include "ui_savelayoutdialog.h"
#include "widgets/tests/layouttreetesting.h"

#include "app/layoutitemlists.h"
#include "app/maintabwidget.h"
#include "app/savelayoutdialog.h"
#include "app/savesheet.h"
#include "app/sheet.h"
#include "app/viewsandextractionstreeview.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutitem.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutitemsummary.h"
#include "layout/layoutlibrary.h"
#include "layout/layoutregistry.h"
#include "layout/stlayoutcontext.h"
#include "layout/viewlayoutitem.h"

#include <QSignalSpy>

using namespace windowtest;
using namespace hmi::app;
using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutCursorRecord;
using hmi::layout::LayoutItemRecord;
using hmi::layout::LayoutSheet;
using hmi::layout::LayoutSplitChild;
using hmi::layout::LayoutSplitNode;
using hmi::layout::StLayoutContext;

namespace {

// "kind:file" per pane; the kind's short names stand for the registered ones. A view is
// a sector view (view type 0) of the file's first scan.
LayoutItemRecord recordOf(const QString& pane, const QHash<QString, QString>& fileIds)
{
    // The table is built once. A kind that is not in it gives an empty itemKind rather than an
    // error, so a mistyped pane in a data row shows up as a wrong result, not a crash.
    static const QHash<QString, QString> kinds = {{"empty", "LayoutItemDefault"},
                                                  {"view", "HViewFrame"},
                                                  {"list", "LayoutItemMeasurement"},
                                                  {"summary", "LayoutItemSummary"},
                                                  {"model", "LayoutItemModel3D"}};
    // "view:A" splits into "view" and "A"; "empty" has no second part. value(1) then gives an
    // empty string where at(1) would assert, and the lookup in fileIds gives an empty file id.
    const QStringList parts = pane.split(QLatin1Char(':'));
    LayoutItemRecord record(0);
    record.itemKind = kinds.value(parts.at(0));
    record.fileId = fileIds.value(parts.value(1));
    // Just the view gets a contentId here; the other kinds keep what the record's constructor set.
    if (parts.at(0) == QLatin1String("view"))
        record.contentId = 0;
    return record;
}

// The records side by side, nested in pairs as the split commands make them.
LayoutSplitNode chainOf(std::vector<LayoutItemRecord> records, LayoutSheet& sheet)
{
    // Needs at least one record, since records.front() is read in either case. The recursion puts
    // the first record in one leaf and the rest in a nested node, adding the records to
    // sheet.items in the order given, so items.front() is the first pane.
    LayoutSplitNode node;
    if (records.size() == 1) {
        // The shared id ties the record to its leaf in the split tree. It has to be set before
        // push_back, which copies the record.
        records.front().paneId = node.id;
        sheet.items.push_back(records.front());
        return node;
    }
    node.orientation = 2;
    LayoutSplitChild first;
    first.size = 10;
    first.node = chainOf({records.front()}, sheet);
    LayoutSplitChild rest;
    // The sizes are weights that give the panes equal shares: three records split 10 to 20 at the
    // root, and the nested node splits its part 10 to 10.
    rest.size = 10 * int(records.size() - 1);
    rest.node = chainOf(std::vector<LayoutItemRecord>(records.begin() + 1, records.end()), sheet);
    node.children.push_back(first);
    node.children.push_back(rest);
    return node;
}

// Sorted by name, so that the result compares with a sorted list. A folder that does not exist
// gives an empty list, which lets the tests check that nothing was written without the folder
// having been made.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// A test builds a sheet with windowShowing(), runs the save command through saveAs(), then looks
// at three traces: the files in the layouts folder, the message boxes shown, and the count of
// layoutFilesChanged. A save that succeeds gives one signal; one that is refused, rejected or
// failed gives none.
class TestSaveSheet : public WindowFixture
{
    Q_OBJECT

    QHash<QString, QString> m_fileIds;

    // The window's current sheet showing the panes ("kind:file", files "A" and "B").
    MainTabWidget* windowShowing(const QStringList& panes)
    {
        // The panes become records, the records a split tree, and the tree a document of one
        // window with one sheet, loaded into the current sheet as entry 0. The list must not be
        // empty, as chainOf() needs a record.
        MainTabWidget* tabs = newWindow()->tabWidget();
        std::vector<LayoutItemRecord> records;
        for (const QString& pane : panes)
            records.push_back(recordOf(pane, m_fileIds));
        LayoutSheet sheet;
        // chainOf() fills sheet.items through the reference while the tree it returns becomes the
        // root, so both halves of the sheet come from this one call.
        sheet.root = chainOf(records, sheet);
        HLayoutDoc doc;
        doc.windows.append({sheet});
        tabs->currentSheet()->loadSheetEntry(doc, 0);
        return tabs;
    }

    // Saves the current sheet, the dialog answered with the name and description
    // (accepted) or not answered at all (rejected when answer is false).
    QString saveAs(MainTabWidget* tabs, const QString& name, const QString& description = QString(),
                   bool answer = true, QString* suggested = nullptr)
    {
        QString shownTitle;
        // The answerer has to stand before slotSaveSheet() runs, because the dialog is opened and
        // answered within that call. It holds references to this function's locals and ends with
        // them.
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            auto* asked = qobject_cast<SaveLayoutDialog*>(dialog);
            // Another dialog is rejected so that the command can return. The title then stays
            // null, and a test that expects "Save Layout" fails instead of hanging.
            if (!asked) {
                dialog->reject();
                return;
            }
            shownTitle = asked->windowTitle();
            // Read before setText() below replaces the suggestion.
            if (suggested)
                *suggested = asked->form()->nameLineEdit->text();
            // The fields are filled in even when the dialog is then rejected, so a rejected save
            // has a usable name and still must write nothing.
            asked->form()->nameLineEdit->setText(name);
            asked->form()->descriptionLineEdit->setText(description);
            if (answer)
                asked->accept();
            else
                asked->reject();
        });
        tabs->slotSaveSheet();
        // A null string tells the caller that no dialog came up, which is what refusedSheets()
        // expects; otherwise the title shows which question was asked.
        return answerer.count() == 0 ? QString() : shownTitle;
    }

    // The tests append file names straight to this path and so rely on it ending in a separator.
    QString layoutsFolder() const { return userLayoutsFolderPath(); }

private slots:
    void initTestCase()
    {
        WindowFixture::initTestCase();
        // The registry is made anew and given creators for four of the five kinds in recordOf().
        // The 3D model has none: its rows appear just in refusalRules(), which passes records to
        // the rule without loading them into a sheet.
        hmi::layout::LayoutItemRegistry::destroy();
        hmi::layout::LayoutItemRegistry::create();
        hmi::layout::LayoutItemRegistry::registerCreator(QStringLiteral("HViewFrame"),
                                                         &hmi::layout::createItemOf<hmi::layout::ViewLayoutItem>);
        hmi::layout::LayoutItemRegistry::registerCreator(QStringLiteral("LayoutItemDefault"),
                                                         &hmi::layout::createItemOf<hmi::app::LayoutItemDefault>);
        hmi::layout::LayoutItemRegistry::registerCreator(QStringLiteral("LayoutItemMeasurement"),
                                                         &hmi::layout::createItemOf<hmi::app::LayoutItemMeasurement>);
        hmi::layout::LayoutItemRegistry::registerCreator(
            QStringLiteral("LayoutItemSummary"), &hmi::layout::createItemOf<hmi::layout::LayoutItemSummary>);
    }
    // Runs before every data row, so each row gets two new files with their own ids. The data
    // functions run earlier, when these ids are not yet known; that is why the rows name files by
    // "A" and "B" and the test bodies look them up.
    void init()
    {
        WindowFixture::init();
        m_fileIds = {{QStringLiteral("A"), addFile()->objectName()}, {QStringLiteral("B"), addFile()->objectName()}};
    }

    void refusalRules_data()
    {
        QTest::addColumn<QStringList>("panes");
        QTest::addColumn<int>("refusal");
        const int empty = int(SheetSaveRefusal::Empty);
        const int config = int(SheetSaveRefusal::ConfigOnly);
        const int several = int(SheetSaveRefusal::SeveralFiles);
        const int saveable = int(SheetSaveRefusal::Saveable);
        // This row works because refusalRules() fills the items itself; windowShowing() could not
        // build a sheet without panes.
        QTest::newRow("no pane") << QStringList() << empty;
        QTest::newRow("one empty pane") << QStringList{"empty"} << empty;
        QTest::newRow("list of A") << QStringList{"list:A"} << config;
        QTest::newRow("list, summary and 3D model of A") << QStringList{"list:A", "summary:A", "model:A", "empty"}
                                                          << config;
        // The view's file id is empty here, and a view without a file does not make the sheet
        // worth saving.
        QTest::newRow("view without a file") << QStringList{"view"} << config;
        QTest::newRow("view and list of A") << QStringList{"view:A", "list:A"} << saveable;
        // The same outcome as the row above with the view last: the order of the panes and an
        // empty one between them must not matter.
        QTest::newRow("list of A, then a view of A") << QStringList{"list:A", "empty", "view:A"} << saveable;
        QTest::newRow("views of A and B, and a 3D model") << QStringList{"view:A", "view:B", "model:A"} << several;
        // Neither pane is a view, yet the answer is SeveralFiles and not ConfigOnly: a second file
        // outweighs the lack of a view.
        QTest::newRow("3D model of A, list of B") << QStringList{"model:A", "list:B"} << several;
    }
    void refusalRules()
    {
        QFETCH(QStringList, panes);
        QFETCH(int, refusal);
        // Just the items are filled, with no split tree, so the rule is tested on the records
        // alone and without a window.
        LayoutSheet sheet;
        for (const QString& pane : panes)
            sheet.items.push_back(recordOf(pane, m_fileIds));
        QCOMPARE(int(sheetSaveRefusal(sheet)), refusal);
    }

    // A refused sheet is said so before any question, and nothing is written.
    void refusedSheets_data()
    {
        QTest::addColumn<QStringList>("panes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << QStringList{"empty"} << QStringLiteral("Cannot save empty layout.")
                               << QStringLiteral("Operation not permitted");
        QTest::newRow("list of A") << QStringList{"list:A"} << QStringLiteral("Cannot save config layout.")
                                   << QStringLiteral("Operation not supported");
        QTest::newRow("views of A and B")
            << QStringList{"view:A", "summary:A", "view:B"}
            << QStringLiteral("This layout could not be saved because it contains views extracted from multiple files.  "
                              "To save your current session, use \"File->Save Session\" instead.")
            << QStringLiteral("Operation not permitted");
    }
    void refusedSheets()
    {
        QFETCH(QStringList, panes);
        QFETCH(QString, text);
        QFETCH(QString, title);
        MainTabWidget* tabs = windowShowing(panes);
        // Made after the sheet is loaded, so that it counts signals from the save alone.
        QSignalSpy changed(tabs, &MainTabWidget::layoutFilesChanged);
        // The name is never typed in: the null result shows that the refusal came before the
        // dialog.
        QCOMPARE(saveAs(tabs, QStringLiteral("Refused")), QString());
        QCOMPARE(shownBoxes(), QStringList{text});
        QCOMPARE(shownTitles(), QStringList{title});
        QVERIFY(filesIn(layoutsFolder()).isEmpty());
        QCOMPARE(changed.count(), 0);
    }

    // The command reaches the tab widget; a new sheet's name suggests nothing, another
    // name itself, and a dialog that is not accepted writes nothing.
    void suggestedName_data()
    {
        QTest::addColumn<QString>("tabText");
        QTest::addColumn<QString>("suggested");
        // Just the exact form "Sheet" with a blank and a number counts as a default name and
        // suggests nothing. The rows below each miss it in one way, by a trailing letter, a small
        // first letter or a missing number, and are suggested unchanged.
        QTest::newRow("new sheet's name") << QStringLiteral("Sheet 3") << QString();
        QTest::newRow("renamed") << QStringLiteral("Weld scan") << QStringLiteral("Weld scan");
        QTest::newRow("more after the number") << QStringLiteral("Sheet 3b") << QStringLiteral("Sheet 3b");
        QTest::newRow("other case") << QStringLiteral("sheet 3") << QStringLiteral("sheet 3");
        QTest::newRow("no number") << QStringLiteral("Sheet ") << QStringLiteral("Sheet ");
    }
    void suggestedName()
    {
        QFETCH(QString, tabText);
        QFETCH(QString, suggested);
        MainTabWidget* tabs = windowShowing({"view:A"});
        tabs->setTabText(tabs->currentIndex(), tabText);
        QSignalSpy changed(tabs, &MainTabWidget::layoutFilesChanged);
        // A marker that no row expects. Without it, the first row, which expects an empty
        // suggestion, would pass even if the name field had never been read.
        QString shownName = QStringLiteral("not asked");
        QCOMPARE(saveAs(tabs, QStringLiteral("Kept"), QString(), false, &shownName), QStringLiteral("Save Layout"));
        QCOMPARE(shownName, suggested);
        QVERIFY(filesIn(layoutsFolder()).isEmpty());
        QCOMPARE(changed.count(), 0);
        QVERIFY(shownBoxes().isEmpty());
    }

    // The layout's name gives the file's; a file that exists is never replaced.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("written");
        // The slash and the number sign go; blanks, digits and parentheses stay.
        QTest::newRow("characters removed") << QStringLiteral("Weld/scan #1 (top)") << QStringList()
                                            << QStringLiteral("Weldscan 1 (top).xml");
        QTest::newRow("kept characters") << QStringLiteral("a-b_c.d (2)") << QStringList()
                                         << QStringLiteral("a-b_c.d (2).xml");
        // With each character removed, "layout" stands in for the name.
        QTest::newRow("nothing left") << QStringLiteral("???") << QStringList() << QStringLiteral("layout.xml");
        QTest::newRow("nothing left, layout.xml taken")
            << QStringLiteral("???") << QStringList{"layout.xml"} << QStringLiteral("layout1.xml");
        // Numbers are tried from 1 upwards until a name is free: layout.xml and layout1.xml are
        // taken, so layout2.xml is written.
        QTest::newRow("nothing left, two taken")
            << QStringLiteral("??") << QStringList{"layout.xml", "layout1.xml"} << QStringLiteral("layout2.xml");
        // The letter is dropped, not spelled out as "ss".
        QTest::newRow("non-ASCII letters removed") << QStringLiteral("Schwei\u00dfnaht") << QStringList()
                                                   << QStringLiteral("Schweinaht.xml");
        // Plan1.xml is there to show that a numbered neighbour does not matter as long as Plan.xml
        // itself is free.
        QTest::newRow("blanks at the ends trimmed") << QStringLiteral("  Plan  ") << QStringList{"Plan1.xml"}
                                                    << QStringLiteral("Plan.xml");
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, written);
        const QString folder = layoutsFolder();
        // The folder is needed before the save, since the existing files are put into it first.
        QVERIFY(QDir().mkpath(folder));
        for (const QString& file : existing) {
            QFile old(folder + file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Each file holds its own name, so reading it back below reveals a file that was
            // overwritten or swapped with another. The QFile closes at the end of each pass, which
            // puts the text on disk before the save.
            old.write("old " + file.toUtf8());
        }
        MainTabWidget* tabs = windowShowing({"view:A", "list:A"});
        QSignalSpy changed(tabs, &MainTabWidget::layoutFilesChanged);
        QCOMPARE(saveAs(tabs, name), QStringLiteral("Save Layout"));
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        // The folder must hold the old files and exactly one new one, so a stray extra file fails
        // the test as well as a wrong name.
        QStringList expected = existing;
        expected << written;
        expected.sort();
        QCOMPARE(filesIn(folder), expected);
        for (const QString& file : existing) {
            QFile old(folder + file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), "old " + file.toUtf8());
        }
        QCOMPARE(changed.count(), 1);
    }

    // The file holds the sheet's document with the dialog's name and description, the
    // cursors but no annotation; the user's layout library lists it.
    void savedLayoutReadsBack()
    {
        MainTabWidget* tabs = windowShowing({"view:A", "list:A", "summary:A"});
        Sheet* sheet = tabs->currentSheet();
        {
            HLayoutDoc doc;
            // The sheet's own description is taken, given cursors and an annotation, and loaded
            // back, so that the panes stay as windowShowing() made them.
            LayoutSheet described = sheet->describeLayout();
            // The view gets two cursors (its own, numbered again, and a crosshair) and an
            // annotation box (the one kind a view makes as an annotation).
            described.items.front().cursors = {LayoutCursorRecord(0, 12), LayoutCursorRecord(1, 13)};
            described.items.front().annotations = {LayoutCursorRecord(6, 14)};
            doc.windows.append({described});
            sheet->loadSheetEntry(doc, 0);
        }
        // The state before the save, against which the file is compared.
        const HLayoutDoc shown = sheet->toLayoutDoc();
        // Proves that the sheet really has an annotation; otherwise finding none in the file would
        // show nothing.
        QCOMPARE(shown.windows.first().first().items.front().annotations.size(), size_t(1));
        QSignalSpy changed(tabs, &MainTabWidget::layoutFilesChanged);
        // The blanks around both texts are deliberate: the file name, the layout's name and the
        // description are expected without them.
        QCOMPARE(saveAs(tabs, QStringLiteral(" Weld scan "), QStringLiteral(" Two views  ")),
                 QStringLiteral("Save Layout"));
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(changed.count(), 1);
        const QString path = layoutsFolder() + QStringLiteral("Weld scan.xml");
        HLayoutDoc read;
        read.loadFile(path);
        QCOMPARE(read.name, QStringLiteral("Weld scan"));
        QCOMPARE(read.description, QStringLiteral("Two views"));
        QCOMPARE(read.kind, shown.kind);
        QCOMPARE(read.windows.size(), 1);
        QCOMPARE(read.windows.first().size(), 1);
        // The sheet, named by default, is written with the layout's name.
        QCOMPARE(read.windows.first().first().name, QStringLiteral("Weld scan"));
        const auto& readItems = read.windows.first().first().items;
        const auto& shownItems = shown.windows.first().first().items;
        // Has to come before the loop, which uses one index for both lists; a failed QCOMPARE
        // leaves the test at once.
        QCOMPARE(readItems.size(), shownItems.size());
        for (size_t i = 0; i < readItems.size(); ++i) {
            QCOMPARE(readItems[i].itemKind, shownItems[i].itemKind);
            QCOMPARE(readItems[i].cursors.size(), shownItems[i].cursors.size());
            QVERIFY(readItems[i].annotations.empty());
        }
        // The loop only shows that the counts agree, which would also hold if both sides had lost
        // their cursors. This fixes the number at two.
        QCOMPARE(readItems.front().cursors.size(), size_t(2));
        QCOMPARE(readItems.front().cursors.front().cursorKind, 0);
        // The sheet itself keeps its annotation.
        QCOMPARE(sheet->toLayoutDoc().windows.first().first().items.front().annotations.size(), size_t(1));
        // Reads the folder afresh, independently of the window that saved.
        hmi::layout::LayoutLibrary library(layoutsFolder());
        QCOMPARE(library.entries().size(), 1);
        QCOMPARE(library.entries().first().document.name, QStringLiteral("Weld scan"));
    }

    // Once saved, the layout is among the user's layouts that the file it was made from
    // offers.
    void savedLayoutIsListedAsTheUsers()
    {
        FileNode* file = nullptr;
        {
            ParamSysLocker locker;
            file = FilesSection::openFile(m_fileIds.value(QStringLiteral("A")));
        }
        // The file gets a scan of kind 0, the view type that recordOf() uses, and is marked as
        // having data. Both are set before the tree is built from it.
        layouttreetest::setScanKinds(file, {0});
        layouttreetest::setHasData(file, true);
        MainTabWidget* tabs = windowShowing({"view:A"});
        QCOMPARE(saveAs(tabs, QStringLiteral("Sector of A")), QStringLiteral("Save Layout"));
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        // The entry lies below a parent item; without MatchRecursive, findItems() would look at
        // the top level alone.
        const QList<QTreeWidgetItem*> listed =
            tree.findItems(QStringLiteral("Sector of A"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(listed.size(), 1);
        QVERIFY(ViewsAndExtractionsTreeView::isUserLayoutItem(listed.first()));
        // Listed after the heading of the user's layouts, before the next heading.
        QTreeWidgetItem* parent = listed.first()->parent();
        // Headings and layouts are siblings under this parent, so without one there is nothing to
        // walk through.
        QVERIFY(parent);
        QString heading;
        // Walks upwards from the sibling just above the entry and stops at the first item of type
        // 0, which is taken as the heading. With the entry at index 4 it tries 3, then 2, and so
        // on. If none is found, heading stays null and the comparison fails.
        for (int i = parent->indexOfChild(listed.first()) - 1; i >= 0 && heading.isNull(); --i) {
            if (parent->child(i)->type() == 0)
                heading = parent->child(i)->text(hmi::widgets::LabelColumn);
        }
        QCOMPARE(heading, QStringLiteral("User Layouts"));
    }

    // A save that fails says why, leaves the layouts that were there as they were, and
    // announces nothing.
    void failedSaves_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("title");
        // An empty title in the other rows means that the title is not checked.
        QTest::newRow("folder cannot be made") << QStringLiteral("blocked") << QStringLiteral("Error");
        QTest::newRow("name too long for a file") << QStringLiteral("long") << QString();
        QTest::newRow("read-only folder") << QStringLiteral("read-only") << QString();
    }
    void failedSaves()
    {
        QFETCH(QString, failure);
        QFETCH(QString, title);
        const QString folder = layoutsFolder();
        QString name = QStringLiteral("Plan");
        // The file that must survive: a layout in the folder, or in the "blocked" case the file
        // that stands where the folder should be.
        QString old = folder + QStringLiteral("Plan.xml");
        if (failure == QLatin1String("blocked")) {
            // "db/layouts" is a file: the folder cannot be made.
            QVERIFY(QDir().mkpath(QDir::cleanPath(folder + QStringLiteral(".."))));
            // cleanPath() drops the trailing separator, without which the path can name a file.
            old = QDir::cleanPath(folder);
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        {
            // The block closes the file, so its text is on disk before the permissions change and
            // the save runs.
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old layout");
        }
        // With ".xml" this makes 304 characters, more than the 255 that common file systems allow
        // for one name.
        if (failure == QLatin1String("long"))
            name = QString(300, QLatin1Char('x'));
        if (failure == QLatin1String("read-only")) {
            // The owner can still list and enter the folder but not create files in it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(folder + QStringLiteral("probe"));
            // Some users, such as root on Unix, write regardless of the permission bits, and the
            // save would then succeed. The probe finds this out, and the folder is made writable
            // again before QSKIP, which returns at once.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("This user writes into read-only folders");
            }
        }
        // The folder that holds the old file: the layouts folder, or its parent when "blocked".
        const QStringList before = filesIn(QFileInfo(old).absolutePath());
        MainTabWidget* tabs = windowShowing({"view:A"});
        QSignalSpy changed(tabs, &MainTabWidget::layoutFilesChanged);
        QCOMPARE(saveAs(tabs, name), QStringLiteral("Save Layout"));
        // Restored before the checks, since one that fails returns at once and would leave the
        // folder read-only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        // The reason after this prefix depends on the system, so it is compared in full just for
        // the "blocked" case, whose text is known.
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Error while saving layout:\n")), qPrintable(boxes.first()));
        if (failure == QLatin1String("blocked"))
            QCOMPARE(boxes.first(), QStringLiteral("Error while saving layout:\nCould not create directory %1.").arg(folder));
        if (!title.isEmpty())
            QCOMPARE(shownTitles(), QStringList{title});
        QCOMPARE(changed.count(), 0);
        // The same listing as before shows that no partly written file was left behind; the
        // content below shows that the old one was not touched.
        QCOMPARE(filesIn(QFileInfo(old).absolutePath()), before);
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old layout"));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file and
// has no header for moc to serve.
QTEST_MAIN(TestSaveSheet)
#include "tst_savesheet.moc"
